import type { EstadoDaAcao } from "../kit/command_hooks";

// The notice of `useAcao`: an error as a warning block, success as a note.
export function Aviso({ estado }: { estado: EstadoDaAcao | null }) {
  if (!estado) return null;
  return <p className={estado.tipo === "erro" ? "avisos" : "nota"}>{estado.mensagem}</p>;
}
