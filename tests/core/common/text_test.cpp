#include "core/common/text.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

TEST(Texto, AparaEspacosUnicode) {
  struct Caso {
    const char* entrada;
    const char* saida;
  };
  const Caso casos[] = {
      {"  Ana  ", "Ana"},
      {"\t\r\nAna\n", "Ana"},
      {"\xC2\xA0" "Ana" "\xC2\xA0", "Ana"},          // NBSP
      {"\xC2\x85" "Ana", "Ana"},                      // NEL
      {"\xE3\x80\x80" "Ana" "\xE3\x80\x80", "Ana"},  // ideographic space
      {"\xE2\x80\x8B" "Ana", "\xE2\x80\x8B" "Ana"},  // zero-width space is not white space
      {"Maria  José", "Maria  José"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(aparar(c.entrada), c.saida) << c.entrada;
  EXPECT_TRUE(so_espacos(" \xC2\xA0\t"));
  EXPECT_FALSE(so_espacos(" x "));
}

TEST(Texto, DivideEmPalavras) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(dividir_em_palavras("  Maria\n\tJosé  da\xC2\xA0Silva "), (V{"Maria", "José", "da", "Silva"}));
  EXPECT_EQ(dividir_em_palavras("a\xE2\x80\x8B" "b"), (V{"a\xE2\x80\x8B" "b"}));  // zero-width space joins
  EXPECT_EQ(dividir_em_palavras(" \r\n "), V{});
  EXPECT_EQ(dividir_em_palavras(""), V{});
}

TEST(Texto, PalavrasAscii) {
  using V = std::vector<std::string>;
  EXPECT_EQ(palavras_ascii("jejum de 8h: 70-99 (Vitamina B12)"), (V{"jejum", "de", "8h", "70", "99", "Vitamina", "B12"}));
  EXPECT_EQ(palavras_ascii("relação µg/dL"), (V{"rela", "o", "g", "dL"}));  // only plain letters count
  EXPECT_EQ(palavras_ascii(" -/ "), V{});
}

TEST(Texto, JuntaPalavrasComUmEspaco) {
  struct Caso {
    const char* entrada;
    const char* saida;
  };
  const Caso casos[] = {
      {"  Bom   dia  ", "Bom dia"},
      {"Bom\t\n dia", "Bom dia"},
      {"Bom" "\xC2\xA0" "dia" "\xE3\x80\x80", "Bom dia"},            // NBSP, ideographic space
      {"Bom" "\xE2\x80\x8B" "dia", "Bom" "\xE2\x80\x8B" "dia"},  // zero-width space joins
      {" \t ", ""},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(juntar_palavras(c.entrada), c.saida) << c.entrada;
}

TEST(Texto, Utf8Valido) {
  EXPECT_TRUE(utf8_valido("Conceição"));
  EXPECT_FALSE(utf8_valido("Concei\xE7\xE3o"));     // Latin-1
  EXPECT_FALSE(utf8_valido("\xED\xA0\x80"));         // a surrogate
  EXPECT_FALSE(utf8_valido("\xC0\xAF"));             // overlong
}

TEST(Texto, SubstituiUtf8Invalido) {
  struct Caso {
    const char* entrada;
    const char* saida;
  };
  const Caso casos[] = {
      {"Conceição", "Conceição"},
      {"Concei\xE7\xE3o", "Concei\uFFFD\uFFFDo"},        // Latin-1: one mark per byte
      {"a\xE2\x82" "b", "a\uFFFD" "b"},                  // a cut sequence is one part
      {"\xF0\x80\x80", "\uFFFD\uFFFD\uFFFD"},           // no valid prefix: byte by byte
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},           // a surrogate
      {"x\xF0\x9F\x98", "x\uFFFD"},                      // cut at the end
  };
  for (const auto& c : casos) EXPECT_EQ(substituir_utf8_invalido(c.entrada), c.saida) << c.entrada;
}

// A NUL is well-formed UTF-8 and stays.
TEST(Texto, SubstituiUtf8InvalidoNuloFica) {
  EXPECT_EQ(substituir_utf8_invalido(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Texto, PrimeirosCaracteres) {
  EXPECT_EQ(primeiros_caracteres("ação", 0), "");
  EXPECT_EQ(primeiros_caracteres("ação", 2), "aç");
  EXPECT_EQ(primeiros_caracteres("ação", 4), "ação");
  EXPECT_EQ(primeiros_caracteres("ação", 40), "ação");
  EXPECT_EQ(primeiros_caracteres("\xF0\x9F\x98\x80x", 1), "\xF0\x9F\x98\x80");  // outside the BMP
}

// A value quoted in an error: 200 characters (not bytes), and a mark that it went on.
TEST(Texto, CitarValor) {
  EXPECT_EQ(citar_valor(""), "");
  EXPECT_EQ(citar_valor(std::string(200, 'a')), std::string(200, 'a'));
  EXPECT_EQ(citar_valor(std::string(201, 'a')), std::string(200, 'a') + "…");
  std::string acentos;
  for (int i = 0; i < 300; ++i) acentos += "é";
  EXPECT_EQ(citar_valor(acentos), acentos.substr(0, 400) + "…");
  EXPECT_EQ(citar_valor(std::string(10u << 20, 'x')).size(), 200u + std::string("…").size());
}

TEST(Texto, CapitalizaSoOPrimeiroCaractere) {
  const struct {
    const char* entrada;
    const char* saida;
  } casos[] = {
      {"coxa média", "Coxa média"},
      {"élan", "Élan"},                // a two-byte first character
      {"\u00DFa", "SSa"},              // full mapping: one character becomes two
      {"\u01C6x", "\u01C4x"},          // upper case, not the title-case form
      {"1º nível", "1º nível"},        // nothing to upper-case
      {"Coxa", "Coxa"},
      {"", ""},
      {"\xFF" "abc", "\xFF" "abc"},   // an ill-formed start is left alone
  };
  for (const auto& c : casos) EXPECT_EQ(capitalizar(c.entrada), c.saida) << c.entrada;
}

}  // namespace
}  // namespace quorlane
