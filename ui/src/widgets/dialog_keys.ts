import { useLayoutEffect, useRef, type RefObject } from "react";

// How long after a question opens an Enter or a Space is taken as typing
// that went on, not as an answer: the question opens after a pause in the
// typing, and the next key may already be on its way.
export const TECLAS_IGNORADAS_AO_ABRIR_MS = 700;

// The keyboard of a question over the page: Tab and Shift+Tab go round its
// own buttons only (from outside, to its first), Esc answers `aoEsc`, and an
// Enter or a Space pressed as the question opens (or held since before it)
// answers nothing. Keys meant for what holds the focus outside the question
// (only a script can put it there) are left to it.
export function useTecladoDoDialogo(caixa: RefObject<HTMLElement | null>, aoEsc: () => void) {
  const aoEscAgora = useRef(aoEsc);
  aoEscAgora.current = aoEsc;
  // Listening from the commit that draws the question: a key pressed the
  // moment it shows already finds it.
  useLayoutEffect(() => {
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
    const aoDescer = (e: KeyboardEvent) => {
      if (e.key === "Escape" && dentro(e)) {
        engolir(e);
        aoEscAgora.current();
        return;
      }
      if (e.key === "Tab") {
        const lista = botoes();
        if (lista.length === 0) return;
        engolir(e);
        const i = lista.indexOf(document.activeElement as HTMLElement);
        const proximo = i < 0 ? 0 : (i + (e.shiftKey ? lista.length - 1 : 1)) % lista.length;
        lista[proximo].focus();
        return;
      }
      if ((e.key !== "Enter" && e.key !== " ") || !dentro(e)) return;
      if (e.repeat || performance.now() - aberta < TECLAS_IGNORADAS_AO_ABRIR_MS) {
        engolir(e);
        return;
      }
      apertadas.add(e.key);
    };
    // A Space answers when it is let go: only one pressed here counts.
    const aoSubir = (e: KeyboardEvent) => {
      if ((e.key !== "Enter" && e.key !== " ") || !dentro(e)) return;
      if (!apertadas.delete(e.key)) engolir(e);
    };
    const aoApertar = (e: KeyboardEvent) => {
      if ((e.key === "Enter" || e.key === " ") && dentro(e) && !apertadas.has(e.key)) engolir(e);
    };
    // A click on the backdrop leaves the focus where it was.
    const aoApertarOMouse = (e: MouseEvent) => {
      if (e.target instanceof Node && caixa.current?.contains(e.target) !== true) e.preventDefault();
    };
    window.addEventListener("mousedown", aoApertarOMouse, true);
    window.addEventListener("keydown", aoDescer, true);
    window.addEventListener("keypress", aoApertar, true);
    window.addEventListener("keyup", aoSubir, true);
    return () => {
      window.removeEventListener("mousedown", aoApertarOMouse, true);
      window.removeEventListener("keydown", aoDescer, true);
      window.removeEventListener("keypress", aoApertar, true);
      window.removeEventListener("keyup", aoSubir, true);
    };
  }, [caixa]);
}
