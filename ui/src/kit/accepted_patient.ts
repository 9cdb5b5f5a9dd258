import { createContext, useCallback, useContext } from "react";

import { chaveDoPaciente } from "./patient_search";

// The patient the shell's change-of-patient guard last accepted: `identidade`
// changes only when that is another person (see useTrocaDePaciente), never
// with a spelling passed through while the name is typed.
export interface PacienteAceito {
  identidade: number;
  // Raised whenever the accepted patient becomes another person, "Manter"
  // included (see useTrocaDePaciente): what was done for the one before,
  // a weighing picked say, is not this one's. The shell always gives it.
  pessoa?: number;
  aceito: string;
  // Settles the typed name through the guard before anything is stored,
  // printed or exported for the patient: the name to act for, or null when
  // nothing should be done (see useTrocaDePaciente). The shell always gives
  // it; without it, the typed name is taken as it is.
  confirmar?: () => Promise<string | null>;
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

// What a button that stores, prints or exports for the patient awaits first:
// the name to send, once the name in the field stands accepted as the
// patient the section's data was typed for; null when nothing should be
// done. Without the shell (a section alone), the typed name at once.
export function useConfirmarPaciente(nome: string): () => Promise<string | null> {
  const p = usePacienteAceito();
  const semGuarda = useCallback(() => Promise.resolve(nome), [nome]);
  return p?.confirmar ?? semGuarda;
}
