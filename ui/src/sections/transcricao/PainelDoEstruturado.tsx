// Not written yet: the structured-note panel of the consultation. The
// transcription section already places it between the speakers and the text.
export type PropsDoPainelDoEstruturado = { nome: string; bloqueado: boolean };

export function PainelDoEstruturado(_: PropsDoPainelDoEstruturado) {
  return null;
}
