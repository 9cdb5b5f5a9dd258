// End-to-end: the ultrasound section in the real window: a report read by
// the (fake) language model with the two pretibial sides on either side of
// the cut-off.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/ultrassom.test.mjs
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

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

const RESPOSTA =
  '{"pretibial_right_mm": 12.5, "pretibial_left_mm": 11.0, "anterior_thigh_right_mm": 20.0, ' +
  '"anterior_thigh_left_mm": 19.0, "lateral_leg_right_mm": null, "lateral_leg_left_mm": null, "nkvt": "grau 2"}';

const janela = janelaDoArquivo({ "Bia Souza": null }, [respostaDoChat(RESPOSTA, "gemma3")]);

test("lados discordantes no pré-tibial: o aviso de repetir a medida, o grau e a guarda", async () => {
  const { sessao, laudos, pacientes } = janela;
  const laudo = join(laudos, "us.pdf");
  writeFileSync(
    laudo,
    pdfComTexto([
      "Ultrassonografia de partes moles dos membros inferiores - Clinica Imagem",
      "Espessura do tecido subcutaneo (derme a fascia), transdutor linear de alta frequencia:",
      "Pre-tibial: direita 12,5 mm; esquerda 11,0 mm",
      "Coxa anterior: direita 20,0 mm; esquerda 19,0 mm",
      "Impressao: grau 2 da classificacao NKVT.",
    ]),
  );
  await irParaSecao(sessao, "Ultrassom");
  await digitarPaciente(sessao, "Bia Souza");
  assert.deepEqual(
    (await textosDe(sessao, ".sitios tbody td:last-child")).map((t) => t.replace(/\s+/g, " ")),
    ["11,7 mm", "17,9 mm", "8,4 mm"],
  );

  await vigiarTextos(sessao, ".painel .ler-com-ia + p.nota");
  await responderDialogo(sessao, laudo);
  assert.equal(await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…"), true);
  await esperarVisto(sessao, "5 campos preenchidos — confira com o laudo antes de guardar.");
  assert.match(janela.servidor.chats()[0].corpo.messages[0].content, /^You read subcutaneous ultrasound reports/);
  assert.deepEqual(
    await sessao.executar(
      'return [...document.querySelectorAll(".sitios input")].map((i) => i.value).concat(document.querySelector(".painel select").value)',
    ),
    ["12,5", "11,0", "20,0", "19,0", "", "", "grade2"],
  );
  assert.equal(await textoDe(sessao, "label.campo + p.nota"), "Arquitetura abaulada, septos irregulares, cerca de 50 % de disrupção.");

  // The interpretation, from the core's evaluation.
  await sessao.esperarElemento(".linha-laudo");
  assert.equal(await textoDe(sessao, ".linha-laudo .rotulo"), "Pré-tibial, média dos lados");
  assert.equal(await textoDe(sessao, ".linha-laudo .valor"), "11,8 mm");
  assert.equal(
    await textoDe(sessao, ".linha-laudo .nota-linha"),
    "abaixo do corte em pelo menos um lado · diferença entre os lados de 1,5 mm",
  );
  const assimetria = await sessao.executar(
    `const t = document.querySelectorAll(".segmentos")[1];
     return [...t.querySelectorAll("tbody tr")].map((tr) => [tr.className, ...[...tr.querySelectorAll("td")].map((td) => td.textContent)]);`,
  );
  assert.deepEqual(assimetria, [
    [
      "sugere",
      "Pré-tibial",
      "1,5 mm · 13,6 % · a direita é maior",
      "Um lado acima do corte e o outro abaixo: repetir a medida antes de concluir.",
    ],
    ["", "Coxa anterior", "1,0 mm · 5,3 % · a direita é maior", "Entre 3 % e 10 %, dentro do que o estudo mostrou entre lados (até 7 %)."],
  ]);
  assert.equal((await textosDe(sessao, ".referencias li")).length, 2);
  await guardarCaptura(sessao, "ultrassom-discordante.png");

  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  await esperarVisto(sessao, "Guardado no histórico.");
  const [us] = historico(pacientes, "Bia Souza");
  assert.equal(us.kind, "ultrasound");
});
