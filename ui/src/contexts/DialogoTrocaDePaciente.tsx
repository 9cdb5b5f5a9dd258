import { useLayoutEffect, useRef } from "react";

import { useTecladoDoDialogo } from "../widgets/dialog_keys";

// The patient-change guard's question: clear what belongs to the previous
// name, keep it because only the spelling changed, or put the previous name
// back. The way back loses nothing and files nothing elsewhere, so it has the
// focus and Esc answers with it.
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
  useTecladoDoDialogo(caixa, aoVoltar);
  return (
    <div className="cortina">
      <div
        ref={caixa}
        className="ajuda-atalhos troca-de-paciente"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="titulo-troca"
      >
        <h2 id="titulo-troca">Trocou de paciente?</h2>
        <p>
          O nome mudou de <strong>{de}</strong> para <strong>{para}</strong>, e a tela ainda tem dados preenchidos
          {gravando ? ", com a gravação em andamento" : ""}. Se forem de {de}, guardá-los agora iria para a pasta de{" "}
          {para}.
        </p>
        <div className="acoes">
          <button type="button" ref={voltar} onClick={aoVoltar}>
            Voltar para {de}
          </button>
          <button type="button" className="secundario" onClick={aoManter}>
            Manter: é a mesma pessoa, só corrigi o nome
          </button>
          <button type="button" className="secundario" onClick={aoLimpar}>
            Limpar tudo{gravando ? " e parar a gravação" : ""}
          </button>
        </div>
        <p className="nota">
          Voltar põe de novo o nome de {de} no campo e mantém tudo o que está na tela. Limpar apaga a transcrição, o
          prontuário estruturado e os campos desta tela que não foram guardados. O que já está guardado na pasta de{" "}
          {de} não é tocado.
        </p>
      </div>
    </div>
  );
}
