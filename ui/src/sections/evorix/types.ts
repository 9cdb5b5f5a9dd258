// What the Evorix questionnaire and the symptoms panel read of the program's
// answers.
import type { Serie } from "../../widgets/GraficoDaSerie";

export interface Metric {
  key: string;
  label: string;
  value: number;
  unit: string;
}

export interface Detail {
  label: string;
  value: string;
}

// One stored record of the patient's history (named apart from the
// language's own Record type).
export interface RegistroDoHistorico {
  id: string;
  kind: string;
  measuredAt: string;
  metrics: Metric[];
  details: Detail[];
}

export interface History {
  records: RegistroDoHistorico[];
}

// One series of `evolucao`.
export type SerieDaEvolucao = Serie & { key: string };

export interface PerguntaDoEvorix {
  key: string;
  question: string;
  anchors: string;
}

// `perguntas_evorix`: the questions, the instruction and the citation.
export type PerguntasDoEvorix = [PerguntaDoEvorix[], string, string];

export interface AvaliacaoDoEvorix {
  total: number | null;
  answered: number;
  missing: number[];
  notes: string[];
}

export type FaixaDeSintoma = "none" | "mild" | "moderate" | "severe";

export interface ItemDeSintomaAvaliado {
  key: string;
  label: string;
  score: number;
  band: FaixaDeSintoma;
}

export interface AvaliacaoDosSintomas {
  items: ItemDeSintomaAvaliado[];
  notes: string[];
}

export interface Sintomas {
  pain: number | null;
  heaviness: number | null;
  bruising: number | null;
  swelling: number | null;
}
