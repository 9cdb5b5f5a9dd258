// A one-page PDF with lines of Helvetica text (WinAnsiEncoding), written byte
// by byte with a correct cross-reference table: report files for the
// end-to-end tests that read a PDF's text layer.

// UTF-8 text as a PDF string literal in WinAnsi (Latin-1 letters only).
function literalWinAnsi(texto) {
  let s = "(";
  for (const ch of texto) {
    const c = ch.codePointAt(0);
    if (ch === "(" || ch === ")" || ch === "\\") s += "\\";
    s += c >= 0x80 ? "\\" + (c & 0xff).toString(8).padStart(3, "0") : ch;
  }
  return s + ")";
}

// One line per element, in 4-point type from the top left of an A4 page.
export function pdfComTexto(linhas) {
  let conteudo = "BT /F1 4 Tf 20 800 Td 6 TL\n";
  for (const l of linhas) conteudo += literalWinAnsi(l) + " Tj T*\n";
  conteudo += "ET\n";
  const objetos = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    `<< /Length ${conteudo.length} >>\nstream\n${conteudo}endstream`,
  ];
  let pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  const posicoes = [];
  objetos.forEach((o, i) => {
    posicoes.push(pdf.length);
    pdf += `${i + 1} 0 obj\n${o}\nendobj\n`;
  });
  const xref = pdf.length;
  pdf += `xref\n0 ${objetos.length + 1}\n0000000000 65535 f \n`;
  for (const p of posicoes) pdf += `${String(p).padStart(10, "0")} 00000 n \n`;
  pdf += `trailer\n<< /Size ${objetos.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  // Every character above is one byte: ASCII, or the four marker bytes.
  return Buffer.from(pdf, "latin1");
}
