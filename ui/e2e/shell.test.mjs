// End-to-end: the page's shell in the real window: the terms of use on a
// fresh data folder, the section bar and its shortcuts, the patient header.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/shell.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { ARTEFATOS, BINARIO, Driver, esperar, linhasDoRegistro } from "./webdriver.mjs";

// Ana Lima's folder has two files still only in the cloud.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  mkdirSync(join(pacientes, "Ana Lima"), { recursive: true });
  mkdirSync(join(pacientes, "Bruno Reis"), { recursive: true });
  for (const f of [".foto 1.jpg.icloud", ".exame.pdf.icloud"]) writeFileSync(join(pacientes, "Ana Lima", f), "");
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

const titulo = (sessao) => sessao.executar('return document.querySelector(".titulo-secao").textContent');
const ajudaAberta = (sessao) => sessao.executar('return document.querySelector(".ajuda-atalhos") !== null');
const recado = (sessao) => sessao.executar('return document.querySelector(".recado")?.textContent ?? null');
const botaoDaPasta = (sessao) =>
  sessao.executar(
    `return [...document.querySelectorAll(".paciente button.secundario")].map((b) => b.textContent)
       .find((t) => t.startsWith("Abrir pasta")) ?? null`,
  );

test("uma pasta de dados nova mostra o termo; aceito, a página aparece", async () => {
  const driver = await Driver.iniciar();
  try {
    const { sessao } = await driver.abrirJanela(BINARIO);
    assert.equal(await sessao.texto(await sessao.esperarElemento(".cortina.termo h1")), "Antes de começar");
    assert.equal(
      await sessao.executar('return document.querySelector(".secoes") === null && document.querySelector(".folha-do-termo p").textContent.length > 0'),
      true,
    );
    assert.equal((await sessao.invocar("aviso_de_uso")).valor.accepted, false);
    await sessao.aceitarTermo();
    assert.equal(await titulo(sessao), "Bioimpedância");
    assert.equal((await sessao.invocar("aviso_de_uso")).valor.accepted, true);
    await sessao.fechar();
  } finally {
    driver.parar();
  }
});

describe("a página com uma pasta de pacientes", () => {
  let driver;
  let janela;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    driver = await Driver.iniciar();
    janela = await driver.abrirJanela(BINARIO, { preparar: prepararPacientes });
    await janela.sessao.aceitarTermo();
  });
  after(async () => {
    await janela?.sessao.fechar();
    driver?.parar();
  });

  test("os atalhos do teclado", async () => {
    const { sessao, registro, dados } = janela;
    await sessao.executar("document.activeElement.blur(); return true");
    const casos = [
      ["1", "Bioimpedância"],
      ["2", "Histórico"],
      ["3", "Ficha clínica"],
      ["4", "Laudo da consulta"],
      ["5", "Prontuário"],
      ["6", "Evorix"],
      ["7", "IMC"],
      ["8", "Fita métrica"],
      ["9", "Volume de perna"],
      ["ArrowDown", "DEXA"],
      [",", "Configurações"],
      ["ArrowDown", "Bioimpedância"],
      ["ArrowUp", "Configurações"],
      ["ArrowUp", "Retornos"],
    ];
    for (const [tecla, esperado] of casos) {
      await sessao.teclar(tecla, { ctrl: true });
      assert.deepEqual([tecla, await esperar(async () => ((await titulo(sessao)) === esperado ? esperado : null))], [tecla, esperado]);
    }

    await sessao.teclar("/", { ctrl: true });
    assert.equal(await esperar(() => ajudaAberta(sessao)), true);
    assert.deepEqual((await sessao.textos(".ajuda-atalhos dt")).slice(0, 2), ["Ctrl+1 … Ctrl+9", "Ctrl+↓ / Ctrl+↑"]);
    await sessao.teclar("Escape");
    assert.equal(await esperar(async () => !(await ajudaAberta(sessao))), true);
    await sessao.teclar("?");
    assert.equal(await esperar(() => ajudaAberta(sessao)), true);
    await sessao.teclar("Escape");
    assert.equal(await esperar(async () => !(await ajudaAberta(sessao))), true);

    // Ctrl+K goes to the name, where "?" is typed, not a shortcut.
    await sessao.teclar("k", { ctrl: true });
    assert.equal(
      await esperar(() => sessao.executar('return document.activeElement === document.querySelector(".paciente input")')),
      true,
    );
    await sessao.teclar("?");
    assert.equal(await esperar(() => sessao.executar('return document.querySelector(".paciente input").value')), "?");
    assert.equal(await ajudaAberta(sessao), false);
    await sessao.teclar("\uE003"); // Backspace
    assert.equal(
      await esperar(async () => ((await botaoDaPasta(sessao)) === "Abrir pasta de pacientes" ? true : null)),
      true,
    );

    // Ctrl+O with a blank name opens the patients folder.
    await sessao.teclar("o", { ctrl: true });
    const abertura = `opener ${JSON.stringify({ path: join(dados, "Pacientes") })}`;
    assert.ok(await esperar(() => linhasDoRegistro(registro).includes(abertura)), linhasDoRegistro(registro).join("\n"));

    // Ctrl+P on a section without a document prints nothing.
    // The notice lasts 3 s: an observer keeps what showed, however slow the polling.
    await sessao.executar(
      `window.__recados = [];
       new MutationObserver(() => {
         const r = document.querySelector(".recado");
         if (r) window.__recados.push(r.textContent);
       }).observe(document.body, { childList: true, subtree: true });
       return true;`,
    );
    await sessao.teclar("p", { ctrl: true });
    assert.equal(
      await esperar(() => sessao.executar("return window.__recados[0] ?? null")),
      "Esta seção não tem laudo para imprimir.",
    );
    assert.equal(await esperar(async () => (await recado(sessao)) === null), true);
    assert.equal(linhasDoRegistro(registro).filter((l) => l.startsWith("print ")).length, 0);
  });

  test("um paciente com arquivos ainda na nuvem, nos temas claro e escuro", async () => {
    const { sessao } = janela;
    await sessao.teclar("1", { ctrl: true });
    await sessao.digitar(await sessao.esperarElemento(".paciente input"), "Ana Lima");
    assert.equal(await esperar(async () => ((await botaoDaPasta(sessao)) === "Abrir pasta" ? "Abrir pasta" : null)), "Abrir pasta");
    const nota = await esperar(() => sessao.executar('return document.querySelector(".nota.baixando")?.textContent ?? null'));
    assert.equal(nota, "Baixando 2 arquivos da nuvem…");
    // The suggestions close on Escape, so that the screenshot shows the shell.
    await sessao.teclar("Escape");
    await sessao.executar("document.activeElement.blur(); return true");
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "shell-claro.png"), await sessao.captura());
  });
});

test("a página no tema escuro", async () => {
  const driver = await Driver.iniciar({ GTK_THEME: "Adwaita:dark" });
  try {
    const { sessao } = await driver.abrirJanela(BINARIO, { preparar: prepararPacientes });
    await sessao.aceitarTermo();
    assert.equal(await sessao.executar('return matchMedia("(prefers-color-scheme: dark)").matches'), true);
    await sessao.digitar(await sessao.esperarElemento(".paciente input"), "Ana Lima");
    await esperar(() => sessao.executar('return document.querySelector(".nota.baixando") !== null'));
    await sessao.teclar("Escape");
    await sessao.executar("document.activeElement.blur(); return true");
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "shell-escuro.png"), await sessao.captura());
    await sessao.fechar();
  } finally {
    driver.parar();
  }
});
