import { useLayoutEffect, useRef } from "react";

import { useTecladoDoDialogo } from "../widgets/dialog_keys";
import { PerguntaDeBaixo } from "../widgets/PerguntaDeBaixo";

export const TITULO_DA_TROCA = "Trocou de paciente?";

// What "Manter" does with what is on the screen: it goes on as the new name's.
export const manterPara = (para: string) => `Manter os dados na tela para ${para}`;

// The patient-change guard's question: put the previous name back, keep what
// is on the screen as the new name's, or clear it. The way back loses nothing
// and files nothing elsewhere, so it has the focus and Esc answers with it.
export function DialogoTrocaDePaciente({
  de,
  para,
  gravando,
  aoLimpar,
  aoManter,
  aoVoltar,
}: {
  de: string;
  para: string;
  gravando: boolean;
  aoLimpar: () => void;
  aoManter: () => void;
  aoVoltar: () => void;
}) {
  const caixa = useRef<HTMLDivElement>(null);
  const voltar = useRef<HTMLButtonElement>(null);
  // In the commit that draws the question, so that no key pressed once it
  // shows goes anywhere else.
  useLayoutEffect(() => voltar.current?.focus(), []);
  const lugar = useTecladoDoDialogo(caixa, aoVoltar, { titulo: TITULO_DA_TROCA });
  return (
    <div className="cortina" style={{ zIndex: lugar.z }}>
      <div
        ref={caixa}
        className="ajuda-atalhos troca-de-paciente"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="titulo-troca"
      >
        <h2 id="titulo-troca">{TITULO_DA_TROCA}</h2>
        <p>
          O nome mudou de <strong>{de}</strong> para <strong>{para}</strong>, e a tela ainda tem dados preenchidos
          {gravando ? ", com a gravação em andamento" : ""}. Se forem de {de}, guardá-los agora iria para a pasta de{" "}
          {para}.
        </p>
        <PerguntaDeBaixo titulo={lugar.debaixo} />
        <div className="acoes">
          <button type="button" ref={voltar} onClick={aoVoltar}>
            Voltar para {de}
          </button>
          <button type="button" className="secundario" onClick={aoManter}>
            {manterPara(para)}
          </button>
          <button type="button" className="secundario" onClick={aoLimpar}>
            Limpar tudo{gravando ? " e parar a gravação" : ""}
          </button>
        </div>
        <p className="nota">
          Voltar põe de novo o nome de {de} no campo e mantém tudo o que está na tela. Manter deixa o que está na tela
          como de {para}: o que for guardado vai para a pasta de {para}. Limpar apaga a transcrição, o prontuário
          estruturado e os campos desta tela que não foram guardados. O que já está guardado na pasta de {de} não é
          tocado.
        </p>
      </div>
    </div>
  );
}
