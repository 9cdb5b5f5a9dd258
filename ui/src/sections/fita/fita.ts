// The nine tape measurements and the texts of their ratios.
import type { Sexo } from "../../bridge/types";
import { formatarNumero, lerNumero } from "../../kit/numbers";
import { ESCOLHA_O_SEXO } from "../../kit/patient_sex";

export type ChaveDaFita =
  | "heightCm"
  | "neckCm"
  | "shoulderCm"
  | "chestCm"
  | "bicepsCm"
  | "waistCm"
  | "hipsCm"
  | "thighCm"
  | "calfCm";

export type TapeMeasurements = Record<ChaveDaFita, number | null>;

export interface MedidaDaFita {
  chave: ChaveDaFita;
  rotulo: string;
  dica: string;
  faixa: "heightCm" | "circumferenceCm";
}

export const MEDIDAS_DA_FITA: readonly MedidaDaFita[] = [
  { chave: "heightCm", rotulo: "Altura", dica: "De pé, descalça, calcanhares juntos.", faixa: "heightCm" },
  {
    chave: "neckCm",
    rotulo: "Pescoço",
    dica: "De pé, maior circunferência acima do pomo de adão.",
    faixa: "circumferenceCm",
  },
  { chave: "shoulderCm", rotulo: "Ombros", dica: "De pé, maior circunferência dos ombros.", faixa: "circumferenceCm" },
  { chave: "chestCm", rotulo: "Tórax", dica: "De pé, logo acima dos mamilos, na expiração.", faixa: "circumferenceCm" },
  {
    chave: "bicepsCm",
    rotulo: "Braço",
    dica: "Braço dobrado ou esticado, maior circunferência.",
    faixa: "circumferenceCm",
  },
  {
    chave: "waistCm",
    rotulo: "Cintura",
    dica: "De pé, no ponto médio entre o topo do quadril e a última costela.",
    faixa: "circumferenceCm",
  },
  {
    chave: "hipsCm",
    rotulo: "Quadril",
    dica: "De pé, maior circunferência do quadril e nádegas.",
    faixa: "circumferenceCm",
  },
  {
    chave: "thighCm",
    rotulo: "Coxa",
    dica: "De pé, maior circunferência abaixo das nádegas.",
    faixa: "circumferenceCm",
  },
  { chave: "calfCm", rotulo: "Panturrilha", dica: "Sentada, maior circunferência.", faixa: "circumferenceCm" },
];

// The glossary entries behind the help buttons of the fields that have one.
export const AJUDAS_DA_FITA: Readonly<Partial<Record<ChaveDaFita, string>>> = {
  waistCm: "fita_cintura",
  hipsCm: "fita_quadril",
  thighCm: "fita_coxa",
  calfCm: "fita_panturrilha",
};

export const FITA_VAZIA: Readonly<Record<ChaveDaFita, string>> = {
  heightCm: "",
  neckCm: "",
  shoulderCm: "",
  chestCm: "",
  bicepsCm: "",
  waistCm: "",
  hipsCm: "",
  thighCm: "",
  calfCm: "",
};

// All nine keys; text that is empty or no number is sent as not given.
export function medidasDaFita(textos: Readonly<Record<ChaveDaFita, string>>): TapeMeasurements {
  const medidas = {} as TapeMeasurements;
  for (const m of MEDIDAS_DA_FITA) medidas[m.chave] = lerNumero(textos[m.chave]);
  return medidas;
}

export interface Razao {
  value: number;
  cutoff: number;
  aboveCutoff: boolean;
}

// `avaliar_fita`.
export interface AvaliacaoDaFita {
  waistToHip: Razao | null;
  waistToHeight: Razao | null;
}

export const CITACAO_CINTURA_ALTURA = "Browning et al., 2010";

// Without the patient's sex there is no cut-off to read the ratio against.
export function notaCinturaQuadril(r: Razao, sexo: Sexo | null): string {
  if (sexo === null) return `o corte depende do sexo: ${ESCOLHA_O_SEXO} · OMS`;
  const leitura = r.aboveCutoff ? "acima do corte, sugere distribuição central de gordura" : "abaixo do corte";
  return `corte de ${formatarNumero(r.cutoff, 2)} para ${sexo === "female" ? "mulheres" : "homens"} · ${leitura} · OMS`;
}

export function notaCinturaAltura(r: Razao): string {
  const leitura = r.aboveCutoff ? "acima do corte, sugere risco cardiovascular aumentado" : "abaixo do corte";
  return `corte de ${formatarNumero(r.cutoff, 2)} · ${leitura} · ${CITACAO_CINTURA_ALTURA}`;
}
