// End-to-end, with names typed and keys pressed on the X server: the
// questions about a weighing say what the doubt is. A weighing picked on the
// card and not stored is what the change-of-patient question names, not
// "dados preenchidos"; "Manter" leaves it on the screen without making it
// the next patient's (storing it for her asks), and once it is no one's
// work the next change of patient asks nothing. A weighing the card flags
// only for its date (a row written day first that reads both ways) asks
// which day it was, each reading a button: the day chosen is stored, and
// the weighing is asked about no more, the card read again included.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/weighing_questions.test.mjs
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { before, describe, test } from "node:test";

import { janelaComOCartao } from "./scale_card_window.mjs";
import { guardarCaptura, irParaSecao, textoDe, textosDe } from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";
import { TecladoDoX } from "./x_keyboard.mjs";

const MARIA = "Maria Souza";
const ANA = "Ana Lima";
const BIA = "Bia Campos";
const LIA = "Lia Freitas";

// Slot 2: a row only day first can read (13 January), and one that reads
// both ways (12 January or 1 December), kept as the day beside the other.
const DIA_PRIMEIRO =
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"13/01/2025",Ti,"08:00:00",Bt,0,GE,2,AG,30,Hm,158.0,AL,2,Wk,60.0,MI,24.0,FW,30.0,CS,00\r\n' +
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"12/01/2025",Ti,"21:00:00",Bt,0,GE,2,AG,30,Hm,158.0,AL,2,Wk,60.4,MI,24.2,FW,30.1,CS,00\r\n';
const DUVIDA_DA_DATA =
  "a data 12/01/2025 tanto pode ser 12 de janeiro quanto 1º de dezembro de 2025, e este cartão tem datas com o dia " +
  "primeiro; a pesagem ficou em 12/01/2025, a leitura mais perto das pesagens ao lado";

const aceito = (sessao) => sessao.executar('return document.querySelector(".conteudo").dataset.paciente');
const pergunta = (sessao) => textosDe(sessao, ".pergunta h2, .pergunta p, .pergunta button");
const semPergunta = (sessao) => esperar(() => sessao.executar('return document.querySelector(".pergunta") === null'));
const botaoDaSecao = (texto) =>
  `[...document.querySelectorAll(".tanita .acoes button")].find((b) => b.textContent === ${JSON.stringify(texto)})`;
const botaoEm = (css, texto) =>
  `[...document.querySelectorAll(${JSON.stringify(css)})].find((b) => b.textContent === ${JSON.stringify(texto)})`;
const pesagemDoCartao = (inicio) =>
  `[...document.querySelectorAll(".exames button")].find((b) => b.textContent.startsWith(${JSON.stringify(inicio)}))`;

const pesagensGuardadas = async (sessao, nome) =>
  (await sessao.invocar("ler_historico", { nome })).valor.records.map((r) => [r.measuredAt, r.details.length]);

describe("as perguntas dizem qual é a dúvida", () => {
  const janela = janelaComOCartao(() => {}, [], (cartao) =>
    writeFileSync(join(cartao, "TANITA", "GRAPHV1", "DATA", "DATA2.CSV"), DIA_PRIMEIRO),
  );
  let x;
  before(async () => {
    await janela.sessao.esperarElemento(".tanita .laudo h1", 15000);
    // Every change-of-patient question that ever opens is counted.
    await janela.sessao.executar(`
      window.__trocas = [];
      new MutationObserver(() => {
        const t = document.querySelector(".troca-de-paciente p")?.textContent;
        if (t && window.__trocas.at(-1) !== t) window.__trocas.push(t);
      }).observe(document.body, { childList: true, subtree: true });
      return true;`);
    x = await TecladoDoX.abrir(janela.sessao);
  });
  const trocas = () => janela.sessao.executar("return window.__trocas");
  async function digitarONome(nome) {
    await x.teclar("ctrl+k");
    await x.teclar("ctrl+a");
    await x.digitar(nome);
    await x.teclar("Return");
  }
  const aceitoComo = (nome) => esperar(async () => (await aceito(janela.sessao)) === nome);

  test("a pesagem escolhida e não guardada é o que a troca nomeia; Manter não a dá à próxima; depois nada se pergunta", async () => {
    const { sessao } = janela;
    await digitarONome(MARIA);
    assert.equal(await aceitoComo(MARIA), true);
    await x.clicarAVista(pesagemDoCartao("15/03/2024 14:05"));
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), "15/03/2024 14:0580 kg");

    // Ana typed over her, the screen empty but for the pick.
    await digitarONome(ANA);
    const texto =
      `O nome mudou de ${MARIA} para ${ANA}, e Bioimpedância ainda mostra a pesagem de 15/03/2024 14:05 do slot 1 ` +
      `escolhida para ${MARIA} e não guardada. Se for de ${MARIA}, guardá-la agora iria para a pasta de ${ANA}.`;
    assert.equal(await esperar(() => textoDe(sessao, ".troca-de-paciente p")), texto);
    assert.deepEqual(await textosDe(sessao, ".troca-de-paciente button"), [
      `Voltar para ${MARIA}`,
      "Manter a pesagem na tela",
      "Limpar tudo",
    ]);
    assert.doesNotMatch(await textoDe(sessao, ".troca-de-paciente"), /dados preenchidos/);
    await guardarCaptura(sessao, "pesagem-escolhida-pergunta-da-troca.png");
    await x.clicarAVista(botaoEm(".troca-de-paciente button", "Manter a pesagem na tela"));
    assert.equal(await aceitoComo(ANA), true);

    // Still on the screen, not hers: storing it for Ana asks, naming Maria.
    assert.equal(await textoDe(sessao, ".exames button.ativa"), "15/03/2024 14:0580 kg");
    assert.match(await esperar(() => textoDe(sessao, ".laudo-area > p.avisos")), new RegExp(`já estava na tela para ${MARIA}`));
    await x.clicarAVista(botaoDaSecao("Guardar no histórico"));
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Guardar esta pesagem mesmo assim?");
    assert.match((await pergunta(sessao))[1], new RegExp(`esta pesagem já estava na tela para ${MARIA}`));
    await x.clicarAVista(botaoEm(".pergunta button", "Cancelar"));
    assert.equal(await semPergunta(sessao), true);
    assert.deepEqual(await pesagensGuardadas(sessao, ANA), []);

    // The pick is no one's work now: Bia is taken with no question.
    await digitarONome(BIA);
    assert.equal(await aceitoComo(BIA), true);
    assert.deepEqual(await trocas(), [texto]);
  });

  test("a data que se lê de dois jeitos pergunta pelo dia; o dia escolhido é o guardado", async () => {
    const { sessao } = janela;
    await digitarONome(LIA);
    assert.equal(await aceitoComo(LIA), true);
    await x.clicarAVista(pesagemDoCartao("12/01/2025 21:00"));
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), "12/01/2025 21:00conferir60,4 kg");
    // A doubt of the date is no doubt of the person: her sex follows her pick.
    assert.equal(
      await esperar(() => sessao.executar('return document.querySelector(".sexo input:checked")?.value === "female"')),
      true,
    );
    assert.equal(await textoDe(sessao, ".laudo-area > p.avisos"), null);

    await x.clicarAVista(botaoDaSecao("Guardar no histórico"));
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Qual é o dia desta pesagem?");
    assert.deepEqual(await pergunta(sessao), [
      "Qual é o dia desta pesagem?",
      `O cartão não deixa claro o dia desta pesagem: ${DUVIDA_DA_DATA}.`,
      "Confira o dia no visor da balança ou com quem se pesou: com o dia trocado, a pesagem iria para outra consulta do histórico. O dia escolhido vale para esta pesagem até o programa ser fechado.",
      "Guardar com 12/01/2025",
      "Guardar com 01/12/2025",
      "Cancelar",
    ]);
    await guardarCaptura(sessao, "pesagem-pergunta-do-dia.png");
    await x.clicarAVista(botaoEm(".pergunta button", "Cancelar"));
    assert.equal(await semPergunta(sessao), true);
    assert.deepEqual(await pesagensGuardadas(sessao, LIA), []);

    await x.clicarAVista(botaoDaSecao("Guardar no histórico"));
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Qual é o dia desta pesagem?");
    await x.clicarAVista(botaoEm(".pergunta button", "Guardar com 01/12/2025"));
    assert.equal(await esperar(async () => (await pesagensGuardadas(sessao, LIA)).length === 1), true);
    // Stored on the day chosen, with no mark of a doubt of the person.
    assert.deepEqual(await pesagensGuardadas(sessao, LIA), [["2025-12-01T21:00:00", 0]]);
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), "01/12/2025 21:0060,4 kg");
    assert.equal(await textoDe(sessao, ".tanita .laudo .identificacao dd:nth-of-type(2)"), "01/12/2025 21:00");

    // Settled: printing it asks nothing.
    const impressoes = () => linhasDoRegistro(janela.registro).filter((l) => l.startsWith("print ")).length;
    const antes = impressoes();
    await x.teclar("ctrl+p");
    assert.equal(await esperar(() => impressoes() > antes, 30000), true);
    assert.equal(await sessao.executar('return document.querySelector(".pergunta") === null'), true);
    await guardarCaptura(sessao, "pesagem-dia-escolhido.png");

    // Back in the section, the card read again keeps the day and the pick.
    await irParaSecao(sessao, "Histórico");
    await irParaSecao(sessao, "Bioimpedância");
    await sessao.esperarElemento(".tanita .laudo h1", 15000);
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), "01/12/2025 21:0060,4 kg");
    assert.equal((await textosDe(sessao, ".conferencias-do-cartao li")).some((t) => t.startsWith("Slot 2:")), false);
  });
});
