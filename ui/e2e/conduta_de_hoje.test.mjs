// End-to-end: a plan typed a week after a visit, in the real window. Νίκος
// was seen on 25/12/2026, his plan stored (and printed); today, 01/01/2027,
// nothing of his is stored yet and "Laudo da consulta" opens on that visit.
// The plan typed there is today's: the question shows both, and the answer
// it starts from stores it for today, his 25/12 plan kept; today's tab then
// holds it, and today's handout prints it. His 25/12 plan is replaced only
// through the question that shows both. The recall list counts with the
// return each plan names: 3 months or 8 weeks where the plan says so, not
// the clinic's 6, and no call after a discharge; the day it names is the
// day the handout printed.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/conduta_de_hoje.test.mjs
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { guardarPdfFeito } from "./printed_sheets.mjs";
import {
  clicarNoBotao,
  clicarQuandoHabilitado,
  fitaGuardada,
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  preencher,
  textoDe,
  textosDe,
} from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const NIKOS = "Νίκος Παπαδάκης";
const DO_DIA_25 = "Meia de compressão 20-30 mmHg. Retorno em 3 meses.";
const DE_HOJE = "Drenagem linfática semanal. Retorno em 2 meses.";

// [name, the visit's day, its plan]: the recall list's patients.
const VISITAS = [
  [NIKOS, "2026-12-25", DO_DIA_25],
  ["Marta Campos", "2026-10-15", "Meia de compressão. Retorno em 3 meses."],
  ["Lia Torres", "2026-11-10", "Controle em 8 semanas."],
  ["Rosa Dias", "2025-06-01", "Alta do acompanhamento."],
  ["Vera Lopes", "2026-10-15", null],
];

function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  for (const [nome, dia, plano] of VISITAS) {
    mkdirSync(join(pacientes, nome), { recursive: true });
    writeFileSync(
      join(pacientes, nome, "historico-quorlane.json"),
      JSON.stringify({ version: 1, ...(plano ? { plans: { [dia]: plano } } : {}), records: [fitaGuardada(dia, 84)] }),
    );
  }
  writeFileSync(
    join(dados, "preferencias.json"),
    JSON.stringify({
      patientsFolder: pacientes,
      followUpMonths: 6,
      reportHeader: { clinician: "Dra. Helena Prado", credential: "CRM-SP 123456", clinic: "Clínica Prado", address: "", contact: "" },
    }),
  );
}

describe("a conduta digitada uma semana depois da consulta", () => {
  const janela = janelaParaOsTestes({ agora: "2027-01-01T11:00:00", preparar: prepararPacientes, paciente: NIKOS });
  const pasta = (nome = NIKOS) => join(janela.dados, "Pacientes", nome);
  const planos = () => JSON.parse(readFileSync(join(pasta(), "historico-quorlane.json"), "utf8")).plans;
  const campo = () => janela.sessao.executar('return document.querySelector(".conduta textarea")?.value ?? null');
  const pergunta = () =>
    janela.sessao.executar(
      `const d = document.querySelector(".pergunta");
       return d && { titulo: d.querySelector("h2").textContent,
                     linhas: [...d.querySelectorAll(".linha-da-pergunta")].map((l) => l.textContent),
                     botoes: [...d.querySelectorAll("button")].map((b) => b.textContent) };`,
    );
  const semPergunta = () => esperar(() => janela.sessao.executar('return document.querySelector(".pergunta") === null'));
  const abas = () => textosDe(janela.sessao, ".dias-da-consulta button");
  // The handout of the tab shown, made now: its text, its pages drawn.
  async function folha(dia, nome) {
    const caminho = join(pasta(), `Orientacoes ${dia}.pdf`);
    assert.equal(await clicarQuandoHabilitado(janela.sessao, "Folha da paciente"), true);
    assert.equal(await esperar(() => existsSync(caminho)), true, caminho);
    assert.equal(await textoDe(janela.sessao, ".pergunta"), null, "perguntou sem motivo");
    return guardarPdfFeito(caminho, nome).texto;
  }

  test("guardada para hoje depois de uma pergunta que mostra as duas; a de 25/12 fica, e a folha de hoje a leva", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Laudo da consulta");
    assert.equal(await esperar(async () => (await campo()) === DO_DIA_25), true);
    assert.deepEqual(await abas(), ["25/12/2026"]);
    assert.equal(
      await textoDe(sessao, ".conduta-de-hoje"),
      "Nada guardado hoje (01/01/2027) ainda: uma conduta nova guardada aqui fica como a de hoje, e a consulta de 25/12/2026 fica com a sua.",
    );
    await preencher(sessao, ".conduta textarea", DE_HOJE);
    assert.equal(await clicarQuandoHabilitado(sessao, "Guardar conduta"), true);
    assert.deepEqual(await esperar(pergunta), {
      titulo: "Guardar como a conduta de hoje?",
      linhas: [`Guardada na consulta de 25/12/2026: “${DO_DIA_25}”`, `Digitada agora: “${DE_HOJE}”`],
      botoes: ["Guardar como a conduta de hoje (01/01/2027)", "Substituir a de 25/12/2026", "Cancelar"],
    });
    await guardarCaptura(sessao, "conduta-de-hoje-pergunta.png");
    // Cancelled, nothing changes.
    assert.equal(await clicarNoBotao(sessao, "Cancelar"), true);
    await semPergunta();
    assert.deepEqual(planos(), { "2026-12-25": DO_DIA_25 });
    assert.equal(await campo(), DE_HOJE);

    assert.equal(await clicarQuandoHabilitado(sessao, "Guardar conduta"), true);
    assert.equal((await esperar(pergunta)).titulo, "Guardar como a conduta de hoje?");
    assert.equal(await clicarNoBotao(sessao, "Guardar como a conduta de hoje (01/01/2027)"), true);
    await semPergunta();
    assert.equal(await esperar(async () => (await abas()).length === 2), true);
    assert.deepEqual(planos(), { "2026-12-25": DO_DIA_25, "2027-01-01": DE_HOJE });
    assert.deepEqual(await abas(), ["01/01/2027", "25/12/2026"]);
    assert.equal(await textoDe(sessao, ".dias-da-consulta .ativa"), "01/01/2027");
    assert.equal(await campo(), DE_HOJE);
    assert.equal(await textoDe(sessao, ".conduta-de-hoje"), null);
    await sessao.executar("document.activeElement.blur(); return true");
    await guardarCaptura(sessao, "conduta-de-hoje-guardada.png");
    let papel = await folha("2027-01-01", "folha-conduta-de-hoje");
    // Helvetica draws his name in Latin letters.
    assert.ok(papel.includes("Níkos Papadákis · 01/01/2027"), papel);
    assert.ok(papel.includes(`O que combinamos hoje ${DE_HOJE}`), papel);
    assert.ok(papel.includes("Seu retorno Voltar em 01/03/2027 — 2 meses a partir de hoje."), papel);

    // The visit's own plan, and its handout, as they were.
    assert.equal(await clicarNoBotao(sessao, "25/12/2026"), true);
    assert.equal(await esperar(async () => (await campo()) === DO_DIA_25), true);
    papel = await folha("2026-12-25", "folha-conduta-da-consulta-anterior");
    assert.ok(papel.includes(`O que combinamos hoje ${DO_DIA_25}`), papel);
    assert.ok(papel.includes("Seu retorno Voltar em 25/03/2027 — 3 meses a partir de hoje."), papel);
  });

  test("a conduta de 25/12 só é substituída depois da pergunta que mostra as duas", async () => {
    const { sessao } = janela;
    const nova = "Meia de compressão 20-30 mmHg. Retorno em 4 meses.";
    assert.equal(await textoDe(sessao, ".dias-da-consulta .ativa"), "25/12/2026");
    await preencher(sessao, ".conduta textarea", nova);
    assert.equal(await clicarQuandoHabilitado(sessao, "Guardar conduta"), true);
    // Today has its plan already: replacing is the only way on.
    assert.deepEqual(await esperar(pergunta), {
      titulo: "Substituir a conduta da consulta de 25/12/2026?",
      linhas: [`Guardada na consulta de 25/12/2026: “${DO_DIA_25}”`, `Digitada agora: “${nova}”`],
      botoes: ["Substituir a de 25/12/2026", "Cancelar"],
    });
    await guardarCaptura(sessao, "conduta-substituir-pergunta.png");
    // Enter out of habit answers the focused Cancelar.
    assert.equal(await sessao.executar("return document.activeElement.textContent"), "Cancelar");
    await sessao.teclar("Enter");
    await semPergunta();
    assert.deepEqual(planos(), { "2026-12-25": DO_DIA_25, "2027-01-01": DE_HOJE });

    assert.equal(await clicarQuandoHabilitado(sessao, "Guardar conduta"), true);
    assert.equal((await esperar(pergunta)).titulo, "Substituir a conduta da consulta de 25/12/2026?");
    assert.equal(await clicarNoBotao(sessao, "Substituir a de 25/12/2026"), true);
    await semPergunta();
    assert.equal(await esperar(() => planos()["2026-12-25"] === nova), true);
    assert.deepEqual(planos(), { "2026-12-25": nova, "2027-01-01": DE_HOJE });
    assert.equal(await textoDe(sessao, ".dias-da-consulta .ativa"), "25/12/2026");
  });

  test("os retornos contam com o retorno de cada conduta, e a data é a da folha", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Retornos");
    const linhas = await esperar(async () => {
      const l = await sessao.executar(
        `return [...document.querySelectorAll("article.laudo tbody tr")].map((tr) =>
           [tr.cells[0].textContent, tr.cells[2].textContent, tr.cells[3].textContent, tr.cells[4].textContent]);`,
      );
      return l.length > 0 ? l : null;
    });
    // Lia's 8 weeks and Marta's 3 months fall due this month; under the
    // clinic's 6 months neither would. Rosa was discharged; Vera's plan names
    // no return, and her 6 months are far; Νίκος's plan of today counts from today.
    assert.deepEqual(linhas, [
      ["Lia Torres", "10/11/2026", "05/01/2027", "vence em 4 dias"],
      ["Marta Campos", "15/10/2026", "15/01/2027", "vence em 14 dias"],
    ]);
    await guardarCaptura(sessao, "retornos-pela-conduta.png");

    // Marta's handout named that same day.
    await irParaSecao(sessao, "Laudo da consulta");
    await preencher(sessao, ".paciente input", "Marta Campos");
    await sessao.executar('document.querySelector(".paciente input").focus(); return true');
    await sessao.teclar("Escape");
    await sessao.executar("document.activeElement.blur(); return true");
    assert.equal(
      await esperar(async () => (await campo()) === "Meia de compressão. Retorno em 3 meses."),
      true,
    );
    const caminho = join(pasta("Marta Campos"), "Orientacoes 2026-10-15.pdf");
    assert.equal(await clicarQuandoHabilitado(sessao, "Folha da paciente"), true);
    assert.equal(await esperar(() => existsSync(caminho)), true);
    const papel = guardarPdfFeito(caminho, "folha-retorno-de-marta").texto;
    assert.ok(papel.includes("Seu retorno Voltar em 15/01/2027 — 3 meses a partir de hoje."), papel);
  });
});
