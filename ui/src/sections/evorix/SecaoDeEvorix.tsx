export type PropsDaSecaoDeEvorix = { nome: string };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeEvorix(_: PropsDaSecaoDeEvorix) {
  return null;
}
