#include "core/reports/printed_text.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

struct Caso {
  const char* porque;
  const char* texto;
  const char* papel;
};

// What a clinician types, and what the paper must say: the same thing.
TEST(TextoDoPapel, CadaSinalComSeuSentido) {
  const Caso casos[] = {
      {"a negated relation keeps its negation", "PA ≠ 140/90", "PA diferente de 140/90"},
      {"a word form stands apart", "PA≠140/90", "PA diferente de 140/90"},
      {"not greater, not less", "glicemia ≯ 180 e ≮ 70", "glicemia não maior que 180 e não menor que 70"},
      {"not greater or equal", "≱ 5; ≰ 2", "não maior ou igual a 5; não menor ou igual a 2"},
      {"not a member", "valor ∉ faixa", "valor não pertence a faixa"},
      {"a superscript power", "leucócitos 7,2 × 10⁹/L", "leucócitos 7,2 × 10^9/L"},
      {"a negative power", "10⁻⁶ mol/L", "10^-6 mol/L"},
      {"a power partly in the code page", "10¹⁵/L", "10^15/L"},
      {"powers the fonts draw stay", "m², cm³, 10¹²/L", "m², cm³, 10¹²/L"},
      {"a charge", "Na⁺ e Ca²⁺", "Na+ e Ca^2+"},
      {"subscripts as digits", "SpO₂ 98%, HbA₁c, H₂O", "SpO2 98%, HbA1c, H2O"},
      {"Greek letters by name", "β-HCG, γ-GT, α1-antitripsina", "beta-HCG, gama-GT, alfa1-antitripsina"},
      {"a capital Greek letter", "Δ peso, ∆t", "Delta peso, Deltat"},
      {"Greek inside words", "TNF-α, cadeias κ/λ, ά", "TNF-alfa, cadeias kappa/lambda, alfa"},
      {"the Greek mu is the micro sign", "5 μg/L", "5 µg/L"},
      {"signs the fonts draw stay", "± 2 µg/L; 37 °C; ½ e ¾", "± 2 µg/L; 37 °C; ½ e ¾"},
      {"fractions with a slash", "⅓ do comprimido, ⅛", "1/3 do comprimido, 1/8"},
      {"comparison signs", "Compressão ≥ 30 mmHg; PA ≤ 120", "Compressão >= 30 mmHg; PA <= 120"},
      {"minus and arrows", "−2 kg → reavaliar ← ↔", "-2 kg -> reavaliar <- <->"},
      {"up and down", "PA ↑ e peso ↓", "PA aumento e peso redução"},
      {"check marks", "Meia ✓, drenagem ✗", "Meia ok, drenagem não"},
      {"sex signs", "♀ 45 anos", "feminino 45 anos"},
      {"letters with a base letter", "Ștefan Țara ő Łukasz", "Stefan Tara o Lukasz"},
      {"letters of other scripts", "Иван Петров", "Ivan Petrov"},
      {"digits of other scripts", "٣ comprimidos", "3 comprimidos"},
      {"compatibility forms", "\xEF\xAC\x81m \xEF\xBC\xA1", "fim A"},  // ligature fi, full-width A
      {"the code page untouched", "Conceição · — • “a” €", "Conceição · — • “a” €"},
      {"nothing to do: the text as typed", "a  b ; c\n", "a  b ; c\n"},
  };
  for (const auto& c : casos) EXPECT_EQ(texto_do_papel(c.texto), c.papel) << c.porque;
}

// Only what has no plain form goes, and leaves no blank nor glued piece.
TEST(TextoDoPapel, OQueNaoTemFormaNaoDeixaPedacos) {
  const Caso casos[] = {
      {"words of such characters go with their blanks", "… 😀 🎉 fim.", "… fim."},
      {"a sign left of a word joins the word before it", "relata dor 7/10 😣; melhor",
       "relata dor 7/10; melhor"},
      {"a repeated stop goes", "fim. 😀.", "fim."},
      {"an opening sign joins the word after it", "dor (😣 forte) hoje", "dor (forte) hoje"},
      {"an emptied pair of brackets goes", "dor (😣) forte", "dor forte"},
      {"glued to the word before", "dor(😣) forte", "dor forte"},
      {"an emptied pair before a comma", "relata (😀), depois", "relata, depois"},
      {"straight quotes", "relata \"😀\" e 'x😀' depois", "relata e 'x' depois"},
      {"curly quotes before a comma", "relata “😀”, depois", "relata, depois"},
      {"a comma with nothing before it", "[😀], depois", "depois"},
      {"two dashes around a gap are one", "dor — 😀 — melhor", "dor — melhor"},
      {"a dash after a gap", "dor 😀 — melhor", "dor — melhor"},
      {"a dash with nothing after it", "dor — 😀", "dor"},
      {"a dash with nothing before it", "😀 — melhor", "melhor"},
      {"a bullet whose item went", "• 😀 • meia", "• meia"},
      {"a hyphen of a list whose item went", "itens: - 😀 - meia", "itens: - meia"},
      {"the first word", "😀 início, 😣: fim", "início, fim"},
      {"a sign with nothing before it goes", "😀; fim", "fim"},
      {"inside a word", "dor😣forte", "dorforte"},
      {"invisible marks", "a\u200Bb c", "ab c"},
      {"only such characters", "😀 🎉", ""},
      {"typed dashes and brackets stay", "dor — (forte) – melhor", "dor — (forte) – melhor"},
  };
  for (const auto& c : casos) EXPECT_EQ(texto_do_papel(c.texto), c.papel) << c.porque;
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
