// End-to-end: a platelet count printed in three scales by three reports
// ("2,8" x10^5/µL, "260.000" /mm³, "85" x 1000/mm³), each read by the
// (fake) language model in the real window and stored: the follow-up table
// holds the three on one row per mm³, the chart of the blood tests and the
// consultation report's draw one line through the three points, and the
// report sets the fall from 260 000 to 85 000 beside the previous value.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/plaquetas_em_tres_escalas.test.mjs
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
import { ACOMPANHAMENTO, LEITURA, linhasConferidas } from "./blood_tables.mjs";
import { respostaDoChat } from "./fake_llm.mjs";
import { pdfComTexto } from "./tiny_pdf.mjs";
import { esperar } from "./webdriver.mjs";

const PACIENTE = "Rosa Lima";

// [day, day as printed, value, unit, reference, the value as the reading shows it]
const COLETAS = [
  ["2025-01-10", "10/01/2025", "2,8", "x10^5/µL", "1,5 a 4,5", "280.000 /mm³"],
  ["2025-02-14", "14/02/2025", "260.000", "/mm³", "150.000 a 450.000", "260.000 /mm³"],
  ["2025-03-05", "05/03/2025", "85", "x 1000/mm³", "150 a 450", "85.000 /mm³ ↓ abaixo"],
];

const janela = janelaDoArquivo(
  { [PACIENTE]: null },
  COLETAS.map(([dia, , value, unit, reference]) =>
    respostaDoChat(JSON.stringify({ collected_at: dia, results: [{ name: "Plaquetas", value, unit, reference }] })),
  ),
  { QUORLANE_AGORA: "2025-03-06T09:00:00" },
);

// What a chart draws: its pieces of line (the points in each) and its points.
const desenho = (sessao, css) =>
  sessao.executar(
    `const g = document.querySelector(arguments[0]);
     if (!g) return null;
     return {
       trechos: [...g.querySelectorAll("polyline.linha-evolucao")].map((l) => l.getAttribute("points").trim().split(/\\s+/).length),
       pontos: g.querySelectorAll("circle.ponto").length,
     };`,
    [css],
  );
const mostrar = (sessao, css) =>
  sessao.executar('document.querySelector(arguments[0]).scrollIntoView({ block: "center" }); return true', [css]);

test("três laudos, três escalas: cada contagem lida por mm³ e guardada", async () => {
  const { sessao, laudos, pacientes } = janela;
  await irParaSecao(sessao, "Exames de sangue");
  await digitarPaciente(sessao, PACIENTE);
  for (const [dia, diaImpresso, valor, unidade, referencia, lido] of COLETAS) {
    const laudo = join(laudos, `${dia}.pdf`);
    writeFileSync(
      laudo,
      pdfComTexto([
        "LABORATORIO SAO LUCAS - Analises Clinicas",
        `Paciente: ${PACIENTE}   Data da coleta: ${diaImpresso}`,
        `Plaquetas ${valor} ${unidade} ${referencia}`,
        "Hemoglobina 12,4 g/dL 12,0 a 15,5",
        "Responsavel tecnico: Dr. Joao Pereira CRM 12345",
      ]),
    );
    await vigiarTextos(sessao, ".painel .ler-com-ia + p");
    await responderDialogo(sessao, [laudo]);
    assert.equal(await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…"), true);
    await esperarVisto(sessao, "1 resultado — confira com o laudo antes de guardar.");
    const [linha] = await linhasConferidas(sessao, LEITURA);
    assert.deepEqual(linha.slice(0, 2), ["Plaquetas", lido], dia);
    if (dia === "2025-01-10") await guardarCaptura(sessao, "sangue-plaquetas-leitura-em-centenas-de-mil.png");
    assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
    await esperar(() => sessao.executar(`return document.querySelector(arguments[0]) === null`, [LEITURA[0]]));
  }
  const guardados = historico(pacientes, PACIENTE).map((r) => r.metrics.map((m) => [m.key, m.value, m.unit]));
  assert.deepEqual(guardados.sort(), [
    [["sangue_plaquetas", 260000, "/mm³"]],
    [["sangue_plaquetas", 280000, "/mm³"]],
    [["sangue_plaquetas", 85000, "/mm³"]],
  ]);
});

test("o acompanhamento e o gráfico dos exames de sangue: uma linha, uma série com os três pontos", async () => {
  const { sessao } = janela;
  await esperar(async () => (await textosDe(sessao, `${ACOMPANHAMENTO[0]} thead th`)).length === 4);
  // Once rated: one row per mm³, the three collections on it.
  await linhasConferidas(sessao, ACOMPANHAMENTO);
  assert.deepEqual(
    await sessao.executar(
      `return [...document.querySelectorAll(arguments[0] + " tbody tr")].map((tr) => [...tr.children].map((c) => c.textContent));`,
      [ACOMPANHAMENTO[0]],
    ),
    [["Plaquetas (/mm³)", "280.000", "260.000", "85.000 ↓"]],
  );
  assert.deepEqual(await textosDe(sessao, ".abas-medidas button"), ["Plaquetas"]);
  assert.deepEqual(
    await esperar(() => desenho(sessao, 'svg.grafico[aria-label="Evolução de Plaquetas"]')),
    { trechos: [3], pontos: 3 },
  );
  await mostrar(sessao, "svg.grafico");
  await guardarCaptura(sessao, "sangue-plaquetas-tres-escalas.png");
});

test("o laudo da consulta: a queda ao lado do valor anterior, e o gráfico com os três pontos", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Laudo da consulta");
  // Read once its blood results are rated (the table is busy until then):
  // the fall carries the day's mark.
  const medidas = await esperar(() =>
    sessao.executar(
      `const s = [...document.querySelectorAll(".laudo .secao-laudo")].find((s) => s.querySelector("h2").textContent === "Medidas");
       const t = s?.querySelector("table");
       if (!t || t.getAttribute("aria-busy") !== "false") return null;
       return [...t.querySelectorAll("tbody tr")].map((tr) => [...tr.children].map((c) => c.textContent));`,
    ),
  );
  assert.deepEqual(medidas, [["Plaquetas", "85.000 /mm³ ↓", "260.000 /mm³ 14/02/2025", "-175.000 /mm³ (-67,3 %)"]]);
  // The charts come with their own answer.
  assert.deepEqual(
    await esperar(async () => {
      const legendas = await textosDe(sessao, ".graficos-do-laudo figcaption");
      return legendas.length > 0 ? legendas : null;
    }),
    ["Plaquetas"],
  );
  assert.deepEqual(await desenho(sessao, ".graficos-do-laudo svg.grafico"), { trechos: [3], pontos: 3 });
  await mostrar(sessao, ".graficos-do-laudo");
  await guardarCaptura(sessao, "laudo-plaquetas-tres-escalas.png");
});
