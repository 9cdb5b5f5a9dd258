// End-to-end: what comes out on paper, in the real window: the follow-up
// sheet of five visit days, the recall list, the chart (with a range that
// leaves every note out) and the consultation report. Every print is kept in
// build/artefatos as impressao-<section>-<what>.pdf and no page may be blank.
// Each print comes out on the sheet it asks for: the recall list and the
// report started 0, 100 and 400 ms after the landscape follow-up sheet are
// upright, and the sheet keeps its own content.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/printing.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { CABECALHO, conferirFimEColunasDoLaudo, guardarImpressao, guardarImpressoes, nadaImpresso } from "./printed_sheets.mjs";
import { guardarCaptura, irParaSecao, janelaParaOsTestes, preencher, textoDe } from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";

const PACIENTE = "Joana Tres";
const DIAS = ["2026-03-10", "2025-12-01", "2025-09-15", "2025-06-02", "2025-03-03"];

const metrica = (key, label, value, unit) => ({ key, label, value, unit });
const registro = (id, kind, measuredAt, metrics) => ({ id, kind, measuredAt, note: null, source: null, metrics, details: [] });

// Five visit days of one patient, and two patients overdue for the recall
// list, one of them with a phone and a message.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  const escrever = (nome, registros, resto = {}) => {
    mkdirSync(join(pacientes, nome), { recursive: true });
    writeFileSync(
      join(pacientes, nome, "historico-quorlane.json"),
      JSON.stringify({ version: 1, records: registros, ...resto }),
    );
  };
  escrever(
    PACIENTE,
    DIAS.flatMap((dia, i) => [
      registro(`bio-${dia}`, "bioimpedance", `${dia}T10:00:00`, [
        metrica("peso", "Peso", 70 + i, "kg"),
        metrica("gordura", "Gordura corporal", 28 + i, "%"),
      ]),
    ]),
  );
  escrever("Ana Lima", [registro("f1", "tape", "2025-06-01T10:00:00", [])], {
    contact: { phone: "(11) 98888-7777", note: "só à tarde, falar com a filha antes de marcar o retorno" },
  });
  escrever("Bruno Reis", [registro("f2", "tape", "2025-08-20T10:00:00", [])], {
    contact: { phone: "(11) 3333-4444", note: null },
  });
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes, reportHeader: CABECALHO }));
}

const clicarNoBotao = (sessao, texto) =>
  sessao.executar(
    `const b = [...document.querySelectorAll("button")].find((b) => b.textContent === arguments[0] && !b.disabled);
     b?.click();
     return Boolean(b);`,
    [texto],
  );

const existe = (sessao, css) => sessao.executar("return document.querySelector(arguments[0]) !== null", [css]);

describe("o que sai no papel", () => {
  const janela = janelaParaOsTestes({ agora: "2026-03-10T15:00:00", preparar: prepararPacientes, paciente: PACIENTE });

  test("a folha de acompanhamento de cinco consultas sai numa folha deitada, sem folhas em branco", async () => {
    const { sessao, registro: log } = janela;
    await irParaSecao(sessao, "Histórico");
    assert.ok(await esperar(async () => (await sessao.executar('return document.querySelectorAll("article.laudo thead th").length')) === 7, 20000));
    await sessao.executar('document.querySelector("article.laudo").scrollIntoView(); return true');
    await guardarCaptura(sessao, "tela-impressao-historico-folha.png");
    const folha = await guardarImpressao(sessao, log, "historico-folha", () => clicarNoBotao(sessao, "Imprimir folha"));
    assert.equal(folha.landscape, true);
    assert.ok(folha.tamanho[0] > folha.tamanho[1], `a folha devia sair deitada: ${folha.tamanho}`);
    assert.equal(folha.paginas.length, 1, folha.paginas.join("\n---\n"));
    for (const esperado of ["Ficha de acompanhamento", PACIENTE, "Peso", "03/03/25", "02/06/25", "15/09/25", "01/12/25", "10/03/26"])
      assert.ok(folha.texto.includes(esperado), `${esperado} não está na folha:\n${folha.texto}`);
    for (const fora of ["Consultas por folha", "Imprimir folha", "Buscar no histórico", "Juntar cadastros", "Atalhos"])
      assert.ok(!folha.texto.includes(fora), `${fora} não devia sair na folha`);
  });

  test("a lista de retornos sai numa folha, com cada telefone inteiro numa linha", async () => {
    const { sessao, registro: log } = janela;
    await irParaSecao(sessao, "Retornos");
    assert.ok(await esperar(() => existe(sessao, "article.laudo tbody tr"), 20000));
    await guardarCaptura(sessao, "tela-impressao-retornos-lista.png");
    const lista = await guardarImpressao(sessao, log, "retornos-lista", () => clicarNoBotao(sessao, "Imprimir a lista"));
    assert.equal(lista.landscape, false);
    assert.equal(lista.paginas.length, 1, lista.paginas.join("\n---\n"));
    // In reading layout a number split across two lines would lose its
    // second half from the line of its first.
    const linhas = lista.paginas[0].split("\n");
    for (const telefone of ["(11) 98888-7777", "(11) 3333-4444"])
      assert.ok(linhas.some((l) => l.includes(telefone)), `${telefone} partido na lista:\n${lista.paginas[0]}`);
    for (const fora of ["WhatsApp", "Ligar", "Quem chamar", "Imprimir a lista"])
      assert.ok(!lista.texto.includes(fora), `${fora} não devia sair na lista`);
  });

  test("o prontuário sai com as quebras de linha do texto; um período sem atendimento não se imprime", async () => {
    const { sessao, registro: log } = janela;
    for (const [dia, subjetivo] of [
      ["2026-03-10", "Dor nas pernas.\nPiora ao fim do dia.\nSem edema pela manhã."],
      ["2025-12-01", "Primeira consulta."],
    ]) {
      const r = await sessao.invocar("guardar_evolucao", {
        nome: PACIENTE,
        evolucao: { visitDate: dia, subjective: subjetivo, objective: "Peso 70,0 kg", assessment: "", plan: "Meia 20-30 mmHg\nRetorno em 6 meses", amends: null },
      });
      assert.ok(r.ok, JSON.stringify(r));
    }
    await irParaSecao(sessao, "Prontuário");
    assert.ok(await esperar(async () => (await sessao.executar('return document.querySelectorAll("section.evolucao").length')) === 2, 20000));

    // On screen: the three lines of the text are three lines.
    const naTela = await sessao.executar(
      `const p = [...document.querySelectorAll("section.evolucao p")].find((p) => p.textContent.startsWith("Subjetivo: Dor"));
       const alturaDaLinha = parseFloat(getComputedStyle(p).lineHeight);
       return [getComputedStyle(p).whiteSpace, Math.round(p.getBoundingClientRect().height / alturaDaLinha)];`,
    );
    assert.deepEqual(naTela, ["pre-wrap", 3]);
    await guardarCaptura(sessao, "tela-impressao-prontuario.png");

    const prontuario = await guardarImpressao(sessao, log, "prontuario-atendimentos", () =>
      clicarNoBotao(sessao, "Imprimir prontuário"),
    );
    const linhas = prontuario.paginas.join("\n").normalize("NFKC").split("\n").map((l) => l.trim());
    const i = linhas.findIndex((l) => l.endsWith("Subjetivo: Dor nas pernas."));
    assert.ok(i >= 0, prontuario.paginas.join("\n---\n"));
    assert.deepEqual(linhas.slice(i + 1, i + 3), ["Piora ao fim do dia.", "Sem edema pela manhã."]);
    assert.ok(linhas.some((l) => l.endsWith("Conduta: Meia 20-30 mmHg")) && linhas.includes("Retorno em 6 meses"));
    for (const esperado of ["Prontuário", "Clínica Exemplo", "Primeira consulta.", "Assinatura e carimbo"])
      assert.ok(prontuario.texto.includes(esperado), `falta no papel: ${esperado}`);
    for (const fora of ["Nova evolução", "Imprimir de", "Corrigir", "Copiar"])
      assert.ok(!prontuario.texto.includes(fora), `não devia estar no papel: ${fora}`);

    // A range that leaves both notes out: no document, no print button, and
    // the print shortcut prints nothing.
    await preencher(sessao, '.escolha-datas input[type="date"]', "2027-01-01");
    assert.ok(await esperar(async () => !(await existe(sessao, "article.laudo"))));
    assert.equal(await textoDe(sessao, ".painel .pendente"), "Nenhum atendimento entre essas datas: nada a imprimir.");
    assert.deepEqual(
      await sessao.executar('return [...document.querySelectorAll(".painel-cabecalho button")].map((b) => b.textContent)'),
      ["Trazer as medidas de hoje"],
    );
    await sessao.executar('document.querySelector(".painel .pendente").scrollIntoView({ block: "center" }); return true');
    await guardarCaptura(sessao, "tela-impressao-prontuario-periodo-vazio.png");
    const antes = linhasDoRegistro(log).length;
    await sessao.executar("document.activeElement.blur(); return true");
    await sessao.teclar("p", { ctrl: true });
    assert.equal(await esperar(() => textoDe(sessao, ".recado")), "Esta seção não tem laudo para imprimir.");
    await new Promise((r) => setTimeout(r, 1000));
    nadaImpresso(log, antes);

    // "Todos os atendimentos" brings the document and the button back.
    assert.equal(await clicarNoBotao(sessao, "Todos os atendimentos"), true);
    assert.ok(await esperar(() => existe(sessao, "article.laudo")));
    assert.deepEqual(
      await esperar(async () => {
        const b = await sessao.executar('return [...document.querySelectorAll(".painel-cabecalho button")].map((b) => b.textContent)');
        return b.length === 2 ? b : null;
      }),
      ["Trazer as medidas de hoje", "Imprimir prontuário"],
    );
  });

  test("o laudo da consulta sai sem folha em branco", async () => {
    const { sessao, registro: log } = janela;
    await irParaSecao(sessao, "Laudo da consulta");
    assert.ok(await esperar(() => existe(sessao, "article.laudo"), 20000));
    await guardarCaptura(sessao, "tela-impressao-laudo.png");
    const laudo = await guardarImpressao(sessao, log, "laudo-consulta", () => clicarNoBotao(sessao, "Imprimir ou salvar PDF"));
    for (const esperado of ["Laudo da consulta", "Clínica Exemplo", PACIENTE, "70,0 kg"])
      assert.ok(laudo.texto.includes(esperado), `falta no laudo: ${esperado}\n${laudo.texto}`);
    // Every measure stays beside its unit on its line of the table.
    const linhas = laudo.paginas.join("\n").split("\n");
    for (const valor of ["70,0 kg", "71,0 kg", "28,0 %", "29,0 %"])
      assert.ok(linhas.some((l) => l.includes(valor)), `${valor} partido no laudo:\n${laudo.paginas[0]}`);
    for (const fora of ["Conduta desta consulta", "Antes de imprimir", "Copiar resumo", "Atalhos", "Imprimir ou salvar"])
      assert.ok(!laudo.texto.includes(fora), `não devia estar no laudo: ${fora}`);
    conferirFimEColunasDoLaudo(laudo, ["Gordura corporal"]);
  });

  test("a lista e o laudo pedidos 0, 100 e 400 ms depois da folha deitada saem em pé, e a folha sai inteira", async () => {
    const { sessao, registro: log } = janela;
    const EM_PE = [595, 842];
    const destinos = [
      { secao: "Retornos", botao: "Imprimir a lista", nome: "retornos", documento: "Retornos a chamar" },
      { secao: "Laudo da consulta", botao: "Imprimir ou salvar PDF", nome: "laudo", documento: "Laudo da consulta" },
    ];
    for (const atraso of [0, 100, 400]) {
      for (const { secao, botao, nome, documento } of destinos) {
        await irParaSecao(sessao, "Histórico");
        const pronta = () =>
          sessao.executar(
            'return [...document.querySelectorAll("button")].some((b) => b.textContent === "Imprimir folha" && !b.disabled)',
          );
        assert.ok(await esperar(pronta, 20000));
        const [folha, outra] = await guardarImpressoes(
          log,
          [`historico-folha-antes-${nome}-${atraso}ms`, `${nome}-${atraso}ms-depois-da-folha`],
          async () => {
            // Both clicks in one script at 0 ms: the section changes in the
            // same moment the sheet is asked for.
            const inicio = Date.now();
            await sessao.executar(
              `const [botao, secao, atraso] = arguments;
               [...document.querySelectorAll("button")].find((b) => b.textContent === botao).click();
               if (atraso === 0)
                 [...document.querySelectorAll(".secoes button")].find((b) => b.firstChild?.textContent === secao).click();
               return true;`,
              ["Imprimir folha", secao, atraso],
            );
            if (atraso > 0) {
              await new Promise((r) => setTimeout(r, Math.max(0, atraso - (Date.now() - inicio))));
              await sessao.executar(
                `[...document.querySelectorAll(".secoes button")].find((b) => b.firstChild?.textContent === arguments[0]).click();
                 return true;`,
                [secao],
              );
            }
            assert.ok(await esperar(() => clicarNoBotao(sessao, botao), 20000), `${botao} não apareceu em ${secao}`);
          },
        );
        const onde = `${nome} ${atraso} ms depois da folha`;
        assert.equal(folha.landscape, true, onde);
        assert.ok(folha.tamanho[0] > folha.tamanho[1], `${onde}: a folha devia sair deitada: ${folha.tamanho}`);
        assert.ok(folha.texto.includes("Ficha de acompanhamento"), `${onde}: a folha saiu com outra coisa:\n${folha.texto}`);
        assert.ok(!folha.texto.includes(documento), `${onde}: a folha saiu com ${documento}`);
        assert.equal(outra.landscape, false, onde);
        assert.deepEqual(outra.tamanho, EM_PE, `${onde}: devia sair em pé`);
        assert.ok(outra.texto.includes(documento), `${onde}: falta ${documento}:\n${outra.texto}`);
        assert.ok(!outra.texto.includes("Ficha de acompanhamento"), `${onde}: saiu a folha no lugar`);
      }
    }
    await guardarCaptura(sessao, "tela-impressao-laudo-depois-da-folha.png");
  });
});
