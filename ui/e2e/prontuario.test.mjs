// End-to-end: the chart note in the real window (evolutions, an addendum,
// the document on disk, copying and printing a range) and the structured
// note filled live from a conversation by the local language-model server.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/prontuario.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { preferenciasComModeloLocal, ServidorDeModelo } from "./fake_llm.mjs";
import { escreverCatalogoDosModelos, gerarModelosDeFala, instalarModelosDeFala } from "./speech_models.mjs";
import { guardarCaptura, irParaSecao, preencher } from "./section_session.mjs";
import { ARTEFATOS, BINARIO, Driver, esperar, linhasDoRegistro } from "./webdriver.mjs";
import { CABECALHO, guardarImpressao } from "./printed_sheets.mjs";

const ENTER = "\uE007";

function prepararPasta(dados) {
  const pacientes = join(dados, "Pacientes");
  mkdirSync(join(pacientes, "Ana Lima"), { recursive: true });
  return pacientes;
}

const clicarNoBotao = (sessao, escopo, texto) =>
  sessao.executar(
    `const [escopo, texto] = arguments;
     const b = [...document.querySelectorAll(escopo + " button")].find((b) => b.textContent === texto);
     if (!b || b.disabled) return false;
     b.click();
     return true;`,
    [escopo, texto],
  );

async function digitarPaciente(sessao, nome) {
  const campo = await sessao.esperarElemento(".paciente input");
  await sessao.digitar(campo, nome);
  await sessao.teclar("Escape");
}

async function imprimir(sessao, registro) {
  const impressao = await guardarImpressao(sessao, registro, "prontuario-periodo", async () =>
    assert.equal(await clicarNoBotao(sessao, ".painel-cabecalho", "Imprimir prontuário"), true),
  );
  return impressao.arquivo;
}

describe("o prontuário de uma paciente", () => {
  let driver;
  let janela;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    driver = await Driver.iniciar();
    janela = await driver.abrirJanela(BINARIO, {
      preparar: (dados) => {
        const pacientes = prepararPasta(dados);
        writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes, reportHeader: CABECALHO }));
      },
    });
    await janela.sessao.aceitarTermo();
  });
  after(async () => {
    await janela?.sessao.fechar();
    driver?.parar();
  });

  test("evoluções e um adendo: o arquivo guarda os dois; a impressão de um período só leva aquele atendimento", async () => {
    const { sessao, dados, registro } = janela;
    await digitarPaciente(sessao, "Ana Lima");
    await irParaSecao(sessao, "Prontuário");
    await sessao.esperarElemento('.painel label.campo textarea');
    const textos = ".painel label.campo textarea";

    // Nothing stored yet: bringing the day's measures has nothing to bring.
    assert.equal(await clicarNoBotao(sessao, ".painel-cabecalho", "Trazer as medidas de hoje"), true);
    assert.equal(
      await esperar(() =>
        sessao.executar(
          'return [...document.querySelectorAll(".painel > p.nota")].some((p) => p.textContent === "Nada guardado no histórico para trazer.")',
        ),
      ),
      true,
    );

    const atendimentos = [
      ["2026-01-15", ["Dor nas pernas há dois anos.", "", "", "Meias de compressão."]],
      ["2026-03-10", ["Inchaço ao fim do dia.", "Edema em tornozelos.", "Lipedema estágio 2.", ""]],
      ["2026-04-20", ["Retorno sem queixas.", "", "", ""]],
    ];
    for (const [i, [dia, soap]] of atendimentos.entries()) {
      await preencher(sessao, '.painel input[type="date"]', dia);
      const campos = await sessao.pedir("POST", "/elements", { using: "css selector", value: textos });
      for (const [j, texto] of soap.entries()) if (texto) await sessao.digitar(Object.values(campos[j])[0], texto);
      assert.equal(await clicarNoBotao(sessao, ".painel-cabecalho", "Guardar evolução"), true);
      assert.equal(
        await esperar(() => sessao.executar('return document.querySelectorAll("section.evolucao").length === arguments[0]', [i + 1])),
        true,
      );
    }
    // Stored: the form is empty again and "Guardar evolução" is gone.
    assert.deepEqual(
      await sessao.executar(
        `return [[...document.querySelectorAll(arguments[0])].every((t) => t.value === ""),
                 [...document.querySelectorAll(".painel-cabecalho button")].map((b) => b.textContent)]`,
        [textos],
      ),
      [true, ["Trazer as medidas de hoje", "Imprimir prontuário"]],
    );

    // A note stored for another day leaves today's day in the form, so the
    // next note is not filed under that day.
    const hojeNoCampo = () => sessao.executar('return document.querySelector(\'.painel input[type="date"]\').value');
    assert.equal(await hojeNoCampo(), await sessao.executar("return new Date().toLocaleDateString('sv-SE')"));

    // A correction of the March visit, as an addendum under it, written on
    // the day of a later visit.
    await preencher(sessao, '.painel input[type="date"]', "2026-04-20");
    await sessao.clicarNaPagina(
      `[...([...document.querySelectorAll("section.evolucao")].find((s) => s.textContent.includes("Inchaço"))
         ?.querySelectorAll("button") ?? [])].find((b) => b.textContent === "Corrigir")`,
    );
    const adendo = await sessao.esperarElemento("section.evolucao textarea");
    // "Corrigir" puts the caret in the addendum's box.
    assert.equal(
      await esperar(() => sessao.executar('return document.activeElement === document.querySelector("section.evolucao textarea")')),
      true,
    );
    await sessao.digitar(adendo, "Onde se lê estágio 2, leia-se estágio 3.");
    assert.equal(await clicarNoBotao(sessao, "section.evolucao", "Guardar adendo"), true);
    await sessao.esperarElemento("section.evolucao .adendo");
    assert.equal(await esperar(async () => (await hojeNoCampo()) !== "2026-04-20"), true);
    assert.deepEqual(
      await sessao.executar(
        `return [...document.querySelectorAll("section.evolucao")].map((s) =>
           [s.querySelector("h3").firstChild.textContent, s.querySelectorAll(".adendo").length])`,
      ),
      [
        ["20/04/2026 (escrita em " + hojeEmPtBr() + ")", 0],
        ["10/03/2026 (escrita em " + hojeEmPtBr() + ")", 1],
        ["15/01/2026 (escrita em " + hojeEmPtBr() + ")", 0],
      ],
    );
    assert.match(
      await sessao.executar('return document.querySelector(".adendo").textContent'),
      // The addendum carries the day of the form above it, and its text as
      // written, under no label of the SOAP.
      /^Adendo · 20\/04\/2026 \(escrita em \d\d\/\d\d\/\d{4}\) · Dra\. Helena Prado · CRM-SP 123456Onde se lê estágio 2, leia-se estágio 3\.$/,
    );
    await guardarCaptura(sessao, "prontuario-evolucoes.png");

    // The visit-note document holds the evolution and its addendum.
    const documento = JSON.parse(readFileSync(join(dados, "Pacientes", "Ana Lima", "prontuario.json"), "utf8"));
    const marco = documento.entries.find((e) => e.kind === "evolution" && e.visitDate === "2026-03-10");
    assert.deepEqual(
      [marco.subjective, marco.objective, marco.assessment, marco.plan, marco.author, marco.authorRegistry],
      ["Inchaço ao fim do dia.", "Edema em tornozelos.", "Lipedema estágio 2.", "", "Dra. Helena Prado", "CRM-SP 123456"],
    );
    const adendos = documento.entries.filter((e) => e.kind === "addendum");
    assert.deepEqual(
      adendos.map((e) => [e.amends, e.subjective, e.objective, e.assessment, e.plan]),
      [[marco.id, "Onde se lê estágio 2, leia-se estágio 3.", "", "", ""]],
    );
    assert.equal(documento.entries.length, 4);

    // Copying the March visit takes its addendum along.
    const antes = linhasDoRegistro(registro).length;
    await sessao.clicarNaPagina(
      `[...([...document.querySelectorAll("section.evolucao")].find((s) => s.textContent.includes("Inchaço"))
         ?.querySelectorAll("button") ?? [])].find((b) => b.textContent === "Copiar")`,
    );
    const copia = await esperar(() => linhasDoRegistro(registro).slice(antes).find((l) => l.startsWith("clipboard ")));
    const copiado = JSON.parse(copia.slice("clipboard ".length)).text;
    assert.match(copiado, /^10\/03\/2026 \(escrita em .*\) — Dra\. Helena Prado · CRM-SP 123456\nSubjetivo: Inchaço ao fim do dia\./);
    assert.match(copiado, /\n\nAdendo · .* — Dra\. Helena Prado · CRM-SP 123456\nOnde se lê estágio 2, leia-se estágio 3\.$/);
    assert.equal(await esperar(() => sessao.executar('return [...document.querySelectorAll(".acoes-da-evolucao button")].some((b) => b.textContent === "Copiado")')), true);

    // The range keeps only the March visit; that is what goes to paper.
    await preencher(sessao, ".escolha-datas label:nth-of-type(1) input", "2026-02-01");
    await preencher(sessao, ".escolha-datas label:nth-of-type(2) input", "2026-03-31");
    assert.match(
      await sessao.executar('return document.querySelector("article.laudo > p.nota").textContent'),
      /^Ana Lima · 1 atendimento de 3 · impresso em \d\d\/\d\d\/\d{4}$/,
    );
    await guardarCaptura(sessao, "prontuario-periodo.png");
    const pdf = await imprimir(sessao, registro);
    // NFKC undoes the "fi" ligature of the printed text.
    const papel = execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" }).normalize("NFKC").replace(/\s+/g, " ");
    for (const esperado of [
      "Prontuário",
      "Clínica Exemplo",
      "Inchaço ao fim do dia.",
      "Lipedema estágio 2.",
      "Onde se lê estágio 2, leia-se estágio 3.",
      "Assinatura e carimbo",
    ])
      assert.ok(papel.includes(esperado), `falta no papel: ${esperado}\n${papel}`);
    // The addendum is on paper as written, not under "Subjetivo:".
    assert.ok(papel.includes("CRM-SP 123456 Onde se lê estágio 2, leia-se estágio 3."), papel);
    assert.equal(papel.split("Subjetivo:").length - 1, 1, papel);
    for (const ausente of ["Dor nas pernas há dois anos.", "Retorno sem queixas.", "Imprimir de", "Corrigir", "Nova evolução"])
      assert.ok(!papel.includes(ausente), `não devia estar no papel: ${ausente}`);

    assert.equal(await clicarNoBotao(sessao, ".escolha-datas", "Todos os atendimentos"), true);
    assert.equal(await sessao.executar('return document.querySelectorAll("section.evolucao").length'), 3);
  });
});

function hojeEmPtBr() {
  const d = new Date();
  const dois = (n) => String(n).padStart(2, "0");
  return `${dois(d.getDate())}/${dois(d.getMonth() + 1)}/${d.getFullYear()}`;
}

// The live model: fills three fields from the new passage; the review writes
// the summary.
function responderComoModelo(pedido) {
  const sistema = pedido.corpo?.messages?.[0]?.content ?? "";
  if (sistema.startsWith("Você preenche")) {
    return JSON.stringify({
      updates: [
        { field: "F1", action: "set", value: "dor nas pernas há dois anos", evidence: "Tenho dor nas pernas há dois anos" },
        { field: "F5", action: "set", value: "sim", evidence: "sinto as pernas pesadas no fim do dia" },
        { field: "F15", action: "add", value: "camarão", evidence: "Tenho alergia a camarão" },
      ],
    });
  }
  if (sistema.startsWith("Você revisa")) {
    return JSON.stringify({
      fields: { F1: "dor nas pernas há dois anos", F5: "sim", F15: ["camarão"], F24: "Dor e peso nas pernas há dois anos; alergia a camarão." },
    });
  }
  return "{}";
}

const FALAS = [
  { startMs: 0, endMs: 2500, speaker: 0, text: "Bom dia, o que traz a senhora aqui?" },
  { startMs: 2600, endMs: 8000, speaker: 1, text: "Tenho dor nas pernas há dois anos e sinto as pernas pesadas no fim do dia." },
  { startMs: 8200, endMs: 10000, speaker: 1, text: "Tenho alergia a camarão." },
];

describe("o prontuário estruturado ao vivo", () => {
  let driver;
  let janela;
  let servidor;
  let modelos;
  before(async () => {
    mkdirSync(ARTEFATOS, { recursive: true });
    // The transcription section, which holds the panel, shows it once the
    // speech models are in place.
    modelos = mkdtempSync(join(tmpdir(), "quorlane-modelos-"));
    const catalogo = escreverCatalogoDosModelos(gerarModelosDeFala(modelos), join(modelos, "catalogo.json"));
    servidor = await new ServidorDeModelo(responderComoModelo).iniciar();
    driver = await Driver.iniciar();
    janela = await driver.abrirJanela(BINARIO, {
      argumentos: [`--modelos-de-fala=${catalogo}`],
      preparar: (dados) => {
        instalarModelosDeFala(join(modelos, "modelos"), dados);
        preferenciasComModeloLocal(dados, servidor, { patientsFolder: prepararPasta(dados) });
      },
    });
    await janela.sessao.aceitarTermo();
  });
  after(async () => {
    await janela?.sessao.fechar();
    driver?.parar();
    servidor?.parar();
    if (modelos) rmSync(modelos, { recursive: true, force: true });
  });

  // The panel, found by its title: the transcription section holds others.
  const NO_PAINEL = `const painel = [...document.querySelectorAll("section.painel")]
    .find((p) => p.querySelector(".painel-cabecalho h2")?.textContent === "Prontuário estruturado");`;
  const noPainel = (sessao, corpo, args = []) => sessao.executar(`${NO_PAINEL}\n${corpo}`, args);
  const status = (sessao) => noPainel(sessao, 'return painel?.querySelector(".nota-curta")?.textContent ?? null');
  const clicarNoPainel = (sessao, texto) =>
    noPainel(
      sessao,
      `const b = [...painel.querySelectorAll("button")].find((b) => b.textContent === arguments[0]);
       if (!b || b.disabled) return false;
       b.click();
       return true;`,
      [texto],
    );
  const interruptor = (sessao) => noPainel(sessao, 'return painel?.querySelector(".painel-cabecalho input[type=checkbox]")?.checked ?? null');
  const alternar = (sessao) => noPainel(sessao, 'painel.querySelector(".painel-cabecalho input[type=checkbox]").click(); return true;');
  const campoMostrado = (sessao, rotulo) =>
    sessao.executar(
      `const b = [...document.querySelectorAll("button.campo-estruturado")]
         .find((b) => b.querySelector(".rotulo").firstChild.textContent === arguments[0]);
       return b ? [b.querySelector(".valor").textContent, b.title, b.querySelector(".rotulo span")?.title ?? null] : null;`,
      [rotulo],
    );

  test("a conversa preenche os campos em grupos; o campo escrito à mão fica travado; finalizar revisa; o texto vai para a pasta", async () => {
    const { sessao, dados } = janela;
    await digitarPaciente(sessao, "Ana Lima");
    await irParaSecao(sessao, "Transcrição");
    assert.equal(await esperar(async () => (await interruptor(sessao)) !== null), true);
    assert.equal(await interruptor(sessao), false);
    await alternar(sessao);
    assert.equal(await esperar(() => status(sessao)), "Primeira consulta — quorlane · 0 de 24 campos");
    const prefs = JSON.parse(readFileSync(join(dados, "preferencias.json"), "utf8"));
    assert.equal(prefs.transcricao.liveEnabled, true);

    // The conversation arrives; the model's answer comes back as "estruturado" events.
    const r = await sessao.invocar("plugin:automacao|acrescentar_falas_de_teste", { trechos: FALAS, final: true });
    assert.deepEqual(r, { ok: true, valor: null });
    await esperar(async () => (await status(sessao)) === "Primeira consulta — quorlane · 3 de 24 campos");
    assert.equal(await status(sessao), "Primeira consulta — quorlane · 3 de 24 campos");
    assert.match(servidor.chats()[0].corpo.messages[1].content, /TRECHO NOVO:\n.*Tenho alergia a camarão\./s);
    assert.deepEqual(await campoMostrado(sessao, "Queixa principal"), [
      "dor nas pernas há dois anos",
      "Dito na consulta:\n“Tenho dor nas pernas há dois anos”",
      null,
    ]);
    assert.equal((await campoMostrado(sessao, "Peso e cansaço nas pernas"))[0], "Sim");
    assert.equal((await campoMostrado(sessao, "Alergias"))[0], "camarão");
    assert.equal((await campoMostrado(sessao, "Resumo"))[0], "escrito ao finalizar");
    assert.equal((await campoMostrado(sessao, "Gestações"))[0], "—");
    assert.deepEqual(
      await noPainel(sessao, 'return [...painel.querySelectorAll(".estruturado > div > h4")].map((h) => h.textContent)'),
      ["Queixa", "Sintomas", "Antecedentes", "Hábitos e tratamentos", "Impacto", "Fechamento"],
    );
    await guardarCaptura(sessao, "prontuario-estruturado-ao-vivo.png");

    // Written by hand: Enter saves, and the model may no longer change it.
    await sessao.clicarNaPagina(
      `[...document.querySelectorAll("button.campo-estruturado")]
         .find((b) => b.querySelector(".rotulo").firstChild.textContent === "Início dos sintomas")`,
    );
    const editor = await sessao.esperarElemento(".campo-estruturado.editando textarea");
    await sessao.digitar(editor, "há dois anos, depois da gestação");
    await sessao.teclar(ENTER);
    assert.equal(await esperar(() => sessao.executar('return document.querySelector(".campo-estruturado.editando") === null')), true);
    const inicio = await campoMostrado(sessao, "Início dos sintomas");
    assert.deepEqual([inicio[0], inicio[2]], ["há dois anos, depois da gestação", "Escrito por você: a IA não muda"]);
    const vista = (await sessao.invocar("ver_estruturado")).valor;
    assert.deepEqual([vista.fields[1].value, vista.fields[1].locked], ["há dois anos, depois da gestação", true]);

    // The review writes the summary and the note's text.
    assert.equal(await clicarNoPainel(sessao, "Finalizar e resumir"), true);
    // The note's text grows with the fields; the review adds the summary.
    const textoFinal = () => noPainel(sessao, 'return painel.querySelector("textarea.texto-estruturado")?.value ?? ""');
    await esperar(async () => (await textoFinal()).includes("Resumo:"));
    const texto = await textoFinal();
    assert.ok(texto.includes("Dor e peso nas pernas há dois anos; alergia a camarão."), texto);
    assert.ok(texto.includes("há dois anos, depois da gestação"), texto);
    const revisao = servidor.chats().at(-1).corpo.messages;
    assert.match(revisao[0].content, /^Você revisa/);
    assert.match(revisao[1].content, /CONVERSA:\n[\s\S]*Bom dia, o que traz a senhora aqui\?/);
    await guardarCaptura(sessao, "prontuario-estruturado-final.png");

    // No recording began this conversation: nothing to stamp the file with,
    // so the button waits. The command it sends keeps the text shown.
    assert.equal(
      await noPainel(sessao, 'return [...painel.querySelectorAll("button")].find((b) => b.textContent === "Guardar na pasta").disabled'),
      true,
    );
    const guardado = await sessao.invocar("guardar_estruturado", { nome: "Ana Lima", inicio: "2026-03-10T14:05:00", texto });
    assert.deepEqual(guardado, { ok: true, valor: "Guardado em transcricoes/prontuario estruturado 2026-03-10 14h05.txt." });
    const arquivo = readFileSync(join(dados, "Pacientes", "Ana Lima", "transcricoes", "prontuario estruturado 2026-03-10 14h05.txt"), "utf8");
    assert.ok(arquivo.endsWith(texto.trim() + "\n"), arquivo);

    // Switched off with no recording running: the note ends.
    await alternar(sessao);
    assert.equal(
      await esperar(() => noPainel(sessao, 'return painel.querySelector("textarea") === null && painel.querySelector(".nota-curta") === null')),
      true,
    );
    assert.equal(await interruptor(sessao), false);
    assert.equal((await sessao.invocar("ver_estruturado")).valor, null);
  });
});
