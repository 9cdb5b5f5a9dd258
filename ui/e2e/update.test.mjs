// End-to-end: the page's self-update against a stand-in update server on
// this machine. A check asked for by the user while the server offers the
// running version says it is the latest; then, with the page's clock moved
// on, the automatic check finds a newer signed package, downloads it
// and shows the banner, whose button installs it into a temporary
// installation and asks for the restart.
//   QUORLANE_BIN=build/bin/quorlane-tools xvfb-run -a node --test ui/e2e/update.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash, generateKeyPairSync, randomBytes, sign } from "node:crypto";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { BINARIO, Driver, esperar, linhasDoRegistro } from "./webdriver.mjs";

// A minisign key pair made here; the program gets the public key through
// its automation-only argument.
function chavesMinisign() {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const publica = Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url");
  const id = randomBytes(8);
  const b64 = (b) => Buffer.from(b).toString("base64");
  return {
    publica: b64(`untrusted comment: minisign public key de teste\n${b64(Buffer.concat([Buffer.from("Ed"), id, publica]))}\n`),
    assinar(conteudo) {
      const hash = createHash("blake2b512").update(conteudo).digest();
      const assinatura = sign(null, hash, privateKey);
      const comentario = "timestamp:1700000000\tfile:pacote.tar.gz";
      const global = sign(null, Buffer.concat([assinatura, Buffer.from(comentario)]), privateKey);
      return b64(
        `untrusted comment: assinatura de teste\n${b64(Buffer.concat([Buffer.from("ED"), id, assinatura]))}\n` +
          `trusted comment: ${comentario}\n${b64(global)}\n`,
      );
    },
  };
}

function arvore(raiz, versao, programa) {
  mkdirSync(join(raiz, "bin"), { recursive: true });
  mkdirSync(join(raiz, "share", "quorlane-tools"), { recursive: true });
  writeFileSync(join(raiz, "bin", "quorlane-tools"), programa);
  writeFileSync(join(raiz, "share", "quorlane-tools", "VERSION"), versao + "\n");
}

let pasta;
let servidor;
let driver;
const arquivos = new Map();

before(async () => {
  pasta = mkdtempSync(join(tmpdir(), "quorlane-atualizacao-"));
  execFileSync("openssl", [
    "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
    "-keyout", join(pasta, "chave.pem"), "-out", join(pasta, "certificado.pem"),
  ], { stdio: "ignore" });
  servidor = createServer(
    { key: readFileSync(join(pasta, "chave.pem")), cert: readFileSync(join(pasta, "certificado.pem")) },
    (req, res) => {
      const corpo = arquivos.get(req.url);
      res.writeHead(corpo ? 200 : 404, { "Content-Type": "application/octet-stream" });
      res.end(corpo ?? "");
    },
  );
  await new Promise((ok) => servidor.listen(0, "127.0.0.1", ok));
  driver = await Driver.iniciar();
});

after(() => {
  driver?.parar();
  servidor?.close();
  rmSync(pasta, { recursive: true, force: true });
});

// The button of the section bar, or of a panel's header, with this text.
const clicarNoBotao = (sessao, seletor, texto) =>
  sessao.clicarNaPagina(`[...document.querySelectorAll(arguments[0])].find((b) => b.textContent === arguments[1])`, [
    seletor,
    texto,
  ]);

test("procurar à mão diz que está em dia; a procura automática, com o relógio adiantado, mostra a barra da versão nova, que instala e pede o reinício", async () => {
  const endereco = (caminho) => `https://127.0.0.1:${servidor.address().port}${caminho}`;
  const chaves = chavesMinisign();
  const instalacao = join(pasta, "instalado", "quorlane-tools");
  arvore(instalacao, "2.1.3", "antigo");
  arvore(join(pasta, "nova"), "2.2.0", "novo");
  execFileSync("tar", ["-czf", join(pasta, "pacote.tar.gz"), "-C", join(pasta, "nova"), "."]);
  const pacote = readFileSync(join(pasta, "pacote.tar.gz"));
  arquivos.set("/pacote.tar.gz", pacote);
  const manifesto = (versao) =>
    JSON.stringify({
      version: versao,
      notes: "Notas da versão.",
      platforms: { "linux-x86_64": { url: endereco("/pacote.tar.gz"), signature: chaves.assinar(pacote) } },
    });

  const { sessao, registro } = await driver.abrirJanela(BINARIO, {
    argumentos: [
      `--atualizacao=${endereco("/latest.json")}`,
      `--chave-de-atualizacao=${chaves.publica}`,
      `--autoridades=${join(pasta, "certificado.pem")}`,
      `--instalacao=${instalacao}`,
    ],
  });
  await sessao.aceitarTermo();
  assert.equal(await sessao.executar('return document.querySelector(".aviso-atualizacao") === null'), true);

  // The server offers the version that runs: the user's check finds nothing newer.
  const versao = (await sessao.invocar("plugin:app|version")).valor;
  arquivos.set("/latest.json", manifesto(versao));
  await clicarNoBotao(sessao, ".secoes button", "Configurações");
  await clicarNoBotao(sessao, ".painel-cabecalho button", "Procurar atualização");
  const situacao = () =>
    sessao.executar('return document.querySelector(".situacao-da-atualizacao")?.textContent ?? null');
  assert.equal(
    await esperar(async () => ((await situacao()) === "Esta é a versão mais recente." ? "em dia" : null), 30000),
    "em dia",
    await situacao(),
  );
  assert.equal(await sessao.executar('return document.querySelector(".aviso-atualizacao") === null'), true);

  // A newer version appears. The page's clock moves on 6 h: whichever
  // automatic check is still due (the first, 15 s after start, unless a slow
  // start already saw it pass; the one every 6 h) runs now, not in real time.
  arquivos.set("/latest.json", manifesto("2.2.0"));
  await sessao.executar("window.__relogioDaPagina.adiantar(6 * 3600 * 1000); return true");
  await sessao.esperarElemento(".aviso-atualizacao span", 60000);
  assert.equal(
    await sessao.executar('return document.querySelector(".aviso-atualizacao span").textContent'),
    "Versão 2.2.0 pronta.",
  );
  await sessao.clicarEm(".aviso-atualizacao button");
  assert.ok(
    await esperar(() => linhasDoRegistro(registro).includes("restart {}"), 30000),
    linhasDoRegistro(registro).join("\n"),
  );
  assert.equal(readFileSync(join(instalacao, "bin", "quorlane-tools"), "utf8"), "novo");
  await sessao.fechar();
});
