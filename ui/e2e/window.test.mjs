// End-to-end: the real window, driven by WebKitWebDriver under Xvfb.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/window.test.mjs
import assert from "node:assert/strict";
import { existsSync, mkdirSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { ARTEFATOS, BINARIO, Driver, linhasDoRegistro, PAGINA } from "./webdriver.mjs";

// A 2 x 1 PNG, enough for an <img> to load.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAEUlEQVR4nGNgYPj/n4GBgQEADf4B/3KPgbAAAAAASUVORK5CYII=",
  "base64",
);

let driver;
before(async () => {
  mkdirSync(ARTEFATOS, { recursive: true });
  driver = await Driver.iniciar();
});
after(() => driver?.parar());

const abrirJanela = (preparar) => driver.abrirJanela(BINARIO, { preparar });

const invocar = (sessao, nome, argumentos) => sessao.invocar(nome, argumentos);

// Posts straight to the channel, as another page would.
function postarCru(sessao, mensagem) {
  return sessao.executarAsync(
    `const [mensagem, pronto] = arguments;
     window.webkit.messageHandlers.quorlane.postMessage(mensagem).then(
       (r) => pronto(JSON.parse(r)), (e) => pronto({ excecao: String(e) }));`,
    [mensagem],
  );
}

function carregarImagem(sessao, endereco) {
  return sessao.executarAsync(
    `const [endereco, pronto] = arguments;
     const img = new Image();
     img.onload = () => pronto("carregou " + img.naturalWidth + "x" + img.naturalHeight);
     img.onerror = () => pronto("recusada");
     img.src = endereco;`,
    [endereco],
  );
}

describe("a janela com a página", () => {
  let janela;
  before(async () => {
    janela = await abrirJanela();
  });
  after(async () => {
    await janela?.sessao.fechar();
  });

  test("mostra o nome do produto e a resposta de um comando", async () => {
    const { sessao } = janela;
    const marca = await sessao.aceitarTermo();
    assert.equal(await sessao.texto(marca), "Quorlane Tools");
    const faixas = await invocar(sessao, "faixas_das_medidas");
    assert.deepEqual(
      faixas.valor.filter((f) => f.key === "weightKg").map((f) => [f.min, f.max, f.unit]),
      [[2, 400, "kg"]],
    );
    assert.equal(await sessao.executar("return document.title"), "Quorlane Tools");
    await sessao.esperarPintura();
    const png = await sessao.captura();
    writeFileSync(join(ARTEFATOS, "janela.png"), png);
    assert.equal(png.subarray(1, 4).toString(), "PNG");
  });

  test("a janela abre no centro com 1280 x 860 e não fica menor que 960 x 640", async () => {
    const { sessao } = janela;
    const tela = await sessao.executar("return [screen.width, screen.height]");
    const inicial = await sessao.pedir("GET", "/window/rect");
    assert.deepEqual([inicial.width, inicial.height], [1280, 860]);
    assert.deepEqual([inicial.x, inicial.y], [(tela[0] - 1280) / 2, (tela[1] - 860) / 2]);
    const menor = await sessao.pedir("POST", "/window/rect", { width: 500, height: 400 });
    assert.deepEqual([menor.width, menor.height], [960, 640]);
    await sessao.pedir("POST", "/window/rect", { width: 1280, height: 860 });
  });

  test("um nome que não é comando é recusado com o texto da janela", async () => {
    assert.deepEqual(await invocar(janela.sessao, "nao_existe"), { ok: false, erro: "Command nao_existe not found" });
    assert.deepEqual(await invocar(janela.sessao, "mudancas_de_sintomas", { itens: [[5, 7]] }), {
      ok: true,
      valor: ["piora de 2 pontos"],
    });
  });

  test("uma mensagem sem a chave desta execução é recusada antes de chegar aos comandos", async () => {
    const recusa = { ok: false, erro: "mensagem recusada: chave do canal ausente ou inválida" };
    const { sessao } = janela;
    assert.deepEqual(await postarCru(sessao, JSON.stringify({ nome: "nao_existe", argumentos: {} })), recusa);
    assert.deepEqual(
      await postarCru(sessao, JSON.stringify({ chave: "0".repeat(64), nome: "nao_existe", argumentos: {} })),
      recusa,
    );
    assert.deepEqual(await postarCru(sessao, "não é JSON"), recusa);
    // With the page's own key the same name reaches the dispatcher.
    const comChave = await sessao.executarAsync(
      `const pronto = arguments[0];
       window.webkit.messageHandlers.quorlane
         .postMessage(JSON.stringify({ chave: window.__quorlane.chave, nome: "nao_existe", argumentos: {} }))
         .then((r) => pronto(JSON.parse(r)));`,
    );
    assert.deepEqual(comChave, { ok: false, erro: "Command nao_existe not found" });
  });

  test("um evento emitido por outra thread chega à página", async () => {
    const recebido = await janela.sessao.executarAsync(
      `const pronto = arguments[0];
       const parar = window.__ponte.escutar("teste-evento", (dados) => { parar(); pronto(dados); });
       window.__ponte.invocar("plugin:automacao|emitir_de_outra_thread",
         { evento: "teste-evento", dados: { n: 1, texto: "ação \\"</script>" } });`,
    );
    assert.deepEqual(recebido, { n: 1, texto: 'ação "</script>' });
  });

  test("imagens: dentro da pasta de pacientes e o logo carregam; fora, por atalho e por ..%2F não", async () => {
    const { sessao, dados } = janela;
    const pacientes = join(dados, "Pacientes");
    const fora = join(dados, "fora");
    const logos = join(dados, "logos");
    for (const p of [join(pacientes, "Maria Silva"), fora, logos]) mkdirSync(p, { recursive: true });
    writeFileSync(join(pacientes, "Maria Silva", "foto 2025-03-20 #1.png"), PNG);
    writeFileSync(join(fora, "segredo.png"), PNG);
    writeFileSync(join(logos, "logo.png"), PNG);
    writeFileSync(join(logos, "outro.png"), PNG);
    symlinkSync(join(fora, "segredo.png"), join(pacientes, "atalho.png"));
    symlinkSync(fora, join(pacientes, "pasta-atalho"));

    const endereco = (caminho) =>
      sessao.executar("return window.__ponte.enderecoDoArquivo(arguments[0])", [caminho]);
    const foto = await endereco(join(pacientes, "Maria Silva", "foto 2025-03-20 #1.png"));

    assert.equal(await carregarImagem(sessao, foto), "recusada", "nada é permitido antes do set-up");
    assert.deepEqual(
      await invocar(sessao, "plugin:automacao|permitir_pasta_e_logo", {
        patientsFolder: pacientes,
        logoPath: join(logos, "logo.png"),
      }),
      { ok: true, valor: null },
    );

    const pastaCodificada = await endereco(pacientes);
    const casos = [
      [foto, "carregou 2x1"],
      [await endereco(join(logos, "logo.png")), "carregou 2x1"],
      [await endereco(join(logos, "outro.png")), "recusada"],
      [await endereco(join(fora, "segredo.png")), "recusada"],
      [await endereco(join(pacientes, "atalho.png")), "recusada"],
      [await endereco(join(pacientes, "pasta-atalho", "segredo.png")), "recusada"],
      [pastaCodificada + "/..%2Ffora%2Fsegredo.png", "recusada"],
      [pastaCodificada + "/%2e%2e/fora/segredo.png", "recusada"],
      [pastaCodificada + "/Maria%20Silva/..%2F..%2Ffora%2Fsegredo.png", "recusada"],
      [pastaCodificada + "/../fora/segredo.png", "recusada"],
    ];
    for (const [url, esperado] of casos) assert.equal(await carregarImagem(sessao, url), esperado, url);
  });

  test("a política de conteúdo barra roteiros embutidos e a página não sai do seu esquema", async () => {
    const { sessao } = janela;
    const injetado = await sessao.executarAsync(
      `const pronto = arguments[0];
       const s = document.createElement("script");
       s.textContent = "window.__injetado = 1";
       document.body.appendChild(s);
       setTimeout(() => pronto(typeof window.__injetado), 100);`,
    );
    assert.equal(injetado, "undefined");
    assert.equal(await sessao.executar("return window.open('https://example.com/') === null"), true);
    await sessao.executar("location.href = 'file:///etc/hostname'");
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await sessao.endereco(), PAGINA);
  });

  test("os serviços da janela: versão, título, área de transferência, abridor, diálogo, reinício", async () => {
    const { sessao, registro, dados } = janela;
    const ok = (valor = null) => ({ ok: true, valor });
    assert.deepEqual(await invocar(sessao, "plugin:app|version"), ok("2.1.3"));
    assert.deepEqual(await invocar(sessao, "plugin:window|set_title", { title: "● Gravando" }), ok());
    assert.deepEqual(await invocar(sessao, "plugin:window|title"), ok("● Gravando"));
    assert.deepEqual(await invocar(sessao, "plugin:clipboard-manager|write_text", { text: "Olá" }), ok());
    assert.deepEqual(await invocar(sessao, "plugin:opener|open_url", { url: "mailto:clinica@example.com" }), ok());
    assert.deepEqual(await invocar(sessao, "plugin:opener|open_url", { url: "file:///etc/passwd" }), {
      ok: false,
      erro: "o abridor não abre este endereço: file:///etc/passwd",
    });
    assert.deepEqual(await invocar(sessao, "plugin:opener|reveal_item_in_dir", { paths: [dados] }), ok());
    assert.deepEqual(
      await invocar(sessao, "plugin:automacao|responder_dialogo", { resposta: "/home/clinica/Pacientes" }),
      ok(),
    );
    assert.deepEqual(
      await invocar(sessao, "plugin:dialog|open", { directory: true, title: "Pasta de pacientes" }),
      ok("/home/clinica/Pacientes"),
    );
    assert.deepEqual(await invocar(sessao, "plugin:dialog|open", {}), ok(null), "fila vazia: cancelado");
    assert.deepEqual(await invocar(sessao, "plugin:process|restart"), ok());
    assert.deepEqual(await invocar(sessao, "plugin:clipboard-manager|read_text"), {
      ok: false,
      erro: "operação não permitida: plugin:clipboard-manager|read_text",
    });
    assert.deepEqual(await invocar(sessao, "plugin:dialog|save"), {
      ok: false,
      erro: "operação não permitida: plugin:dialog|save",
    });
    assert.deepEqual(await invocar(sessao, "plugin:shell|execute"), { ok: false, erro: "plugin shell not found" });

    assert.deepEqual(linhasDoRegistro(registro), [
      'clipboard {"text":"Olá"}',
      'opener {"url":"mailto:clinica@example.com"}',
      `reveal {"paths":[${JSON.stringify(dados)}]}`,
      'dialog {"options":{"directory":true,"title":"Pasta de pacientes"},"answer":"/home/clinica/Pacientes"}',
      'dialog {"options":{},"answer":null}',
      "restart {}",
    ]);
  });
});

test("fechar a janela durante uma gravação espera a gravação terminar e não é impedido", async () => {
  const { sessao, registro } = await abrirJanela();
  assert.deepEqual(await invocar(sessao, "plugin:automacao|iniciar_gravacao_de_teste"), { ok: true, valor: null });
  // The answer may not outrun the window's end; the log tells what happened.
  await sessao.executar("setTimeout(() => window.__ponte.invocar('plugin:window|close'), 50); return true");
  const fim = Date.now() + 10000;
  while (!linhasDoRegistro(registro).includes('janela {"etapa":"fechando"}') && Date.now() < fim)
    await new Promise((r) => setTimeout(r, 50));
  assert.deepEqual(linhasDoRegistro(registro), [
    'gravacao {"etapa":"iniciou"}',
    'janela {"etapa":"pedido_de_fechar"}',
    'gravacao {"etapa":"terminou"}',
    'janela {"etapa":"fechando"}',
  ]);
  // The window is gone: the driver has nothing left to drive.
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
});

test("as preferências abrem a pasta e o logo no início, e cada pasta salva vale na hora", async () => {
  const pasta = {};
  const { sessao, dados } = await abrirJanela((dados) => {
    pasta.antiga = join(dados, "Pacientes");
    pasta.nova = join(dados, "Pacientes novos");
    for (const p of [join(pasta.antiga, "Ana"), join(pasta.nova, "Bia")]) mkdirSync(p, { recursive: true });
    writeFileSync(join(pasta.antiga, "Ana", "a.png"), PNG);
    writeFileSync(join(pasta.nova, "Bia", "b.png"), PNG);
    writeFileSync(join(dados, "logo.png"), PNG);
    writeFileSync(
      join(dados, "preferencias.json"),
      JSON.stringify({ patientsFolder: pasta.antiga, reportHeader: { logoPath: join(dados, "logo.png") } }),
    );
  });
  const carregar = async (caminho) =>
    carregarImagem(sessao, await sessao.executar("return window.__ponte.enderecoDoArquivo(arguments[0])", [caminho]));
  // The set-up step runs as the loop starts; the page may be there first.
  for (let i = 0; i < 40 && (await carregar(join(pasta.antiga, "Ana", "a.png"))) !== "carregou 2x1"; i++)
    await new Promise((r) => setTimeout(r, 50));
  assert.equal(await carregar(join(pasta.antiga, "Ana", "a.png")), "carregou 2x1");
  assert.equal(await carregar(join(dados, "logo.png")), "carregou 2x1");
  assert.equal(await carregar(join(pasta.nova, "Bia", "b.png")), "recusada");

  const salvas = await invocar(sessao, "salvar_preferencias", { preferencias: { patientsFolder: pasta.nova } });
  assert.equal(salvas.ok, true, JSON.stringify(salvas));
  assert.equal(await carregar(join(pasta.nova, "Bia", "b.png")), "carregou 2x1");
  assert.equal(await carregar(join(pasta.antiga, "Ana", "a.png")), "carregou 2x1", "the earlier folder stays");
  assert.equal(await carregar(join(dados, "logo.png")), "carregou 2x1", "the earlier logo stays");
  await sessao.fechar();
});

test("abrir_pasta no modo de teste registra a pasta aberta; sem nome abre a pasta de pacientes sem criá-la", async () => {
  let pacientes;
  const { sessao, registro } = await abrirJanela((dados) => {
    pacientes = join(dados, "Pacientes");
    writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
  });
  assert.deepEqual(await invocar(sessao, "abrir_pasta", { nome: "  " }), { ok: true, valor: null });
  assert.equal(existsSync(pacientes), false, "the patients folder was created");
  assert.deepEqual(await invocar(sessao, "abrir_pasta", { nome: "Conceição" }), { ok: true, valor: null });
  assert.equal(existsSync(join(pacientes, "Conceicao")), true);
  assert.deepEqual(await invocar(sessao, "abrir_pasta", { nome: "???" }), {
    ok: false,
    erro: "informe a pasta de pacientes em Configurações e o nome do paciente",
  });
  assert.deepEqual(linhasDoRegistro(registro), [
    `opener ${JSON.stringify({ path: pacientes })}`,
    `opener ${JSON.stringify({ path: join(pacientes, "Conceicao") })}`,
  ]);
  await sessao.fechar();
});
