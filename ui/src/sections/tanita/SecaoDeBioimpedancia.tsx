import type { ReportHeader, Sexo } from "../../bridge/types";

export type PropsDaSecaoDeBioimpedancia = { nome: string; aoDetectarSexo: (s: Sexo) => void; cabecalho: ReportHeader };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeBioimpedancia(_: PropsDaSecaoDeBioimpedancia) {
  return null;
}
