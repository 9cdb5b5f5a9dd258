// End-to-end: a record dated after today by a slip of the year is not stored
// without a question, in every section where the day is chosen or read from
// a report: the Evorix questionnaire, the DEXA exam, the blood collection and
// the chart note's visit day. The question names the day and today;
// "Cancelar" stores nothing and keeps what is on screen.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/future_day.test.mjs
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import {
  clicarNoBotao,
  digitarPaciente,
  guardarCaptura,
  irParaSecao,
  janelaDoArquivo,
  preencher,
  responderDialogo,
} from "./exam_window.mjs";
import { respostaDoChat } from "./fake_llm.mjs";
import { CABECALHO } from "./printed_sheets.mjs";
import { preencherOAchado } from "./section_session.mjs";
import { pdfComTexto } from "./tiny_pdf.mjs";
import { esperar } from "./webdriver.mjs";

const PACIENTE = "Marta Reis";

// The page's today, read from a day field that starts on it, and the same
// day a year later: the slip. Both as AAAA-MM-DD and as the page writes them.
const dias = { hoje: null, futuro: null };
const emPtBr = (dia) => dia.split("-").reverse().join("/");
function aprenderHoje(hoje) {
  const [a, m, d] = hoje.split("-");
  dias.hoje = hoje;
  dias.futuro = `${Number(a) + 1}-${m}-${m === "02" && d === "29" ? "28" : d}`;
}

// The model reads the slipped year from both reports.
const janela = janelaDoArquivo({ [PACIENTE]: null }, (pedido) =>
  respostaDoChat(
    /^You read DXA/.test(pedido.corpo.messages[0].content)
      ? '{"total_g": "45,6", "legs_g": 18.3, "arms_g": 6.1, "trunk_g": 20.4, "android_g": 3.2, ' +
          `"gynoid_g": 7.9, "bmi": "31,2", "device": "GE Lunar iDXA", "exam_date": "${dias.futuro}"}`
      : '{"results":[{"name":"Hemoglobina","value":"12,5","unit":"g/dL","reference":"12,0 a 16,0"},' +
          '{"name":"Ferritina","value":45,"unit":"ng/mL","reference":"15 a 150"}],' +
          `"collected_at":"${dias.futuro}","laboratory":"Laboratorio Sao Lucas"}`,
    "gemma3",
  ),
);

// The open question as its title, its paragraphs and its buttons; null when none.
const pergunta = () =>
  janela.sessao.executar(
    `const d = document.querySelector("[role=alertdialog]");
     return d ? [...d.querySelectorAll("h2, p, button")].map((e) => e.textContent) : null;`,
  );
const esperarPergunta = () => esperar(pergunta);

const perguntaEsperada = (registro, campo) => [
  "Guardar com data depois de hoje?",
  `${registro} está com a data de ${emPtBr(dias.futuro)}, depois de hoje (${emPtBr(dias.hoje)}).`,
  "Guardado com essa data, o registro conta como a consulta mais recente: nos Retornos, no Laudo da consulta e " +
    `nas comparações. Se a data está errada, cancele e corrija o campo “${campo}”.`,
  `Guardar com ${emPtBr(dias.futuro)}`,
  "Cancelar",
];

async function responder(botao) {
  assert.ok(await clicarNoBotao(janela.sessao, botao), botao);
  assert.ok(await esperar(async () => (await pergunta()) === null), "a pergunta não fechou");
}

// The section's button, clicked once it is offered.
const clicarQuandoHouver = async (texto) => assert.ok(await esperar(() => clicarNoBotao(janela.sessao, texto)), texto);

const registrosDoTipo = async (tipo) =>
  (await janela.sessao.invocar("ler_historico", { nome: PACIENTE })).valor.records.filter((r) => r.kind === tipo);

function laudoEmPdf(nome, linhas) {
  const caminho = join(janela.laudos, nome);
  writeFileSync(caminho, pdfComTexto(linhas));
  return caminho;
}

test("Evorix: um ano a mais pergunta, nomeando o dia; Cancelar não guarda e as respostas ficam", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Evorix");
  await digitarPaciente(sessao, PACIENTE);
  await sessao.esperarElemento('select[aria-label="Pergunta 15"]', 10000);
  aprenderHoje(await sessao.executar('return document.querySelector(".painel input[type=date]").value'));
  for (let i = 1; i <= 15; i++)
    await preencherOAchado(sessao, `document.querySelector('select[aria-label="Pergunta ${i}"]')`, "2");
  await preencher(sessao, ".painel input[type=date]", dias.futuro);
  await clicarQuandoHouver("Guardar no histórico");

  assert.deepEqual(await esperarPergunta(), perguntaEsperada("O questionário Evorix", "Data"));
  assert.equal(await sessao.executar("return document.activeElement.textContent"), "Cancelar");
  await guardarCaptura(sessao, "data-futura-evorix.png");
  await responder("Cancelar");
  assert.deepEqual(await registrosDoTipo("evorix"), []);
  assert.equal(
    await sessao.executar('return [...document.querySelectorAll(".evorix select")].every((s) => s.value === "2")'),
    true,
  );

  // The year corrected: stored on today without a question.
  await preencher(sessao, ".painel input[type=date]", dias.hoje);
  await clicarQuandoHouver("Guardar no histórico");
  const guardados = await esperar(async () => {
    const r = await registrosDoTipo("evorix");
    return r.length > 0 ? r : null;
  });
  assert.deepEqual(
    guardados.map((r) => r.measuredAt),
    [`${dias.hoje}T09:00:00`],
  );
  assert.equal(await pergunta(), null);
});

test("DEXA: a data lida do laudo com o ano errado pergunta; Cancelar não guarda", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "DEXA");
  const laudo = laudoEmPdf("dexa marta.pdf", [
    "Densitometria de corpo inteiro - composicao corporal (GE Lunar iDXA)",
    `Data do exame: ${emPtBr(dias.futuro)}`,
    "Gordura (kg): bracos 6,1; pernas 18,3; tronco 20,4; androide 3,2; ginoide 7,9; total 45,6",
    "IMC 31,2 kg/m2",
    "Comparacao com a populacao de referencia e tendencia em relacao ao exame anterior no verso.",
  ]);
  await sessao.esperarElemento(".dexa .ler-com-ia button");
  await responderDialogo(sessao, [laudo]);
  assert.equal(await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…"), true);
  assert.ok(
    await esperar(() => sessao.executar('return document.querySelector(".dexa input[type=date]").value === arguments[0]', [dias.futuro])),
    await sessao.executar('return document.querySelector(".dexa .formulario").textContent'),
  );
  await clicarQuandoHouver("Guardar no histórico");

  assert.deepEqual(await esperarPergunta(), perguntaEsperada("O exame de DEXA", "Data do exame"));
  await guardarCaptura(sessao, "data-futura-dexa.png");
  await responder("Cancelar");
  assert.deepEqual(await registrosDoTipo("dexa"), []);
  assert.equal(
    await sessao.executar(
      `return [...document.querySelectorAll(".dexa label.campo")]
         .find((l) => l.textContent.startsWith("Gordura das pernas")).querySelector("input").value`,
    ),
    "18300",
  );

  await preencher(sessao, ".dexa input[type=date]", dias.hoje);
  await clicarQuandoHouver("Guardar no histórico");
  const guardados = await esperar(async () => {
    const r = await registrosDoTipo("dexa");
    return r.length > 0 ? r : null;
  });
  assert.deepEqual(
    guardados.map((r) => r.measuredAt),
    [`${dias.hoje}T12:00:00`],
  );
});

test("Exames de sangue: a coleta lida um ano à frente pergunta; Cancelar deixa a leitura; confirmada, guarda naquele dia", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Exames de sangue");
  const laudo = laudoEmPdf("laboratorio marta.pdf", [
    "LABORATORIO SAO LUCAS - Analises Clinicas",
    `Paciente: Marta Reis   Data da coleta: ${emPtBr(dias.futuro)}`,
    "Hemoglobina 12,5 g/dL 12,0 a 16,0",
    "Ferritina 45 ng/mL 15 a 150",
    "Observacao: amostra sem hemolise. Valores de referencia para adultos, conforme o metodo do laboratorio.",
    "Responsavel tecnico: Dr. Joao Pereira CRM 12345",
  ]);
  await sessao.esperarElemento(".ler-com-ia button");
  await responderDialogo(sessao, [laudo]);
  assert.equal(await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…"), true);
  assert.ok(
    await esperar(() => sessao.executar('return document.querySelector(".linha-retorno input")?.value === arguments[0]', [dias.futuro])),
    await sessao.executar('return document.querySelector(".conteudo").textContent'),
  );
  await clicarQuandoHouver("Guardar no histórico");

  assert.deepEqual(await esperarPergunta(), perguntaEsperada("A coleta de sangue", "Data da coleta"));
  await guardarCaptura(sessao, "data-futura-sangue.png");
  await responder("Cancelar");
  assert.deepEqual(await registrosDoTipo("blood"), []);
  assert.equal(await sessao.executar('return document.querySelectorAll(".painel:not(.largo) .segmentos tbody tr").length'), 2);

  // Confirmed, the day is the physician's: stored on it.
  await clicarQuandoHouver("Guardar no histórico");
  await esperarPergunta();
  await responder(`Guardar com ${emPtBr(dias.futuro)}`);
  const guardados = await esperar(async () => {
    const r = await registrosDoTipo("blood");
    return r.length > 0 ? r : null;
  });
  assert.deepEqual(
    guardados.map((r) => r.measuredAt),
    [`${dias.futuro}T08:00:00`],
  );
});

test("Prontuário: o dia do atendimento um ano à frente pergunta; Cancelar não guarda e o texto fica", async () => {
  const { sessao, pacientes } = janela;
  // A chart note needs who signs it.
  const { valor: preferencias } = await sessao.invocar("ler_preferencias");
  await sessao.invocar("salvar_preferencias", { preferencias: { ...preferencias, reportHeader: CABECALHO } });
  await irParaSecao(sessao, "Prontuário");
  const subjetivo = await sessao.esperarElemento(".painel label.campo textarea");
  await sessao.digitar(subjetivo, "Dor nas pernas ao fim do dia.");
  await preencher(sessao, '.painel input[type="date"]', dias.futuro);
  await clicarQuandoHouver("Guardar evolução");

  assert.deepEqual(await esperarPergunta(), perguntaEsperada("A evolução", "Data do atendimento"));
  await guardarCaptura(sessao, "data-futura-prontuario.png");
  await responder("Cancelar");
  const prontuario = join(pacientes, PACIENTE, "prontuario.json");
  assert.equal(existsSync(prontuario), false);
  assert.equal(
    await sessao.executar('return document.querySelector(".painel label.campo textarea").value'),
    "Dor nas pernas ao fim do dia.",
  );

  await preencher(sessao, '.painel input[type="date"]', dias.hoje);
  await clicarQuandoHouver("Guardar evolução");
  assert.ok(await esperar(() => existsSync(prontuario)));
  const [entrada] = JSON.parse(readFileSync(prontuario, "utf8")).entries;
  assert.deepEqual([entrada.visitDate, entrada.subjective], [dias.hoje, "Dor nas pernas ao fim do dia."]);
  assert.equal(await pergunta(), null);
});
