import type { Sexo } from "../../bridge/types";

export type PropsDaSecaoDeFita = { sexo: Sexo; nome: string };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeFita(_: PropsDaSecaoDeFita) {
  return null;
}
