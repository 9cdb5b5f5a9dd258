// End-to-end: a weighing already in one patient's history is never filed
// for another with no word. Roberto's weighing, picked and stored for him,
// then picked again for Rosa (whose history has no weighing, so no height to
// compare): the screen names Roberto's history, storing asks first, and
// Cancelar stores nothing; her sex does not follow the doubted weighing;
// printing it under her name asks the same, Cancelar prints nothing, and
// the answer for her prints it once, with her name.
// Stored for him, his pick is no work left on the screen: Rosa's name is
// taken at once. The slip at the scale: the next name typed and "Guardar no
// histórico" clicked at once takes the new name, then asks, naming Roberto's
// history and that the weighing was on the screen for him; nothing is
// stored, no folder made, until it is answered.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/weighing_filed_elsewhere.test.mjs
import assert from "node:assert/strict";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { esperarVisto, vigiarTextos } from "./exam_window.mjs";
import { guardarImpressao } from "./printed_sheets.mjs";
import { janelaComOCartao } from "./scale_card_window.mjs";
import { guardarCaptura, irParaSecao, preencher, textoDe, textosDe } from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";

const ROBERTO = "Roberto Alves";
const ROSA = "Rosa Teixeira";
const PAULA = "Paula Nunes";
const DO_ROBERTO = "10/01/2025 00:00conferir84,6 kg";
const NO_HISTORICO_DELE = `esta pesagem já está no histórico de ${ROBERTO}`;
// The card's own flag on his weighing (the slot changes sex, height and age).
const MARCA_DO_CARTAO =
  "o cartão marca esta pesagem: a idade não bate com o tempo entre as pesagens — idade de 29 anos onde a primeira pesagem indicaria cerca de 31";

// Rosa: a tape and nothing else.
function prepararRosa(dados) {
  const pasta = join(dados, "Pacientes", ROSA);
  mkdirSync(pasta, { recursive: true });
  writeFileSync(
    join(pasta, "historico-quorlane.json"),
    JSON.stringify({
      version: 1,
      records: [
        {
          id: "fita-20260110T100000",
          kind: "tape",
          measuredAt: "2026-01-10T10:00:00",
          note: null,
          source: null,
          metrics: [{ key: "fita_cintura", label: "Cintura", value: 86, unit: "cm" }],
          details: [],
        },
      ],
    }),
  );
}

const aceito = (sessao) => sessao.executar('return document.querySelector(".conteudo").dataset.paciente');
async function trocarONome(sessao, nome) {
  await preencher(sessao, ".paciente input", nome);
  await sessao.executar("document.activeElement.blur(); return true");
  assert.equal(await esperar(async () => (await aceito(sessao)) === nome), true, `${nome} não foi aceito`);
}
const escolher = (sessao, inicio) =>
  sessao.clicarNaPagina(
    `[...document.querySelectorAll(".exames button")].find((b) => b.textContent.startsWith(${JSON.stringify(inicio)}))`,
  );
const clicarEm = (sessao, css, texto) =>
  sessao.clicarNaPagina(`[...document.querySelectorAll(${JSON.stringify(css)})].find((b) => b.textContent === ${JSON.stringify(texto)})`);
const guardar = (sessao) => clicarEm(sessao, ".tanita .acoes button", "Guardar no histórico");
const registros = async (sessao, nome) =>
  (await sessao.invocar("ler_historico", { nome })).valor.records.map((r) => r.id);
const sexo = (sessao) => sessao.executar('return document.querySelector(".sexo input:checked")?.value ?? null');
const perguntaDaPesagem = (sessao) => textosDe(sessao, ".pergunta h2, .pergunta p, .pergunta button");

// Roberto typed, "Masculino" set, his weighing picked and stored for him
// (the card flags it, so storing asks first).
async function guardarParaORoberto(sessao) {
  await sessao.esperarElemento(".tanita .laudo h1", 15000);
  await trocarONome(sessao, ROBERTO);
  await sessao.clicarNaPagina('document.querySelector(".sexo input[value=male]")');
  await escolher(sessao, "10/01/2025 00:00");
  assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), DO_ROBERTO);
  await vigiarTextos(sessao, ".tanita .acoes .nota");
  await guardar(sessao);
  assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Guardar esta pesagem mesmo assim?");
  await clicarEm(sessao, ".pergunta button", `Guardar em ${ROBERTO}`);
  await esperarVisto(sessao, "Guardado no histórico.");
  assert.deepEqual(await registros(sessao, ROBERTO), ["bioimpedancia-20250110T000000"]);
  assert.equal(await sexo(sessao), "male");
}

describe("a pesagem do Roberto escolhida de novo para a Rosa", () => {
  const janela = janelaComOCartao(prepararRosa);

  test("a tela e a pergunta nomeiam o histórico do Roberto; Cancelar não guarda nada; o sexo não a segue", async () => {
    const { sessao } = janela;
    await guardarParaORoberto(sessao);

    // Rosa typed: Roberto's pick is stored, no work left for him on the
    // screen, so she is taken with no question.
    await trocarONome(sessao, ROSA);
    assert.equal(await sessao.executar('return document.querySelector(".troca-de-paciente") === null'), true);
    assert.equal(await sexo(sessao), null);
    // Her suggestions closed, for the pictures.
    await sessao.executar('document.querySelector(".paciente input").focus(); return true');
    await sessao.teclar("Escape");

    // His weighing, still on the screen, picked again for her.
    await sessao.esperarElemento(".tanita .laudo h1", 15000);
    await escolher(sessao, "10/01/2025 00:00");
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), DO_ROBERTO);
    assert.equal(
      await esperar(() => textoDe(sessao, ".laudo-area > p.avisos")),
      `Confira o paciente: ${NO_HISTORICO_DELE}. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.`,
    );
    assert.equal(await sexo(sessao), null);
    await sessao.executar("document.activeElement.blur(); return true");
    await guardarCaptura(sessao, "pesagem-de-outro-paciente.png");

    await guardar(sessao);
    await sessao.esperarElemento(".pergunta");
    assert.deepEqual(await perguntaDaPesagem(sessao), [
      "Guardar esta pesagem mesmo assim?",
      `Confira o paciente: ${NO_HISTORICO_DELE}; ${MARCA_DO_CARTAO}. Se for outra pessoa, guardar esta pesagem no histórico de ${ROSA} misturaria os prontuários.`,
      "Escolha no cartão a pesagem de quem está na consulta, ou corrija o nome no topo, antes de guardar.",
      `Guardar em ${ROSA}`,
      "Cancelar",
    ]);
    assert.deepEqual(await registros(sessao, ROSA), ["fita-20260110T100000"]);
    await guardarCaptura(sessao, "pesagem-de-outro-paciente-pergunta.png");
    await clicarEm(sessao, ".pergunta button", "Cancelar");
    assert.equal(await esperar(() => sessao.executar('return document.querySelector(".pergunta") === null')), true);
    assert.deepEqual(await registros(sessao, ROSA), ["fita-20260110T100000"]);
    assert.deepEqual(await registros(sessao, ROBERTO), ["bioimpedancia-20250110T000000"]);
    assert.equal(await sexo(sessao), null);

    // Printing his weighing under her name asks the same; Cancelar prints nothing.
    const impressoes = () => linhasDoRegistro(janela.registro).filter((l) => l.startsWith("print ")).length;
    const antes = impressoes();
    await clicarEm(sessao, ".tanita .acoes button", "Imprimir ou salvar PDF");
    await sessao.esperarElemento(".pergunta");
    assert.deepEqual(await perguntaDaPesagem(sessao), [
      "Imprimir esta pesagem mesmo assim?",
      `Confira o paciente: ${NO_HISTORICO_DELE}; ${MARCA_DO_CARTAO}. Se for outra pessoa, imprimir esta pesagem com o nome de ${ROSA} misturaria os prontuários.`,
      "Escolha no cartão a pesagem de quem está na consulta, ou corrija o nome no topo, antes de imprimir.",
      `Imprimir para ${ROSA}`,
      "Cancelar",
    ]);
    await guardarCaptura(sessao, "pesagem-de-outro-paciente-impressao.png");
    await clicarEm(sessao, ".pergunta button", "Cancelar");
    assert.equal(await esperar(() => sessao.executar('return document.querySelector(".pergunta") === null')), true);
    // Ctrl+P asks too.
    await sessao.teclar("p", { ctrl: true });
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Imprimir esta pesagem mesmo assim?");
    await clicarEm(sessao, ".pergunta button", "Cancelar");
    assert.equal(await esperar(() => sessao.executar('return document.querySelector(".pergunta") === null')), true);
    assert.equal(impressoes(), antes);
    // Answered for her, it prints once, under her name.
    const impressao = await guardarImpressao(sessao, janela.registro, "tanita-pesagem-de-outro-paciente", async () => {
      await clicarEm(sessao, ".tanita .acoes button", "Imprimir ou salvar PDF");
      assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Imprimir esta pesagem mesmo assim?");
      await clicarEm(sessao, ".pergunta button", `Imprimir para ${ROSA}`);
    });
    assert.match(impressao.texto, new RegExp(`PACIENTE ${ROSA}`));
    assert.equal(await sessao.executar('return document.querySelector(".pergunta") === null'), true);
  });
});

describe("o nome da próxima paciente digitado e Guardar no histórico logo em seguida", () => {
  const janela = janelaComOCartao();

  test("aceita o nome novo e pergunta nomeando o histórico do Roberto e a tela dele; nada guardado antes da resposta", async () => {
    const { sessao, dados } = janela;
    await guardarParaORoberto(sessao);

    await preencher(sessao, ".paciente input", PAULA);
    await guardar(sessao);
    await sessao.esperarElemento(".pergunta");
    assert.equal(await sessao.executar('return document.querySelector(".troca-de-paciente") === null'), true);
    const semNadaDela = async () => {
      assert.equal(existsSync(join(dados, "Pacientes", PAULA)), false);
      assert.deepEqual(await registros(sessao, ROBERTO), ["bioimpedancia-20250110T000000"]);
    };
    assert.deepEqual((await perguntaDaPesagem(sessao)).slice(0, 2), [
      "Guardar esta pesagem mesmo assim?",
      `Confira o paciente: ${NO_HISTORICO_DELE}; esta pesagem já estava na tela para ${ROBERTO}; ${MARCA_DO_CARTAO}. Se for outra pessoa, guardar esta pesagem no histórico de ${PAULA} misturaria os prontuários.`,
    ]);
    await semNadaDela();
    await guardarCaptura(sessao, "pesagem-guardada-logo-pergunta.png");
    await semNadaDela();
    await clicarEm(sessao, ".pergunta button", "Cancelar");
    assert.equal(await esperar(() => sessao.executar('return document.querySelector(".pergunta") === null')), true);
    await semNadaDela();
    assert.equal(await aceito(sessao), PAULA);
    await irParaSecao(sessao, "Histórico");
    assert.match(await esperar(() => textoDe(sessao, ".colunas-empilhadas > .painel:last-child .pendente")), /^Nada guardado ainda\./);
  });
});
