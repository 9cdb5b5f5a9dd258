// End-to-end: the page's process ends (here it is killed, by its process
// id): the window loads the page again by itself, the page says it was
// loaded again and that what was typed and not stored is gone, but for the
// chart note, which the program kept and the page offers back; and the
// commands answer as before. Ended again, with the next page process killed
// the moment it starts (the whole of it: the sandbox's launcher and all it
// started): the program goes on, the window says at once that the page is
// coming back, and the page comes back. Ended once more, with the next
// page's launcher frozen at birth so that the page can never start: the
// window gives it up after the time it allows and brings the page back.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/page_reload.test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  AVISO,
  avisoDaPaginaDeVolta,
  conferirAPaginaDeVolta,
  congelarOQueNascer,
  daPagina,
  descendentes,
  filhosDiretos,
  inspetorDe,
  matar,
  processoDaJanela,
  vivo,
} from "./page_processes.mjs";
import {
  escolherPaciente,
  guardarCaptura,
  irParaSecao,
  janelaParaOsTestes,
  pastaComPacientes,
  preencher,
  rascunhosNoDisco,
  textoDe,
  textosDe,
} from "./section_session.mjs";
import { Driver, esperar, linhasDoRegistro, Sessao } from "./webdriver.mjs";

const PACIENTE = "Maria Souza";

const prepararPacientes = (dados) => pastaComPacientes(dados, [{ nome: PACIENTE }]);

const janela = janelaParaOsTestes({ preparar: prepararPacientes });

test("o processo da página termina: a janela carrega a página de novo, que avisa o que se perdeu", async () => {
  const { sessao, registro } = janela;
  await escolherPaciente(sessao, PACIENTE);
  await irParaSecao(sessao, "Prontuário");
  await sessao.esperarElemento(".painel textarea", 15000);
  await preencher(sessao, ".painel textarea", "Dor nas pernas ao fim do dia.");
  assert.equal(await sessao.executar('return document.querySelector(".painel textarea").value'), "Dor nas pernas ao fim do dia.");
  assert.equal(await sessao.executar('return document.querySelector(".pagina-recarregada") === null'), true);
  // Kept by the program as it was typed (a moment's work, done before the page stops).
  assert.ok(
    await esperar(() => rascunhosNoDisco(janela.dados).some((r) => r.subjective === "Dor nas pernas ao fim do dia.")),
    JSON.stringify(rascunhosNoDisco(janela.dados)),
  );

  const programa = processoDaJanela(registro);
  assert.ok(programa, "o processo da janela não foi achado");
  const paginas = descendentes(programa).filter((p) => p.exe.endsWith("/WebKitWebProcess"));
  assert.equal(paginas.length, 1, JSON.stringify(descendentes(programa)));
  process.kill(paginas[0].pid, "SIGKILL");
  const paginaNova = () => descendentes(programa).find((p) => p.exe.endsWith("/WebKitWebProcess") && p.pid !== paginas[0].pid);
  assert.ok(await esperar(paginaNova, 30000), "a janela não abriu outro processo para a página");

  // The driver's session ends with the page's process (WebDriver says so);
  // a second driver reaches the same program through its inspector.
  const inspetor = inspetorDe(programa);
  const driver = await Driver.iniciar({}, inspetor);
  try {
    const { sessionId } = await driver.pedir("POST", "/session", { capabilities: {} });
    await depoisDaQueda(new Sessao(driver, sessionId), registro, programa, paginas[0].pid);
  } finally {
    driver.parar();
  }

  // The page's process ends again, and the next one is killed the moment it
  // starts, before it has said who it is: the program goes on, says at once
  // that the page is coming back, and brings it back.
  const paginaAtual = descendentes(programa).filter((p) => p.exe.endsWith("/WebKitWebProcess"));
  assert.equal(paginaAtual.length, 1, JSON.stringify(descendentes(programa)));
  const antes = filhosDiretos(programa);
  const linhasAntes = linhasDoRegistro(registro).length;
  process.kill(paginaAtual[0].pid, "SIGKILL");
  const congelados = await congelarOQueNascer(programa, antes);
  assert.ok(congelados.length > 0, "a janela não abriu outro processo para a página");
  assert.ok(congelados.every(daPagina), JSON.stringify(congelados));
  matar(congelados);
  const mortos = congelados.map((p) => p.pid);
  const novas = () => linhasDoRegistro(registro).slice(linhasAntes);
  const fins = () => novas().filter((l) => l.startsWith('pagina {"terminou"'));
  assert.ok(await esperar(() => fins().length === 2, 30000), novas().join("\n"));
  assert.deepEqual(fins(), ['pagina {"terminou":"queda"}', 'pagina {"terminou":"queda"}']);
  assert.ok(vivo(programa), "o programa terminou com o processo da página");
  // The window's own notice, from the first end on, until the page is back.
  assert.equal(novas().filter((l) => l.startsWith("aviso_da_janela ")).at(0), 'aviso_da_janela {"mostrado":true}');
  const paginaDeVolta = () =>
    descendentes(programa).find((p) => p.exe.endsWith("/WebKitWebProcess") && !mortos.includes(p.pid) && p.pid !== paginaAtual[0].pid);
  assert.ok(await esperar(paginaDeVolta, 30000), "a página não voltou");
  assert.ok(
    await esperar(() => novas().includes('aviso_da_janela {"mostrado":false}'), 30000),
    novas().join("\n"),
  );
  assert.ok(vivo(programa));
  const outro = await Driver.iniciar({}, inspetor);
  try {
    const { sessionId } = await outro.pedir("POST", "/session", { capabilities: {} });
    const sessao = new Sessao(outro, sessionId);
    const aviso = await avisoDaPaginaDeVolta(sessao);
    assert.equal(aviso, AVISO);
    const termo = await sessao.invocar("aviso_de_uso");
    assert.equal(termo.ok && termo.valor.accepted, true, JSON.stringify(termo));
    await sessao.teclar("Escape");
    await guardarCaptura(sessao, "pagina-recarregada-duas-vezes.png");
  } finally {
    outro.parar();
  }
});

test("o lançador da próxima página nunca a deixa começar: a janela desiste dele e traz a página de volta", async () => {
  const { registro } = janela;
  const programa = processoDaJanela(registro);
  assert.ok(programa, "o processo da janela não foi achado");
  const paginaAtual = descendentes(programa).filter((p) => p.exe.endsWith("/WebKitWebProcess"));
  assert.equal(paginaAtual.length, 1, JSON.stringify(descendentes(programa)));
  const antes = filhosDiretos(programa);
  const linhasAntes = linhasDoRegistro(registro).length;
  const novas = () => linhasDoRegistro(registro).slice(linhasAntes);
  process.kill(paginaAtual[0].pid, "SIGKILL");

  // The next page's launcher is frozen at birth and stays so: it holds the
  // page's socket and never lets the page start, as a sandbox whose
  // launcher died between making it and letting it go on. WebKit waits for
  // it without end; the window, only for the time it allows.
  const congelados = await congelarOQueNascer(programa, antes);
  try {
    assert.ok(congelados.length > 0, "a janela não abriu outro processo para a página");
    assert.ok(congelados.every(daPagina), JSON.stringify(congelados));
    assert.ok(await esperar(() => novas().includes('pagina {"nao_veio":15}'), 60000), novas().join("\n"));
    assert.deepEqual(novas().slice(0, 2), ['pagina {"terminou":"queda"}', 'aviso_da_janela {"mostrado":true}']);
    const frescos = () =>
      descendentes(programa).filter((p) => p.exe.endsWith("/WebKitWebProcess") && !congelados.some((c) => c.pid === p.pid));
    assert.ok(await esperar(() => frescos().length === 1, 30000), "a página não voltou");
    assert.ok(
      await esperar(() => novas().includes('aviso_da_janela {"mostrado":false}'), 30000),
      novas().join("\n"),
    );
  } finally {
    // What was frozen ends now; the page that came back is not touched by it.
    matar(congelados);
  }
  assert.ok(await esperar(() => congelados.every((p) => !vivo(p.pid)), 15000), JSON.stringify(congelados));
  assert.ok(vivo(programa), "o programa terminou");

  await conferirAPaginaDeVolta(programa);
  // One end only (the page killed at the start); the launcher given up is
  // no end of the page, nor is its death afterwards.
  assert.deepEqual(
    novas().filter((l) => l.startsWith("pagina ")),
    ['pagina {"terminou":"queda"}', 'pagina {"nao_veio":15}'],
  );
});

async function depoisDaQueda(sessao, registro, programa, antiga) {
  // The page comes back by itself, with the notice, on the first section.
  const aviso = await avisoDaPaginaDeVolta(sessao);
  assert.equal(aviso, AVISO);
  assert.deepEqual(linhasDoRegistro(registro).filter((l) => l.startsWith('pagina {"terminou"')), ['pagina {"terminou":"queda"}']);
  assert.deepEqual(
    descendentes(programa).filter((p) => p.exe.endsWith("/WebKitWebProcess") && p.pid === antiga),
    [],
  );
  assert.equal(await textoDe(sessao, ".titulo-secao"), "Bioimpedância");
  assert.equal(await sessao.executar('return document.querySelector(".paciente input").value'), "");
  // The patient field takes the focus and opens its suggestions; closed for the picture.
  await sessao.teclar("Escape");
  await guardarCaptura(sessao, "pagina-recarregada.png");

  // Commands answer, through the bridge and through the page.
  const termo = await sessao.invocar("aviso_de_uso");
  assert.equal(termo.ok && termo.valor.accepted, true, JSON.stringify(termo));
  await escolherPaciente(sessao, PACIENTE);
  await irParaSecao(sessao, "Histórico");
  assert.ok(await esperar(async () => (await textosDe(sessao, ".registro")).length === 1, 15000));
  await irParaSecao(sessao, "Prontuário");
  assert.equal(await sessao.executar('return document.querySelector(".painel textarea").value'), "");
  // The chart note typed before the page stopped was kept by the program: it
  // is offered back for her, and taken back into the form.
  assert.match(
    await esperar(() => textoDe(sessao, ".rascunho-guardado")),
    /^Evolução não guardada, escrita em .*Subjetivo: Dor nas pernas ao fim do dia\.Retomar esta evoluçãoDescartar$/,
  );
  await guardarCaptura(sessao, "pagina-recarregada-evolucao-oferecida.png");
  await sessao.executar('[...document.querySelectorAll(".rascunho-guardado button")][0].click(); return true');
  assert.equal(
    await esperar(() => sessao.executar('return document.querySelector(".painel textarea").value || null')),
    "Dor nas pernas ao fim do dia.",
  );

  // The notice stays until the clinician closes it.
  assert.equal(await textoDe(sessao, ".pagina-recarregada p"), AVISO);
  await sessao.executar('document.querySelector(".pagina-recarregada button").click(); return true');
  assert.equal(await esperar(() => sessao.executar('return document.querySelector(".pagina-recarregada") === null')), true);
}
