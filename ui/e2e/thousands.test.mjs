// End-to-end: numbers as a Brazilian report prints them, in the real window.
// A laboratory's counts (6.500 leucócitos, referência 4.000 a 11.000) are
// rated within their range in the reading and in the follow-up table; DEXA
// fat masses typed with a thousands point (12.300 g) are twelve thousand
// grams, and kilograms typed in a gram field are flagged. With the program's
// clock fixed, what the page stores carries the fixed day and time.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/thousands.test.mjs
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
  preencher,
  responderDialogo,
  textoDe,
  textosDe,
  vigiarTextos,
} from "./exam_window.mjs";
import { preencherOAchado } from "./section_session.mjs";
import { respostaDoChat } from "./fake_llm.mjs";
import { pdfComTexto } from "./tiny_pdf.mjs";
import { esperar } from "./webdriver.mjs";

const AGORA = "2025-03-25T10:00:00";

// An earlier collection: normal counts and a low haemoglobin.
const ANTERIOR = {
  id: "sangue-20250105T080000",
  kind: "blood",
  measuredAt: "2025-01-05T08:00:00",
  note: null,
  source: null,
  metrics: [
    { key: "sangue_hemoglobina", label: "Hemoglobina", value: 10.1, unit: "g/dL" },
    { key: "sangue_leucocitos", label: "Leucócitos", value: 6500, unit: "/mm³" },
    { key: "sangue_plaquetas", label: "Plaquetas", value: 250000, unit: "/mm³" },
  ],
  details: [
    { label: "Hemoglobina (referência)", value: "12,0 a 16,0" },
    { label: "Leucócitos (referência)", value: "4.000 a 11.000" },
    { label: "Plaquetas (referência)", value: "150.000 a 450.000" },
  ],
};

const RESPOSTA =
  '{"results":[{"name":"Hemoglobina","value":"9,5","unit":"g/dL","reference":"12,0 a 16,0"},' +
  '{"name":"Leucócitos","value":"7.200","unit":"/mm³","reference":"4.000 a 11.000"},' +
  '{"name":"Plaquetas","value":"250.000","unit":"/mm³","reference":"150.000 a 450.000"}],' +
  '"collected_at":"2025-03-05","laboratory":"Laboratorio Sao Lucas"}';

const janela = janelaDoArquivo({ "Rita Alves": [ANTERIOR] }, [respostaDoChat(RESPOSTA, "llama3:8b")], {
  QUORLANE_AGORA: AGORA,
});

const linhasDaLeitura = (sessao) =>
  sessao.executar(
    `return [...document.querySelectorAll(".painel:not(.largo) .segmentos tbody tr")].map((tr) =>
       [tr.className, ...[...tr.querySelectorAll("td")].map((td) => td.textContent)]);`,
  );
const celulasDoAcompanhamento = (sessao) =>
  sessao.executar(
    `return [...document.querySelectorAll(".acompanhamento tbody tr")].map((tr) =>
       [...tr.querySelectorAll("td")].map((td) => td.textContent + (td.classList.contains("fora-da-faixa") ? " [fora]" : "")));`,
  );

test("contagens com ponto de milhar ficam dentro da faixa do laboratório, na leitura e na tabela", async () => {
  const { sessao, laudos, pacientes } = janela;
  const laudo = join(laudos, "hemograma.pdf");
  writeFileSync(
    laudo,
    pdfComTexto([
      "LABORATORIO SAO LUCAS - Hemograma",
      "Paciente: Rita Alves   Data da coleta: 05/03/2025",
      "Hemoglobina 9,5 g/dL 12,0 a 16,0",
      "Leucocitos 7.200 /mm3 4.000 a 11.000",
      "Plaquetas 250.000 /mm3 150.000 a 450.000",
      "Observacao: amostra sem hemolise. Valores de referencia para adultos, conforme o metodo do laboratorio.",
      "Responsavel tecnico: Dr. Joao Pereira CRM 12345",
    ]),
  );
  await irParaSecao(sessao, "Exames de sangue");
  await digitarPaciente(sessao, "Rita Alves");
  await sessao.esperarElemento(".acompanhamento");
  // The stored collection: only the low haemoglobin is marked.
  await esperar(() => sessao.executar('return document.querySelectorAll(".acompanhamento td.fora-da-faixa").length === 1'));
  assert.deepEqual(await celulasDoAcompanhamento(sessao), [
    ["Hemoglobina (g/dL)", "10,1 ↓ [fora]"],
    ["Leucócitos (/mm³)", "6.500"],
    ["Plaquetas (/mm³)", "250.000"],
  ]);

  await vigiarTextos(sessao, ".painel .ler-com-ia + p");
  await responderDialogo(sessao, [laudo]);
  assert.equal(await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…"), true);
  await esperarVisto(sessao, "3 resultados — confira com o laudo antes de guardar.");
  await esperar(() => sessao.executar('return document.querySelector(".painel:not(.largo) .segmentos tr.sugere") !== null'));
  assert.deepEqual(await linhasDaLeitura(sessao), [
    ["sugere", "Hemoglobina", "9,5 g/dL ↓ abaixo", "12,0 a 16,0"],
    ["", "Leucócitos", "7.200 /mm³", "4.000 a 11.000"],
    ["", "Plaquetas", "250.000 /mm³", "150.000 a 450.000"],
  ]);
  await guardarCaptura(sessao, "milhar-sangue-leitura.png");

  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  const colunas = await esperar(async () => {
    const t = await textosDe(sessao, ".acompanhamento thead th");
    return t.length === 3 ? t : null;
  });
  assert.deepEqual(colunas, ["Exame", "05/01/2025", "05/03/2025"]);
  await esperar(() => sessao.executar('return document.querySelectorAll(".acompanhamento td.fora-da-faixa").length === 2'));
  assert.deepEqual(await celulasDoAcompanhamento(sessao), [
    ["Hemoglobina (g/dL)", "10,1 ↓ [fora]", "9,5 ↓ [fora]"],
    ["Leucócitos (/mm³)", "6.500", "7.200"],
    ["Plaquetas (/mm³)", "250.000", "250.000"],
  ]);
  const [, coleta] = historico(pacientes, "Rita Alves").sort((a, b) => (a.measuredAt < b.measuredAt ? -1 : 1));
  assert.equal(coleta.metrics.find((m) => m.key === "sangue_leucocitos").value, 7200);

  // The chart of the counts draws the laboratory's band in thousands too.
  assert.equal(
    await sessao.executar(
      `const b = [...document.querySelectorAll(".abas-medidas button")].find((b) => b.textContent === "Leucócitos");
       b?.click();
       return Boolean(b);`,
    ),
    true,
  );
  const rodape = await esperar(async () => {
    const t = await textoDe(sessao, "section.painel.largo:last-of-type .rodape-tabela");
    return t?.includes("4.000 a 11.000") ? t : null;
  });
  assert.match(rodape, /^Faixa de referência do último laudo \(4\.000 a 11\.000\) desenhada ao fundo\./);
  const faixa = await esperar(() =>
    sessao.executar(
      `const r = document.querySelector(".grafico .faixa-de-referencia");
       return r ? [Number(r.getAttribute("y")), Number(r.getAttribute("height"))] : null;`,
    ),
  );
  // Both counts (6500, 7200) lie inside the band, which fills most of the plot.
  assert.ok(faixa[1] > 100, JSON.stringify(faixa));
  await guardarCaptura(sessao, "milhar-sangue-acompanhamento.png");
  await sessao.executar('document.querySelector(".grafico").scrollIntoView({ block: "center" }); return true');
  await guardarCaptura(sessao, "milhar-sangue-faixa-no-grafico.png");
});

const campoDaDexa = (rotulo) =>
  `[...document.querySelectorAll(".dexa label.campo")].find((l) => l.firstChild.firstChild.textContent.trim() === arguments[0]).querySelector("input")`;
const preencherDexa = (sessao, rotulo, valor) => preencherOAchado(sessao, campoDaDexa(rotulo), valor, [rotulo]);
const mensagemDaDexa = (sessao, rotulo) =>
  sessao.executar(
    `const l = [...document.querySelectorAll(".dexa label.campo")].find((l) => l.firstChild.firstChild.textContent.trim() === arguments[0]);
     return [l.querySelector("input").className, l.querySelector(".erro-campo")?.textContent ?? null];`,
    [rotulo],
  );

test("gramas digitadas como o laudo imprime: 18.300 são dezoito mil e trezentos; quilos no campo de gramas são marcados", async () => {
  const { sessao, pacientes } = janela;
  await irParaSecao(sessao, "DEXA");
  await sessao.esperarElemento(".dexa .formulario");
  // Today's exam day comes from the program's fixed clock.
  assert.equal(await sessao.executar('return document.querySelector(".dexa input[type=date]").value'), "2025-03-25");
  for (const [rotulo, valor] of [
    ["IMC", "31,2"],
    ["Gordura total", "45.600"],
    ["Gordura das pernas", "18.300"],
    ["Gordura dos braços", "6.100"],
    ["Gordura do tronco", "20.400"],
    ["Gordura androide", "3.200"],
    ["Gordura ginoide", "7.900"],
  ])
    await preencherDexa(sessao, rotulo, valor);
  const indice = async () =>
    sessao.executar(
      `const tr = [...document.querySelectorAll(".dexa .indices tbody tr")].find((tr) => tr.firstChild.firstChild.textContent === "Gordura das pernas / gordura total");
       return tr ? [tr.className, tr.children[1].firstChild.textContent, tr.children[3].firstChild.textContent] : null;`,
    );
  assert.deepEqual(await esperar(indice), ["sugere", "0,401", "Sugere quorlane"]);
  assert.deepEqual(await mensagemDaDexa(sessao, "Gordura das pernas"), ["", null]);
  assert.deepEqual(await sessao.executar('return document.querySelectorAll(".dexa input.invalido").length'), 0);
  await guardarCaptura(sessao, "milhar-dexa-gramas.png");

  // The legs' fat typed in kilograms: the field is marked out of its range.
  await preencherDexa(sessao, "Gordura das pernas", "18,3");
  assert.deepEqual(
    await esperar(async () => {
      const m = await mensagemDaDexa(sessao, "Gordura das pernas");
      return m[1] ? m : null;
    }),
    ["invalido", "fora do esperado (100 a 150.000 g)"],
  );
  await guardarCaptura(sessao, "milhar-dexa-quilos-no-campo-de-gramas.png");

  await preencherDexa(sessao, "Gordura das pernas", "18.300");
  assert.deepEqual(await esperar(async () => ((await indice())?.[1] === "0,401" ? await indice() : null)), [
    "sugere",
    "0,401",
    "Sugere quorlane",
  ]);
  await vigiarTextos(sessao, ".dexa .formulario > p.nota, .dexa .formulario > p.avisos");
  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  await esperarVisto(sessao, "Guardado no histórico.");
  const dexa = historico(pacientes, "Rita Alves").find((r) => r.kind === "dexa");
  assert.equal(dexa.measuredAt, "2025-03-25T12:00:00");
  const gordura = Object.fromEntries(dexa.metrics.map((m) => [m.key, m.value]));
  assert.deepEqual([gordura.dexa_gordura_total, gordura.dexa_gordura_pernas], [45600, 18300]);
});

test("com o relógio do programa fixo, a página grava com a mesma hora", async () => {
  const { sessao, pacientes } = janela;
  await irParaSecao(sessao, "Volume de perna");
  await preencher(sessao, ".conteudo .campo input", "60");
  await preencher(sessao, ".duas-colunas .campo:nth-child(1) textarea", "50\n40\n30\n22");
  await preencher(sessao, ".duas-colunas .campo:nth-child(2) textarea", "51\n41\n30\n22");
  await vigiarTextos(sessao, ".painel p.nota, .painel p.avisos");
  await esperar(() => clicarNoBotao(sessao, "Guardar no histórico"));
  await esperarVisto(sessao, "Guardado no histórico.");
  const volume = historico(pacientes, "Rita Alves").find((r) => r.kind === "legVolume");
  assert.equal(volume.measuredAt, AGORA);
  assert.equal(volume.id, "volume-20250325T100000");
});
