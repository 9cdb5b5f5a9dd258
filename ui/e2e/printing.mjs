// What a window test prints: the page's print goes to a PDF beside the
// automation log (named by a "print" line); the test keeps a copy in
// ARTEFATOS under its own name and reads its text page by page.
import { execFileSync } from "node:child_process";
import { copyFileSync } from "node:fs";
import { join } from "node:path";

import { ARTEFATOS, esperar, linhasDoRegistro } from "./webdriver.mjs";

// Runs `imprimir` (a click that prints), waits for the PDF it writes and keeps
// it as ARTEFATOS/`arquivo`; answers { caminho, landscape, paginas }, the
// pages' texts in order.
export async function imprimirEGuardar(registro, imprimir, arquivo) {
  const antes = linhasDoRegistro(registro).length;
  await imprimir();
  const linha = await esperar(() => linhasDoRegistro(registro).slice(antes).find((l) => l.startsWith("print ")));
  if (!linha) throw new Error(`a impressão de ${arquivo} não chegou ao registro`);
  const impressao = JSON.parse(linha.slice("print ".length));
  if (impressao.erro) throw new Error(`a impressão de ${arquivo} falhou: ${impressao.erro}`);
  const caminho = join(ARTEFATOS, arquivo);
  copyFileSync(impressao.path, caminho);
  return { caminho, landscape: impressao.landscape, paginas: paginasDoPdf(caminho) };
}

// The text of each page, as pdftotext lays it out.
export function paginasDoPdf(caminho) {
  const info = execFileSync("pdfinfo", [caminho], { encoding: "utf8" });
  const total = Number(info.match(/^Pages:\s+(\d+)/m)[1]);
  const paginas = [];
  for (let p = 1; p <= total; p++)
    paginas.push(execFileSync("pdftotext", ["-layout", "-f", String(p), "-l", String(p), caminho, "-"], { encoding: "utf8" }));
  return paginas;
}

// Whether the automation log gained a print since it had `antes` lines.
export const imprimiuDesde = (registro, antes) => linhasDoRegistro(registro).slice(antes).some((l) => l.startsWith("print "));
