import type { Sexo } from "../../bridge/types";

export type PropsDaSecaoDeImc = { sexo: Sexo };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeImc(_: PropsDaSecaoDeImc) {
  return null;
}
