// End-to-end: the bioimpedance section in the real window with a folder
// standing in for the scale's memory card: it opens by itself, the report
// shows, storing and copying reach the history and the clipboard, the
// patient view opens and closes, and taking the card out is noticed. A
// weighing doubted for her asks before it is stored, copied or printed.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_CLI=build/bin/quorlane-cli \
//     QUORLANE_ARTEFATOS=build/artefatos xvfb-run -a node --test ui/e2e/tanita.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { rmSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { test } from "node:test";

import { esperarVisto, vigiarTextos } from "./exam_window.mjs";
import { guardarImpressao } from "./printed_sheets.mjs";
import { janelaComOCartao } from "./scale_card_window.mjs";
import { textoDe, textosDe } from "./section_session.mjs";
import { ARTEFATOS, erroDeReRender, esperar, linhasDoRegistro } from "./webdriver.mjs";

const CLI = resolve(process.env.QUORLANE_CLI ?? "build/bin/quorlane-cli");
const INTERVALO_DO_VIGIA_MS = 3000;

const PACIENTE = "Maria Souza";

// An earlier visit of the patient, 80 kg at a BMI of 29.4 (about 165 cm):
// the card's man (172 cm) does not look like her.
const VISITA_ANTERIOR = JSON.stringify({
  id: "bio-20240315T140509",
  kind: "bioimpedance",
  measuredAt: "2024-03-15T14:05:09",
  metrics: [
    { key: "peso", label: "Peso", value: 80.0, unit: "kg" },
    { key: "imc", label: "IMC", value: 29.4, unit: "kg/m²" },
  ],
  details: [],
});

const botao = (rotulo) => `//button[normalize-space()=${JSON.stringify(rotulo)}]`;

const janela = janelaComOCartao((dados) =>
  execFileSync(CLI, ["--data-dir", dados, "guardar-registro", PACIENTE, VISITA_ANTERIOR], { stdio: "ignore" }),
);

// Clicks the button whose whole text is `rotulo`.
async function clicarNoBotao(sessao, rotulo) {
  for (let vez = 0; ; vez++) {
    try {
      const v = await sessao.pedir("POST", "/element", { using: "xpath", value: botao(rotulo) });
      return await sessao.clicar(Object.values(v)[0]);
    } catch (e) {
      if (!(erroDeReRender(e) || e.webdriver === "no such element") || vez >= 40) throw e;
      await new Promise((r) => setTimeout(r, 100));
    }
  }
}

test("o cartão abre sozinho, o laudo aparece, guardar e copiar chegam ao histórico e à área de transferência", async () => {
  const { sessao, registro } = janela;
  await sessao.digitar(await sessao.esperarElemento(".paciente input"), PACIENTE);
  await sessao.esperarElemento(".tanita .laudo h1", 15000);
  assert.equal(await textoDe(sessao, ".tanita .laudo h1"), "Composição corporal por bioimpedância");
  assert.deepEqual(await textosDe(sessao, ".exames h3"), ["Slot 1", "Slot 3"]);
  // It opens on the card's newest weighing, hers, not on the last slot's last.
  assert.equal(await textoDe(sessao, ".exames button.ativa"), "20/03/2025 09:3078,4 kg");
  assert.equal((await textosDe(sessao, ".exames .etiqueta.atencao")).length, 2);
  assert.deepEqual(await textosDe(sessao, ".erros-do-cartao li"), ["Slot 1, linha 4: sem peso (Wk)"]);
  const [cartao] = (await sessao.invocar("detectar_cartoes")).valor;
  assert.equal(cartao.dataDir, join(janela.midia, "sdb", "TANITA", "GRAPHV1", "DATA"));
  assert.ok((await textosDe(sessao, ".tanita .acoes button")).includes(`Cartão em ${cartao.label}`));
  // The man's weighing picked: the identity check doubts it for her, so
  // the header's sex does not follow it (nothing of hers says her sex).
  await sessao.clicarNaPagina(
    `[...document.querySelectorAll(".exames button")].find((b) => b.textContent.startsWith("10/01/2025 00:00"))`,
  );
  assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), "10/01/2025 00:00conferir84,6 kg");
  const duvida = await esperar(() => textoDe(sessao, ".laudo-area > p.avisos"));
  const sexo = () => sessao.executar('return document.querySelector(".sexo input:checked")?.value ?? null');
  assert.notEqual(await sexo(), "male");
  assert.equal(
    await esperar(() => sessao.executar('return document.querySelector(".conteudo").dataset.paciente === arguments[0]', [PACIENTE])),
    true,
  );
  assert.equal(await sexo(), null);
  assert.match(duvida, /^Confira o paciente: a pesagem tem 172,0 cm .* guardar esta pesagem misturaria os prontuários\.$/);
  await sessao.esperarPintura();
  writeFileSync(join(ARTEFATOS, "tanita-laudo.png"), await sessao.captura());

  // The 2.5 s notices are caught as they come: a loaded machine may not
  // look twice in that time.
  await vigiarTextos(sessao, ".tanita .acoes .nota");
  // The identity check doubts this weighing, and the card flags it: storing
  // asks first, naming both; Cancelar stores nothing.
  const registrosGuardados = async () =>
    (await sessao.invocar("ler_historico", { nome: PACIENTE })).valor.records.map((r) => [r.kind, r.measuredAt]);
  await clicarNoBotao(sessao, "Guardar no histórico");
  await sessao.esperarElemento(".pergunta");
  assert.deepEqual(await textosDe(sessao, ".pergunta h2, .pergunta p, .pergunta button"), [
    "Guardar esta pesagem mesmo assim?",
    `${duvida.replace(/\. Se for outra pessoa, guardar esta pesagem misturaria os prontuários\.$/, "")}; o cartão marca esta pesagem: a idade não bate com o tempo entre as pesagens — idade de 29 anos onde a primeira pesagem indicaria cerca de 31. Se for outra pessoa, guardar esta pesagem no histórico de ${PACIENTE} misturaria os prontuários.`,
    "Escolha no cartão a pesagem de quem está na consulta, ou corrija o nome no topo, antes de guardar.",
    `Guardar em ${PACIENTE}`,
    "Cancelar",
  ]);
  await sessao.esperarPintura();
  writeFileSync(join(ARTEFATOS, "tanita-pergunta-da-pesagem.png"), await sessao.captura());
  await clicarNoBotao(sessao, "Cancelar");
  assert.equal(await esperar(() => sessao.executar('return document.querySelector(".pergunta") === null')), true);
  assert.deepEqual(await registrosGuardados(), [["bioimpedance", "2024-03-15T14:05:09"]]);
  await clicarNoBotao(sessao, "Guardar no histórico");
  await clicarNoBotao(sessao, `Guardar em ${PACIENTE}`);
  await esperarVisto(sessao, "Guardado no histórico.");
  const historico = await sessao.invocar("ler_historico", { nome: PACIENTE });
  assert.deepEqual(
    historico.valor.records.map((r) => [r.kind, r.measuredAt]),
    [
      ["bioimpedance", "2025-01-10T00:00:00"],
      ["bioimpedance", "2024-03-15T14:05:09"],
    ],
  );

  const linhaEsperada = (
    await sessao.invocar("linha_para_planilha", {
      exame: (await sessao.invocar("abrir_cartao", { caminho: join(janela.midia, "sdb") })).valor.measurements[3],
      nome: PACIENTE,
      comCabecalho: false,
    })
  ).valor;
  assert.match(linhaEsperada, /^Maria Souza\t2025-01-10\t/);
  // Copying it with her name asks what storing asked.
  await clicarNoBotao(sessao, "Copiar para planilha");
  assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Copiar esta pesagem mesmo assim?");
  await clicarNoBotao(sessao, `Copiar para ${PACIENTE}`);
  const copia = `clipboard ${JSON.stringify({ text: linhaEsperada })}`;
  assert.ok(await esperar(() => linhasDoRegistro(registro).includes(copia)), linhasDoRegistro(registro).join("\n"));
  await esperarVisto(sessao, "Copiado.");

  // The report prints alone, once the clinician says this weighing is hers:
  // printing asks what storing asks.
  const impressao = await guardarImpressao(sessao, registro, "tanita-laudo", async () => {
    await clicarNoBotao(sessao, "Imprimir ou salvar PDF");
    assert.equal(await esperar(() => textoDe(sessao, ".pergunta h2")), "Imprimir esta pesagem mesmo assim?");
    await clicarNoBotao(sessao, `Imprimir para ${PACIENTE}`);
  });
  const pdf = impressao.paginas.join("\n");
  assert.match(pdf, /Composição corporal por bioimpedância/);
  assert.doesNotMatch(pdf, /Abrir pasta TANITA/);
});

test("a tela da paciente abre em tela cheia e fecha com Esc e com um clique", async () => {
  const { sessao } = janela;
  const aberta = () => sessao.executar('return document.querySelector(".cortina.tela-cheia .tela-paciente") !== null');
  // The weighing with every segment, so that the view has all its drawings.
  await sessao.clicarNaPagina(
    `[...document.querySelectorAll(".exames button")].find((b) => b.textContent.startsWith("20/03/2025 09:30"))`,
  );
  assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), "20/03/2025 09:3078,4 kg");
  await esperar(async () => ((await textoDe(sessao, ".identificacao dd:nth-of-type(2)")) === "20/03/2025 09:30" ? true : null));
  await clicarNoBotao(sessao, "Mostrar à paciente");
  assert.equal(await esperar(aberta), true);
  assert.equal(await textoDe(sessao, ".tela-paciente h1"), PACIENTE);
  assert.deepEqual(
    (await textosDe(sessao, ".tela-paciente .mostrador figcaption")).slice(0, 4),
    ["Peso", "IMC", "Gordura corporal", "Água corporal"],
  );
  assert.deepEqual(
    await esperar(async () => {
      const t = await textosDe(sessao, ".tela-paciente .pentagono figcaption");
      return t.length === 2 ? t : null;
    }),
    ["Gordura por segmento", "Músculo por segmento"],
  );
  assert.equal(
    await sessao.executar('return document.querySelectorAll(".tela-paciente .corpo svg path[data-parte]").length'),
    5,
  );
  assert.equal(await textoDe(sessao, ".cortina .fechar-tela"), "Clique para fechar");
  await sessao.esperarPintura();
  writeFileSync(join(ARTEFATOS, "tanita-paciente.png"), await sessao.captura());

  await sessao.teclar("Escape");
  assert.equal(await esperar(async () => !(await aberta())), true);

  await clicarNoBotao(sessao, "Mostrar à paciente");
  assert.equal(await esperar(aberta), true);
  await sessao.clicarEm(".cortina.tela-cheia .fechar-tela");
  assert.equal(await esperar(async () => !(await aberta())), true);
});

test("tirar o cartão mostra que ele foi removido em uma passada do vigia", async () => {
  const { sessao } = janela;
  rmSync(join(janela.midia, "sdb", "TANITA"), { recursive: true, force: true });
  const inicio = Date.now();
  const aviso = await esperar(async () => {
    const t = await textosDe(sessao, ".tanita > p.avisos");
    return t.includes("O cartão foi removido.") ? t : null;
  }, INTERVALO_DO_VIGIA_MS + 2000);
  assert.deepEqual(aviso, ["O cartão foi removido."], `depois de ${Date.now() - inicio} ms`);
  assert.equal(await textoDe(sessao, ".exames .pendente"), "Nenhuma pesagem carregada.");
  assert.equal(await sessao.executar('return document.querySelector(".tanita .laudo") === null'), true);
  assert.deepEqual(await textosDe(sessao, ".tanita .acoes button"), ["Abrir pasta TANITA…"]);
});
