// End-to-end: the sections that need a weight and a height start from the
// accepted patient's own numbers, never from figures that are no one's.
// Roberto, weighed today at 90,1 kg and 178 cm: Reposição de ferro plans his
// iron with 90,1 kg (1.473 mg for his haemoglobin of 10,5 g/dL, where the
// old starting 70 kg gave 1.256 mg) and IMC shows his 28,4 kg/m², each field
// saying where its value came from. Marta, with no weighing, finds the
// fields empty and nothing computed; going from him to her asks nothing,
// since the values from his weighing are nothing typed.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/numeros_da_paciente.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import {
  clicarNoBotao,
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  preencher,
  preencherOAchado,
  textoDe,
  textosDe,
} from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";

const ROBERTO = "Roberto Alves";
const MARTA = "Marta Dias";

const registro = (id, kind, measuredAt, metrics, extra = {}) => ({
  id,
  kind,
  measuredAt,
  note: null,
  source: null,
  metrics,
  details: [],
  ...extra,
});

function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  const escrever = (nome, records) => {
    mkdirSync(join(pacientes, nome), { recursive: true });
    writeFileSync(join(pacientes, nome, "historico-quorlane.json"), JSON.stringify({ version: 1, records }));
  };
  const pesagem = (dia, peso) =>
    registro(`bioimpedancia-${dia.replaceAll("-", "")}T083000`, "bioimpedance", `${dia}T08:30:00`, [{ key: "peso", label: "Peso", value: peso, unit: "kg" }], {
      measurement: { id: 0, slot: 1, measuredAt: `${dia}T08:30:00`, sex: "male", ageYears: 52, heightCm: 178, weightKg: peso },
    });
  escrever(ROBERTO, [
    pesagem("2026-03-10", 90.1),
    registro("sangue-20260305T080000", "blood", "2026-03-05T08:00:00", [
      { key: "sangue_hemoglobina", label: "Hemoglobina", value: 10.5, unit: "g/dL" },
      { key: "sangue_ferritina", label: "Ferritina", value: 20, unit: "ng/mL" },
    ]),
    pesagem("2025-09-10", 95),
  ]);
  escrever(MARTA, [registro("fita-20260301T100000", "tape", "2026-03-01T10:00:00", [{ key: "fita_cintura", label: "Cintura", value: 80, unit: "cm" }])]);
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

const valores = (sessao) => sessao.executar('return [...document.querySelectorAll(".conteudo .campo input")].map((i) => i.value)');
const origens = (sessao) => textosDe(sessao, ".conteudo .origem-campo");
const aceito = (sessao) => sessao.executar('return document.querySelector(".conteudo").dataset.paciente');
async function trocarONome(sessao, nome) {
  await preencher(sessao, ".paciente input", nome);
  await sessao.executar("document.activeElement.blur(); return true");
  assert.equal(await esperar(async () => (await aceito(sessao)) === nome), true, `${nome} não foi aceito`);
}
// The suggestions closed, for a picture.
async function fotografar(sessao, arquivo) {
  await sessao.executar('document.querySelector(".paciente input").focus(); return true');
  await sessao.teclar("Escape");
  await sessao.executar("document.activeElement.blur(); return true");
  await guardarCaptura(sessao, arquivo);
}

describe("os números da paciente onde as seções começam", () => {
  const janela = janelaParaOsTestes({ agora: "2026-03-10T15:00:00", preparar: prepararPacientes, argumentos: ["--registrar-comandos"] });
  const pedidosDoImc = () => linhasDoRegistro(janela.registro).filter((l) => l.includes('"nome":"avaliar_imc"')).length;

  test("o ferro do Roberto com os 90,1 kg da pesagem de hoje: 1.473 mg", async () => {
    const { sessao } = janela;
    await trocarONome(sessao, ROBERTO);
    await irParaSecao(sessao, "Reposição de ferro");
    assert.equal(await esperar(async () => ((await valores(sessao))[0] === "90,1" ? true : null)), true);
    assert.deepEqual(await origens(sessao), ["da pesagem de 10/03/2026"]);
    assert.equal(await esperar(() => clicarNoBotao(sessao, "Usar esta hemoglobina")), true);
    assert.equal(await esperar(() => textoDe(sessao, ".laudo .linha-laudo .valor")), "1.473 mg");
    assert.deepEqual((await valores(sessao)).slice(0, 2), ["90,1", "10,5"]);
    await fotografar(sessao, "numeros-ferro-da-pesagem.png");
    // The haemoglobin taken is typed work: emptied again, nothing of his is typed.
    await preencherOAchado(sessao, 'document.querySelectorAll(".conteudo .campo input")[1]', "");
  });

  test("o IMC do Roberto com peso e altura da pesagem mais nova; a Marta, sem pesagem, começa vazia e sem cálculo", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "IMC");
    assert.deepEqual(await esperar(async () => ((await valores(sessao))[0] === "90,1" ? valores(sessao) : null)), ["90,1", "178"]);
    assert.deepEqual(await origens(sessao), ["da pesagem de 10/03/2026", "da pesagem de 10/03/2026"]);
    assert.equal(await esperar(() => textoDe(sessao, ".conteudo .linha-laudo .valor")), "28,4 kg/m²");
    await fotografar(sessao, "numeros-imc-da-pesagem.png");

    // To Marta: the values of his weighing are nothing typed, so nothing is asked.
    const antes = pedidosDoImc();
    await trocarONome(sessao, MARTA);
    assert.equal(await textoDe(sessao, ".troca-de-paciente"), null);
    assert.deepEqual(await esperar(async () => ((await valores(sessao))[0] === "" ? valores(sessao) : null)), ["", ""]);
    assert.equal(await textoDe(sessao, ".conteudo .pendente"), "Informe o peso e a altura.");
    assert.deepEqual(await origens(sessao), []);
    assert.equal(await textoDe(sessao, ".conteudo .linha-laudo"), null);
    assert.equal(pedidosDoImc(), antes);
    await fotografar(sessao, "numeros-imc-sem-pesagem.png");

    await irParaSecao(sessao, "Reposição de ferro");
    assert.deepEqual((await valores(sessao))[0], "");
    assert.equal(await textoDe(sessao, ".conteudo .pendente"), "Informe o peso e a hemoglobina atual.");
  });
});
