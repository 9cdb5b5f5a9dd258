// End-to-end, with keys and clicks on the X server: a chart note typed and
// not stored is kept by the program as it is typed, so the window closed
// (the close asks nothing and is not held back) takes nothing along. At the
// next start, on the same data folder, Prontuário offers it back for her
// alone: another patient sees nothing of it; "Retomar esta evolução" brings
// the texts and the visit day back into the form, and once stored it is
// kept no more. "Descartar" lets a kept note go.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/draft_kept_across_close.test.mjs
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { CABECALHO } from "./printed_sheets.mjs";
import { guardarCaptura, irParaSecao, pastaComPacientes, rascunhosNoDisco, textoDe, textosDe } from "./section_session.mjs";
import { ARTEFATOS, BINARIO, Driver, esperar, linhasDoRegistro, PAGINA } from "./webdriver.mjs";
import { TecladoDoX } from "./x_keyboard.mjs";

const ANA = "Ana Lima";
const BIA = "Bia Reis";
const SUBJETIVO = "Dor nas pernas ao fim do dia";
const CONDUTA = "Meias de compressao";

// Today, as the page's visit day field has it.
const hoje = () => new Date().toLocaleDateString("sv-SE");

let driver;
let dados;
before(async () => {
  mkdirSync(ARTEFATOS, { recursive: true });
  driver = await Driver.iniciar();
});
after(() => driver?.parar());

// The program on the data folder `dados` (the first start makes it), its
// terms accepted, and the X keyboard on its window.
async function iniciar() {
  let janela;
  if (!dados) {
    janela = await driver.abrirJanela(BINARIO, {
      preparar: (d) => {
        const pacientes = pastaComPacientes(d, [{ nome: ANA }, { nome: BIA }]);
        writeFileSync(join(d, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes, reportHeader: CABECALHO }));
      },
    });
    dados = janela.dados;
  } else {
    const registro = join(dados, `registro-${Date.now()}.log`);
    const sessao = await driver.abrirSessao(BINARIO, [
      `--pasta-de-dados=${dados}`,
      `--registro=${registro}`,
      "--atualizacao=https://127.0.0.1:9/latest.json",
    ]);
    await sessao.ir(PAGINA);
    await sessao.esperarElemento(".marca, .folha-do-termo", 60000);
    janela = { sessao, dados, registro };
  }
  await janela.sessao.aceitarTermo();
  janela.x = await TecladoDoX.abrir(janela.sessao);
  return janela;
}

async function digitarONome({ sessao, x }, nome) {
  await x.teclar("ctrl+k");
  await x.teclar("ctrl+a");
  await x.digitar(nome);
  await x.teclar("Return");
  assert.equal(
    await esperar(() => sessao.executar('return document.querySelector(".conteudo").dataset.paciente === arguments[0]', [nome])),
    true,
  );
}

// Prontuário open for the patient, once what was kept for her is read.
async function prontuarioDe(janela, nome) {
  await digitarONome(janela, nome);
  if ((await textoDe(janela.sessao, ".titulo-secao")) !== "Prontuário") await irParaSecao(janela.sessao, "Prontuário");
  assert.equal(
    await esperar(() => janela.sessao.executar('return document.querySelector(".colunas-empilhadas")?.dataset.rascunho === "lido"')),
    true,
  );
}

const campoDoSoap = (rotulo) =>
  `[...document.querySelectorAll(".painel label.campo")].find((l) => l.firstChild?.textContent?.startsWith(${JSON.stringify(rotulo)}))?.querySelector("textarea")`;
const textoDoCampo = (sessao, rotulo) => sessao.executar(`return ${campoDoSoap(rotulo)}.value`);
const evolucoesDe = (nome) => {
  const arquivo = join(dados, "Pacientes", nome, "prontuario.json");
  return existsSync(arquivo) ? JSON.parse(readFileSync(arquivo, "utf8")).entries.map((e) => [e.visitDate, e.subjective, e.plan]) : [];
};

// Closes the window as its close button does, and waits for the program to end.
async function fecharAJanela({ sessao, registro }) {
  await sessao.executar("setTimeout(() => window.__ponte.invocar('plugin:window|close'), 50); return true");
  assert.equal(await esperar(() => linhasDoRegistro(registro).includes('janela {"etapa":"fechando"}'), 10000), true);
  // Nothing asked in between: the close went straight through.
  assert.deepEqual(
    linhasDoRegistro(registro).filter((l) => l.startsWith("janela ")),
    ['janela {"etapa":"pedido_de_fechar"}', 'janela {"etapa":"fechando"}'],
  );
  let semJanela = false;
  for (let i = 0; i < 100 && !semJanela; i++) {
    try {
      await sessao.endereco();
      await new Promise((r) => setTimeout(r, 50));
    } catch {
      semJanela = true;
    }
  }
  assert.ok(semJanela, "a janela continuou aberta");
  await sessao.fechar();
}

test("a evolução digitada e a janela fechada: no início seguinte, oferecida de volta para ela e só para ela", async () => {
  const primeira = await iniciar();
  await prontuarioDe(primeira, ANA);
  await primeira.x.clicar(campoDoSoap("Subjetivo"));
  await primeira.x.digitar(SUBJETIVO);
  await primeira.x.clicar(campoDoSoap("Conduta"));
  await primeira.x.digitar(CONDUTA);
  // Kept as it is typed: on the disk before the window goes.
  assert.ok(
    await esperar(() => rascunhosNoDisco(dados).some((r) => r.subjective === SUBJETIVO && r.plan === CONDUTA)),
    JSON.stringify(rascunhosNoDisco(dados)),
  );
  assert.deepEqual(
    rascunhosNoDisco(dados).map((r) => [r.nome, r.visitDate, r.subjective, r.objective, r.assessment, r.plan]),
    [[ANA, hoje(), SUBJETIVO, "", "", CONDUTA]],
  );
  await fecharAJanela(primeira);
  assert.deepEqual(evolucoesDe(ANA), []);

  const segunda = await iniciar();
  const { sessao, x } = segunda;
  // Another patient: nothing of Ana's note.
  await prontuarioDe(segunda, BIA);
  assert.equal(await sessao.executar('return document.querySelector(".rascunho-guardado") === null'), true);
  assert.equal(await textoDoCampo(sessao, "Subjetivo"), "");
  // Ana: her note offered back, with when it was written.
  await prontuarioDe(segunda, ANA);
  const [quando, ...partes] = await textosDe(sessao, ".rascunho-guardado p");
  assert.match(
    quando,
    /^Evolução não guardada, escrita em \d\d\/\d\d\/\d{4} às \d\d:\d\d\. O programa foi fechado, ou a página carregada de novo, antes de ela ser guardada\.$/,
  );
  assert.deepEqual(partes, [`Subjetivo: ${SUBJETIVO}`, `Conduta: ${CONDUTA}`]);
  assert.equal(await textoDoCampo(sessao, "Subjetivo"), "");
  await guardarCaptura(sessao, "evolucao-oferecida-depois-de-fechar.png");
  await x.clicar('[...document.querySelectorAll(".rascunho-guardado button")].find((b) => b.textContent === "Retomar esta evolução")');
  assert.equal(await esperar(() => sessao.executar('return document.querySelector(".rascunho-guardado") === null')), true);
  assert.equal(await textoDoCampo(sessao, "Subjetivo"), SUBJETIVO);
  assert.equal(await textoDoCampo(sessao, "Conduta"), CONDUTA);
  await guardarCaptura(sessao, "evolucao-retomada.png");
  await sessao.clicarNaPagina('[...document.querySelectorAll(".painel-cabecalho button")].find((b) => b.textContent === "Guardar evolução")');
  assert.equal(await esperar(() => evolucoesDe(ANA).length === 1), true);
  assert.deepEqual(evolucoesDe(ANA), [[hoje(), SUBJETIVO, CONDUTA]]);
  assert.deepEqual(evolucoesDe(BIA), []);
  // Stored: nothing kept any more.
  assert.equal(await esperar(() => rascunhosNoDisco(dados).length === 0), true, JSON.stringify(rascunhosNoDisco(dados)));

  // A note typed for Bia and the window closed again; "Descartar" at the next start lets it go.
  await prontuarioDe(segunda, BIA);
  await x.clicar(campoDoSoap("Subjetivo"));
  await x.digitar("Sem queixas");
  assert.ok(await esperar(() => rascunhosNoDisco(dados).some((r) => r.nome === BIA && r.subjective === "Sem queixas")));
  await fecharAJanela(segunda);
  const terceira = await iniciar();
  await prontuarioDe(terceira, BIA);
  assert.match(await esperar(() => textoDe(terceira.sessao, ".rascunho-guardado")), /Subjetivo: Sem queixas/);
  await terceira.x.clicar('[...document.querySelectorAll(".rascunho-guardado button")].find((b) => b.textContent === "Descartar")');
  assert.equal(await esperar(() => rascunhosNoDisco(dados).length === 0), true);
  assert.equal(await textoDoCampo(terceira.sessao, "Subjetivo"), "");
  assert.deepEqual(evolucoesDe(BIA), []);
  await terceira.sessao.fechar();
});
