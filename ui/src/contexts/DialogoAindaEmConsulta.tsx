import { useEffect, useRef, useState } from "react";

import { useTecladoDoDialogo } from "../widgets/dialog_keys";
import { PerguntaDeBaixo } from "../widgets/PerguntaDeBaixo";

export const TITULO_DA_PERGUNTA_DO_TEMPO = "Ainda em consulta?";

// The core stops an unanswered recording by itself after this long.
export const SEGUNDOS_ATE_PARAR = 180;

export function contagemEmTexto(segundos: number): string {
  return `${Math.floor(segundos / 60)}:${String(segundos % 60).padStart(2, "0")}`;
}

// The core's question after a long recording. The countdown runs from the
// moment the dialog shows; at 0:00 the core itself stops the recording.
// Going on loses nothing, so it has the focus and Esc answers with it.
export function DialogoAindaEmConsulta({
  minutos,
  aoContinuar,
  aoParar,
}: {
  minutos: number;
  aoContinuar: () => void;
  aoParar: () => void;
}) {
  const [restante, setRestante] = useState(SEGUNDOS_ATE_PARAR);
  const caixa = useRef<HTMLDivElement>(null);
  const continuar = useRef<HTMLButtonElement>(null);
  const lugar = useTecladoDoDialogo(caixa, aoContinuar, { titulo: TITULO_DA_PERGUNTA_DO_TEMPO });
  useEffect(() => {
    continuar.current?.focus();
    const aberto = Date.now();
    const relogio = setInterval(
      () => setRestante(Math.max(0, SEGUNDOS_ATE_PARAR - Math.round((Date.now() - aberto) / 1000))),
      1000,
    );
    return () => clearInterval(relogio);
  }, []);
  return (
    <div className="cortina" style={{ zIndex: lugar.z }}>
      <div
        ref={caixa}
        className="ajuda-atalhos troca-de-paciente"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="titulo-ainda"
      >
        <h2 id="titulo-ainda">{TITULO_DA_PERGUNTA_DO_TEMPO}</h2>
        <p>
          A gravação está aberta há {minutos} minutos. Se ninguém responder, ela para sozinha em{" "}
          <strong>{contagemEmTexto(restante)}</strong>, guardando o que já foi escrito.
        </p>
        <PerguntaDeBaixo titulo={lugar.debaixo} />
        <div className="acoes">
          <button type="button" ref={continuar} onClick={aoContinuar}>
            Continuar (mais 30 minutos)
          </button>
          <button type="button" className="secundario" onClick={aoParar}>
            Parar agora
          </button>
        </div>
      </div>
    </div>
  );
}
