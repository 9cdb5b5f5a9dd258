import type { ReportHeader, Sexo } from "../../bridge/types";

export type PropsDaSecaoDeFerro = { nome: string; cabecalho: ReportHeader; sexo: Sexo };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeFerro(_: PropsDaSecaoDeFerro) {
  return null;
}
