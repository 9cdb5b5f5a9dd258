import type { PacienteDaLista, RetornoDoPaciente } from "../bridge/types";

// A row of `listar_pacientes` with only what a test cares about.
export function paciente(
  name: string,
  retorno: Partial<RetornoDoPaciente> = {},
  resto: Partial<PacienteDaLista> = {},
): PacienteDaLista {
  return {
    name,
    path: `/pacientes/${name}`,
    lastVisit: null,
    lastSaved: null,
    records: 0,
    followUp: { intervalMonths: 6, lastVisit: null, dueOn: null, daysToDue: null, status: "noVisits", ...retorno },
    contact: null,
    problem: null,
    ...resto,
  };
}
