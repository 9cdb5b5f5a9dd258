// End-to-end: the settings section in the real window. The local language
// model is a stand-in server on this machine, the update server a local
// HTTPS server offering the version already installed, and the credential
// store a private GNOME keyring on a session bus of the test's own.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_CLI=build/bin/quorlane-cli \
//     QUORLANE_ARTEFATOS=build/artefatos xvfb-run -a node --test ui/e2e/config.test.mjs
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";

import { preferenciasComModeloLocal, ServidorDeModelo } from "./fake_llm.mjs";
import { ARTEFATOS, BINARIO, Driver, esperar, linhasDoRegistro, PAGINA } from "./webdriver.mjs";

const CLI = resolve(process.env.QUORLANE_CLI ?? "build/bin/quorlane-cli");

// Made up for the test; it must never reach the preferences file.
const CHAVE = "sk-or-v1-chave-de-teste-0123456789";

// The daemons the test started, ended by after() whatever happened.
const daemons = [];

// A session bus with an unlocked keyring, so that the program keeps the key
// where it keeps it on a desktop.
async function iniciarChaveiro(pasta) {
  const ambiente = { ...process.env, HOME: pasta, XDG_DATA_HOME: join(pasta, "dados"), XDG_RUNTIME_DIR: pasta };
  const barramento = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    env: ambiente,
    stdio: ["ignore", "pipe", "ignore"],
  });
  daemons.push(barramento);
  const endereco = await new Promise((ok, falha) => {
    let texto = "";
    barramento.stdout.on("data", (d) => {
      texto += d;
      if (texto.includes("\n")) ok(texto.trim());
    });
    barramento.once("exit", () => falha(new Error("o dbus-daemon não abriu")));
  });
  ambiente.DBUS_SESSION_BUS_ADDRESS = endereco;
  const chaveiro = spawn("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
    env: ambiente,
    stdio: ["pipe", "ignore", "ignore"],
  });
  daemons.push(chaveiro);
  chaveiro.stdin.end("senha-de-teste");
  // A request sent before the daemon owns its name would start a second one.
  const pronto = await esperar(() => {
    const r = execFileSync(
      "dbus-send",
      ["--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"],
      { env: ambiente, encoding: "utf8" },
    );
    return r.includes("boolean true");
  }, 10000);
  assert.ok(pronto, "o chaveiro não respondeu");
  return endereco;
}

// Answers the update manifest with `versao` (set once the page tells the
// installed version; until then, 404).
async function iniciarServidorDeAtualizacao(pasta) {
  execFileSync("openssl", [
    "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
    "-keyout", join(pasta, "chave.pem"), "-out", join(pasta, "certificado.pem"),
  ], { stdio: "ignore" });
  const estado = { versao: null, pedidos: 0 };
  const servidor = createServer(
    { key: readFileSync(join(pasta, "chave.pem")), cert: readFileSync(join(pasta, "certificado.pem")) },
    (req, res) => {
      estado.pedidos++;
      if (req.url !== "/latest.json" || !estado.versao) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ version: estado.versao, platforms: {} }));
    },
  );
  await new Promise((ok) => servidor.listen(0, "127.0.0.1", ok));
  return {
    estado,
    argumentos: [
      `--atualizacao=https://127.0.0.1:${servidor.address().port}/latest.json`,
      `--autoridades=${join(pasta, "certificado.pem")}`,
    ],
    parar: () => servidor.close(),
  };
}

let pasta;
let modelo;
let atualizacao;
let driver;

before(async () => {
  mkdirSync(ARTEFATOS, { recursive: true });
  pasta = mkdtempSync(join(tmpdir(), "quorlane-config-"));
  const barramento = await iniciarChaveiro(join(pasta, "chaveiro"));
  modelo = await new ServidorDeModelo(["ok"], ["modelo-teste", "outro/modelo", "terceiro", "quarto"]).iniciar();
  atualizacao = await iniciarServidorDeAtualizacao(pasta);
  // Without NO_AT_BRIDGE the window would start the accessibility bus on the
  // test's session bus, and it would outlive the test.
  driver = await Driver.iniciar({ DBUS_SESSION_BUS_ADDRESS: barramento, NO_AT_BRIDGE: "1" });
});

after(() => {
  driver?.parar();
  modelo?.parar();
  atualizacao?.parar();
  for (const d of daemons) d.kill();
  if (pasta) rmSync(pasta, { recursive: true, force: true });
});

// One tape measure of Ana Lima in `pacientes`, stored through the CLI with a
// data folder of its own, so that the program's index starts empty.
function guardarMedida(pacientes) {
  const dadosDaCli = mkdtempSync(join(pasta, "cli-"));
  writeFileSync(join(dadosDaCli, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
  execFileSync(CLI, [
    "--data-dir", dadosDaCli, "call", "guardar_fita",
    JSON.stringify({ nome: "Ana Lima", medidas: { waistCm: 80, hipsCm: 100 }, sexo: "female", data: "2026-03-05T09:00:00" }),
  ], { stdio: "ignore" });
}

// Marks the element of a settings panel that matches `seletor` (and, when
// given, whose text is `texto`), scrolls it into view and answers a CSS
// selector for it.
async function alvo(sessao, painel, seletor, texto = null) {
  const achou = await sessao.executar(
    `const [titulo, seletor, texto] = arguments;
     document.querySelectorAll("[data-alvo]").forEach((e) => e.removeAttribute("data-alvo"));
     const p = [...document.querySelectorAll(".configuracoes section.painel")]
       .find((s) => s.querySelector("h2")?.textContent === titulo);
     const el = p && [...p.querySelectorAll(seletor)].find((e) => texto === null || e.textContent === texto);
     if (!el) return false;
     el.setAttribute("data-alvo", "");
     el.scrollIntoView({ block: "center" });
     return true;`,
    [painel, seletor, texto],
  );
  assert.ok(achou, `${painel}: ${seletor} ${texto ?? ""}`);
  return "[data-alvo]";
}

const clicarNoPainel = async (sessao, painel, seletor, texto = null) =>
  sessao.clicarEm(await alvo(sessao, painel, seletor, texto));

const APAGAR = "\uE003";
const ENTER = "\uE007";

// Types into a field; `limpar` first selects and deletes what it holds, as
// a user would.
async function escreverNoPainel(sessao, painel, seletor, texto, { limpar = false } = {}) {
  const el = await sessao.esperarElemento(await alvo(sessao, painel, seletor));
  if (limpar) {
    await sessao.clicar(el);
    await sessao.teclar("a", { ctrl: true });
    await sessao.teclar(APAGAR);
  }
  await sessao.digitar(el, texto);
}

// The text of the first match inside a panel, or null.
const lerNoPainel = (sessao, painel, seletor) =>
  sessao.executar(
    `const [titulo, seletor] = arguments;
     const p = [...document.querySelectorAll(".configuracoes section.painel")]
       .find((s) => s.querySelector("h2")?.textContent === titulo);
     return p?.querySelector(seletor)?.textContent ?? null;`,
    [painel, seletor],
  );

const valorNoPainel = (sessao, painel, seletor) =>
  sessao.executar(
    `const [titulo, seletor] = arguments;
     const p = [...document.querySelectorAll(".configuracoes section.painel")]
       .find((s) => s.querySelector("h2")?.textContent === titulo);
     return [...(p?.querySelectorAll(seletor) ?? [])].map((e) => e.value);`,
    [painel, seletor],
  );

const esperarTexto = (sessao, painel, seletor, condicao, ms = 15000) =>
  esperar(async () => {
    const t = await lerNoPainel(sessao, painel, seletor);
    return t !== null && condicao(t) ? t : null;
  }, ms);

async function abrirConfiguracoes(sessao) {
  await sessao.aceitarTermo();
  const achou = await sessao.executar(
    `const b = [...document.querySelectorAll(".secoes button")].find((b) => b.textContent === "Configurações");
     if (!b) return false;
     b.setAttribute("data-alvo", "");
     return true;`,
  );
  assert.ok(achou);
  await sessao.clicarEm("[data-alvo]");
  await sessao.esperarElemento(".configuracoes", 10000);
  // The stored preferences have arrived once the version line is filled.
  assert.ok(await esperarTexto(sessao, "Sobre", ".linha-laudo .valor", (t) => t !== "—"));
}

const responderDialogo = (sessao, resposta) => sessao.invocar("plugin:automacao|responder_dialogo", { resposta });

// Every panel of the section, one picture each, named after its title.
async function fotografarPaineis(sessao) {
  const titulos = await sessao.executar(
    `return [...document.querySelectorAll(".configuracoes section.painel h2")].map((h) => h.textContent)`,
  );
  for (const [i, titulo] of titulos.entries()) {
    await sessao.executar(
      `document.querySelectorAll("[data-alvo]").forEach((e) => e.removeAttribute("data-alvo"));
       const s = document.querySelectorAll(".configuracoes section.painel")[arguments[0]];
       s.setAttribute("data-alvo", "");
       s.scrollIntoView({ block: "start" });`,
      [i],
    );
    await sessao.esperarPintura();
    // The window with the panel at its top: WebKit's pictures of single
    // elements come out black for some of them.
    const imagem = await sessao.captura();
    const nome = titulo
      .normalize("NFD")
      .replace(/\p{Diacritic}/gu, "")
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, "-")
      .replace(/^-|-$/g, "");
    writeFileSync(join(ARTEFATOS, `config-${nome}.png`), imagem);
  }
  return titulos;
}

test("as configurações guardadas voltam ao reabrir; a chave fica no chaveiro; conexão, modelo, banco e atualização", async () => {
  const dados = mkdtempSync(join(pasta, "dados-"));
  const pacientes = join(dados, "Pacientes");
  mkdirSync(pacientes);
  guardarMedida(pacientes);
  const saida = join(dados, "Planilhas");
  mkdirSync(saida);
  preferenciasComModeloLocal(dados, modelo);
  const argumentos = [`--pasta-de-dados=${dados}`, `--registro=${join(dados, "registro.log")}`, ...atualizacao.argumentos];
  const registro = join(dados, "registro.log");

  let sessao = await driver.abrirSessao(BINARIO, argumentos);
  await sessao.ir(PAGINA);
  await sessao.esperarElemento(".marca, .folha-do-termo", 60000);
  await abrirConfiguracoes(sessao);
  // From now on the update server offers the version installed.
  atualizacao.estado.versao = await lerNoPainel(sessao, "Sobre", ".linha-laudo .valor");
  assert.match(atualizacao.estado.versao, /^\d+\.\d+\.\d+$/);

  // Header.
  await escreverNoPainel(sessao, "Cabeçalho do laudo", ".grade-campos label:nth-child(1) input", "Clínica Azul");
  await escreverNoPainel(sessao, "Cabeçalho do laudo", ".grade-campos label:nth-child(2) input", "Dra. Ana Souza");
  await clicarNoPainel(sessao, "Cabeçalho do laudo", ".painel-cabecalho button", "Salvar");
  assert.ok(await esperarTexto(sessao, "Cabeçalho do laudo", ".painel-cabecalho .nota", (t) => t === "Salvo."));

  // Patients folder, chosen in the dialog and opened in the file manager.
  assert.equal(await lerNoPainel(sessao, "Pasta dos pacientes", ".linha-laudo .valor"), "nenhuma");
  await responderDialogo(sessao, pacientes);
  await clicarNoPainel(sessao, "Pasta dos pacientes", ".painel-cabecalho button", "Escolher…");
  assert.ok(await esperarTexto(sessao, "Pasta dos pacientes", ".linha-laudo .valor", (t) => t === pacientes));
  await clicarNoPainel(sessao, "Pasta dos pacientes", ".painel-cabecalho button", "Abrir");
  assert.ok(
    await esperar(() => linhasDoRegistro(registro).includes(`opener ${JSON.stringify({ path: pacientes })}`)),
    linhasDoRegistro(registro).join("\n"),
  );

  // Plan templates: the factory ones plus a new one.
  assert.equal((await valorNoPainel(sessao, "Modelos de conduta", ".modelo input")).length, 6);
  await clicarNoPainel(sessao, "Modelos de conduta", ".painel-cabecalho button", "Novo modelo");
  await escreverNoPainel(sessao, "Modelos de conduta", ".modelo:last-child input", "Retorno em 3 meses");
  await escreverNoPainel(sessao, "Modelos de conduta", ".modelo:last-child textarea", "Retornar em 3 meses com as medidas.");
  await clicarNoPainel(sessao, "Modelos de conduta", ".painel-cabecalho button", "Salvar");
  assert.ok(
    await esperar(async () => (await lerNoPainel(sessao, "Modelos de conduta", ".painel-cabecalho button:last-child")) === "Novo modelo"),
  );

  // The connection test on the stored local server: the list, then the failure.
  await clicarNoPainel(sessao, "Leitura do laudo por IA", ".painel-cabecalho button", "Testar conexão");
  assert.equal(
    await esperarTexto(sessao, "Leitura do laudo por IA", ".linha-laudo .valor", () => true),
    "4 modelos disponíveis",
  );
  assert.equal(
    await lerNoPainel(sessao, "Leitura do laudo por IA", ".linha-laudo .nota-linha"),
    "Exemplos: modelo-teste, outro/modelo, terceiro.",
  );
  await escreverNoPainel(sessao, "Leitura do laudo por IA", "label.campo input", "http://127.0.0.1:9/v1", { limpar: true });
  assert.equal(
    await lerNoPainel(sessao, "Leitura do laudo por IA", ".painel-cabecalho button"),
    "Salvar",
  );
  await clicarNoPainel(sessao, "Leitura do laudo por IA", ".painel-cabecalho button", "Salvar");
  assert.ok(await esperarTexto(sessao, "Leitura do laudo por IA", ".painel-cabecalho button", (t) => t === "Testar conexão"));
  await clicarNoPainel(sessao, "Leitura do laudo por IA", ".painel-cabecalho button", "Testar conexão");
  const falha = await esperarTexto(sessao, "Leitura do laudo por IA", ".avisos", () => true);
  // The page shows the program's own text, unchanged, and no model list.
  const direto = await sessao.invocar("testar_ia");
  assert.equal(direto.ok, false);
  // The system's text says how long the refusal took, which differs between two tries.
  const semTempo = (t) => t.replace(/after \d+ ms/, "after N ms");
  assert.equal(semTempo(falha), semTempo(direto.erro));
  assert.match(falha, /http:\/\/127\.0\.0\.1:9\/v1/);
  assert.equal(await lerNoPainel(sessao, "Leitura do laudo por IA", ".linha-laudo"), null);
  await sessao.esperarPintura();
  writeFileSync(join(ARTEFATOS, "config-janela.png"), await sessao.captura());

  // The key of the hosted service goes to the keyring.
  await clicarNoPainel(sessao, "Leitura do laudo por IA", "fieldset label", "OpenRouter (internet)");
  await escreverNoPainel(sessao, "Leitura do laudo por IA", "input.chave-da-ia", CHAVE);
  await clicarNoPainel(sessao, "Leitura do laudo por IA", ".painel-cabecalho button", "Salvar");
  assert.ok(
    await esperarTexto(sessao, "Leitura do laudo por IA", ".painel-cabecalho button", (t) => t === "Testar conexão"),
  );

  // A structured-note template with an error blocks "Guardar".
  await escreverNoPainel(sessao, "Prontuário estruturado", "textarea", "# Só o nome", { limpar: true });
  assert.ok(await esperarTexto(sessao, "Prontuário estruturado", ".avisos", () => true));
  assert.equal(
    await sessao.executar(`return document.querySelector("[data-alvo]").closest("section").querySelector(".acoes button").disabled`),
    true,
  );
  await escreverNoPainel(sessao, "Prontuário estruturado", "textarea", `${ENTER}Queixa: texto`);
  assert.equal(
    await esperarTexto(sessao, "Prontuário estruturado", "textarea ~ .nota", () => true),
    "“Só o nome”, 1 campos.",
    JSON.stringify(await valorNoPainel(sessao, "Prontuário estruturado", "textarea")),
  );
  assert.equal(
    await sessao.executar(`return document.querySelector("[data-alvo]").closest("section").querySelector(".acoes button").disabled`),
    false,
  );
  await clicarNoPainel(sessao, "Prontuário estruturado", ".acoes button", "Voltar ao modelo de fábrica");

  // The index rebuilt from the folders and exported, the file shown.
  await clicarNoPainel(sessao, "Banco de medidas", ".painel-cabecalho button", "Refazer a partir das pastas");
  assert.equal(
    await esperarTexto(sessao, "Banco de medidas", "p.nota", (t) => t.endsWith("paciente.")),
    "1 exame de 1 paciente.",
  );
  await responderDialogo(sessao, saida);
  await clicarNoPainel(sessao, "Banco de medidas", ".painel-cabecalho button", "Exportar todas as medidas…");
  const exportado = await esperarTexto(sessao, "Banco de medidas", "p.nota", (t) => t.includes(" medidas em "));
  assert.ok(exportado, "a exportação não avisou");
  const arquivo = exportado.slice(exportado.indexOf(" em ") + 4);
  assert.equal(resolve(arquivo, ".."), saida);
  assert.match(arquivo, /\/Medidas \d{4}-\d{2}-\d{2}\.csv$/);
  assert.ok(readFileSync(arquivo, "utf8").startsWith("\uFEFFPaciente;Data;Hora;Exame;Medida;Valor;Unidade;Origem\n"));
  assert.ok(
    await esperar(() => linhasDoRegistro(registro).includes(`reveal ${JSON.stringify({ paths: [arquivo] })}`)),
    linhasDoRegistro(registro).join("\n"),
  );

  // A search asked for by the user finds the version already installed.
  await clicarNoPainel(sessao, "Sobre", ".painel-cabecalho button", "Procurar atualização");
  assert.equal(
    await esperarTexto(sessao, "Sobre", ".situacao-da-atualizacao", (t) => !t.startsWith("O app procura"), 30000),
    "Esta é a versão mais recente.",
  );
  assert.ok(atualizacao.estado.pedidos > 0);

  const fotos = await fotografarPaineis(sessao);
  assert.equal(fotos.length, 12);
  await sessao.fechar();

  // On disk: everything but the key, which the keyring holds.
  const arquivoDePreferencias = readFileSync(join(dados, "preferencias.json"), "utf8");
  assert.equal(arquivoDePreferencias.includes(CHAVE), false, "a chave foi parar no arquivo de preferências");
  const noDisco = JSON.parse(arquivoDePreferencias);
  assert.equal(noDisco.reportHeader.clinic, "Clínica Azul");
  assert.equal(noDisco.patientsFolder, pacientes);
  assert.equal(noDisco.planTemplates.length, 7);
  assert.equal(noDisco.ia.provider, "openRouter");

  // Reopened, the program shows what was saved, the key through its field.
  sessao = await driver.abrirSessao(BINARIO, argumentos);
  await sessao.ir(PAGINA);
  await sessao.esperarElemento(".marca, .folha-do-termo", 60000);
  await abrirConfiguracoes(sessao);
  assert.deepEqual((await valorNoPainel(sessao, "Cabeçalho do laudo", ".grade-campos input")).slice(0, 2), [
    "Clínica Azul",
    "Dra. Ana Souza",
  ]);
  assert.equal(await lerNoPainel(sessao, "Pasta dos pacientes", ".linha-laudo .valor"), pacientes);
  assert.equal((await valorNoPainel(sessao, "Modelos de conduta", ".modelo input")).at(-1), "Retorno em 3 meses");
  assert.equal(
    await sessao.executar(`return document.querySelector("input.chave-da-ia").type`),
    "password",
  );
  await clicarNoPainel(sessao, "Leitura do laudo por IA", "label.marcador", "Mostrar a chave");
  assert.equal(
    await sessao.executar(
      `const c = document.querySelector("input.chave-da-ia"); return c.type === "text" && c.value === arguments[0]`,
      [CHAVE],
    ),
    true,
  );
  await sessao.fechar();
  assert.equal(readFileSync(registro, "utf8").includes(CHAVE), false, "a chave foi parar no registro");
});

// A key made like a dose, stored by hand in the preferences (or by an
// earlier version, before such keys were refused): the settings page says,
// under the key, that it is not used and why; another panel's save goes
// through all the same; the connection test says the same and sends
// nothing. The key is never written to the preferences file or the log.
test("uma chave fraca guardada antes: a página diz que ela não é usada, e as outras configurações são salvas", async () => {
  const dados = mkdtempSync(join(pasta, "dados-"));
  const fraca = "2x500mg1x1000mg3x250mg";
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ ia: { provider: "openRouter", apiKey: fraca } }));
  const registro = join(dados, "registro.log");
  const argumentos = [`--pasta-de-dados=${dados}`, `--registro=${registro}`, ...atualizacao.argumentos];
  const aviso =
    "a chave do OpenRouter guardada não é usada, porque o app não conseguiria escondê-la do texto das respostas: a " +
    "chave da IA parece feita só de números, datas, horas e abreviações comuns, como as de uma dose ou de um exame, " +
    "que as respostas também trazem (a do OpenRouter começa com “sk-or-”); copie de novo a chave inteira, como o " +
    "site do OpenRouter a mostra";

  const sessao = await driver.abrirSessao(BINARIO, argumentos);
  await sessao.ir(PAGINA);
  await sessao.esperarElemento(".marca, .folha-do-termo", 60000);
  await abrirConfiguracoes(sessao);
  assert.equal(await esperarTexto(sessao, "Leitura do laudo por IA", ".chave-nao-usada", () => true), aviso);
  assert.equal(await sessao.executar(`return document.querySelector("input.chave-da-ia").type`), "password");

  // Another panel's save sends the whole object, this key in it: stored.
  await escreverNoPainel(sessao, "Cabeçalho do laudo", ".grade-campos label:nth-child(1) input", "Clínica Verde");
  await clicarNoPainel(sessao, "Cabeçalho do laudo", ".painel-cabecalho button", "Salvar");
  assert.ok(await esperarTexto(sessao, "Cabeçalho do laudo", ".painel-cabecalho .nota", (t) => t === "Salvo."));
  assert.equal(await lerNoPainel(sessao, "Cabeçalho do laudo", ".avisos"), null);
  assert.equal(JSON.parse(readFileSync(join(dados, "preferencias.json"), "utf8")).reportHeader.clinic, "Clínica Verde");
  assert.equal(await lerNoPainel(sessao, "Leitura do laudo por IA", ".chave-nao-usada"), aviso);

  // The connection test refuses before anything is sent.
  await clicarNoPainel(sessao, "Leitura do laudo por IA", ".painel-cabecalho button", "Testar conexão");
  assert.equal(
    await esperarTexto(sessao, "Leitura do laudo por IA", ".avisos:not(.chave-nao-usada)", () => true),
    aviso,
  );
  await sessao.executar(
    `const p = [...document.querySelectorAll(".configuracoes section.painel")]
       .find((s) => s.querySelector("h2")?.textContent === "Leitura do laudo por IA");
     document.activeElement.blur();
     p.scrollIntoView({ block: "start" });
     return true;`,
  );
  await sessao.esperarPintura();
  writeFileSync(join(ARTEFATOS, "config-chave-nao-usada.png"), await sessao.captura());
  await sessao.fechar();

  assert.equal(readFileSync(join(dados, "preferencias.json"), "utf8").includes(fraca), false);
  assert.equal(existsSync(registro) && readFileSync(registro, "utf8").includes(fraca), false, "a chave foi parar no registro");
});
