// End-to-end, with names typed and keys pressed on the X server: a weighing
// is hers only by her own evidence. At her first visit, with "Feminino"
// chosen at the top, another woman's weighing as the card's newest (a woman
// of 67, 155 cm, never shown to anyone) asks before each of the six actions:
// the sex chosen agrees with every woman's weighing, so it proves nothing;
// picked on the card for her, it is hers and is stored with no question and
// no doubt detail. Rosa's own weighing, agreeing with her stored history, is
// asked about by none of the six actions although Bia had it on the screen
// before her (nothing typed, picked or stored for Bia), and is stored with
// no doubt detail; it then asks for Bia (stored for Rosa), and another
// weighing Bia picked for herself still asks when Rosa is accepted over it.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/weighing_her_own_evidence.test.mjs
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { before, describe, test } from "node:test";

import { pastaComRegistros, PESAGEM_GUARDADA_DE_MULHER } from "./scale_card_window.mjs";
import { guardarCaptura, textoDe } from "./section_session.mjs";
import {
  aceito,
  botaoDaPergunta,
  botaoDaSecao,
  cadaAcaoPergunta,
  digitarONome,
  feitos,
  janelaComOTeclado,
  pergunta,
  pesagemDoCartao,
  pesagensGuardadas,
  resolvidos,
  semPergunta,
  sexo,
} from "./weighing_actions.mjs";
import { esperar } from "./webdriver.mjs";

const NINA = "Nina Prado";
const ROSA = "Rosa Lima";
const BIA = "Bia Campos";

// A woman of 67, 155 cm, weighed in slot 4 after every other weighing on the card.
const DA_SENHORA_NO_SLOT_4 =
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"05/04/2025",Ti,"10:00:00",Bt,0,GE,2,AG,67,Hm,155.0,AL,2,Wk,61.0,MI,25.4,FW,36.0,CS,00\r\n';
const DA_SENHORA = "04/05/2025 10:0061 kg";
const SO_O_SEXO =
  "a pesagem não foi escolhida no cartão nesta consulta, e não há pesagem guardada com que conferi-la (o sexo escolhido no topo, Feminino, não diz de quem é)";

// Two weighings of Rosa in slot 2, after every other weighing on the card:
// a woman of 160 cm and 41 years, as her stored weighing of January says.
const DA_ROSA_NO_SLOT_2 =
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"05/10/2025",Ti,"08:00:00",Bt,0,GE,2,AG,41,Hm,160.0,AL,2,Wk,62.4,MI,24.4,FW,31.0,CS,00\r\n' +
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"06/10/2025",Ti,"08:00:00",Bt,0,GE,2,AG,41,Hm,160.0,AL,2,Wk,62.0,MI,24.2,FW,30.8,CS,00\r\n';
const DE_MAIO = "10/05/2025 08:00";
const DE_JUNHO = "10/06/2025 08:00";

// Every question of the sections that ever opens, in order.
const VIGIAR_PERGUNTAS = `
  window.__perguntas = [];
  new MutationObserver(() => {
    const t = document.querySelector(".pergunta p")?.textContent;
    if (t && window.__perguntas.at(-1) !== t) window.__perguntas.push(t);
  }).observe(document.body, { childList: true, subtree: true });
  return true;`;

describe("a primeira consulta dela, com Feminino escolhido, e a pesagem mais nova do cartão de outra mulher", () => {
  const janela = janelaComOTeclado(
    () => {},
    (cartao) => writeFileSync(join(cartao, "TANITA", "GRAPHV1", "DATA", "DATA4.CSV"), DA_SENHORA_NO_SLOT_4),
  );

  test("cada uma das seis ações pergunta; escolhida no cartão para ela, guarda sem pergunta e sem dúvida", async () => {
    const { sessao, x } = janela;
    await digitarONome(sessao, x, NINA);
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), DA_SENHORA);
    await x.clicarAVista('document.querySelector(".sexo input[value=female]")');
    assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
    assert.equal(
      await esperar(async () => {
        const t = await textoDe(sessao, ".laudo-area > p.avisos");
        return t?.includes("Feminino") ? t : null;
      }),
      `Confira o paciente: ${SO_O_SEXO}. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.`,
    );
    await guardarCaptura(sessao, "pesagem-feminino-nao-basta.png");
    await cadaAcaoPergunta(janela, x, NINA, SO_O_SEXO, "pesagem-feminino-nao-basta-mostrar.png");

    // Picked on the card for her: hers, stored with no question and no doubt.
    await sessao.executar(VIGIAR_PERGUNTAS);
    await x.clicarAVista(pesagemDoCartao("04/05/2025 10:00"));
    assert.equal(
      await esperar(() => sessao.executar('return document.querySelector(".laudo-area > p.avisos") === null')),
      true,
    );
    await x.clicarAVista(botaoDaSecao("Guardar no histórico"));
    assert.equal(await esperar(async () => (await pesagensGuardadas(sessao, NINA)).length === 1), true);
    assert.deepEqual(await pesagensGuardadas(sessao, NINA), [["2025-05-04T10:00:00", "female", ""]]);
    assert.deepEqual(await sessao.executar("return window.__perguntas"), []);
    assert.equal(await sexo(sessao), "female");
    await guardarCaptura(sessao, "pesagem-escolhida-para-ela-guardada.png");
  });
});

const prepararRosa = (dados) => {
  pastaComRegistros(dados, ROSA, [PESAGEM_GUARDADA_DE_MULHER]);
  pastaComRegistros(dados, BIA, []);
};

describe("a pesagem dela, que o histórico dela confirma, depois de outra paciente com ela na tela", () => {
  const janela = janelaComOTeclado(prepararRosa, (cartao) =>
    writeFileSync(join(cartao, "TANITA", "GRAPHV1", "DATA", "DATA2.CSV"), DA_ROSA_NO_SLOT_2),
  );
  before(() => janela.sessao.executar(VIGIAR_PERGUNTAS));

  test("nenhuma das seis ações pergunta, e ela se guarda sem a marca de dúvida", async () => {
    const { sessao, x } = janela;
    // Bia first: the card opens on its newest weighing, Rosa's of June, on
    // the screen for Bia; nothing typed, picked or stored for her.
    await digitarONome(sessao, x, BIA);
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), `${DE_JUNHO}62 kg`);
    await digitarONome(sessao, x, ROSA);
    assert.equal(await sessao.executar('return document.querySelector(".troca-de-paciente") === null'), true);
    assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);

    const antes = await resolvidos(feitos(janela, ROSA));
    const esperarFeito = async (acao, mudou) => {
      assert.equal(await esperar(async () => mudou(await resolvidos(feitos(janela, ROSA)))), true, acao);
      assert.deepEqual(await sessao.executar("return window.__perguntas"), [], acao);
    };
    await x.clicarAVista(botaoDaSecao("Guardar no histórico"));
    await esperarFeito("guardar", (f) => f.guardadas.length === 2);
    // Stored as hers: no doubt detail, and her sex still read from her weighings.
    assert.deepEqual(await pesagensGuardadas(sessao, ROSA), [
      ["2025-06-10T08:00:00", "female", ""],
      ["2025-01-10T09:00:00", "female", ""],
    ]);
    await x.clicarAVista(botaoDaSecao("Imprimir ou salvar PDF"));
    await esperarFeito("imprimir", (f) => f.impressoes === antes.impressoes + 1);
    await x.teclar("ctrl+p");
    await esperarFeito("ctrl+p", (f) => f.impressoes === antes.impressoes + 2);
    await x.clicarAVista(botaoDaSecao("Copiar para planilha"));
    await esperarFeito("copiar", (f) => f.copias === antes.copias + 1);
    await x.clicarAVista(botaoDaSecao("Copiar com cabeçalho"));
    await esperarFeito("copiar com cabeçalho", (f) => f.copias === antes.copias + 2);
    await x.clicarAVista(botaoDaSecao("Mostrar à paciente"));
    await esperarFeito("mostrar", (f) => f.tela);
    await x.teclar("Escape");
    assert.equal(await esperar(() => sessao.executar('return document.querySelector(".cortina.tela-cheia") === null')), true);
    assert.equal(await sessao.executar('return document.querySelector(".laudo-area > p.avisos") === null'), true);
    await guardarCaptura(sessao, "pesagem-dela-sem-duvida.png");
    assert.equal(await aceito(sessao), ROSA);
  });

  test("guardada para a Rosa, pergunta para a Bia; outra que a Bia escolheu para si pergunta para a Rosa", async () => {
    const { sessao, x } = janela;
    await digitarONome(sessao, x, BIA);
    await x.clicarAVista(botaoDaSecao("Guardar no histórico"));
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Guardar esta pesagem mesmo assim?");
    assert.equal(
      (await pergunta(sessao))[1],
      `Confira o paciente: esta pesagem já está no histórico de ${ROSA}; esta pesagem já estava na tela para ${ROSA}. ` +
        `Se for outra pessoa, guardar esta pesagem no histórico de ${BIA} misturaria os prontuários.`,
    );
    await x.clicarAVista(botaoDaPergunta("Cancelar"));
    assert.equal(await semPergunta(sessao), true);

    // May's weighing picked by Bia for herself, and not stored: Rosa typed
    // over it asks, and "Manter a pesagem na tela" leaves it there.
    await x.clicarAVista(pesagemDoCartao(DE_MAIO));
    assert.equal(await esperar(async () => (await textoDe(sessao, ".exames button.ativa"))?.startsWith(DE_MAIO)), true);
    await x.teclar("ctrl+k");
    await x.teclar("ctrl+a");
    await x.digitar(ROSA);
    await x.teclar("Return");
    assert.equal(
      await esperar(() => textoDe(sessao, ".troca-de-paciente p")),
      `O nome mudou de ${BIA} para ${ROSA}, e Bioimpedância ainda mostra a pesagem de ${DE_MAIO} do slot 2 escolhida para ${BIA} e não guardada. Se for de ${BIA}, guardá-la agora iria para a pasta de ${ROSA}.`,
    );
    await x.clicar('[...document.querySelectorAll(".troca-de-paciente button")].find((b) => b.textContent === "Manter a pesagem na tela")');
    assert.equal(await esperar(async () => (await aceito(sessao)) === ROSA), true);
    // Her history agrees with it, yet it was picked for Bia: it asks.
    const duvida = `esta pesagem já estava na tela para ${BIA}`;
    assert.equal(
      await esperar(() => textoDe(sessao, ".laudo-area > p.avisos")),
      `Confira o paciente: ${duvida}. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.`,
    );
    await x.clicarAVista(botaoDaSecao("Guardar no histórico"));
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Guardar esta pesagem mesmo assim?");
    assert.match((await pergunta(sessao))[1], new RegExp(`^Confira o paciente: ${duvida}\\.`));
    await guardarCaptura(sessao, "pesagem-escolhida-para-outra-pergunta.png");
    await x.teclar("Escape");
    assert.equal(await semPergunta(sessao), true);
    assert.equal((await pesagensGuardadas(sessao, ROSA)).length, 2);
  });
});
