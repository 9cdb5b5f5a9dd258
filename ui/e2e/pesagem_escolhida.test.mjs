// End-to-end: the weighing shown in Bioimpedância never crosses to another
// patient. The card opens on its newest weighing; Maria's pick comes back
// when she comes back to the section; a change of the name to Ana outside
// the section asks first (the pick is work done for Maria), and after
// "Limpar tudo" the card's newest weighing is the one stored for Ana; the
// card taken out and put back (also with a newer weighing) opens on its
// newest, which is nobody's pick: storing it for Ana asks first. A pick made
// with the name blank while Ana stands accepted is hers: the name typed next
// asks, naming the pick, and "Manter" leaves it on the screen without making
// it the next one's; "Manter" over a corrected name keeps it on the screen.
// The header's sex follows only the weighings the clinician picks that the
// card does not flag, never the card's own pick nor the pick brought back on
// coming to the section.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/pesagem_escolhida.test.mjs
import assert from "node:assert/strict";
import { appendFileSync, cpSync, rmSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { esperarVisto, vigiarTextos } from "./exam_window.mjs";
import { CARTAO_DE_EXEMPLO, janelaComOCartao } from "./scale_card_window.mjs";
import { escolherPaciente, guardarCaptura, irParaSecao, preencher, textoDe } from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const MARIA = "Maria Souza";
const ANA = "Ana Lima";
// The card's newest weighing.
const MAIS_NOVA = "20/03/2025 09:3078,4 kg";
// Maria's weighing of a year before, and the man's of slot 3.
const DELA = "15/03/2024 14:0580 kg";
const DO_HOMEM = "10/01/2025 00:00conferir84,6 kg";
// A weighing of slot 3's woman, newer than every other, as the scale adds it.
const NOVA = "05/04/2025 10:0077 kg";
// The doubt of a weighing nobody picked for a patient with nothing to agree with.
const NAO_CONFIRMADA =
  "a pesagem não foi escolhida no cartão nesta consulta, e não há pesagem guardada nem sexo escolhido no topo com que conferi-la";
const LINHA_NOVA =
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"04/05/2025",Ti,"10:00:00",Bt,0,GE,2,AG,31,Hm,158.0,AL,1,Wk,77.0,MI,30.8,FW,35.0,CS,00\r\n';

const janela = janelaComOCartao();

const sexo = (sessao) => sessao.executar('return document.querySelector(".sexo input:checked")?.value ?? null');
const escolhida = (sessao) => textoDe(sessao, ".exames button.ativa");
const dataDoLaudo = (sessao) => textoDe(sessao, ".tanita .laudo .identificacao dd:nth-of-type(2)");
const escolher = (sessao, inicio) =>
  sessao.clicarNaPagina(
    `[...document.querySelectorAll(".exames button")].find((b) => b.textContent.startsWith(${JSON.stringify(inicio)}))`,
  );
// Waits until the section shows this weighing chosen and its report.
async function mostrando(sessao, pesagem) {
  await sessao.esperarElemento(".tanita .laudo h1", 15000);
  const ok = await esperar(
    async () => (await escolhida(sessao)) === pesagem && (await dataDoLaudo(sessao)) === pesagem.slice(0, 16),
  );
  assert.ok(ok, `esperava ${pesagem}; mostra ${await escolhida(sessao)} (laudo de ${await dataDoLaudo(sessao)})`);
}
// The whole name in the patient field at once, as a pasted name.
async function trocarONome(sessao, nome) {
  await preencher(sessao, ".paciente input", nome);
  await sessao.executar("document.activeElement.blur(); return true");
}
// The card watcher's events the page has heard, by the number of cards.
const ouvirCartoes = (sessao) =>
  sessao.executar(
    `window.__cartoes = [];
     window.__ponte.escutar("cartoes-alterados", (lista) => window.__cartoes.push(lista.length));
     return true;`,
  );
const ouvido = (sessao, n) =>
  esperar(() => sessao.executar("return window.__cartoes.includes(arguments[0])", [n]), 15000);
const semPergunta = async (sessao) =>
  assert.equal(await sessao.executar('return document.querySelector(".troca-de-paciente") === null'), true);

test("a escolha da Maria volta com ela; ao voltar, o sexo do cabeçalho não é tocado", async () => {
  const { sessao } = janela;
  await escolherPaciente(sessao, MARIA);
  // The card opens on its newest weighing; that pick is nobody's, and
  // nothing of Maria says her sex.
  await mostrando(sessao, MAIS_NOVA);
  assert.equal(await esperar(() => sessao.executar('return document.querySelector(".conteudo").dataset.paciente === arguments[0]', [MARIA])), true);
  assert.equal(await sexo(sessao), null);
  // A weighing the clinician picks sets it, unless the card flags it: the
  // man's of slot 3 (the slot changes sex) may be anyone's.
  await escolher(sessao, "10/01/2025 00:00");
  await mostrando(sessao, DO_HOMEM);
  await escolher(sessao, "15/03/2024 14:05");
  await mostrando(sessao, DELA);
  assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
  await escolher(sessao, "10/01/2025 00:00");
  await mostrando(sessao, DO_HOMEM);
  assert.equal(await sexo(sessao), "female");
  await escolher(sessao, "15/03/2024 14:05");
  await mostrando(sessao, DELA);

  // Elsewhere the clinician sets the sex by hand; coming back brings her
  // pick and leaves the sex as set.
  await irParaSecao(sessao, "IMC");
  await sessao.executar('document.querySelector(".sexo input[value=male]").click(); return true');
  await irParaSecao(sessao, "Bioimpedância");
  await mostrando(sessao, DELA);
  // A late evaluation would switch it now: the report has answered already.
  assert.equal(await sexo(sessao), "male");
  await sessao.executar('document.querySelector(".sexo input[value=female]").click(); return true');
  await sessao.executar("document.activeElement.blur(); return true");
  await guardarCaptura(sessao, "pesagem-escolhida-de-volta.png");
});

test("o nome trocado para Ana fora da seção pergunta; Limpar tudo, e a mais nova do cartão se guarda para a Ana", async () => {
  const { sessao } = janela;
  await irParaSecao(sessao, "IMC");
  await trocarONome(sessao, ANA);
  // Maria's pick, not stored, is work done for her: the guard asks, naming it.
  assert.equal(
    await esperar(() => textoDe(sessao, ".troca-de-paciente p")),
    `O nome mudou de ${MARIA} para ${ANA}, e Bioimpedância ainda mostra a pesagem de 15/03/2024 14:05 do slot 1 escolhida para ${MARIA} e não guardada. Se for de ${MARIA}, guardá-la agora iria para a pasta de ${ANA}.`,
  );
  await sessao.clicarNaPagina('[...document.querySelectorAll(".troca-de-paciente button")].find((b) => b.textContent === "Limpar tudo")');
  assert.equal(await esperar(() => sessao.executar('return document.querySelector(".conteudo").dataset.paciente === arguments[0]', [ANA])), true);
  await irParaSecao(sessao, "Bioimpedância");
  await mostrando(sessao, MAIS_NOVA);
  assert.equal(await sexo(sessao), null);

  // Nobody picked it for her, nothing of hers confirms it, and it was on
  // the screen for Maria: storing it for Ana asks first.
  await vigiarTextos(sessao, ".tanita .acoes .nota");
  await sessao.clicarNaPagina('[...document.querySelectorAll(".tanita .acoes button")].find((b) => b.textContent === "Guardar no histórico")');
  assert.equal(
    await esperar(() => textoDe(sessao, ".pergunta p")),
    `Confira o paciente: ${NAO_CONFIRMADA}; esta pesagem já estava na tela para ${MARIA}. Se for outra pessoa, ` +
      `guardar esta pesagem no histórico de ${ANA} misturaria os prontuários.`,
  );
  await sessao.clicarNaPagina(`[...document.querySelectorAll(".pergunta button")].find((b) => b.textContent === "Guardar em ${ANA}")`);
  await esperarVisto(sessao, "Guardado no histórico.");
  await semPergunta(sessao);
  const dela = await sessao.invocar("ler_historico", { nome: ANA });
  assert.deepEqual(
    dela.valor.records.map((r) => [r.kind, r.measuredAt, r.details]),
    [["bioimpedance", "2025-03-20T09:30:00", [{ label: "Conferência do paciente", value: "guardada apesar da dúvida" }]]],
  );
  assert.equal(await sexo(sessao), null);
  const daMaria = await sessao.invocar("ler_historico", { nome: MARIA });
  assert.deepEqual(daMaria.valor.records, []);
  await guardarCaptura(sessao, "pesagem-escolhida-outra-paciente.png");
});

test("o cartão tirado e posto de volta, igual ou com uma pesagem nova: a pesagem mais nova", async () => {
  const { sessao, midia } = janela;
  const cartao = join(midia, "sdb");
  await ouvirCartoes(sessao);
  for (const [comNova, ultima] of [
    [false, MAIS_NOVA],
    [true, NOVA],
  ]) {
    await escolher(sessao, "15/03/2024 14:05");
    await mostrando(sessao, DELA);
    await irParaSecao(sessao, "IMC");
    rmSync(join(cartao, "TANITA"), { recursive: true, force: true });
    assert.ok(await ouvido(sessao, 0), "a saída do cartão não chegou à página");
    await sessao.executar("window.__cartoes.length = 0; return true");
    cpSync(CARTAO_DE_EXEMPLO, cartao, { recursive: true });
    if (comNova) appendFileSync(join(cartao, "TANITA", "GRAPHV1", "DATA", "DATA3.CSV"), LINHA_NOVA);
    assert.ok(await ouvido(sessao, 1), "a volta do cartão não chegou à página");
    await irParaSecao(sessao, "Bioimpedância");
    await mostrando(sessao, ultima);
  }
  await guardarCaptura(sessao, "pesagem-escolhida-cartao-de-volta.png");
});

test("escolhida com o nome em branco e a Ana aceita, a troca pergunta pela pesagem; Manter a deixa na tela, e ela volta com o nome", async () => {
  const { sessao } = janela;
  await trocarONome(sessao, "");
  await escolher(sessao, "15/03/2024 14:05");
  await mostrando(sessao, DELA);
  assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
  await escolherPaciente(sessao, MARIA);
  await sessao.executar("document.activeElement.blur(); return true");
  assert.equal(
    await esperar(() => textoDe(sessao, ".troca-de-paciente p")),
    `O nome mudou de ${ANA} para ${MARIA}, e Bioimpedância ainda mostra a pesagem de 15/03/2024 14:05 do slot 1 escolhida para ${ANA} e não guardada. Se for de ${ANA}, guardá-la agora iria para a pasta de ${MARIA}.`,
  );
  await sessao.clicarNaPagina(
    '[...document.querySelectorAll(".troca-de-paciente button")].find((b) => b.textContent === "Manter a pesagem na tela")',
  );
  await mostrando(sessao, DELA);
  // It stays on the screen, and is no pick of Maria's.
  assert.equal(
    await esperar(() => textoDe(sessao, ".laudo-area > p.avisos")),
    `Confira o paciente: ${NAO_CONFIRMADA}; esta pesagem já estava na tela para ${ANA}. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.`,
  );
  assert.equal(await textoDe(sessao, ".tanita .laudo .identificacao dd:nth-of-type(1)"), MARIA);
  await irParaSecao(sessao, "Fita métrica");
  await irParaSecao(sessao, "Bioimpedância");
  await mostrando(sessao, DELA);
  await semPergunta(sessao);
  await guardarCaptura(sessao, "pesagem-escolhida-antes-do-nome.png");
});

test("Manter, depois de corrigir o nome com uma nota digitada, guarda a pesagem escolhida", async () => {
  const { sessao } = janela;
  await trocarONome(sessao, MARIA);
  await escolher(sessao, "20/03/2025 09:30");
  await mostrando(sessao, MAIS_NOVA);
  // A note typed in Prontuário, then the name corrected to what the guard
  // takes for another patient: it asks, and the answer is "Manter".
  await irParaSecao(sessao, "Prontuário");
  await sessao.esperarElemento(".painel textarea", 15000);
  await preencher(sessao, ".painel textarea", "Dor nas pernas ao fim do dia.");
  await trocarONome(sessao, "Maria Souza Lima");
  await sessao.clicarNaPagina(
    '[...document.querySelectorAll(".troca-de-paciente button")].find((b) => b.textContent.startsWith("Manter"))',
  );
  assert.equal(
    await esperar(() => sessao.executar('return document.querySelector(".conteudo").dataset.paciente === "Maria Souza Lima"')),
    true,
  );
  assert.equal(await sessao.executar('return document.querySelector(".painel textarea").value'), "Dor nas pernas ao fim do dia.");
  await irParaSecao(sessao, "Bioimpedância");
  await mostrando(sessao, MAIS_NOVA);
  await semPergunta(sessao);
  await guardarCaptura(sessao, "pesagem-escolhida-manter.png");
});
