// End-to-end, with keys pressed on the X server: what holds the keyboard is
// what is drawn on top. Maria's note typed in Prontuário, then Ana's name
// over hers: the shortcut help opened meanwhile takes the keys while it
// shows (Tab and Enter close it), and the change-of-patient question that
// comes afterwards (the help closed, the caret back in the name field, once
// Tab settles the name), or while the help shows, is drawn over everything
// and alone takes the keys; the help never opens over it. The program's
// answer on whether the names are one patient is held 3 s, so that the
// question comes after the help opened, in both runs. Maria's note goes only to her
// chart, never to Ana's.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/camadas.test.mjs
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { before, describe, test } from "node:test";

import { CABECALHO } from "./printed_sheets.mjs";
import { guardarCaptura, irParaSecao, janelaParaOsTestes, pastaComPacientes, preencher, textoDe } from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";
import { TecladoDoX } from "./x_keyboard.mjs";

const MARIA = "Maria Souza";
const ANA = "Ana Lima";
const NOTA = "Dor nas pernas ao fim do dia.";

function prepararPacientes(dados) {
  const pasta = pastaComPacientes(dados, [{ nome: MARIA }, { nome: ANA }]);
  // A chart note is stored only with who signs it.
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pasta, reportHeader: CABECALHO }));
}

// What is open, what has the focus, and what the pointer meets at the middle
// of the window (the layer drawn on top).
const ESTADO = `
  const a = document.activeElement;
  const noMeio = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
  return {
    ajuda: document.querySelector("[role=dialog]")?.getAttribute("aria-label") ?? null,
    pergunta: document.querySelector("[role=alertdialog] h2")?.textContent ?? null,
    foco: a?.textContent ?? null,
    noTopo: noMeio?.closest("[role=dialog], [role=alertdialog]")?.querySelector("h2")?.textContent ?? null,
    nome: document.querySelector(".paciente input").value,
  };`;

describe("a ajuda e a pergunta da troca, tecla por tecla no servidor X", () => {
  const janela = janelaParaOsTestes({
    agora: "2026-03-10T15:00:00",
    preparar: prepararPacientes,
    argumentos: ["--segurar-resposta=mesmo_paciente:3000"],
  });
  let teclado;
  const estado = () => janela.sessao.executar(ESTADO);
  const evolucoesDe = (nome) => {
    const arquivo = join(janela.dados, "Pacientes", nome, "prontuario.json");
    return existsSync(arquivo) ? JSON.parse(readFileSync(arquivo, "utf8")).entries.map((e) => e.subjective) : [];
  };
  // Ana's name put over Maria's with the caret in the field, then Ctrl+/.
  async function anaEAjuda() {
    await teclado.teclar("ctrl+k");
    await preencher(janela.sessao, ".paciente input", ANA);
    await teclado.teclar("ctrl+slash");
    assert.equal(await esperar(async () => (await estado()).ajuda === "Atalhos de teclado"), true, JSON.stringify(await estado()));
  }
  const perguntaNoTopo = () =>
    esperar(async () => {
      const e = await estado();
      return e.pergunta === "Trocou de paciente?" && e.noTopo === "Trocou de paciente?" ? e : null;
    }, 15000);

  before(async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Prontuário");
    await preencher(sessao, ".paciente input", MARIA);
    await sessao.executar("document.activeElement.blur(); return true");
    assert.equal(
      await esperar(() => sessao.executar('return document.querySelector(".conteudo").dataset.paciente === arguments[0]', [MARIA])),
      true,
    );
    await sessao.esperarElemento(".painel textarea", 15000);
    await preencher(sessao, ".painel textarea", NOTA);
    teclado = await TecladoDoX.abrir(sessao);
  });

  test("a ajuda aberta antes da pergunta fica com as teclas: Tab e Enter a fecham; a pergunta vem depois, por cima", async () => {
    await anaEAjuda();
    const comAjuda = await estado();
    assert.deepEqual([comAjuda.foco, comAjuda.noTopo, comAjuda.pergunta], ["Fechar", "Atalhos", null]);
    await teclado.teclar("Tab");
    assert.equal((await estado()).foco, "Fechar");
    await teclado.teclar("Return");
    assert.equal(await esperar(async () => (await estado()).ajuda === null), true);
    assert.equal((await estado()).pergunta, null);
    // Back in the name field, the question waits for the name to be settled.
    assert.equal(await janela.sessao.executar('return document.activeElement === document.querySelector(".paciente input")'), true);
    await teclado.teclar("Tab");

    const e = await perguntaNoTopo();
    assert.equal(e.ajuda, null);
    assert.equal(e.foco, `Voltar para ${MARIA}`);
    await teclado.teclar("Escape");
    assert.equal(await esperar(async () => (await estado()).pergunta === null), true);
    assert.equal((await estado()).nome, MARIA);
    assert.equal(await textoDe(janela.sessao, ".painel textarea"), NOTA);
  });

  test("a pergunta que chega com a ajuda aberta toma o lugar dela e as teclas; sobre ela, a ajuda não abre", async () => {
    const { sessao } = janela;
    await anaEAjuda();
    await guardarCaptura(sessao, "camadas-ajuda.png");
    // The program answers 3 s later: the question comes while the help shows.
    const e = await perguntaNoTopo();
    assert.equal(e.ajuda, null, "a ajuda ficou aberta com a pergunta por cima");
    assert.equal(e.foco, `Voltar para ${MARIA}`);
    const vistos = [];
    for (const tecla of ["Tab", "Tab", "Tab", "shift+Tab"]) {
      await teclado.teclar(tecla);
      vistos.push((await estado()).foco);
    }
    assert.deepEqual(vistos, [`Manter os dados na tela para ${ANA}`, "Limpar tudo", `Voltar para ${MARIA}`, "Limpar tudo"]);
    await teclado.teclar("ctrl+slash");
    await teclado.teclar("question");
    const depois = await estado();
    assert.deepEqual([depois.ajuda, depois.pergunta, depois.noTopo], [null, "Trocou de paciente?", "Trocou de paciente?"]);
    // Nor does the key do what the browser would (Ctrl+/ selects the page).
    assert.equal(await janela.sessao.executar("return String(getSelection())"), "");
    await guardarCaptura(sessao, "camadas-pergunta-no-lugar-da-ajuda.png");

    await teclado.teclar("Escape");
    assert.equal(await esperar(async () => (await estado()).pergunta === null), true);
    assert.equal((await estado()).nome, MARIA);
    // Maria's note, stored: in her chart, never in Ana's.
    await sessao.clicarNaPagina('[...document.querySelectorAll(".painel button")].find((b) => b.textContent === "Guardar evolução")');
    assert.equal(await esperar(() => evolucoesDe(MARIA).length === 1), true);
    assert.deepEqual(evolucoesDe(MARIA), [NOTA]);
    assert.deepEqual(evolucoesDe(ANA), []);
  });
});
