#pragma once
// A one-page PDF with lines of Helvetica text (WinAnsiEncoding), written
// byte by byte with a correct cross-reference table: fixtures for reading a
// PDF's text layer without a PDF library of our own in the way.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane::teste {

// UTF-8 text as a PDF string literal in WinAnsi (Latin-1 letters only).
inline std::string literal_winansi(std::string_view utf8) {
  std::string s = "(";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    unsigned c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size())
      c = (c & 0x1F) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
    if (c == '(' || c == ')' || c == '\\') s += '\\';
    if (c >= 0x80) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c & 0xFF);
      s += octal;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s + ")";
}

// One line per element, in 4-point type (about 250 characters fit on a line)
// from the top left of an A4 page.
inline std::string pdf_com_texto(const std::vector<std::string>& linhas) {
  std::string conteudo = "BT /F1 4 Tf 20 800 Td 6 TL\n";
  for (const auto& l : linhas) conteudo += literal_winansi(l) + " Tj T*\n";
  conteudo += "ET\n";
  const std::vector<std::string> objetos = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Length " + std::to_string(conteudo.size()) + " >>\nstream\n" + conteudo + "endstream",
  };
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> posicoes;
  for (std::size_t i = 0; i < objetos.size(); ++i) {
    posicoes.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objetos.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t p : posicoes) {
    char linha[24];
    std::snprintf(linha, sizeof linha, "%010zu 00000 n \n", p);
    pdf += linha;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objetos.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace quorlane::teste
