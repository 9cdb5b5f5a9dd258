// End-to-end: nothing is stored silently out of range. The leg length starts
// at 100 and a click into it selects it, so typing 40 gives 40; a length of
// 10040 (typed after the 100) is named in a question before storing, and
// "Cancelar" stores nothing; a height typed in metres in the tape section
// is named too; "Guardar assim" stores what was typed.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/out_of_range.test.mjs
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import {
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  pastaComPacientes,
  preencherOAchado,
  textoDe,
} from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const PACIENTE = "Maria Souza";
const janela = janelaParaOsTestes({ preparar: (dados) => pastaComPacientes(dados, [{ nome: PACIENTE }]), paciente: PACIENTE });

const registros = () =>
  JSON.parse(readFileSync(join(janela.dados, "Pacientes", PACIENTE, "historico-quorlane.json"), "utf8")).records;
const clicar = (sessao, texto) =>
  sessao.clicarNaPagina(`[...document.querySelectorAll("button")].find((b) => b.textContent === ${JSON.stringify(texto)})`);
const pergunta = (sessao) => textoDe(sessao, ".pergunta p");
const comprimento = 'document.querySelector(".painel input[inputmode=decimal]")';

test("o comprimento inicial é trocado ao digitar; fora do esperado, guardar pergunta e Cancelar não guarda", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Volume de perna");
  await sessao.executar(
    `const [d, e] = document.querySelectorAll(".duas-colunas textarea");
     for (const [t, v] of [[d, "52\\n44\\n36\\n24"], [e, "53\\n45\\n37\\n25"]]) {
       Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(t, v);
       t.dispatchEvent(new Event("input", { bubbles: true }));
     }
     return true;`,
  );
  // A real click into the field and real keys: the 100 is replaced.
  const campo = await sessao.esperarElemento(".painel input[inputmode=decimal]");
  await sessao.clicar(campo);
  await sessao.teclar(["4", "0"]);
  assert.equal(await sessao.executar(`return ${comprimento}.value`), "40");
  await sessao.executar("document.activeElement.blur(); return true");

  // 10040, as typing after the 100 gave before: the question names it.
  await preencherOAchado(sessao, comprimento, "10040");
  assert.ok(await esperar(() => sessao.executar('return document.querySelector(".erro-campo") !== null')));
  await clicar(sessao, "Guardar no histórico");
  assert.equal(
    await esperar(() => pergunta(sessao)),
    "Comprimento medido: 10040 cm — fora do esperado (20 a 150 cm).",
  );
  assert.equal(await textoDe(sessao, ".pergunta h2"), "Guardar com valor fora do esperado?");
  await guardarCaptura(sessao, "fora-do-esperado-volume.png");
  await clicar(sessao, "Cancelar");
  assert.equal(await esperar(async () => (await pergunta(sessao)) === null), true);
  assert.deepEqual(registros().map((r) => r.kind), ["tape"]);

  // Corrected, it is stored without a question.
  await preencherOAchado(sessao, comprimento, "40");
  await clicar(sessao, "Guardar no histórico");
  assert.ok(await esperar(() => registros().some((r) => r.kind === "legVolume")));
  assert.equal(await pergunta(sessao), null);
});

test("uma circunferência da perna fora do esperado (370 digitado por 37) é marcada e perguntada antes de guardar", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Volume de perna");
  // The legs as stored (two stores within one second share an identifier,
  // and the later replaces the earlier: counting records would not tell).
  const pernasGuardadas = () =>
    registros()
      .filter((r) => r.kind === "legVolume")
      .map((r) => JSON.stringify(r.legVolumeInput?.left?.circumferencesCm ?? null));
  const com370 = JSON.stringify([53, 46, 370, 26]);
  const com37 = JSON.stringify([53, 46, 37, 26]);
  const perna = (i) => `document.querySelectorAll(".duas-colunas textarea")[${i}]`;
  await preencherOAchado(sessao, perna(0), "52\n44\n37\n24");
  await preencherOAchado(sessao, perna(1), "53\n46\n370\n26");
  await preencherOAchado(sessao, comprimento, "40");
  assert.equal(
    await esperar(() => textoDe(sessao, ".duas-colunas .campo:nth-child(2) .erro-campo")),
    "linha 3 (370 cm): fora do esperado (10 a 250 cm)",
  );
  assert.equal(await textoDe(sessao, ".duas-colunas .campo:nth-child(1) .erro-campo"), null);
  await guardarCaptura(sessao, "fora-do-esperado-perna.png");
  await clicar(sessao, "Guardar no histórico");
  assert.equal(
    await esperar(() => pergunta(sessao)),
    "Esquerda, linha 3: 370 cm — fora do esperado (10 a 250 cm).",
  );
  await clicar(sessao, "Cancelar");
  assert.equal(await esperar(async () => (await pergunta(sessao)) === null), true);
  assert.equal(pernasGuardadas().includes(com370), false);
  // Corrected to 37, stored without a question and with the small asymmetry.
  await preencherOAchado(sessao, perna(1), "53\n46\n37\n26");
  assert.ok(await esperar(() => sessao.executar('return document.querySelector(".duas-colunas .erro-campo") === null')));
  await clicar(sessao, "Guardar no histórico");
  const guardado = await esperar(() => pernasGuardadas().includes(com37));
  assert.ok(
    guardado,
    await sessao.executar(
      `return JSON.stringify({
         pernas: [...document.querySelectorAll(".duas-colunas textarea")].map((t) => t.value),
         pergunta: document.querySelector("[role=alertdialog]")?.textContent ?? null,
         avisos: [...document.querySelectorAll(".conteudo .nota, .conteudo .avisos")].map((p) => p.textContent).slice(0, 4),
       })`,
    ),
  );
  assert.equal(await pergunta(sessao), null);
});

test("a altura em metros na fita é nomeada antes de guardar; Guardar assim guarda o que foi digitado", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Fita métrica");
  const campos = '[...document.querySelectorAll(".grade-campos input")]';
  await preencherOAchado(sessao, `${campos}[0]`, "1.65");
  await preencherOAchado(sessao, `${campos}.find((i) => i.closest("label").textContent.startsWith("Cintura"))`, "82");
  await clicar(sessao, "Guardar no histórico");
  const texto = await esperar(() => pergunta(sessao));
  assert.match(texto, /^Altura: 1\.65 cm — fora do esperado \(\d+ a \d+ cm\)\.$/);
  await guardarCaptura(sessao, "fora-do-esperado-fita.png");
  const antes = registros().length;
  await clicar(sessao, "Cancelar");
  assert.equal(registros().length, antes);
  await clicar(sessao, "Guardar no histórico");
  await esperar(() => pergunta(sessao));
  await clicar(sessao, "Guardar assim");
  assert.ok(await esperar(() => registros().length === antes + 1));
});
