// End-to-end: the history section in the real window, on a patients folder
// with several consultation days and a look-alike folder of the same patient:
// comparing days, the reference, search, notes, removal (asked first), the
// interval, the contact, the export, the merge and the follow-up sheet
// printed landscape.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/historico.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { esperarVisto, vigiarTextos } from "./exam_window.mjs";
import { irParaSecao, janelaParaOsTestes, preencher, textoDe, textosDe } from "./section_session.mjs";
import { ARTEFATOS, BINARIO, Driver, esperar, linhasDoRegistro } from "./webdriver.mjs";
import { guardarImpressao } from "./printed_sheets.mjs";

// The program names a patient's folder without accents; the look-alike is a
// folder made by hand with them.
const PACIENTE = "Joana Tres";
const PARECIDO = "Joana Três";

const metrica = (key, label, value, unit) => ({ key, label, value, unit });
const registro = (id, kind, measuredAt, metrics, note = null, source = null) => ({
  id,
  kind,
  measuredAt,
  note,
  source,
  metrics,
  details: [],
});
const pesagem = (dia, hora, peso, gordura) =>
  registro(`bio-${dia}`, "bioimpedance", `${dia}T${hora}`, [
    metrica("peso", "Peso", peso, "kg"),
    metrica("gordura", "Gordura corporal", gordura, "%"),
  ], null, "Tanita");

// Four consultation days, the last one today; the look-alike folder holds
// one older measurement.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  const escrever = (nome, registros) => {
    mkdirSync(join(pacientes, nome), { recursive: true });
    writeFileSync(join(pacientes, nome, "historico-quorlane.json"), JSON.stringify({ version: 1, records: registros }));
  };
  escrever(PACIENTE, [
    pesagem("2026-03-10", "09:30:00", 70.0, 28.0),
    registro("sint-2025-12-01", "symptoms", "2025-12-01T10:20:00", [metrica("sintoma_dor", "Dor", 6, "")], "dor nas pernas ao fim do dia"),
    pesagem("2025-12-01", "10:00:00", 71.0, 29.0),
    registro("fita-2025-09-15", "tape", "2025-09-15T10:00:00", [metrica("cintura", "Cintura", 80, "cm")]),
    pesagem("2025-06-02", "10:00:00", 72.5, 30.0),
  ]);
  escrever(PARECIDO, [registro("fita-2024-11-05", "tape", "2024-11-05T10:00:00", [metrica("cintura", "Cintura", 82, "cm")])]);
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

const lerDoDisco = (dados, nome = PACIENTE) =>
  JSON.parse(readFileSync(join(dados, "Pacientes", nome, "historico-quorlane.json"), "utf8"));

// Waits until the text at `css` is `esperado` (or matches it); answers it.
async function esperarTexto(sessao, css, esperado, ms = 10000) {
  let visto = null;
  const ok = await esperar(async () => {
    visto = await textoDe(sessao, css);
    return typeof esperado === "string" ? visto === esperado : esperado.test(visto ?? "");
  }, ms);
  assert.ok(ok, `${css}: esperava ${esperado}, veio ${visto}`);
  return visto;
}

// A choice changed the way a click on an option changes it.
const escolher = preencher;

// Clicks through the page itself: the panels above a record change height as
// notices come and go, which can move a button from under a pointer's click.
async function clicarNoElemento(sessao, css) {
  await sessao.esperarElemento(css);
  assert.ok(await sessao.executar("const e = document.querySelector(arguments[0]); e?.click(); return !!e", [css]), css);
}

// Clicks the button with this text inside the element at `dentro`.
const clicarNoBotao = (sessao, dentro, texto) =>
  sessao.executar(
    `const b = [...document.querySelectorAll(arguments[0] + " button")].find((b) => b.textContent === arguments[1]);
     if (!b) return false;
     b.click();
     return true;`,
    [dentro, texto],
  );

// The notice of the record panel (the last panel of the section).
const AVISO_DOS_REGISTROS = ".colunas-empilhadas > .painel:last-child > p.nota:first-of-type";

// The record of this kind label, as a CSS selector.
const registroDoTipo = (sessao, rotulo) =>
  sessao.executar(
    `const i = [...document.querySelectorAll("article.registro")].findIndex((a) => a.querySelector("strong").textContent === arguments[0]);
     return i < 0 ? null : "article.registro:nth-of-type(" + (i + 1) + ")";`,
    [rotulo],
  );

describe("o histórico de um paciente com várias consultas", () => {
  let driver;
  let janela;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    driver = await Driver.iniciar({ QUORLANE_AGORA: "2026-03-10T15:00:00" });
    janela = await driver.abrirJanela(BINARIO, { preparar: prepararPacientes });
    const { sessao } = janela;
    await sessao.aceitarTermo();
    await sessao.digitar(await sessao.esperarElemento(".paciente input"), PACIENTE);
    await sessao.teclar("Escape");
    await sessao.executar(
      `document.activeElement.blur();
       [...document.querySelectorAll(".secoes button")].find((b) => b.textContent.startsWith("Histórico")).click();
       return true;`,
    );
    await esperarTexto(sessao, ".colunas-empilhadas > .painel:last-child h2", `Consultas de ${PACIENTE}`, 20000);
  });
  after(async () => {
    await janela?.sessao.fechar();
    driver?.parar();
  });

  test("os painéis, a evolução e a comparação com a referência", async () => {
    const { sessao } = janela;
    const titulos = await esperar(async () => {
      const t = await textosDe(sessao, ".colunas-empilhadas > .painel > .painel-cabecalho h2");
      return t.length === 6 ? t : null;
    });
    assert.deepEqual(titulos, [
      "Juntar cadastros",
      "Consulta de hoje",
      "Evolução",
      "Comparar consultas",
      "Ficha de acompanhamento",
      `Consultas de ${PACIENTE}`,
    ]);
    // The evolution's tabs come with its own answer, after the panels.
    const abas = await esperar(async () => {
      const t = await textosDe(sessao, ".abas-medidas button");
      return t.length > 0 ? t : null;
    });
    assert.deepEqual(abas, ["Peso", "Gordura corporal"]);
    assert.equal(await textoDe(sessao, ".abas-medidas button.ativa"), "Peso");
    assert.equal(
      await sessao.executar('return document.querySelector("svg.grafico").getAttribute("aria-label")'),
      "Evolução de Peso",
    );

    // Defaults: the oldest day against the newest.
    const pesoComparado = () =>
      sessao.executar(
        `const l = [...document.querySelectorAll(".escolha-datas ~ table tbody tr")].find((tr) => tr.cells[0].textContent === "Peso");
         return l ? [...l.cells].map((c) => c.textContent) : null;`,
      );
    assert.deepEqual(await esperar(pesoComparado), ["Peso", "72,5 kg", "70,0 kg", "-2,5 kg (-3,4 %)"]);
    assert.equal(await textoDe(sessao, ".escolha-datas + .nota"), "281 dias entre as consultas");

    await escolher(sessao, ".escolha-datas label:first-child select", "2025-12-01");
    await esperarTexto(sessao, ".escolha-datas + .nota", "99 dias entre as consultas");
    assert.deepEqual(await pesoComparado(), ["Peso", "71,0 kg", "70,0 kg", "-1,0 kg (-1,4 %)"]);

    // Marking the oldest consultation as the reference moves "De" back to it.
    const oldest = "article.registro:last-of-type";
    await clicarNoElemento(sessao, `${oldest} .acoes button:first-child`);
    assert.equal(await esperarTexto(sessao, AVISO_DOS_REGISTROS, "Consulta de referência marcada."), "Consulta de referência marcada.");
    await esperarTexto(sessao, ".escolha-datas + .nota", "281 dias entre as consultas");
    assert.equal(
      await sessao.executar('return document.querySelector(".escolha-datas select").selectedOptions[0].textContent'),
      "02/06/2025 · referência",
    );
    assert.deepEqual(await textosDe(sessao, "article.registro .etiqueta"), ["referência"]);
    assert.equal(await textoDe(sessao, `${oldest} .acoes button:first-child`), "Desmarcar referência");
    assert.equal(lerDoDisco(janela.dados).reference, "2025-06-02");
    await sessao.executar('document.querySelector(".conteudo").scrollTop = 0; return true');
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "historico-secao.png"), await sessao.captura());
  });

  test("busca, observação e remoção de um registro", async () => {
    const { sessao, dados } = janela;
    const busca = await sessao.esperarElemento(".linha-busca input");
    await sessao.digitar(busca, "pernas");
    assert.match(await esperarTexto(sessao, ".linha-busca .nota", / em 1 registro$/), /^\d+ resultados? em 1 registro$/);
    assert.deepEqual(await textosDe(sessao, "article.registro header strong"), ["Sintomas"]);
    assert.ok((await textoDe(sessao, "article.registro .achados")).includes("dor nas pernas ao fim do dia"));
    await preencher(sessao, ".linha-busca input", "");
    await esperar(async () => (await textosDe(sessao, "article.registro")).length === 5);

    // A note on today's weighing.
    await clicarNoElemento(sessao, "article.registro:first-of-type .acoes button:nth-child(2)");
    await sessao.digitar(await sessao.esperarElemento("article.registro .anotacao textarea"), "pesagem em jejum");
    assert.ok(await clicarNoBotao(sessao, "article.registro .anotacao", "Salvar"));
    await esperarTexto(sessao, "article.registro:first-of-type > p.nota", "pesagem em jejum");
    assert.equal(await textoDe(sessao, "article.registro:first-of-type .acoes button:nth-child(2)"), "Editar observação");
    assert.equal(lerDoDisco(dados).records.find((r) => r.id === "bio-2026-03-10").note, "pesagem em jejum");

    // Removing the only tape measurement asks first, naming it and its day;
    // "Cancelar" keeps it, on screen and on disk.
    const fita = await registroDoTipo(sessao, "Fita métrica");
    await clicarNoElemento(sessao, `${fita} .acoes button:nth-child(3)`);
    await sessao.esperarElemento("[role=alertdialog]");
    assert.deepEqual(await textosDe(sessao, "[role=alertdialog] h2, [role=alertdialog] p, [role=alertdialog] button"), [
      "Remover do histórico?",
      `Fita métrica de 15/09/2025 10:00 sai do histórico de ${PACIENTE}.`,
      "Não dá para desfazer: para ter o registro de volta, é preciso guardar o exame de novo.",
      "Remover",
      "Cancelar",
    ]);
    assert.equal(await sessao.executar("return document.activeElement.textContent"), "Cancelar");
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "historico-remover-pergunta.png"), await sessao.captura());
    assert.ok(await clicarNoBotao(sessao, "[role=alertdialog]", "Cancelar"));
    assert.ok(await esperar(() => sessao.executar('return document.querySelector("[role=alertdialog]") === null')));
    assert.equal(await textoDe(sessao, ".colunas-empilhadas > .painel:last-child .painel-cabecalho .nota"), "5 registros");
    assert.ok(lerDoDisco(dados).records.some((r) => r.id === "fita-2025-09-15"));

    await clicarNoElemento(sessao, `${fita} .acoes button:nth-child(3)`);
    await sessao.esperarElemento("[role=alertdialog]");
    assert.ok(await clicarNoBotao(sessao, "[role=alertdialog]", "Remover"));
    await esperarTexto(sessao, ".colunas-empilhadas > .painel:last-child .painel-cabecalho .nota", "4 registros");
    assert.equal(await registroDoTipo(sessao, "Fita métrica"), null);
    assert.deepEqual(
      lerDoDisco(dados).records.map((r) => r.id).sort(),
      ["bio-2025-06-02", "bio-2025-12-01", "bio-2026-03-10", "sint-2025-12-01"],
    );
  });

  test("intervalo de reavaliação e contato do paciente", async () => {
    const { sessao, dados } = janela;
    // The short notices are caught as they come: a loaded machine may not
    // look twice within their 2.5 s. The choice may meet the list while it
    // reloads after the last test's removal; it is made again until stored.
    await vigiarTextos(sessao, AVISO_DOS_REGISTROS);
    const guardado = () => lerDoDisco(dados).followUpMonths === 6;
    assert.ok(
      await esperar(async () => {
        if (!guardado()) await escolher(sessao, ".colunas-empilhadas > .painel:last-child .linha-retorno select", "6");
        return esperar(guardado, 3000);
      }, 20000),
    );
    await esperarVisto(sessao, "Intervalo de reavaliação guardado.");

    assert.equal(await clicarNoBotao(sessao, ".contato-do-paciente", "Guardar contato"), false);
    await sessao.digitar(await sessao.esperarElemento('.contato-do-paciente input[placeholder="(11) 98888-7777"]'), "(11) 98888-7777");
    await sessao.digitar(await sessao.esperarElemento(".contato-do-paciente label:nth-child(2) input"), "só à tarde");
    assert.ok(await esperar(() => clicarNoBotao(sessao, ".contato-do-paciente", "Guardar contato")));
    await esperarVisto(sessao, "Contato guardado.");
    assert.deepEqual(lerDoDisco(dados).contact, { phone: "(11) 98888-7777", note: "só à tarde" });
    // The button goes once the history is read again after the store.
    assert.ok(await esperar(async () => (await textosDe(sessao, ".contato-do-paciente button")).length === 0));
    await sessao.executar('document.querySelector(".colunas-empilhadas > .painel:last-child").scrollIntoView(); return true');
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "historico-registros.png"), await sessao.captura());
  });

  test("exportar tudo mostra a cópia no gerenciador de arquivos", async () => {
    const { sessao, registro: log } = janela;
    const destino = mkdtempSync(join(tmpdir(), "quorlane-exportacao-"));
    try {
      await sessao.invocar("plugin:automacao|responder_dialogo", { resposta: destino });
      await vigiarTextos(sessao, AVISO_DOS_REGISTROS);
      assert.ok(await clicarNoBotao(sessao, ".painel-cabecalho", "Exportar tudo…"));
      const aviso = await esperarVisto(sessao, /^\d+ arquivos? em /, 30000);
      const [, arquivos, pasta] = aviso.match(/^(\d+) arquivos? em (.+)$/);
      assert.ok(Number(arquivos) > 0 && pasta.startsWith(destino) && existsSync(pasta), aviso);
      const revelado = `reveal ${JSON.stringify({ paths: [pasta] })}`;
      assert.ok(await esperar(() => linhasDoRegistro(log).includes(revelado)), linhasDoRegistro(log).join("\n"));
      const dialogo = linhasDoRegistro(log).find((l) => l.startsWith("dialog "));
      assert.equal(JSON.parse(dialogo.slice("dialog ".length)).options.title, "Onde salvar a cópia do paciente");
    } finally {
      execFileSync("rm", ["-rf", destino]);
    }
  });

  test("juntar o cadastro parecido traz o exame dele", async () => {
    const { sessao, dados } = janela;
    assert.deepEqual(await textosDe(sessao, ".painel:first-child label:first-child select option"), [`${PARECIDO} (1 exame)`]);
    assert.equal(await clicarNoBotao(sessao, ".painel:first-child .acoes", "Juntar"), true);
    assert.equal(
      await sessao.executar('return document.querySelector(".painel:first-child .acoes button").disabled'),
      true,
    );
    const confirmacao = await sessao.esperarElemento(`.painel:first-child input[placeholder="Digite ${PARECIDO} para confirmar"]`);
    await sessao.digitar(confirmacao, PARECIDO);
    // The notice is the program's own account of the merge, caught as it
    // comes: the panel goes with it.
    await vigiarTextos(sessao, ".colunas-empilhadas > .painel:first-child > p.nota");
    assert.ok(await clicarNoBotao(sessao, ".painel:first-child .acoes", "Juntar"));
    await esperarVisto(sessao, `5 exames e 0 arquivos agora estão em ${PACIENTE}; a pasta antiga foi apagada.`);
    await esperarTexto(sessao, ".colunas-empilhadas > .painel:last-child .painel-cabecalho .nota", "5 registros");
    assert.ok(await registroDoTipo(sessao, "Fita métrica"));
    // The folder merged is offered no more: the panel keeps only its account
    // of the merge, and goes with it.
    assert.equal(
      await sessao.executar('return [...document.querySelectorAll("select option")].some((o) => o.value === arguments[0])', [PARECIDO]),
      false,
    );
    assert.ok(
      await esperar(async () => (await textoDe(sessao, ".colunas-empilhadas > .painel:first-child h2")) === "Consulta de hoje"),
    );
    assert.equal(existsSync(join(dados, "Pacientes", PARECIDO)), false);
    assert.ok(lerDoDisco(dados).records.some((r) => r.id === "fita-2024-11-05"));
  });

  test("a ficha de acompanhamento sai em A4 paisagem", async () => {
    const { sessao, registro: log } = janela;
    // A new column count reads the sheet again, with the merged and without the removed day.
    await escolher(sessao, ".painel-cabecalho .linha-retorno select", "12");
    await esperar(async () => (await textosDe(sessao, "article.laudo thead th")).includes("05/11/24"));
    assert.deepEqual(await textosDe(sessao, "article.laudo thead th"), [
      "Medida",
      "05/11/24",
      "02/06/25",
      "01/12/25",
      "10/03/26",
      "Variação",
    ]);
    const antes = linhasDoRegistro(log).length;
    await sessao.executar('document.querySelector("article.laudo").scrollIntoView(); return true');
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "historico-ficha.png"), await sessao.captura());
    const impressao = await guardarImpressao(sessao, log, "historico-folha-juntada", async () =>
      assert.ok(await clicarNoBotao(sessao, ".painel-cabecalho", "Imprimir folha")),
    );
    assert.equal(impressao.landscape, true);
    assert.ok(impressao.tamanho[0] > impressao.tamanho[1], String(impressao.tamanho));
    const texto = impressao.paginas.join("\n");
    for (const esperado of ["Ficha de acompanhamento", PACIENTE, "Peso", "05/11/24", "10/03/26", "Variação"])
      assert.ok(texto.includes(esperado), `${esperado} não está na folha:\n${texto}`);
    for (const fora of ["Consultas por folha", "Imprimir folha", "Buscar no histórico"])
      assert.ok(!texto.includes(fora), `${fora} não devia sair na folha`);
    // The landscape type goes once the print is done.
    assert.equal(
      await esperar(() => sessao.executar('return !document.body.classList.contains("folha-deitada")'), 3000),
      true,
    );
  });
});

// The follow-up sheet prints its typed texts as the program's PDF documents
// write them: each character the base fonts lack in its plain form, nothing
// with its meaning lost; the screen keeps them as typed.
describe("a folha de acompanhamento no papel", () => {
  const CLINICO = "Clínica β ≠ α · 10⁹ ⅓ 😀 × ± µ °";
  const ROTULO = "Peso (α1 ≯ 10⁹) 😀";
  const janela = janelaParaOsTestes({
    agora: "2026-03-10T12:00:00",
    paciente: "Zoë Ω",
    preparar: (dados) => {
      const pacientes = join(dados, "Pacientes");
      mkdirSync(join(pacientes, "Zoe Ω"), { recursive: true });
      const peso = (dia, valor) =>
        registro(`bio-${dia}`, "bioimpedance", `${dia}T09:00:00`, [metrica("peso", ROTULO, valor, "kg")]);
      writeFileSync(
        join(pacientes, "Zoe Ω", "historico-quorlane.json"),
        JSON.stringify({ version: 1, records: [peso("2026-03-10", 70), peso("2025-12-01", 71)] }),
      );
      writeFileSync(
        join(dados, "preferencias.json"),
        JSON.stringify({
          patientsFolder: pacientes,
          reportHeader: { clinician: "Dra. Ana", credential: "CRM ≠ 1", clinic: CLINICO, address: "", contact: "SpO₂ H₂O", logoPath: null },
        }),
      );
    },
  });

  test("no papel, a forma simples; na tela, o que foi digitado", async () => {
    const { sessao, registro: log } = janela;
    await irParaSecao(sessao, "Histórico");
    await esperar(async () => (await textosDe(sessao, "article.laudo thead th")).includes("01/12/25"));
    assert.equal(await textoDe(sessao, "article.laudo .cabecalho-laudo strong .so-na-tela"), CLINICO);
    assert.equal(await textoDe(sessao, "article.laudo tbody td .so-na-tela"), ROTULO);
    const impressao = await guardarImpressao(sessao, log, "historico-folha-no-papel", async () =>
      assert.ok(await clicarNoBotao(sessao, ".painel-cabecalho", "Imprimir folha")),
    );
    const texto = impressao.paginas.join("\n");
    for (const esperado of [
      "Clínica beta diferente de alfa · 10^9 1/3 × ± µ °",
      "Dra. Ana · CRM diferente de 1",
      "SpO2 H2O",
      "Zoë Ômega",
      "Peso (alfa1 não maior que 10^9) (kg)",
    ])
      assert.ok(texto.includes(esperado), `${esperado} não está na folha:\n${texto}`);
    for (const fora of ["β", "≠", "⁹", "😀", "₂", "Ω"]) assert.ok(!texto.includes(fora), `${fora} saiu na folha:\n${texto}`);
  });
});
