// End-to-end: a weighing of another person is never stored for a patient
// without a word, and never turns her sex. The card's newest weighing is a
// man's that the card flags (his slot changes sex): for Nina, who has no
// weighing stored, "Guardar no histórico" asks first (nobody picked it for
// her, nothing of hers confirms it, and the card flags it), and once stored over
// the question her header's sex stays unknown. A man weighed alone in slot
// 4 at Rosa's height (160,5 cm against her stored 160 cm, a woman's): the
// identity check doubts him for her on another sex, storing asks, and she
// stays "Feminino".
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/pesagem_de_outro_sexo.test.mjs
import assert from "node:assert/strict";
import { appendFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { esperarVisto, vigiarTextos } from "./exam_window.mjs";
import { janelaComOCartao, pastaComRegistros, PESAGEM_GUARDADA_DE_MULHER } from "./scale_card_window.mjs";
import { guardarCaptura, irParaSecao, preencher, textoDe, textosDe } from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const NINA = "Nina Prado";
const ROSA = "Rosa Lima";

// The man of slot 3 weighed again, after every other weighing on the card,
// and a man weighed once in slot 4, at her height.
const DO_HOMEM =
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"04/05/2025",Ti,"10:00:00",Bt,0,GE,1,AG,29,Hm,172.0,AL,3,Wk,84.0,MI,28.4,FW,22.0,CS,00\r\n';
const NA_ALTURA_DELA =
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"03/01/2025",Ti,"08:00:00",Bt,0,GE,1,AG,50,Hm,160.5,AL,2,Wk,70.0,MI,27.2,FW,24.0,CS,00\r\n';
function mudarCartao(cartao) {
  const dados = join(cartao, "TANITA", "GRAPHV1", "DATA");
  appendFileSync(join(dados, "DATA3.CSV"), DO_HOMEM);
  writeFileSync(join(dados, "DATA4.CSV"), NA_ALTURA_DELA);
}

// Rosa's weighing of a year ago, as stored: a woman of 160 cm.
function prepararPacientes(dados) {
  pastaComRegistros(dados, NINA, []);
  pastaComRegistros(dados, ROSA, [PESAGEM_GUARDADA_DE_MULHER]);
}

const sexo = (sessao) => sessao.executar('return document.querySelector(".sexo input:checked")?.value ?? null');
const aceito = (sessao) => sessao.executar('return document.querySelector(".conteudo").dataset.paciente');
async function trocarONome(sessao, nome) {
  await preencher(sessao, ".paciente input", nome);
  await sessao.executar("document.activeElement.blur(); return true");
  assert.equal(await esperar(async () => (await aceito(sessao)) === nome), true, `${nome} não foi aceito`);
}
const escolher = (sessao, inicio) =>
  sessao.clicarNaPagina(
    `[...document.querySelectorAll(".exames button")].find((b) => b.textContent.startsWith(${JSON.stringify(inicio)}))`,
  );
const clicarEm = (sessao, css, texto) =>
  sessao.clicarNaPagina(`[...document.querySelectorAll(${JSON.stringify(css)})].find((b) => b.textContent === ${JSON.stringify(texto)})`);
const guardar = (sessao) => clicarEm(sessao, ".tanita .acoes button", "Guardar no histórico");
const pesagensDe = async (sessao, nome) =>
  (await sessao.invocar("ler_historico", { nome })).valor.records
    .filter((r) => r.measurement)
    .map((r) => [r.measuredAt, r.measurement.sex]);
const pergunta = (sessao) => textosDe(sessao, ".pergunta h2, .pergunta p, .pergunta button");
const semPergunta = (sessao) => esperar(() => sessao.executar('return document.querySelector(".pergunta") === null'));

describe("a pesagem de outra pessoa, de outro sexo", () => {
  const janela = janelaComOCartao(prepararPacientes, [], mudarCartao);

  test("a Nina, sem pesagem, e o homem mais novo do cartão: guardar pergunta, e o sexo dela não muda", async () => {
    const { sessao } = janela;
    await sessao.esperarElemento(".tanita .laudo h1", 15000);
    await trocarONome(sessao, NINA);
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), "05/04/2025 10:00conferir84 kg");
    assert.equal(await sexo(sessao), null);
    const marca = await sessao.executar('return document.querySelector(".exames button.ativa .etiqueta").title');

    await vigiarTextos(sessao, ".tanita .acoes .nota");
    await guardar(sessao);
    await sessao.esperarElemento(".pergunta");
    assert.deepEqual(await pergunta(sessao), [
      "Guardar esta pesagem mesmo assim?",
      "Confira o paciente: a pesagem não foi escolhida no cartão nesta consulta, e não há pesagem guardada nem sexo " +
        `escolhido no topo com que conferi-la; o cartão marca esta pesagem: ${marca}. Se for outra pessoa, guardar ` +
        `esta pesagem no histórico de ${NINA} misturaria os prontuários.`,
      "Escolha no cartão a pesagem de quem está na consulta, ou corrija o nome no topo, antes de guardar.",
      `Guardar em ${NINA}`,
      "Cancelar",
    ]);
    await guardarCaptura(sessao, "outro-sexo-pergunta-da-marca.png");
    await clicarEm(sessao, ".pergunta button", "Cancelar");
    assert.equal(await semPergunta(sessao), true);
    assert.deepEqual(await pesagensDe(sessao, NINA), []);

    await guardar(sessao);
    await clicarEm(sessao, ".pergunta button", `Guardar em ${NINA}`);
    await esperarVisto(sessao, "Guardado no histórico.");
    assert.deepEqual(await pesagensDe(sessao, NINA), [["2025-04-05T10:00:00", "male"]]);
    // The history is read again after every store: it says nothing of her.
    await irParaSecao(sessao, "Fita métrica");
    await sessao.invocar("ler_historico", { nome: NINA });
    assert.equal(await sexo(sessao), null);
    await irParaSecao(sessao, "Bioimpedância");
    assert.equal(await sexo(sessao), null);
  });

  test("o homem da altura da Rosa: a conferência duvida pelo sexo, guardar pergunta, e ela continua Feminino", async () => {
    const { sessao } = janela;
    await trocarONome(sessao, ROSA);
    assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
    await sessao.esperarElemento(".tanita .laudo h1", 15000);
    await escolher(sessao, "01/03/2025 08:00");
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), "01/03/2025 08:0070 kg");
    const detalhe =
      "a pesagem é de sexo masculino e as consultas guardadas são de sexo feminino (consulta de 10/01/2025)";
    assert.equal(
      await esperar(() => textoDe(sessao, ".laudo-area > p.avisos")),
      `Confira o paciente: ${detalhe}. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.`,
    );
    assert.equal(await sexo(sessao), "female");
    // Her suggestions closed, for the picture.
    await sessao.executar('document.querySelector(".paciente input").focus(); return true');
    await sessao.teclar("Escape");
    await sessao.executar("document.activeElement.blur(); return true");
    await guardarCaptura(sessao, "outro-sexo-na-altura-dela.png");

    await vigiarTextos(sessao, ".tanita .acoes .nota");
    await guardar(sessao);
    await sessao.esperarElemento(".pergunta");
    assert.deepEqual((await pergunta(sessao)).slice(0, 2), [
      "Guardar esta pesagem mesmo assim?",
      `Confira o paciente: ${detalhe}. Se for outra pessoa, guardar esta pesagem no histórico de ${ROSA} misturaria os prontuários.`,
    ]);
    await clicarEm(sessao, ".pergunta button", `Guardar em ${ROSA}`);
    await esperarVisto(sessao, "Guardado no histórico.");
    assert.deepEqual(await pesagensDe(sessao, ROSA), [
      ["2025-03-01T08:00:00", "male"],
      ["2025-01-10T09:00:00", "female"],
    ]);
    await sessao.invocar("ler_historico", { nome: ROSA });
    assert.equal(await sexo(sessao), "female");
  });
});
