// End-to-end: the DEXA section in the real window: a report PDF chosen in
// the file dialog is read by the (fake) language model, fills the form, and
// storing writes a DEXA record at 12:00 of the exam day.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/dexa.test.mjs
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import {
  clicarNoBotao,
  digitarPaciente,
  esperarTexto,
  esperarVisto,
  guardarCaptura,
  historico,
  irParaSecao,
  janelaDoArquivo,
  preencher,
  responderDialogo,
  textoDe,
  textosDe,
  vigiarTextos,
} from "./exam_window.mjs";
import { respostaDoChat } from "./fake_llm.mjs";
import { pdfComTexto } from "./tiny_pdf.mjs";
import { linhasDoRegistro } from "./webdriver.mjs";

// What the model answers for the report: fat in kg, as the report prints it.
const RESPOSTA =
  'Segue: {"total_g": "45,6", "legs_g": 18.3, "arms_g": 6.1, "trunk_g": 20.4, "android_g": 3.2, ' +
  '"gynoid_g": 7.9, "bmi": "31,2", "device": "GE Lunar iDXA", "exam_date": "2025-03-05"}';

const janela = janelaDoArquivo({ "Ana Lima": null }, [respostaDoChat(RESPOSTA, "gemma3")]);

test("o laudo escolhido no diálogo preenche os campos; guardar grava o DEXA ao meio-dia do exame", async () => {
  const { sessao, registro, laudos, pacientes } = janela;
  const laudo = join(laudos, "dexa ana.pdf");
  writeFileSync(
    laudo,
    pdfComTexto([
      "Densitometria de corpo inteiro - composicao corporal (GE Lunar iDXA)",
      "Data do exame: 05/03/2025",
      "Gordura (kg): bracos 6,1; pernas 18,3; tronco 20,4; androide 3,2; ginoide 7,9; total 45,6",
      "IMC 31,2 kg/m2",
      "Comparacao com a populacao de referencia e tendencia em relacao ao exame anterior no verso.",
    ]),
  );
  await irParaSecao(sessao, "DEXA");
  await digitarPaciente(sessao, "Ana Lima");
  await sessao.esperarElemento(".dexa .ler-com-ia button");
  await vigiarTextos(sessao, ".dexa .formulario > p.nota");
  assert.equal(await textoDe(sessao, ".dexa .resultado .pendente"), "Preencha os valores do laudo de DEXA para calcular os índices.");

  await responderDialogo(sessao, [laudo]);
  assert.equal(await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…"), true);
  const aviso = ".dexa .formulario > p.nota, .dexa .formulario > p.avisos";
  await esperarVisto(sessao, "7 campos preenchidos — confira com o laudo antes de guardar.");

  // The dialog asked for several report files, under the "Laudo" filter.
  const dialogo = linhasDoRegistro(registro).find((l) => l.startsWith("dialog "));
  assert.deepEqual(JSON.parse(dialogo.slice("dialog ".length)).options, {
    multiple: true,
    title: "PDF ou fotos do laudo de DEXA",
    filters: [{ name: "Laudo", extensions: ["pdf", "jpg", "jpeg", "png", "heic", "heif", "webp", "tif", "tiff", "bmp", "gif"] }],
  });
  // The model was asked once, with the DEXA instructions.
  assert.equal(janela.servidor.chats().length, 1);
  assert.match(janela.servidor.chats()[0].corpo.messages[0].content, /^You read DXA \(DEXA\) body composition reports/);

  assert.deepEqual(
    await sessao.executar(
      `const f = document.querySelector(".dexa .formulario");
       return [...f.querySelectorAll("input:not([type=checkbox]), select")].map((e) => e.value);`,
    ),
    ["geLunar", "2025-03-05", "31,2", "45600", "18300", "6100", "20400", "3200", "7900"],
  );
  assert.equal(
    await textoDe(sessao, ".leitura-do-laudo .nota"),
    "Lido de dexa ana.pdf por gemma3 · valores vieram em quilo e foram convertidos para grama. " +
      "Confira cada número com o laudo: é leitura automática, e o que vale é o documento.",
  );
  // The indices, from the core's evaluation of the filled fields.
  await sessao.esperarElemento(".dexa .indices tbody tr");
  const linhas = await sessao.executar(
    `return [...document.querySelectorAll(".dexa .indices tbody tr")].map((tr) =>
       [tr.className, ...[...tr.querySelectorAll("td")].slice(0, 4).map((td) => td.firstChild.textContent)]);`,
  );
  assert.deepEqual(linhas[1], ["sugere", "Gordura das pernas / gordura total", "0,401", "≥ 0,383", "Sugere quorlane"]);
  assert.equal(linhas.length, 7);
  assert.ok((await textosDe(sessao, ".dexa .referencias li")).length >= 2);

  await guardarCaptura(sessao, "dexa-leitura.png");

  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  await esperarVisto(sessao, "Guardado no histórico.");
  const [registroDexa] = historico(pacientes, "Ana Lima");
  assert.deepEqual(
    [registroDexa.kind, registroDexa.measuredAt, registroDexa.source],
    ["dexa", "2025-03-05T12:00:00", "GE Lunar (iDXA, Prodigy)"],
  );
  const gordura = Object.fromEntries(registroDexa.metrics.map((m) => [m.key, m.value]));
  assert.equal(gordura.dexa_gordura_pernas, 18300);
});

test("a data apagada impede guardar; o diálogo cancelado não lê nada e tira o aviso", async () => {
  const { sessao, pacientes } = janela;
  const aviso = ".dexa .formulario > p.nota, .dexa .formulario > p.avisos";
  await preencher(sessao, '.dexa input[type="date"]', "");
  await clicarNoBotao(sessao, "Guardar no histórico");
  assert.equal(await esperarTexto(sessao, aviso, "Informe a data do exame."), "Informe a data do exame.");
  assert.equal(historico(pacientes, "Ana Lima").length, 1);

  const antes = janela.servidor.chats().length;
  await responderDialogo(sessao, null);
  await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…");
  assert.equal(await esperarTexto(sessao, aviso, null), null);
  assert.equal(janela.servidor.chats().length, antes);
});
