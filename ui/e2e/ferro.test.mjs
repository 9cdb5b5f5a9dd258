// End-to-end: the iron-replacement section in the real window: the plan for
// the stored haemoglobin, and a printout that holds the plan alone.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/ferro.test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  clicarNoBotao,
  digitarPaciente,
  guardarCaptura,
  irParaSecao,
  janelaDoArquivo,
  textoDe,
  textosDe,
} from "./exam_window.mjs";
import { esperar } from "./webdriver.mjs";
import { guardarImpressao } from "./printed_sheets.mjs";

const COLETAS = [
  ["2025-01-05T08:00:00", 10.4, 20],
  ["2025-03-05T08:00:00", 9, 8],
].map(([measuredAt, hb, ferritina]) => ({
  id: `sangue-${measuredAt.replaceAll("-", "").replaceAll(":", "")}`,
  kind: "blood",
  measuredAt,
  note: null,
  source: null,
  metrics: [
    { key: "sangue_hemoglobina", label: "Hemoglobina", value: hb, unit: "g/dL" },
    { key: "sangue_ferritina", label: "Ferritina", value: ferritina, unit: "ng/mL" },
  ],
  details: [],
}));

// Her weighing of the same day, where the plan's weight comes from.
const PESAGEM = {
  id: "bioimpedancia-20250305T083000",
  kind: "bioimpedance",
  measuredAt: "2025-03-05T08:30:00",
  note: null,
  source: null,
  metrics: [{ key: "peso", label: "Peso", value: 70, unit: "kg" }],
  details: [],
  measurement: { id: 0, slot: 1, measuredAt: "2025-03-05T08:30:00", sex: "female", ageYears: 44, heightCm: 165, weightKg: 70 },
};

const janela = janelaDoArquivo({ "Eva Rocha": [PESAGEM, ...COLETAS] });

test("a última hemoglobina guardada dá o plano de 1508 mg; a impressão leva só o plano", async () => {
  const { sessao, registro } = janela;
  await irParaSecao(sessao, "Reposição de ferro");
  assert.equal(await textoDe(sessao, ".pendente"), "Informe o peso e a hemoglobina atual.");
  await digitarPaciente(sessao, "Eva Rocha");
  await sessao.esperarElemento(".do-laudo button");
  assert.equal(
    await esperar(async () => {
      const t = await textoDe(sessao, ".do-laudo .nota");
      return t?.endsWith("com anemia") ? t : null;
    }),
    "Exame de sangue de 05/03/2025: Hb 9,0 g/dL · ferritina 8 ng/mL · deficiência de ferro (ferritina abaixo de 15 ng/mL) · com anemia",
  );
  // The weight is her newest weighing's, said under the field.
  assert.equal(await esperar(() => sessao.executar('return document.querySelectorAll(".conteudo .campo input")[0].value || null')), "70");
  assert.equal(await textoDe(sessao, ".conteudo .origem-campo"), "da pesagem de 05/03/2025");
  assert.equal(await clicarNoBotao(sessao, "Usar esta hemoglobina"), true);
  await sessao.esperarElemento(".laudo .linha-laudo");
  assert.equal(await sessao.executar('return document.querySelectorAll(".conteudo .campo input")[1].value'), "9,0");
  assert.equal(await textoDe(sessao, ".laudo .linha-laudo .valor"), "1.508 mg");
  assert.equal(await textoDe(sessao, ".laudo .linha-laudo .nota-linha"), "15,1 ampolas de 100 mg · 8 aplicações");
  assert.deepEqual(await textosDe(sessao, ".laudo .identificacao dd").then((d) => [d[0], ...d.slice(2)]), [
    "Eva Rocha",
    "15,0 g/dL",
    "500 mg",
  ]);
  const doses = await sessao.executar(
    `return [...document.querySelectorAll(".laudo .segmentos tbody tr")].map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent));`,
  );
  assert.equal(doses.length, 8);
  assert.deepEqual(doses[0], ["1", "200 mg", "2,00", "200 mL", "30 min", "primeira aplicação"]);
  assert.deepEqual(doses[7], ["8", "108 mg", "1,08", "108 mL", "16 min", "após 24 h da anterior"]);
  await guardarCaptura(sessao, "ferro-plano.png");

  const impressao = await guardarImpressao(sessao, registro, "ferro-plano", async () =>
    assert.equal(await clicarNoBotao(sessao, "Imprimir ou salvar PDF"), true),
  );
  const texto = impressao.paginas.join("\n");
  for (const esperado of ["Reposição de ferro endovenoso", "Eva Rocha", "1.508 mg", "primeira aplicação", "Diluir em soro"])
    assert.ok(texto.includes(esperado), `falta ${esperado} em:\n${texto}`);
  for (const fora of ["Dados", "Hemoglobina atual", "Fórmula de Ganzoni", "Usar esta hemoglobina", "Quorlane Tools", "Imprimir ou salvar"])
    assert.ok(!texto.includes(fora), `${fora} não devia ser impresso:\n${texto}`);
});
