// End-to-end: a day of two collections in the real window. At 07:00 a
// fasting glucose measured twice (no time tells the two apart) with the
// ultrasensitive CRP and a positive urine result, at 10:00 a glucose of 260;
// the visit before had a glucose and a plain CRP. The follow-up table labels
// each row with what all its results are (the 10:00 glucose is in no row
// "Glicose jejum"), keeps the ultrasensitive CRP apart from the plain one;
// the comparison of the two visits has a row for every result; the positive
// urine result is marked above its negative reference in the table, and the
// summary copied into the chart names it.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/coletas_do_dia.test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import { digitarPaciente, guardarCaptura, irParaSecao, janelaDoArquivo, textosDe } from "./exam_window.mjs";
import { clicarQuandoHabilitado, preencher } from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";

const PACIENTE = "Rita Souza";

const coleta = (measuredAt, resultados, textos = []) => ({
  id: `sangue-${measuredAt.replace(/[-:]/g, "")}`,
  kind: "blood",
  measuredAt,
  note: null,
  source: null,
  metrics: resultados.map(([key, label, value, unit]) => ({ key, label, value, unit })),
  details: [
    ...textos.map(([label, texto]) => ({ label: `${label} (resultado)`, value: texto })),
    ...resultados.map(([, label, , , referencia]) => ({ label: `${label} (referência)`, value: referencia })),
    ...textos.map(([label, , referencia]) => ({ label: `${label} (referência)`, value: referencia })),
  ],
});
const REGISTROS = [
  coleta("2025-01-10T08:00:00", [
    ["sangue_glicose", "Glicose", 90, "mg/dL", "70 a 99"],
    ["sangue_pcr", "Proteína C reativa", 3, "mg/L", "Inferior a 5,0"],
  ]),
  coleta(
    "2025-02-20T07:00:00",
    [
      ["sangue_glicose", "Glicose jejum", 92, "mg/dL", "70 a 99"],
      ["sangue_glicose", "Glicose jejum", 95, "mg/dL", "70 a 99"],
      ["sangue_pcr_ultrassensivel", "Proteína C reativa ultrassensível", 2.1, "mg/L", "< 3,0 mg/L"],
    ],
    [
      ["Hemoglobina (urina)", "++", "Negativo"],
      ["Nitrito", "Negativo", "Negativo"],
    ],
  ),
  coleta("2025-02-20T10:00:00", [["sangue_glicose", "Glicose", 260, "mg/dL", "Inferior a 140"]]),
];

const janela = janelaDoArquivo({ [PACIENTE]: REGISTROS }, [], { QUORLANE_AGORA: "2025-02-21T09:00:00" });

// The rows of a table once it holds its ratings: the texts of their cells.
const linhas = (sessao, css) =>
  esperar(() =>
    sessao.executar(
      `const t = document.querySelector(arguments[0]);
       if (!t || t.getAttribute("aria-busy") !== "false") return null;
       const l = [...t.querySelectorAll("tbody tr")].map((tr) => [...tr.children].map((c) => c.textContent));
       return l.length > 0 ? l : null;`,
      [css],
    ),
  );
const mostrar = (sessao, css) => sessao.executar("document.querySelector(arguments[0]).scrollIntoView(); return true", [css]);

test("cada linha do acompanhamento diz o que todos os seus resultados são; a PCR ultrassensível à parte", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Exames de sangue");
  await digitarPaciente(sessao, PACIENTE);
  assert.deepEqual(
    await esperar(async () => {
      const t = await textosDe(sessao, "table.acompanhamento thead th");
      return t.length === 4 ? t : null;
    }),
    ["Exame", "10/01/2025", "20/02/2025 07:00", "20/02/2025 10:00"],
  );
  assert.deepEqual(await linhas(sessao, "table.acompanhamento"), [
    ["Glicose (mg/dL)", "90", "92", "260 ↑"],
    ["Proteína C reativa (mg/L)", "3", "—", "—"],
    ["Glicose jejum (2ª dosagem) (mg/dL)", "—", "95", "—"],
    ["Proteína C reativa ultrassensível (mg/L)", "—", "2,1", "—"],
    ["Hemoglobina (urina)", "—", "++ ↑", "—"],
    ["Nitrito", "—", "Negativo", "—"],
  ]);
  await mostrar(sessao, "table.acompanhamento");
  await guardarCaptura(sessao, "sangue-coletas-do-dia.png");
});

test("a comparação das duas consultas tem uma linha para cada resultado, nos dois sentidos", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Histórico");
  const comparacao = (n) =>
    esperar(async () => {
      const l = await sessao.executar(
        `return [...document.querySelectorAll(".escolha-datas ~ table tbody tr")].map((tr) => [...tr.cells].map((c) => c.textContent));`,
      );
      return l.length === n ? l : null;
    });
  const escolher = async (de, ate) => {
    await preencher(sessao, ".escolha-datas label:first-child select", de);
    await preencher(sessao, ".escolha-datas label:last-child select", ate);
  };
  // From the day of two collections: each of its results alone, for the
  // visit before has one glucose only, which none of the three is beside.
  await escolher("2025-02-20", "2025-01-10");
  assert.deepEqual(await comparacao(6), [
    ["Glicose", "—", "90 mg/dL", "—"],
    ["Glicose jejum (07:00, 1ª dosagem)", "92 mg/dL", "—", "—"],
    ["Glicose jejum (07:00, 2ª dosagem)", "95 mg/dL", "—", "—"],
    ["Glicose (10:00)", "260 mg/dL", "—", "—"],
    ["Proteína C reativa", "—", "3 mg/L", "—"],
    ["Proteína C reativa ultrassensível", "2,1 mg/L", "—", "—"],
  ]);
  // To it: each of them beside the visit's one glucose.
  await escolher("2025-01-10", "2025-02-20");
  assert.deepEqual(await comparacao(5), [
    ["Glicose (07:00, 1ª dosagem)", "90 mg/dL", "92 mg/dL", "+2 mg/dL (+2,2 %)"],
    ["Glicose (07:00, 2ª dosagem)", "90 mg/dL", "95 mg/dL", "+5 mg/dL (+5,6 %)"],
    ["Glicose (10:00)", "90 mg/dL", "260 mg/dL", "+170 mg/dL (+188,9 %)"],
    ["Proteína C reativa", "3 mg/L", "—", "—"],
    ["Proteína C reativa ultrassensível", "—", "2,1 mg/L", "—"],
  ]);
  await mostrar(sessao, ".escolha-datas");
  await guardarCaptura(sessao, "historico-comparacao-coletas-do-dia.png");
});

test("o resumo para o prontuário nomeia o resultado em texto fora da referência negativa", async () => {
  const { sessao, registro } = janela;
  await irParaSecao(sessao, "Laudo da consulta");
  const antes = linhasDoRegistro(registro).length;
  assert.equal(await clicarQuandoHabilitado(sessao, "Copiar resumo para o prontuário"), true);
  const copia = await esperar(() => linhasDoRegistro(registro).slice(antes).find((l) => l.startsWith("clipboard ")));
  const texto = JSON.parse(copia.slice("clipboard ".length)).text;
  assert.equal(
    texto.split("\n").find((l) => l.startsWith("Exames de sangue")),
    "Exames de sangue de 20/02/2025: Proteína C reativa ultrassensível 2,1 mg/L; glicose 260 mg/dL (acima da " +
      "referência); hemoglobina (urina) ++ (fora da referência); e mais 3 resultados.",
  );
  await mostrar(sessao, ".laudo");
  await guardarCaptura(sessao, "laudo-coletas-do-dia.png");
});
