// End-to-end, with keys and clicks on the X server: Tab settles the name in
// the patient field at once, as Enter does, with its suggestion list open.
// Maria accepted with nothing on the screen, an existing patient's name
// typed (her suggestion shows) and Tab pressed: a waist typed in Fita
// métrica, a note typed in Prontuário, a weighing clicked on the card in
// Bioimpedância, 0, 300 and 800 ms after the Tab, are the new patient's:
// no question, stored in her folder, nothing in Maria's, and the program is
// never asked whether the two names are one patient (its answer is held 3 s
// here, so a question it brought would come late). With Maria's waist on the
// screen, the Tab asks, and a hip typed while the question is on its way
// leaves no answer focused: her name typed again, Space, Enter and Esc
// answer nothing, and Tab reaches the buttons.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/tab_settles_the_name.test.mjs
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { before, describe, test } from "node:test";

import { CABECALHO } from "./printed_sheets.mjs";
import { janelaComOCartao, pastaComRegistros } from "./scale_card_window.mjs";
import { fitaGuardada, guardarCaptura, irParaSecao, textoDe, textosDe } from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";
import { TecladoDoX } from "./x_keyboard.mjs";

const MARIA = "Maria Souza";
// One new patient for each moment, each with a tape of her own stored (a
// waist of 70: so her name is suggested) and no weighing: a weighing picked
// for her is hers.
const NOVAS = { 0: "Ana Ribeiro", 300: "Bia Campos", 800: "Carla Nunes" };
const LUCIA = "Lucia Prado";

// A woman weighed twice in slot 4, after the card's own weighings; with
// slot 1's, three weighings no card flag or stored history doubts.
const DA_MULHER_NO_SLOT_4 =
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"04/05/2025",Ti,"10:00:00",Bt,0,GE,2,AG,38,Hm,170.0,AL,2,Wk,70.0,MI,24.2,FW,30.0,CS,00\r\n' +
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"04/06/2025",Ti,"10:00:00",Bt,0,GE,2,AG,38,Hm,170.0,AL,2,Wk,70.4,MI,24.4,FW,30.1,CS,00\r\n';
const PESAGENS = { 0: ["15/03/2024 14:05", "2024-03-15T14:05:09"], 300: ["05/04/2025 10:00", "2025-04-05T10:00:00"], 800: ["06/04/2025 10:00", "2025-04-06T10:00:00"] };

// The clinician who signs the chart notes, and the patients.
function preparar(dados) {
  const preferencias = join(dados, "preferencias.json");
  writeFileSync(preferencias, JSON.stringify({ ...JSON.parse(readFileSync(preferencias, "utf8")), reportHeader: CABECALHO }));
  for (const nome of [MARIA, ...Object.values(NOVAS), LUCIA]) pastaComRegistros(dados, nome, [fitaGuardada("2026-03-01", 70)]);
}

// Every question that ever opens, of the change of patient and of the sections.
// The time the newest question box appeared, too.
const VIGIAR_PERGUNTAS = `
  window.__perguntas = [];
  new MutationObserver(() => {
    for (const p of document.querySelectorAll(".troca-de-paciente, .pergunta")) {
      const t = p.querySelector("h2")?.textContent + ": " + p.querySelector("p")?.textContent;
      if (!window.__perguntas.includes(t)) window.__perguntas.push(t);
      if (p !== window.__caixa) [window.__caixa, window.__abertaEm] = [p, performance.now()];
    }
  }).observe(document.body, { childList: true, subtree: true });
  return true;`;
// A question takes no Enter or Space as an answer in its first 700 ms (the
// typing that ran into it): keys meant as answers come after.
const TECLAS_IGNORADAS_AO_ABRIR_MS = 700;

const historicoDe = (dados, nome) => {
  const arquivo = join(dados, "Pacientes", nome, "historico-quorlane.json");
  return existsSync(arquivo) ? JSON.parse(readFileSync(arquivo, "utf8")).records : [];
};
const cinturasDe = (dados, nome) =>
  historicoDe(dados, nome).flatMap((r) => r.metrics.filter((m) => m.key === "fita_cintura").map((m) => m.value));
const pesagensDe = (dados, nome) => historicoDe(dados, nome).filter((r) => r.measurement).map((r) => [r.measuredAt, r.details]);
const evolucoesDe = (dados, nome) => {
  const arquivo = join(dados, "Pacientes", nome, "prontuario.json");
  return existsSync(arquivo) ? JSON.parse(readFileSync(arquivo, "utf8")).entries.map((e) => e.subjective) : [];
};

const campo = (rotulo) =>
  `[...document.querySelectorAll(".grade-campos input")].find((i) => i.closest("label").textContent.startsWith(${JSON.stringify(rotulo)}))`;
const botao = (texto) => `[...document.querySelectorAll("button")].find((b) => b.textContent === ${JSON.stringify(texto)})`;
const pesagemDoCartao = (inicio) =>
  `[...document.querySelectorAll(".exames button")].find((b) => b.textContent.startsWith(${JSON.stringify(inicio)}))`;

describe("Tab com a lista de sugestões aberta assenta o nome na hora", () => {
  const janela = janelaComOCartao(preparar, ["--segurar-resposta=mesmo_paciente:3000", "--registrar-comandos"], (cartao) =>
    writeFileSync(join(cartao, "TANITA", "GRAPHV1", "DATA", "DATA4.CSV"), DA_MULHER_NO_SLOT_4),
  );
  let x;
  const estado = () =>
    janela.sessao.executar(`return {
      nome: document.querySelector(".paciente input").value,
      aceito: document.querySelector(".conteudo").dataset.paciente,
      sugestoes: document.querySelectorAll(".sugestoes button").length,
    }`);
  const aceito = async (nome) => (await esperar(async () => (await estado()).aceito === nome, 5000)) === true;
  const perguntas = () => janela.sessao.executar("return window.__perguntas");
  const perguntasAoPrograma = () =>
    linhasDoRegistro(janela.registro).filter((l) => l.startsWith('comando {"nome":"mesmo_paciente"')).length;

  before(async () => {
    await janela.sessao.esperarElemento(".tanita .laudo h1", 15000);
    await janela.sessao.executar(VIGIAR_PERGUNTAS);
    x = await TecladoDoX.abrir(janela.sessao);
  });

  // Maria accepted with nothing on the screen, then the new name typed key
  // by key, its suggestion open, and Tab.
  async function mariaEntaoTab(nova) {
    await x.teclar("ctrl+k");
    await x.teclar("ctrl+a");
    await x.digitar(MARIA);
    await x.teclar("Return");
    assert.ok(await aceito(MARIA), JSON.stringify(await estado()));
    await x.teclar("ctrl+k");
    await x.teclar("ctrl+a");
    await x.digitar(nova);
    const antes = await estado();
    assert.ok(antes.sugestoes > 0, `a lista de sugestões não abriu: ${JSON.stringify(antes)}`);
    assert.equal(await textoDe(janela.sessao, ".sugestoes button span"), nova);
    await x.teclar("Tab");
  }

  const secoes = [
    [
      "Fita métrica",
      async (nova, ms) => {
        await x.clicar(campo("Cintura"));
        await x.digitar(String(80 + ms / 100));
        await x.clicar(campo("Quadril"));
        await x.digitar("100");
        await janela.sessao.clicarNaPagina(
          '[...document.querySelectorAll(".painel-cabecalho button")].find((b) => b.textContent === "Guardar no histórico")',
        );
        assert.equal(await esperar(() => cinturasDe(janela.dados, nova).includes(80 + ms / 100)), true);
        assert.deepEqual(cinturasDe(janela.dados, nova), [80 + ms / 100, 70]);
        assert.deepEqual(cinturasDe(janela.dados, MARIA), [70]);
        await x.clicar(botao("Limpar"));
      },
    ],
    [
      "Prontuário",
      async (nova, ms) => {
        const texto = `Dor nas pernas ${ms}`;
        await janela.sessao.esperarElemento(".painel label.campo textarea", 15000);
        await x.clicar('document.querySelector(".painel label.campo textarea")');
        await x.digitar(texto);
        await janela.sessao.clicarNaPagina(
          '[...document.querySelectorAll(".painel-cabecalho button")].find((b) => b.textContent === "Guardar evolução")',
        );
        assert.equal(await esperar(() => evolucoesDe(janela.dados, nova).includes(texto)), true);
        assert.deepEqual(evolucoesDe(janela.dados, MARIA), []);
      },
    ],
    [
      "Bioimpedância",
      async (nova, ms) => {
        const [rotulo, quando] = PESAGENS[ms];
        await x.clicarAVista(pesagemDoCartao(rotulo));
        await janela.sessao.clicarNaPagina(
          '[...document.querySelectorAll(".tanita .acoes button")].find((b) => b.textContent === "Guardar no histórico")',
        );
        assert.equal(await esperar(() => pesagensDe(janela.dados, nova).length === 1), true);
        // Picked for her, stored as hers: no doubt in her history.
        assert.deepEqual(pesagensDe(janela.dados, nova), [[quando, []]]);
        assert.deepEqual(pesagensDe(janela.dados, MARIA), []);
      },
    ],
  ];

  for (const [secao, fazer] of secoes)
    for (const ms of [0, 300, 800])
      test(`${secao}: Tab e, ${ms} ms depois, o que se faz é da paciente nova, sem pergunta`, async () => {
        const nova = NOVAS[ms];
        if ((await textoDe(janela.sessao, ".titulo-secao")) !== secao) await irParaSecao(janela.sessao, secao);
        if (secao === "Bioimpedância") await janela.sessao.esperarElemento(".tanita .laudo h1", 15000);
        const pedidas = perguntasAoPrograma();
        await mariaEntaoTab(nova);
        if (ms > 0) await new Promise((r) => setTimeout(r, ms));
        await fazer(nova, ms);
        assert.deepEqual({ ...(await estado()), sugestoes: undefined }, { nome: nova, aceito: nova, sugestoes: undefined });
        // Never asked whether she is Maria: no late answer can bring a question.
        assert.equal(perguntasAoPrograma(), pedidas);
        assert.deepEqual(await perguntas(), []);
        if (ms === 800) await guardarCaptura(janela.sessao, `tab-assenta-${secao === "Prontuário" ? "prontuario" : secao === "Fita métrica" ? "fita" : "bioimpedancia"}.png`);
      });

  test("com a cintura da Maria na tela, Tab pergunta; o quadril digitado enquanto a pergunta vem deixa nenhum botão com o foco", async () => {
    const { sessao, dados } = janela;
    await irParaSecao(sessao, "Fita métrica");
    await x.teclar("ctrl+k");
    await x.teclar("ctrl+a");
    await x.digitar(MARIA);
    await x.teclar("Return");
    assert.ok(await aceito(MARIA));
    await x.clicar(campo("Cintura"));
    await x.digitar("90");
    const pedidas = perguntasAoPrograma();
    await x.teclar("ctrl+k");
    await x.teclar("ctrl+a");
    await x.digitar(LUCIA);
    assert.ok((await estado()).sugestoes > 0);
    await x.teclar("Tab");
    // The program is asked at once; its answer is held 3 s, and meanwhile her hip is typed.
    assert.equal(await esperar(() => perguntasAoPrograma() === pedidas + 1, 2000), true);
    await x.clicar(campo("Quadril"));
    await x.digitar("104");
    const texto = `O nome mudou de ${MARIA} para ${LUCIA}, e a tela ainda tem dados preenchidos. Se forem de ${MARIA}, guardá-los agora iria para a pasta de ${LUCIA}.`;
    assert.equal(await esperar(() => textoDe(sessao, ".troca-de-paciente p"), 8000), texto);
    const focado = () =>
      sessao.executar(
        'return document.activeElement === document.querySelector(".troca-de-paciente") ? "pergunta" : document.activeElement?.textContent',
      );
    assert.equal(await focado(), "pergunta");
    assert.equal(
      await textoDe(sessao, ".troca-de-paciente .digitado-depois"),
      `Algo foi digitado depois que o nome mudou para ${LUCIA}. Confira de quem é o que está na tela e escolha um dos botões.`,
    );
    await guardarCaptura(sessao, "tab-pergunta-sem-botao-focado.png");
    assert.ok(
      await esperar(() =>
        sessao.executar("return performance.now() - window.__abertaEm > arguments[0]", [TECLAS_IGNORADAS_AO_ABRIR_MS]),
      ),
    );
    // Her name typed again (a Space among its letters), Enter and Esc: nothing answers.
    await x.digitar(LUCIA);
    await x.teclar("Return");
    await x.teclar("Escape");
    assert.equal(await focado(), "pergunta");
    assert.deepEqual(await estado(), { nome: LUCIA, aceito: MARIA, sugestoes: 0 });
    assert.equal(await sessao.executar(`return ${campo("Quadril")}.value`), "104");
    assert.deepEqual(await textosDe(sessao, ".troca-de-paciente button"), [
      `Voltar para ${MARIA}`,
      `Manter os dados na tela para ${LUCIA}`,
      "Limpar tudo",
    ]);
    // Tab reaches the buttons; "Manter" answered with the keyboard.
    await x.teclar("Tab");
    assert.equal(await focado(), `Voltar para ${MARIA}`);
    await x.teclar("Tab");
    assert.equal(await focado(), `Manter os dados na tela para ${LUCIA}`);
    await x.teclar("Return");
    assert.ok(await aceito(LUCIA));
    await sessao.clicarNaPagina(
      '[...document.querySelectorAll(".painel-cabecalho button")].find((b) => b.textContent === "Guardar no histórico")',
    );
    assert.equal(await esperar(() => cinturasDe(dados, LUCIA).includes(90)), true);
    assert.deepEqual(cinturasDe(dados, MARIA), [70]);
  });
});
