// End-to-end: the leg-volume section in the real window: the legs typed one
// circumference per line, the line copied for a spreadsheet (the clipboard
// goes to the automation log) and the record stored.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/volume.test.mjs
import assert from "node:assert/strict";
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
  preencher,
  textosDe,
  vigiarTextos,
} from "./exam_window.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";

const janela = janelaDoArquivo({ "Carla Dias": null });

// What the fields, the result lines and the error show, for a failure.
const oQueAPaginaTem = (sessao) =>
  sessao.executar(
    `return {
       campos: [...document.querySelectorAll(".conteudo .painel:first-child input, .conteudo textarea")].map((c) => c.value),
       linhas: [...document.querySelectorAll(".linha-laudo")].map((l) => l.textContent),
       erro: document.querySelector(".conteudo .avisos")?.textContent ?? null,
     };`,
  );

test("as duas pernas: volumes, desenho, a linha copiada no registro e a guarda", async () => {
  const { sessao, registro, pacientes } = janela;
  await irParaSecao(sessao, "Volume de perna");
  await digitarPaciente(sessao, "Carla Dias");
  await preencher(sessao, ".conteudo .campo input", "60");
  // One circumference per line; a stray word is skipped.
  await preencher(sessao, ".duas-colunas .campo:nth-child(1) textarea", "50\n40\n30\n22");
  await preencher(sessao, ".duas-colunas .campo:nth-child(2) textarea", "51\ntornozelo?\n41\n30\n22");

  // On failure, what the fields held.
  const calculado = await esperar(async () => (await textosDe(sessao, ".linha-laudo .rotulo")).length === 4);
  assert.ok(calculado, JSON.stringify(await oQueAPaginaTem(sessao), null, 1));
  assert.deepEqual(
    await sessao.executar(
      `return [...document.querySelectorAll(".linha-laudo")].map((l) =>
         [l.className, l.querySelector(".rotulo").firstChild.textContent, l.querySelector(".valor").textContent]);`,
    ),
    [
      ["linha-laudo destaque", "Perna direita", "6.283 cm³"],
      ["linha-laudo destaque", "Perna esquerda", "6.487 cm³"],
      ["linha-laudo", "Total", "12.771 cm³"],
      ["linha-laudo destaque", "Diferença entre as pernas", "204 cm³ · 3,2 % · a esquerda é maior"],
    ],
  );
  assert.deepEqual(await textosDe(sessao, ".desenho-pernas figcaption"), ["Direita · 6.283 cm³", "Esquerda · 6.487 cm³"]);
  assert.deepEqual(await textosDe(sessao, '.perna svg[aria-label="Perna Esquerda"] .rotulo-curva'), ["51", "41", "30", "22"]);
  await guardarCaptura(sessao, "volume-pernas.png");

  await vigiarTextos(sessao, ".painel:nth-child(2) > p.nota:first-of-type");
  assert.equal(await clicarNoBotao(sessao, "Copiar para planilha"), true);
  const copia = `clipboard ${JSON.stringify({ text: "Carla Dias\t6487.16\t6283.44\t12770.59" })}`;
  assert.ok(await esperar(() => linhasDoRegistro(registro).includes(copia)), linhasDoRegistro(registro).join("\n"));
  await esperarVisto(sessao, "Copiado para a planilha.");

  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  assert.ok(await esperar(() => {
    try {
      return historico(pacientes, "Carla Dias").length === 1;
    } catch {
      return false;
    }
  }));
  const [perna] = historico(pacientes, "Carla Dias");
  assert.equal(perna.kind, "legVolume");
});
