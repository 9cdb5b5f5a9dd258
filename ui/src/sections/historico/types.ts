// The answers the history section reads, with only the fields it uses.

export interface Metric {
  key: string;
  label: string;
  value: number;
  unit: string;
}

export interface Record {
  id: string;
  kind: string;
  measuredAt: string;
  source: string | null;
  note: string | null;
  metrics: Metric[];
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
  points: { at: string; value: number }[];
  first: number;
  last: number;
  change: number;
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
