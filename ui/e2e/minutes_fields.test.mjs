// End-to-end: the recording locks' minutes fields in the settings section,
// typed key by key as a Brazilian types a fraction ("2,5") or as another
// keyboard gives it ("2.5"): the stored lock never changes from such an
// entry, the field says why in Portuguese, and a whole number is stored.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/minutes_fields.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { guardarCaptura, irParaSecao, textoDe } from "./section_session.mjs";
import { ARTEFATOS, BINARIO, Driver, esperar } from "./webdriver.mjs";

const PERGUNTA = ".travas-da-gravacao .campo-de-minutos:nth-child(2) input";
const SILENCIO = ".travas-da-gravacao .campo-de-minutos:nth-child(1) input";

function preparar(dados) {
  const pacientes = join(dados, "Pacientes");
  mkdirSync(pacientes, { recursive: true });
  writeFileSync(
    join(dados, "preferencias.json"),
    JSON.stringify({ patientsFolder: pacientes, transcricao: { maxMinutes: 45, silenceStopMinutes: 10 } }),
  );
}

const espera = (ms) => new Promise((r) => setTimeout(r, ms));
const travas = (dados) => {
  const t = JSON.parse(readFileSync(join(dados, "preferencias.json"), "utf8")).transcricao ?? {};
  return [t.maxMinutes, t.silenceStopMinutes];
};

// Enters the field afresh, selects its text and types over it, key by key.
async function digitarPorCima(sessao, css, texto) {
  await sessao.executar(
    "document.activeElement?.blur(); const i = document.querySelector(arguments[0]); i.focus(); i.select(); return true",
    [css],
  );
  for (const tecla of texto) {
    await sessao.teclar(tecla);
    await espera(120);
  }
}

describe("os minutos das travas da gravação", () => {
  let driver;
  let janela;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    driver = await Driver.iniciar();
    janela = await driver.abrirJanela(BINARIO, { preparar });
    await janela.sessao.aceitarTermo();
    await irParaSecao(janela.sessao, "Configurações");
    await janela.sessao.esperarElemento(PERGUNTA, 10000);
  });
  after(async () => {
    await janela?.sessao.fechar();
    driver?.parar();
  });

  test("2,5 e 2.5 não mexem na trava guardada e o campo diz por quê; 30 é guardado", async () => {
    const { sessao, dados } = janela;
    assert.equal(await esperar(async () => (await sessao.executar("return document.querySelector(arguments[0]).value", [PERGUNTA])) === "45" || null), true);

    for (const texto of ["2,5", "2.5"]) {
      await digitarPorCima(sessao, PERGUNTA, texto);
      assert.equal(await sessao.executar("return document.querySelector(arguments[0]).value", [PERGUNTA]), texto);
      assert.equal(
        await esperar(() => textoDe(sessao, ".travas-da-gravacao .erro-campo")),
        `“${texto}” não é um número inteiro de minutos: a trava continua em 45 minutos.`,
      );
      // Typing passed through "2", stored on the way; the lock is back at 45.
      assert.deepEqual(await esperar(() => (travas(dados)[0] === 45 ? travas(dados) : null), 5000), [45, 10]);
      if (texto === "2,5") await guardarCaptura(sessao, "minutos-2-virgula-5.png");
    }
    // Nothing in English, no rejection of the program anywhere on the page.
    const pagina = await sessao.executar("return document.body.innerText");
    assert.ok(!/invalid|expected|u32/i.test(pagina), pagina);
    assert.deepEqual(
      await sessao.executar('return [...document.querySelectorAll(".conteudo p.avisos:not(.aviso-de-uso)")].map((p) => p.textContent)'),
      [],
    );

    // Leaving the field shows the stored value again, without the message.
    await sessao.executar("document.activeElement.blur(); return true");
    assert.equal(await sessao.executar("return document.querySelector(arguments[0]).value", [PERGUNTA]), "45");

    // A whole number is stored; so is 0, which turns the lock off.
    await digitarPorCima(sessao, PERGUNTA, "30");
    assert.deepEqual(await esperar(() => (travas(dados)[0] === 30 ? travas(dados) : null), 5000), [30, 10]);
    assert.equal(await textoDe(sessao, ".travas-da-gravacao .erro-campo"), null);
    await digitarPorCima(sessao, SILENCIO, "0");
    assert.deepEqual(await esperar(() => (travas(dados)[1] === 0 ? travas(dados) : null), 5000), [30, 0]);

    // A blank field stores nothing.
    await digitarPorCima(sessao, SILENCIO, "\uE003");
    assert.equal(
      await esperar(() => textoDe(sessao, ".travas-da-gravacao .erro-campo")),
      "Sem número, nada muda: a trava continua desligada.",
    );
    assert.deepEqual(travas(dados), [30, 0]);
    await sessao.executar("document.activeElement.blur(); return true");
    await guardarCaptura(sessao, "minutos-guardados.png");
  });
});
