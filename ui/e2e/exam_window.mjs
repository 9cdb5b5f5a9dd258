// What the exam sections' end-to-end tests share: a window on a patients
// folder that talks to the fake model server, short notices caught as they
// come, and the section steps of section_session.mjs.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before } from "node:test";

import { preferenciasComModeloLocal, ServidorDeModelo } from "./fake_llm.mjs";
import { escolherPaciente, textoDe } from "./section_session.mjs";
import { ARTEFATOS, BINARIO, Driver, esperar } from "./webdriver.mjs";

export { ARTEFATOS, BINARIO };
export { guardarCaptura, irParaSecao, preencher, textoDe, textosDe } from "./section_session.mjs";

// One window for the tests of a file: started before them, with the model
// server answering `respostas` and the environment `ambiente` (a fixed clock,
// say), and closed after them. The returned object is filled in by then:
// { sessao, dados, registro, pacientes, laudos, servidor }.
export function janelaDoArquivo(pacientes, respostas, ambiente = {}) {
  const janela = {};
  let driver;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    janela.servidor = await new ServidorDeModelo(respostas).iniciar();
    driver = await Driver.iniciar(ambiente);
    Object.assign(janela, await abrirComPacientes(driver, BINARIO, janela.servidor, pacientes));
  });
  after(async () => {
    await janela.sessao?.fechar();
    driver?.parar();
    janela.servidor?.parar();
  });
  return janela;
}

// A window whose patients folder holds `pacientes` (name → history records
// or null for an empty folder), with the terms accepted.
export async function abrirComPacientes(driver, binario, servidor, pacientes) {
  const janela = await driver.abrirJanela(binario, {
    preparar: (dados) => {
      const pasta = join(dados, "Pacientes");
      for (const [nome, registros] of Object.entries(pacientes)) {
        mkdirSync(join(pasta, nome), { recursive: true });
        if (registros)
          writeFileSync(join(pasta, nome, "historico-quorlane.json"), JSON.stringify({ version: 1, records: registros }));
      }
      mkdirSync(join(dados, "laudos"), { recursive: true });
      preferenciasComModeloLocal(dados, servidor, { patientsFolder: pasta });
    },
  });
  await janela.sessao.aceitarTermo();
  return { ...janela, pacientes: join(janela.dados, "Pacientes"), laudos: join(janela.dados, "laudos") };
}

// Types the patient's name and closes the suggestions.
export async function digitarPaciente(sessao, nome) {
  await escolherPaciente(sessao, nome);
  await sessao.executar("document.activeElement.blur(); return true");
}

export function clicarNoBotao(sessao, texto) {
  return sessao.executar(
    `const b = [...document.querySelectorAll("button")].find((b) => b.textContent === arguments[0] && !b.disabled);
     if (!b) return false;
     b.click();
     return true;`,
    [texto],
  );
}

// Waits until the element's text is `esperado`; answers the last text seen.
export async function esperarTexto(sessao, css, esperado, ms = 15000) {
  let ultimo = null;
  await esperar(async () => {
    ultimo = await textoDe(sessao, css);
    return ultimo === esperado;
  }, ms);
  return ultimo;
}

// Keeps every text that elements matching `css` show from now on: an ok
// notice goes after 2.5 s, sooner than a slow machine may look twice.
export function vigiarTextos(sessao, css) {
  return sessao.executar(
    `const css = arguments[0];
     const vistos = (window.__vistos = []);
     const ver = () => {
       for (const e of document.querySelectorAll(css)) if (!vistos.includes(e.textContent)) vistos.push(e.textContent);
     };
     new MutationObserver(ver).observe(document.body, { childList: true, subtree: true, characterData: true });
     return true;`,
    [css],
  );
}

// Waits until `texto` (a text, or a pattern) was shown by the watched
// elements; answers the text seen.
export async function esperarVisto(sessao, texto, ms = 15000) {
  const confere = (t) => (typeof texto === "string" ? t === texto : texto.test(t));
  const visto = await esperar(async () => (await sessao.executar("return window.__vistos")).find(confere), ms);
  if (!visto) throw new Error(`não apareceu: ${texto}; vistos: ${JSON.stringify(await sessao.executar("return window.__vistos"))}`);
  return visto;
}

// The next answer of the shell's file dialog.
export async function responderDialogo(sessao, resposta) {
  const r = await sessao.invocar("plugin:automacao|responder_dialogo", { resposta });
  if (!r.ok) throw new Error(r.erro);
}

export function historico(pacientes, nome) {
  return JSON.parse(readFileSync(join(pacientes, nome, "historico-quorlane.json"), "utf8")).records;
}
