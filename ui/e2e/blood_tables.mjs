// The blood tables of the window, as the window tests read them: the
// reading's, the follow-up table and the consultation report's, each once
// its ratings are in; and the summary the report copies into the chart.
import assert from "node:assert/strict";

import { clicarQuandoHabilitado } from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";

// [selector, the column of the value]; the follow-up table's is its newest
// collection's.
export const LEITURA = [".painel:not(.largo) table.segmentos", 1];
export const ACOMPANHAMENTO = ["table.acompanhamento", -1];
export const LAUDO_SANGUE = [".laudo table.sangue-do-laudo", 1];

// Waits for the table to hold its ratings for the sex chosen now, then
// answers its rows as [label, value cell, whether marked].
export async function linhasConferidas(sessao, [tabela, coluna]) {
  return esperar(() =>
    sessao.executar(
      `const t = document.querySelector(arguments[0]);
       if (!t || t.getAttribute("aria-busy") !== "false") return null;
       return [...t.querySelectorAll("tbody tr")].map((tr) => {
         const c = tr.children[arguments[1] < 0 ? tr.children.length - 1 : arguments[1]];
         return [tr.children[0].firstChild?.textContent ?? "", c.textContent, c.className.includes("fora-da-faixa")];
       });`,
      [tabela, coluna],
    ),
  );
}

// The report's "Medidas" rows as [label, value cell, whether marked], once
// its blood results hold their marks (the table is busy until then).
export async function medidasConferidas(sessao) {
  return esperar(() =>
    sessao.executar(
      `const s = [...document.querySelectorAll(".laudo .secao-laudo")].find((s) => s.querySelector("h2")?.textContent === "Medidas");
       const t = s?.querySelector("table");
       if (!t || t.getAttribute("aria-busy") !== "false") return null;
       return [...t.querySelectorAll("tbody tr")].map((tr) =>
         [tr.children[0].textContent, tr.children[1].textContent, tr.children[1].className.includes("fora-da-faixa")]);`,
    ),
  );
}

// The summary "Copiar resumo para o prontuário" copies, whole.
export async function resumoCopiado(sessao, registro) {
  const antes = linhasDoRegistro(registro).length;
  assert.equal(await clicarQuandoHabilitado(sessao, "Copiar resumo para o prontuário"), true);
  const copia = await esperar(() =>
    linhasDoRegistro(registro)
      .slice(antes)
      .find((l) => l.startsWith("clipboard ")),
  );
  return JSON.parse(copia.slice("clipboard ".length)).text;
}

// Its blood line.
export async function resumoDoSangueCopiado(sessao, registro) {
  const texto = await resumoCopiado(sessao, registro);
  return texto.slice(texto.indexOf("Exames de sangue"));
}
