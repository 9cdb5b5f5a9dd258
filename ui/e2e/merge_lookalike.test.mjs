// End-to-end: merging a look-alike folder in Histórico, in the real window.
// Rita's own folder has no contact; the folder "Rita Conceição", made by hand
// on another visit, holds her phone, and "Rita Conceiçao" is a third spelling.
// After the merge the section reads the history, the contact and the
// look-alikes again: the phone that came shows, "Guardar contato" is not
// offered (pressing it stored an empty contact over the phone), and the
// folder merged is offered no more.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/merge_lookalike.test.mjs
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { esperarVisto, vigiarTextos } from "./exam_window.mjs";
import {
  escolherPaciente,
  fitaGuardada as fita,
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  preencherOAchado,
  textoDe,
  textosDe,
} from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const PACIENTE = "Rita Conceicao";
const COM_TELEFONE = "Rita Conceição";
const SEM_TIL = "Rita Conceiçao";
const CONTATO = { phone: "(21) 97777-6666", note: "só de manhã" };
const LUIZA = "Luíza Andrade";
const LUIZA_NA_PASTA = "Luiza Andrade";
const LUIZA_OUTRA = "Luiza andrade";
const CONCEICAO = "Conceição Araújo";
const CONCEICAO_SEM_ACENTO = "Conceicao Araujo";

function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  const escrever = (nome, historico) => {
    mkdirSync(join(pacientes, nome), { recursive: true });
    writeFileSync(join(pacientes, nome, "historico-quorlane.json"), JSON.stringify({ version: 1, ...historico }));
  };
  escrever(PACIENTE, { records: [fita("2026-03-10", 84)] });
  escrever(COM_TELEFONE, { contact: CONTATO, records: [fita("2025-08-04", 88)] });
  escrever(SEM_TIL, { records: [fita("2025-02-17", 90)] });
  // Luíza's own folder drops the accent; another spelling is a real look-alike.
  escrever(LUIZA_NA_PASTA, { records: [fita("2026-01-12", 79)] });
  escrever(LUIZA_OUTRA, { records: [fita("2024-06-03", 83)] });
  // Conceição's folder as she writes her name, made by hand, beside the
  // program's own without accents.
  escrever(CONCEICAO, { records: [fita("2026-02-02", 92)] });
  escrever(CONCEICAO_SEM_ACENTO, { records: [fita("2025-06-02", 94), fita("2024-06-03", 95)] });
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

const janela = janelaParaOsTestes({ preparar: prepararPacientes });

const lerDoDisco = (nome) =>
  JSON.parse(readFileSync(join(janela.dados, "Pacientes", nome, "historico-quorlane.json"), "utf8"));

const PAINEL = ".colunas-empilhadas > .painel:first-child";
// The folders the merge may take from ("Juntar a pasta").
const opcoes = () => textosDe(janela.sessao, `${PAINEL} label:first-child select option`);
const contato = () =>
  janela.sessao.executar('return [...document.querySelectorAll(".contato-do-paciente input")].map((i) => i.value)');
const botoesDoContato = () => textosDe(janela.sessao, ".contato-do-paciente button");
const registros = () => textoDe(janela.sessao, ".colunas-empilhadas > .painel:last-child .painel-cabecalho .nota");
// The day of each record shown.
const datasDosRegistros = () =>
  janela.sessao.executar('return [...document.querySelectorAll("article.registro")].map((a) => a.textContent.match(/\\d\\d\\/\\d\\d\\/\\d{4}/)?.[0] ?? null)');

test("juntar traz o telefone da pasta antiga ao contato, sem Guardar contato, e tira a pasta das opções", async () => {
  const { sessao, dados } = janela;
  await irParaSecao(sessao, "Histórico");
  await escolherPaciente(sessao, PACIENTE);
  await sessao.executar("document.activeElement.blur(); return true");
  assert.deepEqual(
    await esperar(async () => ((await opcoes()).length === 2 ? opcoes() : null), 20000),
    [`${COM_TELEFONE} (1 exame)`, `${SEM_TIL} (1 exame)`],
  );
  assert.deepEqual(await contato(), ["", ""]);
  assert.deepEqual(await botoesDoContato(), []);

  await preencherOAchado(sessao, `document.querySelector(${JSON.stringify(`${PAINEL} input[type=text]`)})`, COM_TELEFONE);
  await vigiarTextos(sessao, `${PAINEL} > p.nota`);
  // "Juntar" turns on with the confirmation typed.
  assert.ok(
    await esperar(() =>
      sessao.executar(
        `const b = [...document.querySelectorAll(arguments[0] + " button")].find((b) => b.textContent === "Juntar");
         if (!b || b.disabled) return false;
         b.click();
         return true;`,
        [PAINEL],
      ),
    ),
  );
  await esperarVisto(sessao, `2 exames e 0 arquivos agora estão em ${PACIENTE}; a pasta antiga foi apagada.`);

  // Read again: the merged record, the phone that came, the one look-alike left.
  assert.ok(await esperar(async () => (await registros()) === "2 registros"));
  assert.deepEqual(await esperar(async () => ((await contato())[0] !== "" ? contato() : null)), [CONTATO.phone, CONTATO.note]);
  assert.deepEqual(await botoesDoContato(), []);
  assert.deepEqual(await opcoes(), [`${SEM_TIL} (1 exame)`]);
  assert.deepEqual(
    await sessao.executar('const i = document.querySelector(arguments[0] + " input[type=text]"); return [i.value, i.placeholder]', [
      PAINEL,
    ]),
    ["", `Digite ${SEM_TIL} para confirmar`],
  );
  await sessao.executar('document.querySelector(".conteudo").scrollTop = 0; return true');
  await guardarCaptura(sessao, "juntar-cadastros-painel.png");
  await sessao.executar('document.querySelector(".contato-do-paciente").scrollIntoView({ block: "center" }); return true');
  await guardarCaptura(sessao, "juntar-cadastros-contato.png");

  assert.deepEqual(lerDoDisco(PACIENTE).contact, CONTATO);
  assert.equal(existsSync(join(dados, "Pacientes", COM_TELEFONE)), false);
  // Nothing in the page stored a contact over the one that came.
  assert.deepEqual(await botoesDoContato(), []);
  assert.deepEqual(lerDoDisco(PACIENTE).contact, CONTATO);
});

test("um nome com acento não é oferecido para juntar à própria pasta; a outra grafia, sim", async () => {
  const { sessao, dados } = janela;
  await irParaSecao(sessao, "Histórico");
  await preencherOAchado(sessao, 'document.querySelector(".paciente input")', LUIZA);
  await sessao.executar("document.activeElement.blur(); return true");
  assert.ok(await esperar(async () => (await registros()) === "1 registro", 20000));
  assert.deepEqual(await esperar(async () => ((await opcoes()).length > 0 ? opcoes() : null), 20000), [
    `${LUIZA_OUTRA} (1 exame)`,
  ]);
  await sessao.executar('document.querySelector(".paciente input").focus(); return true');
  await sessao.teclar("Escape");
  await sessao.executar("document.activeElement.blur(); return true");
  await guardarCaptura(sessao, "juntar-cadastros-com-acento.png");
  // Her own folder is there, untouched.
  assert.equal(existsSync(join(dados, "Pacientes", LUIZA_NA_PASTA, "historico-quorlane.json")), true);
});

test("o nome digitado como ela escreve: cada pasta com o seu nome e os seus exames, e fica a da grafia digitada", async () => {
  const { sessao, dados } = janela;
  await irParaSecao(sessao, "Histórico");
  await preencherOAchado(sessao, 'document.querySelector(".paciente input")', CONCEICAO);
  await sessao.executar("document.activeElement.blur(); return true");
  // Until the merge the name leads to her own folder, spelt as typed: her
  // one tape is read, under her name, not the two of the folder without
  // accents.
  assert.ok(await esperar(async () => (await registros()) === "1 registro", 20000));
  assert.equal(await textoDe(sessao, ".colunas-empilhadas > .painel:last-child h2"), `Consultas de ${CONCEICAO}`);
  assert.deepEqual(await datasDosRegistros(), ["02/02/2026"]);
  assert.ok((await textoDe(sessao, "article.registro")).includes("92,0 cm"), await textoDe(sessao, "article.registro"));
  const escolhas = () =>
    sessao.executar(
      `return [...document.querySelectorAll(arguments[0] + " select")].map((s) => s.selectedOptions[0]?.textContent)`,
      [PAINEL],
    );
  assert.deepEqual(await esperar(async () => ((await escolhas()).length === 2 ? escolhas() : null), 20000), [
    `${CONCEICAO_SEM_ACENTO} (2 exames)`,
    `${CONCEICAO} (1 exame)`,
  ]);
  // Rita's merge told here a moment ago is hers: it is not shown under Conceição.
  assert.deepEqual(await textosDe(sessao, `${PAINEL} > p.nota`), [
    `Há outro cadastro parecido com este nome, em outra pasta. Juntar traz exames, fotos e laudos da pasta ${CONCEICAO_SEM_ACENTO} (2 exames) para a pasta ${CONCEICAO} (1 exame), que fica; a pasta ${CONCEICAO_SEM_ACENTO} sai da lista, vazia é apagada e com sobra vai para “Arquivados”.`,
  ]);
  await sessao.executar('document.querySelector(".paciente input").focus(); return true');
  await sessao.teclar("Escape");
  await sessao.executar('document.activeElement.blur(); document.querySelector(".conteudo").scrollTop = 0; return true');
  await guardarCaptura(sessao, "juntar-cadastros-nomes.png");
  await sessao.executar('document.querySelector(".colunas-empilhadas > .painel:last-child").scrollIntoView(); return true');
  await guardarCaptura(sessao, "juntar-cadastros-antes-registros-dela.png");

  await preencherOAchado(sessao, `document.querySelector(${JSON.stringify(`${PAINEL} input[type=text]`)})`, CONCEICAO);
  await vigiarTextos(sessao, `${PAINEL} > p.nota`);
  assert.ok(
    await esperar(() =>
      sessao.executar(
        `const b = [...document.querySelectorAll(arguments[0] + " button")].find((b) => b.textContent === "Juntar");
         if (!b || b.disabled) return false;
         b.click();
         return true;`,
        [PAINEL],
      ),
    ),
  );
  await esperarVisto(sessao, `3 exames e 0 arquivos agora estão em ${CONCEICAO}; a pasta antiga foi apagada.`);
  assert.equal(existsSync(join(dados, "Pacientes", CONCEICAO_SEM_ACENTO)), false);
  assert.deepEqual(
    lerDoDisco(CONCEICAO).records.map((r) => r.id),
    ["fita-20260202T100000", "fita-20250602T100000", "fita-20240603T100000"],
  );
  // The name typed now leads to the folder kept, with all three.
  assert.ok(await esperar(async () => (await registros()) === "3 registros", 20000));
});
