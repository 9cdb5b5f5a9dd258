// End-to-end: the return the patient handout prints, seen and set beside the
// plan in "Laudo da consulta". Ana's plan says "Retorno em 3 meses" and she
// has no interval of her own, while the clinic's is 6 months: the handout
// counts the plan's 3 months, as the section says. Set to 6 months there,
// the two disagree: the page says so under the plan and asks before the
// handout is made; set to 3, they agree again. Made from the tab of an
// earlier consultation whose return has already passed, it counts from the
// day it is made, never a day gone. A plan written in weeks, days, as a span
// or with no return prints that return, never the clinic's 6 months; one the
// program cannot read is said under the plan and asked about first. So does
// each wording clinicians write (controle, seguimento, acompanhamento, nova
// avaliação, "Ret.", "3m", a day, quinzenal, semanal, "1 mês e meio", "3
// (três) meses", a number written out), and a discharge prints no day and
// says so plainly.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/handout_return.test.mjs
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { before, describe, test } from "node:test";

import { guardarPdfFeito } from "./printed_sheets.mjs";
import {
  clicarNoBotao,
  clicarQuandoHabilitado,
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  preencher,
  preencherOAchado,
  textoDe,
} from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const PACIENTE = "Ana Ribeiro";
const PLANO = "Meia de compressão 20-30 mmHg todos os dias. Retorno em 3 meses.";

const fita = (dia, cintura) => ({
  id: `fita-${dia.replaceAll("-", "")}T100000`,
  kind: "tape",
  measuredAt: `${dia}T10:00:00`,
  note: null,
  source: null,
  metrics: [{ key: "cintura", label: "Cintura", value: cintura, unit: "cm" }],
  details: [],
});

// Two consultations, 21/09/2026 and today (24/12/2026), each with its plan;
// no interval of her own, and the clinic's of 6 months.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  mkdirSync(join(pacientes, PACIENTE), { recursive: true });
  writeFileSync(
    join(pacientes, PACIENTE, "historico-quorlane.json"),
    JSON.stringify({
      version: 1,
      plans: { "2026-09-21": "Drenagem semanal.", "2026-12-24": PLANO },
      records: [fita("2026-12-24", 84), fita("2026-09-21", 86)],
    }),
  );
  writeFileSync(
    join(dados, "preferencias.json"),
    JSON.stringify({
      patientsFolder: pacientes,
      followUpMonths: 6,
      reportHeader: { clinician: "Dra. Helena Prado", credential: "CRM-SP 123456", clinic: "Clínica Prado", address: "", contact: "" },
    }),
  );
}

describe("o retorno da folha da paciente, ao lado da conduta", () => {
  const janela = janelaParaOsTestes({ agora: "2026-12-24T11:00:00", preparar: prepararPacientes, paciente: PACIENTE });
  before(() => irParaSecao(janela.sessao, "Laudo da consulta"));

  const pasta = () => join(janela.dados, "Pacientes", PACIENTE);
  const retorno = () =>
    janela.sessao.executar(
      `const s = document.querySelector(".retorno-da-folha select");
       return s && { escolhido: s.selectedOptions[0].textContent, nota: document.querySelector(".retorno-da-folha .nota")?.textContent ?? null };`,
    );
  const naFolha = (linha) => `Na folha da paciente: “${linha}”`;
  // Makes the handout of the tab shown and answers its text, its pages drawn
  // (`pergunta`: its button was pressed already, and its question answered).
  async function folha(arquivo, nome, { pergunta = false } = {}) {
    const caminho = join(pasta(), arquivo);
    if (!pergunta) assert.equal(await clicarNoBotao(janela.sessao, "Folha da paciente"), true);
    assert.equal(await esperar(() => textoDe(janela.sessao, ".painel > .nota")), `Laudo salvo em ${caminho}`);
    return guardarPdfFeito(caminho, nome).texto;
  }

  test("hoje: sem retorno combinado, a folha sai com os 3 meses da conduta; combinado outro, a página diz e pergunta", async () => {
    const { sessao } = janela;
    await sessao.esperarElemento(".retorno-da-folha select", 15000);
    const daConduta = "Voltar em 24/03/2027 — 3 meses a partir de hoje.";
    assert.deepEqual(await retorno(), { escolhido: "como na conduta (3 meses)", nota: naFolha(daConduta) });
    assert.equal(await sessao.executar('return document.querySelector(".conduta textarea").value'), PLANO);
    assert.equal(await textoDe(sessao, ".retorno-que-discorda"), null);
    await sessao.executar("document.activeElement.blur(); return true");
    await guardarCaptura(sessao, "folha-retorno-da-conduta.png");
    let papel = await folha("Orientacoes 2026-12-24.pdf", "folha-retorno-da-conduta");
    assert.ok(papel.includes(PLANO), papel);
    assert.ok(papel.includes(`Seu retorno ${daConduta}`), papel);

    // Six months set for her: the page says the two disagree, and asks.
    await preencherOAchado(sessao, 'document.querySelector(".retorno-da-folha select")', "6");
    assert.equal(await esperar(() => textoDe(sessao, ".conduta > p.nota")), "Intervalo de reavaliação guardado.");
    const discorda =
      "A conduta fala em retorno em 3 meses, mas o retorno combinado é de 6 meses, e a folha sai com 6 meses. " +
      "Mude o “Retorno combinado” ou a conduta para que digam o mesmo.";
    assert.equal(await esperar(() => textoDe(sessao, ".retorno-que-discorda")), discorda);
    const seis = "Voltar em 24/06/2027 — 6 meses a partir de hoje.";
    assert.deepEqual(await retorno(), { escolhido: "6 meses", nota: naFolha(seis) });
    await sessao.executar("document.activeElement.blur(); return true");
    await guardarCaptura(sessao, "folha-retorno-discorda.png");
    const arquivo = join(pasta(), "Orientacoes 2026-12-24.pdf");
    rmSync(arquivo);
    assert.equal(await clicarNoBotao(sessao, "Folha da paciente"), true);
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Fazer a folha com outro retorno que o da conduta?");
    assert.equal(await textoDe(sessao, ".pergunta p"), discorda);
    assert.equal(await textoDe(sessao, ".pergunta p.nota"), naFolha(seis));
    await guardarCaptura(sessao, "folha-retorno-pergunta.png");
    assert.equal(await clicarNoBotao(sessao, "Cancelar"), true);
    assert.equal(await esperar(() => sessao.executar('return document.querySelector(".pergunta") === null')), true);
    assert.equal(existsSync(arquivo), false);
    assert.equal(await clicarNoBotao(sessao, "Folha da paciente"), true);
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Fazer a folha com outro retorno que o da conduta?");
    assert.equal(await clicarNoBotao(sessao, "Fazer a folha assim"), true);
    assert.equal(await esperar(() => existsSync(arquivo)), true);
    papel = await folha("Orientacoes 2026-12-24.pdf", "folha-retorno-seis-meses", { pergunta: true });
    assert.ok(papel.includes(`Seu retorno ${seis}`), papel);

    // Three months set: they agree, nothing is said, nothing asked.
    await preencherOAchado(sessao, 'document.querySelector(".retorno-da-folha select")', "3");
    assert.deepEqual(
      await esperar(async () => {
        const r = await retorno();
        return r?.escolhido === "3 meses" ? r : null;
      }),
      { escolhido: "3 meses", nota: naFolha(daConduta) },
    );
    assert.equal(await textoDe(sessao, ".retorno-que-discorda"), null);
    assert.equal(JSON.parse(readFileSync(join(pasta(), "historico-quorlane.json"), "utf8")).followUpMonths, 3);

    // Histórico shows the same interval.
    await irParaSecao(sessao, "Histórico");
    assert.equal(
      await esperar(() => sessao.executar('return document.querySelector(".linha-retorno select")?.value ?? null')),
      "3",
    );
    await irParaSecao(sessao, "Laudo da consulta");
  });

  test("a folha da consulta de 21/09/2026, feita hoje, volta a contar de hoje: nunca uma data que já passou", async () => {
    const { sessao } = janela;
    await sessao.esperarElemento(".retorno-da-folha select", 15000);
    assert.equal(await clicarNoBotao(sessao, "21/09/2026"), true);
    assert.equal(await esperar(() => sessao.executar('return document.querySelector(".conduta textarea").value === "Drenagem semanal."')), true);
    // 21/09 + 3 months is 21/12, three days ago.
    const linha = "Voltar em 24/03/2027 — 3 meses a partir de hoje.";
    assert.deepEqual(await retorno(), { escolhido: "3 meses", nota: naFolha(linha) });
    await guardarCaptura(sessao, "folha-retorno-dia-anterior.png");
    const papel = await folha("Orientacoes 2026-09-21.pdf", "folha-retorno-dia-anterior");
    assert.ok(papel.includes(`Seu retorno ${linha}`), papel);
    assert.ok(!papel.includes("21/12/2026"), papel);
    assert.ok(papel.includes(`${PACIENTE} · 21/09/2026`), papel);
  });

  test("a conduta em semanas, dias, faixa ou sem retorno sai na folha como escrita; a que o app não lê, a página diz e pergunta", async () => {
    const { sessao } = janela;
    await sessao.esperarElemento(".retorno-da-folha select", 15000);
    assert.equal(await clicarNoBotao(sessao, "24/12/2026"), true);
    // No return set for her: the plan decides.
    await preencherOAchado(sessao, 'document.querySelector(".retorno-da-folha select")', "");
    const semIntervalo = () => (JSON.parse(readFileSync(join(pasta(), "historico-quorlane.json"), "utf8")).followUpMonths ?? null) === null;
    assert.equal(await esperar(semIntervalo), true);
    const arquivo = join(pasta(), "Orientacoes 2026-12-24.pdf");
    const opcao = () => sessao.executar('return document.querySelector(".retorno-da-folha select").selectedOptions[0].textContent');
    const planos = [
      ["Retornar em 8 semanas.", "8 semanas", "Voltar em 18/02/2027 — 8 semanas a partir de hoje.", "semanas"],
      ["Retorno em 90 dias.", "90 dias", "Voltar em 24/03/2027 — 90 dias a partir de hoje.", "dias"],
      ["Retorno em 3 a 4 meses.", "3 a 4 meses", "Voltar entre 24/03/2027 e 24/04/2027 — 3 a 4 meses a partir de hoje.", "faixa"],
      ["Drenagem semanal. Voltar em 15 dias.", "15 dias", "Voltar em 08/01/2027 — 15 dias a partir de hoje.", "quinze-dias"],
      ["Sem necessidade de retorno.", "sem necessidade de retorno", "Sem necessidade de retorno.", "sem-retorno"],
    ];
    for (const [plano, prazo, linha, nome] of planos) {
      await preencher(sessao, ".conduta textarea", plano);
      assert.equal(await clicarQuandoHabilitado(sessao, "Guardar conduta"), true);
      assert.equal(await esperar(async () => (await opcao()) === `como na conduta (${prazo})`), true, `${plano}: ${await opcao()}`);
      assert.deepEqual(await retorno(), { escolhido: `como na conduta (${prazo})`, nota: naFolha(linha) });
      assert.equal(await textoDe(sessao, ".retorno-que-discorda"), null);
      assert.equal(await textoDe(sessao, ".retorno-nao-lido"), null);
      rmSync(arquivo, { force: true });
      assert.equal(await clicarQuandoHabilitado(sessao, "Folha da paciente"), true);
      assert.equal(await esperar(() => existsSync(arquivo)), true, plano);
      assert.equal(await textoDe(sessao, ".pergunta"), null, "perguntou sem motivo");
      const papel = guardarPdfFeito(arquivo, `folha-retorno-${nome}`).texto;
      assert.ok(papel.includes(`O que combinamos hoje ${plano}`), papel);
      assert.ok(papel.includes(`Seu retorno ${linha}`), papel);
      // Never the clinic's six months under a plan that says otherwise.
      assert.ok(!papel.includes("6 meses"), papel);
      assert.equal(papel.includes("O que trazer na próxima consulta"), nome !== "sem-retorno", papel);
      assert.equal(papel.includes("procure atendimento antes do retorno"), nome !== "sem-retorno", papel);
    }
    await sessao.executar("document.activeElement.blur(); return true");
    await guardarCaptura(sessao, "folha-retorno-sem-retorno.png");

    // A return the program cannot read: said under the plan, and asked.
    const plano = "Meia de compressão. Retorno após os exames.";
    await preencher(sessao, ".conduta textarea", plano);
    assert.equal(await clicarQuandoHabilitado(sessao, "Guardar conduta"), true);
    const naoLido =
      "O app não consegue ler o retorno que a conduta escreve (“Retorno após os exames”): a folha sai com 6 meses, " +
      "o retorno das configurações. Escolha o “Retorno combinado” ou escreva na conduta, por exemplo, “Retorno em 3 meses”.";
    assert.equal(await esperar(() => textoDe(sessao, ".retorno-nao-lido")), naoLido);
    const seis = "Voltar em 24/06/2027 — 6 meses a partir de hoje.";
    assert.deepEqual(await retorno(), { escolhido: "como nas configurações (6 meses)", nota: naFolha(seis) });
    await sessao.executar("document.activeElement.blur(); return true");
    await guardarCaptura(sessao, "folha-retorno-nao-lido.png");
    rmSync(arquivo, { force: true });
    assert.equal(await clicarQuandoHabilitado(sessao, "Folha da paciente"), true);
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Fazer a folha sem ler o retorno da conduta?");
    assert.equal(await textoDe(sessao, ".pergunta p"), naoLido);
    assert.equal(await textoDe(sessao, ".pergunta p.nota"), naFolha(seis));
    await guardarCaptura(sessao, "folha-retorno-nao-lido-pergunta.png");
    assert.equal(await clicarNoBotao(sessao, "Cancelar"), true);
    assert.equal(await esperar(() => sessao.executar('return document.querySelector(".pergunta") === null')), true);
    assert.equal(existsSync(arquivo), false);
    assert.equal(await clicarQuandoHabilitado(sessao, "Folha da paciente"), true);
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Fazer a folha sem ler o retorno da conduta?");
    assert.equal(await clicarNoBotao(sessao, "Fazer a folha assim"), true);
    assert.equal(await esperar(() => existsSync(arquivo)), true);
    const papel = guardarPdfFeito(arquivo, "folha-retorno-nao-lido").texto;
    assert.ok(papel.includes(`Seu retorno ${seis}`), papel);
  });

  test("cada palavra de retorno dos clínicos sai na folha como a conduta a escreve; a alta diz que não há retorno", async () => {
    const { sessao } = janela;
    await sessao.esperarElemento(".retorno-da-folha select", 15000);
    assert.equal(await clicarNoBotao(sessao, "24/12/2026"), true);
    const arquivo = join(pasta(), "Orientacoes 2026-12-24.pdf");
    const opcao = () => sessao.executar('return document.querySelector(".retorno-da-folha select").selectedOptions[0].textContent');
    const ALTA = "Alta do acompanhamento: não há retorno marcado.";
    // [plan, what the select says, the "Seu retorno" line, the print's name]
    const planos = [
      ["Meia de compressão. Controle em 3 meses.", "3 meses", "Voltar em 24/03/2027 — 3 meses a partir de hoje.", "controle"],
      ["Seguimento em 4 meses.", "4 meses", "Voltar em 24/04/2027 — 4 meses a partir de hoje.", "seguimento"],
      ["Acompanhamento em 2 meses.", "2 meses", "Voltar em 24/02/2027 — 2 meses a partir de hoje.", "acompanhamento"],
      ["Nova avaliação em 3 meses.", "3 meses", "Voltar em 24/03/2027 — 3 meses a partir de hoje.", "nova-avaliacao"],
      ["Ret. 3 meses", "3 meses", "Voltar em 24/03/2027 — 3 meses a partir de hoje.", "ret"],
      ["Retorno 3m", "3 meses", "Voltar em 24/03/2027 — 3 meses a partir de hoje.", "tres-m"],
      ["Retorno dia 15/03/2027.", "15/03/2027", "Voltar em 15/03/2027.", "dia"],
      ["Retorno em 15/03/2027", "15/03/2027", "Voltar em 15/03/2027.", "em-data"],
      ["Retorno quinzenal.", "15 dias", "Voltar em 08/01/2027 — 15 dias a partir de hoje.", "quinzenal"],
      ["Retorno semanal.", "1 semana", "Voltar em 31/12/2026 — 1 semana a partir de hoje.", "semanal"],
      ["Retorno em 1 mês e meio.", "1 mês e meio", "Voltar em 08/02/2027 — 1 mês e meio a partir de hoje.", "mes-e-meio"],
      ["Retorno em 3 (três) meses.", "3 meses", "Voltar em 24/03/2027 — 3 meses a partir de hoje.", "tres-entre-parenteses"],
      ["Retorno em quatro meses.", "4 meses", "Voltar em 24/04/2027 — 4 meses a partir de hoje.", "por-extenso"],
      ["Alta do acompanhamento.", "alta do acompanhamento", ALTA, "alta-do-acompanhamento"],
      ["Melhora importante. Alta.", "alta do acompanhamento", ALTA, "alta"],
    ];
    for (const [plano, prazo, linha, nome] of planos) {
      await preencher(sessao, ".conduta textarea", plano);
      assert.equal(await clicarQuandoHabilitado(sessao, "Guardar conduta"), true);
      assert.equal(await esperar(async () => (await opcao()) === `como na conduta (${prazo})`), true, `${plano}: ${await opcao()}`);
      assert.deepEqual(await retorno(), { escolhido: `como na conduta (${prazo})`, nota: naFolha(linha) }, plano);
      assert.equal(await textoDe(sessao, ".retorno-que-discorda"), null, plano);
      assert.equal(await textoDe(sessao, ".retorno-nao-lido"), null, plano);
      rmSync(arquivo, { force: true });
      assert.equal(await clicarQuandoHabilitado(sessao, "Folha da paciente"), true);
      assert.equal(await esperar(() => existsSync(arquivo)), true, plano);
      assert.equal(await textoDe(sessao, ".pergunta"), null, `perguntou sem motivo: ${plano}`);
      const papel = guardarPdfFeito(arquivo, `folha-palavra-${nome}`).texto;
      assert.ok(papel.includes(`O que combinamos hoje ${plano}`), papel);
      assert.ok(papel.includes(`Seu retorno ${linha}`), papel);
      assert.ok(!papel.includes("6 meses"), papel);
      const alta = linha === ALTA;
      // Discharged: nothing to bring, and no return to seek care before.
      assert.equal(papel.includes("O que trazer na próxima consulta"), !alta, papel);
      assert.equal(papel.includes("procure atendimento antes do retorno"), !alta, papel);
      if (alta) assert.ok(papel.includes("procure atendimento."), papel);
    }
    await sessao.executar("document.activeElement.blur(); return true");
    await guardarCaptura(sessao, "folha-retorno-alta.png");

    // Times the program cannot count: said under the plan, and asked.
    const naoLidos = [
      ["Controle após os exames.", "Controle após os exames"],
      ["Retorno em 1 semana e meia.", "Retorno em 1 semana e meia"],
      ["Retorno dia 15/03/2026.", "Retorno dia 15/03/2026"],
    ];
    for (const [plano, trecho] of naoLidos) {
      await preencher(sessao, ".conduta textarea", plano);
      assert.equal(await clicarQuandoHabilitado(sessao, "Guardar conduta"), true);
      const naoLido =
        `O app não consegue ler o retorno que a conduta escreve (“${trecho}”): a folha sai com 6 meses, ` +
        "o retorno das configurações. Escolha o “Retorno combinado” ou escreva na conduta, por exemplo, “Retorno em 3 meses”.";
      assert.equal(await esperar(async () => (await textoDe(sessao, ".retorno-nao-lido")) === naoLido), true, plano);
      rmSync(arquivo, { force: true });
      assert.equal(await clicarQuandoHabilitado(sessao, "Folha da paciente"), true);
      assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Fazer a folha sem ler o retorno da conduta?", plano);
      assert.equal(await textoDe(sessao, ".pergunta p"), naoLido);
      if (trecho.includes("2026")) await guardarCaptura(sessao, "folha-retorno-data-passada-pergunta.png");
      assert.equal(await clicarNoBotao(sessao, "Cancelar"), true);
      assert.equal(await esperar(() => sessao.executar('return document.querySelector(".pergunta") === null')), true);
      assert.equal(existsSync(arquivo), false, plano);
    }
  });
});
