/*
 * Pins the life of a correction list kept as plain text, one pair per line: parsing it, applying
 * it, checking a newly taught pair and writing that pair back. parse_corrections orders the pairs
 * by length of the wrong form, longest first, and apply_corrections runs them in that order, each
 * on the result of the one before. Teaching edits the text itself and not the parsed list, so
 * notes and blank lines survive. A blank text stands for the factory list both when parsing and
 * when teaching.
 */
#include "core/speech/corrections.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/text.hpp"

namespace quorlane {
namespace {

std::vector<std::string> erradas(const std::vector<Correction>& lista) {
  std::vector<std::string> r;
  for (const auto& c : lista) r.push_back(c.wrong);
  return r;
}

TEST(Correcoes, ListaDeFabricaPorTamanhoEmCaracteres) {
  // As many lines as there are wrong forms expected below, so each factory line must parse into a
  // correction and none may be dropped.
  EXPECT_EQ(dividir_em_linhas(DEFAULT_CORRECTIONS).size(), 22u);
  // "bioimpedânsia" has 13 characters and 14 bytes: it stays behind the two
  // 14-character forms. Equal lengths keep their line order.
  const std::vector<std::string> esperadas{"drenagem ilinfática",
                                           "levou tiroxina",
                                           "doença seríaca",
                                           "bioimpedânsia",
                                           "levo tiroxina",
                                           "tirzepati da",
                                           "bioimpedante",
                                           "tirsepatida",
                                           "eco doppler",
                                           "eco-doppler",
                                           "hashimotto",
                                           "ozempique",
                                           "quorleane",
                                           "linfadema",
                                           "quorlina",
                                           "venvance",
                                           "assimoto",
                                           "ashimoto",
                                           "monjaro",
                                           "munjaro",
                                           "evorix",
                                           "dexa"};
  EXPECT_EQ(erradas(parse_corrections("")), esperadas);
  // White space alone counts as blank and brings back the factory list, not an empty one.
  EXPECT_EQ(erradas(parse_corrections(" \n ")), esperadas);
  const auto lista = parse_corrections("");
  EXPECT_EQ(lista.back().right, "DEXA");
}

TEST(Correcoes, LinhasESeparadores) {
  // Nine lines, five corrections. The line without a separator, the two with an empty side and the
  // blank one are skipped without an error.
  const auto lista = parse_corrections(
      "a → b\n"
      "c -> d\n"
      "sem separador\n"
      "= vazio\n"
      "vazio =\n"
      "\n"
      "e=f\r\n"
      "x -> y = z\n"
      "p → q -> r");
  ASSERT_EQ(lista.size(), 5u);
  // Sorted by the wrong form's length: "x -> y" first, then line order.
  EXPECT_EQ(lista[0].wrong, "x -> y");
  // "=" takes precedence over an arrow even when the arrow comes first, so "x -> y = z" keeps "x
  // -> y" as its wrong form.
  EXPECT_EQ(lista[0].right, "z");
  EXPECT_EQ(lista[1].wrong, "a");
  EXPECT_EQ(lista[1].right, "b");
  EXPECT_EQ(lista[2].wrong, "c");
  EXPECT_EQ(lista[2].right, "d");
  EXPECT_EQ(lista[3].wrong, "e");
  // Spaces around the separator are optional, and the carriage return of a Windows line ending
  // does not end up in the right form.
  EXPECT_EQ(lista[3].right, "f");
  EXPECT_EQ(lista[4].wrong, "p");
  // A line is split only once; the second arrow belongs to the right form.
  EXPECT_EQ(lista[4].right, "q -> r");
}

TEST(Correcoes, AplicacaoComAListaDeFabrica) {
  const auto fabrica = parse_corrections("");
  // A wrong form matches only as a whole word, with no letter or digit touching it, so "dexa"
  // leaves "dexametasona" and "dexa2" alone. The right form goes in exactly as written and does
  // not follow the case of the text: "BIOIMPEDÂNSIA" becomes lower-case "bioimpedância".
  const struct {
    const char* porque;
    const char* texto;
    const char* corrigido;
  } casos[] = {
      {"the longer form first", "tomou levou tiroxina e levo tiroxina",
       "tomou levotiroxina e levotiroxina"},
      {"any letter case, the right form as written", "Dexa, DEXA e dexa", "DEXA, DEXA e DEXA"},
      {"no word boundary after it", "dexametasona", "dexametasona"},
      {"a digit is no boundary", "dexa2 2dexa", "dexa2 2dexa"},
      {"punctuation is", "(dexa)", "(DEXA)"},
      {"hyphen and space forms", "eco-doppler e eco doppler", "ecodoppler e ecodoppler"},
      {"every occurrence", "monjaro, munjaro", "Mounjaro, Mounjaro"},
      {"accents are significant", "bioimpedansia", "bioimpedansia"},
      {"an accented capital matches", "BIOIMPEDÂNSIA", "bioimpedância"},
      {"a space inside the wrong form", "tirzepati da", "tirzepatida"},
      {"nothing to do", "", ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(apply_corrections(c.texto, fabrica), c.corrigido) << c.porque;
}

TEST(Correcoes, AplicacaoSemSobreposicao) {
  // Each correction makes one pass from left to right and resumes after what it replaced. In "a a
  // a" the first two letters become "b" and the last has no partner left; "x = x x" therefore ends
  // after one replacement. "ab" and "cd" have equal length and keep their line order, so "ab"
  // turns into "cd" and then into "e". The Cyrillic letter takes more than one byte in UTF-8, so a
  // boundary test that knew only ASCII letters would fail the last case.
  const struct {
    const char* porque;
    const char* correcoes;
    const char* texto;
    const char* corrigido;
  } casos[] = {
      {"É matches é", "édema = EDEMA", "Édema ÉDEMA édema edema", "EDEMA EDEMA EDEMA edema"},
      {"no overlap", "a a = b", "a a a", "b a"},
      {"a replacement is not scanned again", "x = x x", "x", "x x"},
      {"later corrections see earlier results", "ab = cd\ncd = e", "ab", "e"},
      {"non-Latin letters bound words", "dexa = DEXA", "жdexa dexaж", "жdexa dexaж"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(apply_corrections(c.texto, parse_corrections(c.correcoes)), c.corrigido) << c.porque;
}

TEST(Correcoes, ConferirOQueSeEnsina) {
  // The table rows keep c_str() pointers into these two strings, so both must outlive it and stay
  // unchanged.
  const std::string em_branco = "escreva a palavra errada e a certa";
  const std::string sem_igual = "a correção não pode ter “=” nem quebra de linha";
  // Both sides are trimmed before the checks: " a\n" is accepted as "a", and " \n " is reported as
  // blank, not as a line break. Only the wrong side refuses "=".
  const struct {
    const char* de;
    const char* para;
    const char* erro;  // nullptr: accepted
    const char* errada;
    const char* certa;
  } casos[] = {
      {" ", "x", em_branco.c_str(), "", ""},    {"x", " \n ", em_branco.c_str(), "", ""},
      {"a=b", "c", sem_igual.c_str(), "", ""},  {"a\nb", "c", sem_igual.c_str(), "", ""},
      {"a", "b\nc", sem_igual.c_str(), "", ""}, {" a\n", " b ", nullptr, "a", "b"},
      {"a", "b=c", nullptr, "a", "b=c"},
  };
  for (const auto& c : casos) {
    const auto r = conferir_correcao_ensinada(c.de, c.para);
    if (c.erro) {
      ASSERT_FALSE(r) << c.de;
      EXPECT_EQ(r.error(), c.erro) << c.de;
    } else {
      // ASSERT stops the test here, before the lines below read a pair from a result that holds an
      // error.
      ASSERT_TRUE(r) << c.de;
      EXPECT_EQ(r->wrong, c.errada);
      EXPECT_EQ(r->right, c.certa);
    }
  }
  // The "=" of the right form stays in it: the line splits at the first "=".
  const auto lista = parse_corrections(linha_de_correcao({"a", "b=c"}));
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].right, "b=c");
}

// A line is replaced when its wrong form equals the taught one, whichever separator it uses and
// even if its right side is empty. So "monjaro =" goes, while the bare word "monjaro" has no
// separator, is not a correction and stays. Accents still count: teaching "édema" removes "ÉDEMA =
// a" but not "edema = b".
TEST(Correcoes, EnsinarNoTexto) {
  // The factory list becomes the clinic's text, "dexa = DEXA" replaced (equal
  // ignoring case) and the taught line last.
  std::string esperado;
  // Rebuilds the expected text from the factory list itself, so the other lines must come through
  // unchanged and in their order.
  for (const auto linha : dividir_em_linhas(DEFAULT_CORRECTIONS))
    if (linha != "dexa = DEXA") esperado += std::string(linha) + "\n";
  esperado += "Dexa = DEXA (exame)";
  EXPECT_EQ(ensinar_no_texto_de_correcoes("  ", {"Dexa", "DEXA (exame)"}), esperado);

  // Blank lines and notes stay where they are; every separator counts.
  EXPECT_EQ(ensinar_no_texto_de_correcoes("# remédios\n\nMONJARO -> x\nmonjaro\nmonjaro =\n"
                                          "munjaro = Mounjaro\n Monjaro → y",
                                          {"monjaro", "Mounjaro"}),
            "# remédios\n\nmonjaro\nmunjaro = Mounjaro\nmonjaro = Mounjaro");
  // Full lower case on both sides.
  EXPECT_EQ(ensinar_no_texto_de_correcoes("ÉDEMA = a\nedema = b", {"édema", "c"}),
            "edema = b\nédema = c");
}

}  // namespace
}  // namespace quorlane
