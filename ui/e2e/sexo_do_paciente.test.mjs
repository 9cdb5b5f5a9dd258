// End-to-end: a patient's ratings use her own sex. With the scale's card in
// the reader, the header's sex follows the weighing shown (a man's, for
// nobody yet); a returning woman typed in Histórico takes the sex of her own
// stored weighing, and her waist/hip ratio of 0,88 is read against the
// women's 0,85. The order of the two answers (her history and a weighing
// evaluated afterwards) is forced both ways: whoever set the sex last wins.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/sexo_do_paciente.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { janelaComOCartao } from "./scale_card_window.mjs";
import { guardarCaptura, irParaSecao, preencher, preencherOAchado, textoDe } from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const BEATRIZ = "Beatriz Lopes";
const NOVA = "Nina Prado";

// Beatriz's weighing of a year ago, stored: a woman of 162 cm.
function prepararBeatriz(dados) {
  const pasta = join(dados, "Pacientes", BEATRIZ);
  mkdirSync(pasta, { recursive: true });
  writeFileSync(
    join(pasta, "historico-quorlane.json"),
    JSON.stringify({
      version: 1,
      records: [
        {
          id: "bio-20250110T090000",
          kind: "bioimpedance",
          measuredAt: "2025-01-10T09:00:00",
          note: null,
          source: "Tanita",
          metrics: [{ key: "peso", label: "Peso", value: 70, unit: "kg" }],
          details: [],
          measurement: {
            id: 1,
            slot: 2,
            measuredAt: "2025-01-10T09:00:00",
            sex: "female",
            ageYears: 41,
            heightCm: 162,
            weightKg: 70,
          },
        },
      ],
    }),
  );
}

const sexo = (sessao) => sessao.executar('return document.querySelector(".sexo input:checked")?.value ?? null');
const aceito = (sessao) => sessao.executar('return document.querySelector(".conteudo").dataset.paciente');

async function trocarONome(sessao, nome) {
  await preencher(sessao, ".paciente input", nome);
  await sessao.executar("document.activeElement.blur(); return true");
  assert.equal(await esperar(async () => (await aceito(sessao)) === nome), true, `${nome} não foi aceito`);
}

describe("o histórico responde logo", () => {
  const janela = janelaComOCartao(prepararBeatriz);

test("a paciente que volta tem o sexo da pesagem dela, não o de quem subiu na balança por último", async () => {
  const { sessao } = janela;
  // The card's last weighing is a man's, shown for nobody yet.
  await sessao.esperarElemento(".tanita .laudo h1", 15000);
  assert.equal(await esperar(async () => (await sexo(sessao)) === "male"), true);

  await irParaSecao(sessao, "Histórico");
  await trocarONome(sessao, BEATRIZ);
  assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true, "o sexo não seguiu o histórico dela");

  // Her tape: 0,88 against the women's cut-off.
  await irParaSecao(sessao, "Fita métrica");
  const campos = '[...document.querySelectorAll(".grade-campos input")]';
  await preencherOAchado(sessao, `${campos}.find((i) => i.closest("label").textContent.startsWith("Cintura"))`, "88");
  await preencherOAchado(sessao, `${campos}.find((i) => i.closest("label").textContent.startsWith("Quadril"))`, "100");
  const nota = () =>
    sessao.executar(
      `const l = [...document.querySelectorAll(".linha-laudo")].find((l) => l.textContent.startsWith("Cintura / quadril"));
       return l ? [l.querySelector(".valor").textContent, l.querySelector(".nota-linha")?.textContent ?? null] : null`,
    );
  assert.deepEqual(await esperar(nota), [
    "0,88",
    "corte de 0,85 para mulheres · acima do corte, sugere distribuição central de gordura · OMS",
  ]);
  await guardarCaptura(sessao, "sexo-da-paciente-na-fita.png");

  // A new patient with no weighing stored: the sex stays as it was; the
  // clinician's choice then stands.
  await preencherOAchado(sessao, `${campos}.find((i) => i.closest("label").textContent.startsWith("Cintura"))`, "");
  await preencherOAchado(sessao, `${campos}.find((i) => i.closest("label").textContent.startsWith("Quadril"))`, "");
  await trocarONome(sessao, NOVA);
  assert.equal(await sexo(sessao), "female");
  await sessao.clicarNaPagina('document.querySelector(".sexo input[value=male]")');
  assert.equal(await esperar(async () => (await sexo(sessao)) === "male"), true);
  assert.equal(await textoDe(sessao, ".troca-de-paciente p"), null);
});
});

// Her history's answer held 3 s: a weighing the clinician picks for her
// meanwhile is set after the change of patient and stays; the answer that
// arrives later changes nothing.
describe("o histórico responde depois de uma pesagem escolhida", () => {
  const janela = janelaComOCartao(prepararBeatriz, ["--segurar-resposta=ler_historico:3000", "--registrar-comandos"]);

  test("a pesagem escolhida para ela depois da troca fica; a resposta atrasada do histórico não a desfaz", async () => {
    const { sessao, registro } = janela;
    await sessao.esperarElemento(".tanita .laudo h1", 20000);
    assert.equal(await esperar(async () => (await sexo(sessao)) === "male"), true);
    // A woman's weighing of the card chosen first, then Beatriz typed: her
    // history is asked at her acceptance and held; the card's man is picked
    // while it is on its way.
    await sessao.clicarNaPagina('[...document.querySelectorAll(".exames button")].find((b) => b.textContent.startsWith("20/03/2025"))');
    assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
    const pedidos = () => (readFileSync(registro, "utf8").match(/comando \{"nome":"ler_historico"/g) ?? []).length;
    const antes = pedidos();
    await trocarONome(sessao, BEATRIZ);
    assert.equal(await esperar(() => pedidos() > antes), true);
    await sessao.clicarNaPagina('[...document.querySelectorAll(".exames button")].find((b) => b.textContent.startsWith("10/01/2025 00:00"))');
    assert.equal(await esperar(async () => (await sexo(sessao)) === "male"), true);
    // A history asked now is held as long, so once it answers every answer
    // asked before it has reached the page; the sex is still the weighing's.
    assert.equal((await sessao.invocar("ler_historico", { nome: BEATRIZ })).ok, true);
    assert.equal(await sexo(sessao), "male");
  });
});
