/*
 * Tests the prompt that gives the speech recogniser its vocabulary: a fixed opening, then terms
 * separated by commas, then a period, within 600 characters. Terms come one per line, are trimmed
 * and freed of repeats, and are added in order until one does not fit.
 */
#include "core/speech/vocabulary.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/common/text.hpp"

namespace quorlane {
namespace {

std::string repetir(std::string_view s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// The factory list fills 594 of the 600 characters. A further term costs its own length plus two
// for the comma and blank, so one longer than four characters would no longer fit and used would
// fall behind total.
TEST(Vocabulario, TermosDeFabricaCabemTodos) {
  const InitialPrompt p = initial_prompt("");
  EXPECT_EQ(p.used, 46u);
  EXPECT_EQ(p.total, 46u);
  EXPECT_EQ(contar_caracteres(p.text), 594u);
  EXPECT_TRUE(
      p.text.starts_with("Consulta médica de quorlane. Termos: Dravell, quorlane, linfedema,"));
  EXPECT_TRUE(p.text.ends_with(", insuficiência venosa, diosmina."));
  EXPECT_EQ(dividir_em_linhas(DEFAULT_TERMS).size(), 46u);
}

TEST(Vocabulario, CasosDoPrompt) {
  // Has no trailing blank, because with no term accepted the period follows the colon directly.
  const std::string abertura = "Consulta médica de quorlane. Termos:";
  // 36 characters of opening, a space and the closing period leave 562 for
  // one term; "é" is two bytes, so a byte count would refuse it.
  const struct {
    const char* porque;
    std::string termos;
    std::string texto;
    // total counts the distinct terms and used those that fit. In the last case " a" reaches 38,
    // and ", " with 560 letters and the period makes 601. The list stops there, so c is left out
    // although it would fit.
    std::uint64_t used, total;
  } casos[] = {
      {"only white space: the factory terms", " \n\t\r\n ", initial_prompt("").text, 46, 46},
      {"repeats in another case count once, first form kept", "DEXA\ndexa\nTanita",
       abertura + " DEXA, Tanita.", 2, 2},
      {"lines trimmed, CR LF, blank lines", "  Tanita \r\n\r\n\tDEXA\r\n",
       abertura + " Tanita, DEXA.", 2, 2},
      {"accents make another term", "ética\netica\nÉTICA", abertura + " ética, etica.", 2, 2},
      {"a first term too long", repetir("a", 600), abertura + ".", 0, 1},
      {"a term that just fits (600 characters)", repetir("é", 562),
       abertura + " " + repetir("é", 562) + ".", 1, 1},
      {"one character more does not", repetir("é", 563), abertura + ".", 0, 1},
      {"a long middle term stops the list", "a\n" + repetir("b", 560) + "\nc", abertura + " a.", 1,
       3},
  };
  for (const auto& c : casos) {
    const InitialPrompt p = initial_prompt(c.termos);
    EXPECT_EQ(p.text, c.texto) << c.porque;
    EXPECT_EQ(p.used, c.used) << c.porque;
    EXPECT_EQ(p.total, c.total) << c.porque;
  }
}

}  // namespace
}  // namespace quorlane
