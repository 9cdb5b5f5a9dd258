import { PainelDoEstruturado } from "./PainelDoEstruturado";

export type PropsDaSecaoDeTranscricao = { nome: string; aoIrParaProntuario: () => void };

// Until the recording panels are written, the section shows the structured
// note alone.
export function SecaoDeTranscricao({ nome }: PropsDaSecaoDeTranscricao) {
  return (
    <div className="colunas-empilhadas">
      <PainelDoEstruturado nome={nome} bloqueado={false} />
    </div>
  );
}
