// Pure pieces of the transcription section.
import type { Segment, TextoEditado } from "../../contexts/ProvedorDeGravacao";
import type { ProgressoDoDownload } from "./types";

// Suggestions of the speaker-name inputs.
export const PAPEIS_NA_CONSULTA = ["Médico", "Paciente", "Acompanhante"] as const;

export function emMegabytes(bytes: number): string {
  return `${Math.round(bytes / 1_000_000)} MB`;
}

// The largest speaker number + 1; 0 without segments.
export function numeroDePessoas(trechos: readonly Segment[]): number {
  return trechos.reduce((n, t) => Math.max(n, t.speaker + 1), 0);
}

// The transcript on screen: the hand-edited text, a blank line, then the
// text of the segments that arrived after the edit; a blank part is left out.
export function textoMostrado(editado: TextoEditado | null, textoDosTrechos: string, textoDepois: string): string {
  if (!editado) return textoDosTrechos;
  const partes = [editado.texto.trimEnd(), textoDepois].filter((p) => p.trim() !== "");
  return partes.join("\n\n");
}

// What the correction is applied to: every segment's text, then the
// hand-edited text (empty without one).
export function textosParaCorrigir(trechos: readonly Segment[], editado: TextoEditado | null): string[] {
  return [...trechos.map((t) => t.text), editado?.texto ?? ""];
}

export function progressoEmTexto(p: ProgressoDoDownload | null): string | null {
  if (!p || !(p.total > 1)) return null;
  return `${p.file}: ${Math.round((100 * p.received) / p.total)}%`;
}
