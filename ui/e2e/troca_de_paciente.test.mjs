// End-to-end: what the window shows under a patient's name is that patient's
// alone. With Maria Souza on screen, the name changes to Paulo Quebrado,
// whose history file cannot be read, once through a blank field and once in
// one step answered "Manter" (a message typed and not stored is what the
// question is about): none of Maria's records, stored contact, evolution,
// comparison, follow-up sheet or report stays under his name, his error
// shows, nothing prints, and the "Trocou de paciente?" question follows the
// field.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/troca_de_paciente.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { before, describe, test } from "node:test";

import { guardarImpressao, nadaImpresso } from "./printed_sheets.mjs";
import { guardarCaptura, irParaSecao, janelaParaOsTestes, preencher, textoDe, textosDe } from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";

const MARIA = "Maria Souza";
const PAULO = "Paulo Quebrado";
// Not the phone field's placeholder, so a picture cannot mistake one for the other.
const TELEFONE = "(11) 97777-1234";
const RECADO = "falar com a filha, só à tarde";
const DIGITADO = "ligar depois das 14h";

const metrica = (key, label, value, unit) => ({ key, label, value, unit });
const pesagem = (dia, peso, gordura) => ({
  id: `bioimpedancia-${dia.replaceAll("-", "")}T100000`,
  kind: "bioimpedance",
  measuredAt: `${dia}T10:00:00`,
  note: null,
  source: "Tanita BC-601, slot 1",
  metrics: [metrica("peso", "Peso", peso, "kg"), metrica("gordura", "Gordura corporal", gordura, "%")],
  details: [],
});

// Maria: three weighings, the first day as reference, a plan and her contact.
// Paulo: a folder whose history file is not JSON.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  mkdirSync(join(pacientes, MARIA), { recursive: true });
  writeFileSync(
    join(pacientes, MARIA, "historico-quorlane.json"),
    JSON.stringify({
      version: 1,
      reference: "2025-06-02",
      followUpMonths: 6,
      plans: { "2026-03-10": "Meia de compressão 20-30 mmHg." },
      contact: { phone: TELEFONE, note: RECADO },
      records: [pesagem("2026-03-10", 70.0, 28.0), pesagem("2025-12-01", 71.0, 29.0), pesagem("2025-06-02", 72.5, 30.0)],
    }),
  );
  mkdirSync(join(pacientes, PAULO), { recursive: true });
  writeFileSync(join(pacientes, PAULO, "historico-quorlane.json"), '{ "version": 1, "records": [ {');
  writeFileSync(
    join(dados, "preferencias.json"),
    JSON.stringify({
      patientsFolder: pacientes,
      reportHeader: { clinician: "Dra. Helena Prado", credential: "CRM-SP 123456", clinic: "Clínica Prado", address: "", contact: "" },
    }),
  );
}

// Everything of a patient the history section can show, as it stands.
const VISTO_NO_HISTORICO = `
  const painel = (t) => [...document.querySelectorAll(".painel")].find((p) => p.querySelector(".painel-cabecalho h2")?.textContent === t);
  const texto = document.querySelector(".conteudo").textContent;
  return {
    titulo: document.querySelector(".colunas-empilhadas > .painel:last-child h2")?.textContent ?? null,
    registros: document.querySelectorAll("article.registro").length,
    remover: [...document.querySelectorAll("button")].filter((b) => b.textContent === "Remover").length,
    contato: [...document.querySelectorAll(".contato-do-paciente input")].map((i) => i.value),
    evolucao: Boolean(painel("Evolução")),
    comparacao: Boolean(painel("Comparar consultas")),
    folha: Boolean(painel("Ficha de acompanhamento")) || document.querySelector("article.laudo") !== null,
    imprimir: [...document.querySelectorAll("button")].some((b) => b.textContent.startsWith("Imprimir")),
    daMaria: ["70,0", "72,5", "Maria", "97777", "filha"].filter((t) => texto.includes(t)),
    avisos: [...document.querySelectorAll(".conteudo .avisos")].map((p) => p.textContent),
  };`;

// None of Maria's answers: `contato` is what the contact fields hold, only
// ever what was typed on this screen and not stored.
const nadaDaMaria = (visto, contato = ["", ""]) => {
  assert.equal(visto.titulo, `Consultas de ${PAULO}`);
  assert.deepEqual(
    { ...visto, titulo: undefined, avisos: undefined },
    {
      titulo: undefined,
      avisos: undefined,
      registros: 0,
      remover: 0,
      contato,
      evolucao: false,
      comparacao: false,
      folha: false,
      imprimir: false,
      daMaria: [],
    },
  );
};

// A picture of the window with the caret in the name field and its
// suggestions closed: WebKit takes the picture at its next paint, and an
// idle page with nothing focused may not paint again.
async function capturar(sessao, arquivo) {
  await sessao.executar('document.querySelector(".paciente input").focus(); return true');
  await sessao.teclar("Escape");
  await guardarCaptura(sessao, arquivo);
}

describe("o nome trocado para um paciente de histórico ilegível", () => {
  const janela = janelaParaOsTestes({ agora: "2026-03-10T15:00:00", preparar: prepararPacientes });
  before(() => irParaSecao(janela.sessao, "Histórico"));

  const verHistorico = () => janela.sessao.executar(VISTO_NO_HISTORICO);
  const pergunta = () => textoDe(janela.sessao, ".troca-de-paciente p");
  // The guard's outcome without a question: the content area names the patient.
  const pacienteAceito = (nome) =>
    esperar(() =>
      janela.sessao.executar('return document.querySelector(".conteudo").dataset.paciente === arguments[0]', [nome]),
    );
  // The field set in one step, as a paste or a picked suggestion sets it.
  const mudarNome = (nome) => preencher(janela.sessao, ".paciente input", nome);

  // Maria's whole history on screen, as the tests start from it.
  async function mariaNaTela() {
    const visto = await esperar(async () => {
      const v = await verHistorico();
      return v.registros === 3 && v.contato[0] === TELEFONE && v.folha && v.evolucao && v.comparacao ? v : null;
    });
    assert.ok(visto, JSON.stringify(await verHistorico()));
    return visto;
  }

  test("pelo campo em branco: o telefone e o recado dele começam vazios, e nada dela fica", async () => {
    const { sessao } = janela;
    await mudarNome(MARIA);
    await mariaNaTela();
    await capturar(sessao, "troca-de-paciente-maria.png");

    await mudarNome("");
    assert.equal(await esperar(async () => (await verHistorico()).titulo === "Histórico"), true);
    await mudarNome(PAULO);
    // From the first render of his name on, and after his failed read.
    nadaDaMaria(await verHistorico());
    const avisos = await esperar(async () => {
      const v = await verHistorico();
      return v.avisos.length > 0 ? v.avisos : null;
    });
    assert.equal(avisos.length, 1, JSON.stringify(avisos));
    assert.match(avisos[0], new RegExp(`${PAULO}/historico-quorlane\\.json está ilegível: `));
    nadaDaMaria(await verHistorico());
    // The guard waits 2.5 s while the name field has focus; his fields are
    // empty, so it takes the new name without asking.
    assert.equal(await pacienteAceito(PAULO), true);
    assert.equal(await pergunta(), null);
    assert.equal(await textoDe(sessao, ".falta-hoje"), null);
    await capturar(sessao, "troca-de-paciente-em-branco.png");
  });

  test("num passo só, com “Manter”: nada dela sob o nome dele, e nada a imprimir", async () => {
    const { sessao, registro } = janela;
    // Back to Maria: her contact on screen makes the guard ask; it is the same screen, keep it.
    await mudarNome(MARIA);
    await mariaNaTela();
    const deVolta = await esperar(pergunta, 4000);
    if (deVolta) {
      assert.equal(deVolta.startsWith(`O nome mudou de ${PAULO} para ${MARIA},`), true, deVolta);
      await sessao.clicarNaPagina('[...document.querySelectorAll(".troca-de-paciente button")].find((b) => b.textContent.startsWith("Manter"))');
    }
    assert.equal(await esperar(async () => (await pergunta()) === null), true);

    // Typed here and not stored: a new message. It is what the question is
    // about; her stored phone and message are not.
    await preencher(sessao, '.contato-do-paciente input[placeholder^="falar"]', DIGITADO);
    await mudarNome(PAULO);
    // Before any answer, behind the question, the section shows nothing of hers.
    nadaDaMaria(await verHistorico(), ["", DIGITADO]);
    // With the caret in the name field the question waits; it comes once the
    // focus leaves the field.
    await janela.sessao.executar("document.activeElement.blur(); return true");
    const texto = await esperar(pergunta, 6000);
    assert.ok(texto, "a pergunta não apareceu");
    assert.equal(texto.startsWith(`O nome mudou de ${MARIA} para ${PAULO}, e a tela ainda tem dados preenchidos.`), true, texto);

    // A later change of the field is what the question names; back to his name, it names him again.
    await mudarNome("Carla Nova");
    assert.equal(await esperar(async () => (await pergunta())?.startsWith(`O nome mudou de ${MARIA} para Carla Nova,`)), true);
    await mudarNome(PAULO);
    assert.equal(await esperar(async () => (await pergunta())?.startsWith(`O nome mudou de ${MARIA} para ${PAULO},`)), true);
    await capturar(sessao, "troca-de-paciente-pergunta.png");
    await sessao.clicarNaPagina(
      '[...document.querySelectorAll(".troca-de-paciente button")].find((b) => b.textContent.startsWith("Manter"))',
    );
    assert.equal(await esperar(async () => (await pergunta()) === null), true);

    await esperar(async () => (await verHistorico()).avisos.length > 0);
    const visto = await verHistorico();
    nadaDaMaria(visto, ["", DIGITADO]);
    assert.match(visto.avisos[0], /está ilegível: /);
    assert.equal(await sessao.executar('return document.querySelector(".paciente input").value'), PAULO);
    await capturar(sessao, "troca-de-paciente-historico.png");

    // The print shortcut finds no document of his.
    const antes = linhasDoRegistro(registro).length;
    await sessao.teclar("p", { ctrl: true });
    assert.equal(await esperar(() => textoDe(sessao, ".recado")), "Esta seção não tem laudo para imprimir.");

    // The consultation report: his error alone, no report, no document buttons.
    await irParaSecao(sessao, "Laudo da consulta");
    const avisoDoLaudo = await esperar(() => textoDe(sessao, ".conteudo .avisos"));
    assert.match(avisoDoLaudo ?? "", /está ilegível: /);
    const laudo = await sessao.executar(
      `return {
         laudo: document.querySelector(".laudo") !== null,
         conduta: document.querySelector(".conduta") !== null,
         botoes: [...document.querySelectorAll(".conteudo button")].map((b) => b.textContent),
         daMaria: ["Meia de compressão", "70,0", "Maria"].filter((t) => document.querySelector(".conteudo").textContent.includes(t)),
       };`,
    );
    assert.deepEqual(laudo, { laudo: false, conduta: false, botoes: [], daMaria: [] });
    await sessao.teclar("p", { ctrl: true });
    assert.equal(await esperar(() => textoDe(sessao, ".recado")), "Esta seção não tem laudo para imprimir.");
    nadaImpresso(registro, antes);
    await capturar(sessao, "troca-de-paciente-laudo.png");
  });

  test("de volta à Maria, a folha dela sai com os valores dela e o nome dela", async () => {
    const { sessao, registro } = janela;
    await irParaSecao(sessao, "Histórico");
    await mudarNome(MARIA);
    const deVolta = await esperar(pergunta, 4000);
    if (deVolta) await sessao.clicarNaPagina('[...document.querySelectorAll(".troca-de-paciente button")].find((b) => b.textContent.startsWith("Manter"))');
    await mariaNaTela();
    const botao = '[...document.querySelectorAll("button")].find((b) => b.textContent === "Imprimir folha" && !b.disabled)';
    const { paginas } = await guardarImpressao(sessao, registro, "historico-folha-maria", () => sessao.clicarNaPagina(botao));
    const papel = paginas.join("\n");
    for (const esperado of ["Ficha de acompanhamento", MARIA, "02/06/25", "01/12/25", "10/03/26", "72,5", "70,0"])
      assert.ok(papel.includes(esperado), `${esperado} não está na folha:\n${papel}`);
    assert.ok(!papel.includes(PAULO));
    assert.deepEqual(await textosDe(sessao, ".troca-de-paciente"), []);
  });
  test("no laudo da consulta, a troca num passo tira o laudo dela antes de qualquer resposta", async () => {
    const { sessao, registro } = janela;
    await irParaSecao(sessao, "Laudo da consulta");
    await sessao.esperarElemento(".laudo .secao-laudo", 15000);
    assert.equal(await textoDe(sessao, ".laudo .identificacao dd"), MARIA);
    const antes = linhasDoRegistro(registro).length;
    await mudarNome(PAULO);
    const vistoNoLaudo = () =>
      sessao.executar(
        `return {
           laudo: document.querySelector(".laudo") !== null,
           conduta: document.querySelector(".conduta") !== null,
           conferencia: document.querySelector(".conferencia") !== null,
           botoes: [...document.querySelectorAll(".conteudo button")].map((b) => b.textContent),
         };`,
      );
    const nada = { laudo: false, conduta: false, conferencia: false, botoes: [] };
    assert.deepEqual(await vistoNoLaudo(), nada);
    assert.match((await esperar(() => textoDe(sessao, ".conteudo .avisos"))) ?? "", /está ilegível: /);
    assert.deepEqual(await vistoNoLaudo(), nada);
    // Her stored plan was on screen, not typed here: nothing is left for the question.
    assert.equal(await pacienteAceito(PAULO), true);
    assert.equal(await pergunta(), null);
    await sessao.teclar("p", { ctrl: true });
    assert.equal(await esperar(() => textoDe(sessao, ".recado")), "Esta seção não tem laudo para imprimir.");
    nadaImpresso(registro, antes);
  });
});
