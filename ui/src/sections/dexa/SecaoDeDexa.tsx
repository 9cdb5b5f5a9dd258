export type PropsDaSecaoDeDexa = { nome: string };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeDexa(_: PropsDaSecaoDeDexa) {
  return null;
}
