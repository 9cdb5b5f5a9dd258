// End-to-end, with keys and clicks on the X server: the name in the patient
// field settles as the clinician means it. At start the field has the focus
// and its suggestions stay closed, so the first click on the section bar
// changes the section and picks no patient. A name typed and Enter pressed is
// taken at once and its list closes: a waist typed 300 ms later is the new
// patient's, stored under her name without a question; the program is not
// even asked whether the two names are one patient (its answer is held 3 s
// here, so a question it brought would come late). With
// something typed for the patient before, Enter asks at once, and "Manter"
// keeps what is on the screen, and the sex the clinician chose, for the new
// name.
// "Retomar" today's patient settles her name as Enter does: a tape typed for
// her right after, or seconds later, is stored in her folder without a
// question, the program never asked. A pause of 3 s in the middle of a name,
// with something typed for the patient before, asks nothing while the
// clinician is in the field; Enter asks once, with the name as typed.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/nome_assentado.test.mjs
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { before, describe, test } from "node:test";

import {
  fitaGuardada,
  guardarCaptura,
  janelaParaOsTestes,
  pastaComPacientes,
  textoDe,
  textosDe,
} from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";
import { TecladoDoX } from "./x_keyboard.mjs";

const BEATRIZ = "Beatriz Nogueira";
const CARLA = "Carla Nunes";
const DORA = "Dora Lima";

// Beatriz and Carla overdue for their return, so that the suggestions of an
// empty field (the most overdue first) fill the space over the section bar.
function prepararPacientes(dados) {
  pastaComPacientes(dados, [{ nome: BEATRIZ }, { nome: CARLA }, { nome: "Elisa Campos" }, { nome: "Fabiana Reis" }]);
}

const estado = (sessao) =>
  sessao.executar(`return {
    secao: document.querySelector(".titulo-secao").textContent,
    nome: document.querySelector(".paciente input").value,
    aceito: document.querySelector(".conteudo").dataset.paciente,
    sugestoes: document.querySelectorAll(".sugestoes button").length,
    foco: document.activeElement === document.querySelector(".paciente input") ? "campo" : document.activeElement?.textContent ?? null,
  }`);

// Every question that ever opens is counted, in the order they came.
const VIGIAR_PERGUNTAS = `
  window.__perguntas = [];
  new MutationObserver(() => {
    const t = document.querySelector(".troca-de-paciente h2")?.closest(".troca-de-paciente")?.querySelector("p")?.textContent;
    if (t && window.__perguntas.at(-1) !== t) window.__perguntas.push(t);
  }).observe(document.body, { childList: true, subtree: true });
  return true;`;

// A field of Fita métrica by its label.
const campo = (rotulo) =>
  `[...document.querySelectorAll(".grade-campos input")].find((i) => i.closest("label").textContent.startsWith(${JSON.stringify(rotulo)}))`;
const botao = (texto) => `[...document.querySelectorAll("button")].find((b) => b.textContent === ${JSON.stringify(texto)})`;

// The waists stored in a patient's folder, as the disk has them.
function cinturasNaPasta(dados, nome) {
  const arquivo = join(dados, "Pacientes", nome, "historico-quorlane.json");
  const registros = existsSync(arquivo) ? JSON.parse(readFileSync(arquivo, "utf8")).records : [];
  return registros.flatMap((r) => r.metrics.filter((m) => m.key === "fita_cintura").map((m) => m.value));
}

describe("o nome do paciente, assentado como a clínica quer", () => {
  const janela = janelaParaOsTestes({
    agora: "2026-12-10T15:00:00",
    preparar: prepararPacientes,
    argumentos: ["--segurar-resposta=mesmo_paciente:3000", "--registrar-comandos"],
  });
  let x;
  const cinturasDe = (nome) => cinturasNaPasta(janela.dados, nome);
  const campoDaCintura = campo("Cintura");
  const sexo = () => janela.sessao.executar('return document.querySelector(".sexo input:checked")?.value ?? null');
  // How many times the page has asked the program whether two names are one patient.
  const perguntasAoPrograma = () =>
    linhasDoRegistro(janela.registro).filter((l) => l.startsWith('comando {"nome":"mesmo_paciente"')).length;

  before(async () => {
    await janela.sessao.executar(VIGIAR_PERGUNTAS);
    x = await TecladoDoX.abrir(janela.sessao);
  });
  const perguntas = () => janela.sessao.executar("return window.__perguntas");

  test("no início o campo tem o foco e a lista fechada: o primeiro clique na barra muda a seção e não escolhe ninguém", async () => {
    const { sessao } = janela;
    assert.deepEqual(await estado(sessao), { secao: "Bioimpedância", nome: "", aceito: "", sugestoes: 0, foco: "campo" });
    await guardarCaptura(sessao, "nome-inicio.png");
    const clicado = await x.clicar(
      '[...document.querySelectorAll(".secoes button")].find((b) => b.firstChild?.textContent === "Histórico")',
    );
    assert.equal(clicado, "Histórico2");
    assert.equal(await esperar(async () => (await estado(sessao)).secao === "Histórico"), true);
    assert.deepEqual({ ...(await estado(sessao)), foco: undefined }, { secao: "Histórico", nome: "", aceito: "", sugestoes: 0, foco: undefined });
    // ↓ in the field opens the list; Esc closes it.
    await x.teclar("ctrl+k");
    await x.teclar("Down");
    assert.equal(await esperar(async () => (await estado(sessao)).sugestoes === 4), true);
    await guardarCaptura(sessao, "nome-lista-com-seta.png");
    await x.teclar("Escape");
    assert.equal((await estado(sessao)).sugestoes, 0);
  });

  test("nome e Enter: aceito na hora, a lista fecha; a cintura digitada 300 ms depois é dela, sem pergunta", async () => {
    const { sessao } = janela;
    await sessao.clicarNaPagina('[...document.querySelectorAll(".secoes button")].find((b) => b.firstChild?.textContent === "Fita métrica")');
    await x.teclar("ctrl+k");
    await x.digitar(BEATRIZ);
    assert.ok((await estado(sessao)).sugestoes > 0, "a lista não abriu ao digitar");
    await x.teclar("Return");
    assert.equal(await esperar(async () => (await estado(sessao)).aceito === BEATRIZ, 1000), true);
    assert.equal((await estado(sessao)).sugestoes, 0);

    // Carla over Beatriz, nothing typed on the screen: Enter takes her at once.
    const pedidas = perguntasAoPrograma();
    await x.teclar("ctrl+k");
    await x.digitar(CARLA);
    await x.teclar("Return");
    assert.equal(await esperar(async () => (await estado(sessao)).aceito === CARLA, 1000), true, "Enter não assentou o nome");
    assert.equal((await estado(sessao)).sugestoes, 0);
    await new Promise((r) => setTimeout(r, 300));
    await x.clicar(campoDaCintura);
    await x.digitar("81");
    await x.clicar(campo("Quadril"));
    await x.digitar("100");
    // The program was never asked about her: no answer of it, however late,
    // can bring a question about the waist.
    assert.equal(perguntasAoPrograma(), pedidas);
    assert.deepEqual(await perguntas(), []);
    await sessao.clicarNaPagina('[...document.querySelectorAll(".painel-cabecalho button")].find((b) => b.textContent === "Guardar no histórico")');
    assert.equal(await esperar(() => cinturasDe(CARLA).length === 1), true);
    assert.deepEqual(cinturasDe(CARLA), [81]);
    assert.deepEqual(cinturasDe(BEATRIZ), []);
    assert.deepEqual(await perguntas(), []);
    assert.equal(perguntasAoPrograma(), pedidas);
    await guardarCaptura(sessao, "nome-assentado-com-enter.png");
  });

  test("com algo digitado, Enter pergunta logo; Manter deixa a tela e o sexo escolhido para o nome novo", async () => {
    const { sessao } = janela;
    await x.clicar(campoDaCintura);
    await x.teclar("ctrl+a");
    await x.digitar("90");
    await x.clicar('document.querySelector(".sexo input[value=female]")');
    assert.equal(await sexo(), "female");
    const pedidas = perguntasAoPrograma();
    await x.teclar("ctrl+k");
    await x.digitar(DORA);
    await x.teclar("Return");
    const texto = `O nome mudou de ${CARLA} para ${DORA}, e a tela ainda tem dados preenchidos. Se forem de ${CARLA}, guardá-los agora iria para a pasta de ${DORA}.`;
    assert.equal(await esperar(() => textoDe(sessao, ".troca-de-paciente p"), 8000), texto);
    assert.deepEqual(await textosDe(sessao, ".troca-de-paciente button"), [
      `Voltar para ${CARLA}`,
      `Manter os dados na tela para ${DORA}`,
      "Limpar tudo",
    ]);
    // Asked once, on the Enter.
    assert.equal(perguntasAoPrograma(), pedidas + 1);
    await guardarCaptura(sessao, "nome-pergunta-com-enter.png");
    await x.clicar('[...document.querySelectorAll(".troca-de-paciente button")].find((b) => b.textContent.startsWith("Manter"))');
    assert.equal(await esperar(async () => (await estado(sessao)).aceito === DORA), true);
    assert.equal(await sessao.executar(`return ${campoDaCintura}.value`), "90");
    assert.equal(await sexo(), "female", "Manter deixou cair o sexo escolhido");
    await sessao.clicarNaPagina('[...document.querySelectorAll(".painel-cabecalho button")].find((b) => b.textContent === "Guardar no histórico")');
    assert.equal(await esperar(() => cinturasDe(DORA).length === 1), true);
    assert.deepEqual(cinturasDe(DORA), [90]);
    assert.deepEqual(cinturasDe(CARLA), [81]);
  });
});

const MARIA = "Maria Souza";
const ANA = "Ana Ribeiro";
const ROBERTO = "Roberto Almeida Gomes";

// Ana had a tape stored this morning: "Retomar Ana Ribeiro" shows.
function prepararRetomada(dados) {
  const pasta = pastaComPacientes(dados, [{ nome: MARIA }, { nome: ANA }]);
  writeFileSync(
    join(pasta, ANA, "historico-quorlane.json"),
    JSON.stringify({ version: 1, records: [{ ...fitaGuardada("2026-12-10", 79), id: "fita-20261210T090000", measuredAt: "2026-12-10T09:00:00" }] }),
  );
}

describe("Retomar e a pausa no meio do nome, com teclas e cliques do servidor X", () => {
  const janela = janelaParaOsTestes({
    agora: "2026-12-10T15:00:00",
    preparar: prepararRetomada,
    argumentos: ["--registrar-comandos"],
  });
  let x;
  const estado = () =>
    janela.sessao.executar(`return {
      nome: document.querySelector(".paciente input").value,
      aceito: document.querySelector(".conteudo").dataset.paciente,
      retomar: document.querySelector(".paciente .retomar")?.textContent ?? null,
    }`);
  const aceito = async (nome) => (await esperar(async () => (await estado()).aceito === nome, 5000)) === true;
  const perguntas = () => janela.sessao.executar("return window.__perguntas");
  const perguntasAoPrograma = () =>
    linhasDoRegistro(janela.registro).filter((l) => l.startsWith('comando {"nome":"mesmo_paciente"')).length;
  const guardarAFita = () => janela.sessao.clicarNaPagina(botao("Guardar no histórico"));

  before(async () => {
    const { sessao } = janela;
    await sessao.executar(VIGIAR_PERGUNTAS);
    x = await TecladoDoX.abrir(sessao);
    await sessao.clicarNaPagina('[...document.querySelectorAll(".secoes button")].find((b) => b.firstChild?.textContent === "Fita métrica")');
  });

  // Maria settled with nothing on the screen, then "Retomar" Ana, and her
  // tape typed 0, 0,3, 0,8 and 3,5 s after the click, an Enter pressed in
  // its last field (where a question would have had "Voltar para Maria
  // Souza" focused).
  for (const [ms, cintura] of [
    [0, 81],
    [300, 82],
    [800, 83],
    [3500, 84],
  ])
    test(`Retomar assenta o nome: a fita digitada ${ms} ms depois é dela, sem pergunta`, async () => {
      const { sessao } = janela;
      await x.clicar(botao("Limpar"));
      await x.teclar("ctrl+k");
      await x.digitar(MARIA);
      await x.teclar("Return");
      assert.ok(await aceito(MARIA), JSON.stringify(await estado()));
      assert.equal((await estado()).retomar, `Retomar ${ANA}`);
      const pedidas = perguntasAoPrograma();

      assert.equal(await x.clicar('document.querySelector(".paciente .retomar")'), `Retomar ${ANA}`);
      assert.ok(await aceito(ANA), JSON.stringify(await estado()));
      if (ms > 0) await new Promise((r) => setTimeout(r, ms));
      await x.clicar(campo("Cintura"));
      await x.digitar(String(cintura));
      await x.clicar(campo("Quadril"));
      await x.digitar("100");
      await x.teclar("Return");
      if (ms === 3500) await guardarCaptura(sessao, "nome-retomar-fita-dela.png");
      await guardarAFita();
      assert.equal(await esperar(() => cinturasNaPasta(janela.dados, ANA).includes(cintura)), true);
      assert.deepEqual(cinturasNaPasta(janela.dados, MARIA), []);
      assert.deepEqual({ ...(await estado()), retomar: undefined }, { nome: ANA, aceito: ANA, retomar: undefined });
      // The program was never asked whether she is Maria: no answer of it can
      // bring a question about her tape.
      assert.equal(perguntasAoPrograma(), pedidas);
      assert.deepEqual(await perguntas(), []);
    });

  test("uma pausa de 3 s no meio do nome não pergunta nada; Enter pergunta uma vez, com o nome como digitado", async () => {
    const { sessao } = janela;
    // Maria's waist typed and not stored: what a question would be about.
    await x.clicar(botao("Limpar"));
    await x.teclar("ctrl+k");
    await x.digitar(MARIA);
    await x.teclar("Return");
    assert.ok(await aceito(MARIA));
    await x.clicar(campo("Cintura"));
    await x.digitar("90");

    await x.teclar("ctrl+k");
    await x.digitar("Roberto Alm");
    // Reading the rest of the name from the card.
    await new Promise((r) => setTimeout(r, 3000));
    await guardarCaptura(sessao, "nome-pausa-no-meio.png");
    await x.digitar("eida Gomes");
    // Every letter reached the field: nothing was asked meanwhile.
    assert.deepEqual(await estado(), { nome: ROBERTO, aceito: MARIA, retomar: `Retomar ${ANA}` });
    assert.deepEqual(await perguntas(), []);

    await x.teclar("Return");
    const texto = `O nome mudou de ${MARIA} para ${ROBERTO}, e a tela ainda tem dados preenchidos. Se forem de ${MARIA}, guardá-los agora iria para a pasta de ${ROBERTO}.`;
    assert.equal(await esperar(() => textoDe(sessao, ".troca-de-paciente p"), 8000), texto);
    // The one question of the whole name, on the Enter.
    assert.deepEqual(await perguntas(), [texto]);
    assert.equal((await estado()).nome, ROBERTO);
    await guardarCaptura(sessao, "nome-pausa-pergunta-no-enter.png");
    // Back to Maria, her waist still on the screen.
    await x.teclar("Escape");
    assert.equal(await esperar(async () => (await textoDe(sessao, ".troca-de-paciente p")) === null), true);
    assert.deepEqual({ ...(await estado()), retomar: undefined }, { nome: MARIA, aceito: MARIA, retomar: undefined });
    assert.equal(await sessao.executar(`return ${campo("Cintura")}.value`), "90");
  });
});
