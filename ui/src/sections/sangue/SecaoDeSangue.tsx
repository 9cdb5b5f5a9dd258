export type PropsDaSecaoDeSangue = { nome: string };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeSangue(_: PropsDaSecaoDeSangue) {
  return null;
}
