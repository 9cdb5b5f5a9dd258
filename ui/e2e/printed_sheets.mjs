// What the window tests do with a print: under automation the program prints
// to a PDF beside its log and names the file there. This keeps every print in
// ARTEFATOS as "impressao-<section>-<what>.pdf", with each page drawn beside it
// as PNG, and fails when the print did not come or when a page is blank.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, readdirSync, rmSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join } from "node:path";

import { ARTEFATOS, esperar, linhasDoRegistro } from "./webdriver.mjs";

// The clinic header the printing tests set in the preferences.
export const CABECALHO = {
  clinician: "Dra. Helena Prado",
  credential: "CRM-SP 123456",
  clinic: "Clínica Exemplo",
  address: "Rua das Acácias, 100",
  contact: "(11) 5555-0100",
  logoPath: null,
};

// The text of each page of a PDF, in reading layout.
export function textosDasPaginas(pdf) {
  const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
  const paginas = Number(info.match(/^Pages:\s+(\d+)/m)?.[1] ?? 0);
  const textos = [];
  for (let p = 1; p <= paginas; p++)
    textos.push(execFileSync("pdftotext", ["-layout", "-f", String(p), "-l", String(p), pdf, "-"], { encoding: "utf8" }));
  return textos;
}

// Runs `imprimir` (which makes the page print), waits for the printed file
// and keeps it as impressao-<nome>.pdf. Answers as guardarPdf does.
export async function guardarImpressao(sessao, registro, nome, imprimir) {
  const [impressao] = await guardarImpressoes(registro, [nome], imprimir);
  return impressao;
}

// Runs `imprimir`, which makes the page print once for each name, and keeps
// the prints in the order they came out under those names.
export async function guardarImpressoes(registro, nomes, imprimir) {
  const antes = linhasDoRegistro(registro).length;
  await imprimir();
  const impressas = () => linhasDoRegistro(registro).slice(antes).filter((l) => l.startsWith("print "));
  await esperar(() => impressas().length >= nomes.length, 30000);
  const linhas = impressas();
  assert.equal(linhas.length, nomes.length, `impressões esperadas: ${nomes.join(", ")}; vieram: ${linhas.join("\n")}`);
  return nomes.map((nome, i) => guardarPdf(linhas[i], nome));
}

// Keeps the print a "print" line of the log names as impressao-<nome>.pdf,
// with its pages drawn beside it. Answers { arquivo, paginas (the text of
// each page), texto (all pages, blanks collapsed), landscape, tamanho
// (width × height of the first page in points) }; guardarPdfFeito answers
// the same but landscape.
function guardarPdf(linha, nome) {
  const impressao = JSON.parse(linha.slice("print ".length));
  assert.equal(impressao.erro, undefined, linha);
  return { ...guardarPdfFeito(impressao.path, nome), landscape: impressao.landscape };
}

// The same for a PDF the program wrote elsewhere (a document saved into the
// patient folder): kept as impressao-<nome>.pdf, its pages drawn beside it.
export function guardarPdfFeito(caminho, nome) {
  assert.match(nome, /^[a-z0-9]+-[a-z0-9-]+$/, `nome de impressão fora do padrão <seção>-<o quê>: ${nome}`);
  mkdirSync(ARTEFATOS, { recursive: true });
  const base = `impressao-${nome}`;
  // The pages of an earlier run of this print go; a longer name is another print's.
  const paginaAntiga = new RegExp(`^${base}-\\d+\\.png$`);
  for (const velho of readdirSync(ARTEFATOS)) if (paginaAntiga.test(velho)) rmSync(join(ARTEFATOS, velho));
  const arquivo = join(ARTEFATOS, `${base}.pdf`);
  copyFileSync(caminho, arquivo);
  const paginas = textosDasPaginas(arquivo);
  assert.ok(paginas.length > 0, `${arquivo} não tem página`);
  const emBranco = paginas.flatMap((t, i) => (t.trim() === "" ? [i + 1] : []));
  assert.deepEqual(emBranco, [], `${arquivo}: página em branco (de ${paginas.length})`);
  // The pages as pictures, for a person to look at.
  execFileSync("pdftoppm", ["-r", "60", "-png", arquivo, join(ARTEFATOS, base)]);
  const info = execFileSync("pdfinfo", [arquivo], { encoding: "utf8" });
  const [, largura, altura] = info.match(/Page size:\s+([\d.]+) x ([\d.]+)/) ?? [];
  return {
    arquivo,
    paginas,
    // NFKC undoes the "fi" ligature of the printed text.
    texto: paginas.join("\n").normalize("NFKC").replace(/\s+/g, " "),
    tamanho: [Number(largura), Number(altura)],
  };
}

// Asserts that nothing was printed since the log had `antes` lines.
export function nadaImpresso(registro, antes) {
  const impressos = linhasDoRegistro(registro).slice(antes).filter((l) => l.startsWith("print "));
  assert.deepEqual(impressos, [], "não devia ter impresso");
}

// The printed consultation report's end: "Origem dos dados" and the closing
// notes share the last page (never a page with the notes alone), and every
// label of a table sits whole on one line beside its values.
export function conferirFimEColunasDoLaudo(impressao, rotulos) {
  const ultima = impressao.paginas.at(-1).normalize("NFKC");
  assert.ok(/ORIGEM DOS DADOS/.test(ultima), `a última página não tem a origem dos dados:\n${ultima}`);
  assert.ok(/a responsabilidade\s+pelo\s+conteúdo\s+é\s+de\s+quem\s+assina\./.test(ultima), `a última página não fecha o laudo:\n${ultima}`);
  const linhas = impressao.paginas.join("\n").normalize("NFKC").split("\n");
  for (const rotulo of rotulos)
    assert.ok(
      linhas.some((l) => new RegExp(`^\\s*${rotulo}\\s{2,}\\S`).test(l)),
      `${rotulo} partido em linhas no laudo:\n${impressao.paginas.join("\n")}`,
    );
}
