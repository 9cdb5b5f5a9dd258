// End-to-end: a new spelling of the patient's name is not another patient,
// and a stored contact is not something typed. The chart note typed for
// "maria souza" stays through "Maria Souza " and "María Souza", and through
// a correction made key by key (a moment of "aria souza" or "Mara souza"
// in the field), without the "Trocou de paciente?" question; another
// patient asks, and "Limpar tudo" starts a new note. In
// Histórico, moving in one step from one
// patient to another, each with a stored contact, asks nothing, and asks
// when something typed and not stored is on screen.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/name_spelling.test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  pastaComPacientes,
  preencher,
  textoDe,
} from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const MARIA = "Maria Souza";
const ANA = "Ana Lima";
const NOTA = "Dor nas pernas ao fim do dia.";

// Two patients, each with a visit and a stored contact.
const prepararPacientes = (dados) =>
  pastaComPacientes(dados, [
    { nome: MARIA, contato: { phone: "(11) 97777-1234", note: "falar com a filha" } },
    { nome: ANA, contato: { phone: "(21) 96666-4321", note: "só de manhã" } },
  ]);

const janela = janelaParaOsTestes({ preparar: prepararPacientes });

// The whole name in the patient field at once, as a pasted name; then the
// patient-change guard has taken it as the patient of the section area
// (which it does only without a question).
async function trocarONome(sessao, nome) {
  await preencher(sessao, ".paciente input", nome);
  const aceito = await esperar(() =>
    sessao.executar('return document.querySelector(".conteudo").dataset.paciente === arguments[0]', [nome.trim()]),
  );
  assert.ok(aceito, `${nome} não foi aceito; pergunta: ${await pergunta(sessao)}`);
}
// The patient's suggestions closed (Esc in the field), for the picture.
async function fecharSugestoes(sessao) {
  await sessao.executar('document.querySelector(".paciente input").focus(); return true');
  await sessao.teclar("Escape");
  await sessao.executar("document.activeElement.blur(); return true");
}
const pergunta = (sessao) => textoDe(sessao, ".troca-de-paciente p");
// The guard took the name now typed as the same patient: no question came.
async function aceitoSemPergunta(sessao, nome) {
  const aceito = await esperar(async () => {
    assert.equal(await pergunta(sessao), null, `pergunta com ${nome}`);
    return sessao.executar('return document.querySelector(".conteudo").dataset.paciente === arguments[0]', [nome]);
  });
  assert.ok(aceito, `${nome} não foi aceito`);
}
const nota = (sessao) => sessao.executar('return document.querySelector(".painel textarea").value');

test("outra grafia do mesmo nome guarda a nota digitada e não pergunta nada", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Prontuário");
  await trocarONome(sessao, "maria souza");
  await sessao.esperarElemento(".painel textarea", 15000);
  await preencher(sessao, ".painel textarea", NOTA);
  for (const grafia of ["Maria Souza ", "María Souza"]) {
    await trocarONome(sessao, grafia);
    assert.equal(await nota(sessao), NOTA, grafia);
    assert.equal(await pergunta(sessao), null, grafia);
  }
  await fecharSugestoes(sessao);
  await guardarCaptura(sessao, "grafia-prontuario.png");
});

test("corrigir o nome tecla a tecla não apaga a nota nem pergunta; outro paciente pergunta, e Limpar tudo limpa", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Prontuário");
  await trocarONome(sessao, "maria souza");
  await preencher(sessao, ".painel textarea", NOTA);
  const campo = await sessao.esperarElemento(".paciente input");

  // Home, Delete, "M": "aria souza" stands in the field for a moment.
  await sessao.clicar(campo);
  await sessao.teclar(["Home", "Delete"]);
  assert.equal(await sessao.executar('return document.querySelector(".paciente input").value'), "aria souza");
  assert.equal(await nota(sessao), NOTA);
  await sessao.teclar("M");
  await sessao.teclar("Escape");
  await sessao.executar("document.activeElement.blur(); return true");
  await aceitoSemPergunta(sessao, "Maria souza");
  assert.equal(await nota(sessao), NOTA);

  // Backspace, then the accent: "Mara souza" for a moment, then "María souza".
  await sessao.clicar(campo);
  await sessao.teclar(["Home", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "Backspace"]);
  assert.equal(await sessao.executar('return document.querySelector(".paciente input").value'), "Mara souza");
  assert.equal(await nota(sessao), NOTA);
  await sessao.teclar("í");
  await sessao.teclar("Escape");
  await sessao.executar("document.activeElement.blur(); return true");
  await aceitoSemPergunta(sessao, "María souza");
  assert.equal(await nota(sessao), NOTA);
  await guardarCaptura(sessao, "grafia-prontuario-tecla-a-tecla.png");

  // Another patient: the note is what the question is about, and stays
  // until it is answered; "Limpar tudo" starts a new note.
  await preencher(sessao, ".paciente input", ANA);
  await sessao.executar("document.activeElement.blur(); return true");
  assert.equal(
    await esperar(() => pergunta(sessao)),
    `O nome mudou de María souza para ${ANA}, e a tela ainda tem dados preenchidos. Se forem de María souza, guardá-los agora iria para a pasta de ${ANA}.`,
  );
  assert.equal(await nota(sessao), NOTA);
  await guardarCaptura(sessao, "grafia-prontuario-outro-paciente.png");
  await sessao.clicarNaPagina('[...document.querySelectorAll(".troca-de-paciente button")].find((b) => b.textContent === "Limpar tudo")');
  assert.equal(await esperar(async () => (await nota(sessao)) === ""), true);
  assert.equal(await pergunta(sessao), null);
  assert.equal(await sessao.executar('return document.querySelector(".conteudo").dataset.paciente'), ANA);
});

test("no Histórico, ir direto a outro paciente com contato guardado não pergunta; algo digitado pergunta", async () => {
  const { sessao } = janela;
  const campos = () =>
    sessao.executar('return [...document.querySelectorAll(".contato-do-paciente input")].map((i) => i.value)');
  await irParaSecao(sessao, "Histórico");
  await trocarONome(sessao, MARIA);
  assert.deepEqual(await esperar(async () => ((await campos())[0] === "(11) 97777-1234" ? campos() : null)), [
    "(11) 97777-1234",
    "falar com a filha",
  ]);
  // In one step to Ana: her own stored contact fills the fields; nothing is asked.
  await trocarONome(sessao, ANA);
  assert.equal(await pergunta(sessao), null);
  assert.deepEqual(await esperar(async () => ((await campos())[0] === "(21) 96666-4321" ? campos() : null)), [
    "(21) 96666-4321",
    "só de manhã",
  ]);
  assert.equal(await pergunta(sessao), null);
  await fecharSugestoes(sessao);
  await sessao.executar('document.querySelector(".contato-do-paciente").scrollIntoView({ block: "center" }); return true');
  await guardarCaptura(sessao, "grafia-historico-sem-pergunta.png");

  // A message typed for Ana and not stored is what the question is about.
  await preencher(sessao, ".contato-do-paciente label:nth-child(2) input", "ligar depois das 14h");
  await preencher(sessao, ".paciente input", MARIA);
  assert.equal(
    await esperar(() => pergunta(sessao)),
    `O nome mudou de ${ANA} para ${MARIA}, e a tela ainda tem dados preenchidos. Se forem de ${ANA}, guardá-los agora iria para a pasta de ${MARIA}.`,
  );
  await guardarCaptura(sessao, "grafia-historico-pergunta.png");
});
