// A small WebDriver client over Node's fetch, enough to drive the program's
// window through WebKitWebDriver: sessions, scripts, elements, screenshots.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

export const PAGINA = "app://localhost/index.html";

// The program under test, and where the window tests keep their screenshots.
export const BINARIO = resolve(process.env.QUORLANE_BIN ?? "build/bin/quorlane-tools");
export const ARTEFATOS = resolve(process.env.QUORLANE_ARTEFATOS ?? mkdtempSync(join(tmpdir(), "quorlane-artefatos-")));

const TECLAS = {
  Backspace: "\uE003",
  Tab: "\uE004",
  Enter: "\uE007",
  " ": "\uE00D",
  Control: "\uE009",
  Escape: "\uE00C",
  End: "\uE010",
  Home: "\uE011",
  ArrowLeft: "\uE012",
  ArrowUp: "\uE013",
  ArrowRight: "\uE014",
  ArrowDown: "\uE015",
  Delete: "\uE017",
};

async function portaLivre() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once("error", reject);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

const espera = (ms) => new Promise((r) => setTimeout(r, ms));

export class Driver {
  // `ambiente` is added to the driver's environment, which the programs it
  // starts inherit; `alvo` ("host:port") drives a program already running
  // with its inspector there instead of starting one.
  static async iniciar(ambiente = {}, alvo = null) {
    const porta = await portaLivre();
    // A process group of its own, so that parar() also ends the programs it
    // started: one left running would keep the test's output open.
    const argumentos = [`--port=${porta}`, "--host=127.0.0.1", ...(alvo ? [`--target=${alvo}`] : [])];
    const processo = spawn("WebKitWebDriver", argumentos, {
      stdio: ["ignore", "ignore", "inherit"],
      env: { ...process.env, ...ambiente },
      detached: true,
    });
    const driver = new Driver(processo, `http://127.0.0.1:${porta}`);
    for (let i = 0; i < 100; i++) {
      try {
        const r = await fetch(`${driver.base}/status`);
        if (r.ok) return driver;
      } catch {}
      await espera(50);
    }
    driver.parar();
    throw new Error("WebKitWebDriver não respondeu");
  }

  constructor(processo, base) {
    this.processo = processo;
    this.base = base;
    this.pastas = [];
  }

  async pedir(metodo, caminho, corpo) {
    const r = await fetch(this.base + caminho, {
      method: metodo,
      headers: { "Content-Type": "application/json" },
      body: corpo === undefined ? undefined : JSON.stringify(corpo),
    });
    const json = await r.json();
    if (!r.ok) {
      const erro = new Error(`${metodo} ${caminho}: ${json.value?.error}: ${json.value?.message}`);
      erro.webdriver = json.value?.error;
      throw erro;
    }
    return json.value;
  }

  // Starts the program with these arguments and opens a session on its window.
  async abrirSessao(binario, argumentos) {
    const v = await this.pedir("POST", "/session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": { binary: binario, args: ["--automation", ...argumentos] },
        },
      },
    });
    return new Sessao(this, v.sessionId);
  }

  // Starts the program on a fresh data folder, filled by `preparar` first,
  // and waits until `endereco` shows what `esperarPor` finds (by default the
  // shell, or the terms that a fresh folder has not accepted yet); the
  // folder goes with parar().
  // Unless a test names its own, the update server is a closed port on this
  // machine, so that the page's background check never leaves it.
  async abrirJanela(
    binario,
    { preparar = () => {}, endereco = PAGINA, argumentos = [], esperarPor = ".marca, .folha-do-termo" } = {},
  ) {
    const dados = mkdtempSync(join(tmpdir(), "quorlane-e2e-"));
    this.pastas.push(dados);
    preparar(dados);
    const registro = join(dados, "registro.log");
    const atualizacao = argumentos.some((a) => a.startsWith("--atualizacao="))
      ? []
      : ["--atualizacao=https://127.0.0.1:9/latest.json"];
    const sessao = await this.abrirSessao(binario, [
      `--pasta-de-dados=${dados}`,
      `--registro=${registro}`,
      ...atualizacao,
      ...argumentos,
    ]);
    await sessao.ir(endereco);
    await sessao.esperarElemento(esperarPor, 60000);
    return { sessao, dados, registro };
  }

  parar() {
    try {
      process.kill(-this.processo.pid, "SIGTERM");
    } catch {
      // Already gone.
    }
    for (const p of this.pastas) rmSync(p, { recursive: true, force: true });
  }
}

export class Sessao {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  pedir(metodo, caminho, corpo) {
    return this.driver.pedir(metodo, `/session/${this.id}${caminho}`, corpo);
  }

  ir(url) {
    return this.pedir("POST", "/url", { url });
  }

  endereco() {
    return this.pedir("GET", "/url");
  }

  executar(script, args = []) {
    return this.pedir("POST", "/execute/sync", { script, args });
  }

  // The script's last argument is the callback that answers.
  executarAsync(script, args = []) {
    return this.pedir("POST", "/execute/async", { script, args });
  }

  async esperarElemento(css, ms = 5000) {
    const fim = Date.now() + ms;
    for (;;) {
      try {
        const v = await this.pedir("POST", "/element", { using: "css selector", value: css });
        return Object.values(v)[0];
      } catch (e) {
        if (!(e.webdriver === "no such element" || erroDeReRender(e)) || Date.now() > fim) throw e;
      }
      await espera(50);
    }
  }

  // Accepts the terms of use when the page asks, and waits for the shell.
  // A start screen shows until the terms' answer arrives, then the gate or
  // the shell; so this asks the core whether the terms stand accepted and
  // presses "Li e aceito" while the gate shows.
  async aceitarTermo(ms = 60000) {
    const fim = Date.now() + ms;
    let pressionado = 0;
    for (;;) {
      const aviso = await this.invocar("aviso_de_uso");
      const aceito = aviso.ok && aviso.valor?.accepted === true;
      const tela = await this.executar(
        `if (document.querySelector(".folha-do-termo")) return "termo";
         return document.querySelector(".marca") ? "pronto" : "nada";`,
      );
      if (aceito && tela === "pronto") return this.esperarElemento(".marca");
      if (tela === "termo" && Date.now() - pressionado > 2000) {
        await this.executar('[...document.querySelectorAll(".folha-do-termo .acoes button")].at(-1)?.click(); return true;');
        pressionado = Date.now();
      }
      if (Date.now() > fim) throw new Error(`o termo de uso não ficou aceito (tela: ${tela}, aceito: ${aceito})`);
      await espera(100);
    }
  }

  // Presses a key (or a list of keys) through the input device, optionally
  // holding Ctrl; names such as "ArrowDown" stand for the WebDriver codes.
  teclar(teclas, { ctrl = false } = {}) {
    const codigo = (t) => TECLAS[t] ?? t;
    const lista = [];
    if (ctrl) lista.push({ type: "keyDown", value: TECLAS.Control });
    for (const t of [teclas].flat()) lista.push({ type: "keyDown", value: codigo(t) }, { type: "keyUp", value: codigo(t) });
    if (ctrl) lista.push({ type: "keyUp", value: TECLAS.Control });
    return this.pedir("POST", "/actions", { actions: [{ type: "key", id: "teclado", actions: lista }] });
  }

  texto(elemento) {
    return this.pedir("GET", `/element/${elemento}/text`);
  }

  async textos(css) {
    const lista = await this.pedir("POST", "/elements", { using: "css selector", value: css });
    return Promise.all(lista.map((e) => this.texto(Object.values(e)[0])));
  }

  digitar(elemento, texto) {
    return this.pedir("POST", `/element/${elemento}/value`, { text: texto });
  }

  clicar(elemento) {
    return this.pedir("POST", `/element/${elemento}/click`, {});
  }

  // Finds and clicks; again when the page re-rendered in between or when
  // something passing (a notice, a list of suggestions) covered the element.
  async clicarEm(css, ms = 5000) {
    for (let vez = 0; ; vez++) {
      try {
        return await this.clicar(await this.esperarElemento(css, ms));
      } catch (e) {
        if (!(erroDeReRender(e) || e.webdriver === "element click intercepted") || vez >= 20) throw e;
      }
      await espera(200);
    }
  }

  // Clicks, through the page, the element that `expressao` (a script
  // expression over `arguments`) finds, waiting until it finds one.
  async clicarNaPagina(expressao, args = [], ms = 15000) {
    const achou = await esperar(
      () => this.executar(`const el = ${expressao};\nel?.click();\nreturn Boolean(el);`, args),
      ms,
    );
    if (!achou) throw new Error(`nada a clicar: ${expressao}`);
  }

  // Calls through the page's own bridge; answers {ok, valor} or {ok: false, erro}.
  invocar(nome, argumentos = {}) {
    return this.executarAsync(
      `const [nome, argumentos, pronto] = arguments;
       window.__ponte.invocar(nome, argumentos).then(
         (valor) => pronto({ ok: true, valor }),
         (erro) => pronto({ ok: false, erro }));`,
      [nome, argumentos],
    );
  }

  // Two frames, so that what the DOM holds has been painted.
  esperarPintura() {
    return this.executarAsync("const p = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => p()));");
  }

  // The window as drawn. The tests paint without GL (no compositing), and
  // then the driver takes the picture at the window's next paint, which an
  // idle page never makes: a dot no one can see changes at every frame
  // until the picture is taken.
  async captura() {
    await this.executar(
      `const ponto = document.createElement("div");
       ponto.id = "__ponto-da-captura";
       ponto.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none";
       document.documentElement.appendChild(ponto);
       const mudar = () => {
         if (!ponto.isConnected) return;
         ponto.style.background = ponto.style.background === "rgba(0, 0, 0, 0.01)" ? "rgba(0, 0, 0, 0.02)" : "rgba(0, 0, 0, 0.01)";
         requestAnimationFrame(mudar);
       };
       requestAnimationFrame(mudar);
       return true;`,
    );
    try {
      return Buffer.from(await this.pedir("GET", "/screenshot"), "base64");
    } finally {
      await this.executar('document.getElementById("__ponto-da-captura")?.remove(); return true');
    }
  }

  async fechar() {
    try {
      await this.pedir("DELETE", "");
    } catch {
      // The program ends with its window; the driver may say so.
    }
  }
}

// An element met while the page re-renders: gone from the page by the time
// it is used, or one the driver found but could no longer read.
export function erroDeReRender(e) {
  return (
    e.webdriver === "stale element reference" ||
    (e.webdriver === "unknown error" && /Could not parse element info/.test(e.message))
  );
}

// Polls `condicao` until it gives a true value or the time is up; answers
// its last value.
export async function esperar(condicao, ms = 15000) {
  const fim = Date.now() + ms;
  for (;;) {
    const valor = await condicao();
    if (valor || Date.now() > fim) return valor;
    await espera(50);
  }
}

// The lines the program wrote to its automation log, so far.
export function linhasDoRegistro(registro) {
  try {
    return readFileSync(registro, "utf8").trim().split("\n").filter(Boolean);
  } catch {
    return [];
  }
}
