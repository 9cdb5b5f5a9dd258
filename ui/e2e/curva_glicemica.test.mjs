// End-to-end: the page's consultation report of a glucose curve on two days,
// in the real window and on paper. Each day holds two collections (fasting at
// 07:00, 120 min at 09:00) and, in the first, two insulin results: every
// result stands beside the earlier day's result at its own place, never
// beside another; the chart labels each day once; counts print without ",0".
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/curva_glicemica.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { clicarQuandoHabilitado, guardarCaptura, irParaSecao, janelaParaOsTestes } from "./section_session.mjs";
import { CABECALHO, conferirFimEColunasDoLaudo, guardarImpressao } from "./printed_sheets.mjs";
import { esperar } from "./webdriver.mjs";

const PACIENTE = "Ana Lima";

const metrica = (key, label, value, unit) => ({ key, label, value, unit });
const coleta = (dia, hora, metrics, details) => ({
  id: `sangue-${dia.replaceAll("-", "")}T${hora.replace(":", "")}00`,
  kind: "blood",
  measuredAt: `${dia}T${hora}:00`,
  note: null,
  source: "Laboratório Central",
  metrics,
  details,
});
const peso = (dia, kg) => ({
  id: `exame-${dia.replaceAll("-", "")}T100000`,
  kind: "bioimpedance",
  measuredAt: `${dia}T10:00:00`,
  note: null,
  source: "InBody 270",
  metrics: [metrica("peso", "Peso", kg, "kg")],
  details: [],
});

// Two days of a glucose curve: fasting and two insulins at 07:00, the
// 120-min glucose at 09:00; white cells on the later day.
function curva(dia, jejum, insulinas, depois, extras = []) {
  return [
    coleta(
      dia,
      "07:00",
      [
        metrica("sangue_glicose", "Glicose", jejum, "mg/dL"),
        ...insulinas.map((i) => metrica("sangue_insulina", "Insulina", i, "µUI/mL")),
        ...extras,
      ],
      [
        { label: "Glicose (referência)", value: "70 a 99 mg/dL" },
        { label: "Insulina (referência)", value: "2 a 25 µUI/mL" },
        { label: "Insulina (referência)", value: "" },
      ],
    ),
    coleta(dia, "09:00", [metrica("sangue_glicose", "Glicose", depois, "mg/dL")], [
      { label: "Glicose (referência)", value: "até 140 mg/dL" },
    ]),
  ];
}

function preparar(dados) {
  const pacientes = join(dados, "Pacientes");
  mkdirSync(join(pacientes, PACIENTE), { recursive: true });
  const records = [
    ...curva("2025-03-20", 92, [6, 30], 150, [metrica("sangue_leucocitos", "Leucócitos", 6900, "/mm³")]),
    peso("2025-03-20", 78.5),
    ...curva("2025-03-10", 100, [8, 40], 160),
    peso("2025-03-10", 80),
  ];
  writeFileSync(join(pacientes, PACIENTE, "historico-quorlane.json"), JSON.stringify({ version: 1, records }, null, 2));
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes, reportHeader: CABECALHO }));
}

// The rows of a section of the report once it is drawn and its ratings are
// in (a table being rated is aria-busy); null until then.
const linhasDaSecao = (sessao, titulo) =>
  sessao.executar(
    `const s = [...document.querySelectorAll(".laudo .secao-laudo")].find((s) => s.querySelector("h2").textContent === arguments[0]);
     if (!s || s.querySelector("table[aria-busy=true]")) return null;
     return [...s.querySelectorAll("tbody tr")].map((l) => [...l.children].map((c) => c.textContent));`,
    [titulo],
  );

describe("o laudo da página com uma curva glicêmica de dois dias", () => {
  const janela = janelaParaOsTestes({
    agora: "2025-03-25T10:00:00",
    preparar,
    paciente: PACIENTE,
    // The ratings come late, as on a busy machine: the report is read once they are in.
    argumentos: ["--segurar-resposta=conferir_referencias:1500"],
  });

  test("cada resultado repetido ao lado do seu igual do dia anterior, na tela", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Laudo da consulta");
    const medidas = await esperar(async () => {
      const l = await linhasDaSecao(sessao, "Medidas");
      return l && l.length === 6 ? l : null;
    });
    assert.deepEqual(medidas, [
      ["Peso", "78,5 kg", "80,0 kg 10/03/2025", "-1,5 kg (-1,9 %)"],
      ["Glicose (07:00)", "92 mg/dL", "100 mg/dL 10/03/2025", "-8 mg/dL (-8,0 %)"],
      // Above its own range, marked as in the blood table below.
      ["Glicose (09:00)", "150 mg/dL ↑", "160 mg/dL 10/03/2025", "-10 mg/dL (-6,3 %)"],
      ["Insulina (1ª dosagem)", "6 µUI/mL", "8 µUI/mL 10/03/2025", "-2 µUI/mL (-25,0 %)"],
      ["Insulina (2ª dosagem)", "30 µUI/mL", "40 µUI/mL 10/03/2025", "-10 µUI/mL (-25,0 %)"],
      ["Leucócitos", "6.900 /mm³", "—", "—"],
    ]);
    assert.deepEqual(await esperar(() => linhasDaSecao(sessao, "Exames de sangue (20/03/2025)")), [
      ["Glicose (07:00)", "92 mg/dL", "70 a 99 mg/dL"],
      ["Insulina (1ª dosagem)", "6 µUI/mL", "2 a 25 µUI/mL"],
      ["Insulina (2ª dosagem)", "30 µUI/mL", "—"],
      ["Leucócitos", "6.900 /mm³", "—"],
      // Above the range printed beside it, as the printed report says.
      ["Glicose (09:00)", "150 mg/dL ↑", "até 140 mg/dL"],
    ]);
    // The glucose chart: two points a day, each day's date drawn once.
    const eixos = await esperar(() =>
      sessao.executar(
        `const f = [...document.querySelectorAll(".graficos-do-laudo figure")].find((f) => f.querySelector("figcaption").textContent === "Glicose");
         return f ? [f.querySelectorAll("circle.ponto").length, ...[...f.querySelectorAll("text.eixo")].map((t) => t.textContent)] : null;`,
      ),
    );
    assert.deepEqual(eixos.slice(0, 1), [4]);
    assert.deepEqual(eixos.slice(4), ["10/03", "2025", "20/03", "2025", "mg/dL"]);
    await sessao.executar("document.activeElement.blur(); return true");
    await sessao.executar('document.querySelector(".laudo .identificacao").scrollIntoView(); return true');
    await guardarCaptura(sessao, "curva-glicemica-laudo.png");
  });

  test("no papel, a mesma comparação", async () => {
    const { sessao, registro } = janela;
    const impressao = await guardarImpressao(sessao, registro, "laudo-curva-glicemica", async () =>
      assert.equal(await clicarQuandoHabilitado(sessao, "Imprimir ou salvar PDF"), true),
    );
    // In the order the cells were drawn: a cell that breaks into lines on
    // the page stays in one piece.
    const lido = execFileSync("pdftotext", ["-raw", impressao.arquivo, "-"], { encoding: "utf8" }).replace(/\s+/g, " ");
    for (const esperado of [
      "Glicose (07:00) 92 mg/dL 100 mg/dL 10/03/2025 -8 mg/dL (-8,0 %)",
      // Above its own reference, marked as in the blood table.
      "Glicose (09:00) 150 mg/dL ↑ 160 mg/dL 10/03/2025 -10 mg/dL (-6,3 %)",
      "Insulina (1ª dosagem) 6 µUI/mL 8 µUI/mL 10/03/2025 -2 µUI/mL (-25,0 %)",
      "Insulina (2ª dosagem) 30 µUI/mL 40 µUI/mL 10/03/2025 -10 µUI/mL (-25,0 %)",
      "Leucócitos 6.900 /mm³",
    ])
      assert.ok(lido.includes(esperado), `${esperado}\n${lido}`);
    // Never today's fasting value beside the earlier 120-min one, nor a count with ",0".
    for (const fora of ["100 mg/dL 10/03/2025 -58", "160 mg/dL 10/03/2025 -68", "6.900,0"])
      assert.ok(!lido.includes(fora), fora);
    conferirFimEColunasDoLaudo(impressao, ["Glicose \\(09:00\\)", "Insulina \\(2.? dosagem\\)"]);
  });
});
