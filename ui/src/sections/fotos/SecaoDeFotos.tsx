export type PropsDaSecaoDeFotos = { nome: string };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeFotos(_: PropsDaSecaoDeFotos) {
  return null;
}
