import type { ReportHeader } from "../../bridge/types";

export type PropsDaSecaoDeHistorico = { nome: string; cabecalho: ReportHeader };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeHistorico(_: PropsDaSecaoDeHistorico) {
  return null;
}
