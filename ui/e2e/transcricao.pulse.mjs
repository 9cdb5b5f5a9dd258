// End-to-end: the transcription section in the real window, recording from
// a private PulseAudio server (started by with_pulse_server.sh) into which
// espeak-ng speech is played, on the synthetic speech models, with the fake
// language-model server as the local provider; and the first-use download
// of the models from a stand-in HTTPS server on this machine.
//   tests/platform/audio/with_pulse_server.sh xvfb-run -a node --test ui/e2e/transcricao.pulse.mjs
// (QUORLANE_BIN, QUORLANE_GERAR_WHISPER, QUORLANE_GERAR_FALANTE and
// QUORLANE_SILERO_VAD name the program, the model generators and the
// detector model.)
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { preferenciasComModeloLocal, ServidorDeModelo } from "./fake_llm.mjs";
import { escreverCatalogoDosModelos, gerarModelosDeFala, instalarModelosDeFala } from "./speech_models.mjs";
import { guardarCaptura as guardarNaPasta, preencher } from "./section_session.mjs";
import { ARTEFATOS, BINARIO, Driver, esperar } from "./webdriver.mjs";

const PACIENTE = "Maria Teste";

let pasta;
let modelos;
let fala;

function escreverCatalogo(nome, endereco) {
  return escreverCatalogoDosModelos(modelos, join(pasta, nome), endereco);
}

before(() => {
  mkdirSync(ARTEFATOS, { recursive: true });
  pasta = mkdtempSync(join(tmpdir(), "quorlane-transcricao-"));
  modelos = gerarModelosDeFala(pasta);
  fala = join(pasta, "fala.wav");
  execFileSync("espeak-ng", ["-v", "pt-br", "-w", fala, "Bom dia. A senhora sente dor nas pernas no fim do dia?"]);
});

after(() => rmSync(pasta, { recursive: true, force: true }));

const js = (sessao, expressao) => sessao.executar(`return ${expressao}`);
const titulo = (sessao) => js(sessao, 'document.querySelector(".titulo-secao").textContent');
const tituloDaJanela = async (sessao) => (await sessao.invocar("plugin:window|title")).valor;

// Clicks the first element under `seletor` whose text starts with `texto`,
// once it is there and enabled (a section switched to renders its panels a
// moment later); false when it never is.
function clicarNoTexto(sessao, seletor, texto) {
  return esperar(
    () =>
      sessao.executar(
        `const [seletor, texto] = arguments;
         const b = [...document.querySelectorAll(seletor)].find((e) => e.textContent.trim().startsWith(texto));
         if (!b || b.disabled) return false;
         b.click();
         return true;`,
        [seletor, texto],
      ),
    10000,
  );
}

// The patient field as typed by the user, then left.
async function digitarNome(sessao, nome) {
  await preencher(sessao, ".paciente input", nome);
  await sessao.executar('document.querySelector(".paciente input").blur(); return true');
}

async function abrirTranscricao(sessao) {
  assert.ok(await clicarNoTexto(sessao, ".secoes button", "Transcrição"));
  await esperar(async () => (await titulo(sessao)) === "Transcrição");
}

const guardarCaptura = (sessao, nome) => guardarNaPasta(sessao, `transcricao-${nome}.png`);

test("grava, guarda o texto e o áudio, organiza e leva o rascunho ao prontuário; trocar de paciente pergunta", async () => {
  const servidor = await new ServidorDeModelo([
    JSON.stringify({
      subjective: "Dor nas pernas no fim do dia.",
      objective: "",
      assessment: "Edema a esclarecer.",
      plan: "Retorno em 30 dias.",
    }),
  ]).iniciar();
  const driver = await Driver.iniciar();
  try {
    const catalogoPronto = escreverCatalogo("catalogo-pronto.json", () => "https://127.0.0.1:9/nao-usado");
    const { sessao, dados } = await driver.abrirJanela(BINARIO, {
      argumentos: [`--modelos-de-fala=${catalogoPronto}`],
      preparar: (d) => {
        instalarModelosDeFala(modelos, d);
        preferenciasComModeloLocal(d, servidor, { patientsFolder: join(d, "Pacientes") });
      },
    });
    await sessao.aceitarTermo();
    await digitarNome(sessao, PACIENTE);
    await abrirTranscricao(sessao);
    await sessao.esperarElemento(".transcricao button.gravar", 15000);
    assert.equal(await tituloDaJanela(sessao), "Quorlane Tools");

    assert.ok(await clicarNoTexto(sessao, ".transcricao button.gravar", "● Gravar"));
    await sessao.esperarElemento(".transcricao .nivel", 15000);
    // The title is set a moment after the level shows.
    const primeiro = await esperar(async () => {
      const t = await tituloDaJanela(sessao);
      return t.startsWith("● Gravando") ? t : null;
    }, 5000);
    assert.match(primeiro ?? "", /^● Gravando \d\d:\d\d — Quorlane Tools$/);
    assert.notEqual(await esperar(async () => (await tituloDaJanela(sessao)) !== primeiro, 3000), false);

    // The level moves while the speech plays into the microphone (a null
    // sink renders a first block before the capture keeps up: wait a little).
    await new Promise((r) => setTimeout(r, 1000));
    const tocando = spawn("paplay", ["-d", "micsink", fala], { stdio: "ignore" });
    const tocou = new Promise((ok) => tocando.on("exit", ok));
    const largura = () => js(sessao, 'parseFloat(document.querySelector(".nivel > span")?.style.width ?? "0")');
    assert.ok((await esperar(async () => (await largura()) > 0, 10000)) > 0, "o nível não se moveu");
    await guardarCaptura(sessao, "gravando");
    assert.equal(await tocou, 0);
    await new Promise((r) => setTimeout(r, 1000));

    assert.ok(await clicarNoTexto(sessao, ".transcricao button.parar", "■ Parar"));
    await sessao.esperarElemento(".transcricao button.gravar", 30000);
    assert.equal(await esperar(async () => (await tituloDaJanela(sessao)) === "Quorlane Tools", 3000), true);
    const transcrito = await esperar(() => js(sessao, 'document.querySelector("textarea.texto-transcrito").value'), 15000);
    assert.match(transcrito, /^Pessoa 1: /);
    assert.equal(await js(sessao, 'document.querySelector(".transcricao button.gravar").textContent'), "● Continuar gravando");

    assert.ok(await clicarNoTexto(sessao, ".transcricao button", "Guardar texto e áudio na pasta"));
    const aviso = await esperar(() => js(sessao, '[...document.querySelectorAll(".transcricao p.nota")].map((p) => p.textContent).find((t) => t.startsWith("Guardada em")) ?? null'));
    assert.match(aviso, /^Guardada em transcricoes\/transcricao \d{4}-\d\d-\d\d \d\dh\d\d\.txt, com o áudio em audio .+\.wav\.$/);
    const transcricoes = join(dados, "Pacientes", PACIENTE, "transcricoes");
    const arquivos = readdirSync(transcricoes).sort();
    assert.equal(arquivos.length, 2, arquivos.join(", "));
    assert.match(arquivos[0], /^audio .+\.wav$/);
    assert.match(arquivos[1], /^transcricao .+\.txt$/);
    assert.ok(readFileSync(join(transcricoes, arquivos[1]), "utf8").endsWith(transcrito + "\n"));
    assert.ok(statSync(join(transcricoes, arquivos[0])).size > 44);

    assert.ok(await clicarNoTexto(sessao, ".transcricao button", "Organizar em prontuário"));
    const organizado = await esperar(() => js(sessao, 'document.querySelector("textarea.texto-estruturado")?.value ?? null'), 15000);
    assert.equal(organizado, "Subjetivo:\nDor nas pernas no fim do dia.\n\nAvaliação:\nEdema a esclarecer.\n\nConduta:\nRetorno em 30 dias.");
    assert.equal(servidor.chats().length, 1);
    assert.ok(servidor.chats()[0].corpo.messages.at(-1).content.includes(transcrito));
    assert.ok((await js(sessao, 'document.querySelector(".transcricao").textContent')).includes("Rascunho de modelo-teste."));
    await sessao.executar('document.querySelector("textarea.texto-estruturado").scrollIntoView({ block: "center" }); return true');
    await guardarCaptura(sessao, "organizado");

    assert.ok(await clicarNoTexto(sessao, ".transcricao button", "Levar ao prontuário"));
    await esperar(async () => (await titulo(sessao)) === "Prontuário");
    assert.equal(await titulo(sessao), "Prontuário");
    // The chart-note section takes the draft into its new entry.
    const campos = () => js(sessao, '[...document.querySelectorAll(".conteudo textarea")].map((t) => t.value)');
    const levados = await esperar(async () => {
      const c = await campos();
      return c.includes("Dor nas pernas no fim do dia.") ? c : null;
    }, 10000);
    assert.ok(levados, (await campos()).join(" | "));
    assert.ok(levados.includes("Retorno em 30 dias."), levados.join(" | "));

    // Another name during a recording of this conversation: the guard asks.
    await abrirTranscricao(sessao);
    assert.ok(await clicarNoTexto(sessao, ".transcricao button.gravar", "● Continuar gravando"));
    await sessao.esperarElemento(".transcricao .nivel", 15000);
    await digitarNome(sessao, "Joana Silva");
    const pergunta = await sessao.esperarElemento(".troca-de-paciente", 5000);
    assert.equal(await js(sessao, 'document.querySelector("#titulo-troca").textContent'), "Trocou de paciente?");
    assert.equal(
      await js(sessao, 'document.querySelector(".troca-de-paciente p").textContent'),
      "O nome mudou de Maria Teste para Joana Silva, e a tela ainda tem dados preenchidos, com a gravação em andamento. " +
        "Se forem de Maria Teste, guardá-los agora iria para a pasta de Joana Silva.",
    );
    assert.ok(pergunta);
    await guardarCaptura(sessao, "troca-de-paciente");
    assert.ok(await clicarNoTexto(sessao, ".troca-de-paciente button", "Limpar tudo e parar a gravação"));
    // The recording's own button stands until the stop is done and the
    // section is mounted anew for Joana: the new one is waited for itself.
    const gravar = () => js(sessao, 'document.querySelector(".transcricao button.gravar")?.textContent ?? null');
    assert.equal(await esperar(async () => (await gravar()) === "● Gravar", 30000), true, `botão: ${await gravar()}`);
    assert.equal(await js(sessao, 'document.querySelector(".troca-de-paciente")'), null);
    assert.equal(await js(sessao, 'document.querySelector("textarea.texto-transcrito").value'), "");
    assert.equal(await esperar(async () => (await tituloDaJanela(sessao)) === "Quorlane Tools", 3000), true);
    await sessao.fechar();
  } finally {
    driver.parar();
    servidor.parar();
  }
});

test("sem os modelos, a preparação mostra os tamanhos e baixa com progresso até ficar pronta", async () => {
  execFileSync("openssl", [
    "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
    "-keyout", join(pasta, "chave.pem"), "-out", join(pasta, "certificado.pem"),
  ], { stdio: "ignore" });
  // Each file in small pieces, slowly enough for the progress to show.
  const servidor = createServer(
    { key: readFileSync(join(pasta, "chave.pem")), cert: readFileSync(join(pasta, "certificado.pem")) },
    (req, res) => {
      const arquivo = join(modelos, decodeURIComponent(req.url.slice(1)));
      if (!existsSync(arquivo)) {
        res.writeHead(404);
        res.end();
        return;
      }
      const corpo = readFileSync(arquivo);
      res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": corpo.length });
      let enviado = 0;
      const pedaco = () => {
        if (enviado >= corpo.length) return res.end();
        res.write(corpo.subarray(enviado, enviado + 32768));
        enviado += 32768;
        setTimeout(pedaco, 25);
      };
      pedaco();
    },
  );
  await new Promise((ok) => servidor.listen(0, "127.0.0.1", ok));
  const driver = await Driver.iniciar();
  try {
    const arquivoDoCatalogo = escreverCatalogo(
      "catalogo-remoto.json",
      (f) => `https://127.0.0.1:${servidor.address().port}/${f}`,
    );
    const lista = JSON.parse(readFileSync(arquivoDoCatalogo, "utf8"));
    const mb = (b) => `${Math.round(b / 1e6)} MB`;
    const { sessao, dados } = await driver.abrirJanela(BINARIO, {
      argumentos: [`--modelos-de-fala=${arquivoDoCatalogo}`, `--autoridades=${join(pasta, "certificado.pem")}`],
      preparar: (d) => writeFileSync(join(d, "preferencias.json"), JSON.stringify({ transcricao: { model: "light" } })),
    });
    await sessao.aceitarTermo();
    await abrirTranscricao(sessao);
    const botao = await sessao.esperarElemento(".painel button", 15000);
    const precisos = [lista[0], lista[1], lista[3]];
    const total = precisos.reduce((s, m) => s + m.bytes, 0);
    assert.equal(await sessao.texto(botao), `Baixar (${mb(total)})`);
    assert.deepEqual(
      await js(sessao, '[...document.querySelectorAll(".painel ul.nota li")].map((l) => l.textContent)'),
      precisos.map((m) => `${m.purpose} — ${mb(m.bytes)}`),
    );
    assert.ok((await js(sessao, 'document.querySelector(".painel p").textContent')).includes(`(${mb(total)})`));

    await sessao.clicar(botao);
    const progresso = await esperar(
      () => js(sessao, 'document.querySelector(".painel .pendente")?.textContent ?? null'),
      20000,
    );
    assert.match(progresso, /^.+: \d{1,3}%$/);
    await guardarCaptura(sessao, "baixando");
    await sessao.esperarElemento(".transcricao button.gravar", 60000);
    for (const m of precisos) assert.equal(statSync(join(dados, "modelos", m.file)).size, m.bytes);
    assert.equal(await js(sessao, 'document.querySelector(".nota-curta").textContent'), "Modelo leve, no processador");
    await sessao.fechar();
  } finally {
    driver.parar();
    servidor.close();
    servidor.closeAllConnections?.();
  }
});
