// End-to-end: the page's process ends (here it is killed, by its process
// id): the window loads the page again by itself, the page says it was
// loaded again and that what was typed and not stored is gone, and the
// commands answer as before. Ended again, with the next page process killed
// the moment it starts (the whole of it: the sandbox's launcher and all it
// started): the program goes on, the window says at once that the page is
// coming back, and the page comes back. Ended once more, with the next
// page's launcher frozen at birth so that the page can never start: the
// window gives it up after the time it allows and brings the page back.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/page_reload.test.mjs
import assert from "node:assert/strict";
import { readdirSync, readFileSync, readlinkSync } from "node:fs";
import { test } from "node:test";

import {
  escolherPaciente,
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  pastaComPacientes,
  preencher,
  textoDe,
  textosDe,
} from "./section_session.mjs";
import { Driver, esperar, linhasDoRegistro, Sessao } from "./webdriver.mjs";

const PACIENTE = "Maria Souza";
const AVISO =
  "A página do Quorlane Tools parou e foi carregada de novo. O que estava digitado e ainda não tinha sido " +
  "guardado se perdeu: confira a seção antes de continuar. O que já estava guardado continua na pasta do paciente.";

const prepararPacientes = (dados) => pastaComPacientes(dados, [{ nome: PACIENTE }]);

// The processes below `pid`, each as { pid, exe }.
function descendentes(pid) {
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
function processoDaJanela(registro) {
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
function filhosDiretos(pid) {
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
async function congelarOQueNascer(programa, antes, ms = 30000) {
  const fim = Date.now() + ms;
  const exeDoPrograma = exeDe(programa);
  let primeiro = null;
  while (primeiro === null) {
    primeiro = [...filhosDiretos(programa)].find((f) => !antes.has(f)) ?? null;
    if (primeiro === null) {
      if (Date.now() > fim) return [];
      await new Promise((r) => setImmediate(r));
    }
  }
  await parar(primeiro);
  while (exeDe(primeiro) === exeDoPrograma) {
    process.kill(primeiro, "SIGCONT");
    while (exeDe(primeiro) === exeDoPrograma && Date.now() < fim) await new Promise((r) => setImmediate(r));
    await parar(primeiro);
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
  return [...congelados.keys()].map(descrever);
}

// A process of the next page's start: the page process, or bubblewrap
// starting it.
const daPagina = (p) =>
  p.exe.endsWith("/WebKitWebProcess") ||
  (p.exe.endsWith("/bwrap") && p.argumentos.some((a) => a.endsWith("/WebKitWebProcess")));

function matar(processos) {
  for (const p of processos) {
    try {
      process.kill(p.pid, "SIGKILL");
    } catch {
      // Gone by itself.
    }
  }
}

const vivo = (pid) => {
  try {
    process.kill(pid, 0);
    return !readFileSync(`/proc/${pid}/stat`, "utf8").replace(/^.*\) /s, "").startsWith("Z");
  } catch {
    return false;
  }
};

// Where a second driver reaches the program of this window.
function inspetorDe(programa) {
  const inspetor = readFileSync(`/proc/${programa}/environ`, "utf8")
    .split("\0")
    .find((v) => v.startsWith("WEBKIT_INSPECTOR_SERVER="))
    ?.slice("WEBKIT_INSPECTOR_SERVER=".length);
  assert.ok(inspetor, "a janela não tem o inspetor da automação");
  return inspetor;
}

const janela = janelaParaOsTestes({ preparar: prepararPacientes });

// The notice of the page that came back, once it has loaded.
const avisoDaPaginaDeVolta = (sessao) =>
  esperar(async () => {
    try {
      return await textoDe(sessao, ".pagina-recarregada p");
    } catch {
      return null; // still loading
    }
  }, 30000);

test("o processo da página termina: a janela carrega a página de novo, que avisa o que se perdeu", async () => {
  const { sessao, registro } = janela;
  await escolherPaciente(sessao, PACIENTE);
  await irParaSecao(sessao, "Prontuário");
  await sessao.esperarElemento(".painel textarea", 15000);
  await preencher(sessao, ".painel textarea", "Dor nas pernas ao fim do dia.");
  assert.equal(await sessao.executar('return document.querySelector(".painel textarea").value'), "Dor nas pernas ao fim do dia.");
  assert.equal(await sessao.executar('return document.querySelector(".pagina-recarregada") === null'), true);

  const programa = processoDaJanela(registro);
  assert.ok(programa, "o processo da janela não foi achado");
  const paginas = descendentes(programa).filter((p) => p.exe.endsWith("/WebKitWebProcess"));
  assert.equal(paginas.length, 1, JSON.stringify(descendentes(programa)));
  process.kill(paginas[0].pid, "SIGKILL");
  const paginaNova = () => descendentes(programa).find((p) => p.exe.endsWith("/WebKitWebProcess") && p.pid !== paginas[0].pid);
  assert.ok(await esperar(paginaNova, 30000), "a janela não abriu outro processo para a página");

  // The driver's session ends with the page's process (WebDriver says so);
  // a second driver reaches the same program through its inspector.
  const inspetor = inspetorDe(programa);
  const driver = await Driver.iniciar({}, inspetor);
  try {
    const { sessionId } = await driver.pedir("POST", "/session", { capabilities: {} });
    await depoisDaQueda(new Sessao(driver, sessionId), registro, programa, paginas[0].pid);
  } finally {
    driver.parar();
  }

  // The page's process ends again, and the next one is killed the moment it
  // starts, before it has said who it is: the program goes on, says at once
  // that the page is coming back, and brings it back.
  const paginaAtual = descendentes(programa).filter((p) => p.exe.endsWith("/WebKitWebProcess"));
  assert.equal(paginaAtual.length, 1, JSON.stringify(descendentes(programa)));
  const antes = filhosDiretos(programa);
  const linhasAntes = linhasDoRegistro(registro).length;
  process.kill(paginaAtual[0].pid, "SIGKILL");
  const congelados = await congelarOQueNascer(programa, antes);
  assert.ok(congelados.length > 0, "a janela não abriu outro processo para a página");
  assert.ok(congelados.every(daPagina), JSON.stringify(congelados));
  matar(congelados);
  const mortos = congelados.map((p) => p.pid);
  const novas = () => linhasDoRegistro(registro).slice(linhasAntes);
  const fins = () => novas().filter((l) => l.startsWith('pagina {"terminou"'));
  assert.ok(await esperar(() => fins().length === 2, 30000), novas().join("\n"));
  assert.deepEqual(fins(), ['pagina {"terminou":"queda"}', 'pagina {"terminou":"queda"}']);
  assert.ok(vivo(programa), "o programa terminou com o processo da página");
  // The window's own notice, from the first end on, until the page is back.
  assert.equal(novas().filter((l) => l.startsWith("aviso_da_janela ")).at(0), 'aviso_da_janela {"mostrado":true}');
  const paginaDeVolta = () =>
    descendentes(programa).find((p) => p.exe.endsWith("/WebKitWebProcess") && !mortos.includes(p.pid) && p.pid !== paginaAtual[0].pid);
  assert.ok(await esperar(paginaDeVolta, 30000), "a página não voltou");
  assert.ok(
    await esperar(() => novas().includes('aviso_da_janela {"mostrado":false}'), 30000),
    novas().join("\n"),
  );
  assert.ok(vivo(programa));
  const outro = await Driver.iniciar({}, inspetor);
  try {
    const { sessionId } = await outro.pedir("POST", "/session", { capabilities: {} });
    const sessao = new Sessao(outro, sessionId);
    const aviso = await avisoDaPaginaDeVolta(sessao);
    assert.equal(aviso, AVISO);
    const termo = await sessao.invocar("aviso_de_uso");
    assert.equal(termo.ok && termo.valor.accepted, true, JSON.stringify(termo));
    await sessao.teclar("Escape");
    await guardarCaptura(sessao, "pagina-recarregada-duas-vezes.png");
  } finally {
    outro.parar();
  }
});

test("o lançador da próxima página nunca a deixa começar: a janela desiste dele e traz a página de volta", async () => {
  const { registro } = janela;
  const programa = processoDaJanela(registro);
  assert.ok(programa, "o processo da janela não foi achado");
  const paginaAtual = descendentes(programa).filter((p) => p.exe.endsWith("/WebKitWebProcess"));
  assert.equal(paginaAtual.length, 1, JSON.stringify(descendentes(programa)));
  const antes = filhosDiretos(programa);
  const linhasAntes = linhasDoRegistro(registro).length;
  const novas = () => linhasDoRegistro(registro).slice(linhasAntes);
  process.kill(paginaAtual[0].pid, "SIGKILL");

  // The next page's launcher is frozen at birth and stays so: it holds the
  // page's socket and never lets the page start, as a sandbox whose
  // launcher died between making it and letting it go on. WebKit waits for
  // it without end; the window, only for the time it allows.
  const congelados = await congelarOQueNascer(programa, antes);
  try {
    assert.ok(congelados.length > 0, "a janela não abriu outro processo para a página");
    assert.ok(congelados.every(daPagina), JSON.stringify(congelados));
    assert.ok(await esperar(() => novas().includes('pagina {"nao_veio":15}'), 60000), novas().join("\n"));
    assert.deepEqual(novas().slice(0, 2), ['pagina {"terminou":"queda"}', 'aviso_da_janela {"mostrado":true}']);
    const frescos = () =>
      descendentes(programa).filter((p) => p.exe.endsWith("/WebKitWebProcess") && !congelados.some((c) => c.pid === p.pid));
    assert.ok(await esperar(() => frescos().length === 1, 30000), "a página não voltou");
    assert.ok(
      await esperar(() => novas().includes('aviso_da_janela {"mostrado":false}'), 30000),
      novas().join("\n"),
    );
  } finally {
    // What was frozen ends now; the page that came back is not touched by it.
    matar(congelados);
  }
  assert.ok(await esperar(() => congelados.every((p) => !vivo(p.pid)), 15000), JSON.stringify(congelados));
  assert.ok(vivo(programa), "o programa terminou");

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
  // One end only (the page killed at the start); the launcher given up is
  // no end of the page, nor is its death afterwards.
  assert.deepEqual(
    novas().filter((l) => l.startsWith("pagina ")),
    ['pagina {"terminou":"queda"}', 'pagina {"nao_veio":15}'],
  );
});

async function depoisDaQueda(sessao, registro, programa, antiga) {
  // The page comes back by itself, with the notice, on the first section.
  const aviso = await avisoDaPaginaDeVolta(sessao);
  assert.equal(aviso, AVISO);
  assert.deepEqual(linhasDoRegistro(registro).filter((l) => l.startsWith('pagina {"terminou"')), ['pagina {"terminou":"queda"}']);
  assert.deepEqual(
    descendentes(programa).filter((p) => p.exe.endsWith("/WebKitWebProcess") && p.pid === antiga),
    [],
  );
  assert.equal(await textoDe(sessao, ".titulo-secao"), "Bioimpedância");
  assert.equal(await sessao.executar('return document.querySelector(".paciente input").value'), "");
  // The patient field takes the focus and opens its suggestions; closed for the picture.
  await sessao.teclar("Escape");
  await guardarCaptura(sessao, "pagina-recarregada.png");

  // Commands answer, through the bridge and through the page.
  const termo = await sessao.invocar("aviso_de_uso");
  assert.equal(termo.ok && termo.valor.accepted, true, JSON.stringify(termo));
  await escolherPaciente(sessao, PACIENTE);
  await irParaSecao(sessao, "Histórico");
  assert.ok(await esperar(async () => (await textosDe(sessao, ".registro")).length === 1, 15000));
  await irParaSecao(sessao, "Prontuário");
  assert.equal(await sessao.executar('return document.querySelector(".painel textarea").value'), "");

  // The notice stays until the clinician closes it.
  assert.equal(await textoDe(sessao, ".pagina-recarregada p"), AVISO);
  await sessao.executar('document.querySelector(".pagina-recarregada button").click(); return true');
  assert.equal(await esperar(() => sessao.executar('return document.querySelector(".pagina-recarregada") === null')), true);
}
