// End-to-end: what is stored goes to the patient it was typed for. With a
// note, the Evorix answers or the day's symptom scores typed for Maria and
// "Ana Lima" typed over the name, "Guardar" pressed at once or 1.5 s later
// asks the change-of-patient question first and stores nothing meanwhile;
// "Voltar" (also Esc) puts Maria back with everything kept; Tab stays inside
// the question. A pause in the middle of a correction, the caret still in
// the name field, asks nothing; Enter then opens the question on the way
// back, and an Enter or a Space pressed as it opens answers nothing.
// Selects count as typed and are kept across sections; starting values are
// nothing typed; the report's plan is kept while another day is looked at.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/stores_for_the_patient.test.mjs
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import {
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  pastaComPacientes,
  preencher,
  preencherOAchado,
  textoDe,
  textosDe,
} from "./section_session.mjs";
import { CABECALHO } from "./printed_sheets.mjs";
import { erroDeReRender, esperar } from "./webdriver.mjs";

const MARIA = "Maria Souza";
const ANA = "Ana Lima";
const CARLA = "Carla Dias";
const NOTA = "Dor nas pernas ao fim do dia.";

// Maria and Ana with one tape record each; Carla with tape records on two
// days, so that her consultation report has two day tabs.
function prepararPacientes(dados) {
  const pasta = pastaComPacientes(dados, [{ nome: MARIA }, { nome: ANA }, { nome: CARLA }]);
  const fita = (dia) => ({
    id: `fita-${dia.replaceAll("-", "")}T100000`,
    kind: "tape",
    measuredAt: `${dia}T10:00:00`,
    note: null,
    source: null,
    metrics: [{ key: "cintura", label: "Cintura", value: 80, unit: "cm" }],
    details: [],
  });
  writeFileSync(
    join(pasta, CARLA, "historico-quorlane.json"),
    JSON.stringify({ version: 1, records: [fita("2026-03-01"), fita("2026-02-01")] }),
  );
  // A chart note is stored only with who signs it.
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pasta, reportHeader: CABECALHO }));
}

const janela = janelaParaOsTestes({ agora: "2026-03-10T15:00:00", preparar: prepararPacientes });
const pacientes = () => join(janela.dados, "Pacientes");

const aceito = () => janela.sessao.executar('return document.querySelector(".conteudo").dataset.paciente');
const noCampo = () => janela.sessao.executar('return document.querySelector(".paciente input").value');
const pergunta = () => textoDe(janela.sessao, ".troca-de-paciente p");
const perguntaDe = (de, para) =>
  `O nome mudou de ${de} para ${para}, e a tela ainda tem dados preenchidos. Se forem de ${de}, guardá-los agora iria para a pasta de ${para}.`;
const focoNaPergunta = () =>
  janela.sessao.executar(
    'const d = document.querySelector(".troca-de-paciente"); return d !== null && d.contains(document.activeElement) ? document.activeElement.textContent : null',
  );
const notaDigitada = () => janela.sessao.executar('return document.querySelector(".painel textarea")?.value ?? null');

// What the patient's folder holds: her chart's entries and her history's records.
function evolucoesDe(nome) {
  const arquivo = join(pacientes(), nome, "prontuario.json");
  return existsSync(arquivo) ? JSON.parse(readFileSync(arquivo, "utf8")).entries : [];
}
function registrosDe(nome) {
  const arquivo = join(pacientes(), nome, "historico-quorlane.json");
  return existsSync(arquivo) ? JSON.parse(readFileSync(arquivo, "utf8")).records.map((r) => r.kind) : [];
}

// The name field set in one step, with the field focused (as when typing
// there) or not.
async function nomeNoCampo(nome, { focado = true } = {}) {
  const { sessao } = janela;
  await sessao.executar(`document.querySelector(".paciente input").${focado ? "focus" : "blur"}(); return true`);
  await preencher(sessao, ".paciente input", nome);
}

// The patient taken by the guard, "Limpar tudo" answering a question left by
// what an earlier test typed.
async function escolherPaciente(nome) {
  await nomeNoCampo(nome, { focado: false });
  const desfecho = await esperar(async () =>
    (await pergunta()) !== null ? "pergunta" : (await aceito()) === nome ? "aceito" : null,
  );
  assert.notEqual(desfecho, null, `${nome} não foi aceito`);
  if (desfecho === "pergunta") {
    await janela.sessao.clicarNaPagina(
      '[...document.querySelectorAll(".troca-de-paciente button")].find((b) => b.textContent.startsWith("Limpar tudo"))',
    );
    assert.equal(await esperar(async () => (await aceito()) === nome), true);
  }
}

// A real click on the button that reads `rotulo` inside the panel titled
// `painel` (the focus goes to the button, as with the mouse). On a machine
// slow enough for the guard's own pause to end first, its question covers
// the button: the click then meets the question, which is what the click
// would have brought.
async function clicarDeVerdade(painel, rotulo) {
  const xpath = `//section[contains(@class,"painel")][.//h2[normalize-space()=${JSON.stringify(painel)}]]//button[normalize-space()=${JSON.stringify(rotulo)}]`;
  for (let vez = 0; ; vez++) {
    try {
      const v = await janela.sessao.pedir("POST", "/element", { using: "xpath", value: xpath });
      return await janela.sessao.clicar(Object.values(v)[0]);
    } catch (e) {
      if (e.webdriver === "element click intercepted" && (await pergunta()) !== null) return null;
      if (!(erroDeReRender(e) || e.webdriver === "no such element") || vez >= 40) throw e;
      await new Promise((r) => setTimeout(r, 100));
    }
  }
}

const depois = (ms) => new Promise((r) => setTimeout(r, ms));

// What the window shows of the question and the focus, for a failure.
const oQueSeVe = () =>
  janela.sessao.executar(
    `return JSON.stringify({
       foco: document.activeElement?.outerHTML.slice(0, 120),
       perguntas: document.querySelectorAll("[role=alertdialog]").length,
       texto: document.querySelector(".troca-de-paciente p")?.textContent ?? null,
       campo: document.querySelector(".paciente input").value,
       aceito: document.querySelector(".conteudo").dataset.paciente,
     })`,
  );

describe("o que se guarda vai para o paciente para quem foi digitado", () => {
  test("Prontuário: Guardar com outro nome no campo pergunta antes, a 0 e a 1,5 s; Voltar e Esc devolvem a Maria com a nota", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Prontuário");
    await escolherPaciente(MARIA);
    await sessao.esperarElemento(".painel textarea", 15000);
    await preencher(sessao, ".painel textarea", NOTA);

    for (const [espera, resposta] of [
      [0, "Voltar"],
      [1500, "Esc"],
    ]) {
      await nomeNoCampo(ANA);
      if (espera) await depois(espera);
      // Before the guard's own pause is over: the store asks at once.
      assert.equal(await pergunta(), null, `a pergunta veio antes do clique (${espera} ms)`);
      await clicarDeVerdade("Nova evolução", "Guardar evolução");
      assert.equal(await esperar(pergunta), perguntaDe(MARIA, ANA), `${espera} ms`);
      assert.equal(await esperar(focoNaPergunta), `Voltar para ${MARIA}`);
      assert.deepEqual(evolucoesDe(ANA), [], `${espera} ms`);
      assert.deepEqual(evolucoesDe(MARIA), [], `${espera} ms`);
      if (espera === 0) await guardarCaptura(sessao, "guardar-com-outro-nome-pergunta.png");
      if (resposta === "Voltar") await clicarDeVerdadeNaPergunta(`Voltar para ${MARIA}`);
      else await sessao.teclar("Escape");
      assert.equal(await esperar(async () => (await pergunta()) === null), true);
      assert.equal(await noCampo(), MARIA);
      assert.equal(await aceito(), MARIA);
      assert.equal(await notaDigitada(), NOTA);
      // The store asked for stays undone: nothing in either folder.
      assert.deepEqual(evolucoesDe(ANA), []);
      assert.deepEqual(evolucoesDe(MARIA), []);
    }

    // Maria's note, stored under her name.
    await clicarDeVerdade("Nova evolução", "Guardar evolução");
    assert.equal(await esperar(() => evolucoesDe(MARIA).length === 1), true);
    assert.equal(evolucoesDe(MARIA)[0].subjective, NOTA);
    assert.deepEqual(evolucoesDe(ANA), []);

    // Tab never leaves the question: "Guardar evolução" behind it is out of
    // reach, and Enter answers the button that has the focus.
    await preencher(sessao, ".painel textarea", "Segunda nota da Maria.");
    await nomeNoCampo(ANA);
    await clicarDeVerdade("Nova evolução", "Guardar evolução");
    assert.equal(await esperar(pergunta), perguntaDe(MARIA, ANA));
    const vistos = [];
    for (let i = 0; i < 4; i++) {
      await sessao.teclar("Tab");
      vistos.push(await focoNaPergunta());
    }
    assert.deepEqual(vistos, [
      `Manter os dados na tela para ${ANA}`,
      "Limpar tudo",
      `Voltar para ${MARIA}`,
      `Manter os dados na tela para ${ANA}`,
    ]);
    await sessao.teclar("Tab");
    await sessao.teclar("Tab");
    assert.equal(await focoNaPergunta(), `Voltar para ${MARIA}`);
    // An Enter right as the question opened would be ignored: pressed until it answers.
    assert.equal(
      await esperar(async () => {
        if ((await pergunta()) === null) return true;
        await sessao.teclar("Enter");
        return null;
      }),
      true,
    );
    assert.equal(await noCampo(), MARIA);
    assert.equal(await notaDigitada(), "Segunda nota da Maria.");
    assert.equal(evolucoesDe(MARIA).length, 1);
    assert.deepEqual(evolucoesDe(ANA), []);
    // Stored after all, for Maria.
    await clicarDeVerdade("Nova evolução", "Guardar evolução");
    assert.equal(await esperar(() => evolucoesDe(MARIA).length === 2), true);
    assert.deepEqual(evolucoesDe(ANA), []);
  });

  test("Evorix e sintomas do dia: guardar com outro nome pergunta antes; as respostas contam como digitadas e ficam ao trocar de seção", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Evorix");
    await escolherPaciente(MARIA);
    await sessao.esperarElemento('select[aria-label="Pergunta 15"]', 15000);
    for (let i = 1; i <= 15; i++)
      await preencherOAchado(sessao, "document.querySelector(arguments[0])", "2", [`select[aria-label="Pergunta ${i}"]`]);
    const respostas = () =>
      sessao.executar('return [...document.querySelectorAll(".evorix select")].map((s) => s.value).join("")');
    assert.equal(await esperar(async () => (await respostas()) === "2".repeat(15)), true);

    // Kept while another section is used.
    await irParaSecao(sessao, "IMC");
    await irParaSecao(sessao, "Evorix");
    assert.equal(await esperar(async () => (await respostas()) === "2".repeat(15)), true);

    for (const espera of [0, 1500]) {
      await nomeNoCampo(ANA);
      if (espera) await depois(espera);
      await clicarDeVerdade("Evorix", "Guardar no histórico");
      assert.equal(await esperar(pergunta), perguntaDe(MARIA, ANA), `${espera} ms`);
      assert.deepEqual(registrosDe(ANA), ["tape"]);
      assert.deepEqual(registrosDe(MARIA), ["tape"]);
      await sessao.teclar("Escape");
      assert.equal(await esperar(async () => (await pergunta()) === null), true);
      assert.equal(await noCampo(), MARIA);
      assert.equal(await respostas(), "2".repeat(15));
    }
    // A change of patient asks about the answers (selects), where none shows.
    await irParaSecao(sessao, "IMC");
    await nomeNoCampo(ANA, { focado: false });
    assert.equal(await esperar(pergunta), perguntaDe(MARIA, ANA));
    await sessao.teclar("Escape");
    assert.equal(await esperar(async () => (await noCampo()) === MARIA), true);

    // The day's symptom scores, in the clinical form.
    await irParaSecao(sessao, "Ficha clínica");
    await sessao.esperarElemento('select[aria-label="Dor nas pernas"]', 15000);
    await preencherOAchado(sessao, "document.querySelector(arguments[0])", "5", ['select[aria-label="Dor nas pernas"]']);
    const dor = () => sessao.executar('return document.querySelector(\'select[aria-label="Dor nas pernas"]\').value');
    assert.equal(await esperar(async () => (await dor()) === "5"), true);
    await nomeNoCampo(ANA);
    await depois(1500);
    await clicarDeVerdade("Sintomas de hoje", "Guardar no histórico");
    assert.equal(await esperar(pergunta), perguntaDe(MARIA, ANA));
    assert.deepEqual(registrosDe(ANA), ["tape"]);
    const antesDoEsc = await oQueSeVe();
    await sessao.teclar("Escape");
    assert.equal(await esperar(async () => (await pergunta()) === null), true, `${antesDoEsc} → ${await oQueSeVe()}`);
    await irParaSecao(sessao, "IMC");
    await irParaSecao(sessao, "Ficha clínica");
    assert.equal(await esperar(async () => (await dor()) === "5"), true);
    // Stored for Maria, the answers and the scores go to her history alone.
    await clicarDeVerdade("Sintomas de hoje", "Guardar no histórico");
    assert.equal(await esperar(() => registrosDe(MARIA).includes("symptoms")), true);
    await irParaSecao(sessao, "Evorix");
    await clicarDeVerdade("Evorix", "Guardar no histórico");
    assert.equal(await esperar(() => registrosDe(MARIA).includes("evorix")), true);
    assert.deepEqual(registrosDe(ANA), ["tape"]);
  });

  test("uma pausa no meio da correção não pergunta; Enter pergunta, a volta focada, Espaço e Enter ao abrir não respondem, nada se perde", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Prontuário");
    await escolherPaciente("Maria Sousa");
    await sessao.esperarElemento(".painel textarea", 15000);
    await preencher(sessao, ".painel textarea", NOTA);
    await sessao.clicar(await sessao.esperarElemento(".paciente input"));
    await sessao.teclar(["End", "Backspace", "Backspace"]);
    assert.equal(await noCampo(), "Maria Sou");
    // The pause, longer than the guard's: the caret is still in the field,
    // and nothing is asked.
    await new Promise((r) => setTimeout(r, 3500));
    assert.equal(await pergunta(), null);
    assert.deepEqual([await noCampo(), await aceito()], ["Maria Sou", "Maria Sousa"]);
    // Enter settles the half-typed name: the question, the way back focused.
    await sessao.teclar("Enter");
    assert.equal(await esperar(pergunta, 10000), perguntaDe("Maria Sousa", "Maria Sou"));
    await sessao.teclar([" ", "Enter"]);
    const focado = await focoNaPergunta();
    await guardarCaptura(sessao, "pausa-na-correcao.png");
    // Whether the keys came within the moment they are ignored or after
    // it (a slow machine), nothing typed is lost and the half-typed name is
    // no patient.
    if ((await pergunta()) !== null) {
      assert.equal(focado, "Voltar para Maria Sousa");
      await sessao.teclar("Escape");
    }
    assert.equal(await esperar(async () => (await pergunta()) === null), true);
    assert.equal(await noCampo(), "Maria Sousa");
    assert.equal(await aceito(), "Maria Sousa");
    assert.equal(await notaDigitada(), NOTA);
    await preencher(sessao, ".painel textarea", "");
  });

  test("valores de partida não são digitados; a conduta de um dia fica enquanto se olha outro dia; o ferro fica ao trocar de seção", async () => {
    const { sessao } = janela;
    await escolherPaciente(CARLA);
    for (const [secao, campos] of [
      ["IMC", []],
      ["Volume de perna", ["100"]],
      ["Reposição de ferro", []],
    ]) {
      await irParaSecao(sessao, secao);
      assert.deepEqual(
        await esperar(async () => {
          const v = await sessao.executar('return [...document.querySelectorAll(".conteudo input")].map((i) => i.value).filter((v) => v !== "")');
          return JSON.stringify(v) === JSON.stringify(campos) ? v : null;
        }),
        campos,
        secao,
      );
      const outro = (await aceito()) === CARLA ? ANA : CARLA;
      await nomeNoCampo(outro, { focado: false });
      assert.equal(await esperar(async () => (await aceito()) === outro), true, `${secao}: a troca para ${outro}`);
      assert.equal(await pergunta(), null, secao);
    }
    await escolherPaciente(CARLA);

    // The iron form outlives a change of section.
    await irParaSecao(sessao, "Reposição de ferro");
    await preencherOAchado(
      sessao,
      `[...document.querySelectorAll(".conteudo label.campo")].find((l) => l.textContent.startsWith("Hemoglobina atual")).querySelector("input")`,
      "10,5",
    );
    await irParaSecao(sessao, "IMC");
    await irParaSecao(sessao, "Reposição de ferro");
    assert.equal(
      await esperar(() =>
        sessao.executar(
          'return [...document.querySelectorAll(".conteudo label.campo")].find((l) => l.textContent.startsWith("Hemoglobina atual")).querySelector("input").value === "10,5"',
        ),
      ),
      true,
    );

    // The consultation report: the plan typed for one day stays while the
    // other day is looked at.
    await irParaSecao(sessao, "Laudo da consulta");
    const conduta = () => sessao.executar('return document.querySelector(".conduta textarea")?.value ?? null');
    assert.deepEqual(await esperar(async () => ((await textosDe(sessao, ".dias-da-consulta button")).length === 2 ? textosDe(sessao, ".dias-da-consulta button") : null)), [
      "01/03/2026",
      "01/02/2026",
    ]);
    await preencher(sessao, ".conduta textarea", "Meias de compressão.");
    await sessao.clicarNaPagina('[...document.querySelectorAll(".dias-da-consulta button")].find((b) => b.textContent === "01/02/2026")');
    assert.equal(await esperar(async () => (await conduta()) === ""), true);
    await preencher(sessao, ".conduta textarea", "Drenagem.");
    await sessao.clicarNaPagina('[...document.querySelectorAll(".dias-da-consulta button")].find((b) => b.textContent === "01/03/2026")');
    assert.equal(await esperar(async () => (await conduta()) === "Meias de compressão."), true);
    await sessao.clicarNaPagina('[...document.querySelectorAll(".dias-da-consulta button")].find((b) => b.textContent === "01/02/2026")');
    assert.equal(await esperar(async () => (await conduta()) === "Drenagem."), true);
    await guardarCaptura(sessao, "conduta-de-outro-dia.png");
    // Typed plans count for the question, whichever day shows.
    await nomeNoCampo(ANA, { focado: false });
    assert.equal(await esperar(pergunta), perguntaDe(CARLA, ANA));
    await sessao.teclar("Escape");
    assert.equal(await esperar(async () => (await noCampo()) === CARLA), true);
  });
});

// Clicks, for real, the question's button that reads `rotulo`.
async function clicarDeVerdadeNaPergunta(rotulo) {
  const xpath = `//div[contains(@class,"troca-de-paciente")]//button[normalize-space()=${JSON.stringify(rotulo)}]`;
  const v = await janela.sessao.pedir("POST", "/element", { using: "xpath", value: xpath });
  await janela.sessao.clicar(Object.values(v)[0]);
}
