export type PropsDaSecaoDeUltrassom = { nome: string };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeUltrassom(_: PropsDaSecaoDeUltrassom) {
  return null;
}
