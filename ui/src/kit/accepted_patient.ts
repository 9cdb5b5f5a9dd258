import { createContext, useContext } from "react";

import { chaveDoPaciente } from "./patient_search";

// The patient the shell's change-of-patient guard last accepted: `identidade`
// changes only when that is another person (see useTrocaDePaciente), never
// with a spelling passed through while the name is typed.
export interface PacienteAceito {
  identidade: number;
  aceito: string;
}

export const ContextoDoPacienteAceito = createContext<PacienteAceito | null>(null);

// The guard's patient, or null for a section shown without the shell (its
// own tests), which then goes by the typed name alone.
export function usePacienteAceito(): PacienteAceito | null {
  return useContext(ContextoDoPacienteAceito);
}

// Whose typed data a section holds: the accepted patient, whatever spelling
// the field shows meanwhile; without the shell, the typed name's key.
export function useDonoDosDados(nome: string): string {
  const p = usePacienteAceito();
  return p ? `aceito:${p.identidade}` : `nome:${chaveDoPaciente(nome)}`;
}
