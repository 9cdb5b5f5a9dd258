// End-to-end: the photos section in the real window: the gallery loaded
// through the window's file scope (a photo that is a link is not listed, and
// its address, asked for all the same, shows nothing), a photo with a second
// name in another patient's folder shown under neither name and said in
// both lists, the enlarged photo, the comparison of two days and the
// removal of the patient, which archives the folder.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/fotos.test.mjs
import assert from "node:assert/strict";
import { copyFileSync, existsSync, linkSync, mkdirSync, readdirSync, readFileSync, symlinkSync, utimesSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";

import { abrirNaSecao, clicarNoBotao, guardarCaptura, preencherOAchado, textoDe, textosDe } from "./section_session.mjs";
import { ARTEFATOS, BINARIO, Driver, esperar } from "./webdriver.mjs";

const FIXTURES = fileURLToPath(new URL("../../tests/fixtures/", import.meta.url));
const PACIENTE = "Ana Lima";
const FOTOS = ["2025-03-20 frente.jpg", "2025-03-20 perfil.jpg", "2025-02-10 frente.jpg", "2025-02-10 perfil.jpg"];
const LIGACAO = "2025-01-05 costas.jpg";
// Ana's photo copied into Bia's folder as a hard link: one file, two names.
const OUTRA = "Bia Souza";
const COMPARTILHADA = "2025-01-05 frente.jpg";
const NA_OUTRA = "2025-01-05 bia frente.jpg";

// Four photos of two days, each written at noon UTC of its day, the history
// of four consultation days, and a link to a photo outside the patients folder.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  const pasta = join(pacientes, PACIENTE);
  mkdirSync(pasta, { recursive: true });
  copyFileSync(join(FIXTURES, "consultations", "historico-quorlane.json"), join(pasta, "historico-quorlane.json"));
  const foto = join(FIXTURES, "images", "red_blue.jpg");
  for (const nome of FOTOS) {
    copyFileSync(foto, join(pasta, nome));
    const meioDia = new Date(`${nome.slice(0, 10)}T12:00:00Z`);
    utimesSync(join(pasta, nome), meioDia, meioDia);
  }
  mkdirSync(join(dados, "fora"));
  copyFileSync(foto, join(dados, "fora", "outra.jpg"));
  symlinkSync(join(dados, "fora", "outra.jpg"), join(pasta, LIGACAO));
  copyFileSync(foto, join(pasta, COMPARTILHADA));
  mkdirSync(join(pacientes, OUTRA));
  copyFileSync(join(FIXTURES, "consultations", "historico-quorlane.json"), join(pacientes, OUTRA, "historico-quorlane.json"));
  linkSync(join(pasta, COMPARTILHADA), join(pacientes, OUTRA, NA_OUTRA));
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

// What the program says of a file it does not show, as it says it.
const outroNome = (arquivo, outro) =>
  `o arquivo ${arquivo} é o mesmo arquivo que ${outro}, na pasta de outro paciente (link físico); por segurança, ` +
  "ele não é lido nem gravado. Para usá-lo, confira de quem ele é e ponha em cada pasta uma cópia própria";
const atalho = (arquivo, alvo) =>
  `o arquivo ${arquivo} é um atalho (link simbólico) para ${alvo}; por segurança, ele não é lido nem gravado. ` +
  "Para usá-lo, ponha no lugar do atalho uma cópia do arquivo certo";

// Another name in the patient field, as typed over the last one; the
// section then shows that patient's folder.
async function trocarPaciente(sessao, nome) {
  const campo = await sessao.esperarElemento(".paciente input");
  await sessao.clicar(campo);
  await sessao.teclar("a", { ctrl: true });
  await sessao.teclar("\uE003");
  await sessao.digitar(campo, nome);
  await sessao.teclar("Escape");
  await sessao.executar("document.activeElement.blur(); return true");
  assert.equal(await esperar(async () => (await textoDe(sessao, ".painel h2")) === `Pasta de ${nome}` || null), true);
}

const ler = (sessao, script) => sessao.executar(script);

// Loads every image of the gallery afresh through its address: whether the
// window served it, and its width.
const carregarImagens = (sessao) =>
  sessao.executarAsync(
    `const pronto = arguments[0];
     const imagens = [...document.querySelectorAll(".galeria button.miniatura img")];
     Promise.all(imagens.map((i) => new Promise((ok) => {
       const nova = new Image();
       nova.onload = () => ok([i.alt, nova.naturalWidth]);
       nova.onerror = () => ok([i.alt, 0]);
       nova.src = i.src;
     }))).then(pronto);`,
  );

describe("as fotos do paciente", () => {
  let driver;
  let janela;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    driver = await Driver.iniciar({ QUORLANE_AGORA: "2025-03-25T10:00:00" });
    janela = await abrirNaSecao(driver, BINARIO, { preparar: prepararPacientes, secao: "Fotos", paciente: PACIENTE });
    await janela.sessao.esperarElemento(".galeria button.miniatura");
  });
  after(async () => {
    await janela?.sessao.fechar();
    driver?.parar();
  });

  test("a galeria carrega as fotos pela janela; a ligação para fora da pasta nem aparece nem carrega", async () => {
    const { sessao, dados } = janela;
    assert.equal(await textoDe(sessao, ".painel h2"), `Pasta de ${PACIENTE}`);
    assert.equal(await textoDe(sessao, ".painel > .nota"), join(dados, "Pacientes", PACIENTE));
    const miniaturas = await ler(
      sessao,
      'return [...document.querySelectorAll(".galeria button.miniatura")].map((m) => [m.querySelector("span").textContent, m.querySelector("small")?.textContent ?? null])',
    );
    // Newest first; the link (maybe another patient's photo) is not listed.
    assert.deepEqual(
      miniaturas.map(([, dia]) => dia),
      ["20/03/2025", "20/03/2025", "10/02/2025", "10/02/2025"],
    );
    assert.deepEqual(miniaturas.map(([nome]) => nome).sort(), [...FOTOS].sort());
    const larguras = Object.fromEntries(await carregarImagens(sessao));
    for (const nome of FOTOS) assert.ok(larguras[nome] > 0, `${nome} não carregou`);
    // The link's own address, made from a listed photo's: the window's file
    // scope serves nothing outside the patients folder.
    const daLigacao = await sessao.executarAsync(
      `const pronto = arguments[0];
       const img = document.querySelector(".galeria button.miniatura img");
       const endereco = img.src.replace(encodeURIComponent(img.alt), encodeURIComponent(${JSON.stringify(LIGACAO)}));
       if (endereco === img.src) { pronto(-1); return; }
       const nova = new Image();
       nova.onload = () => pronto(nova.naturalWidth);
       nova.onerror = () => pronto(0);
       nova.src = endereco;`,
    );
    assert.equal(daLigacao, 0, "a foto de fora da pasta de pacientes carregou");
    // The thumbnails on screen are the same photos, drawn.
    assert.equal(
      await esperar(() =>
        ler(sessao, `return [...document.querySelectorAll(".galeria button.miniatura img")].every((i) => i.complete && i.naturalWidth > 0) || null`),
      ),
      true,
    );
    await ler(sessao, "document.activeElement.blur(); return true");
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "fotos-galeria.png"), await sessao.captura());
  });

  test("a foto com outro nome na pasta de outra paciente não aparece em nenhuma das duas; cada lista diz onde está o outro nome", async () => {
    const { sessao, dados } = janela;
    const pacientes = join(dados, "Pacientes");
    const daAna = join(pacientes, PACIENTE, COMPARTILHADA);
    const naOutra = join(pacientes, OUTRA, NA_OUTRA);
    const semElas = () => ler(sessao, 'return [...document.querySelectorAll(".galeria button.miniatura img")].map((i) => i.alt)');
    assert.equal(await textoDe(sessao, ".fotos-recusadas > p"), "Estas imagens não aparecem aqui, porque podem ser de outro paciente:");
    // By name: the link "… costas.jpg", then the shared "… frente.jpg".
    assert.deepEqual(await textosDe(sessao, ".fotos-recusadas li"), [
      atalho(join(pacientes, PACIENTE, LIGACAO), join(dados, "fora", "outra.jpg")),
      outroNome(daAna, naOutra),
    ]);
    assert.deepEqual((await semElas()).sort(), [...FOTOS].sort());
    await ler(sessao, 'document.querySelector(".fotos-recusadas").scrollIntoView({ block: "center" }); return true');
    await guardarCaptura(sessao, "fotos-recusadas.png");

    // Under the other name, in the other patient's folder: said the same way.
    await trocarPaciente(sessao, OUTRA);
    assert.deepEqual(
      await esperar(async () => {
        const linhas = await textosDe(sessao, ".fotos-recusadas li");
        return linhas.length > 0 ? linhas : null;
      }),
      [outroNome(naOutra, daAna)],
    );
    assert.deepEqual(await semElas(), []);
    assert.equal(await textoDe(sessao, ".painel > .pendente"), null);
    await guardarCaptura(sessao, "fotos-recusadas-da-outra.png");

    await trocarPaciente(sessao, PACIENTE);
    await sessao.esperarElemento(".galeria button.miniatura");
  });

  test("a foto ampliada e a comparação por vista", async () => {
    const { sessao } = janela;
    await ler(sessao, `document.querySelector('.galeria button.miniatura img[alt="${FOTOS[0]}"]').click(); return true`);
    assert.equal(await esperar(() => textoDe(sessao, ".ampliada figcaption")), `${FOTOS[0]} · clique para fechar`);
    assert.equal(await esperar(() => ler(sessao, 'const i = document.querySelector(".ampliada img"); return (i.complete && i.naturalWidth > 0) || null')), true);
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "fotos-ampliada.png"), await sessao.captura());
    await sessao.teclar("Escape");
    assert.equal(await esperar(async () => ((await textoDe(sessao, ".ampliada")) === null ? true : null)), true);

    const colunas = () =>
      ler(
        sessao,
        `return [...document.querySelectorAll(".duas-colunas > div")].map((c) =>
           [c.querySelector(".nota").textContent, [...c.querySelectorAll("figcaption")].map((f) => f.textContent)])`,
      );
    await sessao.esperarElemento(".duas-colunas");
    // The oldest day against the newest; the link's day is no session.
    assert.deepEqual(await colunas(), [
      ["10/02/2025", ["Frente", "Perfil"]],
      ["20/03/2025", ["Frente", "Perfil"]],
    ]);
    await preencherOAchado(sessao, 'document.querySelectorAll(".escolha-datas select")[0]', "2025-02-10");
    await preencherOAchado(sessao, 'document.querySelectorAll(".escolha-datas select")[2]', "side");
    assert.deepEqual(
      await esperar(async () => {
        const c = await colunas();
        return c[0][0] === "10/02/2025" && c[1][1].length === 1 ? c : null;
      }),
      [
        ["10/02/2025", ["Perfil"]],
        ["20/03/2025", ["Perfil"]],
      ],
    );
    await sessao.esperarPintura();
    writeFileSync(join(ARTEFATOS, "fotos-comparar.png"), await sessao.captura());
  });

  test("tirar da lista com a confirmação digitada arquiva a pasta", async () => {
    const { sessao, dados } = janela;
    const pacientes = join(dados, "Pacientes");
    assert.equal(await clicarNoBotao(sessao, "Arquivar paciente…"), true);
    const campo = await sessao.esperarElemento('.conteudo input[placeholder="Nome do paciente"]');
    await sessao.digitar(campo, "ana lima");
    assert.equal(await clicarNoBotao(sessao, "Arquivar"), true);
    assert.equal(await esperar(() => ler(sessao, 'return [...document.querySelectorAll(".painel-cabecalho button")].map((b) => b.textContent).join() === "Criar pasta" || null')), true);
    assert.equal(await textoDe(sessao, ".painel > .nota"), `${join(pacientes, PACIENTE)} · ainda não existe`);
    assert.equal(existsSync(join(pacientes, PACIENTE)), false);
    const arquivada = join(pacientes, "Arquivados", PACIENTE);
    assert.deepEqual(readdirSync(arquivada).sort(), [...FOTOS, LIGACAO, COMPARTILHADA, "historico-quorlane.json"].sort());
    assert.equal(JSON.parse(readFileSync(join(arquivada, "historico-quorlane.json"), "utf8")).records.length, 7);
  });
});
