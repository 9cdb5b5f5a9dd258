import { useLayoutEffect, useRef, useState, useSyncExternalStore, type RefObject } from "react";

import { ehTeclaDeAtalho } from "../shell/shortcuts";

// How long after a question opens an Enter or a Space is taken as typing
// that went on, not as an answer: the question opens after a pause in the
// typing, and the next key may already be on its way.
export const TECLAS_IGNORADAS_AO_ABRIR_MS = 700;

// Tab in every form the window gives it. X sends Shift+Tab as ISO_Left_Tab,
// which WebKitGTK passes on with the key "Unidentified"; its code and key
// code are still Tab's.
export function ehTab(e: KeyboardEvent): boolean {
  return e.key === "Tab" || e.code === "Tab" || e.keyCode === 9;
}

// What is open over the page: a question (titled) or the shortcut help.
export interface Camada {
  titulo: string;
  ajuda: boolean;
  // Its box, where the keys go back when the layer over it closes.
  caixa: RefObject<HTMLElement | null>;
}

// The layers open now, the newest last: only the newest answers keys and the
// pointer, and it is drawn over the others (camadaEmZ).
const abertas: Camada[] = [];
let vistas: readonly Camada[] = [];
const ouvintes = new Set<() => void>();
function mudaramAsCamadas() {
  vistas = [...abertas];
  for (const ouvinte of [...ouvintes]) ouvinte();
}
function inscrever(ouvinte: () => void): () => void {
  ouvintes.add(ouvinte);
  return () => {
    ouvintes.delete(ouvinte);
  };
}
const lerCamadas = () => vistas;

// The layers open now, oldest first.
export function useCamadasAbertas(): readonly Camada[] {
  return useSyncExternalStore(inscrever, lerCamadas, lerCamadas);
}

// Whether any question (not the help) is open now.
export const haPerguntaAberta = (): boolean => abertas.some((c) => !c.ajuda);

// Over the balloons (30) and the suggestions (20), each layer over the one before.
export const Z_DA_PRIMEIRA_CAMADA = 40;
export const camadaEmZ = (posicao: number): number => Z_DA_PRIMEIRA_CAMADA + posicao;

export interface OpcoesDoTeclado {
  // What the layer is, for those drawn over it to name.
  titulo: string;
  // The shortcut help rather than a question.
  ajuda?: boolean;
  // A key the layer itself answers before anything else (true: taken).
  aoTeclar?: (e: KeyboardEvent) => boolean;
  // Whether an Enter or a Space as it opens answers nothing (false for a
  // layer the clinician's own key opened, which no typing can run into).
  ignorarAoAbrir?: boolean;
}

// Where a layer stands: its place in the drawing order and the question
// right under it, which goes on waiting for its answer (null when none).
export interface LugarDaCamada {
  z: number;
  debaixo: string | null;
}

// The keyboard of a question over the page: Tab and Shift+Tab go round its
// own buttons only (from outside, to its first), Esc answers `aoEsc`, and an
// Enter or a Space pressed as the question opens (or held since before it)
// answers nothing. No other key reaches the page behind it: the window's
// shortcuts (the name field, the folder, the sections, printing) wait for
// the answer. Only keys meant for a field outside the question that holds
// the focus (only a script can put it there) are left to that field.
export function useTecladoDoDialogo(
  caixa: RefObject<HTMLElement | null>,
  aoEsc: () => void,
  { titulo, ajuda = false, aoTeclar, ignorarAoAbrir = true }: OpcoesDoTeclado,
): LugarDaCamada {
  const aoEscAgora = useRef(aoEsc);
  aoEscAgora.current = aoEsc;
  const aoTeclarAgora = useRef(aoTeclar);
  aoTeclarAgora.current = aoTeclar;
  const camadas = useCamadasAbertas();
  const esta = useRef<Camada | null>(null);
  // What had the focus as this layer came, read as it is first drawn (the
  // layer then puts the focus on a button of its own): over another
  // question, one of that question's buttons, which gets it back when this
  // one goes.
  const [focoDeAntes] = useState(() => document.activeElement);
  // Listening from the commit that draws the question: a key pressed the
  // moment it shows already finds it.
  useLayoutEffect(() => {
    const camada: Camada = { titulo, ajuda, caixa };
    esta.current = camada;
    abertas.push(camada);
    mudaramAsCamadas();
    const aberta = performance.now();
    const apertadas = new Set<string>();
    const botoes = () => [...(caixa.current?.querySelectorAll<HTMLElement>("button:not([disabled])") ?? [])];
    const engolir = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopPropagation();
    };
    // A field outside the question holds the focus only when a script put it
    // there; its keys are its own. Anywhere else (the question, the page
    // behind it after a click on the backdrop) the keys are the question's.
    const dentro = (e: KeyboardEvent) =>
      !(
        e.target instanceof HTMLElement &&
        caixa.current?.contains(e.target) !== true &&
        e.target.matches("input, textarea, select, [contenteditable]")
      );
    // What the page behind must not see: every key of the question, and a
    // shortcut wherever the focus is. A window shortcut's key does not do
    // what the browser would do with it either (Ctrl+/ selects the whole
    // page in WebKitGTK).
    const guardar = (e: KeyboardEvent) => {
      if (dentro(e) || e.ctrlKey || e.metaKey || e.altKey) e.stopPropagation();
      if ((e.ctrlKey || e.metaKey) && ehTeclaDeAtalho(e.key)) e.preventDefault();
    };
    const aoDescer = (e: KeyboardEvent) => {
      if (abertas.at(-1) !== camada) return;
      if (aoTeclarAgora.current?.(e)) {
        engolir(e);
        return;
      }
      if (e.key === "Escape" && dentro(e)) {
        engolir(e);
        aoEscAgora.current();
        return;
      }
      if (ehTab(e)) {
        const lista = botoes();
        if (lista.length === 0) return;
        engolir(e);
        const i = lista.indexOf(document.activeElement as HTMLElement);
        const proximo = i < 0 ? 0 : (i + (e.shiftKey ? lista.length - 1 : 1)) % lista.length;
        lista[proximo].focus();
        return;
      }
      guardar(e);
      if ((e.key !== "Enter" && e.key !== " ") || !dentro(e)) return;
      if (e.repeat || (ignorarAoAbrir && performance.now() - aberta < TECLAS_IGNORADAS_AO_ABRIR_MS)) {
        engolir(e);
        return;
      }
      apertadas.add(e.key);
    };
    // A Space answers when it is let go: only one pressed here counts.
    const aoSubir = (e: KeyboardEvent) => {
      if (abertas.at(-1) !== camada) return;
      guardar(e);
      if ((e.key !== "Enter" && e.key !== " ") || !dentro(e)) return;
      if (!apertadas.delete(e.key)) engolir(e);
    };
    const aoApertar = (e: KeyboardEvent) => {
      if (abertas.at(-1) !== camada) return;
      guardar(e);
      if ((e.key === "Enter" || e.key === " ") && dentro(e) && !apertadas.has(e.key)) engolir(e);
    };
    // A click on the backdrop leaves the focus where it was. A layer drawn
    // over this one takes its own clicks.
    const aoApertarOMouse = (e: MouseEvent) => {
      if (abertas.at(-1) !== camada) return;
      if (e.target instanceof Node && caixa.current?.contains(e.target) !== true) e.preventDefault();
    };
    window.addEventListener("mousedown", aoApertarOMouse, true);
    window.addEventListener("keydown", aoDescer, true);
    window.addEventListener("keypress", aoApertar, true);
    window.addEventListener("keyup", aoSubir, true);
    return () => {
      const eraADeCima = abertas.at(-1) === camada;
      abertas.splice(abertas.indexOf(camada), 1);
      mudaramAsCamadas();
      // The layer still open under this one takes the keys again, wherever
      // this one's answer put the focus (the name field behind, say): on its
      // button that had the focus (its "Cancelar"), else on its first. Now,
      // and again once the page is drawn: at the end of the drawing React
      // puts the focus back on what had it before, when that is still there.
      const deBaixo = eraADeCima ? abertas.at(-1) : undefined;
      const devolverAsTeclas = () => {
        const outra = deBaixo?.caixa.current;
        if (abertas.at(-1) !== deBaixo || !outra || outra.contains(document.activeElement)) return;
        if (focoDeAntes instanceof HTMLElement && outra.contains(focoDeAntes)) focoDeAntes.focus();
        else outra.querySelector<HTMLElement>("button:not([disabled])")?.focus();
      };
      // With no layer under it, the focus goes back to what had it as this
      // one came (the button pressed, a field), when the answer left it in
      // the closing box or nowhere and that is still on the page; an answer
      // that put it somewhere itself (the name field) keeps it there.
      const devolverOFoco = () => {
        if (abertas.length > 0 || !(focoDeAntes instanceof HTMLElement) || !focoDeAntes.isConnected) return;
        const agora = document.activeElement;
        const perdido = agora === null || agora === document.body || caixa.current?.contains(agora) === true;
        if (perdido && caixa.current?.contains(focoDeAntes) !== true) focoDeAntes.focus();
      };
      if (deBaixo) {
        devolverAsTeclas();
        queueMicrotask(devolverAsTeclas);
      } else if (eraADeCima) {
        devolverOFoco();
        queueMicrotask(devolverOFoco);
      }
      window.removeEventListener("mousedown", aoApertarOMouse, true);
      window.removeEventListener("keydown", aoDescer, true);
      window.removeEventListener("keypress", aoApertar, true);
      window.removeEventListener("keyup", aoSubir, true);
    };
    // The title is what the layer is: it does not change while it is open.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [caixa]);

  const posicao = esta.current ? camadas.indexOf(esta.current) : -1;
  const debaixo = posicao > 0 ? camadas[posicao - 1] : undefined;
  return {
    z: camadaEmZ(posicao < 0 ? camadas.length : posicao),
    debaixo: debaixo && !debaixo.ajuda ? debaixo.titulo : null,
  };
}
