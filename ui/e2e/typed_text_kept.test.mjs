// End-to-end: what was typed for the patient outlives a change of section.
// The chart note, the consultation report's plan and the tape measures come
// back when their sections are opened again; Ctrl+↓ inside the note stays
// with the text; another name asks about them even where none of them
// shows; "Levar ao prontuário" adds the transcript's draft to the note typed
// by hand; storing the note empties it; "Limpar tudo" for another patient
// takes everything away.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/typed_text_kept.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { preferenciasComModeloLocal, ServidorDeModelo } from "./fake_llm.mjs";
import { CABECALHO } from "./printed_sheets.mjs";
import { guardarCaptura, irParaSecao, pastaComPacientes, preencher, textoDe } from "./section_session.mjs";
import { escreverCatalogoDosModelos, gerarModelosDeFala, instalarModelosDeFala } from "./speech_models.mjs";
import { ARTEFATOS, BINARIO, Driver, esperar } from "./webdriver.mjs";

const MARIA = "Maria Souza";
const ANA = "Ana Lima";
const NOTA = "Dor nas pernas ao fim do dia.";
const PLANO = "Meias de compressão durante o dia.";

const janela = {};
let driver;
let servidor;
let modelos;
before(async () => {
  mkdirSync(ARTEFATOS, { recursive: true });
  modelos = mkdtempSync(join(tmpdir(), "quorlane-modelos-"));
  const catalogo = escreverCatalogoDosModelos(gerarModelosDeFala(modelos), join(modelos, "catalogo.json"));
  servidor = await new ServidorDeModelo([
    JSON.stringify({ subjective: "Peso nas pernas.", objective: "", assessment: "Edema a esclarecer.", plan: "" }),
  ]).iniciar();
  driver = await Driver.iniciar({ QUORLANE_AGORA: "2026-03-01T11:00:00" });
  Object.assign(
    janela,
    await driver.abrirJanela(BINARIO, {
      argumentos: [`--modelos-de-fala=${catalogo}`],
      preparar: (dados) => {
        instalarModelosDeFala(join(modelos, "modelos"), dados);
        const pasta = pastaComPacientes(dados, [{ nome: MARIA }, { nome: ANA }]);
        preferenciasComModeloLocal(dados, servidor, { patientsFolder: pasta, reportHeader: CABECALHO });
      },
    }),
  );
  await janela.sessao.aceitarTermo();
});
after(async () => {
  await janela.sessao?.fechar();
  driver?.parar();
  servidor?.parar();
  if (modelos) rmSync(modelos, { recursive: true, force: true });
});

const nota = (sessao) => sessao.executar('return [...document.querySelectorAll(".conteudo textarea")].map((t) => t.value)');
const plano = (sessao) => sessao.executar('return document.querySelector(".conduta textarea")?.value ?? null');
const cintura = (sessao) => sessao.executar('return document.querySelector(".grade-campos input")?.value ?? null');
const pergunta = (sessao) => textoDe(sessao, ".troca-de-paciente p");
const aceito = (sessao) => sessao.executar('return document.querySelector(".conteudo").dataset.paciente');
async function trocarONome(sessao, nome) {
  await preencher(sessao, ".paciente input", nome);
  await sessao.executar("document.activeElement.blur(); return true");
}
const clicar = (sessao, texto) =>
  sessao.clicarNaPagina(`[...document.querySelectorAll("button")].find((b) => b.textContent === ${JSON.stringify(texto)} && !b.disabled)`);

test("a nota, a conduta e a fita voltam com a seção; outro nome pergunta; levar ao prontuário soma; Limpar tudo apaga", async () => {
  const { sessao, dados } = janela;
  await trocarONome(sessao, MARIA);
  assert.ok(await esperar(async () => (await aceito(sessao)) === MARIA));

  // The note, and Ctrl+↓ typed inside it: a paragraph key, not a section's.
  await irParaSecao(sessao, "Prontuário");
  await sessao.esperarElemento(".painel textarea", 15000);
  await preencher(sessao, ".painel textarea", NOTA);
  await sessao.clicar(await sessao.esperarElemento(".painel textarea"));
  await sessao.teclar("ArrowDown", { ctrl: true });
  await sessao.teclar("ArrowUp", { ctrl: true });
  assert.equal(await textoDe(sessao, ".titulo-secao"), "Prontuário");
  assert.equal((await nota(sessao))[0], NOTA);

  // The plan of the consultation of 01/03/2026, and the tape.
  await irParaSecao(sessao, "Laudo da consulta");
  await sessao.esperarElemento(".conduta textarea", 15000);
  await preencher(sessao, ".conduta textarea", PLANO);
  await irParaSecao(sessao, "Fita métrica");
  await preencher(sessao, ".grade-campos input", "81");

  // Elsewhere and back: everything typed is there.
  await irParaSecao(sessao, "Bioimpedância");
  await irParaSecao(sessao, "Prontuário");
  assert.equal((await nota(sessao))[0], NOTA);
  await guardarCaptura(sessao, "digitado-volta-prontuario.png");
  await irParaSecao(sessao, "Laudo da consulta");
  assert.equal(await esperar(async () => ((await plano(sessao)) === PLANO ? PLANO : null)), PLANO);
  await sessao.executar('document.querySelector(".conduta").scrollIntoView({ block: "center" }); return true');
  await guardarCaptura(sessao, "digitado-volta-laudo.png");
  await irParaSecao(sessao, "Fita métrica");
  assert.equal(await cintura(sessao), "81");

  // Another name from Configurações, where none of it shows: it asks.
  await irParaSecao(sessao, "Configurações");
  await trocarONome(sessao, ANA);
  assert.equal(
    await esperar(() => pergunta(sessao)),
    `O nome mudou de ${MARIA} para ${ANA}, e a tela ainda tem dados preenchidos. Se forem de ${MARIA}, guardá-los agora iria para a pasta de ${ANA}.`,
  );
  await guardarCaptura(sessao, "digitado-pergunta-em-configuracoes.png");
  // Back to Maria: the question closes, and nothing went.
  await trocarONome(sessao, MARIA);
  assert.equal(await esperar(async () => (await pergunta(sessao)) === null), true);

  // The transcript's draft is added to the note typed by hand.
  await irParaSecao(sessao, "Transcrição");
  const r = await sessao.invocar("plugin:automacao|acrescentar_falas_de_teste", {
    trechos: [{ startMs: 0, endMs: 3000, speaker: 1, text: "Sinto as pernas pesadas." }],
    final: false,
  });
  assert.equal(r.ok, true, JSON.stringify(r));
  await clicar(sessao, "Organizar em prontuário");
  await esperar(() => sessao.executar('return document.querySelector("textarea.texto-estruturado") !== null'), 15000);
  await clicar(sessao, "Levar ao prontuário");
  assert.ok(await esperar(async () => (await textoDe(sessao, ".titulo-secao")) === "Prontuário"));
  const somada = await esperar(async () => {
    const n = await nota(sessao);
    return n[0] === `${NOTA}\nPeso nas pernas.` ? n : null;
  });
  assert.ok(somada, JSON.stringify(await nota(sessao)));
  assert.equal(somada[2], "Edema a esclarecer.");
  await guardarCaptura(sessao, "digitado-levado-ao-prontuario.png");

  // Stored, the note is no longer kept; the plan and the tape still are.
  await clicar(sessao, "Guardar evolução");
  assert.ok(
    await esperar(async () => (await nota(sessao)).slice(0, 4).every((t) => t === "")),
    JSON.stringify([await nota(sessao), await sessao.executar('return [...document.querySelectorAll(".conteudo .avisos, .conteudo .nota")].map((e) => e.textContent)')]),
  );
  const prontuario = JSON.parse(readFileSync(join(dados, "Pacientes", MARIA, "prontuario.json"), "utf8"));
  assert.equal(prontuario.entries.at(-1).subjective, `${NOTA}\nPeso nas pernas.`);
  await irParaSecao(sessao, "Fita métrica");
  assert.equal(await cintura(sessao), "81");

  // Another patient, "Limpar tudo": nothing typed for Maria is left.
  await trocarONome(sessao, ANA);
  await esperar(() => pergunta(sessao));
  await clicar(sessao, "Limpar tudo");
  assert.ok(await esperar(async () => (await aceito(sessao)) === ANA));
  assert.equal(await cintura(sessao), "");
  await irParaSecao(sessao, "Laudo da consulta");
  await sessao.esperarElemento(".conduta textarea", 15000);
  assert.equal(await plano(sessao), "");
  await irParaSecao(sessao, "Prontuário");
  assert.deepEqual((await nota(sessao)).slice(0, 4), ["", "", "", ""]);
});
