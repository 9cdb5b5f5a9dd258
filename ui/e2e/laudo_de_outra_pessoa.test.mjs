// End-to-end: a laboratory report read in the real window for Helena Duarte,
// whose folder holds her collection of 05/03/2025 (haemoglobin 11,8). A
// report whose text names "Paciente: Marta Ramos" is read with a word that
// names both, and storing it asks; cancelled, nothing is stored. A
// rectified report of her own 05/03/2025 collection (haemoglobin 12,1)
// says which stored value it replaces before it is stored, and the other
// results of the collection stay. Marta's name printed after each label
// form laboratories use (a hyphen, dots, a bracketed gender ending, a form
// of address, the name alone on the next line, "Nome:", "Cliente:",
// "Paciente/Cliente:") is said and asks just the same; Helena's own name
// spelled more fully, with an initial or in capitals asks nothing.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/laudo_de_outra_pessoa.test.mjs
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import {
  clicarNoBotao,
  digitarPaciente,
  esperarVisto,
  guardarCaptura,
  historico,
  irParaSecao,
  janelaDoArquivo,
  responderDialogo,
  textoDe,
  vigiarTextos,
} from "./exam_window.mjs";
import { respostaDoChat } from "./fake_llm.mjs";
import { pdfComTexto } from "./tiny_pdf.mjs";
import { esperar } from "./webdriver.mjs";

const HELENA = "Helena Duarte";
const COLETA = {
  id: "sangue-20250305T080000",
  kind: "blood",
  measuredAt: "2025-03-05T08:00:00",
  note: null,
  source: null,
  metrics: [
    { key: "sangue_hemoglobina", label: "Hemoglobina", value: 11.8, unit: "g/dL" },
    { key: "sangue_ferritina", label: "Ferritina", value: 30, unit: "ng/mL" },
  ],
  details: [
    { label: "Hemoglobina (referência)", value: "12,0 a 16,0" },
    { label: "Ferritina (referência)", value: "15 a 150" },
  ],
};

const laudo = (paciente, dia, linhas, cabecalho = [`Paciente: ${paciente}   Data da coleta: ${dia}`]) =>
  pdfComTexto([
    "LABORATORIO SAO LUCAS - Analises Clinicas",
    ...cabecalho,
    ...linhas,
    "Observacao: amostra sem hemolise. Valores de referencia para adultos, conforme o metodo do laboratorio.",
    "Responsavel tecnico: Dr. Joao Pereira CRM 12345",
  ]);
const resposta = (dia, resultados) =>
  respostaDoChat(
    JSON.stringify({
      collected_at: dia,
      laboratory: "Laboratorio Sao Lucas",
      results: resultados.map(([name, value, unit, reference]) => ({ name, value, unit, reference })),
    }),
  );

// Marta's name as laboratories print it, each form the lines of the
// report's heading.
const FORMAS_DE_MARTA = [
  ["Paciente: Sr(a). Marta Ramos   Data da coleta: 14/03/2025"],
  ["Paciente:", "Marta Ramos", "Data da coleta: 14/03/2025"],
  ["Paciente - Marta Ramos - Data da coleta: 14/03/2025"],
  ["Paciente(a): Marta Ramos   Data da coleta: 14/03/2025"],
  ["Paciente ........ Marta Ramos   Data da coleta: 14/03/2025"],
  ["Paciente: Sra. Marta Ramos   Data da coleta: 14/03/2025"],
  ["Paciente: Dr(a). Marta Ramos   Data da coleta: 14/03/2025"],
  ["Nome: Marta Ramos   Data da coleta: 14/03/2025"],
  ["Cliente: MARTA RAMOS   Data da coleta: 14/03/2025"],
  ["Paciente/Cliente: Marta Ramos   Data da coleta: 14/03/2025"],
];
// Helena's own name, spelled as fully as each laboratory does.
const FORMAS_DE_HELENA = [
  ["2025-03-16", ["Paciente: Helena Maria Duarte   Data da coleta: 16/03/2025"]],
  ["2025-03-17", ["Paciente(a): Sra. HELENA M. DUARTE   Data da coleta: 17/03/2025"]],
  ["2025-03-18", ["Nome:", "Hélena Maria da Conceição Duarte", "Data da coleta: 18/03/2025"]],
];
const GLICOSE = [["Glicose", "90", "mg/dL", "70 a 99"]];

// The model answers Marta's report first, then Helena's rectified one,
// then each of Marta's forms and each of Helena's.
const janela = janelaDoArquivo({ [HELENA]: [COLETA] }, [
  resposta("2025-03-12", [
    ["Hemoglobina", "13,9", "g/dL", "12,0 a 16,0"],
    ["Glicose", "90", "mg/dL", "70 a 99"],
  ]),
  resposta("2025-03-05", [["Hemoglobina", "12,1", "g/dL", "12,0 a 16,0"]]),
  ...FORMAS_DE_MARTA.map(() => resposta("2025-03-14", GLICOSE)),
  ...FORMAS_DE_HELENA.map(([dia]) => resposta(dia, GLICOSE)),
], { QUORLANE_AGORA: "2025-03-20T09:00:00" });

const aceito = (s) => s.executar('return document.querySelector(".conteudo").dataset.paciente');
const pergunta = (s) =>
  s.executar(
    `const d = document.querySelector(".pergunta");
     return d && { titulo: d.querySelector("h2").textContent, texto: d.querySelector("p").textContent,
                   botoes: [...d.querySelectorAll("button")].map((b) => b.textContent) };`,
  );
const semPergunta = (s) => esperar(() => s.executar('return document.querySelector(".pergunta") === null'));
const arquivoDoHistorico = () => readFileSync(join(janela.pacientes, HELENA, "historico-quorlane.json"), "utf8");

async function lerOLaudo(sessao, nome, bytes, resultados) {
  const caminho = join(janela.laudos, nome);
  writeFileSync(caminho, bytes);
  await vigiarTextos(sessao, ".painel .ler-com-ia + p");
  await responderDialogo(sessao, [caminho]);
  assert.equal(await clicarNoBotao(sessao, "Ler laudo com IA (PDF ou foto)…"), true);
  await esperarVisto(sessao, `${resultados} resultado${resultados === 1 ? "" : "s"} — confira com o laudo antes de guardar.`);
}

test("um laudo com o nome de outra pessoa: a leitura diz, com os dois nomes, e guardar pergunta", async () => {
  const { sessao, servidor } = janela;
  await irParaSecao(sessao, "Exames de sangue");
  await digitarPaciente(sessao, HELENA);
  assert.equal(await esperar(async () => (await aceito(sessao)) === HELENA), true);

  await lerOLaudo(sessao, "laudo-marta.pdf", laudo("Marta Ramos", "12/03/2025", ["Hemoglobina 13,9 g/dL 12,0 a 16,0", "Glicose 90 mg/dL 70 a 99"]), 2);
  const aviso =
    "O laudo traz o nome Marta Ramos, e o paciente no topo é Helena Duarte. Confira de quem é o laudo antes de guardar.";
  assert.equal(await esperar(() => textoDe(sessao, ".outra-pessoa")), aviso);
  // Only the result lines went to the model, never the name.
  assert.ok(!JSON.stringify(servidor.chats()[0].corpo).includes("Marta"));
  await guardarCaptura(sessao, "sangue-laudo-de-outra-pessoa.png");

  const antes = arquivoDoHistorico();
  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  assert.deepEqual(await esperar(() => pergunta(sessao)), {
    titulo: "Guardar no histórico de Helena Duarte um laudo de Marta Ramos?",
    texto: aviso,
    botoes: ["Guardar para Helena Duarte", "Cancelar"],
  });
  await guardarCaptura(sessao, "sangue-laudo-de-outra-pessoa-pergunta.png");
  assert.equal(await clicarNoBotao(sessao, "Cancelar"), true);
  await semPergunta(sessao);
  // Nothing stored, and the reading still on screen with its word.
  assert.equal(arquivoDoHistorico(), antes);
  assert.equal(await textoDe(sessao, ".outra-pessoa"), aviso);

  // Hers after all (the clinician decides): stored as read.
  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  assert.equal((await esperar(() => pergunta(sessao))).titulo, "Guardar no histórico de Helena Duarte um laudo de Marta Ramos?");
  assert.equal(await clicarNoBotao(sessao, "Guardar para Helena Duarte"), true);
  await esperar(() => sessao.executar('return document.querySelector(".outra-pessoa") === null'));
  const guardado = historico(janela.pacientes, HELENA).find((r) => r.measuredAt === "2025-03-12T08:00:00");
  assert.deepEqual(guardado?.metrics.map((m) => [m.label, m.value]), [
    ["Hemoglobina", 13.9],
    ["Glicose", 90],
  ]);
});

test("um laudo retificado da mesma coleta: antes de guardar, diz qual valor guardado troca, e os outros ficam", async () => {
  const { sessao } = janela;
  await lerOLaudo(sessao, "laudo-retificado.pdf", laudo(HELENA, "05/03/2025", ["Hemoglobina 12,1 g/dL 12,0 a 16,0"]), 1);
  // Her own name: no word about another person.
  assert.equal(await textoDe(sessao, ".outra-pessoa"), null);

  const antes = arquivoDoHistorico();
  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  const troca = {
    titulo: "Substituir valores já guardados desta coleta?",
    texto: "A coleta de 05/03/2025 já está no histórico, e este laudo troca: Hemoglobina: 11,8 g/dL → 12,1 g/dL.",
    botoes: ["Substituir e guardar", "Cancelar"],
  };
  assert.deepEqual(await esperar(() => pergunta(sessao)), troca);
  await guardarCaptura(sessao, "sangue-laudo-retificado-pergunta.png");
  assert.equal(await clicarNoBotao(sessao, "Cancelar"), true);
  await semPergunta(sessao);
  assert.equal(arquivoDoHistorico(), antes);

  assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
  assert.deepEqual(await esperar(() => pergunta(sessao)), troca);
  assert.equal(await clicarNoBotao(sessao, "Substituir e guardar"), true);
  await semPergunta(sessao);
  await esperar(() => sessao.executar('return document.querySelector(".painel:not(.largo) table.segmentos") === null'));
  const coleta = historico(janela.pacientes, HELENA).find((r) => r.measuredAt === "2025-03-05T08:00:00");
  assert.deepEqual(coleta.metrics.map((m) => [m.label, m.value]), [
    ["Ferritina", 30],
    ["Hemoglobina", 12.1],
  ]);
  await guardarCaptura(sessao, "sangue-laudo-retificado-guardado.png");
});

test("o nome de outra pessoa em cada forma que os laboratórios imprimem: a leitura diz, e guardar pergunta", async () => {
  const { sessao, servidor } = janela;
  const aviso =
    "O laudo traz o nome Marta Ramos, e o paciente no topo é Helena Duarte. Confira de quem é o laudo antes de guardar.";
  for (const [i, cabecalho] of FORMAS_DE_MARTA.entries()) {
    const chats = servidor.chats().length;
    await lerOLaudo(sessao, `laudo-marta-${i}.pdf`, laudo(null, null, ["Glicose 90 mg/dL 70 a 99"], cabecalho), 1);
    const esperado = cabecalho[0].startsWith("Cliente:") ? aviso.replace("Marta Ramos", "MARTA RAMOS") : aviso;
    assert.equal(await esperar(() => textoDe(sessao, ".outra-pessoa")), esperado, cabecalho.join(" / "));
    // The name never goes to the model, whatever its form.
    assert.ok(!JSON.stringify(servidor.chats()[chats].corpo).toLowerCase().includes("marta"), cabecalho.join(" / "));
    if (i === 1) await guardarCaptura(sessao, "sangue-laudo-de-outra-pessoa-nome-na-linha-de-baixo.png");
    const antes = arquivoDoHistorico();
    assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
    const p = await esperar(() => pergunta(sessao));
    assert.equal(p.titulo, `Guardar no histórico de Helena Duarte um laudo de ${cabecalho[0].startsWith("Cliente:") ? "MARTA RAMOS" : "Marta Ramos"}?`, cabecalho.join(" / "));
    assert.equal(p.texto, esperado);
    assert.equal(await clicarNoBotao(sessao, "Cancelar"), true);
    await semPergunta(sessao);
    assert.equal(arquivoDoHistorico(), antes, cabecalho.join(" / "));
  }
});

test("o nome dela escrito mais por inteiro, com inicial ou em maiúsculas: nada a dizer, e guarda sem perguntar", async () => {
  const { sessao } = janela;
  for (const [i, [dia, cabecalho]] of FORMAS_DE_HELENA.entries()) {
    await lerOLaudo(sessao, `laudo-helena-${i}.pdf`, laudo(null, null, ["Glicose 90 mg/dL 70 a 99"], cabecalho), 1);
    assert.equal(await textoDe(sessao, ".outra-pessoa"), null, cabecalho.join(" / "));
    if (i === 1) await guardarCaptura(sessao, "sangue-laudo-nome-completo-dela.png");
    assert.equal(await clicarNoBotao(sessao, "Guardar no histórico"), true);
    // Stored at once: no question was ever open.
    const guardado = await esperar(() =>
      historico(janela.pacientes, HELENA).find((r) => r.measuredAt === `${dia}T08:00:00`) ?? null,
    );
    assert.deepEqual(guardado.metrics.map((m) => [m.label, m.value]), [["Glicose", 90]]);
    assert.equal(await pergunta(sessao), null, cabecalho.join(" / "));
  }
});
