// End-to-end: the weighing the clinician picks in Bioimpedância is still
// the one shown after a visit to other sections, and the header's sex
// changes only when the clinician picks a weighing: neither the card's own
// opening on its last weighing (a 172 cm man) nor coming back to the section
// switches a woman to male.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/pesagem_escolhida.test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import { janelaComOCartao } from "./scale_card_window.mjs";
import { escolherPaciente, guardarCaptura, irParaSecao, textoDe } from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const PACIENTE = "Maria Souza";
const DELA = "20/03/2025 09:3078,4 kg";
const DO_HOMEM = "10/01/2025 00:00conferir84,6 kg";

const janela = janelaComOCartao();

const sexo = (sessao) => sessao.executar('return document.querySelector(".sexo input:checked")?.value ?? null');
const escolhida = (sessao) => textoDe(sessao, ".exames button.ativa");
const dataDoLaudo = (sessao) => textoDe(sessao, ".tanita .laudo .identificacao dd:nth-of-type(2)");
const escolher = (sessao, inicio) =>
  sessao.clicarNaPagina(`[...document.querySelectorAll(".exames button")].find((b) => b.textContent.startsWith(${JSON.stringify(inicio)}))`);

test("a pesagem escolhida fica ao voltar à seção, e o sexo só muda com a escolha", async () => {
  const { sessao } = janela;
  await escolherPaciente(sessao, PACIENTE);
  await sessao.esperarElemento(".tanita .laudo h1", 15000);
  // The card opened on its last weighing, a man's; nobody picked it.
  assert.equal(await escolhida(sessao), DO_HOMEM);
  assert.equal(await esperar(async () => (await dataDoLaudo(sessao)) === "10/01/2025 00:00"), true);
  assert.equal(await sexo(sessao), "female");

  // Picking a weighing is what sets the sex: his, then hers.
  await escolher(sessao, "10/01/2025 00:00");
  assert.equal(await esperar(async () => (await sexo(sessao)) === "male"), true);
  await escolher(sessao, "20/03/2025 09:30");
  assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
  assert.equal(await esperar(async () => (await dataDoLaudo(sessao)) === "20/03/2025 09:30"), true);

  // Elsewhere and back, twice: the same weighing, the same sex.
  for (const outra of ["IMC", "Fita métrica"]) {
    await irParaSecao(sessao, outra);
    assert.equal(await sexo(sessao), "female");
    await irParaSecao(sessao, "Bioimpedância");
    await sessao.esperarElemento(".tanita .laudo h1", 15000);
    assert.equal(await esperar(async () => (await dataDoLaudo(sessao)) === "20/03/2025 09:30"), true, outra);
    assert.equal(await escolhida(sessao), DELA);
    // Give a late answer the time to switch anything it would.
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await sexo(sessao), "female");
    assert.equal(await textoDe(sessao, ".tanita .laudo .identificacao dd:nth-of-type(3)"), "Feminino");
  }
  await sessao.executar("document.activeElement.blur(); return true");
  await guardarCaptura(sessao, "pesagem-escolhida-de-volta.png");
});
