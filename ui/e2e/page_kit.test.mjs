// End-to-end: the page's kit in the real window (the showcase at "#kit",
// shown only under automation), in the light and the dark theme, and what
// window.print() puts on paper.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/page_kit.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { ARTEFATOS, BINARIO, Driver, esperar, PAGINA } from "./webdriver.mjs";
import { guardarImpressao } from "./printed_sheets.mjs";

const MOSTRUARIO = PAGINA + "#kit";

// A patients folder: two patients long overdue (six months after a visit in
// 2020 and in 2021) and one without any record.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  const visita = (dia) =>
    JSON.stringify({
      version: 1,
      records: [
        {
          id: `fita-${dia.replaceAll("-", "")}T100000`,
          kind: "tape",
          measuredAt: `${dia}T10:00:00`,
          note: null,
          source: null,
          metrics: [],
          details: [],
        },
      ],
    });
  for (const [nome, dia] of [
    ["Bom Açaí", null],
    ["Carla Souza", "2021-05-03"],
    ["Açaí Um", "2020-01-10"],
  ]) {
    mkdirSync(join(pacientes, nome), { recursive: true });
    if (dia) writeFileSync(join(pacientes, nome, "historico-quorlane.json"), visita(dia));
  }
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

// Prints the page, keeps the PDF as impressao-kit-<nome>.pdf and answers its path.
async function imprimir(sessao, registro, nome) {
  const impressao = await guardarImpressao(sessao, registro, `kit-${nome}`, () =>
    sessao.executar("window.print(); return true"),
  );
  return impressao.arquivo;
}

const coresDoAviso = (sessao) =>
  sessao.executar(
    'const e = getComputedStyle(document.querySelector(".avisos")); return [e.color, e.backgroundColor];',
  );

// The contrast of text on fill of each filled button shown, by its text
// (WCAG relative luminance).
function contrastesDosBotoes(sessao) {
  return sessao.executar(
    `const luz = (cor) => {
       const [r, g, b] = cor.match(/\\d+(\\.\\d+)?/g).slice(0, 3).map((v) => {
         const c = Number(v) / 255;
         return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
       });
       return 0.2126 * r + 0.7152 * g + 0.0722 * b;
     };
     const fundo = getComputedStyle(document.querySelector(".painel")).backgroundColor;
     const razoes = {};
     for (const b of document.querySelectorAll(".conteudo button")) {
       const c = getComputedStyle(b);
       if (c.backgroundColor === fundo || c.backgroundColor === "rgba(0, 0, 0, 0)" || !b.textContent.trim()) continue;
       if (b.classList.contains("secundario") || b.classList.contains("botao-ajuda")) continue;
       const [l1, l2] = [luz(c.color), luz(c.backgroundColor)].sort((x, y) => y - x);
       razoes[b.textContent] = (l1 + 0.05) / (l2 + 0.05);
     }
     return razoes;`,
  );
}

const textoDoPdf = (pdf) => execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });

// The share of near-white pixels on the first page, drawn in grey.
function fracaoBranca(pdf) {
  const pgm = execFileSync("pdftoppm", ["-gray", "-r", "20", "-f", "1", "-l", "1", "-singlefile", pdf]);
  // P5 header: magic, width, height, maximum, then one byte per pixel.
  const cabecalho = pgm.subarray(0, 40).toString("latin1").split(/\s+/);
  const pixels = Number(cabecalho[1]) * Number(cabecalho[2]);
  const dados = pgm.subarray(pgm.length - pixels);
  return dados.filter((v) => v > 240).length / pixels;
}

describe("as peças da página no tema claro", () => {
  let driver;
  let janela;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    driver = await Driver.iniciar();
    janela = await driver.abrirJanela(BINARIO, { preparar: prepararPacientes, endereco: MOSTRUARIO });
  });
  after(async () => {
    await janela?.sessao.fechar();
    driver?.parar();
  });

  test("um campo fora da faixa e o gráfico da série", async () => {
    const { sessao } = janela;
    // The cell's message comes at once; the range arrives with the ranges.
    const erro = await sessao.esperarElemento(".painel label.campo .erro-campo");
    assert.equal(await sessao.texto(erro), "fora do esperado (2 a 400 kg)");
    assert.deepEqual(
      await sessao.executar(
        `const i = document.querySelector(".painel input.invalido");
         return [i.value, i.getAttribute("aria-invalid"), document.querySelectorAll(".painel .erro-campo").length];`,
      ),
      ["500", "true", 2],
    );
    assert.deepEqual(
      await sessao.executar(
        `const g = document.querySelector(".painel svg.grafico");
         const r = g.getBoundingClientRect();
         return [g.getAttribute("aria-label"), g.querySelectorAll("circle.ponto").length, r.width > 300, r.height > 100];`,
      ),
      ["Evolução de Peso", 4, true, true],
    );
    // The two columns become one at 1,000 px.
    const colunas = () =>
      sessao.executar('return getComputedStyle(document.querySelector(".colunas")).gridTemplateColumns.split(" ").length');
    assert.equal(await colunas(), 2);
    await sessao.pedir("POST", "/window/rect", { width: 1000, height: 860 });
    assert.equal(await esperar(async () => ((await colunas()) === 1 ? 1 : null)), 1);
    await sessao.pedir("POST", "/window/rect", { width: 1280, height: 860 });
    // The glossary's help opens its balloon.
    const ajuda = await sessao.esperarElemento('.painel button.botao-ajuda[aria-label="O que é Peso"]');
    await sessao.clicar(ajuda);
    const balao = await sessao.esperarElemento(".painel .balao-ajuda strong");
    assert.equal(await sessao.texto(balao), "Peso");
    await sessao.clicar(ajuda);
  });

  test("sugestões do paciente a partir da pasta de pacientes", async () => {
    const { sessao } = janela;
    const campo = await sessao.esperarElemento(".paciente input");
    // The patient field takes the focus on mount; its list opens on ↓ (or
    // as the clinician types), never on the focus alone, with the most
    // overdue first.
    await sessao.clicar(campo);
    assert.equal(await sessao.executar('return document.querySelector(".sugestoes")'), null);
    await sessao.teclar("ArrowDown");
    const nomes = async () => (await sessao.textos(".sugestoes button > span")).join(" | ");
    assert.equal(await esperar(async () => (await nomes()) || null), "Açaí Um | Carla Souza | Bom Açaí");
    const atraso = await sessao.textos(".sugestoes button .atrasado");
    assert.equal(atraso.length, 2);
    assert.match(atraso[0], /^retorno atrasado \d+ meses$/);

    await sessao.digitar(campo, "acai");
    assert.equal(await esperar(async () => ((await nomes()) === "Açaí Um | Bom Açaí" ? "ok" : null)), "ok");
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "kit-sugestoes.png"), await sessao.captura());

    await sessao.clicar(await sessao.esperarElemento(".sugestoes button"));
    assert.equal(await sessao.executar('return document.querySelector(".paciente input").value'), "Açaí Um");
    assert.equal(await sessao.executar('return document.querySelector(".sugestoes")'), null);
  });

  test("a impressão leva só o laudo, em A4 com as margens da folha", async () => {
    const { sessao, registro } = janela;
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "kit-claro.png"), await sessao.captura());
    assert.deepEqual(await coresDoAviso(sessao), ["rgb(107, 78, 0)", "rgb(253, 246, 227)"]);
    for (const [botao, razao] of Object.entries(await contrastesDosBotoes(sessao)))
      assert.ok(razao >= 4.5, `${botao}: ${razao.toFixed(2)}:1`);
    // A warning list's bullet sits inside its box: the marker starts right
    // of the box's left edge (the list's padding holds it).
    const [esquerdaDaCaixa, esquerdaDoTexto, recuo] = await sessao.executar(
      `const ul = document.querySelector("ul.avisos");
       const li = ul.querySelector("li");
       return [ul.getBoundingClientRect().left, li.getBoundingClientRect().left, parseFloat(getComputedStyle(ul).paddingLeft)];`,
    );
    assert.ok(recuo >= 24 && esquerdaDoTexto - esquerdaDaCaixa >= 24, `${esquerdaDaCaixa} ${esquerdaDoTexto} ${recuo}`);
    const pdf = await imprimir(sessao, registro, "claro");
    const texto = textoDoPdf(pdf);
    for (const esperado of ["Clínica Exemplo", "Dra. Helena Prado · CRM-SP 123456", "Laudo da consulta", "74,6 kg"])
      assert.ok(texto.includes(esperado), `falta ${esperado} em:\n${texto}`);
    assert.match(texto, /-3,8 kg \(-4,9 %\)/);
    for (const fora of ["Peças da página", "Texto fora do laudo", "Um aviso de exemplo", "Quorlane Tools", "Paciente", "fora do esperado", "Cintura"])
      assert.ok(!texto.includes(fora), `${fora} não devia ser impresso:\n${texto}`);

    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    assert.match(info, /Pages:\s+1\n/);
    assert.match(info, /Page size:\s+59[56](\.\d+)? x 84[12](\.\d+)? pts \(A4\)/);
    // The report starts at the sheet's margins: 15 mm left, 18 mm top.
    const caixas = execFileSync("pdftotext", ["-bbox", pdf, "-"], { encoding: "utf8" });
    const palavras = [...caixas.matchAll(/xMin="([\d.]+)" yMin="([\d.]+)"/g)].map((m) => [Number(m[1]), Number(m[2])]);
    const esquerda = Math.min(...palavras.map((p) => p[0]));
    const topo = Math.min(...palavras.map((p) => p[1]));
    const mm = 72 / 25.4;
    assert.ok(Math.abs(esquerda - 15 * mm) < 1, `margem esquerda ${esquerda / mm} mm`);
    assert.ok(topo >= 18 * mm - 1 && topo < 22 * mm, `margem de cima ${topo / mm} mm`);
  });

  test("uma seção do laudo nunca se parte entre duas folhas", async () => {
    const { sessao, registro } = janela;
    await sessao.executar(
      `const laudo = document.querySelector(".laudo");
       const secao = laudo.querySelector(".secao-laudo");
       for (let i = 1; i <= 30; i++) {
         const copia = secao.cloneNode(true);
         copia.querySelector("h2").textContent = "Seção " + i;
         laudo.appendChild(copia);
       }`,
    );
    const folhas = textoDoPdf(await imprimir(sessao, registro, "secoes-longas")).split("\f").filter((f) => f.trim());
    assert.ok(folhas.length > 1, "o laudo longo devia ocupar mais de uma folha");
    let vistas = 0;
    for (const folha of folhas) {
      for (const [, n] of folha.matchAll(/SEÇÃO (\d+)/g)) {
        vistas++;
        const resto = folha.slice(folha.indexOf(`SEÇÃO ${n}`));
        assert.match(resto, /Comparado com 10\/01\/2024/, `a seção ${n} foi partida`);
      }
    }
    assert.equal(vistas, 30);
  });

  test("cada impressão pede a sua folha: nada deixado na página vira a seguinte", async () => {
    const { sessao, registro } = janela;
    const folha = async (nome, imprimir) => {
      const { landscape, tamanho } = await guardarImpressao(sessao, registro, `kit-${nome}`, imprimir);
      return [landscape, tamanho[0] > tamanho[1] ? "deitada" : "em pé"];
    };
    const pedir = (landscape) => () =>
      sessao.executarAsync(
        `const [landscape, pronto] = arguments;
         window.__ponte.invocar("plugin:window|print", { landscape }).then(() => pronto(true), (e) => pronto(String(e)));`,
        [landscape],
      );
    assert.deepEqual(await folha("pedida-deitada", pedir(true)), [true, "deitada"]);
    assert.deepEqual(await folha("pedida-em-pe", pedir(false)), [false, "em pé"]);
    // The landscape type's class or an @page rule left on the page turn no print.
    await sessao.executar('document.body.classList.add("folha-deitada")');
    assert.deepEqual(await folha("classe-deitada", () => sessao.executar("window.print(); return true")), [false, "em pé"]);
    await sessao.executar('document.body.classList.remove("folha-deitada")');
    await sessao.executar('document.styleSheets[0].insertRule("@page { size: A4 landscape; }", document.styleSheets[0].cssRules.length)');
    assert.deepEqual(await folha("regra-deitada", () => sessao.executar("window.print(); return true")), [false, "em pé"]);
    await sessao.executar("document.styleSheets[0].deleteRule(document.styleSheets[0].cssRules.length - 1)");
  });
});

describe("as peças da página no tema escuro", () => {
  let driver;
  let janela;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    driver = await Driver.iniciar({ GTK_THEME: "Adwaita:dark" });
    janela = await driver.abrirJanela(BINARIO, { preparar: prepararPacientes, endereco: MOSTRUARIO });
  });
  after(async () => {
    await janela?.sessao.fechar();
    driver?.parar();
  });

  test("a tela usa as cores escuras, o papel continua branco", async () => {
    const { sessao, registro } = janela;
    await sessao.esperarElemento(".laudo .linha-laudo");
    assert.deepEqual(
      await sessao.executar(
        `const cor = (css) => getComputedStyle(document.querySelector(css)).backgroundColor;
         return [matchMedia("(prefers-color-scheme: dark)").matches, cor("body"), cor(".laudo")];`,
      ),
      [true, "rgb(28, 28, 30)", "rgb(44, 44, 46)"],
    );
    assert.deepEqual(await coresDoAviso(sessao), ["rgb(240, 217, 154)", "rgb(58, 49, 32)"]);
    // Primary buttons, inside an action row or not, read at 4.5:1 or more.
    const contrastes = await contrastesDosBotoes(sessao);
    assert.deepEqual(Object.keys(contrastes).sort(), ["Guardar", "Trocar…"]);
    for (const [botao, razao] of Object.entries(contrastes)) assert.ok(razao >= 4.5, `${botao}: ${razao.toFixed(2)}:1`);
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "kit-escuro.png"), await sessao.captura());

    const pdf = await imprimir(sessao, registro, "escuro");
    assert.ok(textoDoPdf(pdf).includes("Laudo da consulta"));
    const branca = fracaoBranca(pdf);
    assert.ok(branca > 0.9, `só ${Math.round(branca * 100)} % da folha é branca`);
  });
});
