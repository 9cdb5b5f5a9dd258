// The answers the history section reads, with only the fields it uses.

export interface Metric {
  key: string;
  label: string;
  value: number;
  unit: string;
  // The mark of a blood result printed as a bound ("< 0,5").
  qualifier?: string;
}

export interface Record {
  id: string;
  kind: string;
  measuredAt: string;
  source: string | null;
  note: string | null;
  metrics: Metric[];
  // Among them a blood record's results in text and references.
  details?: { label: string; value: string }[];
}

export interface Contact {
  phone: string | null;
  note: string | null;
}

// `ler_historico` and every command that answers with the history.
export interface History {
  records: Record[];
  reference: string | null;
  followUpMonths: number | null;
  contact: Contact | null;
}

// One series of `evolucao`.
export interface SerieDaEvolucao {
  key: string;
  label: string;
  unit: string;
  // A blood result printed as a bound keeps its mark ("<", ">", "≤", "≥").
  points: { at: string; value: number; qualifier?: string }[];
  first: number;
  last: number;
  // Null when either end is a bound.
  change: number | null;
  changePercent: number | null;
}

export type { Comparacao, LinhaDaComparacao } from "../../bridge/types";

export interface LinhaDaFicha {
  key: string;
  label: string;
  unit: string;
  values: (number | null)[];
  change: number | null;
}

// `ficha_de_acompanhamento`.
export interface FichaDeAcompanhamento {
  dates: string[];
  rows: LinhaDaFicha[];
  omitted: number;
}

// One hit of `buscar_no_historico`.
export interface Achado {
  recordId: string;
  field: string;
  label: string;
  text: string;
}

// `exportar_paciente`: `warning` says what the copy lacks (an unreadable history).
export interface Exportacao {
  path: string;
  files: number;
  copied: number;
  warning: string | null;
}
