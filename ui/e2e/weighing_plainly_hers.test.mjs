// End-to-end, with names typed and keys pressed on the X server: a weighing
// goes under a patient's name only when it is plainly hers. A man weighed in
// a slot of his own is the card's newest weighing, with no flag of the card:
// for the first-visit woman typed after him, storing it, printing it (the
// button and Ctrl+P), both copies and "Mostrar à paciente" each ask first,
// saying why (nobody picked it for her, nothing of hers confirms it, it was
// on the screen for him), and Cancelar does nothing; stored over the
// question it is marked so, and her sex stays unknown, at her next
// acceptance too. Her name typed and Ctrl+P at once asks the same. With
// "Feminino" chosen for her, every action asks on the sex, and she stays
// Feminino. Two weighings of a man stored for Rosa over
// the question never outvote her own at her next acceptance.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/weighing_plainly_hers.test.mjs
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { guardarImpressao } from "./printed_sheets.mjs";
import { pastaComRegistros, PESAGEM_GUARDADA_DE_MULHER } from "./scale_card_window.mjs";
import { guardarCaptura, irParaSecao, textoDe } from "./section_session.mjs";
import {
  aceito,
  botaoDaPergunta,
  botaoDaSecao,
  cadaAcaoPergunta,
  digitarONome,
  janelaComOTeclado,
  pergunta,
  pesagemDoCartao,
  pesagensGuardadas,
  semPergunta,
  sexo,
} from "./weighing_actions.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";

const ROBERTO = "Roberto Alves";
const NINA = "Nina Prado";
const OLGA = "Olga Meireles";
const ROSA = "Rosa Lima";
const BIA = "Bia Campos";

// A man weighed in slot 4, his own, after every other weighing on the card.
const DO_HOMEM_NO_SLOT_4 =
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"05/04/2025",Ti,"10:00:00",Bt,0,GE,1,AG,52,Hm,178.0,AL,2,Wk,92.0,MI,29.0,FW,24.0,CS,00\r\n';
const DELE = "04/05/2025 10:0092 kg";
const comOHomem = (cartao) => writeFileSync(join(cartao, "TANITA", "GRAPHV1", "DATA", "DATA4.CSV"), DO_HOMEM_NO_SLOT_4);

const NAO_CONFIRMADA =
  "a pesagem não foi escolhida no cartão nesta consulta, e não há pesagem guardada nem sexo escolhido no topo com que conferi-la";
const SEXO_DO_TOPO = "a pesagem é de sexo masculino e o sexo escolhido no topo é Feminino";

describe("a primeira consulta dela depois de um homem pesado num slot só dele, sem sexo escolhido", () => {
  const janela = janelaComOTeclado(() => {}, comOHomem);

  test("guardar, imprimir, Ctrl+P, as duas cópias e Mostrar à paciente perguntam; o sexo dela não muda", async () => {
    const { sessao, x } = janela;
    // Roberto, the patient before: the card opens on his weighing.
    await digitarONome(sessao, x, ROBERTO);
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), DELE);
    assert.equal(await sessao.executar("return document.querySelector('.exames button.ativa .etiqueta') === null"), true);

    // Nina, at her first visit: nothing typed, nothing picked, she is
    // taken at once, and his weighing is still on the screen.
    await digitarONome(sessao, x, NINA);
    assert.equal(await sessao.executar('return document.querySelector(".troca-de-paciente") === null'), true);
    assert.equal(await textoDe(sessao, ".exames button.ativa"), DELE);
    const duvida = `${NAO_CONFIRMADA}; esta pesagem já estava na tela para ${ROBERTO}`;
    assert.equal(
      await esperar(() => textoDe(sessao, ".laudo-area > p.avisos")),
      `Confira o paciente: ${duvida}. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.`,
    );
    assert.equal(await sexo(sessao), null);
    await guardarCaptura(sessao, "pesagem-dela-primeira-consulta.png");

    await cadaAcaoPergunta(janela, x, NINA, duvida, "pesagem-dela-pergunta-mostrar.png");
    assert.equal(await sexo(sessao), null);

    // Printed once answered, it prints once with her name.
    const impressao = await guardarImpressao(sessao, janela.registro, "tanita-pesagem-sem-confirmar", async () => {
      await x.teclar("ctrl+p");
      assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Imprimir esta pesagem mesmo assim?");
      await x.clicarAVista(botaoDaPergunta(`Imprimir para ${NINA}`));
    });
    assert.match(impressao.texto, new RegExp(`PACIENTE ${NINA}`));

    // Stored over the question: marked in her history, and her sex stays unknown.
    await x.clicarAVista(botaoDaSecao("Guardar no histórico"));
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Guardar esta pesagem mesmo assim?");
    await guardarCaptura(sessao, "pesagem-dela-pergunta-guardar.png");
    await x.clicarAVista(botaoDaPergunta(`Guardar em ${NINA}`));
    assert.equal(await esperar(async () => (await pesagensGuardadas(sessao, NINA)).length === 1), true);
    assert.deepEqual(await pesagensGuardadas(sessao, NINA), [["2025-05-04T10:00:00", "male", "guardada apesar da dúvida"]]);
    await irParaSecao(sessao, "Histórico");
    assert.equal(await esperar(() => textoDe(sessao, "article.registro .etiqueta.atencao")), "guardada com dúvida");
    await sessao.executar('document.querySelector("article.registro").scrollIntoView({ block: "center" }); return true');
    await guardarCaptura(sessao, "pesagem-dela-historico-com-duvida.png");
    assert.equal(await sexo(sessao), null);

    // Her next acceptance (another patient, then her again): still unknown.
    await digitarONome(sessao, x, BIA);
    await digitarONome(sessao, x, NINA);
    await irParaSecao(sessao, "Bioimpedância");
    await sessao.esperarElemento(".tanita .laudo h1", 15000);
    assert.equal(await sexo(sessao), null);
    // Filed for her now, his weighing says so to the next patient.
    await digitarONome(sessao, x, OLGA);
    assert.match(await esperar(() => textoDe(sessao, ".laudo-area > p.avisos")), new RegExp(`já está no histórico de ${NINA}`));
  });
});

describe("a primeira consulta dela depois do homem, com Feminino escolhido", () => {
  const janela = janelaComOTeclado(() => {}, comOHomem);

  test("cada ação pergunta pelo sexo, e ela continua Feminino, também depois de guardada", async () => {
    const { sessao, x } = janela;
    // Her name typed and Ctrl+P at once: the name is settled first, and the
    // print asks about the weighing for her.
    await x.teclar("ctrl+k");
    await x.digitar(NINA);
    await x.teclar("ctrl+p");
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Imprimir esta pesagem mesmo assim?");
    assert.equal(await aceito(sessao), NINA);
    const [, texto, , botao] = await pergunta(sessao);
    assert.equal(texto.startsWith(`Confira o paciente: ${NAO_CONFIRMADA}.`), true, texto);
    assert.equal(botao, `Imprimir para ${NINA}`);
    await x.clicarAVista(botaoDaPergunta("Cancelar"));
    assert.equal(await semPergunta(sessao), true);
    assert.equal(linhasDoRegistro(janela.registro).filter((l) => l.startsWith("print ")).length, 0);
    await x.teclar("Escape");
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), DELE);
    await x.clicarAVista('document.querySelector(".sexo input[value=female]")');
    assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
    assert.equal(
      await esperar(async () => {
        const t = await textoDe(sessao, ".laudo-area > p.avisos");
        return t?.includes("Feminino") ? t : null;
      }),
      `Confira o paciente: ${SEXO_DO_TOPO}. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.`,
    );
    await guardarCaptura(sessao, "pesagem-dela-com-feminino.png");

    await cadaAcaoPergunta(janela, x, NINA, SEXO_DO_TOPO, "pesagem-dela-com-feminino-mostrar.png");
    // His weighing picked on the card for her: the sex chosen still doubts it, and stays.
    await x.clicarAVista(pesagemDoCartao("04/05/2025 10:00"));
    await x.clicarAVista(botaoDaSecao("Guardar no histórico"));
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Guardar esta pesagem mesmo assim?");
    assert.match((await pergunta(sessao))[1], new RegExp(`^Confira o paciente: ${SEXO_DO_TOPO}\\.`));
    await x.clicarAVista(botaoDaPergunta(`Guardar em ${NINA}`));
    assert.equal(await esperar(async () => (await pesagensGuardadas(sessao, NINA)).length === 1), true);
    assert.equal(await sexo(sessao), "female");
    await digitarONome(sessao, x, BIA);
    await digitarONome(sessao, x, NINA);
    await sessao.esperarElemento(".tanita .laudo h1", 15000);
    assert.equal(await sexo(sessao), null, "o homem guardado com dúvida não diz o sexo dela");
  });
});

// Rosa's weighing of a year ago, as stored: a woman of 160 cm, 41 years old.
const prepararRosa = (dados) => pastaComRegistros(dados, ROSA, [PESAGEM_GUARDADA_DE_MULHER]);
// Two weighings of a man in slot 4, at her height.
const DOIS_DO_HOMEM =
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"03/01/2025",Ti,"08:00:00",Bt,0,GE,1,AG,42,Hm,160.5,AL,2,Wk,70.0,MI,27.2,FW,24.0,CS,00\r\n' +
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"03/08/2025",Ti,"08:00:00",Bt,0,GE,1,AG,42,Hm,160.5,AL,2,Wk,70.4,MI,27.3,FW,24.1,CS,00\r\n';

describe("duas pesagens de um homem guardadas com dúvida para a Rosa", () => {
  const janela = janelaComOTeclado(prepararRosa, (cartao) =>
    writeFileSync(join(cartao, "TANITA", "GRAPHV1", "DATA", "DATA4.CSV"), DOIS_DO_HOMEM),
  );

  test("na aceitação seguinte dela, o sexo é o da pesagem dela", async () => {
    const { sessao, x } = janela;
    await digitarONome(sessao, x, ROSA);
    assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
    for (const [inicio, quando] of [
      ["01/03/2025 08:00", "2025-03-01T08:00:00"],
      ["08/03/2025 08:00", "2025-03-08T08:00:00"],
    ]) {
      await x.clicarAVista(pesagemDoCartao(inicio));
      assert.equal(await esperar(async () => (await textoDe(sessao, ".exames button.ativa"))?.startsWith(inicio)), true);
      await x.clicarAVista(botaoDaSecao("Guardar no histórico"));
      assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Guardar esta pesagem mesmo assim?");
      assert.match((await pergunta(sessao))[1], /^Confira o paciente: a pesagem é de sexo masculino e as consultas guardadas são de sexo feminino \(consulta de 10\/01\/2025\)/);
      await x.clicarAVista(botaoDaPergunta(`Guardar em ${ROSA}`));
      assert.equal(await esperar(async () => (await pesagensGuardadas(sessao, ROSA)).some(([t]) => t === quando)), true);
      assert.equal(await sexo(sessao), "female");
    }
    assert.deepEqual(await pesagensGuardadas(sessao, ROSA), [
      ["2025-03-08T08:00:00", "male", "guardada apesar da dúvida"],
      ["2025-03-01T08:00:00", "male", "guardada apesar da dúvida"],
      ["2025-01-10T09:00:00", "female", ""],
    ]);
    // Another patient, then Rosa again: her history is read anew for her sex.
    await digitarONome(sessao, x, BIA);
    assert.equal(await sexo(sessao), null);
    await digitarONome(sessao, x, ROSA);
    assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
    await sessao.esperarElemento(".tanita .laudo h1", 15000);
    assert.equal(await sexo(sessao), "female");
    await guardarCaptura(sessao, "pesagem-dela-duas-com-duvida.png");
  });
});
