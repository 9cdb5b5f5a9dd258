import type { ReportHeader } from "../../bridge/types";

export type PropsDaSecaoDeRetornos = { cabecalho: ReportHeader };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeRetornos(_: PropsDaSecaoDeRetornos) {
  return null;
}
