// The window-wide keyboard shortcuts of the shell.
import { useEffect, useRef } from "react";

import { SECOES, secaoVizinha, type IdDaSecao } from "./sections";

export function ehMac(): boolean {
  return typeof navigator !== "undefined" && navigator.userAgent.includes("Mac");
}

export function rotuloDoAtalho(tecla: string): string {
  return (ehMac() ? "⌘" : "Ctrl+") + tecla;
}

// The tooltip of a section's button: its shortcut, when it has one.
export function dicaDaSecao(id: IdDaSecao): string | undefined {
  if (id === "config") return rotuloDoAtalho(",");
  const i = SECOES.findIndex((s) => s.id === id);
  return i < 9 ? rotuloDoAtalho(String(i + 1)) : undefined;
}

export function estaEditando(alvo: EventTarget | null): boolean {
  if (!(alvo instanceof HTMLElement)) return false;
  const tag = alvo.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT" || alvo.isContentEditable;
}

// A text area or an editable element, where text runs in paragraphs.
export function emTextoLongo(alvo: EventTarget | null): boolean {
  return alvo instanceof HTMLElement && (alvo.tagName === "TEXTAREA" || alvo.isContentEditable);
}

export interface AcoesDosAtalhos {
  secao: IdDaSecao;
  irPara: (secao: IdDaSecao) => void;
  alternarAjuda: () => void;
  fecharAjuda: () => void;
  irParaNome: () => void;
  abrirPasta: () => void;
  imprimir: () => void;
}

export const ATALHOS: readonly { teclas: string; descricao: string }[] = [
  { teclas: `${rotuloDoAtalho("1")} … ${rotuloDoAtalho("9")}`, descricao: "Ir para a seção pelo número" },
  { teclas: `${rotuloDoAtalho("↓")} / ${rotuloDoAtalho("↑")}`, descricao: "Próxima seção / seção anterior" },
  { teclas: rotuloDoAtalho(","), descricao: "Configurações" },
  { teclas: rotuloDoAtalho("K"), descricao: "Ir para o nome do paciente" },
  { teclas: rotuloDoAtalho("O"), descricao: "Abrir a pasta do paciente no sistema" },
  { teclas: rotuloDoAtalho("P"), descricao: "Imprimir a seção aberta" },
  { teclas: "?", descricao: "Mostrar esta lista" },
  { teclas: "Esc", descricao: "Fechar a lista" },
];

// The keys the window's shortcuts take with the modifier.
const TECLAS_DE_ATALHO = ["ArrowDown", "ArrowUp", ",", "k", "K", "o", "O", "p", "P", "/"];
export function ehTeclaDeAtalho(tecla: string): boolean {
  return (tecla.length === 1 && tecla >= "1" && tecla <= "9") || TECLAS_DE_ATALHO.includes(tecla);
}

// What a key press with the modifier does, or null to leave it to the browser.
function acaoComModificador(tecla: string, a: AcoesDosAtalhos): (() => void) | null {
  if (tecla >= "1" && tecla <= "9") return () => a.irPara(SECOES[Number(tecla) - 1].id);
  switch (tecla) {
    case "ArrowDown":
      return () => a.irPara(secaoVizinha(a.secao, 1));
    case "ArrowUp":
      return () => a.irPara(secaoVizinha(a.secao, -1));
    case ",":
      return () => a.irPara("config");
    case "k":
    case "K":
      return a.irParaNome;
    case "o":
    case "O":
      return a.abrirPasta;
    case "p":
    case "P":
      return a.imprimir;
    case "/":
      return a.alternarAjuda;
    default:
      return null;
  }
}

// One listener for the whole window; it always sees the latest actions.
export function useAtalhos(acoes: AcoesDosAtalhos): void {
  const atuais = useRef(acoes);
  atuais.current = acoes;
  useEffect(() => {
    const aoTeclar = (e: KeyboardEvent) => {
      const a = atuais.current;
      if (e.key === "Escape") {
        a.fecharAjuda();
        return;
      }
      const modificador = ehMac() ? e.metaKey : e.ctrlKey;
      if (!modificador) {
        if (e.key === "?" && !estaEditando(e.target)) {
          e.preventDefault();
          a.alternarAjuda();
        }
        return;
      }
      // In a text area Ctrl+↓/↑ move between paragraphs, as in any text
      // editor; they change section everywhere else.
      if ((e.key === "ArrowDown" || e.key === "ArrowUp") && emTextoLongo(e.target)) return;
      const acao = acaoComModificador(e.key, a);
      if (!acao) return;
      e.preventDefault();
      acao();
    };
    window.addEventListener("keydown", aoTeclar);
    return () => window.removeEventListener("keydown", aoTeclar);
  }, []);
}
