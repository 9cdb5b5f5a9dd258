import type { ReportHeader } from "../../bridge/types";

export type PropsDaSecaoDeProntuario = { nome: string; cabecalho: ReportHeader };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeProntuario(_: PropsDaSecaoDeProntuario) {
  return null;
}
