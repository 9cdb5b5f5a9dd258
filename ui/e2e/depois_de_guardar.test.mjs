// End-to-end: after a store or a removal, every answer that comes from the
// patient's history is read again. "Guardar conduta" takes "Consulta sem
// conduta escrita" off the checklist, the report's note and the header's
// "Falta hoje" at once, and the printed report has the plan without a note
// saying it has none; "Remover" takes the day off the follow-up sheet, on
// screen and on paper, and off the evolution.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/depois_de_guardar.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { before, describe, test } from "node:test";

import { guardarImpressao } from "./printed_sheets.mjs";
import {
  escolherPaciente,
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  preencher,
  textoDe,
  textosDe,
} from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const PACIENTE = "Ana Lima";
const CONDUTA = "Meia de compressão 20-30 mmHg e drenagem semanal.";
// The header's poll asks every 8 s; a store must not wait for it.
const ANTES_DA_PROXIMA_PERGUNTA_MS = 4000;

const metrica = (key, label, value, unit) => ({ key, label, value, unit });
const registro = (kind, prefixo, dia, hora, metrics) => ({
  id: `${prefixo}-${dia.replaceAll("-", "")}T${hora.replaceAll(":", "")}`,
  kind,
  measuredAt: `${dia}T${hora}`,
  note: null,
  source: null,
  metrics,
  details: [],
});
const pesagem = (dia, peso) => registro("bioimpedance", "bioimpedancia", dia, "10:00:00", [metrica("peso", "Peso", peso, "kg")]);
const fita = (dia, cintura) =>
  registro("tape", "fita", dia, "10:30:00", [metrica("fita_cintura", "Cintura", cintura, "cm")]);

// Today (10/03/2026) a weighing and a tape measure with no plan written;
// 15/09/2025 holds only a tape measure, the record removed below.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  mkdirSync(join(pacientes, PACIENTE), { recursive: true });
  writeFileSync(
    join(pacientes, PACIENTE, "historico-quorlane.json"),
    JSON.stringify({
      version: 1,
      reference: "2025-06-02",
      records: [
        fita("2026-03-10", 78),
        pesagem("2026-03-10", 70.0),
        pesagem("2025-12-01", 71.0),
        fita("2025-09-15", 80),
        pesagem("2025-06-02", 72.5),
      ],
    }),
  );
  writeFileSync(
    join(dados, "preferencias.json"),
    JSON.stringify({
      patientsFolder: pacientes,
      reportHeader: { clinician: "Dra. Helena Prado", credential: "CRM-SP 123456", clinic: "Clínica Prado", address: "", contact: "" },
    }),
  );
}

const itensDaConferencia = (sessao) => textosDe(sessao, ".conferencia li strong");
const notaDoLaudo = (sessao) =>
  sessao.executar('const n = document.querySelectorAll(".laudo .nota-laudo"); return n.length > 1 ? n[0].textContent : null');

describe("depois de guardar ou remover, o que vem do histórico é lido de novo", () => {
  const janela = janelaParaOsTestes({ agora: "2026-03-10T15:00:00", preparar: prepararPacientes });
  before(async () => {
    await irParaSecao(janela.sessao, "Laudo da consulta");
    await escolherPaciente(janela.sessao, PACIENTE);
    await janela.sessao.esperarElemento(".laudo .secao-laudo", 20000);
  });

  test("“Guardar conduta”: a lista, a nota e o “Falta hoje” mudam já, e o laudo impresso não se contradiz", async () => {
    const { sessao, registro, dados } = janela;
    // Waited for until it holds the item: a list drawn before the patient's
    // checklist arrived is no answer yet.
    const semConduta = async () => ((await itensDaConferencia(sessao)) ?? []).includes("Consulta sem conduta escrita") || null;
    assert.equal(await esperar(semConduta), true);
    assert.match(await esperar(() => notaDoLaudo(sessao)), /^Este laudo não traz .*a conduta/);
    assert.match(await esperar(() => textoDe(sessao, ".falta-hoje")), /conduta escrita/);
    await sessao.executar("document.activeElement.blur(); return true");
    await guardarCaptura(sessao, "depois-de-guardar-laudo-antes.png");

    await preencher(sessao, ".conduta textarea", CONDUTA);
    await sessao.clicarNaPagina('[...document.querySelectorAll(".conduta button")].find((b) => b.textContent === "Guardar conduta" && !b.disabled)');
    const guardado = await esperar(() => {
      const h = JSON.parse(readFileSync(join(dados, "Pacientes", PACIENTE, "historico-quorlane.json"), "utf8"));
      return h.plans?.["2026-03-10"] === CONDUTA;
    });
    assert.equal(guardado, true);

    const conferencia = await esperar(async () => {
      const itens = await itensDaConferencia(sessao);
      return itens.includes("Consulta sem conduta escrita") ? null : itens;
    }, ANTES_DA_PROXIMA_PERGUNTA_MS);
    assert.ok(conferencia, "a lista de antes de imprimir ainda pede a conduta");
    assert.equal(
      await esperar(async () => !/a conduta/.test((await notaDoLaudo(sessao)) ?? ""), ANTES_DA_PROXIMA_PERGUNTA_MS),
      true,
      await notaDoLaudo(sessao),
    );
    assert.equal(
      await esperar(async () => !/conduta/.test((await textoDe(sessao, ".falta-hoje")) ?? ""), ANTES_DA_PROXIMA_PERGUNTA_MS),
      true,
      await textoDe(sessao, ".falta-hoje"),
    );
    const secoes = await textosDe(sessao, ".laudo .secao-laudo h2");
    assert.ok(secoes.includes("Conduta"), JSON.stringify(secoes));
    await sessao.executar("document.activeElement.blur(); return true");
    await guardarCaptura(sessao, "depois-de-guardar-laudo.png");
    // The report's plan and, under it, a note that no longer says it has none.
    await sessao.executar(
      `[...document.querySelectorAll(".laudo .secao-laudo")].find((s) => s.querySelector("h2").textContent === "Conduta").scrollIntoView();
       return true;`,
    );
    await guardarCaptura(sessao, "depois-de-guardar-laudo-conduta.png");

    const imprimir = '[...document.querySelectorAll("button")].find((b) => b.textContent === "Imprimir ou salvar PDF" && !b.disabled)';
    const { paginas } = await guardarImpressao(sessao, registro, "laudo-depois-da-conduta", () => sessao.clicarNaPagina(imprimir));
    const papel = paginas.join("\n").replace(/\s+/g, " ");
    for (const esperado of ["Laudo da consulta", PACIENTE, "10/03/2026", "CONDUTA", "Meia de compressão 20-30 mmHg", "a responsabilidade"])
      assert.ok(papel.includes(esperado), `${esperado} não está no laudo impresso:\n${papel}`);
    assert.doesNotMatch(papel, /não traz [^.]*a conduta/);
    assert.doesNotMatch(papel, /Consulta sem conduta escrita|Antes de imprimir|Guardar conduta/);
  });

  test("“Remover”: o dia sai da folha de acompanhamento, na tela e no papel, e da evolução", async () => {
    const { sessao, registro } = janela;
    await irParaSecao(sessao, "Histórico");
    const diasDaFolha = () => textosDe(sessao, "article.laudo thead th");
    assert.deepEqual(
      await esperar(async () => {
        const d = await diasDaFolha();
        return d.length > 0 ? d : null;
      }),
      ["Medida", "02/06/25", "15/09/25", "01/12/25", "10/03/26", "Variação"],
    );
    const abas = () => textosDe(sessao, ".abas-medidas button");
    assert.deepEqual(await esperar(async () => ((await abas()).length ? abas() : null)), ["Peso", "Cintura"]);

    // The tape measure of 15/09/2025 is that day's only record.
    await sessao.clicarNaPagina(
      `[...document.querySelectorAll("article.registro")]
         .find((a) => a.querySelector("strong").textContent === "Fita métrica" && a.textContent.includes("15/09/2025"))
         ?.querySelector(".acoes button:last-child")`,
    );
    // The removal asks first; this one goes.
    await sessao.clicarNaPagina(
      `[...document.querySelectorAll("[role=alertdialog] button")].find((b) => b.textContent === "Remover")`,
    );
    const depois = await esperar(async () => {
      const d = await diasDaFolha();
      return d.includes("15/09/25") ? null : d;
    }, ANTES_DA_PROXIMA_PERGUNTA_MS);
    assert.deepEqual(depois, ["Medida", "02/06/25", "01/12/25", "10/03/26", "Variação"]);
    // Cintura is left with one point: no evolution of it any more.
    assert.deepEqual(await esperar(async () => ((await abas()).includes("Cintura") ? null : abas())), ["Peso"]);
    assert.equal(await sessao.executar('return document.querySelectorAll("article.registro").length'), 4);
    await sessao.executar('document.querySelector("article.laudo").scrollIntoView(); return true');
    await guardarCaptura(sessao, "depois-de-remover-folha.png");

    const imprimir = '[...document.querySelectorAll("button")].find((b) => b.textContent === "Imprimir folha" && !b.disabled)';
    const { paginas, landscape } = await guardarImpressao(sessao, registro, "historico-folha-depois-de-remover", () => sessao.clicarNaPagina(imprimir));
    assert.equal(landscape, true);
    const papel = paginas.join("\n");
    for (const esperado of ["Ficha de acompanhamento", PACIENTE, "02/06/25", "01/12/25", "10/03/26", "Variação"])
      assert.ok(papel.includes(esperado), `${esperado} não está na folha:\n${papel}`);
    assert.ok(!papel.includes("15/09/25"), `o dia removido saiu na folha:\n${papel}`);
    assert.ok(!papel.includes("80,0"), `a medida removida saiu na folha:\n${papel}`);
  });
});
