// End-to-end: a woman's routine panel of 32 results, twelve of them printed
// with a men's and a women's range joined as laboratories join them (";",
// " / ", " - ", a blank, a line break, ", "), read by the (fake) language
// model in the real window. With "Feminino" chosen at the top every one of
// them is rated against her range, in the reading, the follow-up table, the
// consultation report on screen, its PDF and the summary copied into the
// chart; "Masculino" rates them against his at once; with the sex unknown
// none of them is rated, and the reading, the follow-up table, the report
// on screen, its PDF, the summary and the chart's footnote say why, naming
// the sex as what is missing. Reading the report never clears the sex
// chosen at the top.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/faixas_por_sexo.test.mjs
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import {
  clicarNoBotao,
  digitarPaciente,
  esperarVisto,
  guardarCaptura,
  irParaSecao,
  janelaDoArquivo,
  preencher,
  responderDialogo,
  textoDe,
  textosDe,
  vigiarTextos,
} from "./exam_window.mjs";
import { ACOMPANHAMENTO, LAUDO_SANGUE, LEITURA, linhasConferidas, resumoDoSangueCopiado } from "./blood_tables.mjs";
import { respostaDoChat } from "./fake_llm.mjs";
import { guardarPdfFeito } from "./printed_sheets.mjs";
import { clicarQuandoHabilitado } from "./section_session.mjs";
import { pdfComTexto } from "./tiny_pdf.mjs";
import { esperar } from "./webdriver.mjs";

// [name, value, unit, reference, her rating, a man's rating]: the first
// twelve depend on the sex.
const PAINEL = [
  ["Hemoglobina", "12,4", "g/dL", "Homens: 13,5 a 17,5 g/dL; Mulheres: 12,0 a 15,5 g/dL", "within", "below"],
  ["Hematócrito", "38,0", "%", "Homem: 40 a 52 - Mulher: 35 a 47", "within", "below"],
  ["Hemácias", "4,30", "milhões/mm³", "Homens: 4,50 a 5,90 / Mulheres: 4,00 a 5,20", "within", "below"],
  ["Ferritina", "22", "ng/mL", "Homens: 30 a 400 ng/mL Mulheres: 13 a 150 ng/mL", "within", "below"],
  ["Ferro sérico", "60", "µg/dL", "H: 65 a 175; M: 50 a 170", "within", "below"],
  ["Creatinina", "0,68", "mg/dL", "Homens: 0,70 a 1,20\nMulheres: 0,50 a 0,90", "within", "below"],
  ["Ácido úrico", "6,2", "mg/dL", "Homens: 3,4 a 7,0 mg/dL / Mulheres: 2,4 a 5,7 mg/dL", "above", "within"],
  ["TGP", "38", "U/L", "Masculino: até 41 U/L, Feminino: até 33 U/L", "above", "within"],
  ["Gama GT", "45", "U/L", "Mulheres: 6 a 42 U/L; Homens: 10 a 71 U/L", "above", "within"],
  ["CPK", "210", "U/L", "Mulheres: 26 a 192 U/L Homens: 39 a 308 U/L", "above", "within"],
  ["VHS", "18", "mm/h", "Mulheres: até 20 mm/h\nHomens: até 15 mm/h", "within", "above"],
  ["HDL colesterol", "45", "mg/dL", "Homens: > 40 / Mulheres: > 50", "below", "within"],
  ["Glicose", "88", "mg/dL", "70 a 99", "within", "within"],
  ["TSH", "2,10", "µUI/mL", "0,45 a 4,50", "within", "within"],
  ["T4 livre", "1,10", "ng/dL", "0,93 a 1,70", "within", "within"],
  ["Colesterol total", "180", "mg/dL", "Desejável: < 190 mg/dL", "within", "within"],
  ["LDL colesterol", "110", "mg/dL", "Ótimo: < 100; Desejável: 100 a 129", "within", "within"],
  ["Triglicerídeos", "120", "mg/dL", "Desejável: < 150", "within", "within"],
  ["Vitamina D", "32", "ng/mL", "Suficiência: 30 a 100 ng/mL", "within", "within"],
  ["Vitamina B12", "450", "pg/mL", "197 a 771", "within", "within"],
  ["Sódio", "140", "mEq/L", "135 a 145", "within", "within"],
  ["Potássio", "4,2", "mEq/L", "3,5 a 5,1", "within", "within"],
  ["Cálcio", "9,4", "mg/dL", "8,6 a 10,3", "within", "within"],
  ["Albumina", "4,1", "g/dL", "3,5 a 5,2", "within", "within"],
  ["Ureia", "30", "mg/dL", "15 a 45", "within", "within"],
  ["PCR", "2,0", "mg/L", "Inferior a 5,0", "within", "within"],
  ["Leucócitos", "6.500", "/mm³", "4.000 a 11.000", "within", "within"],
  ["Plaquetas", "250.000", "/mm³", "150.000 a 450.000", "within", "within"],
  ["Hemoglobina glicada", "5,3", "%", "Normal: < 5,7%; Pré-diabetes: 5,7 a 6,4%", "within", "within"],
  ["Insulina", "8,0", "µUI/mL", "2,6 a 24,9", "within", "within"],
  ["Magnésio", "2,0", "mg/dL", "1,7 a 2,4", "within", "within"],
  ["Fosfatase alcalina", "80", "U/L", "35 a 104", "within", "within"],
];
const POR_SEXO = 12;

const RESPOSTA = JSON.stringify({
  collected_at: "2025-03-05",
  results: PAINEL.map(([name, value, unit, reference]) => ({ name, value, unit, reference })),
});

// What the summary copied into the chart says of her blood, as the program writes it.
const RESUMO_DELA =
  "Exames de sangue de 05/03/2025: hemoglobina 12,4 g/dL; ferritina 22 ng/mL; Vitamina D 32 ng/mL; " +
  "Vitamina B12 450 pg/mL; TSH 2,1 µUI/mL; hemoglobina glicada 5,3 %; Proteína C reativa 2 mg/L; " +
  "ácido úrico 6,2 mg/dL (acima da referência); TGP (ALT) 38 U/L (acima da referência); Gama GT 45 U/L " +
  "(acima da referência); CPK 210 U/L (acima da referência); HDL 45 mg/dL (abaixo da referência); " +
  "e mais 20 resultados.";
const RESUMO_SEM_SEXO =
  "Exames de sangue de 05/03/2025: hemoglobina 12,4 g/dL; ferritina 22 ng/mL; Vitamina D 32 ng/mL; " +
  "Vitamina B12 450 pg/mL; TSH 2,1 µUI/mL; hemoglobina glicada 5,3 %; Proteína C reativa 2 mg/L; " +
  "e mais 25 resultados. Sexo do paciente não informado: 12 resultados com referência por sexo não foram comparados à faixa.";
const SEM_SEXO_NO_PAPEL = "Sexo do paciente não informado: 12 resultados com referência por sexo não foram comparados à faixa.";

const ELA = "Conceição Araújo";
const OUTRA = "Rita Nunes";
// Two collections stored, her haemoglobin against a range per sex.
const TERCEIRA = "Lívia Castro";
const POR_SEXO_DA_HEMOGLOBINA = "Homens: 13,5 a 17,5 g/dL; Mulheres: 12,0 a 15,5 g/dL";
const coletaDaTerceira = (dia, hemoglobina) => ({
  id: `sangue-${dia.replaceAll("-", "")}T080000`,
  kind: "blood",
  measuredAt: `${dia}T08:00:00`,
  note: null,
  source: null,
  metrics: [{ key: "sangue_hemoglobina", label: "Hemoglobina", value: hemoglobina, unit: "g/dL" }],
  details: [{ label: "Hemoglobina (referência)", value: POR_SEXO_DA_HEMOGLOBINA }],
});
const janela = janelaDoArquivo(
  {
    [ELA]: null,
    [OUTRA]: null,
    [TERCEIRA]: [coletaDaTerceira("2025-02-10", 12.6), coletaDaTerceira("2024-11-04", 12.9)],
  },
  [respostaDoChat(RESPOSTA)],
  {
  QUORLANE_AGORA: "2025-03-06T09:00:00",
});

const SEM_SEXO_SEM_MARCA =
  "Sexo do paciente não escolhido: referência que o laboratório dá por sexo só ganha marca quando o valor fica do mesmo lado nas faixas dos dois sexos. Escolha Feminino ou Masculino no topo.";

const sexo = (s) => s.executar('return document.querySelector(".sexo input:checked")?.value ?? null');
const aceito = (s) => s.executar('return document.querySelector(".conteudo").dataset.paciente');
const escolherSexo = (s, rotulo) =>
  s.clicarNaPagina(`[...document.querySelectorAll(".sexo label")].find((l) => l.textContent === ${JSON.stringify(rotulo)})`);

// The marks each result should carry for that sex ("female", "male" or
// null): "below", "above" or none; unknown, the sex-dependent ones have none.
const esperadas = (s) =>
  PAINEL.map((l, k) => {
    const nota = s === null ? (k < POR_SEXO ? null : l[4]) : s === "female" ? l[4] : l[5];
    return nota === "within" ? null : nota;
  });



// The reading's marks, one per result in order.
async function marcasDaLeitura(sessao) {
  const linhas = await linhasConferidas(sessao, LEITURA);
  assert.equal(linhas.length, PAINEL.length);
  return linhas.map(([, valor]) => (valor.endsWith("↓ abaixo") ? "below" : valor.endsWith("↑ acima") ? "above" : null));
}

// The marks of a table whose rows carry the reading's labels (the follow-up
// table's last column, the report's blood table), by the reading's order.
async function marcasPorRotulo(sessao, tabela, rotulos) {
  const linhas = await linhasConferidas(sessao, tabela);
  return rotulos.map((r) => {
    const l = linhas.find(([rotulo]) => rotulo === r);
    assert.ok(l, `${r} fora da tabela ${tabela[0]}: ${JSON.stringify(linhas)}`);
    const [, valor, fora] = l;
    if (!fora) return null;
    return valor.endsWith("↓") ? "below" : valor.endsWith("↑") ? "above" : `marca estranha: ${valor}`;
  });
}

// Scrolls the element to the top of the window, for a capture.
const mostrar = (sessao, css) => sessao.executar("document.querySelector(arguments[0]).scrollIntoView(); return true", [css]);

async function lerOPainel(sessao, paciente) {
  const laudo = join(janela.laudos, `${paciente}.pdf`);
  writeFileSync(
    laudo,
    pdfComTexto([
      "LABORATORIO SAO LUCAS - Analises Clinicas",
      `Paciente: ${paciente}   Data da coleta: 05/03/2025`,
      ...PAINEL.map(([nome, valor, unidade, referencia]) => `${nome} ${valor} ${unidade} ${referencia.replace("\n", " ")}`),
      "Responsavel tecnico: Dr. Joao Pereira CRM 12345",
    ]),
  );
  await vigiarTextos(sessao, ".painel .ler-com-ia + p");
  await responderDialogo(sessao, [laudo]);
  assert.equal(await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…"), true);
  await esperarVisto(sessao, "32 resultados — confira com o laudo antes de guardar.");
  const linhas = await linhasConferidas(sessao, LEITURA);
  return linhas.map(([rotulo]) => rotulo);
}

async function guardar(sessao) {
  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  await esperar(() => sessao.executar(`return document.querySelector(arguments[0]) === null`, [LEITURA[0]]));
  // The new collection's column is in the follow-up table.
  await esperar(() => sessao.executar(`return document.querySelectorAll(arguments[0]).length === 2`, [`${ACOMPANHAMENTO[0]} thead th`]));
}


test("Feminino escolhido antes da leitura: a leitura não o apaga, e cada resultado por sexo é conferido pela faixa dela em toda parte", async () => {
  const { sessao, registro } = janela;
  await irParaSecao(sessao, "Exames de sangue");
  await digitarPaciente(sessao, ELA);
  assert.equal(await esperar(async () => (await aceito(sessao)) === ELA), true);
  // Her folder holds nothing: her sex is not known until it is chosen.
  assert.equal(await sexo(sessao), null);
  await escolherSexo(sessao, "Feminino");
  assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);

  const rotulos = await lerOPainel(sessao, ELA);
  assert.equal(await sexo(sessao), "female", "a leitura do laudo apagou o sexo escolhido no topo");
  assert.deepEqual(await marcasDaLeitura(sessao), esperadas("female"));
  assert.ok(!(await textosDe(sessao, ".painel p.nota")).includes(SEM_SEXO_SEM_MARCA));
  await mostrar(sessao, LEITURA[0]);
  await guardarCaptura(sessao, "sangue-painel-feminino.png");

  // "Masculino" rates them against his ranges at once, "Feminino" against hers again.
  await escolherSexo(sessao, "Masculino");
  assert.equal(await esperar(async () => (await sexo(sessao)) === "male"), true);
  assert.deepEqual(await marcasDaLeitura(sessao), esperadas("male"));
  await escolherSexo(sessao, "Feminino");
  assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
  assert.deepEqual(await marcasDaLeitura(sessao), esperadas("female"));

  await guardar(sessao);
  assert.equal(await sexo(sessao), "female", "guardar o laudo apagou o sexo escolhido no topo");
  assert.deepEqual(await marcasPorRotulo(sessao, ACOMPANHAMENTO, rotulos), esperadas("female"));
  await guardarCaptura(sessao, "sangue-painel-acompanhamento.png");

  // The consultation report on screen, its PDF and the summary: hers.
  await irParaSecao(sessao, "Laudo da consulta");
  assert.deepEqual(await marcasPorRotulo(sessao, LAUDO_SANGUE, rotulos), esperadas("female"));
  await mostrar(sessao, LAUDO_SANGUE[0]);
  await guardarCaptura(sessao, "laudo-painel-feminino.png");
  assert.equal(await resumoDoSangueCopiado(sessao, registro), RESUMO_DELA);

  await vigiarTextos(sessao, ".painel .nota");
  assert.equal(await clicarQuandoHabilitado(sessao, "Salvar PDF na pasta"), true);
  const salvo = await esperarVisto(sessao, /^Laudo salvo em /);
  const pdf = guardarPdfFeito(salvo.slice("Laudo salvo em ".length), "laudo-painel-feminino");
  // Marked alike in the measures table and in the blood table.
  const marcados = pdf.texto.match(/\S+ \S+ \((acima|abaixo)\)/g) ?? [];
  assert.equal(marcados.length, 10, marcados.join("\n"));
  for (const esperado of [
    "Ácido úrico 6,2 mg/dL (acima)",
    "TGP (ALT) 38 U/L (acima)",
    "Gama GT 45 U/L (acima)",
    "CPK 210 U/L (acima)",
    "HDL 45 mg/dL (abaixo)",
  ])
    assert.equal(pdf.texto.split(esperado).length - 1, 2, `${esperado}\n${pdf.texto}`);
});

test("sexo desconhecido: nenhum resultado por sexo é conferido, e a página diz por quê; Feminino escolhido confere já pela faixa dela", async () => {
  const { sessao, registro } = janela;
  await irParaSecao(sessao, "Exames de sangue");
  // Her name in place of the one before, the suggestions closed.
  await preencher(sessao, ".paciente input", OUTRA);
  await sessao.executar('document.querySelector(".paciente input").focus(); return true');
  await sessao.teclar("Escape");
  await sessao.executar("document.activeElement.blur(); return true");
  assert.equal(await esperar(async () => (await aceito(sessao)) === OUTRA), true);
  // Another person: the sex chosen for the one before is not hers.
  assert.equal(await sexo(sessao), null);

  const rotulos = await lerOPainel(sessao, OUTRA);
  assert.equal(await sexo(sessao), null);
  assert.deepEqual(await marcasDaLeitura(sessao), esperadas(null));
  assert.ok((await textosDe(sessao, ".painel:not(.largo) p.nota")).includes(SEM_SEXO_SEM_MARCA));
  await mostrar(sessao, ".painel:not(.largo) .linha-retorno");
  await guardarCaptura(sessao, "sangue-painel-sem-sexo.png");

  await guardar(sessao);
  assert.deepEqual(await marcasPorRotulo(sessao, ACOMPANHAMENTO, rotulos), esperadas(null));
  assert.ok((await textosDe(sessao, ".painel.largo p.nota")).includes(SEM_SEXO_SEM_MARCA));

  await irParaSecao(sessao, "Laudo da consulta");
  assert.deepEqual(await marcasPorRotulo(sessao, LAUDO_SANGUE, rotulos), esperadas(null));
  // The report on screen, its PDF and the summary say what the ratings wait for.
  assert.equal(await esperar(() => textoDe(sessao, ".laudo .sem-sexo")), SEM_SEXO_NO_PAPEL);
  await mostrar(sessao, ".laudo .sem-sexo");
  await guardarCaptura(sessao, "laudo-painel-sem-sexo.png");
  assert.equal(await resumoDoSangueCopiado(sessao, registro), RESUMO_SEM_SEXO);
  await vigiarTextos(sessao, ".painel .nota");
  assert.equal(await clicarQuandoHabilitado(sessao, "Salvar PDF na pasta"), true);
  const salvo = await esperarVisto(sessao, /^Laudo salvo em /);
  const pdf = guardarPdfFeito(salvo.slice("Laudo salvo em ".length), "laudo-painel-sem-sexo");
  assert.ok(pdf.texto.includes(`Exames de sangue (05/03/2025) ${SEM_SEXO_NO_PAPEL}`), pdf.texto);
  assert.deepEqual(pdf.texto.match(/\S+ \S+ \((acima|abaixo)\)/g) ?? [], []);

  // Chosen now, her ranges rate the report on screen and the summary at once.
  await escolherSexo(sessao, "Feminino");
  assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
  assert.deepEqual(await marcasPorRotulo(sessao, LAUDO_SANGUE, rotulos), esperadas("female"));
  assert.equal(await textoDe(sessao, ".laudo .sem-sexo"), null);
  assert.equal(await resumoDoSangueCopiado(sessao, registro), RESUMO_DELA);
});

test("sexo desconhecido: o gráfico não desenha a faixa por sexo, e o rodapé diz por quê; Feminino escolhido, desenha a dela", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "Exames de sangue");
  await preencher(sessao, ".paciente input", TERCEIRA);
  await sessao.executar('document.querySelector(".paciente input").focus(); return true');
  await sessao.teclar("Escape");
  await sessao.executar("document.activeElement.blur(); return true");
  assert.equal(await esperar(async () => (await aceito(sessao)) === TERCEIRA), true);
  assert.equal(await sexo(sessao), null);
  const rodape = () => textoDe(sessao, ".painel.largo .grafico ~ .rodape-tabela");
  const faixaDesenhada = () => sessao.executar('return document.querySelector(".grafico rect.faixa-de-referencia") !== null');
  const compare = " Compare só resultados do mesmo laboratório: método diferente muda o valor.";
  const naoDesenhada =
    `Faixa de referência do último laudo (${POR_SEXO_DA_HEMOGLOBINA}) não desenhada: o laboratório a dá por sexo, ` +
    "e o sexo do paciente não foi escolhido.";
  assert.equal(await esperar(async () => ((await rodape()) === naoDesenhada + compare ? true : null)), true, await rodape());
  assert.equal(await faixaDesenhada(), false);
  // The follow-up table says it too.
  assert.ok((await textosDe(sessao, ".painel.largo p.nota")).includes(SEM_SEXO_SEM_MARCA));
  await mostrar(sessao, ".grafico");
  await guardarCaptura(sessao, "sangue-grafico-sem-sexo.png");

  await escolherSexo(sessao, "Feminino");
  assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
  const desenhada = `Faixa de referência do último laudo (${POR_SEXO_DA_HEMOGLOBINA}) desenhada ao fundo.`;
  assert.equal(await esperar(async () => ((await rodape()) === desenhada + compare ? true : null)), true, await rodape());
  assert.equal(await faixaDesenhada(), true);
  assert.ok(!(await textosDe(sessao, ".painel.largo p.nota")).includes(SEM_SEXO_SEM_MARCA));
  await mostrar(sessao, ".grafico");
  await guardarCaptura(sessao, "sangue-grafico-feminino.png");
});
