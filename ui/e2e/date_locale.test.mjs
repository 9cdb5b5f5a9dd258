// End-to-end: the date fields on a computer whose locale is C. The program
// is started with LANG=C and LC_ALL=C; the page still speaks pt-BR, so a
// date field reads dd/mm/aaaa and its first part is the day.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/date_locale.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { escolherPaciente, guardarCaptura, irParaSecao, preencher } from "./section_session.mjs";
import { ARTEFATOS, BINARIO, Driver } from "./webdriver.mjs";

function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  mkdirSync(join(pacientes, "Ana Lima"), { recursive: true });
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

const espera = (ms) => new Promise((r) => setTimeout(r, ms));

// Focuses the date field at `css` (the caret lands in its first part) and
// types the keys one by one, as a person would.
async function digitarNaData(sessao, css, teclas) {
  await sessao.executar("document.querySelector(arguments[0]).focus(); return true", [css]);
  for (const t of teclas) {
    await sessao.teclar(t);
    await espera(100);
  }
  return sessao.executar("return document.querySelector(arguments[0]).value", [css]);
}

describe("datas num computador com a língua C", () => {
  let driver;
  let janela;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    driver = await Driver.iniciar({ LANG: "C", LC_ALL: "C", LANGUAGE: "" });
    janela = await driver.abrirJanela(BINARIO, { preparar: prepararPacientes });
    await janela.sessao.aceitarTermo();
    await escolherPaciente(janela.sessao, "Ana Lima");
    await janela.sessao.executar("document.activeElement.blur(); return true");
  });
  after(async () => {
    await janela?.sessao.fechar();
    driver?.parar();
  });

  test("a página fala pt-BR e o campo de data começa pelo dia", async () => {
    const { sessao } = janela;
    assert.deepEqual(
      await sessao.executar(
        "return [navigator.language, Intl.DateTimeFormat().resolvedOptions().locale, new Date(2026, 11, 10).toLocaleDateString()]",
      ),
      ["pt-BR", "pt-BR", "10/12/2026"],
    );

    // DEXA's exam day, on 10 December: typing 05 in the first part changes
    // the day, not the month (with month first it would read 2026-05-10).
    await irParaSecao(sessao, "DEXA");
    const dexa = '.dexa input[type="date"]';
    await preencher(sessao, dexa, "2026-12-10");
    assert.equal(await digitarNaData(sessao, dexa, ["0", "5"]), "2026-12-05");
    await preencher(sessao, dexa, "2026-12-10");
    await sessao.executar("document.activeElement.blur(); return true");
    await guardarCaptura(sessao, "datas-dexa-lingua-c.png");

    // The chart note's visit day, the same way.
    await irParaSecao(sessao, "Prontuário");
    const visita = '.painel input[type="date"]';
    await sessao.esperarElemento(visita, 10000);
    await preencher(sessao, visita, "2026-12-10");
    assert.equal(await digitarNaData(sessao, visita, ["2", "8"]), "2026-12-28");
    await preencher(sessao, visita, "2026-12-10");
    await sessao.executar("document.activeElement.blur(); return true");
    await guardarCaptura(sessao, "datas-prontuario-lingua-c.png");
  });
});
