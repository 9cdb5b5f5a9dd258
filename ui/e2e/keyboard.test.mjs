// End-to-end: the keyboard as the window really receives it, keys pressed on
// the X server (xdotool) rather than made by WebDriver. The patient field
// takes a suggestion with ↓, ↑ and Enter; an open question ("Remover do
// histórico?", "Trocou de paciente?") keeps every key: Shift+Tab (X's
// ISO_Left_Tab) goes round its buttons, and Ctrl+K, Ctrl+O and Ctrl+, wait
// for the answer; once it is answered they work again.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/keyboard.test.mjs
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";

import {
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  pastaComPacientes,
  preencher,
  textoDe,
  textosDe,
} from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";
import { TecladoDoX } from "./x_keyboard.mjs";

const ROBERTO = "Roberto Alves";
const ROBSON = "Robson Dias";
const MARIA = "Maria Souza";

// What holds the focus and what the window shows around it.
const ESTADO = `
  const a = document.activeElement;
  return {
    foco: a?.textContent ?? null,
    naPergunta: Boolean(a?.closest("[role=alertdialog]")),
    pergunta: document.querySelector("[role=alertdialog] h2")?.textContent ?? null,
    nome: document.querySelector(".paciente input").value,
    secao: document.querySelector(".titulo-secao").textContent,
  };`;

describe("o teclado da janela, tecla por tecla no servidor X", () => {
  const janela = janelaParaOsTestes({
    agora: "2026-03-10T15:00:00",
    preparar: (dados) => pastaComPacientes(dados, [{ nome: ROBERTO }, { nome: ROBSON }, { nome: MARIA }]),
  });
  let teclado;
  before(async () => {
    await irParaSecao(janela.sessao, "Histórico");
    teclado = await TecladoDoX.abrir(janela.sessao);
  });
  const estado = () => janela.sessao.executar(ESTADO);
  const aberturas = () => linhasDoRegistro(janela.registro).filter((l) => l.startsWith("opener "));

  test("no campo do paciente, “Rob”, ↓ ↓ ↑ e Enter levam a sugestão marcada", async () => {
    const { sessao } = janela;
    // Ctrl+K, from the page, puts the caret in the name field.
    await teclado.teclar("ctrl+k");
    assert.equal(await sessao.executar('return document.activeElement === document.querySelector(".paciente input")'), true);
    await teclado.digitar("Rob");
    const nomes = () => textosDe(sessao, ".sugestoes button > span");
    await esperar(async () => (await nomes()).length === 2);
    assert.deepEqual(await nomes(), [ROBERTO, ROBSON]);
    const marcada = () => textoDe(sessao, ".sugestoes .marcada > span");
    const vistas = [];
    for (const tecla of ["Down", "Down", "Up"]) {
      await teclado.teclar(tecla);
      vistas.push(await marcada());
    }
    assert.deepEqual(vistas, [ROBERTO, ROBSON, ROBERTO]);
    assert.equal((await estado()).nome, "Rob");
    await guardarCaptura(sessao, "teclado-sugestao-marcada.png");

    await teclado.teclar("Return");
    assert.equal((await estado()).nome, ROBERTO);
    assert.equal(await textoDe(sessao, ".sugestoes"), null);
    // His history, not an empty one for "Rob".
    assert.equal(
      await esperar(() => sessao.executar('return document.querySelector(".conteudo").dataset.paciente'), 8000),
      ROBERTO,
    );
    assert.equal(await esperar(() => textoDe(sessao, ".colunas-empilhadas > .painel:last-child h2")), `Consultas de ${ROBERTO}`);
    assert.equal(await esperar(() => sessao.executar('return document.querySelectorAll("article.registro").length')), 1);
  });

  // Inside the open question: Shift+Tab eight times goes round its buttons
  // and never to the page; the window's shortcuts wait, and letters typed
  // after Ctrl+K change no name. Answers the focus seen after each Shift+Tab.
  async function tecladoPreso(pergunta, nome, imagem) {
    const vistos = [];
    for (let i = 0; i < 8; i++) {
      await teclado.teclar("shift+Tab");
      const e = await estado();
      assert.equal(e.naPergunta, true, `Shift+Tab ${i + 1} saiu da pergunta: ${JSON.stringify(e)}`);
      vistos.push(e.foco);
    }
    const antes = aberturas().length;
    await teclado.teclar("ctrl+k");
    await teclado.digitar("xy");
    await teclado.teclar("ctrl+o");
    await teclado.teclar("ctrl+comma");
    await teclado.teclar("ctrl+2");
    const depois = await estado();
    assert.deepEqual(
      { ...depois, foco: undefined },
      { foco: undefined, naPergunta: true, pergunta, nome, secao: "Histórico" },
    );
    assert.equal(depois.foco, vistos.at(-1));
    assert.deepEqual(aberturas().slice(antes), []);
    await guardarCaptura(janela.sessao, imagem);
    return vistos;
  }

  // The shortcuts reach the page again once the question is answered.
  async function atalhosDeVolta(nome) {
    const antes = aberturas().length;
    await teclado.teclar("ctrl+o");
    assert.equal(await esperar(() => aberturas().length > antes, 5000), true, "Ctrl+O não abriu a pasta depois da resposta");
    assert.match(aberturas().at(-1), new RegExp(`/${nome}"`));
    await teclado.teclar("ctrl+comma");
    assert.equal(await esperar(async () => (await estado()).secao === "Configurações"), true);
    await irParaSecao(janela.sessao, "Histórico");
  }

  test("na pergunta de remover um registro, o teclado fica na pergunta", async () => {
    const { sessao } = janela;
    await sessao.executar("document.activeElement.blur(); return true");
    await sessao.clicarNaPagina('[...document.querySelectorAll("article.registro button")].find((b) => b.textContent === "Remover")');
    await sessao.esperarElemento(".pergunta");
    assert.equal((await estado()).foco, "Cancelar");
    const vistos = await tecladoPreso("Remover do histórico?", ROBERTO, "teclado-pergunta-remover.png");
    assert.deepEqual(vistos, ["Remover", "Cancelar", "Remover", "Cancelar", "Remover", "Cancelar", "Remover", "Cancelar"]);

    // Esc answers "Cancelar": the record stays.
    await teclado.teclar("Escape");
    assert.equal(await esperar(async () => (await estado()).pergunta === null), true);
    assert.equal(await sessao.executar('return document.querySelectorAll("article.registro").length'), 1);
    await atalhosDeVolta(ROBERTO);
  });

  test("na pergunta da troca de paciente, o teclado fica na pergunta", async () => {
    const { sessao } = janela;
    // A message typed for Roberto and not stored, then another patient's
    // name pasted over his in the field: the question comes once Enter
    // settles the name, and takes the focus from the field.
    await preencher(sessao, '.contato-do-paciente input[placeholder^="falar"]', "ligar à tarde");
    await teclado.teclar("ctrl+k");
    await preencher(sessao, ".paciente input", MARIA);
    await teclado.teclar("Return");
    assert.equal(await esperar(async () => (await estado()).pergunta === "Trocou de paciente?", 8000), true);
    assert.equal((await estado()).foco, `Voltar para ${ROBERTO}`);
    // The focus taken from the name field took its suggestions along.
    assert.equal(await textoDe(sessao, ".sugestoes"), null);
    const vistos = await tecladoPreso("Trocou de paciente?", MARIA, "teclado-pergunta-troca.png");
    const limpar = "Limpar tudo";
    const manter = `Manter os dados na tela para ${MARIA}`;
    const voltar = `Voltar para ${ROBERTO}`;
    assert.deepEqual(vistos, [limpar, manter, voltar, limpar, manter, voltar, limpar, manter]);

    // Esc answers "Voltar": his name back, the message kept.
    await teclado.teclar("Escape");
    assert.equal(await esperar(async () => (await estado()).pergunta === null), true);
    assert.equal((await estado()).nome, ROBERTO);
    assert.equal(
      await sessao.executar('return document.querySelector(".contato-do-paciente input[placeholder^=falar]").value'),
      "ligar à tarde",
    );
    await atalhosDeVolta(ROBERTO);
  });

  test("na Fita métrica, Tab vai de campo em campo (da Cintura ao Quadril); a ajuda de cada um abre com F1 no campo", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Fita métrica");
    // The help buttons are there, beside their fields, once the glossary is in.
    assert.equal(await esperar(() => sessao.executar('return document.querySelectorAll(".grade-campos .botao-ajuda").length === 4')), true);
    const campos = ["Altura", "Pescoço", "Ombros", "Tórax", "Braço", "Cintura", "Quadril", "Coxa", "Panturrilha"];
    const campo = (rotulo) =>
      `[...document.querySelectorAll(".grade-campos input")].find((i) => i.closest("label").firstChild.firstChild.textContent === ${JSON.stringify(rotulo)})`;
    await teclado.clicar(campo("Altura"));
    // Each value typed, then Tab: the next field of the form takes the next value.
    for (const [i, rotulo] of campos.entries()) {
      assert.equal(await sessao.executar(`return document.activeElement === ${campo(rotulo)}`), true, `Tab não chegou em ${rotulo}`);
      await teclado.digitar(String(60 + i));
      if (i < campos.length - 1) await teclado.teclar("Tab");
    }
    assert.deepEqual(
      await textosDeCampos(sessao, campos, campo),
      campos.map((_, i) => String(60 + i)),
    );
    // Shift+Tab (X's ISO_Left_Tab) from Quadril goes back to Cintura's field.
    await teclado.clicar(campo("Quadril"));
    await teclado.teclar("shift+Tab");
    assert.equal(await sessao.executar(`return document.activeElement === ${campo("Cintura")}`), true);
    // F1 in the field opens its help and closes it again; Esc closes it too.
    await teclado.teclar("F1");
    assert.equal(await esperar(() => textoDe(sessao, ".grade-campos .balao-ajuda strong")), "Cintura");
    assert.equal(await sessao.executar(`return document.activeElement === ${campo("Cintura")}`), true);
    await guardarCaptura(sessao, "teclado-fita-ajuda-com-f1.png");
    await teclado.teclar("F1");
    assert.equal(await esperar(() => sessao.executar('return document.querySelector(".balao-ajuda") === null')), true);
    await teclado.teclar("F1");
    assert.ok(await esperar(() => textoDe(sessao, ".grade-campos .balao-ajuda strong")));
    await teclado.teclar("Escape");
    assert.equal(await esperar(() => sessao.executar('return document.querySelector(".balao-ajuda") === null')), true);
  });
});

// What each field, found by its label, holds.
const textosDeCampos = (sessao, rotulos, campo) =>
  sessao.executar(`return [${rotulos.map((r) => `${campo(r)}.value`).join(", ")}]`);
