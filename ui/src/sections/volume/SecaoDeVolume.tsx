export type PropsDaSecaoDeVolume = { nome: string };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeVolume(_: PropsDaSecaoDeVolume) {
  return null;
}
