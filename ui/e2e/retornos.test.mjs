// End-to-end: the recall section in the real window: who to call, in the
// program's order, the WhatsApp and "Ligar" buttons through the opener, and
// the printed list without the buttons.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/retornos.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { ARTEFATOS, BINARIO, Driver, esperar, linhasDoRegistro } from "./webdriver.mjs";
import { guardarImpressao } from "./printed_sheets.mjs";

// Today is 10/03/2026 and the follow-up interval is the default six months.
// Ana is the most overdue, Bruno overdue since February, Carla due in ten
// days; Dora is up to date, Eva has the reminder off and Fábio no visit.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  const paciente = (nome, dia, resto = {}) => {
    mkdirSync(join(pacientes, nome), { recursive: true });
    if (!dia) return;
    const records = [
      { id: `fita-${dia}`, kind: "tape", measuredAt: `${dia}T10:00:00`, note: null, source: null, metrics: [], details: [] },
    ];
    writeFileSync(join(pacientes, nome, "historico-quorlane.json"), JSON.stringify({ version: 1, records, ...resto }));
  };
  paciente("Bruno Reis", "2025-08-20", { contact: { phone: "(11) 3333-4444", note: null } });
  paciente("Carla Souza", "2025-09-20", { contact: { phone: null, note: "falar com a filha" } });
  paciente("Ana Lima", "2025-06-01", { contact: { phone: "(11) 98888-7777", note: "só à tarde" } });
  paciente("Dora Alves", "2026-01-10", { contact: { phone: "(11) 97777-6666", note: null } });
  paciente("Eva Rocha", "2024-01-10", { followUpMonths: 0 });
  paciente("Fábio Nunes", null);
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

const linhasDaFolha = (sessao) =>
  sessao.executar(
    `return [...document.querySelectorAll("article.laudo tbody tr")].map((tr) =>
       [...tr.cells].map((c) => c.textContent));`,
  );

describe("a lista de quem chamar", () => {
  let driver;
  let janela;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    driver = await Driver.iniciar({ QUORLANE_AGORA: "2026-03-10T15:00:00" });
    janela = await driver.abrirJanela(BINARIO, { preparar: prepararPacientes });
    await janela.sessao.aceitarTermo();
    await janela.sessao.executar(
      `[...document.querySelectorAll(".secoes button")].find((b) => b.textContent.startsWith("Retornos")).click();
       return true;`,
    );
  });
  after(async () => {
    await janela?.sessao.fechar();
    driver?.parar();
  });

  test("a ordem do programa, os contatos e os botões", async () => {
    const { sessao, registro } = janela;
    const linhas = await esperar(async () => {
      const l = await linhasDaFolha(sessao);
      return l.length > 0 ? l : null;
    });
    assert.deepEqual(linhas, [
      ["Ana Lima", "(11) 98888-7777 · só à tardeWhatsAppLigar", "01/06/2025", "01/12/2025", linhas[0][4]],
      ["Bruno Reis", "(11) 3333-4444Ligar", "20/08/2025", "20/02/2026", linhas[1][4]],
      ["Carla Souza", "— · falar com a filha", "20/09/2025", "20/03/2026", linhas[2][4]],
    ]);
    // The status labels are the program's own.
    const doPrograma = (await sessao.invocar("quem_chamar")).valor;
    assert.deepEqual(linhas.map((l) => l[4]), doPrograma.rows.map((r) => r.note));
    assert.equal(
      await sessao.executar('return document.querySelector(".painel-cabecalho .acoes .nota").textContent'),
      "2 atrasados · 1 vencendo",
    );
    assert.equal(
      await sessao.executar('return document.querySelector("article.laudo header > .nota").textContent'),
      // The page's today is the program's fixed one, the day the list was made for.
      "10/03/2026 · 3 pacientes",
    );
    // The patient field's suggestions close, so that the screenshot shows the list.
    await sessao.teclar("Escape");
    await sessao.executar("document.activeElement.blur(); return true");
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "retornos-lista.png"), await sessao.captura());

    await sessao.clicarEm("article.laudo tbody tr:nth-child(1) .acoes-do-contato button:nth-child(1)");
    await sessao.clicarEm("article.laudo tbody tr:nth-child(2) .acoes-do-contato button");
    const aberturas = await esperar(() => {
      const l = linhasDoRegistro(registro).filter((x) => x.startsWith("opener {\"url\""));
      return l.length === 2 ? l : null;
    });
    assert.deepEqual(aberturas, [
      `opener ${JSON.stringify({ url: "https://wa.me/5511988887777" })}`,
      `opener ${JSON.stringify({ url: "tel:+551133334444" })}`,
    ]);
  });

  test("a lista impressa leva o cabeçalho e a tabela, sem os botões", async () => {
    const { sessao, registro } = janela;
    const impressao = await guardarImpressao(sessao, registro, "retornos-sem-botoes", () =>
      sessao.clicarEm(".painel-cabecalho .acoes button"),
    );
    assert.equal(impressao.landscape, false);
    // Names wrap in the narrow column; the fonts join "fi" into one glyph.
    const texto = execFileSync("pdftotext", [impressao.arquivo, "-"], { encoding: "utf8" }).replace(/\s+/g, " ");
    for (const esperado of ["Retornos a chamar", "Ana Lima", "Bruno", "Carla", "(11) 98888-7777", "(11) 3333-4444", "falar com a"])
      assert.ok(texto.includes(esperado), `${esperado} não está na lista:\n${texto}`);
    for (const fora of ["WhatsApp", "Ligar", "Quem chamar", "Imprimir a lista", "Dora Alves", "Eva Rocha", "Fábio Nunes"])
      assert.ok(!texto.includes(fora), `${fora} não devia sair na lista:\n${texto}`);
  });
});
