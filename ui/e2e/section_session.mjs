// Small steps the section tests share: typing a patient in the header,
// going to a section, setting a field, reading or pressing what a section
// shows, and keeping a picture of the window.
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before } from "node:test";

import { ARTEFATOS, BINARIO, Driver, esperar } from "./webdriver.mjs";

// A patients folder in `dados` with one patient per entry of `pacientes`
// ({ nome, contato }), each with one tape record and, when given, a stored
// contact; the preferences point at it. Returns the patients folder.
export function pastaComPacientes(dados, pacientes) {
  const pasta = join(dados, "Pacientes");
  for (const { nome, contato } of pacientes) {
    mkdirSync(join(pasta, nome), { recursive: true });
    writeFileSync(
      join(pasta, nome, "historico-quorlane.json"),
      JSON.stringify({
        version: 1,
        ...(contato ? { contact: contato } : {}),
        records: [
          {
            id: "fita-20260301T100000",
            kind: "tape",
            measuredAt: "2026-03-01T10:00:00",
            note: null,
            source: null,
            metrics: [{ key: "cintura", label: "Cintura", value: 80, unit: "cm" }],
            details: [],
          },
        ],
      }),
    );
  }
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pasta }));
  return pasta;
}

// A stored tape record of the day, with its waist alone.
export const fitaGuardada = (dia, cintura) => ({
  id: `fita-${dia.replaceAll("-", "")}T100000`,
  kind: "tape",
  measuredAt: `${dia}T10:00:00`,
  note: null,
  source: null,
  metrics: [{ key: "fita_cintura", label: "Cintura", value: cintura, unit: "cm" }],
  details: [],
});

// The chart notes typed and not stored that the program keeps, as its data
// folder holds them now. The file being written goes by another name
// (".novo") until it is whole; one removed while they are read is none.
export function rascunhosNoDisco(dados) {
  const pasta = join(dados, "rascunhos");
  if (!existsSync(pasta)) return [];
  return readdirSync(pasta)
    .filter((n) => n.endsWith(".json"))
    .flatMap((n) => {
      try {
        return [JSON.parse(readFileSync(join(pasta, n), "utf8"))];
      } catch (e) {
        if (e.code === "ENOENT") return [];
        throw e;
      }
    });
}

// Types the name into the patient field and closes its suggestions.
export async function escolherPaciente(sessao, nome) {
  await sessao.digitar(await sessao.esperarElemento(".paciente input"), nome);
  await sessao.teclar("Escape");
}

// The text of the first element the selector finds, or null.
export const textoDe = (sessao, css) =>
  sessao.executar(`return document.querySelector(${JSON.stringify(css)})?.textContent ?? null`);

// The texts of every element the selector finds.
export const textosDe = (sessao, css) =>
  sessao.executar("return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)", [css]);

// The window as drawn, kept in ARTEFATOS under this file name.
export async function guardarCaptura(sessao, nome) {
  await sessao.esperarPintura();
  writeFileSync(join(ARTEFATOS, nome), await sessao.captura());
}

// Presses the section bar's button with this label and waits for its title.
export async function irParaSecao(sessao, rotulo) {
  const achou = await sessao.executar(
    `const b = [...document.querySelectorAll(".secoes button")].find((b) => b.firstChild?.textContent === arguments[0]);
     b?.click();
     return Boolean(b);`,
    [rotulo],
  );
  if (!achou) throw new Error(`seção ${rotulo} não encontrada`);
  const chegou = await esperar(() =>
    sessao.executar('return document.querySelector(".titulo-secao")?.textContent === arguments[0]', [rotulo]),
  );
  if (!chegou) throw new Error(`a seção ${rotulo} não abriu`);
}

// Sets a field's text the way typing does, so React sees the change.
export function preencher(sessao, css, valor) {
  return preencherOAchado(sessao, "document.querySelector(arguments[0])", valor, [css]);
}

// The same for the field that `expressao` (a script expression over
// `arguments`, which start with `args`) finds. The event goes out from a task
// of the page's own, as a key press's does: from the driver's script WebKit
// runs the page's pending microtasks between the event's listeners, and React
// could then draw the field again with its old text between its two
// listeners of that event, losing what was set.
export function preencherOAchado(sessao, expressao, valor, args = []) {
  return sessao.executarAsync(
    `const valor = arguments[arguments.length - 2], pronto = arguments[arguments.length - 1];
     setTimeout(() => {
       const el = ${expressao};
       const prototipo = Object.getPrototypeOf(el);
       Object.getOwnPropertyDescriptor(prototipo, "value").set.call(el, valor);
       el.dispatchEvent(new Event(el.tagName === "SELECT" ? "change" : "input", { bubbles: true }));
       pronto(true);
     }, 0);`,
    [...args, valor],
  );
}

// Clicks the first button whose text is exactly this; answers whether one was found.
export const clicarNoBotao = (sessao, texto) =>
  sessao.executar(
    `const b = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(texto)});
     if (!b) return false;
     b.click();
     return true;`,
  );

// Clicks the first button whose text is exactly this once it is enabled (a
// section keeps its buttons disabled until its data is in); answers whether
// it was clicked within the wait.
export const clicarQuandoHabilitado = async (sessao, texto) =>
  (await esperar(() =>
    sessao.executar(
      `const b = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0]);
       if (!b || b.disabled) return null;
       b.click();
       return true;`,
      [texto],
    ),
  )) === true;

// Opens the window on a fresh data folder filled by `preparar`, accepts the
// terms, goes to the section with this label and types the patient.
export async function abrirNaSecao(driver, binario, { preparar, secao, paciente }) {
  const janela = await driver.abrirJanela(binario, { preparar });
  const { sessao } = janela;
  await sessao.aceitarTermo();
  await irParaSecao(sessao, secao);
  await escolherPaciente(sessao, paciente);
  return janela;
}

// One window for the tests of a file: started before them with the page's
// clock at `agora` and the environment `ambiente(janela)` answers (called then),
// the data folder made by `preparar`, the terms accepted and, when given,
// `paciente` typed in; closed after them. The returned object is filled in
// by then: { sessao, dados, registro }.
export function janelaParaOsTestes({ agora, ambiente, preparar, paciente, argumentos = [] }) {
  const janela = {};
  let driver;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    driver = await Driver.iniciar({ ...(agora ? { QUORLANE_AGORA: agora } : {}), ...ambiente?.(janela) });
    Object.assign(janela, await driver.abrirJanela(BINARIO, { preparar, argumentos }));
    await janela.sessao.aceitarTermo();
    if (paciente) {
      await escolherPaciente(janela.sessao, paciente);
      await janela.sessao.executar("document.activeElement.blur(); return true");
    }
  });
  after(async () => {
    await janela.sessao?.fechar();
    driver?.parar();
  });
  return janela;
}
