#include "core/reports/printed_text.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/common/json.hpp"

namespace quorlane {
namespace {

struct Caso {
  std::string porque;
  std::string texto;
  std::string papel;
};

// The cases the page's own printing (ui/src/kit/paper_text.ts) checks too:
// both print a text the same way.
std::vector<Caso> casos_de(const char* tabela) {
  std::ifstream f(QUORLANE_FIXTURES "/printed_text/cases.json");
  const std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const auto json = ler_json(texto);
  EXPECT_TRUE(json) << (json ? "" : json.error());
  std::vector<Caso> r;
  if (!json) return r;
  for (const auto& c : json->membro(tabela)->elementos())
    r.push_back({c.membro("porque")->texto(), c.membro("texto")->texto(), c.membro("papel")->texto()});
  EXPECT_FALSE(r.empty());
  return r;
}

// What a clinician types, and what the paper must say: the same thing.
TEST(TextoDoPapel, CadaSinalComSeuSentido) {
  for (const auto& c : casos_de("sentido")) EXPECT_EQ(texto_do_papel(c.texto), c.papel) << c.porque;
}

// Only what has no plain form goes, and leaves no blank nor glued piece.
TEST(TextoDoPapel, OQueNaoTemFormaNaoDeixaPedacos) {
  for (const auto& c : casos_de("pedacos")) EXPECT_EQ(texto_do_papel(c.texto), c.papel) << c.porque;
}

TEST(TextoDoPapel, BytesDoCodigoDaPagina) {
  const Caso casos[] = {
      {"Latin-1 letters keep their byte", "Conceição Araújo", "Concei\xE7\xE3o Ara\xFAjo"},
      {"the 0x80 row", "€ — • “a” – ™ Š", "\x80 \x97 \x95 \x93" "a\x94 \x96 \x99 \x8A"},
      {"Latin-1 signs", "· ³ ½ ± ×", "\xB7 \xB3 \xBD \xB1 \xD7"},
      {"accent sent apart is composed", "Jose\xCC\x81", "Jos\xE9"},
      {"plain forms", "β ≠ 10⁹", "beta diferente de 10^9"},
      {"no plain form: left out, never a question mark", "😀 a", "a"},
      {"white space is a space", "a\tb\xE2\x80\x83" "c", "a b c"},
      {"invisible marks are left out", "a\xE2\x80\x8B" "b\x01", "ab"},
  };
  for (const auto& c : casos) EXPECT_EQ(texto_em_winansi(c.texto), std::string(c.papel)) << c.porque;
  EXPECT_TRUE(desenha_algo("😀 a"));
  EXPECT_FALSE(desenha_algo("😀 🎉 \u200B"));
  EXPECT_FALSE(desenha_algo("  "));
}

}  // namespace
}  // namespace quorlane
