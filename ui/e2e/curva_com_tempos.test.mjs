// End-to-end: a laboratory report read in the real window, as the model
// answers it, with a glucose curve whose times the report gives ("Glicose
// jejum", "Glicose 60 min", "Glicose 120 min"), a ferritin in ng/mL after
// one in pmol/L and a white count per mm³ after one in thousands per mm³.
// Each dosage keeps its time on the page, in the record, the report and
// the spreadsheet, the fasting one beside the earlier fasting glucose;
// values of two units are never one series: the count is converted, the
// ferritin kept apart (the follow-up table, Evolução, the report and the
// spreadsheet).
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/curva_com_tempos.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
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
import { guardarImpressao } from "./printed_sheets.mjs";
import { clicarQuandoHabilitado } from "./section_session.mjs";
import { pdfComTexto } from "./tiny_pdf.mjs";
import { esperar } from "./webdriver.mjs";

const PACIENTE = "Joana Prado";

// The collection of January, stored by an earlier version: a glucose with no
// time, a ferritin in pmol/L, the white count in thousands per mm³.
const JANEIRO = {
  id: "sangue-20250105T080000",
  kind: "blood",
  measuredAt: "2025-01-05T08:00:00",
  note: null,
  source: null,
  metrics: [
    { key: "sangue_glicose", label: "Glicose", value: 90, unit: "mg/dL" },
    { key: "sangue_ferritina", label: "Ferritina", value: 180, unit: "pmol/L" },
    { key: "sangue_leucocitos", label: "Leucócitos", value: 5.5, unit: "mil/mm³" },
  ],
  details: [{ label: "Glicose (referência)", value: "70 a 99" }],
};

const RESPOSTA = JSON.stringify({
  results: [
    { name: "Glicose jejum", value: "85", unit: "mg/dL", reference: "70 a 99" },
    { name: "Glicose 60 min", value: "150", unit: "mg/dL", reference: null },
    { name: "Glicose 120 min", value: "130", unit: "mg/dL", reference: "Inferior a 140" },
    { name: "Ferritina", value: "80", unit: "ng/mL", reference: "15 a 150" },
    { name: "Leucócitos", value: "6.500 /mm3", unit: null, reference: "4.000 a 11.000" },
  ],
  collected_at: "2025-03-05",
  laboratory: "Laboratorio Sao Lucas",
});

const janela = janelaDoArquivo({ [PACIENTE]: [JANEIRO] }, [respostaDoChat(RESPOSTA, "llama3:8b")], {
  QUORLANE_AGORA: "2025-03-06T09:00:00",
});

const linhas = (sessao, css) =>
  sessao.executar(
    `return [...document.querySelectorAll(arguments[0])].map((tr) => [...tr.children].map((c) => c.textContent));`,
    [css],
  );

// The rows of the table of the panel titled so.
const linhasDoPainel = (sessao, titulo) =>
  sessao.executar(
    `const p = [...document.querySelectorAll("section.painel")].find((p) => p.querySelector("h2")?.textContent === arguments[0]);
     return p ? [...p.querySelectorAll("table.segmentos tbody tr")].map((l) => [...l.children].map((c) => c.textContent)) : null;`,
    [titulo],
  );

const linhasDaSecaoDoLaudo = (sessao, titulo) =>
  sessao.executar(
    `const s = [...document.querySelectorAll(".laudo .secao-laudo")].find((s) => s.querySelector("h2").textContent === arguments[0]);
     // A table busy until its blood results are rated is read once they are.
     if (!s || s.querySelector("table[aria-busy=true]")) return null;
     return [...s.querySelectorAll("tbody tr")].map((l) => [...l.children].map((c) => c.textContent));`,
    [titulo],
  );

test("uma curva com os seus tempos e exames de duas unidades, da leitura à planilha", async () => {
  const { sessao, registro, laudos, pacientes } = janela;
  const laudo = join(laudos, "curva.pdf");
  writeFileSync(
    laudo,
    pdfComTexto([
      "LABORATORIO SAO LUCAS - Analises Clinicas",
      `Paciente: ${PACIENTE}   Data da coleta: 05/03/2025`,
      "Glicose jejum 85 mg/dL 70 a 99",
      "Glicose 60 min 150 mg/dL",
      "Glicose 120 min 130 mg/dL Inferior a 140",
      "Ferritina 80 ng/mL 15 a 150",
      "Leucocitos 6.500 /mm3 4.000 a 11.000",
    ]),
  );
  await irParaSecao(sessao, "Exames de sangue");
  await digitarPaciente(sessao, PACIENTE);
  await sessao.esperarElemento(".acompanhamento");
  await vigiarTextos(sessao, ".painel .ler-com-ia + p, .painel.largo > p.nota");
  await responderDialogo(sessao, [laudo]);
  assert.equal(await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…"), true);
  await esperarVisto(sessao, "5 resultados — confira com o laudo antes de guardar.");
  // The reading: each dosage under its time; the count read as the laboratory wrote it.
  assert.deepEqual(await linhas(sessao, ".painel:not(.largo) .segmentos tbody tr"), [
    ["Glicose jejum", "85 mg/dL", "70 a 99"],
    ["Glicose 60 min", "150 mg/dL", "—"],
    ["Glicose 120 min", "130 mg/dL", "Inferior a 140"],
    ["Ferritina", "80 ng/mL", "15 a 150"],
    ["Leucócitos", "6.500 /mm³", "4.000 a 11.000"],
  ]);
  await guardarCaptura(sessao, "curva-com-tempos-leitura.png");
  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  await esperar(() => sessao.executar('return document.querySelector(".painel:not(.largo) .segmentos") === null'));

  // The stored record keeps each time in its key and label.
  const marco = historico(pacientes, PACIENTE).find((r) => r.measuredAt === "2025-03-05T08:00:00");
  assert.deepEqual(
    marco.metrics.map((m) => [m.key, m.label, m.value, m.unit]),
    [
      ["sangue_glicose", "Glicose jejum", 85, "mg/dL"],
      ["sangue_glicose_60_min", "Glicose 60 min", 150, "mg/dL"],
      ["sangue_glicose_120_min", "Glicose 120 min", 130, "mg/dL"],
      ["sangue_ferritina", "Ferritina", 80, "ng/mL"],
      ["sangue_leucocitos", "Leucócitos", 6500, "/mm³"],
    ],
  );

  // The follow-up table: a row per dosage time, and a row per unit.
  const tabela = await esperar(async () => {
    const l = await linhas(sessao, ".acompanhamento tbody tr");
    return l.length === 7 ? l : null;
  });
  assert.deepEqual(tabela, [
    ["Glicose (mg/dL)", "90", "85"],
    ["Ferritina (pmol/L)", "180", "—"],
    ["Leucócitos (mil/mm³)", "5,5", "—"],
    ["Glicose 60 min (mg/dL)", "—", "150"],
    ["Glicose 120 min (mg/dL)", "—", "130"],
    ["Ferritina (ng/mL)", "—", "80"],
    ["Leucócitos (/mm³)", "—", "6.500"],
  ]);
  // The section's evolution: the fasting glucose with the earlier one, the
  // count converted; a ferritin of each unit has one collection only. The
  // glucose line holds January's untimed glucose too: it is "Glicose".
  assert.deepEqual(await textosDe(sessao, ".abas-medidas button"), ["Glicose", "Leucócitos"]);
  await guardarCaptura(sessao, "curva-com-tempos-acompanhamento.png");

  // The spreadsheet: the same rows, the count in one row per mm³.
  assert.equal(await clicarNoBotao(sessao, "Salvar planilha na pasta"), true);
  const planilha = join(pacientes, PACIENTE, "Exames de sangue.csv");
  await esperarVisto(sessao, `Planilha salva em ${planilha}`);
  assert.deepEqual(readFileSync(planilha, "utf8").replace(/^\uFEFF/, "").trimEnd().split("\n"), [
    "Exame;Unidade;05/01/2025;05/03/2025;Referência do laboratório",
    "Glicose;mg/dL;90;85;70 a 99",
    "Ferritina;pmol/L;180;;",
    "Leucócitos;/mm³;5500;6500;4.000 a 11.000",
    "Glicose 60 min;mg/dL;;150;",
    "Glicose 120 min;mg/dL;;130;Inferior a 140",
    "Ferritina;ng/mL;;80;15 a 150",
  ]);

  // Histórico's Evolução: one line a consultation, in one unit.
  await irParaSecao(sessao, "Histórico");
  const evolucao = await esperar(async () => {
    const l = await linhasDoPainel(sessao, "Evolução");
    return l?.some((r) => r[0] === "Leucócitos") ? l : null;
  });
  assert.deepEqual(evolucao, [
    ["Glicose", "90 mg/dL", "85 mg/dL", "-5 mg/dL (-5,6 %)", "2"],
    ["Leucócitos", "5.500 /mm³", "6.500 /mm³", "+1.000 /mm³ (+18,2 %)", "2"],
  ]);
  // Comparar consultas likewise: the ferritin of March beside nothing, and
  // January's in pmol/L on a row of its own.
  assert.deepEqual(await linhasDoPainel(sessao, "Comparar consultas"), [
    ["Ferritina", "—", "80 ng/mL", "—"],
    ["Ferritina", "180 pmol/L", "—", "—"],
    ["Glicose", "90 mg/dL", "85 mg/dL", "-5 mg/dL (-5,6 %)"],
    ["Glicose 60 min", "—", "150 mg/dL", "—"],
    ["Glicose 120 min", "—", "130 mg/dL", "—"],
    ["Leucócitos", "5.500 /mm³", "6.500 /mm³", "+1.000 /mm³ (+18,2 %)"],
  ]);
  await guardarCaptura(sessao, "curva-com-tempos-evolucao.png");

  // The consultation report of 05/03: each dosage with its time, the fasting
  // one beside January's glucose, the count beside January's converted, the
  // ferritin of another unit beside nothing.
  await irParaSecao(sessao, "Laudo da consulta");
  const medidas = await esperar(async () => {
    const l = await linhasDaSecaoDoLaudo(sessao, "Medidas");
    return l && l.length === 5 ? l : null;
  });
  assert.deepEqual(medidas, [
    ["Ferritina", "80 ng/mL", "—", "—"],
    ["Glicose jejum", "85 mg/dL", "90 mg/dL 05/01/2025", "-5 mg/dL (-5,6 %)"],
    ["Glicose 60 min", "150 mg/dL", "—", "—"],
    ["Glicose 120 min", "130 mg/dL", "—", "—"],
    ["Leucócitos", "6.500 /mm³", "5.500 /mm³ 05/01/2025", "+1.000 /mm³ (+18,2 %)"],
  ]);
  await sessao.executar('document.querySelector(".laudo .identificacao").scrollIntoView(); return true');
  await guardarCaptura(sessao, "curva-com-tempos-laudo.png");
  const impressao = await guardarImpressao(sessao, registro, "laudo-curva-com-tempos", async () =>
    assert.equal(await clicarQuandoHabilitado(sessao, "Imprimir ou salvar PDF"), true),
  );
  const lido = execFileSync("pdftotext", ["-raw", impressao.arquivo, "-"], { encoding: "utf8" }).replace(/\s+/g, " ");
  for (const esperado of [
    "Glicose jejum 85 mg/dL 90 mg/dL 05/01/2025 -5 mg/dL (-5,6 %)",
    "Glicose 60 min 150 mg/dL",
    "Glicose 120 min 130 mg/dL",
    "Leucócitos 6.500 /mm³ 5.500 /mm³ 05/01/2025 +1.000 /mm³ (+18,2 %)",
  ])
    assert.ok(lido.includes(esperado), `${esperado}\n${lido}`);
  // No 120-min glucose beside the earlier fasting one, no fall of ferritin
  // from pmol/L to ng/mL.
  for (const fora of ["130 mg/dL 90 mg/dL", "150 mg/dL 90 mg/dL", "180 pmol/L", "-55,6"]) assert.ok(!lido.includes(fora), fora);
});
