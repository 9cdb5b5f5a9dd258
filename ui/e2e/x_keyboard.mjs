// Keys pressed on the X server (xdotool, through XTEST), as a keyboard
// gives them to the window: GTK and WebKit turn them into the page's key
// events themselves, Shift+Tab as X's ISO_Left_Tab among them. WebDriver's
// keys are made inside WebKit and never take that road.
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
    return new TecladoDoX(sessao);
  }

  constructor(sessao) {
    this.sessao = sessao;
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
