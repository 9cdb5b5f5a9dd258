// End-to-end: a correction made in the same visit is no second consultation.
// A symptom score stored as 8 and corrected to 4 two seconds later, and a
// second tape the same afternoon (waist 84, then 86): Evolução compares
// consultations, each with its last value of the day; the follow-up sheet
// has one column a day; the summary lists the tape once.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/mesma_consulta.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { clicarQuandoHabilitado, guardarCaptura, irParaSecao, janelaParaOsTestes } from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";

const PACIENTE = "Lia Moraes";

const metrica = (key, label, value, unit) => ({ key, label, value, unit });
const registro = (id, kind, measuredAt, metrics, source = null) => ({
  id,
  kind,
  measuredAt,
  note: null,
  source,
  metrics,
  details: [],
});
const sintomas = (quando, dor) =>
  registro(`sintomas-${quando.replace(/[-:]/g, "")}`, "symptoms", quando, [
    metrica("sintoma_dor", "Dor nas pernas (0 a 10)", dor, ""),
  ]);
const fita = (quando, cintura) =>
  registro(`fita-${quando.replace(/[-:]/g, "")}`, "tape", quando, [metrica("fita_cintura", "Cintura", cintura, "cm")]);

function preparar(registros) {
  return (dados) => {
    const pacientes = join(dados, "Pacientes");
    mkdirSync(join(pacientes, PACIENTE), { recursive: true });
    writeFileSync(join(pacientes, PACIENTE, "historico-quorlane.json"), JSON.stringify({ version: 1, records: registros }));
    writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
  };
}

// The day of the visit: the score and its correction, two tapes.
const HOJE = [
  sintomas("2026-12-24T15:00:02", 4),
  sintomas("2026-12-24T15:00:00", 8),
  fita("2026-12-24T16:30:00", 86),
  fita("2026-12-24T14:00:00", 84),
];

const linhasDoPainel = (sessao, titulo) =>
  sessao.executar(
    `const p = [...document.querySelectorAll("section.painel")].find((p) => p.querySelector("h2")?.textContent === arguments[0]);
     return p ? [...p.querySelectorAll("table tbody tr")].map((l) => [...l.children].map((c) => c.textContent)) : null;`,
    [titulo],
  );
const textoDoPainel = (sessao, titulo, css) =>
  sessao.executar(
    `const p = [...document.querySelectorAll("section.painel")].find((p) => p.querySelector("h2")?.textContent === arguments[0]);
     return p?.querySelector(arguments[1])?.textContent ?? null;`,
    [titulo, css],
  );

async function resumoCopiado(sessao, registro) {
  await irParaSecao(sessao, "Laudo da consulta");
  const antes = linhasDoRegistro(registro).filter((l) => l.startsWith("clipboard ")).length;
  assert.ok(await clicarQuandoHabilitado(sessao, "Copiar resumo para o prontuário"));
  const copia = await esperar(() => linhasDoRegistro(registro).filter((l) => l.startsWith("clipboard "))[antes]);
  return JSON.parse(copia.slice("clipboard ".length)).text;
}

describe("a primeira consulta corrigida na hora", () => {
  const janela = janelaParaOsTestes({ agora: "2026-12-24T17:00:00", preparar: preparar(HOJE), paciente: PACIENTE });

  test("a evolução espera a segunda consulta; o resumo lista a fita uma vez", async () => {
    const { sessao, registro } = janela;
    await irParaSecao(sessao, "Histórico");
    assert.equal(
      await esperar(() => textoDoPainel(sessao, "Evolução", "p.pendente")),
      "A evolução aparece a partir da segunda consulta guardada.",
    );
    await guardarCaptura(sessao, "mesma-consulta-evolucao.png");
    const resumo = await resumoCopiado(sessao, registro);
    assert.match(resumo, /\nExames: fita métrica\.\n|\nExames: fita métrica\.$/, resumo);
    assert.match(resumo, /Sintomas nas últimas 4 semanas \(0 a 10\): dor 4\./, resumo);
  });
});

describe("a consulta seguinte", () => {
  const janela = janelaParaOsTestes({
    agora: "2026-12-24T17:00:00",
    preparar: preparar([...HOJE, sintomas("2026-12-10T10:00:00", 6), fita("2026-12-10T10:05:00", 90)]),
    paciente: PACIENTE,
  });

  test("cada consulta com o último valor do dia, na evolução e na ficha", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Histórico");
    const evolucao = await esperar(async () => {
      const l = await linhasDoPainel(sessao, "Evolução");
      return l?.length === 2 ? l : null;
    });
    assert.deepEqual(evolucao, [
      ["Dor nas pernas (0 a 10)", "6", "4", "-2 (-33,3 %)", "2"],
      ["Cintura", "90,0 cm", "86,0 cm", "-4,0 cm (-4,4 %)", "2"],
    ]);
    // The sheet's rows are the body measures and the scores: the score of
    // each day is its last one.
    assert.deepEqual(await linhasDoPainel(sessao, "Ficha de acompanhamento"), [["Dor nas pernas (0 a 10)", "6", "4", "-2"]]);
    await guardarCaptura(sessao, "mesma-consulta-seguinte.png");
  });
});
