// End-to-end: the Evorix questionnaire, the clinical form, the BMI
// calculator and the tape measure in the real window, on a patients folder
// where one patient has an earlier application.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/evorix.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import {
  guardarCaptura,
  irParaSecao,
  // A date input WebDriver cannot type into, and a whole name at once.
  preencher as preencherCampo,
  preencherOAchado,
  textoDe,
  textosDe,
} from "./section_session.mjs";
import { ARTEFATOS, BINARIO, Driver, esperar, linhasDoRegistro } from "./webdriver.mjs";
import { guardarImpressao } from "./printed_sheets.mjs";

// Ana Lima answered the questionnaire once, on 15/01/2026, for a total of 40;
// Bruna Dias and Carla Souza have no record.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  const respostas = [4, 3, 2, 3, 2, 1, 3, 4, 4, 3, 2, 2, 3, 2, 2];
  mkdirSync(join(pacientes, "Ana Lima"), { recursive: true });
  mkdirSync(join(pacientes, "Bruna Dias"), { recursive: true });
  mkdirSync(join(pacientes, "Carla Souza"), { recursive: true });
  writeFileSync(
    join(pacientes, "Ana Lima", "historico-quorlane.json"),
    JSON.stringify({
      version: 1,
      records: [
        {
          id: "evorix-20260115T090000",
          kind: "evorix",
          measuredAt: "2026-01-15T09:00:00",
          note: null,
          source: null,
          metrics: [{ key: "evorix_total", label: "Evorix (0 a 150)", value: 40, unit: "" }],
          details: respostas.map((r, i) => ({ label: `Pergunta ${i + 1}`, value: String(r) })),
        },
      ],
    }),
  );
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}


// The patient-change guard looks at the page 900 ms after the name (or the
// section) last changed, away from the field: a form filled before it has
// taken the new patient would read as another patient's data, and is
// emptied when it does. So the field is left, and the test waits for the
// guard's outcome: the content area names the new patient, or the question.
// When the screen still holds the last patient's figures the guard asks
// (`pergunta`): it is answered "Limpar tudo", so that nothing of the last
// patient stays behind a dialog left open.
async function escolherPaciente(sessao, nome, { pergunta = false } = {}) {
  await preencherCampo(sessao, ".paciente input", nome);
  await sessao.teclar("Escape");
  await sessao.executar("document.activeElement.blur(); return true");
  const aberta = () => sessao.executar('return document.querySelector(".troca-de-paciente") !== null');
  const aceito = () =>
    sessao.executar('return document.querySelector(".conteudo").dataset.paciente === arguments[0]', [nome]);
  const desfecho = await esperar(async () => ((await aberta()) ? "pergunta" : (await aceito()) ? "aceito" : null), 15000);
  assert.notEqual(desfecho, null, `a troca para ${nome} não chegou ao fim`);
  if (pergunta) assert.equal(desfecho, "pergunta", "a troca de paciente não perguntou");
  if (desfecho === "pergunta") {
    await sessao.clicarNaPagina(
      `[...document.querySelectorAll(".troca-de-paciente button")].find((b) => b.textContent.startsWith("Limpar tudo"))`,
    );
    assert.equal(await esperar(async () => !(await aberta()) && (await aceito())), true, `a troca para ${nome}`);
  }
}

// The field of a label, given a new text.
const preencher = (sessao, rotulo, valor) =>
  preencherOAchado(
    sessao,
    `[...document.querySelectorAll(".conteudo label.campo")]
       .find((l) => l.firstElementChild.textContent.startsWith(arguments[0])).querySelector("input")`,
    valor,
    [rotulo],
  );

// The report lines as [label, value, note].
const linhas = (sessao) =>
  sessao.executar(
    `return [...document.querySelectorAll(".conteudo .linha-laudo")].map((l) =>
       [l.querySelector(".rotulo").firstChild.textContent, l.querySelector(".valor").textContent, l.querySelector(".nota-linha")?.textContent ?? null])`,
  );

const cabecalho = (sessao, titulo) =>
  sessao.executar(
    `const p = [...document.querySelectorAll(".painel")].find((s) => s.querySelector("h2")?.textContent === arguments[0]);
     return [...p.querySelectorAll(".painel-cabecalho button")].map((b) => b.textContent)`,
    [titulo],
  );

describe("Evorix, ficha clínica, IMC e fita métrica", () => {
  let driver;
  let janela;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    driver = await Driver.iniciar();
    janela = await driver.abrirJanela(BINARIO, { preparar: prepararPacientes });
    await janela.sessao.aceitarTermo();
    await janela.sessao.pedir("POST", "/window/rect", { width: 1280, height: 1000 });
  });
  after(async () => {
    await janela?.sessao.fechar();
    driver?.parar();
  });

  test("Evorix: 14 respostas sem total, a 15ª fecha; guardada, aparece nas aplicações", async () => {
    const { sessao } = janela;
    await escolherPaciente(sessao, "Ana Lima");
    await irParaSecao(sessao, "Evorix");
    await sessao.esperarElemento('select[aria-label="Pergunta 15"]', 10000);
    assert.deepEqual(await textosDe(sessao, ".painel.largo:last-child tbody td.num"), ["40 de 150"]);

    for (let i = 1; i <= 14; i++) await sessao.clicarEm(`select[aria-label="Pergunta ${i}"] option[value="3"]`);
    const total = () => textoDe(sessao, ".painel .linha-laudo");
    assert.equal(
      await esperar(async () => ((await total())?.includes("14 de 15") ? total() : null)),
      "Total14 de 15 respondidasFaltam as perguntas 15. O total só fecha com as quinze.",
    );
    assert.deepEqual(await cabecalho(sessao, "Evorix"), []);
    await guardarCaptura(sessao, "evorix-14-respostas.png");

    await sessao.clicarEm('select[aria-label="Pergunta 15"] option[value="1"]');
    assert.equal(
      await esperar(async () => ((await total())?.includes(" de 150") ? total() : null)),
      "Total43 de 150Aumento de 3 pontos desde 15/01/2026 (era 40).",
    );
    assert.deepEqual(await cabecalho(sessao, "Evorix"), ["Limpar", "Guardar no histórico"]);
    await preencherCampo(sessao, ".painel input[type=date]", "2026-03-10");
    await guardarCaptura(sessao, "evorix-questionario.png");

    await sessao.clicarEm(".painel-cabecalho .acoes button:not(.secundario)");
    // Stored: the answers start again.
    assert.ok(
      await esperar(() =>
        sessao.executar('return [...document.querySelectorAll(".evorix select")].every((s) => s.value === "")'),
      ),
    );
    const historia = (await sessao.invocar("ler_historico", { nome: "Ana Lima" })).valor;
    const nova = historia.records.find((r) => r.kind === "evorix" && r.measuredAt === "2026-03-10T09:00:00");
    assert.ok(nova, JSON.stringify(historia));
    assert.equal(nova.metrics.find((m) => m.key === "evorix_total").value, 43);

    // Opened again: newest first, and the evolution from two totals on.
    await irParaSecao(sessao, "IMC");
    await irParaSecao(sessao, "Evorix");
    assert.deepEqual(
      await esperar(async () => {
        const t = await textosDe(sessao, ".painel.largo:last-child tbody td.num");
        return t.length === 2 ? t : null;
      }),
      ["43 de 150", "40 de 150"],
    );
    assert.equal(
      await textoDe(sessao, ".painel.largo:last-child tbody tr td small"),
      "3 · 3 · 3 · 3 · 3 · 3 · 3 · 3 · 3 · 3 · 3 · 3 · 3 · 3 · 1",
    );
    await sessao.esperarElemento('svg[aria-label="Evolução de Evorix (0 a 150)"]');
    await guardarCaptura(sessao, "evorix-aplicacoes.png");
  });

  test("ficha: três estados, alertas, guardar, PDF na pasta e impressão; reaberta, volta a ficha guardada", async () => {
    const { sessao, registro, dados } = janela;
    await escolherPaciente(sessao, "Bruna Dias");
    await irParaSecao(sessao, "Ficha clínica");
    const acoes = () => cabecalho(sessao, "Ficha clínica");
    assert.deepEqual(await esperar(acoes), ["Limpar"]);

    const botao = (rotulo, palavra) => `[role=group][aria-label="${rotulo}"] button:nth-child(${palavra})`;
    const marcados = () => textosDe(sessao, ".tres-estados button.ativa");
    // Yes, then yes again (not assessed), then no.
    await sessao.clicarEm(botao("Dor", 1));
    assert.deepEqual(await esperar(async () => ((await marcados()).length === 1 ? marcados() : null)), ["sim"]);
    await sessao.clicarEm(botao("Dor", 1));
    assert.deepEqual(await esperar(async () => ((await marcados()).length === 0 ? marcados() : null)), []);
    await sessao.clicarEm(botao("Dor", 1));
    await sessao.clicarEm(botao("Pés poupados", 2));
    await sessao.clicarEm(botao("Sinal de Stemmer", 2));
    await sessao.clicarEm(botao("Desproporção simétrica", 1));
    const alertas = () => textosDe(sessao, "ul.avisos li");
    assert.deepEqual(
      await esperar(async () => ((await alertas()).length === 2 ? alertas() : null)),
      [
        "Stemmer positivo: pesquisar linfedema associado.",
        "Pés acometidos: rever o diagnóstico, o quorlane poupa os pés.",
      ],
    );
    assert.equal(await textoDe(sessao, ".painel-cabecalho > .nota"), "2 de 3 avaliados");
    assert.deepEqual(await acoes(), ["Limpar", "Guardar no histórico", "Salvar PDF na pasta", "Imprimir ficha"]);
    const comorbidades = await sessao.esperarElemento('input[placeholder="hipotireoidismo, insuficiência venosa"]');
    await sessao.digitar(comorbidades, "asma, , hipotireoidismo ,");
    await esperar(async () => (await textosDe(sessao, ".laudo .segmentos td")).includes("asma, hipotireoidismo"));
    await guardarCaptura(sessao, "ficha-preenchida.png");

    // The header's actions come and go with the form's state: wait for one.
    const clicarAcao = async (rotulo) =>
      assert.equal(
        await esperar(() =>
          sessao.executar(
            `const b = [...document.querySelectorAll(".painel-cabecalho button")].find((b) => b.textContent === arguments[0]);
             b?.click();
             return Boolean(b);`,
            [rotulo],
          ),
        ),
        true,
        rotulo,
      );
    const aviso = async (comeco) => {
      const t = await textosDe(sessao, ".colunas > .painel:first-child > p.nota");
      return t.find((x) => x.startsWith(comeco)) ?? null;
    };
    await clicarAcao("Guardar no histórico");
    assert.equal(await esperar(() => aviso("Guardada")), "Guardada no histórico.");
    const guardada = (await sessao.invocar("ultima_ficha", { nome: "Bruna Dias" })).valor;
    assert.deepEqual(guardada[1].comorbidities, ["asma", "hipotireoidismo"]);
    assert.equal(guardada[1].findings.stemmerNegative, false);

    await clicarAcao("Salvar PDF na pasta");
    const salva = await esperar(() => aviso("Ficha salva em "));
    const pdf = salva.slice("Ficha salva em ".length);
    assert.ok(pdf.startsWith(join(dados, "Pacientes", "Bruna Dias") + "/") && pdf.endsWith(".pdf"), pdf);
    assert.ok(existsSync(pdf));
    assert.ok(linhasDoRegistro(registro).includes(`reveal ${JSON.stringify({ paths: [pdf] })}`));
    const doPdf = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });
    assert.match(doPdf, /Bruna Dias/);

    const impresso = await guardarImpressao(sessao, registro, "ficha-clinica", () => clicarAcao("Imprimir ficha"));
    const papel = impresso.paginas.join("\n");
    assert.match(papel, /Ficha clínica/);
    assert.match(papel, /2 de 3 avaliados/);
    assert.match(papel, /Stemmer positivo/i);
    // Only the sheet prints: nothing of the form's panels.
    assert.doesNotMatch(papel, /Sintomas de hoje|Exame físico/);

    // Opened again: the stored form comes back with its day.
    await irParaSecao(sessao, "IMC");
    await irParaSecao(sessao, "Ficha clínica");
    const nota = await esperar(async () => {
      const t = await textosDe(sessao, ".painel p.nota");
      return t.find((x) => x.startsWith("Partiu da ficha de "));
    });
    assert.match(nota, /^Partiu da ficha de \d{2}\/\d{2}\/\d{4}\. Revise antes de guardar/);
    assert.deepEqual(await marcados(), ["sim", "sim", "não", "positivo"]);
    assert.equal(
      await sessao.executar('return document.querySelector(\'input[placeholder^="hipotireoidismo"]\').value'),
      "asma, hipotireoidismo",
    );
    await guardarCaptura(sessao, "ficha-reaberta.png");
  });

  test("IMC: sem pesagem os campos começam vazios; 70 kg e 170 cm, e uma paciente de 150 kg", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "IMC");
    // The patient accepted has no weighing: nothing is computed from numbers
    // that are no one's until the clinician types hers.
    assert.equal(await esperar(() => textoDe(sessao, ".conteudo .pendente")), "Informe o peso e a altura.");
    assert.deepEqual(await sessao.executar('return [...document.querySelectorAll(".conteudo input")].map((i) => i.value)'), ["", ""]);
    assert.deepEqual(await linhas(sessao), []);
    await preencher(sessao, "Peso", "70");
    await preencher(sessao, "Altura", "170");
    // Nor does she have a sex of her own yet: the clinician sets it.
    await sessao.executar('document.querySelector(".sexo input[value=female]").click(); return true');
    assert.deepEqual(
      await esperar(async () => ((await linhas(sessao)).length === 3 ? linhas(sessao) : null)),
      [
        ["IMC", "24,2 kg/m²", "Peso normal"],
        ["Peso de referência", "63,6 kg", "Lemmens (IMC 22) · diferença de 6,4 kg · orientação: manter o peso"],
        ["Outras fórmulas", "61,4 kg", "Devine · Robinson 60,8 kg"],
      ],
    );
    assert.equal(
      await sessao.executar('return getComputedStyle(document.querySelector(".linha-laudo .valor span")).color'),
      "rgb(47, 143, 91)",
    );
    // The default axis ends at 140 kg: the curve of 40 leaves by the right edge.
    const rotulo40 = () =>
      sessao.executar(
        `const t = [...document.querySelectorAll("svg text.rotulo-curva")].find((e) => e.textContent === "40");
         return [t.getAttribute("text-anchor"), Number(t.getAttribute("x")).toFixed(1)]`,
      );
    assert.deepEqual(await rotulo40(), ["end", "540.0"]);
    await guardarCaptura(sessao, "imc-padrao.png");

    await preencher(sessao, "Peso", "150");
    // The weight labels of the grid, every 20 kg from 30 up to 180.
    const eixo = () =>
      sessao.executar('return [...document.querySelectorAll("svg text.eixo")].map((t) => t.textContent).slice(0, -9).join(" ")');
    const esperado = "30 50 70 90 110 130 150 170";
    assert.equal(await esperar(async () => ((await eixo()) === esperado ? esperado : null)), esperado);
    // 160 kg, the curve of 40 at 200 cm, now lies on a 30-to-180 axis.
    assert.deepEqual(await rotulo40(), ["middle", (52 + (130 / 150) * 492).toFixed(1)]);
    assert.deepEqual(
      await sessao.executar('const c = document.querySelector("svg circle.ponto"); return [c.getAttribute("cx"), c.getAttribute("cy")]'),
      [String(52 + (120 / 150) * 492), "179"],
    );
    assert.deepEqual((await linhas(sessao))[0], ["IMC", "51,9 kg/m²", "Obesidade grau III"]);
    await guardarCaptura(sessao, "imc-150kg.png");
  });

  test("fita: razões no corte, a troca de sexo e guardar", async () => {
    const { sessao } = janela;
    // The BMI section's figures are still on the screen: the guard asks.
    await escolherPaciente(sessao, "Carla Souza", { pergunta: true });
    await irParaSecao(sessao, "Fita métrica");
    assert.equal(
      await textoDe(sessao, ".conteudo .pendente"),
      "Preencha cintura com quadril, ou cintura com altura, para ver as razões.",
    );
    await preencher(sessao, "Altura", "170");
    await preencher(sessao, "Cintura", "85");
    await preencher(sessao, "Quadril", "100");
    await preencher(sessao, "Coxa", "6O");
    const razoes = () => linhas(sessao);
    // What the screen holds, told when the ratios do not come.
    const tela = () =>
      sessao.executar(
        `return JSON.stringify({ campos: [...document.querySelectorAll(".conteudo label.campo input")].map((i) => i.value),
           pergunta: document.querySelector(".troca-de-paciente")?.textContent ?? null,
           paciente: document.querySelector(".paciente input").value,
           razoes: document.querySelector(".conteudo .painel:last-child")?.textContent })`,
      );
    // Carla is another patient: her sex is unknown until the clinician sets it.
    assert.deepEqual(
      (await esperar(async () => ((await razoes()).length === 2 ? razoes() : null))) ?? (await tela()),
      [
        ["Cintura / quadril", "0,85", "o corte depende do sexo: escolha Feminino ou Masculino no topo · OMS"],
        ["Cintura / altura", "0,50", "corte de 0,50 · abaixo do corte · Browning et al., 2010"],
      ],
    );
    await sessao.executar('document.querySelector(".sexo input[value=female]").click(); return true');
    assert.deepEqual(
      (await esperar(async () => ((await razoes())[0]?.[2].startsWith("corte de 0,85") ? razoes() : null))) ??
        (await tela()),
      [
        ["Cintura / quadril", "0,85", "corte de 0,85 para mulheres · abaixo do corte · OMS"],
        ["Cintura / altura", "0,50", "corte de 0,50 · abaixo do corte · Browning et al., 2010"],
      ],
    );
    assert.equal(await textoDe(sessao, ".conteudo .erro-campo"), "não é um número");
    await guardarCaptura(sessao, "fita-no-corte.png");

    await preencher(sessao, "Cintura", "90");
    // Through the page: a pointer click can land on the patient field's
    // suggestions while they close.
    await sessao.executar('document.querySelector(".sexo input[value=male]").click(); return true');
    const homens = "corte de 0,90 para homens · abaixo do corte · OMS";
    assert.equal(await esperar(async () => ((await razoes())[0]?.[2] === homens ? homens : null)), homens);

    await sessao.clicarNaPagina(
      `[...document.querySelectorAll(".painel-cabecalho button")].find((b) => b.textContent === "Guardar no histórico")`,
    );
    assert.equal(
      await esperar(async () => ((await textoDe(sessao, ".conteudo .painel:last-child > p.nota")) === "Guardado no histórico." ? "ok" : null)),
      "ok",
    );
    const historia = (await sessao.invocar("ler_historico", { nome: "Carla Souza" })).valor;
    const fita = historia.records.find((r) => r.kind === "tape");
    assert.ok(fita, JSON.stringify(historia));
    const valor = (k) => fita.metrics.find((m) => m.key === k)?.value;
    assert.deepEqual([valor("fita_cintura"), valor("fita_quadril"), valor("cintura_quadril")], [90, 100, 0.9]);
    // Letters count as not given.
    assert.equal(valor("fita_coxa"), undefined);
    await guardarCaptura(sessao, "fita-guardada.png");
    await sessao.executar('document.querySelector(".sexo input[value=female]").click(); return true');
  });
});
