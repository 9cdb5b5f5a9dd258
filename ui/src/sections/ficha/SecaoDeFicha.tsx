import type { ReportHeader } from "../../bridge/types";

export type PropsDaSecaoDeFicha = { nome: string; cabecalho: ReportHeader };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeFicha(_: PropsDaSecaoDeFicha) {
  return null;
}
