// End-to-end: a patient folder whose name has accents, made by hand or by an
// earlier version, is the patient's folder however her name is typed. With
// "Lúcia Ferraz" alone, Histórico shows her record typed with and without
// the accents and offers no merge; a tape stored in Fita and the card's
// weighing stored in Bioimpedância go into that folder, and no second folder
// appears. With "Célia Ramos" beside "Celia Ramos", each spelling reads its
// own folder (any other, the program's without accents) and offers the other
// to merge; stores go to the one read, and nothing else is made.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/accented_folder.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { esperarVisto, vigiarTextos } from "./exam_window.mjs";
import { janelaComOCartao } from "./scale_card_window.mjs";
import {
  fitaGuardada as fita,
  guardarCaptura,
  irParaSecao,
  preencher,
  preencherOAchado,
  textoDe,
  textosDe,
} from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const LUCIA = "Lúcia Ferraz";
const CELIA = "Célia Ramos";
const CELIA_SEM_ACENTO = "Celia Ramos";

function prepararPacientes(dados) {
  const escrever = (pasta, records) => {
    mkdirSync(join(dados, "Pacientes", pasta), { recursive: true });
    writeFileSync(join(dados, "Pacientes", pasta, "historico-quorlane.json"), JSON.stringify({ version: 1, records }));
  };
  // Written decomposed, as a copy from another computer may be.
  escrever(LUCIA.normalize("NFD"), [fita("2025-11-04", 84)]);
  escrever(CELIA, [fita("2025-06-02", 90)]);
  escrever(CELIA_SEM_ACENTO, [fita("2026-02-10", 88), fita("2026-01-12", 89)]);
}

const janela = janelaComOCartao(prepararPacientes);
const pacientes = () => join(janela.dados, "Pacientes");
// The folders of the patients folder (the program's mark there is a file).
const pastas = () =>
  readdirSync(pacientes(), { withFileTypes: true })
    .filter((e) => e.isDirectory())
    .map((e) => e.name.normalize("NFC"))
    .sort();
const registrosNaPasta = (pasta) =>
  JSON.parse(readFileSync(join(pacientes(), pasta, "historico-quorlane.json"), "utf8")).records.map((r) => r.id);

async function trocarONome(sessao, nome) {
  await preencher(sessao, ".paciente input", nome);
  await sessao.executar("document.activeElement.blur(); return true");
  const aceito = await esperar(() =>
    sessao.executar('return document.querySelector(".conteudo").dataset.paciente === arguments[0]', [nome.trim()]),
  );
  assert.ok(aceito, `${nome} não foi aceito: ${await textoDe(sessao, ".troca-de-paciente p")}`);
}
// The patient's suggestions closed (Esc in the field), for the picture.
async function fotografar(sessao, arquivo) {
  await sessao.executar('document.querySelector(".paciente input").focus(); return true');
  await sessao.teclar("Escape");
  await sessao.executar("document.activeElement.blur(); return true");
  await sessao.executar('document.querySelector(".conteudo").scrollTop = 0; return true');
  await guardarCaptura(sessao, arquivo);
}
const contagem = (sessao) => textoDe(sessao, ".colunas-empilhadas > .painel:last-child .painel-cabecalho .nota");
const titulos = (sessao) => textosDe(sessao, ".conteudo .painel-cabecalho h2");
// The merge's two choices: the folder that goes and the folder that stays.
const opcoesDeJuntar = (sessao) =>
  sessao.executar(
    `return [...document.querySelectorAll(".colunas-empilhadas > .painel:first-child select")].map((s) => s.selectedOptions[0]?.textContent)`,
  );
const guardarNaSecao = (sessao, css) =>
  sessao.clicarNaPagina(
    `[...document.querySelectorAll(${JSON.stringify(css)})].find((b) => b.textContent === "Guardar no histórico")`,
  );

test("a pasta com acento, sozinha: o Histórico a lê com e sem acento, sem oferecer juntar", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Histórico");
  for (const grafia of [LUCIA, "lucia  ferraz", "LUCIA FERRAZ "]) {
    await trocarONome(sessao, grafia);
    assert.equal(await esperar(async () => ((await contagem(sessao)) === "1 registro" ? true : null), 15000), true, grafia);
    assert.ok(!(await textosDe(sessao, ".pendente")).some((t) => t.startsWith("Nada guardado ainda")), grafia);
    // The name leads to her folder itself, which is never offered to merge
    // into itself; asked after the page's own questions, these answers come
    // after theirs, and nothing else is offered.
    const propria = (await sessao.invocar("pasta_do_paciente", { nome: grafia })).valor;
    assert.deepEqual([propria.folderName.normalize("NFC"), propria.exists], [LUCIA, true], grafia);
    assert.equal((await sessao.invocar("listar_pacientes")).ok, true);
    await sessao.esperarPintura();
    assert.ok(!(await titulos(sessao)).includes("Juntar cadastros"), grafia);
  }
  await fotografar(sessao, "pasta-com-acento-historico.png");
  assert.deepEqual(pastas(), [CELIA_SEM_ACENTO, CELIA, LUCIA].sort());
});

test("a fita e a pesagem guardadas para ela, com e sem acento, vão para a pasta dela; nenhuma outra pasta", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Fita métrica");
  const campo = (rotulo) =>
    `[...document.querySelectorAll(".grade-campos input")].find((i) => i.closest("label").textContent.startsWith(${JSON.stringify(rotulo)}))`;
  await vigiarTextos(sessao, ".conteudo .painel:last-child > p.nota");
  for (const [grafia, cintura] of [
    ["Lucia Ferraz", "83"],
    [LUCIA, "82"],
  ]) {
    await trocarONome(sessao, grafia);
    await preencherOAchado(sessao, campo("Cintura"), cintura);
    await preencherOAchado(sessao, campo("Quadril"), "100");
    assert.ok(await esperar(() => textoDe(sessao, ".linha-laudo")));
    await guardarNaSecao(sessao, ".painel-cabecalho button");
    await esperarVisto(sessao, "Guardado no histórico.");
    // Stored again a second later the tape replaces nothing: another record.
    await new Promise((r) => setTimeout(r, 1100));
  }
  const deLucia = () => registrosNaPasta(LUCIA.normalize("NFD"));
  assert.equal(deLucia().filter((id) => id.startsWith("fita-")).length, 3);
  assert.deepEqual(pastas(), [CELIA_SEM_ACENTO, CELIA, LUCIA].sort());

  await irParaSecao(sessao, "Bioimpedância");
  await sessao.esperarElemento(".tanita .laudo h1", 15000);
  await trocarONome(sessao, "LÚCIA FERRAZ");
  // The card's newest weighing, picked for her: hers, stored with no question.
  await sessao.clicarNaPagina(
    '[...document.querySelectorAll(".exames button")].find((b) => b.textContent.startsWith("20/03/2025 09:30"))',
  );
  await vigiarTextos(sessao, ".tanita .acoes .nota");
  await guardarNaSecao(sessao, ".tanita .acoes button");
  await esperarVisto(sessao, "Guardado no histórico.");
  assert.ok(deLucia().includes("bioimpedancia-20250320T093000"), deLucia().join(", "));
  assert.deepEqual(pastas(), [CELIA_SEM_ACENTO, CELIA, LUCIA].sort());
  await fotografar(sessao, "pasta-com-acento-bioimpedancia.png");
});

test("duas pastas da mesma paciente: as duas grafias leem uma e oferecem juntar a outra; guardar não cria uma terceira", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Histórico");
  for (const grafia of [CELIA, CELIA_SEM_ACENTO, "célia  ramos"]) {
    await trocarONome(sessao, grafia);
    // The folder spelt as typed is read, else the one named as the program
    // names it ("Celia Ramos"); the other is offered to merge, into the
    // folder spelt as typed when there is one, else into the one read.
    const lidos = grafia === CELIA ? "1 registro" : "2 registros";
    assert.equal(await esperar(async () => ((await contagem(sessao)) === lidos ? true : null), 15000), true, grafia);
    const esperado =
      grafia === CELIA ? [`${CELIA_SEM_ACENTO} (2 exames)`, `${CELIA} (1 exame)`] : [`${CELIA} (1 exame)`, `${CELIA_SEM_ACENTO} (2 exames)`];
    assert.deepEqual(
      await esperar(async () => ((await opcoesDeJuntar(sessao)).length > 0 ? opcoesDeJuntar(sessao) : null), 15000),
      esperado,
      grafia,
    );
  }
  await fotografar(sessao, "pasta-com-acento-juntar.png");

  await irParaSecao(sessao, "Fita métrica");
  await preencherOAchado(
    sessao,
    '[...document.querySelectorAll(".grade-campos input")].find((i) => i.closest("label").textContent.startsWith("Cintura"))',
    "87",
  );
  await preencherOAchado(
    sessao,
    '[...document.querySelectorAll(".grade-campos input")].find((i) => i.closest("label").textContent.startsWith("Quadril"))',
    "101",
  );
  await vigiarTextos(sessao, ".conteudo .painel:last-child > p.nota");
  await guardarNaSecao(sessao, ".painel-cabecalho button");
  await esperarVisto(sessao, "Guardado no histórico.");
  assert.equal(registrosNaPasta(CELIA_SEM_ACENTO).length, 3);
  assert.equal(registrosNaPasta(CELIA).length, 1);
  assert.deepEqual(pastas(), [CELIA_SEM_ACENTO, CELIA, LUCIA].sort());
});
