// End-to-end: serologies read by the (fake) language model in the real
// window. Immunity antibodies (anti-HBs, the IgG of rubella, measles,
// varicella, toxoplasma and hepatitis A) are healthy when reactive: a woman
// without them is marked below their references, one protected is not
// marked; antigens and markers of infection (HBsAg, anti-HCV, HIV) are
// healthy when not reactive; an IgG of a past infection that says nothing
// of health (cytomegalovirus) is left unmarked. Hepatitis A's total
// antibodies (IgG and IgM) are immunity; a combined IgG/IgM of rubella is
// "not protected" when non-reactive and unrated when reactive (it may be an
// infection now). A result printed in words ("Não reagente", "Reagente") is
// marked as its number would be. Beside them, a value past the critical
// limit the laboratory prints is said as such. Each on the reading, the
// follow-up table, the consultation report on screen (its "Medidas" table
// as its blood table), its PDF (both tables alike) and the
// summary copied into the chart.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/imunidade.test.mjs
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
  vigiarTextos,
} from "./exam_window.mjs";
import {
  ACOMPANHAMENTO,
  LAUDO_SANGUE,
  LEITURA,
  linhasConferidas,
  medidasConferidas,
  resumoCopiado,
  resumoDoSangueCopiado,
} from "./blood_tables.mjs";
import { respostaDoChat } from "./fake_llm.mjs";
import { guardarPdfFeito } from "./printed_sheets.mjs";
import { clicarQuandoHabilitado } from "./section_session.mjs";
import { pdfComTexto } from "./tiny_pdf.mjs";
import { esperar } from "./webdriver.mjs";

// [name, value, unit, reference, the mark the physician reads]: "below",
// "above" or null (within, or no side healthy).
const SEM_IMUNIDADE = [
  ["Anti-HBs", "4", "mUI/mL", "Não reagente: < 10 mUI/mL; Reagente: ≥ 10 mUI/mL", "below"],
  ["Rubéola IgG", "3", "UI/mL", "Não reagente: < 5; Indeterminado: 5 a 10; Reagente: > 10", "below"],
  ["Sarampo IgG", "0,5", "", "Não reagente: < 0,9; Indeterminado: 0,9 a 1,1; Reagente: ≥ 1,1", "below"],
  ["Varicela zoster IgG", "80", "mUI/mL", "Não reagente: < 100; Reagente: ≥ 150", "below"],
  ["Toxoplasmose IgG", "1,2", "UI/mL", "Não reagente: < 1,6; Reagente: ≥ 3,0", "below"],
  ["Anti-HAV IgG", "0,5", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", "below"],
  ["HBsAg", "0,3", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", null],
  ["Anti-HCV", "0,1", "S/CO", "Não reagente: < 1,0; Reagente: ≥ 1,0", null],
  ["HIV 1 e 2 - anticorpos e antígeno p24", "0,2", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", null],
  ["Citomegalovírus IgG", "12", "UI/mL", "Não reagente: < 6; Reagente: ≥ 6", null],
];
const PROTEGIDA = [
  ["Anti-HBs", "150", "mUI/mL", "Não reagente: < 10 mUI/mL; Reagente: ≥ 10 mUI/mL", null],
  ["Rubéola IgG", "45", "UI/mL", "Não reagente: < 5; Indeterminado: 5 a 10; Reagente: > 10", null],
  ["Sarampo IgG", "2,5", "", "Não reagente: < 0,9; Indeterminado: 0,9 a 1,1; Reagente: ≥ 1,1", null],
  ["Varicela zoster IgG", "400", "mUI/mL", "Não reagente: < 100; Reagente: ≥ 150", null],
  ["Toxoplasmose IgG", "25", "UI/mL", "Não reagente: < 1,6; Reagente: ≥ 3,0", null],
  ["Anti-HAV IgG", "8", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", null],
  ["HBsAg", "5", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", "above"],
  ["Anti-HCV", "12", "S/CO", "Não reagente: < 1,0; Reagente: ≥ 1,0", "above"],
  ["HIV 1 e 2 - anticorpos e antígeno p24", "35", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", "above"],
  ["Citomegalovírus IgG", "12", "UI/mL", "Não reagente: < 6; Reagente: ≥ 6", null],
];

// What the summary copied into the chart says of the blood of each.
const RESUMO_SEM_IMUNIDADE =
  "Exames de sangue de 05/03/2025: Anti-HBs 4 mUI/mL (abaixo da referência); Rubéola IgG 3 UI/mL (abaixo da " +
  "referência); Sarampo IgG 0,5 (abaixo da referência); Varicela zoster IgG 80 mUI/mL (abaixo da referência); " +
  "Toxoplasmose IgG 1,2 UI/mL (abaixo da referência); Anti-HAV IgG 0,5 (abaixo da referência); e mais 4 resultados.";
const RESUMO_PROTEGIDA =
  "Exames de sangue de 05/03/2025: HBsAg 5 (acima da referência); Anti-HCV 12 S/CO (acima da referência); " +
  "HIV 1 e 2 - anticorpos e antígeno p24 35 (acima da referência); e mais 7 resultados.";

// Immunity named with IgM, and results printed in words beside references
// in words: the mark is the analyte's, whatever the word the reference
// prints ("Reagente" beside "Não reagente" is the immunity of rubella).
const EM_PALAVRAS_SEM_PROTECAO = [
  ["Hepatite A - Anticorpos totais (IgG + IgM)", "0,3", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", "below"],
  ["Rubéola IgG/IgM", "0,3", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", "below"],
  ["Anti-HBs", "Não reagente", "", "Reagente", "below"],
  ["HBsAg", "Reagente", "", "Não reagente", "above"],
  ["Anti-HCV", "Reagente", "", "Não reagente", "above"],
  ["Citomegalovírus IgG", "Reagente", "", "Não reagente", null],
];
const EM_PALAVRAS_IMUNE = [
  ["Hepatite A - Anticorpos totais (IgG + IgM)", "8,2", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", null],
  // Reactive IgG/IgM: immunity or an infection now; no side is healthy.
  ["Rubéola IgG/IgM", "5,0", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", null],
  ["Rubéola IgG", "Reagente", "", "Não reagente", null],
  ["Anti-HBs", "Reagente", "", "Reagente", null],
  ["HBsAg", "Não reagente", "", "Não reagente", null],
  ["Citomegalovírus IgG", "Reagente", "", "Não reagente", null],
];
const RESUMO_EM_PALAVRAS_SEM_PROTECAO =
  "Exames de sangue de 05/03/2025: Hepatite A - Anticorpos totais (IgG + IgM) 0,3 (abaixo da referência); " +
  "Rubéola IgG/IgM 0,3 (abaixo da referência); Anti-HBs Não reagente (fora da referência); HBsAg Reagente (fora da " +
  "referência); Anti-HCV Reagente (fora da referência); e mais 1 resultado.";

// [name, value, unit, reference, mark]; "critical_below" / "critical_above"
// past the laboratory's critical limit.
const CRITICOS = [
  ["Potássio", "2,1", "mEq/L", "3,5 a 5,1 (valores críticos: < 2,5 ou > 6,5)", "critical_below"],
  ["Hemoglobina", "6,5", "g/dL", "12,0 a 16,0 - Valor crítico: < 7,0", "critical_below"],
  ["Sódio", "150", "mEq/L", "135 a 145 (valor crítico: > 160)", "above"],
  ["Cálcio", "9,0", "mg/dL", "8,6 a 10,3 (valores críticos: < 6,0 e > 13,0)", null],
];
const RESUMO_CRITICOS =
  "Exames de sangue de 05/03/2025: hemoglobina 6,5 g/dL (abaixo da referência, valor crítico); potássio 2,1 mEq/L " +
  "(abaixo da referência, valor crítico); sódio 150 mEq/L (acima da referência); e mais 1 resultado.";

const SEM = "Lúcia Prado";
const COM = "Marta Vidal";
const CRITICA = "Nair Costa";
const PALAVRAS_SEM = "Olga Reis";
const PALAVRAS_COM = "Vera Lins";
const paineis = {
  [SEM]: SEM_IMUNIDADE,
  [COM]: PROTEGIDA,
  [CRITICA]: CRITICOS,
  [PALAVRAS_SEM]: EM_PALAVRAS_SEM_PROTECAO,
  [PALAVRAS_COM]: EM_PALAVRAS_IMUNE,
};
const resposta = (painel) =>
  respostaDoChat(
    JSON.stringify({
      collected_at: "2025-03-05",
      results: painel.map(([name, value, unit, reference]) => ({ name, value, ...(unit ? { unit } : {}), reference })),
    }),
  );
const janela = janelaDoArquivo(
  { [SEM]: null, [COM]: null, [CRITICA]: null, [PALAVRAS_SEM]: null, [PALAVRAS_COM]: null },
  [
    resposta(SEM_IMUNIDADE),
    resposta(PROTEGIDA),
    resposta(CRITICOS),
    resposta(EM_PALAVRAS_SEM_PROTECAO),
    resposta(EM_PALAVRAS_IMUNE),
  ],
  {
    QUORLANE_AGORA: "2025-03-06T09:00:00",
  },
);

const aceito = (s) => s.executar('return document.querySelector(".conteudo").dataset.paciente');
const sexo = (s) => s.executar('return document.querySelector(".sexo input:checked")?.value ?? null');
const escolherSexo = (s, rotulo) =>
  s.clicarNaPagina(`[...document.querySelectorAll(".sexo label")].find((l) => l.textContent === ${JSON.stringify(rotulo)})`);



// The report's "Medidas" table, read as the tables are.
const MEDIDAS = ["Medidas"];

// The marks of a table, by the panel's names: "below", "above" or null.
async function marcas(sessao, tabela, painel) {
  const linhas = tabela === MEDIDAS ? await medidasConferidas(sessao) : await linhasConferidas(sessao, tabela);
  return painel.map(([nome]) => {
    const l = linhas.find(([rotulo]) => rotulo === nome);
    assert.ok(l, `${nome} fora da tabela ${tabela[0]}: ${JSON.stringify(linhas)}`);
    const [, valor, fora] = l;
    const marca = /↓↓ (abaixo do valor crítico|crítico|valor crítico)$/.test(valor)
      ? "critical_below"
      : /↑↑ (acima do valor crítico|crítico|valor crítico)$/.test(valor)
        ? "critical_above"
        : /↓( abaixo)?$/.test(valor)
          ? "below"
          : /↑( acima)?$/.test(valor)
            ? "above"
            : null;
    // The follow-up table and the report colour a cell outside its reference.
    if (tabela !== LEITURA) assert.equal(fora, marca !== null, `${nome}: ${valor}`);
    return marca;
  });
}

const mostrar = (sessao, css) => sessao.executar("document.querySelector(arguments[0]).scrollIntoView(); return true", [css]);


async function aceitar(sessao, paciente, primeira) {
  await irParaSecao(sessao, "Exames de sangue");
  if (primeira) {
    await digitarPaciente(sessao, paciente);
  } else {
    await preencher(sessao, ".paciente input", paciente);
    await sessao.executar('document.querySelector(".paciente input").focus(); return true');
    await sessao.teclar("Escape");
    await sessao.executar("document.activeElement.blur(); return true");
  }
  assert.equal(await esperar(async () => (await aceito(sessao)) === paciente), true);
  await escolherSexo(sessao, "Feminino");
  assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
}

async function lerEGuardar(sessao, paciente, captura) {
  const painel = paineis[paciente];
  const laudo = join(janela.laudos, `${paciente}.pdf`);
  writeFileSync(
    laudo,
    pdfComTexto([
      "LABORATORIO SAO LUCAS - Analises Clinicas",
      `Paciente: ${paciente}   Data da coleta: 05/03/2025`,
      ...painel.map(([nome, valor, unidade, referencia]) => `${nome} ${valor} ${unidade} ${referencia}`),
      "Responsavel tecnico: Dr. Joao Pereira CRM 12345",
    ]),
  );
  await vigiarTextos(sessao, ".painel .ler-com-ia + p");
  await responderDialogo(sessao, [laudo]);
  assert.equal(await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…"), true);
  await esperarVisto(sessao, `${painel.length} resultados — confira com o laudo antes de guardar.`);
  const esperadas = painel.map((l) => l[4]);
  assert.deepEqual(await marcas(sessao, LEITURA, painel), esperadas);
  await mostrar(sessao, LEITURA[0]);
  await guardarCaptura(sessao, `sangue-${captura}-leitura.png`);

  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  await esperar(() => sessao.executar(`return document.querySelector(arguments[0]) === null`, [LEITURA[0]]));
  await esperar(() => sessao.executar(`return document.querySelectorAll(arguments[0]).length === 2`, [`${ACOMPANHAMENTO[0]} thead th`]));
  assert.deepEqual(await marcas(sessao, ACOMPANHAMENTO, painel), esperadas);
  await guardarCaptura(sessao, `sangue-${captura}-acompanhamento.png`);

  await irParaSecao(sessao, "Laudo da consulta");
  assert.deepEqual(await marcas(sessao, LAUDO_SANGUE, painel), esperadas);
  // The first table repeats the day's measured results with the same
  // marks (a result in words is no measure).
  const medidos = painel.filter(([, valor]) => /\d/.test(valor));
  assert.deepEqual(await marcas(sessao, MEDIDAS, medidos), medidos.map((l) => l[4]));
  await mostrar(sessao, LAUDO_SANGUE[0]);
  await guardarCaptura(sessao, `laudo-${captura}.png`);
  await mostrar(sessao, ".laudo .secao-laudo");
  await guardarCaptura(sessao, `laudo-${captura}-medidas.png`);
}

// The report's PDF: its "Medidas" table and its blood table, each as text.
async function pdfDoLaudo(sessao, nome) {
  await vigiarTextos(sessao, ".painel .nota");
  assert.equal(await clicarQuandoHabilitado(sessao, "Salvar PDF na pasta"), true);
  const salvo = await esperarVisto(sessao, /^Laudo salvo em /);
  const { texto } = guardarPdfFeito(salvo.slice("Laudo salvo em ".length), nome);
  const medidas = texto.slice(texto.indexOf("Medidas Medida Resultado"), texto.indexOf("Exames de sangue ("));
  const sangue = texto.slice(texto.indexOf("Exames de sangue ("), texto.indexOf("Origem dos dados"));
  assert.ok(medidas.length > 0 && sangue.length > 0, texto);
  return { medidas, sangue };
}

test("sem imunidade: os anticorpos de proteção ausentes ficam abaixo, e os marcadores de infecção não reagentes sem marca", async () => {
  const { sessao, registro } = janela;
  await aceitar(sessao, SEM, true);
  await lerEGuardar(sessao, SEM, "sem-imunidade");
  assert.equal(await resumoDoSangueCopiado(sessao, registro), RESUMO_SEM_IMUNIDADE);
  // Each table of the PDF marks the same six.
  for (const texto of Object.values(await pdfDoLaudo(sessao, "laudo-sem-imunidade"))) {
    const marcados = texto.match(/\((acima|abaixo)\)/g) ?? [];
    assert.equal(marcados.length, 6, texto);
    for (const esperado of ["Anti-HBs 4 mUI/mL (abaixo)", "Rubéola IgG 3 UI/mL (abaixo)", "Anti-HAV IgG 0,5 (abaixo)"])
      assert.ok(texto.includes(esperado), `${esperado}\n${texto}`);
  }
});

test("protegida: os anticorpos de proteção presentes ficam sem marca, e os marcadores de infecção reagentes acima", async () => {
  const { sessao, registro } = janela;
  await aceitar(sessao, COM, false);
  await lerEGuardar(sessao, COM, "protegida");
  assert.equal(await resumoDoSangueCopiado(sessao, registro), RESUMO_PROTEGIDA);
  for (const texto of Object.values(await pdfDoLaudo(sessao, "laudo-protegida"))) {
    const marcados = texto.match(/\((acima|abaixo)\)/g) ?? [];
    assert.equal(marcados.length, 3, texto);
    for (const esperado of ["HBsAg 5 (acima)", "Anti-HCV 12 S/CO (acima)"])
      assert.ok(texto.includes(esperado), `${esperado}\n${texto}`);
    assert.ok(!texto.includes("Anti-HBs 150 mUI/mL (acima)"), texto);
  }
});

test("valor crítico: além do limite crítico do laboratório a leitura, o acompanhamento, o laudo, o PDF e o resumo dizem", async () => {
  const { sessao, registro } = janela;
  await aceitar(sessao, CRITICA, false);
  await lerEGuardar(sessao, CRITICA, "valor-critico");
  assert.equal(await resumoDoSangueCopiado(sessao, registro), RESUMO_CRITICOS);
  // A potassium past its critical limit marked in the first table as in the blood table.
  const { medidas, sangue } = await pdfDoLaudo(sessao, "laudo-valor-critico");
  for (const texto of [medidas, sangue]) {
    for (const esperado of ["Potássio 2,1 mEq/L (abaixo,", "Hemoglobina 6,5 g/dL (abaixo,", "Sódio 150 mEq/L (acima)"])
      assert.ok(texto.includes(esperado), `${esperado}\n${texto}`);
    assert.equal((texto.match(/valor crítico\)/g) ?? []).length, 2, texto);
    assert.ok(!/Cálcio 9,0 mg\/dL \(/.test(texto), texto);
  }
});

test("imunidade com IgM e resultados em palavras, sem proteção: hepatite A total e rubéola IgG/IgM não reagentes abaixo, anti-HBs não reagente abaixo, HBsAg e anti-HCV reagentes acima", async () => {
  const { sessao, registro } = janela;
  await aceitar(sessao, PALAVRAS_SEM, false);
  await lerEGuardar(sessao, PALAVRAS_SEM, "em-palavras-sem-protecao");
  // A reactive IgG of a past infection is named nowhere.
  assert.equal(await resumoDoSangueCopiado(sessao, registro), RESUMO_EM_PALAVRAS_SEM_PROTECAO);
  const { medidas, sangue: texto } = await pdfDoLaudo(sessao, "laudo-em-palavras-sem-protecao");
  for (const esperado of [
    "Hepatite A - Anticorpos totais (IgG + IgM) 0,3 (abaixo)",
    "Rubéola IgG/IgM 0,3 (abaixo)",
    "HBsAg Reagente (acima)",
    "Anti-HCV Reagente (acima)",
  ])
    assert.ok(texto.includes(esperado), `${esperado}\n${texto}`);
  // Its column is narrow: the mark may go under the words.
  assert.match(texto, /Anti-HBs Não reagente (\(abaixo\) Reagente|Reagente \(abaixo\))/);
  assert.equal((texto.match(/\((acima|abaixo)\)/g) ?? []).length, 5, texto);
  assert.ok(!/Citomegalovírus IgG Reagente \(/.test(texto), texto);
  // The first table marks the measured ones alike.
  for (const esperado of ["Hepatite A - Anticorpos totais (IgG + IgM) 0,3 (abaixo)", "Rubéola IgG/IgM 0,3 (abaixo)"])
    assert.ok(medidas.includes(esperado), `${esperado}\n${medidas}`);
  assert.equal((medidas.match(/\((acima|abaixo)\)/g) ?? []).length, 2, medidas);
});

test("imunidade com IgM e resultados em palavras, imune: hepatite A total reagente, rubéola IgG reagente e IgG/IgM reagente sem marca, nada no resumo", async () => {
  const { sessao, registro } = janela;
  await aceitar(sessao, PALAVRAS_COM, false);
  await lerEGuardar(sessao, PALAVRAS_COM, "em-palavras-imune");
  // Nothing of the collection is outside: the summary has no blood line.
  const resumo = await resumoCopiado(sessao, registro);
  for (const nome of ["Exames de sangue", "Hepatite A", "Rubéola", "Citomegalovírus", "fora da referência"])
    assert.ok(!resumo.includes(nome), `${nome}\n${resumo}`);
  const { medidas, sangue: texto } = await pdfDoLaudo(sessao, "laudo-em-palavras-imune");
  for (const esperado of [
    "Hepatite A - Anticorpos totais (IgG + IgM) 8,2 Não reagente",
    "Rubéola IgG/IgM 5 Não reagente",
    "Rubéola IgG Reagente Não reagente",
    "Citomegalovírus IgG Reagente Não reagente",
  ])
    assert.ok(texto.includes(esperado), `${esperado}\n${texto}`);
  for (const t of [medidas, texto]) assert.equal((t.match(/\((acima|abaixo)/g) ?? []).length, 0, t);
});
