// The chart-note document as the program answers it (`ler_prontuario`,
// `guardar_evolucao`).

import type { RascunhoDoSoap } from "../../contexts/ProvedorDeGravacao";

// The four SOAP texts, as the transcript's draft also brings them.
export type TextosDoSoap = RascunhoDoSoap;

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
