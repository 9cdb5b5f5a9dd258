// The chart-note document as the program answers it (`ler_prontuario`,
// `guardar_evolucao`).

export interface TextosDoSoap {
  subjective: string;
  objective: string;
  assessment: string;
  plan: string;
}

export type CampoDoSoap = keyof TextosDoSoap;

export interface Entry extends TextosDoSoap {
  id: string;
  kind: "evolution" | "addendum";
  visitDate: string;
  writtenAt: string;
  author: string;
  authorRegistry: string;
  amends: string | null;
}

export interface Chart {
  version: number;
  entries: Entry[];
}

export interface NewEntry extends TextosDoSoap {
  visitDate: string;
  amends: string | null;
}
