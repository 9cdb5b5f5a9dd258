import type { Prefs } from "../../bridge/types";

export type PropsDaSecaoDeConfiguracoes = { aoMudarPrefs: (p: Prefs) => void };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeConfiguracoes(_: PropsDaSecaoDeConfiguracoes) {
  return null;
}
