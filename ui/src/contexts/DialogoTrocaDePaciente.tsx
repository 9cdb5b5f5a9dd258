import { useLayoutEffect, useRef, useState } from "react";

import { useTecladoDoDialogo } from "../widgets/dialog_keys";
import { PerguntaDeBaixo } from "../widgets/PerguntaDeBaixo";

export const TITULO_DA_TROCA = "Trocou de paciente?";

// What "Manter" does with what is on the screen: it goes on as the new name's.
export const manterPara = (para: string) => `Manter os dados na tela para ${para}`;
// With only a weighing picked on the screen, "Manter" leaves it there: it
// does not become the new name's.
export const MANTER_A_PESAGEM = "Manter a pesagem na tela";

// The patient-change guard's question: put the previous name back, keep what
// is on the screen as the new name's, or clear it. The way back loses nothing
// and files nothing elsewhere, so it has the focus and Esc answers with it;
// but with something typed after the name changed (`digitadoDepois`: the new
// name's, most likely) the way back would file it under the name before, and
// no answer is the default: the question itself has the focus, Esc answers
// nothing, and a button is chosen with Tab or the pointer.
// It names what is on the screen: data typed (`temOutrosDados`, asked as the
// question opens), and `pesagem`, a weighing picked in Bioimpedância for the
// patient before and not stored ("a pesagem de 05/04/2025 10:00 do slot 4"),
// which "Manter" leaves on the screen without making it the new name's.
export function DialogoTrocaDePaciente({
  de,
  para,
  gravando,
  pesagem = null,
  temOutrosDados = () => true,
  digitadoDepois = false,
  aoLimpar,
  aoManter,
  aoVoltar,
}: {
  de: string;
  para: string;
  gravando: boolean;
  pesagem?: string | null;
  temOutrosDados?: () => boolean;
  digitadoDepois?: boolean;
  aoLimpar: () => void;
  aoManter: () => void;
  aoVoltar: () => void;
}) {
  const [dados] = useState(() => pesagem === null || gravando || temOutrosDados());
  // As the question opened: typing that went on afterwards changes nothing.
  const [semPadrao] = useState(digitadoDepois);
  const caixa = useRef<HTMLDivElement>(null);
  const voltar = useRef<HTMLButtonElement>(null);
  // In the commit that draws the question, so that no key pressed once it
  // shows goes anywhere else.
  useLayoutEffect(() => (semPadrao ? caixa.current : voltar.current)?.focus(), [semPadrao]);
  const lugar = useTecladoDoDialogo(caixa, semPadrao ? () => {} : aoVoltar, { titulo: TITULO_DA_TROCA });
  return (
    <div className="cortina" style={{ zIndex: lugar.z }}>
      <div
        ref={caixa}
        className="ajuda-atalhos troca-de-paciente"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="titulo-troca"
        tabIndex={-1}
      >
        <h2 id="titulo-troca">{TITULO_DA_TROCA}</h2>
        {dados ? (
          <p>
            O nome mudou de <strong>{de}</strong> para <strong>{para}</strong>, e a tela ainda tem dados preenchidos
            {gravando ? ", com a gravação em andamento" : ""}
            {pesagem ? ` e, em Bioimpedância, ${pesagem} escolhida e não guardada` : ""}. Se forem de {de}, guardá-los
            agora iria para a pasta de {para}.
          </p>
        ) : (
          <p>
            O nome mudou de <strong>{de}</strong> para <strong>{para}</strong>, e Bioimpedância ainda mostra {pesagem}{" "}
            escolhida para {de} e não guardada. Se for de {de}, guardá-la agora iria para a pasta de {para}.
          </p>
        )}
        {semPadrao && (
          <p className="avisos digitado-depois">
            Algo foi digitado depois que o nome mudou para {para}. Confira de quem é o que está na tela e escolha um dos
            botões.
          </p>
        )}
        <PerguntaDeBaixo titulo={lugar.debaixo} />
        <div className="acoes">
          {/* Drawn as the default answer only when it is one. */}
          <button type="button" ref={voltar} className={semPadrao ? "secundario" : undefined} onClick={aoVoltar}>
            Voltar para {de}
          </button>
          <button type="button" className="secundario" onClick={aoManter}>
            {dados ? manterPara(para) : MANTER_A_PESAGEM}
          </button>
          <button type="button" className="secundario" onClick={aoLimpar}>
            Limpar tudo{gravando ? " e parar a gravação" : ""}
          </button>
        </div>
        <p className="nota">
          Voltar põe de novo o nome de {de} no campo e mantém tudo o que está na tela.{" "}
          {dados && <>Manter deixa o que está na tela como de {para}: o que for guardado vai para a pasta de {para}. </>}
          {pesagem && (
            <>
              Com Manter, a pesagem escolhida continua na tela, mas não passa a ser de {para}: guardá-la, imprimi-la,
              copiá-la ou mostrá-la pergunta antes.{" "}
            </>
          )}
          Limpar apaga a transcrição, o prontuário estruturado e os campos desta tela que não foram guardados. O que já
          está guardado na pasta de {de} não é tocado.
        </p>
      </div>
    </div>
  );
}
