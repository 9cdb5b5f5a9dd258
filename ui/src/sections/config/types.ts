// The shapes of the answers the settings section reads.

// What the measures index holds (`estado_do_banco`, `reconstruir_banco`).
export interface EstadoDoBanco {
  path: string;
  patients: number;
  exams: number;
  measures: number;
  lastExam: string | null;
}

// The exams of a period (`resumo_do_periodo`): [kind label, count] pairs.
export interface TotaisDoPeriodo {
  from: string;
  to: string;
  patients: number;
  exams: number;
  byKind: [string, number][];
}

// A structured-note template as the program reads it.
export interface ModeloConferido {
  name: string;
  fields: unknown[];
}

// How many of the terms fit into the recognizer's context.
export interface ContextoDaTranscricao {
  text: string;
  used: number;
  total: number;
}
