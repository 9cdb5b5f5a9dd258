import type { ReportHeader } from "../../bridge/types";

export type PropsDaSecaoDeLaudo = { nome: string; cabecalho: ReportHeader };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeLaudo(_: PropsDaSecaoDeLaudo) {
  return null;
}
