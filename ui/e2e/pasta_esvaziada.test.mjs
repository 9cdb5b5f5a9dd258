// End-to-end: the patients folder emptied on purpose in the real window (its
// patient folders moved elsewhere, its mark left), while the index holds the
// patients' exams. The notice above the sections says so and names the way
// out; "Esta é a pasta certa" asks first (Cancelar changes nothing), and
// confirmed, the folder is the clinic's as it stands: the notice goes and
// the index, rebuilt from it, holds no patient.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_CLI=build/bin/quorlane-cli \
//     QUORLANE_ARTEFATOS=build/artefatos xvfb-run -a node --test ui/e2e/pasta_esvaziada.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, renameSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, test } from "node:test";

import {
  clicarQuandoHabilitado,
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  pastaComPacientes,
  textoDe,
} from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const CLI = resolve(process.env.QUORLANE_CLI ?? "build/bin/quorlane-cli");
const PACIENTES = ["Ana Lima", "Bia Souza"];

// Two patients indexed (the first look marks and remembers the folder),
// then moved out of it on purpose.
function prepararPastaEsvaziada(dados) {
  const pasta = pastaComPacientes(dados, PACIENTES.map((nome) => ({ nome })));
  execFileSync(CLI, ["--data-dir", dados, "call", "reconstruir_banco", "{}"]);
  mkdirSync(join(dados, "Levadas"));
  for (const nome of PACIENTES) renameSync(join(pasta, nome), join(dados, "Levadas", nome));
}

const janela = janelaParaOsTestes({ agora: "2026-03-10T15:00:00", preparar: prepararPastaEsvaziada });
const pacientes = () => join(janela.dados, "Pacientes");
const aviso = () => textoDe(janela.sessao, ".pasta-fora-de-alcance p");
const botoesDoAviso = () =>
  janela.sessao.executar(
    'return [...document.querySelectorAll(".pasta-fora-de-alcance .acoes-do-aviso button")].map((b) => b.textContent)',
  );
const pergunta = () =>
  janela.sessao.executar(
    `const d = document.querySelector("[role=alertdialog]");
     return d ? [d.querySelector("h2").textContent, d.querySelector("p").textContent] : null;`,
  );
const banco = () => JSON.parse(execFileSync(CLI, ["--data-dir", janela.dados, "call", "estado_do_banco", "{}"]).toString());

async function esperarQue(ler, esperado, ms = 15000) {
  let visto;
  const ok = await esperar(async () => {
    visto = await ler();
    return JSON.stringify(visto) === JSON.stringify(esperado);
  }, ms);
  assert.ok(ok, `esperava ${JSON.stringify(esperado)}, veio ${JSON.stringify(visto)}`);
}

describe("a pasta de pacientes esvaziada de propósito", () => {
  test("o aviso diz o que houve e dá a saída", async () => {
    await irParaSecao(janela.sessao, "Retornos");
    assert.ok(await esperar(async () => (await aviso())?.includes("não há nenhuma pasta de paciente nela")));
    const texto = await aviso();
    assert.ok(texto.startsWith(`a pasta de pacientes ${pacientes()} não está acessível (`), texto);
    assert.ok(texto.includes("clique em “Esta é a pasta certa”, no aviso do alto da página"), texto);
    assert.deepEqual(await botoesDoAviso(), ["Conferir de novo", "Esta é a pasta certa"]);
    await guardarCaptura(janela.sessao, "pasta-esvaziada-aviso.png");
  });

  test("“Esta é a pasta certa” pergunta antes; Cancelar não muda nada", async () => {
    assert.ok(await clicarQuandoHabilitado(janela.sessao, "Esta é a pasta certa"));
    await esperarQue(pergunta, [
      "Esta é a pasta de pacientes da clínica?",
      `A pasta ${pacientes()} passa a ser a pasta de pacientes da clínica, como ela está agora.`,
    ]);
    await guardarCaptura(janela.sessao, "pasta-esvaziada-pergunta.png");
    assert.ok(await clicarQuandoHabilitado(janela.sessao, "Cancelar"));
    await esperarQue(pergunta, null);
    assert.equal(banco().patients, 2);
    assert.ok((await aviso())?.includes("não há nenhuma pasta de paciente nela"));
  });

  test("confirmada, a pasta é a da clínica como está, e o banco a segue", async () => {
    assert.ok(await clicarQuandoHabilitado(janela.sessao, "Esta é a pasta certa"));
    assert.ok(await clicarQuandoHabilitado(janela.sessao, "Sim, é a pasta certa"));
    await esperarQue(aviso, null);
    // The section reads the folder again, and shows no warning.
    await esperarQue(() => textoDe(janela.sessao, ".conteudo .painel .avisos"), null);
    assert.equal(banco().patients, 0);
    assert.deepEqual(readdirSync(pacientes()).filter((n) => !n.startsWith(".")), []);
    assert.deepEqual(readdirSync(join(janela.dados, "Levadas")).sort(), PACIENTES);
    await guardarCaptura(janela.sessao, "pasta-esvaziada-confirmada.png");
  });
});
