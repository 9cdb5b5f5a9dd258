// The steps the weighing identity window tests share: the patient typed
// with X keys, the section's and the question's buttons, the weighings
// stored for a patient, and the six actions that put a weighing under a
// patient's name, each asking first.
import assert from "node:assert/strict";
import { before } from "node:test";

import { janelaComOCartao } from "./scale_card_window.mjs";
import { guardarCaptura, textoDe, textosDe } from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";
import { TecladoDoX } from "./x_keyboard.mjs";

export const aceito = (sessao) => sessao.executar('return document.querySelector(".conteudo").dataset.paciente');
export const sexo = (sessao) => sessao.executar('return document.querySelector(".sexo input:checked")?.value ?? null');
export const pergunta = (sessao) => textosDe(sessao, ".pergunta h2, .pergunta p, .pergunta button");
// What has the focus: a button by its text, else the element's tag.
export const focado = (sessao) =>
  sessao.executar("const a = document.activeElement; return a?.tagName === 'BUTTON' ? a.textContent : a?.tagName ?? null");
export const semPergunta = (sessao) => esperar(() => sessao.executar('return document.querySelector(".pergunta") === null'));
export const botaoDaSecao = (texto) =>
  `[...document.querySelectorAll(".tanita .acoes button")].find((b) => b.textContent === ${JSON.stringify(texto)})`;
export const botaoDaPergunta = (texto) =>
  `[...document.querySelectorAll(".pergunta button")].find((b) => b.textContent === ${JSON.stringify(texto)})`;
export const pesagemDoCartao = (inicio) =>
  `[...document.querySelectorAll(".exames button")].find((b) => b.textContent.startsWith(${JSON.stringify(inicio)}))`;

export const pesagensGuardadas = async (sessao, nome) =>
  (await sessao.invocar("ler_historico", { nome })).valor.records
    .filter((r) => r.measurement)
    .map((r) => [r.measuredAt, r.measurement.sex, r.details.map((d) => d.value).join()]);

// The name typed key by key in the patient field, and Enter.
export async function digitarONome(sessao, x, nome) {
  await x.teclar("ctrl+k");
  await x.teclar("ctrl+a");
  await x.digitar(nome);
  await x.teclar("Return");
  assert.equal(await esperar(async () => (await aceito(sessao)) === nome), true, `${nome} não foi aceito`);
  await x.teclar("Escape");
}

// What the six actions did: stores, prints, copies and the full-screen view.
export function feitos(janela, nome) {
  const linhas = linhasDoRegistro(janela.registro);
  return {
    impressoes: linhas.filter((l) => l.startsWith("print ")).length,
    copias: linhas.filter((l) => l.startsWith("clipboard ")).length,
    tela: janela.sessao.executar('return document.querySelector(".cortina.tela-cheia") !== null'),
    guardadas: pesagensGuardadas(janela.sessao, nome),
  };
}
export const resolvidos = async (f) => ({ ...f, tela: await f.tela, guardadas: await f.guardadas });

// Each of the six actions asks first, with its own title and button, on
// `duvida`; Cancelar clicked with the X pointer, or Esc (every other
// action), does nothing, and the focus is back where it was: on the button
// pressed, or, for Ctrl+P, where it stood before.
export async function cadaAcaoPergunta(janela, x, nome, duvida, imagem) {
  const { sessao } = janela;
  const antes = await resolvidos(feitos(janela, nome));
  const acoes = [
    ["Guardar no histórico", "Guardar esta pesagem mesmo assim?", `Guardar em ${nome}`],
    ["Imprimir ou salvar PDF", "Imprimir esta pesagem mesmo assim?", `Imprimir para ${nome}`],
    ["ctrl+p", "Imprimir esta pesagem mesmo assim?", `Imprimir para ${nome}`],
    ["Copiar para planilha", "Copiar esta pesagem mesmo assim?", `Copiar para ${nome}`],
    ["Copiar com cabeçalho", "Copiar esta pesagem mesmo assim?", `Copiar para ${nome}`],
    ["Mostrar à paciente", "Mostrar esta pesagem mesmo assim?", `Mostrar para ${nome}`],
  ];
  for (const [i, [acao, titulo, confirmar]] of acoes.entries()) {
    const focoAntes = await focado(sessao);
    if (acao === "ctrl+p") await x.teclar("ctrl+p");
    else await x.clicarAVista(botaoDaSecao(acao));
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), titulo, acao);
    const [, texto, , botao] = await pergunta(sessao);
    assert.equal(texto.startsWith(`Confira o paciente: ${duvida}`), true, `${acao}: ${texto}`);
    assert.equal(botao, confirmar, acao);
    if (acao === "Mostrar à paciente") await guardarCaptura(sessao, imagem);
    if (i % 2 === 0) await x.clicarAVista(botaoDaPergunta("Cancelar"));
    else await x.teclar("Escape");
    assert.equal(await semPergunta(sessao), true, acao);
    assert.equal(
      await esperar(async () => (await focado(sessao)) === (acao === "ctrl+p" ? focoAntes : acao), 2000),
      true,
      `${acao}: o foco ficou em ${await focado(sessao)}`,
    );
  }
  assert.deepEqual(await resolvidos(feitos(janela, nome)), antes);
}

// The window with the card (changed by `mudarCartao`) and `x`, the X
// keyboard and pointer, once the card's report shows.
export function janelaComOTeclado(preparar, mudarCartao) {
  const janela = janelaComOCartao(preparar, [], mudarCartao);
  before(async () => {
    await janela.sessao.esperarElemento(".tanita .laudo h1", 15000);
    janela.x = await TecladoDoX.abrir(janela.sessao);
  });
  return janela;
}
