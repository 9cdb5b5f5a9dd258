export type PropsDaSecaoDeTranscricao = { nome: string; aoIrParaProntuario: () => void };

// Not written yet: the shell shows the section's title alone.
export function SecaoDeTranscricao(_: PropsDaSecaoDeTranscricao) {
  return null;
}
