// A small WebDriver client over Node's fetch, enough to drive the program's
// window through WebKitWebDriver: sessions, scripts, elements, screenshots.
import { spawn } from "node:child_process";
import { createServer } from "node:net";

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
  static async iniciar() {
    const porta = await portaLivre();
    const processo = spawn("WebKitWebDriver", [`--port=${porta}`, "--host=127.0.0.1"], {
      stdio: ["ignore", "ignore", "inherit"],
    });
    const driver = new Driver(processo, `http://127.0.0.1:${porta}`);
    for (let i = 0; i < 100; i++) {
      try {
        const r = await fetch(`${driver.base}/status`);
        if (r.ok) return driver;
      } catch {}
      await espera(50);
    }
    processo.kill();
    throw new Error("WebKitWebDriver não respondeu");
  }

  constructor(processo, base) {
    this.processo = processo;
    this.base = base;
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

  parar() {
    this.processo.kill();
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
        if (e.webdriver !== "no such element" || Date.now() > fim) throw e;
      }
      await espera(50);
    }
  }

  texto(elemento) {
    return this.pedir("GET", `/element/${elemento}/text`);
  }

  async captura() {
    return Buffer.from(await this.pedir("GET", "/screenshot"), "base64");
  }

  async fechar() {
    try {
      await this.pedir("DELETE", "");
    } catch {
      // The program ends with its window; the driver may say so.
    }
  }
}
