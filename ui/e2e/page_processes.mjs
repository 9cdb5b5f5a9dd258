// The processes of the window under test, seen from /proc: the program,
// what it started (the page process, the sandbox that starts it, the D-Bus
// proxy WebKit starts before it where there is a session bus), and ways to
// freeze or kill them at their birth. Shared by the reload window tests.
import assert from "node:assert/strict";
import { readdirSync, readFileSync, readlinkSync } from "node:fs";

import { textoDe } from "./section_session.mjs";
import { Driver, esperar, Sessao } from "./webdriver.mjs";

// What the page says once it was loaded again after its process ended.
export const AVISO =
  "A página do Quorlane Tools parou e foi carregada de novo. O que estava digitado e ainda não tinha sido " +
  "guardado se perdeu, menos a evolução do Prontuário, que ele oferece de volta para o mesmo paciente: confira a " +
  "seção antes de continuar. O que já estava guardado continua na pasta do paciente.";

// The processes below `pid`, each as { pid, exe }.
export function descendentes(pid) {
  const filhos = new Map();
  for (const p of readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    try {
      const pai = Number(readFileSync(`/proc/${p}/stat`, "utf8").replace(/^.*\) /s, "").split(" ")[1]);
      filhos.set(pai, [...(filhos.get(pai) ?? []), Number(p)]);
    } catch {
      // Gone meanwhile.
    }
  }
  const todos = [];
  const visitar = (p) => {
    for (const f of filhos.get(p) ?? []) {
      let exe = "";
      try {
        exe = readlinkSync(`/proc/${f}/exe`);
      } catch {
        // Not ours to read, or gone.
      }
      todos.push({ pid: f, exe });
      visitar(f);
    }
  };
  visitar(pid);
  return todos;
}

// The program of this window: the one process started with its log.
export function processoDaJanela(registro) {
  for (const p of readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    try {
      const argumentos = readFileSync(`/proc/${p}/cmdline`, "utf8").split("\0");
      if (argumentos.includes(`--registro=${registro}`)) return Number(p);
    } catch {
      // Gone meanwhile.
    }
  }
  return null;
}

// The processes the program started (each thread's own children), by id.
export function filhosDiretos(pid) {
  const filhos = new Set();
  for (const tarefa of readdirSync(`/proc/${pid}/task`)) {
    try {
      for (const f of readFileSync(`/proc/${pid}/task/${tarefa}/children`, "utf8").trim().split(/\s+/))
        if (f) filhos.add(Number(f));
    } catch {
      // The thread ended meanwhile.
    }
  }
  return filhos;
}

const estadoDe = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/stat`, "utf8").replace(/^.*\) /s, "")[0];
  } catch {
    return null; // gone
  }
};
const parado = (pid) => ["T", "t", "Z", "X", null].includes(estadoDe(pid));

function descrever(pid) {
  let exe = "";
  let argumentos = [];
  try {
    exe = readlinkSync(`/proc/${pid}/exe`);
    argumentos = readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0").filter(Boolean);
  } catch {
    // Gone meanwhile.
  }
  return { pid, exe, argumentos };
}

const exeDe = (pid) => descrever(pid).exe;

// Stops `pid` and answers once it is stopped (or gone).
async function parar(pid) {
  try {
    process.kill(pid, "SIGSTOP");
  } catch {
    return;
  }
  assert.ok(await esperar(() => parado(pid), 15000), `o processo ${pid} não parou`);
}

// Freezes, the moment it appears, the process the program starts next (once
// it runs its own program: a copy of the window's program about to become
// another is let go on until it does) and then everything it started in
// turn, until none is left running: the next page process with all of its
// sandbox (the launcher, the sandbox's first process, the page process), or
// the page process alone where there is no sandbox. Answers them, frozen.
export async function congelarOQueNascer(programa, antes, ms = 30000) {
  const fim = Date.now() + ms;
  const exeDoPrograma = exeDe(programa);
  // A child that ends before it runs a program of its own (the program
  // starts short-lived helpers too) is none of the next page's start: the
  // next new child is looked for instead of freezing one already gone.
  const passados = new Set(antes);
  let primeiro = null;
  while (primeiro === null) {
    primeiro = [...filhosDiretos(programa)].find((f) => !passados.has(f)) ?? null;
    if (primeiro === null) {
      if (Date.now() > fim) return [];
      await new Promise((r) => setImmediate(r));
      continue;
    }
    await parar(primeiro);
    while (exeDe(primeiro) === exeDoPrograma) {
      process.kill(primeiro, "SIGCONT");
      while (exeDe(primeiro) === exeDoPrograma && Date.now() < fim) await new Promise((r) => setImmediate(r));
      await parar(primeiro);
    }
    if (exeDe(primeiro) === "" || ["Z", "X", null].includes(estadoDe(primeiro))) {
      passados.add(primeiro);
      primeiro = null;
    }
  }
  const congelados = new Map([[primeiro, null]]);
  for (;;) {
    const novos = descendentes(primeiro).filter((p) => !congelados.has(p.pid));
    if (novos.length === 0) break;
    for (const p of novos) {
      congelados.set(p.pid, null);
      await parar(p.pid);
    }
  }
  // A process that ended while the others were being frozen (a helper of
  // the page's start, gone before it could be stopped) is frozen by no one:
  // it is left out rather than described as a process with no program.
  return [...congelados.keys()].filter((pid) => !["Z", "X", null].includes(estadoDe(pid))).map(descrever);
}

// `programa` itself, or bubblewrap starting it.
const deProgramaOuSuaCaixa = (p, programa) =>
  p.exe.endsWith(programa) || (p.exe.endsWith("/bwrap") && p.argumentos.some((a) => a.endsWith(programa)));

// A process of the next page's start: the page process, or bubblewrap
// starting it.
export const daPagina = (p) => deProgramaOuSuaCaixa(p, "/WebKitWebProcess");

// A process of the start of the D-Bus proxy WebKit gives the next page: the
// proxy, or bubblewrap starting it.
export const doIntermediario = (p) => deProgramaOuSuaCaixa(p, "/xdg-dbus-proxy");

export function matar(processos) {
  for (const p of processos) {
    try {
      process.kill(p.pid, "SIGKILL");
    } catch {
      // Gone by itself.
    }
  }
}

export const vivo = (pid) => {
  try {
    process.kill(pid, 0);
    return !readFileSync(`/proc/${pid}/stat`, "utf8").replace(/^.*\) /s, "").startsWith("Z");
  } catch {
    return false;
  }
};

// Where a second driver reaches the program of this window.
export function inspetorDe(programa) {
  const inspetor = readFileSync(`/proc/${programa}/environ`, "utf8")
    .split("\0")
    .find((v) => v.startsWith("WEBKIT_INSPECTOR_SERVER="))
    ?.slice("WEBKIT_INSPECTOR_SERVER=".length);
  assert.ok(inspetor, "a janela não tem o inspetor da automação");
  return inspetor;
}

// The notice of the page that came back, once it has loaded.
export const avisoDaPaginaDeVolta = (sessao) =>
  esperar(async () => {
    try {
      return await textoDe(sessao, ".pagina-recarregada p");
    } catch {
      return null; // still loading
    }
  }, 30000);

// A second driver on the window finds the page that came back with its
// notice, and a command answering through it.
export async function conferirAPaginaDeVolta(programa) {
  const driver = await Driver.iniciar({}, inspetorDe(programa));
  try {
    const { sessionId } = await driver.pedir("POST", "/session", { capabilities: {} });
    const sessao = new Sessao(driver, sessionId);
    assert.equal(await avisoDaPaginaDeVolta(sessao), AVISO);
    const termo = await sessao.invocar("aviso_de_uso");
    assert.equal(termo.ok && termo.valor.accepted, true, JSON.stringify(termo));
  } finally {
    driver.parar();
  }
}
