// Printing. Each print asks the window for its own sheet, upright or on its
// side; nothing left on the page from an earlier print decides it.
import { invocar, mensagemDoErro } from "../bridge/bridge";

// The smaller type of a landscape sheet (the history's follow-up sheet).
export const CLASSE_DA_FOLHA_DEITADA = "folha-deitada";

let anterior: Promise<void> = Promise.resolve();
let pedidas = 0;

// Asked before every print: whether it may go on (the shell settles the
// patient's name first, so a sheet never carries one patient's data under
// another's name). Nothing to ask until the shell says so.
let antesDeImprimir: () => Promise<boolean> = () => Promise.resolve(true);
export function definirAntesDeImprimir(perguntar: () => Promise<boolean>): () => void {
  antesDeImprimir = perguntar;
  return () => {
    if (antesDeImprimir === perguntar) antesDeImprimir = () => Promise.resolve(true);
  };
}

// Asked after that, by the section shown, about what its own sheet holds
// (the bioimpedance report of a weighing that may be another person's).
let daSecao: (() => Promise<boolean>) | null = null;
export function definirConferenciaDaSecao(perguntar: () => Promise<boolean>): () => void {
  daSecao = perguntar;
  return () => {
    if (daSecao === perguntar) daSecao = null;
  };
}

// Both as they stand when the print is asked for.
function podeImprimir(): Promise<boolean> {
  const doShell = antesDeImprimir;
  const daSecaoAgora = daSecao;
  return (async () => (await doShell()) && (daSecaoAgora ? daSecaoAgora() : true))();
}

// Prints the page's report on A4, on its side when `deitada`. The window
// draws the pages a moment after it is asked, from the page as it is then:
// the landscape type stays on the body until the window says this print is
// done, and a print asked meanwhile waits for it, so that neither the sheet
// nor the type of one print ever reaches another.
export function imprimir({ deitada = false }: { deitada?: boolean } = {}): Promise<void> {
  pedidas++;
  const pode = podeImprimir();
  const esta = anterior.then(async () => {
    try {
      if (!(await pode)) return;
      document.body.classList.toggle(CLASSE_DA_FOLHA_DEITADA, deitada);
      await invocar("plugin:window|print", { landscape: deitada });
    } finally {
      document.body.classList.remove(CLASSE_DA_FOLHA_DEITADA);
      pedidas--;
    }
  });
  anterior = esta.catch(() => {});
  return esta;
}

// Whether a print is asked for and not done yet.
export const imprimindo = (): boolean => pedidas > 0;

// Settles once every print asked for so far is done, failed or not.
export const depoisDasImpressoes = (): Promise<void> => anterior;

// window.print(), from any section or the print shortcut, goes the same way
// on an upright sheet. A print that fails has nothing to show on the page.
export function instalarImpressao(): void {
  window.print = () => {
    imprimir().catch((e: unknown) => console.error("impressão:", mensagemDoErro(e)));
  };
}
