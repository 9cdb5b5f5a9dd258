// End-to-end: the blood-test section in the real window: a laboratory PDF
// chosen in the dialog is read by the (fake) language model, its results
// rated against the printed ranges, stored, shown in the follow-up table on
// the next opening, and exported as a spreadsheet that is revealed. A
// reading not stored yet belongs to the patient it was read for: another
// name typed before storing asks, and never receives it.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/sangue.test.mjs
import assert from "node:assert/strict";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { preencher } from "./section_session.mjs";
import {
  clicarNoBotao,
  digitarPaciente,
  esperarVisto,
  guardarCaptura,
  historico,
  irParaSecao,
  janelaDoArquivo,
  responderDialogo,
  textoDe,
  textosDe,
  vigiarTextos,
} from "./exam_window.mjs";
import { respostaDoChat } from "./fake_llm.mjs";
import { pdfComTexto } from "./tiny_pdf.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";

// An earlier collection, so that the follow-up table is there from the start.
const ANTERIOR = {
  id: "sangue-20250105T080000",
  kind: "blood",
  measuredAt: "2025-01-05T08:00:00",
  note: null,
  source: null,
  metrics: [
    { key: "sangue_hemoglobina", label: "Hemoglobina", value: 10.1, unit: "g/dL" },
    { key: "sangue_ferritina", label: "Ferritina", value: 12, unit: "ng/mL" },
  ],
  details: [
    { label: "Hemoglobina (referência)", value: "12,0 a 16,0" },
    { label: "Ferritina (referência)", value: "15 a 150" },
  ],
};

// The laboratory's report of this patient's collection of 05/03/2025.
const laudoDoLaboratorio = (paciente) =>
  pdfComTexto([
    "LABORATORIO SAO LUCAS - Analises Clinicas",
    `Paciente: ${paciente}   Data da coleta: 05/03/2025`,
    "Hemoglobina 9,5 g/dL 12,0 a 16,0",
    "Ferritina 45 ng/mL 15 a 150",
    "TSH 2,10 uUI/mL",
    "Observacao: amostra sem hemolise. Valores de referencia para adultos, conforme o metodo do laboratorio.",
    "Responsavel tecnico: Dr. Joao Pereira CRM 12345",
  ]);

const RESPOSTA =
  '{"results":[{"name":"Hemoglobina","value":"9,5","unit":"g/dL","reference":"12,0 a 16,0"},' +
  '{"name":"Ferritina","value":45,"unit":"ng/mL","reference":"15 a 150"},' +
  '{"name":"TSH","value":"2,10","unit":"µUI/mL","reference":null}],' +
  '"collected_at":"2025-03-05","laboratory":"Laboratorio Sao Lucas"}';

const janela = janelaDoArquivo(
  { "Dora Melo": [ANTERIOR], "Maria Souza": [], "Sonia Ribeiro": [] },
  [respostaDoChat(RESPOSTA, "llama3:8b")],
);

test("o laudo lido mostra as marcas; guardado, aparece na tabela já e na próxima abertura; a planilha é revelada", async () => {
  const { sessao, registro, laudos, pacientes } = janela;
  const laudo = join(laudos, "laboratorio.pdf");
  writeFileSync(laudo, laudoDoLaboratorio("Dora Melo"));
  await irParaSecao(sessao, "Exames de sangue");
  await digitarPaciente(sessao, "Dora Melo");
  await sessao.esperarElemento(".acompanhamento");
  assert.deepEqual(await textosDe(sessao, ".acompanhamento thead th"), ["Exame", "05/01/2025"]);

  await vigiarTextos(sessao, ".painel .ler-com-ia + p, .painel.largo > p.nota");
  await responderDialogo(sessao, [laudo]);
  assert.equal(await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…"), true);
  const aviso = ".painel .ler-com-ia + p";
  await esperarVisto(sessao, "3 resultados — confira com o laudo antes de guardar.");
  // Text mode: only the result lines went to the model, as plain text.
  const pedido = janela.servidor.chats()[0].corpo.messages;
  assert.match(pedido[0].content, /^You read clinical laboratory reports/);
  assert.match(pedido[1].content, /^Laboratory report lines:\nHemoglobina 9,5 g\/dL 12,0 a 16,0\n/);
  const notas = await textosDe(sessao, ".painel > p.nota");
  assert.ok(
    notas.some((n) => /^Laboratorio Sao Lucas · laboratorio\.pdf · llama3:8b · \d+ caracteres enviados, sem imagem$/.test(n)),
    notas.join("\n"),
  );
  assert.equal(await sessao.executar('return document.querySelector(".linha-retorno input").value'), "2025-03-05");
  await esperar(() => sessao.executar('return document.querySelector(".painel:not(.largo) .segmentos tr.sugere") !== null'));
  assert.deepEqual(
    await sessao.executar(
      `return [...document.querySelectorAll(".painel:not(.largo) .segmentos tbody tr")].map((tr) =>
         [tr.className, ...[...tr.querySelectorAll("td")].map((td) => td.textContent)]);`,
    ),
    [
      ["sugere", "Hemoglobina", "9,5 g/dL ↓ abaixo", "12,0 a 16,0"],
      ["", "Ferritina", "45 ng/mL", "15 a 150"],
      ["", "TSH", "2,1 µUI/mL", "—"],
    ],
  );
  // The earlier collection's low values are marked in the follow-up table.
  await esperar(() => sessao.executar('return document.querySelectorAll(".acompanhamento td.fora-da-faixa").length === 2'));
  await guardarCaptura(sessao, "sangue-leitura.png");

  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  await esperar(() => sessao.executar('return document.querySelector(".painel:not(.largo) .segmentos") === null'));
  assert.equal(await textoDe(sessao, aviso), null);
  const coletas = historico(pacientes, "Dora Melo");
  assert.deepEqual(coletas.map((r) => r.measuredAt).sort(), ["2025-01-05T08:00:00", "2025-03-05T08:00:00"]);
  // The stored collection is read back at once, and the next opening shows it too.
  assert.deepEqual(
    await esperar(async () => {
      const t = await textosDe(sessao, ".acompanhamento thead th");
      return t.length === 3 ? t : null;
    }),
    ["Exame", "05/01/2025", "05/03/2025"],
  );
  await irParaSecao(sessao, "Fotos");
  await irParaSecao(sessao, "Exames de sangue");
  assert.deepEqual(
    await esperar(async () => {
      const t = await textosDe(sessao, ".acompanhamento thead th");
      return t.length === 3 ? t : null;
    }),
    ["Exame", "05/01/2025", "05/03/2025"],
  );
  // Series with two collections each; TSH came once and is not offered.
  assert.deepEqual(await textosDe(sessao, ".abas-medidas button"), ["Ferritina", "Hemoglobina"]);
  assert.match(
    await textoDe(sessao, "section.painel.largo:last-of-type .rodape-tabela"),
    /^Faixa de referência do último laudo \(15 a 150\) desenhada ao fundo\./,
  );

  assert.equal(await clicarNoBotao(sessao, "Salvar planilha na pasta"), true);
  const planilha = join(pacientes, "Dora Melo", "Exames de sangue.csv");
  const revelada = `reveal ${JSON.stringify({ paths: [planilha] })}`;
  assert.ok(await esperar(() => linhasDoRegistro(registro).includes(revelada)), linhasDoRegistro(registro).join("\n"));
  assert.ok(existsSync(planilha));
  await esperarVisto(sessao, `Planilha salva em ${planilha}`);
  await guardarCaptura(sessao, "sangue-acompanhamento.png");
});

test("a leitura da Maria não vai para a Sonia: guardar com outro nome pergunta antes, Voltar devolve a Maria com a leitura, Limpar tudo apaga", async () => {
  const { sessao, laudos, pacientes } = janela;
  const laudo = join(laudos, "laboratorio-maria.pdf");
  writeFileSync(laudo, laudoDoLaboratorio("Maria Souza"));
  await irParaSecao(sessao, "Exames de sangue");
  await preencher(sessao, ".paciente input", "Maria Souza");
  await sessao.executar("document.activeElement.blur(); return true");
  const aceito = () => sessao.executar('return document.querySelector(".conteudo").dataset.paciente');
  assert.ok(await esperar(async () => (await aceito()) === "Maria Souza"));
  await vigiarTextos(sessao, ".painel .ler-com-ia + p");
  await responderDialogo(sessao, [laudo]);
  assert.equal(await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…"), true);
  await esperarVisto(sessao, "3 resultados — confira com o laudo antes de guardar.");
  const linhasLidas = () => sessao.executar('return document.querySelectorAll(".painel:not(.largo) .segmentos tbody tr").length');
  const perguntaDaTroca =
    "O nome mudou de Maria Souza para Sonia Ribeiro, e a tela ainda tem dados preenchidos. Se forem de Maria Souza, guardá-los agora iria para a pasta de Sonia Ribeiro.";

  // Sonia typed over the name; "Guardar no histórico" pressed at once: the
  // question comes at once, the reading counting as unsaved data, and
  // nothing is stored for anyone meanwhile.
  await preencher(sessao, ".paciente input", "Sonia Ribeiro");
  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  assert.equal(await esperar(() => textoDe(sessao, ".troca-de-paciente p")), perguntaDaTroca);
  assert.deepEqual(
    await textosDe(sessao, ".troca-de-paciente button"),
    ["Voltar para Maria Souza", "Manter os dados na tela para Sonia Ribeiro", "Limpar tudo"],
  );
  assert.equal(await sessao.executar("return document.activeElement?.textContent"), "Voltar para Maria Souza");
  await guardarCaptura(sessao, "sangue-leitura-outro-paciente.png");
  assert.deepEqual(historico(pacientes, "Sonia Ribeiro"), []);
  assert.deepEqual(historico(pacientes, "Maria Souza"), []);

  // The way back: Maria's name in the field, her reading as it was.
  assert.equal(await clicarNoBotao(sessao, "Voltar para Maria Souza"), true);
  assert.ok(await esperar(async () => (await textoDe(sessao, ".troca-de-paciente p")) === null));
  assert.equal(await sessao.executar('return document.querySelector(".paciente input").value'), "Maria Souza");
  assert.equal(await aceito(), "Maria Souza");
  assert.equal(await linhasLidas(), 3);
  assert.deepEqual(historico(pacientes, "Sonia Ribeiro"), []);
  assert.deepEqual(historico(pacientes, "Maria Souza"), []);

  // Sonia again; a store asked while the question is open waits for its
  // answer, and "Limpar tudo" leaves it with nothing to store.
  await preencher(sessao, ".paciente input", "Sonia Ribeiro");
  await sessao.executar("document.activeElement.blur(); return true");
  assert.equal(await esperar(() => textoDe(sessao, ".troca-de-paciente p")), perguntaDaTroca);
  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  assert.equal(await clicarNoBotao(sessao, "Limpar tudo"), true);
  assert.ok(await esperar(() => sessao.executar('return document.querySelector(".painel:not(.largo) .segmentos") === null')));
  assert.equal(await aceito(), "Sonia Ribeiro");
  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), false);
  assert.deepEqual(historico(pacientes, "Sonia Ribeiro"), []);
  assert.deepEqual(historico(pacientes, "Maria Souza"), []);
});

