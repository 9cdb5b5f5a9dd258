// Keys pressed on the X server (xdotool, through XTEST), as a keyboard
// gives them to the window, and clicks of its pointer, as a mouse does:
// GTK and WebKit turn them into the page's events themselves, Shift+Tab as
// X's ISO_Left_Tab among them. WebDriver's keys are made inside WebKit and
// never take that road.
import { execFileSync } from "node:child_process";

import { esperar } from "./webdriver.mjs";

const xdotool = (...argumentos) => execFileSync("xdotool", argumentos, { encoding: "utf8" }).trim();

// Each key event the page receives, as it receives it, noted from before any
// listener of the page's own (the first listener of the window, capturing).
const ANOTAR = `
  if (!window.__teclasDoX) {
    window.__teclasDoX = [];
    for (const tipo of ["keydown", "keyup"])
      window.addEventListener(tipo, (e) => window.__teclasDoX.push({ tipo, key: e.key, code: e.code }), true);
  }
  return true;`;

const MODIFICADORES = ["ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight"];

export class TecladoDoX {
  // The program's window on this display (the only one: each window test
  // has an X server of its own), given the X input focus.
  static async abrir(sessao) {
    await sessao.executar(ANOTAR);
    const janela = xdotool("search", "--onlyvisible", "--name", "^Quorlane Tools$").split("\n")[0];
    xdotool("windowfocus", "--sync", janela);
    return new TecladoDoX(sessao, janela);
  }

  constructor(sessao, janela) {
    this.sessao = sessao;
    this.janela = janela;
  }

  // A click of the X pointer at the middle of what the expression (a script
  // expression over `arguments`) finds, as a mouse gives it: whatever is
  // drawn there gets it. Answers what the page saw the click land on.
  async clicar(expressao, args = []) {
    const [x, y] = await this.sessao.executar(
      `window.__cliqueDoX = null;
       window.addEventListener("click", (e) => (window.__cliqueDoX = e.target.closest("button")?.textContent ?? e.target.tagName), { capture: true, once: true });
       const r = (${expressao}).getBoundingClientRect();
       return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
      args,
    );
    xdotool("mousemove", "--window", this.janela, String(x), String(y), "click", "1");
    const visto = await esperar(() => this.sessao.executar("return window.__cliqueDoX"), 5000);
    if (!visto) throw new Error("a página não recebeu o clique");
    return visto;
  }

  // The same, once what the expression finds is scrolled into sight and
  // drawn there (a long page puts it below the window, or above it once
  // scrolled).
  async clicarAVista(expressao, args = []) {
    await this.sessao.executar(`(${expressao}).scrollIntoView({ block: "nearest" }); return true`, args);
    await this.sessao.esperarPintura();
    return this.clicar(expressao, args);
  }

  // How many keys other than modifiers the page has seen let go.
  soltas() {
    return this.sessao.executar(
      "return window.__teclasDoX.filter((t) => t.tipo === 'keyup' && !arguments[0].includes(t.code)).length",
      [MODIFICADORES],
    );
  }

  // Presses one key, with its modifiers ("shift+Tab", "ctrl+k", "Down"),
  // and waits until the page has seen it let go.
  async teclar(combinacao) {
    const antes = await this.soltas();
    xdotool("key", "--clearmodifiers", combinacao);
    const chegou = await esperar(async () => (await this.soltas()) > antes, 5000);
    if (!chegou) throw new Error(`a página não recebeu ${combinacao}`);
  }

  // Types a text of ASCII letters, digits and spaces key by key, each one
  // seen by the page.
  async digitar(texto) {
    for (const letra of texto) await this.teclar(letra === " " ? "space" : letra);
  }

  // The key events of the page so far.
  vistas() {
    return this.sessao.executar("return window.__teclasDoX");
  }
}
