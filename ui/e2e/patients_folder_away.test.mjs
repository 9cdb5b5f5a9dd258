// End-to-end: the patients folder out of reach in the real window, as a
// drive not mounted leaves it (an empty mount point, while the index holds
// the patients' exams). The program's text shows once, above every section,
// whichever command met it; the sections point at it; a store and the
// rebuild refuse and write nothing; the drive back and "Conferir de novo"
// pressed, the notice goes and the sections read the patient again.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_CLI=build/bin/quorlane-cli \
//     QUORLANE_ARTEFATOS=build/artefatos xvfb-run -a node --test ui/e2e/patients_folder_away.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, renameSync, rmdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, test } from "node:test";

import {
  clicarNoBotao,
  clicarQuandoHabilitado,
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  pastaComPacientes,
  preencherOAchado,
  textoDe,
} from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";

const CLI = resolve(process.env.QUORLANE_CLI ?? "build/bin/quorlane-cli");
const ANA = "Ana Lima";
const VEJA_O_AVISO = "a pasta de pacientes não está acessível (veja o aviso no alto da página)";

// Two patients with a tape each, indexed; then the drive goes: its folder
// moves away ("Disco") and an empty folder stays at its path.
function prepararDiscoAusente(dados) {
  const pasta = pastaComPacientes(dados, [{ nome: ANA }, { nome: "Bia Souza" }]);
  execFileSync(CLI, ["--data-dir", dados, "call", "reconstruir_banco", "{}"]);
  renameSync(pasta, join(dados, "Disco"));
  mkdirSync(pasta);
}

const janela = janelaParaOsTestes({
  agora: "2026-03-10T15:00:00",
  preparar: prepararDiscoAusente,
  paciente: ANA,
  argumentos: ["--registrar-comandos"],
});
const pacientes = () => join(janela.dados, "Pacientes");
const disco = () => join(janela.dados, "Disco");
const foraDeAlcance = () =>
  `a pasta de pacientes ${pacientes()} não está acessível (não há nenhuma pasta de paciente nela, mas o banco ` +
  "guarda exames de 2 pacientes dela; é um disco ou uma pasta de rede que não está conectado?): confira se o disco " +
  "onde ela fica está conectado e se ela não foi renomeada ou movida, ou escolha a pasta certa em Configurações. Se " +
  "esta é mesmo a pasta de pacientes da clínica, como ela está agora (as pastas dos pacientes esvaziadas ou levadas " +
  "para ela de propósito), clique em “Esta é a pasta certa”, no aviso do alto da página: ela passa a ser a pasta da " +
  "clínica e o banco de medidas é refeito com o que ela guarda";
const aviso = () => textoDe(janela.sessao, ".pasta-fora-de-alcance p");
const historicoDaAna = () => readFileSync(join(disco(), ANA, "historico-quorlane.json"), "utf8");

// Waits until `ler` answers `esperado`; fails with what it saw last.
async function esperarQue(ler, esperado, ms = 15000) {
  let visto;
  const ok = await esperar(async () => {
    visto = await ler();
    return visto === esperado;
  }, ms);
  assert.ok(ok, `esperava ${JSON.stringify(esperado)}, veio ${JSON.stringify(visto)}`);
}

describe("a pasta de pacientes fora de alcance", () => {
  test("o aviso fica no alto de toda seção, e a seção aponta para ele", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Histórico");
    await esperarQue(aviso, foraDeAlcance());
    await esperarQue(() => textoDe(sessao, ".conteudo .painel .avisos"), VEJA_O_AVISO);
    await guardarCaptura(sessao, "pasta-fora-de-alcance-historico.png");
    await irParaSecao(sessao, "Retornos");
    await esperarQue(() => textoDe(sessao, ".conteudo .painel .avisos"), VEJA_O_AVISO);
    assert.equal(await aviso(), foraDeAlcance());
  });

  test("a fita não é guardada, e nada é gravado no disco do computador", async () => {
    const { sessao } = janela;
    const antes = historicoDaAna();
    await irParaSecao(sessao, "Fita métrica");
    const campo = (rotulo) =>
      `[...document.querySelectorAll(".grade-campos input")].find((i) => i.closest("label").textContent.startsWith(${JSON.stringify(rotulo)}))`;
    await preencherOAchado(sessao, campo("Cintura"), "81");
    await preencherOAchado(sessao, campo("Quadril"), "101");
    assert.ok(await clicarQuandoHabilitado(sessao, "Guardar no histórico"));
    await esperarQue(() => textoDe(sessao, ".conteudo .painel:last-child .avisos"), VEJA_O_AVISO);
    assert.equal(await aviso(), foraDeAlcance());
    await guardarCaptura(sessao, "pasta-fora-de-alcance-fita.png");
    assert.deepEqual(readdirSync(pacientes()), []);
    assert.equal(historicoDaAna(), antes);
  });

  test("o banco não é refeito", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Configurações");
    assert.ok(await clicarQuandoHabilitado(sessao, "Refazer a partir das pastas"));
    const recusa = `o banco não foi refeito (ficou como estava): ${VEJA_O_AVISO}`;
    const painel = `[...document.querySelectorAll(".painel")].find((p) => p.textContent.includes("Banco de medidas"))`;
    await esperarQue(() => sessao.executar(`return ${painel}?.querySelector(".avisos")?.textContent ?? null`), recusa);
    await sessao.executar(`${painel}.scrollIntoView(); return true`);
    await guardarCaptura(sessao, "pasta-fora-de-alcance-banco.png");
    await sessao.executar('document.querySelector(".conteudo").scrollTop = 0; return true');
    assert.equal(await aviso(), foraDeAlcance());
  });

  test("com o disco de volta, o aviso sai e a seção lê a paciente de novo", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Histórico");
    // Still away: "Conferir de novo" asks again, and the notice stays.
    const listagens = () =>
      linhasDoRegistro(janela.registro).filter((l) => l.startsWith("comando ") && l.includes('"listar_pacientes"')).length;
    const antes = listagens();
    assert.ok(await clicarQuandoHabilitado(sessao, "Conferir de novo"));
    assert.ok(await esperar(() => listagens() > antes));
    assert.equal(await aviso(), foraDeAlcance());
    // Back: the next look (the button, or the one made every few seconds,
    // whichever comes first) takes the notice away.
    rmdirSync(pacientes());
    renameSync(disco(), pacientes());
    await clicarNoBotao(sessao, "Conferir de novo");
    await esperarQue(aviso, null);
    await esperarQue(() => textoDe(sessao, ".conteudo .painel .avisos"), null);
    assert.ok(
      await esperar(async () => (await textoDe(sessao, ".conteudo"))?.includes("01/03/2026")),
      await textoDe(sessao, ".conteudo"),
    );
    await guardarCaptura(sessao, "pasta-de-volta-historico.png");
  });
});
