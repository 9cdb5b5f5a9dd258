import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";

import { depoisDeHoje, formatarDia, hojeLocal } from "../kit/dates";
import type { ValorForaDoEsperado } from "../kit/ranges";
import { useTecladoDoDialogo } from "./dialog_keys";
import { PerguntaDeBaixo } from "./PerguntaDeBaixo";

// A question asked before something that cannot be taken back: what it is
// about, and the label of the button that goes ahead. "Cancelar" always
// answers no.
export interface Pergunta {
  titulo: string;
  texto: ReactNode;
  nota?: ReactNode;
  confirmar: string;
  // A second way to go ahead (the other reading of a date), beside the first.
  alternativa?: string;
}

// Which button answered: the confirming one, the alternative, or none
// (Cancelar, Esc, the question closed).
export type Resposta = "confirmar" | "alternativa" | null;

// The question over the page, in the look of the patient-change question,
// drawn at the end of the document so that it takes no place among the
// caller's panels. "Cancelar" has the focus, so an Enter pressed out of
// habit does nothing that cannot be undone; Esc answers as "Cancelar", Tab
// stays among its buttons, and a key pressed as it opens answers nothing.
export function DialogoDePergunta({
  pergunta,
  aoConfirmar,
  aoCancelar,
  aoEscolherAlternativa,
}: {
  pergunta: Pergunta;
  aoConfirmar: () => void;
  aoCancelar: () => void;
  aoEscolherAlternativa?: () => void;
}) {
  const id = useId();
  const caixa = useRef<HTMLDivElement>(null);
  const cancelar = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => cancelar.current?.focus(), []);
  const lugar = useTecladoDoDialogo(caixa, aoCancelar, { titulo: pergunta.titulo });
  return createPortal(
    <div className="cortina" style={{ zIndex: lugar.z }}>
      <div
        ref={caixa}
        className="ajuda-atalhos pergunta"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={`${id}-titulo`}
        aria-describedby={`${id}-texto`}
      >
        <h2 id={`${id}-titulo`}>{pergunta.titulo}</h2>
        <p id={`${id}-texto`}>{pergunta.texto}</p>
        {pergunta.nota && <p className="nota">{pergunta.nota}</p>}
        <PerguntaDeBaixo titulo={lugar.debaixo} />
        <div className="acoes">
          <button type="button" onClick={aoConfirmar}>
            {pergunta.confirmar}
          </button>
          {pergunta.alternativa && (
            <button type="button" onClick={aoEscolherAlternativa}>
              {pergunta.alternativa}
            </button>
          )}
          <button type="button" className="secundario" ref={cancelar} onClick={aoCancelar}>
            Cancelar
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}

interface PerguntaAberta {
  pergunta: Pergunta;
  responder: (resposta: Resposta) => void;
}

// The question about storing a record on a day after today: the day named,
// and today beside it, so a slip of the year shows at a glance.
export function perguntaDoDiaFuturo(registro: string, campo: string, dia: string, hoje = hojeLocal()): Pergunta {
  const data = formatarDia(dia);
  return {
    titulo: "Guardar com data depois de hoje?",
    texto: (
      <>
        {registro} está com a data de <strong>{data}</strong>, depois de hoje ({formatarDia(hoje)}).
      </>
    ),
    nota: `Guardado com essa data, o registro conta como a consulta mais recente: nos Retornos, no Laudo da consulta e nas comparações. Se a data está errada, cancele e corrija o campo “${campo}”.`,
    confirmar: `Guardar com ${data}`,
  };
}

// The question about storing values their fields mark: each one named with
// what it was typed as and what the field says of it.
export function perguntaForaDoEsperado(valores: readonly ValorForaDoEsperado[]): Pergunta {
  const nomeado = (v: ValorForaDoEsperado) => (
    <>
      <strong>{`${v.rotulo}: ${v.valor}${v.unidade ? ` ${v.unidade}` : ""}`}</strong>
      {` — ${v.mensagem}`}
    </>
  );
  return {
    titulo: "Guardar com valor fora do esperado?",
    texto:
      valores.length === 1 ? (
        <>{nomeado(valores[0])}.</>
      ) : (
        <>
          {valores.map((v, i) => (
            <span key={i} className="linha-da-pergunta">
              {nomeado(v)}
              {i < valores.length - 1 ? ";" : "."}
            </span>
          ))}
        </>
      ),
    nota:
      "Um dígito a mais ou outra unidade (metros no lugar de centímetros, quilos no lugar de gramas) muda o que se guarda e tudo o que se calcula a partir dele. Se o valor está errado, cancele e corrija o campo.",
    confirmar: "Guardar assim",
  };
}

// Asks a question and waits for the answer: `perguntar` resolves true only
// on the confirming button. The dialog is `dialogo`, for the caller to show.
// A question still open when `chave` changes (another patient) or when the
// caller goes away is answered no.
export function usePergunta(chave = ""): {
  perguntar: (pergunta: Pergunta) => Promise<boolean>;
  // The same for a question with an alternative: which button answered.
  perguntarComAlternativa: (pergunta: Pergunta) => Promise<Resposta>;
  // True at once for a day that is not after today; otherwise asks.
  confirmarDia: (dia: string, registro: string, campo: string) => Promise<boolean>;
  // True at once when no value is marked; otherwise asks, naming them.
  confirmarValores: (valores: readonly ValorForaDoEsperado[]) => Promise<boolean>;
  dialogo: ReactNode;
} {
  const [aberta, setAberta] = useState<PerguntaAberta | null>(null);
  const pendente = useRef<PerguntaAberta | null>(null);

  const responder = useCallback((resposta: Resposta) => {
    const p = pendente.current;
    pendente.current = null;
    setAberta(null);
    p?.responder(resposta);
  }, []);

  useEffect(() => () => responder(null), [chave, responder]);

  const perguntarComAlternativa = useCallback(
    (pergunta: Pergunta) =>
      new Promise<Resposta>((resolver) => {
        // One question at a time: a new one answers the last one no.
        pendente.current?.responder(null);
        const p = { pergunta, responder: resolver };
        pendente.current = p;
        setAberta(p);
      }),
    [],
  );
  const perguntar = useCallback(
    async (pergunta: Pergunta) => (await perguntarComAlternativa(pergunta)) === "confirmar",
    [perguntarComAlternativa],
  );

  const confirmarDia = useCallback(
    async (dia: string, registro: string, campo: string) =>
      !depoisDeHoje(dia) || perguntar(perguntaDoDiaFuturo(registro, campo, dia)),
    [perguntar],
  );

  const confirmarValores = useCallback(
    async (valores: readonly ValorForaDoEsperado[]) =>
      valores.length === 0 || perguntar(perguntaForaDoEsperado(valores)),
    [perguntar],
  );

  const dialogo = aberta && (
    <DialogoDePergunta
      pergunta={aberta.pergunta}
      aoConfirmar={() => responder("confirmar")}
      aoCancelar={() => responder(null)}
      aoEscolherAlternativa={() => responder("alternativa")}
    />
  );
  return { perguntar, perguntarComAlternativa, confirmarDia, confirmarValores, dialogo };
}
