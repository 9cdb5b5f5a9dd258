// The clinical form as the program takes and gives it back.

export type Numeral = "one" | "two" | "three" | "four" | "five";

export type ChaveDoAchado =
  | "symmetricDisproportion"
  | "pain"
  | "easyBruising"
  | "hormonalOnset"
  | "familyHistory"
  | "feetSpared"
  | "stemmerNegative"
  | "cuffSign"
  | "painfulPinch"
  | "persistentPitting";

export type Findings = Partial<Record<ChaveDoAchado, boolean | null>>;

export interface ClinicalInput {
  quorlaneType: Numeral | null;
  stage: Numeral | null;
  lipolymphedema: boolean;
  findings: Findings;
  comorbidities: string[];
}

export type CodigoDoAlerta = "stemmerPositive" | "persistentPitting" | "feetInvolved" | "stageThreeRisk";

// `avaliar_ficha`.
export interface LaudoDaFicha {
  criteriaMet: number;
  criteriaAssessed: number;
  alerts: CodigoDoAlerta[];
}

// One line of the printable sheet (`achados_da_ficha`).
export interface LinhaDaFolha {
  label: string;
  value: string;
}

// `ultima_ficha`: the day and the form of the last stored one.
export type FichaGuardada = [string, Partial<ClinicalInput>] | null;
