// End-to-end, during a real recording (a private PulseAudio server, started
// by with_pulse_server.sh, on the synthetic speech models), with keys pressed
// on the X server: "Ainda em consulta?", asked by the program after a minute
// of recording (the limit of this test's settings), comes while the question
// of a removal is open in Histórico. It is drawn over that question, says
// the other one waits under it, shows its countdown and alone takes the
// keys: Tab and Shift+Tab go round its own buttons, Esc goes on recording.
// The removal question then has the keys again, on its "Cancelar" as before;
// Esc there removes nothing. In a second recording, Ana's name typed in the
// patient field over Maria's waits, unasked, while the field has the focus;
// "Ainda em consulta?" takes the focus from it, and "Trocou de paciente?"
// comes over it. Esc there ("Voltar") puts Maria's name back and leaves the
// keys with "Ainda em consulta?", not with the patient field behind it:
// letters typed go nowhere, Tab goes round its buttons and Esc answers it.
//   tests/platform/audio/with_pulse_server.sh xvfb-run -a node --test ui/e2e/ainda_em_consulta.pulse.mjs
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { guardarCaptura, irParaSecao, pastaComPacientes, preencher } from "./section_session.mjs";
import { escreverCatalogoDosModelos, gerarModelosDeFala, instalarModelosDeFala } from "./speech_models.mjs";
import { ARTEFATOS, BINARIO, Driver, esperar } from "./webdriver.mjs";
import { TecladoDoX } from "./x_keyboard.mjs";

const PACIENTE = "Maria Teste";
const ANA = "Ana Lima";

let pasta;
let modelos;
before(() => {
  mkdirSync(ARTEFATOS, { recursive: true });
  pasta = mkdtempSync(join(tmpdir(), "quorlane-ainda-"));
  modelos = gerarModelosDeFala(pasta);
});
after(() => rmSync(pasta, { recursive: true, force: true }));

// What holds the focus, which questions are open and which one the pointer
// meets at the middle of the window (the one drawn on top).
const ESTADO = `
  const a = document.activeElement;
  const campo = document.querySelector(".paciente input");
  const noMeio = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
  return {
    perguntas: [...document.querySelectorAll("[role=alertdialog] h2")].map((h) => h.textContent),
    noTopo: noMeio?.closest("[role=alertdialog]")?.querySelector("h2")?.textContent ?? null,
    foco: a?.textContent ?? null,
    focoEm: a?.closest("[role=alertdialog]")?.querySelector("h2")?.textContent ?? null,
    nome: campo.value,
    noCampo: a === campo,
  };`;
// The recording's start, and its state, in the transcription section.
const GRAVAR = '[...document.querySelectorAll(".transcricao button.gravar")].find((b) => !b.disabled)';
const PARAR = '[...document.querySelectorAll(".transcricao button.parar")].find((b) => !b.disabled)';
const GRAVANDO = 'return document.querySelector(".gravando-agora")?.textContent.startsWith("● Gravando") ?? false';

// A window on the synthetic speech models whose recordings ask after a
// minute, Maria accepted and her recording started in Transcrição.
async function gravandoParaMaria(driver) {
  const catalogo = escreverCatalogoDosModelos(modelos, join(pasta, "catalogo.json"));
  const { sessao, dados } = await driver.abrirJanela(BINARIO, {
    argumentos: [`--modelos-de-fala=${catalogo}`],
    preparar: (d) => {
      instalarModelosDeFala(modelos, d);
      const pacientes = pastaComPacientes(d, [{ nome: PACIENTE }, { nome: ANA }]);
      writeFileSync(join(d, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes, transcricao: { maxMinutes: 1 } }));
    },
  });
  await sessao.aceitarTermo();
  await preencher(sessao, ".paciente input", PACIENTE);
  await sessao.executar("document.activeElement.blur(); return true");
  assert.equal(
    await esperar(() => sessao.executar('return document.querySelector(".conteudo").dataset.paciente === arguments[0]', [PACIENTE])),
    true,
  );
  // Found by its title, which the recording changes.
  const teclado = await TecladoDoX.abrir(sessao);
  await irParaSecao(sessao, "Transcrição");
  await sessao.clicarNaPagina(GRAVAR, [], 20000);
  await sessao.esperarElemento(".transcricao .nivel", 20000);
  return { sessao, dados, teclado, estado: () => sessao.executar(ESTADO) };
}

// Stopped by hand: nothing was said, so there is nothing to go on from.
async function pararEFechar(sessao) {
  await irParaSecao(sessao, "Transcrição");
  await sessao.clicarNaPagina(PARAR);
  assert.equal(
    await esperar(() => sessao.executar('return document.querySelector(".transcricao button.gravar")?.textContent ?? null'), 30000),
    "● Gravar",
  );
  await sessao.fechar();
}

test("'Ainda em consulta?' sobre a pergunta de remover: por cima, com a contagem, e só ela com as teclas", async () => {
  const driver = await Driver.iniciar();
  try {
    const { sessao, dados, teclado, estado } = await gravandoParaMaria(driver);
    const inicio = Date.now();

    // The removal of her record asked, and left open.
    await irParaSecao(sessao, "Histórico");
    await sessao.clicarNaPagina('[...document.querySelectorAll("article.registro button")].find((b) => b.textContent === "Remover")');
    assert.equal(await esperar(async () => (await estado()).foco === "Cancelar"), true);

    // A minute of recording: the program asks.
    const ainda = await esperar(async () => {
      const e = await estado();
      return e.perguntas.includes("Ainda em consulta?") ? e : null;
    }, 120000);
    assert.ok(ainda, `a pergunta não veio em ${Math.round((Date.now() - inicio) / 1000)} s`);
    assert.deepEqual(ainda.perguntas.sort(), ["Ainda em consulta?", "Remover do histórico?"]);
    assert.equal(ainda.noTopo, "Ainda em consulta?");
    assert.equal(ainda.foco, "Continuar (mais 30 minutos)");
    const caixa = (css) =>
      sessao.executar(
        `return [...document.querySelectorAll("[role=alertdialog]")].find((d) => d.querySelector("h2").textContent === "Ainda em consulta?").querySelector(arguments[0])?.textContent ?? null`,
        [css],
      );
    assert.match(await caixa("p"), /^A gravação está aberta há 1 minutos\. Se ninguém responder, ela para sozinha em [23]:\d\d, guardando o que já foi escrito\.$/);
    // Its countdown runs where it can be seen.
    const contagem = await caixa("strong");
    assert.equal(await esperar(async () => (await caixa("strong")) !== contagem, 5000), true, "a contagem não andou");
    assert.match(await caixa("strong"), /^2:5\d$/);
    assert.equal(
      await caixa(".pergunta-de-baixo"),
      "Por baixo desta, a pergunta “Remover do histórico?” continua aberta e volta assim que esta for respondida.",
    );
    await guardarCaptura(sessao, "ainda-em-consulta-sobre-remover.png");

    const vistos = [];
    for (const tecla of ["Tab", "Tab", "Tab", "shift+Tab", "shift+Tab"]) {
      await teclado.teclar(tecla);
      const e = await estado();
      vistos.push([e.foco, e.focoEm]);
    }
    const continuar = ["Continuar (mais 30 minutos)", "Ainda em consulta?"];
    const parar = ["Parar agora", "Ainda em consulta?"];
    assert.deepEqual(vistos, [parar, continuar, parar, continuar, parar]);

    // Esc goes on recording; the removal question has the keys again.
    await teclado.teclar("Escape");
    assert.equal(await esperar(async () => !(await estado()).perguntas.includes("Ainda em consulta?")), true);
    assert.equal(await esperar(() => sessao.executar(GRAVANDO)), true);
    // On its "Cancelar", as before.
    const depois = await estado();
    assert.deepEqual(depois, {
      perguntas: ["Remover do histórico?"],
      noTopo: "Remover do histórico?",
      foco: "Cancelar",
      focoEm: "Remover do histórico?",
      nome: PACIENTE,
      noCampo: false,
    });
    await teclado.teclar("Tab");
    assert.deepEqual([(await estado()).foco, (await estado()).focoEm], ["Remover", "Remover do histórico?"]);
    await teclado.teclar("shift+Tab");
    assert.equal((await estado()).foco, "Cancelar");
    await teclado.teclar("Escape");
    assert.equal(await esperar(async () => (await estado()).perguntas.length === 0), true);
    assert.equal(await sessao.executar('return document.querySelectorAll("article.registro").length'), 1);
    const historico = JSON.parse(readFileSync(join(dados, "Pacientes", PACIENTE, "historico-quorlane.json"), "utf8"));
    assert.equal(historico.records.length, 1);

    await pararEFechar(sessao);
  } finally {
    driver.parar();
  }
});

test("'Trocou de paciente?' sobre 'Ainda em consulta?': Voltar deixa as teclas com a pergunta que fica, não com o campo", async () => {
  const driver = await Driver.iniciar();
  try {
    const { sessao, teclado, estado } = await gravandoParaMaria(driver);

    // Ana's name typed over Maria's, the caret left in the field: with a
    // recording running, the question waits for the name to settle.
    await teclado.teclar("ctrl+k");
    await teclado.digitar(ANA);
    const digitado = await estado();
    assert.deepEqual([digitado.nome, digitado.noCampo, digitado.perguntas], [ANA, true, []]);

    // The program asks after a minute; the change of patient comes over it.
    const duas = await esperar(async () => {
      const e = await estado();
      return e.noTopo === "Trocou de paciente?" && e.perguntas.length === 2 ? e : null;
    }, 120000);
    assert.ok(duas, JSON.stringify(await estado()));
    assert.deepEqual(duas.perguntas, ["Ainda em consulta?", "Trocou de paciente?"]);
    assert.deepEqual([duas.foco, duas.focoEm], [`Voltar para ${PACIENTE}`, "Trocou de paciente?"]);
    await guardarCaptura(sessao, "troca-sobre-ainda-em-consulta.png");

    // Esc: Maria's name back, and the keys with the question still open.
    await teclado.teclar("Escape");
    assert.equal(await esperar(async () => (await estado()).perguntas.length === 1), true);
    const continuar = {
      perguntas: ["Ainda em consulta?"],
      noTopo: "Ainda em consulta?",
      foco: "Continuar (mais 30 minutos)",
      focoEm: "Ainda em consulta?",
      nome: PACIENTE,
      noCampo: false,
    };
    assert.deepEqual(await estado(), continuar);
    await teclado.digitar("abc");
    assert.deepEqual(await estado(), continuar);
    await guardarCaptura(sessao, "ainda-em-consulta-depois-da-troca.png");
    await teclado.teclar("Tab");
    assert.deepEqual([(await estado()).foco, (await estado()).focoEm], ["Parar agora", "Ainda em consulta?"]);
    await teclado.teclar("shift+Tab");
    assert.equal((await estado()).foco, "Continuar (mais 30 minutos)");
    // Esc answers it: the recording goes on, under Maria's name.
    await teclado.teclar("Escape");
    assert.equal(await esperar(async () => (await estado()).perguntas.length === 0), true);
    assert.equal(await sessao.executar(`return Boolean(${PARAR})`), true);
    assert.equal((await estado()).nome, PACIENTE);
    await pararEFechar(sessao);
  } finally {
    driver.parar();
  }
});
