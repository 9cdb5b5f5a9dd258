// End-to-end: the first start on a fresh data folder with the scale's card
// in. Nothing of the program runs before the terms of use stand accepted:
// until their answer a plain start screen, then the terms alone (no section,
// no card read, no shortcut acting); once accepted, the shell mounts once,
// opens the card on its newest weighing, and the header's sex is left as it
// starts (the card's own pick is no patient's choice). The same
// whichever answer comes first: the terms' answer is held until after the
// card would have opened, and in the other run the card's answers are held
// until after the terms were accepted.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/first_start.test.mjs
import assert from "node:assert/strict";
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { CARTAO_DE_EXEMPLO } from "./scale_card_window.mjs";
import { guardarCaptura, textoDe } from "./section_session.mjs";
import { ARTEFATOS, BINARIO, Driver, esperar, linhasDoRegistro } from "./webdriver.mjs";

// The card's last weighing, a man's.
const MAIS_NOVA = "20/03/2025 09:3078,4 kg";

const comandos = (registro) =>
  linhasDoRegistro(registro)
    .filter((l) => l.startsWith("comando "))
    .map((l) => JSON.parse(l.slice("comando ".length)).nome);

async function primeiraAbertura(t, { nome, seguradas, esperarPor }) {
  mkdirSync(ARTEFATOS, { recursive: true });
  const midia = mkdtempSync(join(tmpdir(), "quorlane-midia-"));
  const cartao = join(midia, "sdb");
  cpSync(CARTAO_DE_EXEMPLO, cartao, { recursive: true });
  const driver = await Driver.iniciar({ QUORLANE_MIDIAS: cartao, QUORLANE_TOOLS_CARTAO: cartao });
  t.after(() => {
    driver.parar();
    rmSync(midia, { recursive: true, force: true });
  });
  const preparar = (dados) => {
    const pacientes = join(dados, "Pacientes");
    mkdirSync(pacientes);
    // A fresh installation: a patients folder, the terms never accepted.
    writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
  };
  const argumentos = ["--registrar-comandos", ...seguradas.map((s) => `--segurar-resposta=${s}`)];
  const { sessao, registro } = await driver.abrirJanela(BINARIO, { preparar, argumentos, esperarPor });
  return { sessao, registro, nome };
}

// From the start screen to the shell, with the checks behind the gate.
async function atravessarOTermo({ sessao, registro, nome }, { inicioVisto }) {
  if (inicioVisto) {
    // The terms' answer is held: the start screen, neither shell nor gate.
    assert.equal(await textoDe(sessao, ".tela-de-inicio"), "Quorlane Tools");
    assert.equal(await sessao.executar('return document.querySelector(".marca, .folha-do-termo, .secoes") === null'), true);
    await guardarCaptura(sessao, `primeira-abertura-${nome}-inicio.png`);
  }
  await sessao.esperarElemento(".folha-do-termo", 30000);
  assert.equal(await textoDe(sessao, ".folha-do-termo h1"), "Antes de começar");
  assert.equal(await sessao.executar('return document.querySelector(".secoes, .conteudo, .tanita") === null'), true);

  // Shortcuts behind the gate do nothing: a call made after them through
  // the page's bridge is logged after anything they would have asked.
  await sessao.teclar("o", { ctrl: true });
  await sessao.teclar("2", { ctrl: true });
  await sessao.teclar("ArrowDown", { ctrl: true });
  await sessao.invocar("aviso_de_uso");
  assert.deepEqual(
    comandos(registro).filter((c) => c !== "aviso_de_uso"),
    [],
    linhasDoRegistro(registro).join("\n"),
  );
  assert.equal(linhasDoRegistro(registro).filter((l) => l.startsWith("opener ")).length, 0);
  await guardarCaptura(sessao, `primeira-abertura-${nome}-termo.png`);

  await sessao.clicarNaPagina('[...document.querySelectorAll(".folha-do-termo .acoes button")].find((b) => b.textContent === "Li e aceito")');
  await sessao.esperarElemento(".marca", 30000);
  const antesDoAceite = comandos(registro).slice(0, comandos(registro).indexOf("aceitar_termo"));
  assert.deepEqual([...new Set(antesDoAceite)], ["aviso_de_uso"], linhasDoRegistro(registro).join("\n"));
}

// The shell after the terms: the card's newest weighing, its report, and
// the header's sex as it starts.
async function abreNaMaisNova({ sessao, registro, nome }) {
  assert.equal(await textoDe(sessao, ".titulo-secao"), "Bioimpedância");
  await sessao.esperarElemento(".tanita .laudo h1", 30000);
  assert.ok(await esperar(async () => (await textoDe(sessao, ".exames button.ativa")) === MAIS_NOVA, 15000));
  assert.equal(
    await esperar(async () => ((await textoDe(sessao, ".identificacao dd:nth-of-type(2)")) === "20/03/2025 09:30" ? true : null), 15000),
    true,
  );
  assert.equal(await sessao.executar('return document.querySelector(".sexo input:checked")?.value ?? null'), "female");
  // The card was read once the shell was there, never before the terms.
  const lista = comandos(registro);
  assert.ok(lista.indexOf("abrir_cartao") > lista.indexOf("aceitar_termo"), lista.join(", "));
  await sessao.executar("document.activeElement?.blur(); return true");
  await guardarCaptura(sessao, `primeira-abertura-${nome}-pagina.png`);
}

test("o termo responde depois que o cartão abriria: tela de início, termo, e o cartão na pesagem mais nova", async (t) => {
  const janela = await primeiraAbertura(t, {
    nome: "termo-por-ultimo",
    seguradas: ["aviso_de_uso:4000"],
    esperarPor: ".tela-de-inicio",
  });
  await atravessarOTermo(janela, { inicioVisto: true });
  await abreNaMaisNova(janela);
});

test("o cartão responde depois do aceite: o mesmo", async (t) => {
  const janela = await primeiraAbertura(t, {
    nome: "cartao-por-ultimo",
    seguradas: ["cartao_inicial:2500", "detectar_cartoes:2500", "abrir_cartao:2500"],
  });
  await atravessarOTermo(janela, { inicioVisto: false });
  await abreNaMaisNova(janela);
});
