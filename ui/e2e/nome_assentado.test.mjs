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
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/nome_assentado.test.mjs
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { before, describe, test } from "node:test";

import { guardarCaptura, janelaParaOsTestes, pastaComPacientes, textoDe, textosDe } from "./section_session.mjs";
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

describe("o nome do paciente, assentado como a clínica quer", () => {
  const janela = janelaParaOsTestes({
    agora: "2026-12-10T15:00:00",
    preparar: prepararPacientes,
    argumentos: ["--segurar-resposta=mesmo_paciente:3000", "--registrar-comandos"],
  });
  let x;
  const registrosDe = (nome) => {
    const arquivo = join(janela.dados, "Pacientes", nome, "historico-quorlane.json");
    return existsSync(arquivo) ? JSON.parse(readFileSync(arquivo, "utf8")).records : [];
  };
  const cinturasDe = (nome) =>
    registrosDe(nome).flatMap((r) => r.metrics.filter((m) => m.key === "fita_cintura").map((m) => m.value));
  const campo = (rotulo) =>
    `[...document.querySelectorAll(".grade-campos input")].find((i) => i.closest("label").textContent.startsWith(${JSON.stringify(rotulo)}))`;
  const campoDaCintura = campo("Cintura");
  const sexo = () => janela.sessao.executar('return document.querySelector(".sexo input:checked")?.value ?? null');
  // How many times the page has asked the program whether two names are one patient.
  const perguntasAoPrograma = () =>
    linhasDoRegistro(janela.registro).filter((l) => l.startsWith('comando {"nome":"mesmo_paciente"')).length;

  before(async () => {
    // Every question that ever opens is counted.
    await janela.sessao.executar(`
      window.__perguntas = [];
      new MutationObserver(() => {
        const t = document.querySelector(".troca-de-paciente h2")?.closest(".troca-de-paciente")?.querySelector("p")?.textContent;
        if (t && window.__perguntas.at(-1) !== t) window.__perguntas.push(t);
      }).observe(document.body, { childList: true, subtree: true });
      return true;`);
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
