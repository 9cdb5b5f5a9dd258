// The answers the bioimpedance section reads; only the fields it uses.
import type { Sexo } from "../../bridge/types";

export interface LocalDoCartao {
  dataDir: string;
  label: string;
}

// A weighing by its identity on the card.
export interface MarcaDaPesagem {
  id: number;
  measuredAt: string;
}

// The weighing chosen on a card, which the shell keeps while the section
// comes and goes: the card's folder, the weighing (and its slot), the card's
// last weighing at the time (a card that comes back ending otherwise was out
// in the scale), the patient it was shown for (the typed name's key, the
// guard's accepted patient and person then), whether the clinician picked it
// for that person (the card's own pick on opening, or a pick made for the
// person before, is not), and whether it was stored since. A pick not
// stored is work done for the patient, for the change-of-patient question.
export interface PesagemEscolhida extends MarcaDaPesagem {
  dataDir: string;
  slot: number;
  ultima: MarcaDaPesagem;
  paciente: string;
  identidade: number | null;
  pessoa: number | null;
  escolhida: boolean;
  guardada: boolean;
}

// The pick the shell keeps, when it is still work not stored for `pessoa`.
export const pesagemPorGuardar = (p: PesagemEscolhida | null, pessoa: number | null): PesagemEscolhida | null =>
  p && p.escolhida && !p.guardada && p.pessoa === pessoa ? p : null;

// One weighing as the card reader gave it; sent back to the program as is.
export interface Measurement {
  id: number;
  slot: number;
  measuredAt: string;
  sex: Sexo;
  ageYears?: number | null;
  model?: string | null;
  heightCm?: number | null;
  weightKg: number;
  activityLevel?: number | null;
  dailyEnergyKcal?: number | null;
  armRightFatPercent?: number | null;
  armLeftFatPercent?: number | null;
  legRightFatPercent?: number | null;
  legLeftFatPercent?: number | null;
  armRightMuscleKg?: number | null;
  armLeftMuscleKg?: number | null;
  legRightMuscleKg?: number | null;
  legLeftMuscleKg?: number | null;
  [campo: string]: unknown;
}

export interface ConferenciaDoSlot {
  slot: number;
  suspicion: string;
  detail: string;
  ids: number[];
}

export interface ErroDaLinha {
  slot: number;
  line: number;
  reason: string;
}

export interface Cartao {
  location: LocalDoCartao;
  measurements: Measurement[];
  checks: ConferenciaDoSlot[];
  errors: ErroDaLinha[];
}

type N = number | null;

export interface Segmentos {
  armLeft: N;
  armRight: N;
  legLeft: N;
  legRight: N;
  trunk: N;
  armsMean: N;
  legsMean: N;
  total: N;
}

export interface RazaoComReferencia {
  value: number;
  reference: number;
}

export interface Avaliacao {
  measurement: Measurement;
  minor: boolean;
  weight: {
    kg: number;
    pounds: number;
    referenceKg: number;
    differenceKg: number;
    advice: string;
    devineKg: number;
    robinsonKg: number;
    energy: { halfKgPerWeek: number; oneKgPerWeek: number } | null;
  };
  bmi: { value: number; category: string | null; computed: boolean };
  bodyFat: {
    percent: N;
    category: string | null;
    massKg: N;
    referencePercent: N;
    referenceMassKg: N;
    deurenbergPercent: N;
  };
  visceralFat: { rating: number; healthyMax: number; excess: boolean } | null;
  segments: { fat: Segmentos; muscle: Segmentos };
  volumes: {
    armLeft: N;
    armRight: N;
    legLeft: N;
    legRight: N;
    trunk: N;
    legs: N;
    trunkToLegsVolume: RazaoComReferencia | null;
    trunkToLegsFatMass: RazaoComReferencia | null;
  } | null;
  ratios: { legsToTrunk: N; legsToTrunkAndArms: N; legsToArms: N } | null;
  bone: { value: number; reference: number } | null;
  bodyWater: { value: number; low: number; high: number; status: string } | null;
  metabolicAge: { years: number; differenceYears: number; shouldImprove: boolean } | null;
  fatIntake: {
    kcalLow: number;
    kcalHigh: number;
    percentLow: number;
    percentHigh: number;
    saturatedLimitKcal: number;
    saturatedLimitG: number;
    saturatedTargetG: number;
  } | null;
}

export interface DuvidaDaPesagem {
  detail: string;
}

// The full-screen view for the patient.
export interface DadosDoMostrador {
  key: string;
  label: string;
  unit: string;
  value: number;
  min: number;
  max: number;
  healthyLow: N;
  healthyHigh: N;
  reference: N;
  position: number;
  previous: N;
  previousPosition: N;
  status: "below" | "within" | "above" | "unknown";
  changeNote: string | null;
  note: string | null;
}

export interface ParteDoCorpo {
  key: string;
  label: string;
  fatPercent: number;
  relativeToBody: N;
}

export interface EixoDoRadar {
  key: string;
  label: string;
  fatPercent: N;
  fatPosition: N;
  previousFatPosition: N;
  muscleKg: N;
  musclePosition: N;
  previousMusclePosition: N;
}

export interface Lado {
  key: string;
  label: string;
  unit: string;
  right: number;
  left: number;
  difference: number;
  percent: N;
  note: string;
}

export interface Radar {
  axes: EixoDoRadar[];
  fatMax: N;
  muscleMax: N;
  sides: Lado[];
}

export interface RespostaDaTela {
  dials: DadosDoMostrador[];
  body: ParteDoCorpo[];
  legsToTrunk: N;
  radar: Radar | null;
  earlier: { measuredAt: string; when: string } | null;
}
