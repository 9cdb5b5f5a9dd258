// End-to-end: results as laboratories print them beside the numbers, in the
// real window. A day's two collections (07:00 and 10:00) are both in the
// follow-up table, a column each with its time, and a day's untimed repeat
// is set beside the earlier visit's value in the report. A report with
// results in text ("+/4+", "5 a 10 por campo") and bounds ("< 0,5", "< 2,0")
// read by the (fake) language model: the texts are shown and printed as
// written and never charted; crosses beside "Negativo" are marked above it
// wherever numbers are marked, what the program cannot weigh ("5 a 10 por
// campo") is left unmarked; each bound keeps its mark wherever it shows,
// rated only where its mark decides it.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/resultados_em_texto.test.mjs
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import {
  clicarNoBotao,
  digitarPaciente,
  esperarVisto,
  guardarCaptura,
  historico,
  irParaSecao,
  janelaDoArquivo,
  responderDialogo,
  textosDe,
  vigiarTextos,
} from "./exam_window.mjs";
import { respostaDoChat } from "./fake_llm.mjs";
import { clicarQuandoHabilitado } from "./section_session.mjs";
import { pdfComTexto } from "./tiny_pdf.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";

const PACIENTE = "Lia Campos";

const glicoses = (measuredAt, valores) => ({
  id: `sangue-${measuredAt.replace(/[-:]/g, "")}`,
  kind: "blood",
  measuredAt,
  note: null,
  source: null,
  metrics: valores.map((value) => ({ key: "sangue_glicose", label: "Glicose", value, unit: "mg/dL" })),
  details: valores.map(() => ({ label: "Glicose (referência)", value: "70 a 99" })),
});
// The visit before, then a day with two collections: at 07:00 a glucose
// measured twice (no time tells the two apart), at 10:00 one of 250.
const ANTES = [
  glicoses("2025-01-10T08:00:00", [90]),
  glicoses("2025-02-20T07:00:00", [92, 95]),
  glicoses("2025-02-20T10:00:00", [250]),
];

const RESPOSTA = JSON.stringify({
  collected_at: "2025-03-05",
  results: [
    { name: "Glicose", value: "88", unit: "mg/dL", reference: "70 a 99" },
    { name: "Hemoglobina (urina)", value: "+/4+", reference: "Negativo" },
    { name: "Leucócitos (urina)", value: "5 a 10 por campo", reference: "Até 5 por campo" },
    { name: "Proteína C reativa", value: "< 0,5", unit: "mg/L", reference: "até 1,0" },
    { name: "Insulina", value: "< 2,0", unit: "µUI/mL", reference: "2,0 a 25,0" },
  ],
});

const janela = janelaDoArquivo({ [PACIENTE]: ANTES }, [respostaDoChat(RESPOSTA)], { QUORLANE_AGORA: "2025-03-06T09:00:00" });

// The rows of a table once it holds its ratings: the texts of their cells.
const linhas = (sessao, css) =>
  esperar(() =>
    sessao.executar(
      `const t = document.querySelector(arguments[0]);
       if (!t || t.getAttribute("aria-busy") !== "false") return null;
       return [...t.querySelectorAll("tbody tr")].map((tr) => [...tr.children].map((c) => c.textContent));`,
      [css],
    ),
  );
const secaoDoLaudo = (sessao, titulo) =>
  esperar(() =>
    sessao.executar(
      `const s = [...document.querySelectorAll(".laudo .secao-laudo")].find((s) => s.querySelector("h2").textContent === arguments[0]);
       const t = s?.querySelector("table");
       if (!t || t.getAttribute("aria-busy") === "true") return null;
       return [...t.querySelectorAll("tbody tr")].map((l) => [...l.children].map((c) => c.textContent));`,
      [titulo],
    ),
  );
const mostrar = (sessao, css) => sessao.executar("document.querySelector(arguments[0]).scrollIntoView(); return true", [css]);
const ACOMPANHAMENTO = "table.acompanhamento";

test("as duas coletas do dia, cada uma com a sua hora; a repetição sem hora ao lado do valor da consulta anterior", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Laudo da consulta");
  await digitarPaciente(sessao, PACIENTE);
  const medidas = await esperar(async () => {
    const l = await secaoDoLaudo(sessao, "Medidas");
    return l?.length === 3 ? l : null;
  });
  assert.deepEqual(medidas, [
    ["Glicose (07:00, 1ª dosagem)", "92 mg/dL", "90 mg/dL 10/01/2025", "+2 mg/dL (+2,2 %)"],
    ["Glicose (07:00, 2ª dosagem)", "95 mg/dL", "90 mg/dL 10/01/2025", "+5 mg/dL (+5,6 %)"],
    ["Glicose (10:00)", "250 mg/dL ↑", "90 mg/dL 10/01/2025", "+160 mg/dL (+177,8 %)"],
  ]);
  assert.deepEqual(await secaoDoLaudo(sessao, "Exames de sangue (20/02/2025)"), [
    ["Glicose (07:00, 1ª dosagem)", "92 mg/dL", "70 a 99"],
    ["Glicose (07:00, 2ª dosagem)", "95 mg/dL", "70 a 99"],
    ["Glicose (10:00)", "250 mg/dL ↑", "70 a 99"],
  ]);
  await mostrar(sessao, ".laudo");
  await guardarCaptura(sessao, "laudo-duas-coletas.png");

  await irParaSecao(sessao, "Exames de sangue");
  assert.deepEqual(
    await esperar(async () => {
      const t = await textosDe(sessao, `${ACOMPANHAMENTO} thead th`);
      return t.length === 4 ? t : null;
    }),
    ["Exame", "10/01/2025", "20/02/2025 07:00", "20/02/2025 10:00"],
  );
  // The 250 of 10:00 is in the table; the 07:00 repeat on a row of its own.
  assert.deepEqual(await linhas(sessao, ACOMPANHAMENTO), [
    ["Glicose (mg/dL)", "90", "92", "250 ↑"],
    ["Glicose (2ª dosagem) (mg/dL)", "—", "95", "—"],
  ]);
  await guardarCaptura(sessao, "sangue-duas-coletas.png");
});

test("resultados em texto e limites: mostrados como escritos; cruzes ao lado de Negativo acima, texto nenhum desenhado, o limite leva a sua marca", async () => {
  const { sessao, registro, laudos, pacientes } = janela;
  const laudo = join(laudos, "urina.pdf");
  writeFileSync(
    laudo,
    pdfComTexto([
      "LABORATORIO SAO LUCAS - Analises Clinicas",
      `Paciente: ${PACIENTE}   Data da coleta: 05/03/2025`,
      "Glicose 88 mg/dL 70 a 99",
      "Hemoglobina (urina) +/4+ Negativo",
      "Leucocitos (urina) 5 a 10 por campo Ate 5 por campo",
      "Proteina C reativa < 0,5 mg/L ate 1,0",
      "Insulina < 2,0 uUI/mL 2,0 a 25,0",
    ]),
  );
  await vigiarTextos(sessao, ".painel .ler-com-ia + p");
  await responderDialogo(sessao, [laudo]);
  assert.equal(await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…"), true);
  await esperarVisto(sessao, "5 resultados — confira com o laudo antes de guardar.");
  // The bound "< 2,0" against "2,0 a 25,0" is below; "< 0,5" against "até
  // 1,0" within; crosses where the laboratory finds none normal are above.
  assert.deepEqual(await linhas(sessao, ".painel:not(.largo) table.segmentos"), [
    ["Glicose", "88 mg/dL", "70 a 99"],
    ["Hemoglobina (urina)", "+/4+ ↑ acima", "Negativo"],
    ["Leucócitos (urina)", "5 a 10 por campo", "Até 5 por campo"],
    ["Proteína C reativa", "< 0,5 mg/L", "até 1,0"],
    ["Insulina", "< 2 µUI/mL ↓ abaixo", "2,0 a 25,0"],
  ]);
  await guardarCaptura(sessao, "sangue-texto-e-limite.png");

  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  await esperar(async () => (await textosDe(sessao, `${ACOMPANHAMENTO} thead th`)).length === 5);
  const guardado = historico(pacientes, PACIENTE).find((r) => r.measuredAt === "2025-03-05T08:00:00");
  // The texts are no measure: never a haemoglobin of 4 nor a count of 5.
  assert.deepEqual(
    guardado.metrics.map((m) => [m.key, m.value, m.qualifier ?? null]),
    [
      ["sangue_glicose", 88, null],
      ["sangue_pcr", 0.5, "<"],
      ["sangue_insulina", 2, "<"],
    ],
  );
  assert.deepEqual(
    guardado.details.filter((d) => d.label.endsWith(" (resultado)")),
    [
      { label: "Hemoglobina (urina) (resultado)", value: "+/4+" },
      { label: "Leucócitos (urina) (resultado)", value: "5 a 10 por campo" },
    ],
  );
  assert.deepEqual(await linhas(sessao, ACOMPANHAMENTO), [
    ["Glicose (mg/dL)", "90", "92", "250 ↑", "88"],
    ["Glicose (2ª dosagem) (mg/dL)", "—", "95", "—", "—"],
    ["Proteína C reativa (mg/L)", "—", "—", "—", "< 0,5"],
    ["Insulina (µUI/mL)", "—", "—", "—", "< 2 ↓"],
    ["Hemoglobina (urina)", "—", "—", "—", "+/4+ ↑"],
    ["Leucócitos (urina)", "—", "—", "—", "5 a 10 por campo"],
  ]);
  // Only the glucose has two collections to draw; a text is never drawn.
  assert.deepEqual(await textosDe(sessao, ".abas-medidas button"), ["Glicose"]);
  await mostrar(sessao, ACOMPANHAMENTO);
  await guardarCaptura(sessao, "sangue-texto-e-limite-acompanhamento.png");

  await irParaSecao(sessao, "Laudo da consulta");
  // A glucose after a day of three has no one earlier value to be set beside.
  assert.deepEqual(await secaoDoLaudo(sessao, "Medidas"), [
    ["Glicose", "88 mg/dL"],
    ["Insulina", "< 2 µUI/mL ↓"],
    ["Proteína C reativa", "< 0,5 mg/L"],
  ]);
  assert.deepEqual(await secaoDoLaudo(sessao, "Exames de sangue (05/03/2025)"), [
    ["Glicose", "88 mg/dL", "70 a 99"],
    ["Proteína C reativa", "< 0,5 mg/L", "até 1,0"],
    ["Insulina", "< 2 µUI/mL ↓", "2,0 a 25,0"],
    ["Hemoglobina (urina)", "+/4+ ↑", "Negativo"],
    ["Leucócitos (urina)", "5 a 10 por campo", "Até 5 por campo"],
  ]);
  await mostrar(sessao, ".laudo");
  await guardarCaptura(sessao, "laudo-texto-e-limite.png");
  const antes = linhasDoRegistro(registro).length;
  assert.equal(await clicarQuandoHabilitado(sessao, "Copiar resumo para o prontuário"), true);
  const copia = await esperar(() => linhasDoRegistro(registro).slice(antes).find((l) => l.startsWith("clipboard ")));
  // The summary as the program writes it: the bounds with their marks, the
  // crosses outside their reference.
  assert.match(
    JSON.parse(copia.slice("clipboard ".length)).text,
    /\nExames de sangue de 05\/03\/2025: Proteína C reativa < 0,5 mg\/L; insulina < 2 µUI\/mL \(abaixo da referência\); hemoglobina \(urina\) \+\/4\+ \(fora da referência\); e mais 2 resultados\./,
  );
});
