// End-to-end: the consultation report in the real window on a patient with
// four consultation days: the report's values, its two PDFs written into the
// patient folder, the plan stored, and what the print puts on paper.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/laudo.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";

import {
  abrirNaSecao,
  clicarNoBotao,
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  preencher,
  textoDe,
} from "./section_session.mjs";
import { ARTEFATOS, BINARIO, Driver, esperar, linhasDoRegistro } from "./webdriver.mjs";
import { conferirFimEColunasDoLaudo, guardarImpressao, guardarPdfFeito } from "./printed_sheets.mjs";

const FIXTURES = fileURLToPath(new URL("../../tests/fixtures/", import.meta.url));
const PACIENTE = "Ana Lima";

const evorix = (dia, total) => ({
  id: `evorix-${dia.replaceAll("-", "")}T090000`,
  kind: "evorix",
  measuredAt: `${dia}T09:00:00`,
  note: null,
  source: null,
  metrics: [{ key: "evorix_total", label: "Evorix (0 a 150)", value: total, unit: "" }],
  details: [],
});

// The fixture's four days (2024-02-01, 2025-01-05, 2025-02-10, 2025-03-20),
// two Evorix totals, the first day as reference, and a photo of the last day.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  const pasta = join(pacientes, PACIENTE);
  mkdirSync(pasta, { recursive: true });
  const historico = JSON.parse(readFileSync(join(FIXTURES, "consultations", "historico-quorlane.json"), "utf8"));
  historico.reference = "2024-02-01";
  historico.records.push(evorix("2025-03-20", 62), evorix("2025-02-10", 80));
  writeFileSync(join(pasta, "historico-quorlane.json"), JSON.stringify(historico, null, 2));
  copyFileSync(join(FIXTURES, "images", "red_blue.jpg"), join(pasta, "2025-03-20 frente.jpg"));
  writeFileSync(
    join(dados, "preferencias.json"),
    JSON.stringify({
      patientsFolder: pacientes,
      reportHeader: { clinician: "Dra. Helena Prado", credential: "CRM-SP 123456", clinic: "Clínica Prado", address: "Rua das Flores, 10", contact: "(11) 5555-0101" },
    }),
  );
}

const ler = (sessao, script) => sessao.executar(script);
const linhasDaSecao = (sessao, titulo) =>
  ler(
    sessao,
    `const s = [...document.querySelectorAll(".laudo .secao-laudo")].find((s) => s.querySelector("h2").textContent === ${JSON.stringify(titulo)});
     return s ? [...s.querySelectorAll("tbody tr")].map((l) => [...l.children].map((c) => c.textContent)) : null;`,
  );
const textoDoPdf = (pdf) => execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });

describe("o laudo da consulta", () => {
  let driver;
  let janela;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    driver = await Driver.iniciar({ QUORLANE_AGORA: "2025-03-25T10:00:00" });
    janela = await abrirNaSecao(driver, BINARIO, { preparar: prepararPacientes, secao: "Laudo da consulta", paciente: PACIENTE });
    await janela.sessao.esperarElemento(".laudo .secao-laudo");
  });
  after(async () => {
    await janela?.sessao.fechar();
    driver?.parar();
  });

  test("mostra os valores do paciente no dia mais recente", async () => {
    const { sessao } = janela;
    assert.deepEqual(
      await ler(sessao, 'return [...document.querySelectorAll(".abas-medidas button")].map((b) => [b.textContent, b.className.includes("ativa")])'),
      [
        ["20/03/2025", true],
        ["10/02/2025", false],
        ["05/01/2025", false],
        ["01/02/2024", false],
      ],
    );
    assert.deepEqual(await ler(sessao, 'return [...document.querySelectorAll(".laudo .identificacao dd")].map((d) => d.textContent)'), [
      PACIENTE,
      "20/03/2025",
      "Bioimpedância · Evorix · Ficha clínica · Sintomas",
    ]);
    assert.equal(
      await ler(sessao, 'return [...document.querySelectorAll(".laudo .secao-laudo")].find((s) => s.querySelector("h2").textContent === "Evorix").querySelector("p").textContent'),
      "62 de 150 — antes 80, em 10/02/2025.",
    );
    // The symptom reading comes from the program once the day has loaded.
    assert.deepEqual(
      await esperar(async () => {
        const l = await linhasDaSecao(sessao, "Sintomas nas últimas 4 semanas (0 a 10)");
        return l?.[0]?.[3] !== "—" ? l : null;
      }),
      [["Dor", "4", "7 10/02/2025", "melhora de 3 pontos"]],
    );
    assert.deepEqual(await linhasDaSecao(sessao, "Medidas"), [
      ["Peso", "78,5 kg", "80,0 kg 01/02/2024 · exame antigo", "-1,5 kg (-1,9 %)"],
      ["IMC", "29,2 kg/m²", "29,2 kg/m² 01/02/2024 · exame antigo", "0,0 kg/m² (0,0 %)"],
      ["Gordura", "38,0 %", "0,0 % 01/02/2024 · exame antigo", "+38,0 %"],
      ["Critérios clínicos", "1", "—", "—"],
    ]);
    assert.deepEqual(
      await esperar(() => linhasDaSecao(sessao, "Desde a consulta de referência (01/02/2024, 413 dias)")),
      [
        ["Peso", "80,0 kg", "78,5 kg", "-1,5 kg (-1,9 %)"],
        ["IMC", "29,2 kg/m²", "29,2 kg/m²", "0,0 kg/m² (0,0 %)"],
        ["Gordura", "0,0 %", "38,0 %", "+38,0 %"],
      ],
    );
    assert.deepEqual(
      await esperar(() => ler(sessao, 'const f = [...document.querySelectorAll(".graficos-do-laudo figcaption")]; return f.length ? f.map((c) => c.textContent) : null')),
      ["Peso", "IMC", "Gordura"],
    );
    assert.deepEqual(await linhasDaSecao(sessao, "Exames de sangue (05/01/2025)"), [
      ["Ferritina", "42 ng/mL", "—"],
      ["Hemoglobina", "12,8 g/dL", "—"],
      ["LDL", "0,00 mg/dL", "—"],
    ]);
    assert.equal(await textoDe(sessao, ".laudo .cabecalho-laudo strong"), "Clínica Prado");
    assert.equal(await esperar(() => textoDe(sessao, ".conferencia li strong")), "Nada guardado hoje");

    await ler(sessao, "document.activeElement.blur(); return true");
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "laudo-consulta.png"), await sessao.captura());
    await ler(sessao, 'document.querySelector(".laudo .identificacao").scrollIntoView(); return true');
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "laudo-relatorio.png"), await sessao.captura());
  });

  test("o laudo e a folha da paciente vão para a pasta, e o caminho aparece; o resumo vai para a área de transferência", async () => {
    const { sessao, dados, registro } = janela;
    const pasta = join(dados, "Pacientes", PACIENTE);
    for (const [botao, arquivo] of [
      ["Salvar PDF na pasta", "Laudo 2025-03-20.pdf"],
      ["Folha da paciente", "Orientacoes 2025-03-20.pdf"],
    ]) {
      const caminho = join(pasta, arquivo);
      assert.equal(await clicarNoBotao(sessao, botao), true);
      assert.equal(
        await esperar(async () => ((await textoDe(sessao, ".painel > .nota")) === `Laudo salvo em ${caminho}` ? true : null)),
        true,
        botao,
      );
      assert.ok(existsSync(caminho), caminho);
      const mostrado = `reveal ${JSON.stringify({ paths: [caminho] })}`;
      assert.ok(await esperar(() => linhasDoRegistro(registro).includes(mostrado)), linhasDoRegistro(registro).join("\n"));
    }
    // The summary for the chart note goes to the clipboard.
    assert.equal(await clicarNoBotao(sessao, "Copiar resumo para o prontuário"), true);
    const copia = await esperar(() => linhasDoRegistro(registro).find((l) => l.startsWith("clipboard ")));
    assert.match(JSON.parse(copia.slice("clipboard ".length)).text, /^Ana Lima — consulta de 20\/03\/2025\.\n/);
    assert.equal(
      await esperar(() => ler(sessao, 'return [...document.querySelectorAll("button")].some((b) => b.textContent === "Resumo copiado") || null')),
      true,
    );

    const laudo = textoDoPdf(join(pasta, "Laudo 2025-03-20.pdf"));
    assert.match(laudo, /Ana Lima/);
    assert.match(laudo, /78,5 kg/);
    assert.match(textoDoPdf(join(pasta, "Orientacoes 2025-03-20.pdf")), /Meia de compressão 20-30 mmHg/);
  });

  test("a impressão leva só o laudo", async () => {
    const { sessao, registro } = janela;
    const impressao = await guardarImpressao(sessao, registro, "laudo-so-o-laudo", async () =>
      assert.equal(await clicarNoBotao(sessao, "Imprimir ou salvar PDF"), true),
    );
    const papel = textoDoPdf(impressao.arquivo);
    for (const esperado of [
      "Laudo da consulta",
      "Clínica Prado",
      "78,5 kg",
      "Meia de compressão 20-30 mmHg",
      // The last lines of the report, on its last page.
      "Bioimpedância · 20/03/2025 15:00 · InBody 270",
      "a responsabilidade",
    ])
      assert.ok(papel.includes(esperado), esperado);
    for (const fora of ["Conduta desta consulta", "Guardar conduta", "Antes de imprimir", "Copiar resumo", "Atalhos", "Fita métrica", "Imprimir ou salvar"])
      assert.ok(!papel.includes(fora), fora);
    // Labels whole beside changes with old dates; the end of the report together.
    conferirFimEColunasDoLaudo(impressao, ["Critérios clínicos"]);
  });

  test("a conduta de outro dia é guardada e volta com a lista", async () => {
    const { sessao, dados } = janela;
    assert.equal(await clicarNoBotao(sessao, "10/02/2025"), true);
    assert.equal(
      await esperar(() => ler(sessao, 'return document.querySelectorAll(".laudo .identificacao dd")[1].textContent === "10/02/2025" || null')),
      true,
    );
    assert.equal(await ler(sessao, 'return document.querySelector(".conduta textarea").value'), "");
    assert.equal(await clicarNoBotao(sessao, "Compressão"), true);
    assert.equal(await ler(sessao, 'return [...document.querySelectorAll("button")].find((b) => b.textContent === "Guardar conduta").disabled'), false);
    assert.equal(await clicarNoBotao(sessao, "Guardar conduta"), true);
    assert.equal(
      await esperar(() => ler(sessao, 'return [...document.querySelectorAll("button")].find((b) => b.textContent === "Guardar conduta").disabled || null')),
      true,
    );
    const historico = JSON.parse(readFileSync(join(dados, "Pacientes", PACIENTE, "historico-quorlane.json"), "utf8"));
    assert.match(historico.plans["2025-02-10"], /^Meia de compressão médica/);
    assert.match(await textoDe(sessao, ".laudo"), /Conduta(Meia de compressão médica)/);
  });
});

// Two blood collections on one day (fasting, then after a load), each with
// its references, and the day's form.
const DUAS_COLETAS = "Bia Duas Coletas";
function prepararDuasColetas(dados) {
  const pacientes = join(dados, "Pacientes");
  const pasta = join(pacientes, DUAS_COLETAS);
  mkdirSync(pasta, { recursive: true });
  const sangue = (hora, metricas, referencias) => ({
    id: `sangue-20250305T${hora}0000`,
    kind: "blood",
    measuredAt: `2025-03-05T${hora}:00:00`,
    note: null,
    source: "Laboratório Central",
    metrics: metricas.map(([key, label, value, unit]) => ({ key, label, value, unit })),
    details: referencias.map(([label, value]) => ({ label: `${label} (referência)`, value })),
  });
  const historico = {
    version: 1,
    records: [
      sangue("07", [["sangue_glicose", "Glicose", 90, "mg/dL"], ["sangue_ferritina", "Ferritina", 20, "ng/mL"]], [
        ["Glicose", "70 a 99 mg/dL"],
        ["Ferritina", "15 a 150 ng/mL"],
      ]),
      sangue("09", [["sangue_glicose", "Glicose", 140, "mg/dL"]], [["Glicose", "até 140 mg/dL"]]),
      {
        id: "ficha-20250305T100000",
        kind: "clinical",
        measuredAt: "2025-03-05T10:00:00",
        note: null,
        source: null,
        metrics: [],
        details: [{ label: "Tipo", value: "Tipo II, do quadril aos joelhos" }],
      },
    ],
  };
  writeFileSync(join(pasta, "historico-quorlane.json"), JSON.stringify(historico, null, 2));
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

describe("o laudo de um dia com duas coletas de sangue", () => {
  const janela = janelaParaOsTestes({ agora: "2025-03-06T10:00:00", preparar: prepararDuasColetas, paciente: DUAS_COLETAS });

  test("cada resultado uma vez por seção, na tela e no papel", async () => {
    const { sessao, registro } = janela;
    await irParaSecao(sessao, "Laudo da consulta");
    // Both collections in the blood table, each result with its own reference.
    assert.deepEqual(await esperar(() => linhasDaSecao(sessao, "Exames de sangue (05/03/2025)")), [
      ["Glicose (07:00)", "90 mg/dL", "70 a 99 mg/dL"],
      ["Ferritina", "20 ng/mL", "15 a 150 ng/mL"],
      ["Glicose (09:00)", "140 mg/dL", "até 140 mg/dL"],
    ]);
    // No reference again among the findings.
    assert.deepEqual(await linhasDaSecao(sessao, "Avaliação clínica"), [["Tipo", "Tipo II, do quadril aos joelhos"]]);
    await ler(sessao, 'document.querySelector(".laudo .identificacao").scrollIntoView(); return true');
    await guardarCaptura(sessao, "laudo-duas-coletas.png");

    const impressao = await guardarImpressao(sessao, registro, "laudo-duas-coletas", async () =>
      assert.equal(await clicarNoBotao(sessao, "Imprimir ou salvar PDF"), true),
    );
    const papel = impressao.texto;
    assert.ok(!papel.includes("(referência)"), papel);
    assert.equal(papel.split("15 a 150 ng/mL").length - 1, 1, papel);
    assert.match(papel, /AVALIAÇÃO CLÍNICA Tipo Tipo II, do quadril aos joelhos EXAMES DE SANGUE/i);
  });
});

// A day's glucose results that share their label: two collections in the
// same minute (fasting, then after a load) and one collection that holds
// both results of a tolerance curve.
const MESMO_MINUTO = "Caio Mesmo Minuto";
const CURVA = "Duda Curva";
function prepararGlicoses(dados) {
  const pacientes = join(dados, "Pacientes");
  const sangue = (segundos, resultados) => ({
    id: `sangue-20250314T0700${segundos}`,
    kind: "blood",
    measuredAt: `2025-03-14T07:00:${segundos}`,
    note: null,
    source: "Laboratório Central",
    metrics: resultados.map(([value]) => ({ key: "sangue_glicose", label: "Glicose", value, unit: "mg/dL" })),
    details: resultados.map(([, referencia]) => ({ label: "Glicose (referência)", value: referencia })),
  });
  const escrever = (nome, registros) => {
    mkdirSync(join(pacientes, nome), { recursive: true });
    writeFileSync(join(pacientes, nome, "historico-quorlane.json"), JSON.stringify({ version: 1, records: registros }));
  };
  escrever(MESMO_MINUTO, [sangue("59", [[150, "até 140 mg/dL (após sobrecarga)"]]), sangue("00", [[92, "70 a 99 mg/dL"]])]);
  escrever(CURVA, [sangue("00", [[92, "70 a 99 mg/dL"], [150, "até 140 mg/dL (após sobrecarga)"]])]);
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

describe("o laudo de glicoses que dividem o rótulo", () => {
  const janela = janelaParaOsTestes({ agora: "2025-03-20T10:00:00", preparar: prepararGlicoses, paciente: MESMO_MINUTO });

  for (const [paciente, nome, rotulos] of [
    [MESMO_MINUTO, "mesmo-minuto", ["Glicose (07:00:00)", "Glicose (07:00:59)"]],
    [CURVA, "curva", ["Glicose (1ª dosagem)", "Glicose (2ª dosagem)"]],
  ])
    test(`${paciente}: cada glicose ao lado da sua referência, na tela e no papel`, async () => {
      const { sessao, registro } = janela;
      await preencher(sessao, ".paciente input", paciente);
      await sessao.executar("document.activeElement.blur(); return true");
      await irParaSecao(sessao, "Laudo da consulta");
      const tabela = [
        [rotulos[0], "92 mg/dL", "70 a 99 mg/dL"],
        [rotulos[1], "150 mg/dL", "até 140 mg/dL (após sobrecarga)"],
      ];
      assert.deepEqual(await esperar(() => linhasDaSecao(sessao, "Exames de sangue (14/03/2025)")), tabela);
      // Every result in the measures, told apart as in the blood table.
      assert.deepEqual(
        (await esperar(async () => {
          const l = await linhasDaSecao(sessao, "Medidas");
          return l?.length === 2 ? l : null;
        })).map((l) => l.slice(0, 2)),
        tabela.map((l) => l.slice(0, 2)),
      );
      assert.equal(await linhasDaSecao(sessao, "Avaliação clínica"), null);
      await ler(sessao, 'document.querySelector(".laudo .identificacao").scrollIntoView(); return true');
      await guardarCaptura(sessao, `laudo-glicoses-${nome}.png`);

      const impressao = await guardarImpressao(sessao, registro, `laudo-glicoses-${nome}`, async () =>
        assert.equal(await clicarNoBotao(sessao, "Imprimir ou salvar PDF"), true),
      );
      const papel = impressao.texto;
      // The paper's text comes in NFKC, where "1ª" reads "1a".
      for (const [rotulo, valor, referencia] of tabela)
        assert.ok(papel.includes(`${rotulo} ${valor} ${referencia}`.normalize("NFKC")), `${rotulo}: ${papel}`);
      assert.ok(!papel.includes("(referência)"), papel);
      assert.ok(!papel.includes("AVALIAÇÃO CLÍNICA"), papel);
    });
});

// Blood results the laboratory printed as bounds: a ferritin "> 1000" between
// measured values and a CRP "< 2" twice, over four collections.
const NO_LIMITE = "Eva No Limite";
function prepararNoLimite(dados) {
  const pacientes = join(dados, "Pacientes");
  const pasta = join(pacientes, NO_LIMITE);
  mkdirSync(pasta, { recursive: true });
  const coleta = (dia, [ferritina, marcaF], [pcr, marcaP]) => ({
    id: `sangue-${dia.replaceAll("-", "")}T070000`,
    kind: "blood",
    measuredAt: `${dia}T07:00:00`,
    note: null,
    source: "Laboratório Central",
    metrics: [
      { key: "sangue_ferritina", label: "Ferritina", value: ferritina, unit: "ng/mL", ...(marcaF ? { qualifier: marcaF } : {}) },
      { key: "sangue_pcr", label: "Proteína C reativa", value: pcr, unit: "mg/L", ...(marcaP ? { qualifier: marcaP } : {}) },
    ],
    details: [
      { label: "Ferritina (referência)", value: "15 a 150 ng/mL" },
      { label: "Proteína C reativa (referência)", value: "inferior a 5 mg/L" },
    ],
  });
  const historico = {
    version: 1,
    records: [
      coleta("2025-03-05", [320], [2, "<"]),
      coleta("2025-01-10", [1000, ">"], [6]),
      coleta("2024-11-04", [240], [2, "<"]),
      coleta("2024-09-02", [18], [14]),
    ],
  };
  writeFileSync(join(pasta, "historico-quorlane.json"), JSON.stringify(historico, null, 2));
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

// What a chart draws: the bottom of its scale, its pieces of line (points in
// each), its measured points, its bounds (by name) and the note under it.
const DESENHO_DO_GRAFICO = `
  const desenhoDoGrafico = (g) => {
    if (!g) return null;
    const nota = g.nextElementSibling?.classList.contains("nota-do-grafico") ? g.nextElementSibling.textContent.trim() : null;
    return {
      baixo: g.querySelector("text.eixo").textContent,
      trechos: [...g.querySelectorAll("polyline.linha-evolucao")].map((l) => l.getAttribute("points").split(" ").length),
      pontos: g.querySelectorAll("circle.ponto").length,
      limites: [...g.querySelectorAll("polygon.ponto.limite")].map((p) => p.querySelector("title").textContent),
      nota,
    };
  };`;

describe("o laudo de resultados que o laboratório deu como limite", () => {
  const janela = janelaParaOsTestes({ agora: "2025-03-06T10:00:00", preparar: prepararNoLimite, paciente: NO_LIMITE });
  const NOTA_DA_FERRITINA = "> 1.000 ng/mL: acima do limite do método; não entra na linha";
  const NOTA_DA_PCR = "< 2 mg/L: abaixo do limite do método; não entra na linha";

  test("cada limite no seu valor, fora da linha e nomeado, na tela, na impressão e no PDF da pasta", async () => {
    const { sessao, registro, dados } = janela;
    await irParaSecao(sessao, "Laudo da consulta");
    const desenho = (rotulo) =>
      sessao.executar(
        `${DESENHO_DO_GRAFICO}
         const f = [...document.querySelectorAll(".graficos-do-laudo figure")].find((f) => f.querySelector("figcaption").textContent === arguments[0]);
         return desenhoDoGrafico(f?.querySelector("svg.grafico"));`,
        [rotulo],
      );
    // The ferritin: 18 and 240 joined, "> 1000" apart, 320 alone; the scale
    // from 0 (its padding would reach -129).
    assert.deepEqual(await esperar(() => desenho("Ferritina")), {
      baixo: "0,0",
      trechos: [2, 1],
      pontos: 3,
      limites: ["> 1.000 ng/mL"],
      nota: NOTA_DA_FERRITINA,
    });
    // The CRP: no two measured values side by side, so no line at all; its
    // bounds on the scale (2 − 0,15 × 12).
    assert.deepEqual(await desenho("Proteína C reativa"), {
      baixo: "0,2",
      trechos: [1, 1],
      pontos: 2,
      limites: ["< 2 mg/L", "< 2 mg/L"],
      nota: NOTA_DA_PCR,
    });
    await ler(sessao, 'document.querySelector(".graficos-do-laudo").scrollIntoView(); return true');
    await guardarCaptura(sessao, "laudo-no-limite.png");

    // The page's print carries the charts and their notes.
    const impressao = await guardarImpressao(sessao, registro, "laudo-no-limite", async () =>
      assert.equal(await clicarNoBotao(sessao, "Imprimir ou salvar PDF"), true),
    );
    for (const nota of [NOTA_DA_FERRITINA, NOTA_DA_PCR]) assert.ok(impressao.texto.includes(nota), `${nota}: ${impressao.texto}`);

    // The program's PDF in the patient folder: the same convention.
    const caminho = join(dados, "Pacientes", NO_LIMITE, "Laudo 2025-03-05.pdf");
    assert.equal(await clicarNoBotao(sessao, "Salvar PDF na pasta"), true);
    assert.equal(
      await esperar(async () => ((await textoDe(sessao, ".painel > .nota")) === `Laudo salvo em ${caminho}` ? true : null)),
      true,
    );
    const pdf = guardarPdfFeito(caminho, "laudo-no-limite-pasta");
    for (const nota of ["> 1000 ng/mL: acima do limite do método; não entra na linha", NOTA_DA_PCR])
      assert.ok(pdf.texto.includes(nota), `${nota}: ${pdf.texto}`);
    assert.ok(!/(^| )-\d/.test(pdf.texto), pdf.texto);
  });

  test("o gráfico dos exames de sangue desenha o limite do mesmo modo", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Exames de sangue");
    const desenho = () =>
      ler(
        sessao,
        `${DESENHO_DO_GRAFICO}
         return desenhoDoGrafico(document.querySelector('svg.grafico[aria-label="Evolução de Ferritina"]'));`,
      );
    assert.deepEqual(await esperar(desenho, 20000), {
      baixo: "0,0",
      trechos: [2, 1],
      pontos: 3,
      limites: ["> 1.000 ng/mL"],
      nota: NOTA_DA_FERRITINA,
    });
    await ler(sessao, 'document.querySelector("svg.grafico").scrollIntoView({ block: "center" }); return true');
    await guardarCaptura(sessao, "sangue-no-limite.png");
  });
});

