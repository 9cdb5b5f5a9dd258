#include "core/reports/pdf_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace quorlane {
namespace {

using Linhas = std::vector<std::string>;

std::string repetir(std::string_view s, int n) {
  std::string r;
  for (int k = 0; k < n; ++k) r += s;
  return r;
}

TEST(PaginaPdf, CaracteresPorLinha) {
  const std::pair<double, std::size_t> casos[] = {{8, 114},  {8.5, 107}, {9, 101},
                                                  {9.5, 96}, {11, 83},   {60, 20}};
  for (const auto& [pontos, n] : casos) EXPECT_EQ(caracteres_por_linha(pontos), n) << pontos;
  EXPECT_NEAR(avanco_de_linha(9.5), 5.59, 1e-9);
  EXPECT_NEAR(avanco_de_linha(8), 4.96, 1e-9);
}

TEST(PaginaPdf, QuebraDeLinhasA9e5) {
  const std::string a47 = repetir("a", 47), b48 = repetir("b", 48), b49 = repetir("b", 49);
  const std::string x97 = repetir("x", 97);
  struct Caso {
    const char* porque;
    std::string texto;
    Linhas linhas;
  };
  const Caso casos[] = {
      {"96 characters fit", a47 + " " + b48, {a47 + " " + b48}},
      {"97 move the last word down", a47 + " " + b49, {a47, b49}},
      {"a word longer than a line stands alone", "ab " + x97 + " cd", {"ab", x97, "cd"}},
      {"counted in characters, not bytes",
       repetir("ã", 47) + " " + repetir("é", 48),
       {repetir("ã", 47) + " " + repetir("é", 48)}},
      {"line breaks and runs of white space are one space",
       "uma\n\n  duas\ttrês",
       {"uma duas três"}},
      {"empty text is one empty line", "", {""}},
      {"white space only is one empty line", " \n\xC2\xA0 ", {""}},
  };
  for (const auto& c : casos) EXPECT_EQ(quebrar_em_linhas(c.texto, 9.5), c.linhas) << c.porque;
}

TEST(PaginaPdf, LarguraDoTextoPelasMetricasDasFontes) {
  // "Peso": 667 + 556 + 500 + 556 thousandths of the size in Helvetica;
  // Helvetica-Bold is wider.
  EXPECT_NEAR(largura_do_texto(FonteDoPdf::regular, 10, "Peso"), 22.79 * 25.4 / 72, 1e-9);
  EXPECT_NEAR(largura_do_texto(FonteDoPdf::negrito, 10, "Peso"),
              (667 + 556 + 556 + 611) / 100.0 * 25.4 / 72, 1e-9);
  // Measured as drawn: "≥" is two characters, a left-out one is nothing.
  EXPECT_DOUBLE_EQ(largura_do_texto(FonteDoPdf::regular, 9.5, "≥"),
                   largura_do_texto(FonteDoPdf::regular, 9.5, ">="));
  EXPECT_DOUBLE_EQ(largura_do_texto(FonteDoPdf::regular, 9.5, "a😀b"),
                   largura_do_texto(FonteDoPdf::regular, 9.5, "ab"));
  EXPECT_GT(largura_do_texto(FonteDoPdf::regular, 9.5, "WWWW"),
            largura_do_texto(FonteDoPdf::regular, 9.5, "iiii") * 4);
}

TEST(PaginaPdf, QuebraPelaLarguraDaColuna) {
  const double coluna = 105.0 - 2.0 - 18.0;  // the first column of a table
  const auto cabe = [&](const Linhas& linhas, double largura) {
    for (const auto& l : linhas)
      if (largura_do_texto(FonteDoPdf::regular, 9.5, l) > largura) return false;
    return true;
  };
  // A text that fits stays as it stands, its own spacing kept.
  EXPECT_EQ(quebrar_na_largura("Ferritina  (sérica)", FonteDoPdf::regular, 9.5, coluna),
            Linhas{"Ferritina  (sérica)"});
  EXPECT_EQ(quebrar_na_largura("", FonteDoPdf::regular, 9.5, coluna), Linhas{""});
  // The laboratory's own label: two lines, every word kept, in order.
  const std::string rotulo = "25-Hidroxivitamina D (25-OH vitamina D) por quimioluminescência";
  const Linhas duas = quebrar_na_largura(rotulo, FonteDoPdf::regular, 9.5, coluna);
  EXPECT_EQ(duas, (Linhas{"25-Hidroxivitamina D (25-OH vitamina D) por", "quimioluminescência"}));
  EXPECT_TRUE(cabe(duas, coluna));
  // A word wider than its column is cut between characters, nothing lost.
  const std::string longa = "https://laboratorio.example/resultados/2025/03/05/paciente/conceicao";
  const Linhas partes = quebrar_na_largura(longa, FonteDoPdf::regular, 9.5, 30);
  EXPECT_GT(partes.size(), 1u);
  EXPECT_TRUE(cabe(partes, 30));
  std::string junto;
  for (const auto& p : partes) junto += p;
  EXPECT_EQ(junto, longa);
  // An accent sent apart stays with its letter.
  const Linhas acento = quebrar_na_largura(repetir("e\xCC\x81", 40), FonteDoPdf::regular, 9.5, 10);
  for (const auto& l : acento) EXPECT_FALSE(l.starts_with("\xCC\x81")) << l;
}

TEST(PaginaPdf, CelulasDeUmaLinha) {
  const CelulaDaTabela linha[] = {
      {18, "25-Hidroxivitamina D (25-OH vitamina D) por quimioluminescência"},
      {105, "18,0 ng/mL"},
      {140,
       "Deficiência: inferior a 20 ng/mL; Insuficiência: 20 a 29 ng/mL; Suficiência: 30 a 100 "
       "ng/mL"},
  };
  const auto celulas = quebrar_celulas(linha, FonteDoPdf::regular, 9.5);
  ASSERT_EQ(celulas.size(), 3u);
  EXPECT_EQ(celulas[0].size(), 2u);
  EXPECT_EQ(celulas[1], Linhas{"18,0 ng/mL"});
  // The last column reaches the right limit, 205 mm: 63 mm wide.
  EXPECT_EQ(celulas[2], (Linhas{"Deficiência: inferior a 20 ng/mL;",
                                "Insuficiência: 20 a 29 ng/mL; Suficiência:", "30 a 100 ng/mL"}));
  for (const auto& l : celulas[2])
    EXPECT_LE(140 + largura_do_texto(FonteDoPdf::regular, 9.5, l), 205) << l;
  for (const auto& l : celulas[0])
    EXPECT_LE(18 + largura_do_texto(FonteDoPdf::regular, 9.5, l), 103) << l;
  // The same text in the middle column ends 2 mm before the next one.
  const CelulaDaTabela meio[] = {{105, linha[2].texto}, {140, ""}};
  const auto no_meio = quebrar_celulas(meio, FonteDoPdf::regular, 9.5);
  EXPECT_GT(no_meio[0].size(), celulas[2].size());
  for (const auto& l : no_meio[0])
    EXPECT_LE(105 + largura_do_texto(FonteDoPdf::regular, 9.5, l), 138) << l;
}

TEST(PaginaPdf, ParagrafoNuncaPassaDaMargemDireita) {
  // 96 characters of capitals are wider than the page: the count alone would
  // run off the paper, so the width closes the line earlier.
  const std::string palavras = repetir("WWWWWWW ", 24);
  const Linhas linhas = quebrar_em_linhas(palavras, 9.5);
  EXPECT_GT(linhas.size(), 2u);
  for (const auto& l : linhas)
    EXPECT_LE(18 + largura_do_texto(FonteDoPdf::regular, 9.5, l), 205) << l;
  // A word wider than the page is cut; one merely longer than the count is not.
  const std::string enorme = repetir("W", 150);
  const Linhas cortada = quebrar_em_linhas("a " + enorme + " b", 9.5);
  ASSERT_GE(cortada.size(), 3u);
  EXPECT_EQ(cortada.front(), "a");
  std::string junto;
  for (std::size_t k = 1; k < cortada.size(); ++k) junto += cortada[k];
  EXPECT_EQ(junto, enorme + " b");  // the last piece takes the next word when it fits
  for (const auto& l : cortada)
    EXPECT_LE(18 + largura_do_texto(FonteDoPdf::regular, 9.5, l), 205) << l;
}

TEST(PaginaPdf, CursorNasBordas) {
  struct Caso {
    const char* porque;
    bool garantir;  // garantir_espaco instead of descer
    double y, mm;
    bool nova_pagina;
    double y_depois;
  };
  const Caso casos[] = {
      {"below 20 begins a page", false, 24, 5.2, true, 279},
      {"exactly 20 stays", false, 25.2, 5.2, false, 20},
      {"0 only checks", false, 19.9, 0, true, 279},
      {"a block that fits keeps y", true, 72, 52, false, 72},
      {"a block that does not fit", true, 71.9, 52, true, 279},
  };
  for (const auto& c : casos) {
    CursorDaPagina cursor{c.y, 1};
    const bool nova = c.garantir ? garantir_espaco(cursor, c.mm) : descer(cursor, c.mm);
    EXPECT_EQ(nova, c.nova_pagina) << c.porque;
    EXPECT_EQ(cursor.paginas, c.nova_pagina ? 2u : 1u) << c.porque;
    EXPECT_DOUBLE_EQ(cursor.y, c.y_depois) << c.porque;
  }
}

TEST(PaginaPdf, FormatarValor) {
  struct Caso {
    double valor;
    const char* unidade;
    const char* texto;
  };
  const Caso casos[] = {
      {72.46, "kg", "72,5 kg"}, {812.6, "g", "813 g"},     {3, "", "3"},
      {0.25, "", "0,25"},       {-2.04, "cm", "-2,0 cm"},  {2.5, "", "2,50"},
      {80, "kg", "80,0 kg"},    {900.4, "cm³", "900 cm³"},
      // Rounded to zero: no sign, as the screen writes it.
      {-0.04, "cm", "0,0 cm"},  {-0.004, "", "0,00"},    {-0.4, "g", "0 g"},
      {-0.05, "cm", "-0,1 cm"},
  };
  for (const auto& c : casos) EXPECT_EQ(formatar_valor(c.valor, c.unidade), c.texto) << c.valor;
}

TEST(PaginaPdf, LinhasNaFormaDoPapel) {
  // Wrapped in the form the paper shows: no line begins with a sign, none
  // holds two blanks, and the plain forms count as they are drawn.
  const auto linhas =
      quebrar_em_linhas("relata dor 7/10 😣; 😀 🎉; Ångström " + std::string(80, 'x'), 9.5);
  EXPECT_EQ(linhas, (Linhas{"relata dor 7/10; Ångström", std::string(80, 'x')}));
  EXPECT_EQ(quebrar_na_largura("a 😀 b", FonteDoPdf::regular, 9.5, 50), Linhas{"a b"});
  EXPECT_EQ(quebrar_em_linhas("β-HCG ≠ 5", 9.5), Linhas{"beta-HCG diferente de 5"});
  // Nothing drawn, no operator (so no page is begun for it).
  EXPECT_EQ(operador_de_texto(FonteDoPdf::regular, 9.5, 18, 279, "😀 🎉"), "");
  EXPECT_EQ(operador_de_texto(FonteDoPdf::regular, 9.5, 18, 279, "   "), "");
}

// A number is never cut: one wider than its room is a power of ten.
TEST(PaginaPdf, NumeroLargoViraPotenciaDeDez) {
  const double coluna = 172.0 - 2.0 - 140.0;  // the "Anterior" column
  const std::string dezesseis = formatar_valor(1234567890123456.0, "kg");
  EXPECT_EQ(dezesseis, "1234567890123456,0 kg");
  EXPECT_EQ(quebrar_na_largura(dezesseis, FonteDoPdf::regular, 9.5, coluna),
            Linhas{"1,23E+15 kg"});
  // Where it fits, whole, its unit on the next line.
  EXPECT_EQ(quebrar_na_largura(dezesseis, FonteDoPdf::regular, 9.5, 33),
            (Linhas{"1234567890123456,0", "kg"}));
  EXPECT_EQ(quebrar_na_largura("+1234567890123456,0 kg (+12345678901234567,5 %)",
                               FonteDoPdf::regular, 9.5, coluna),
            (Linhas{"+1,23E+15 kg", "(+1,23E+16 %)"}));
  const std::string maior = formatar_valor(1.7976931348623157e308, "kg");
  for (const auto& l : quebrar_na_largura(maior, FonteDoPdf::regular, 9.5, coluna))
    EXPECT_LE(largura_do_texto(FonteDoPdf::regular, 9.5, l), coluna) << l;
  EXPECT_EQ(quebrar_na_largura(maior, FonteDoPdf::regular, 9.5, coluna).front(), "1,80E+308 kg");
  // What is not a number is cut as before; a number that fits stays.
  EXPECT_GT(quebrar_na_largura(std::string(40, 'x'), FonteDoPdf::regular, 9.5, coluna).size(), 1u);
  EXPECT_EQ(quebrar_na_largura("-2,0 cm", FonteDoPdf::regular, 9.5, coluna), Linhas{"-2,0 cm"});
  // A line that is never wrapped: its numbers shortened until it fits.
  EXPECT_EQ(numeros_que_cabem("80,0 kg", FonteDoPdf::regular, 11, 100), "80,0 kg");
  EXPECT_EQ(numeros_que_cabem(maior, FonteDoPdf::regular, 11, 100), "1,80E+308 kg");
  EXPECT_EQ(numero_em_potencia_de_dez(-0.0001, 0), "-1E-04");
  EXPECT_EQ(numero_em_potencia_de_dez(-0.0, 2), "0,00E+00");
}

// No "nan" or "inf" reaches the page's operators.
TEST(PaginaPdf, OperadoresSemNumerosQueNaoSaoNumeros) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  const PontoMm pontos[] = {{32, 100}, {192, nan}};
  EXPECT_EQ(operador_de_linha(pontos, 0, 1), "");
  const PontoMm infinitos[] = {{inf, 100}, {192, 100}};
  EXPECT_EQ(operador_de_linha(infinitos, 0, 1), "");
  EXPECT_EQ(operador_de_texto(FonteDoPdf::regular, 9.5, 18, nan, "a"), "");
}

TEST(PaginaPdf, CabecalhoVazioTemSoTituloEPaciente) {
  const auto linhas = linhas_do_cabecalho(ReportHeader{}, "Ficha clínica", "   ", Dia{2025, 3, 5});
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_EQ(linhas[0].texto, "");  // the gap of 4 mm: the title's baseline at 275
  EXPECT_EQ(linhas[0].descida, 4.0);
  EXPECT_EQ(linhas[1].texto, "Ficha clínica");
  EXPECT_EQ(linhas[1].fonte, FonteDoPdf::negrito);
  EXPECT_EQ(linhas[2].texto, "Paciente não informado · 05/03/2025");
  // A name of characters the fonts cannot draw names no one on paper; one
  // with a letter keeps it.
  EXPECT_EQ(
      linhas_do_cabecalho(ReportHeader{}, "Ficha clínica", " 😀 🎉\u200B ", Dia{2025, 3, 5})[2].texto,
      "Paciente não informado · 05/03/2025");
  EXPECT_EQ(linhas_do_cabecalho(ReportHeader{}, "Ficha clínica", "Ana 😀", Dia{2025, 3, 5})[2].texto,
            "Ana 😀 · 05/03/2025");
}

TEST(PaginaPdf, CabecalhoCompleto) {
  struct Caso {
    const char* porque;
    ReportHeader cabecalho;
    Linhas textos;
  };
  const Caso casos[] = {
      {"every line",
       {"Dra. Ana", "CRM 1", "Clínica Sul", "Rua A, 1", "(11) 5555", std::nullopt},
       {"Clínica Sul", "Dra. Ana · CRM 1", "Rua A, 1", "(11) 5555", "", "Laudo",
        "Bia Reis · 05/03/2025"}},
      {"a clinician without credential",
       {"Dra. Ana", "", "", "", "", std::nullopt},
       {"Dra. Ana", "", "Laudo", "Bia Reis · 05/03/2025"}},
      {"a credential without clinician is not printed",
       {"", "CRM 1", "", "", "", std::nullopt},
       {"", "Laudo", "Bia Reis · 05/03/2025"}},
  };
  for (const auto& c : casos) {
    Linhas textos;
    for (const auto& l : linhas_do_cabecalho(c.cabecalho, "Laudo", " Bia Reis\n", Dia{2025, 3, 5}))
      textos.push_back(l.texto);
    EXPECT_EQ(textos, c.textos) << c.porque;
  }
}

TEST(PaginaPdf, TextoVaiComoHexadecimal) {
  // A ")" or "\" of a lab label cannot end the string early.
  EXPECT_EQ(operador_de_texto(FonteDoPdf::regular, 9.5, 18, 279, "a)\\é"),
            "BT /F1 9.500 Tf 51.024 790.866 Td <61295CE9> Tj ET\n");
  EXPECT_EQ(operador_de_texto(FonteDoPdf::negrito, 16, 18, 275, ""), "");
  const PontoMm pontos[] = {{32, 100}, {192, 100}};
  EXPECT_EQ(operador_de_linha(pontos, 0.75, 0.5),
            "q 0.750 G 0.500 w 90.709 283.465 m 544.252 283.465 l S Q\n");
  EXPECT_EQ(operador_de_linha(std::span(pontos, 1), 0, 1), "");
}

TEST(PaginaPdf, CabecalhoJpeg) {
  std::ifstream f(QUORLANE_FIXTURES "/images/red_blue.jpg", std::ios::binary);
  const std::string jpeg{std::istreambuf_iterator<char>(f), {}};
  const auto c = ler_cabecalho_jpeg(jpeg);
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->largura, 24u);
  EXPECT_EQ(c->altura, 16u);
  EXPECT_EQ(c->componentes, 3u);
  const std::string ruins[] = {"", "\x89PNG\r\n\x1A\n", jpeg.substr(0, 40),
                               "\xFF\xD8\xFF\xDA\x00\x02"};
  for (const auto& r : ruins)
    EXPECT_EQ(ler_cabecalho_jpeg(r).error(), "a imagem não é um JPEG legível") << r.size();
}

}  // namespace
}  // namespace quorlane
