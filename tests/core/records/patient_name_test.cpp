/*
 * Pins down how a patient's name becomes a folder key, when two names count as the same person,
 * and what a folder still holds besides the program's own leftovers. Comparison is looser than the
 * key: the key keeps letter case, while matching ignores it.
 */
#include "core/records/patient_name.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

// The expected keys follow from canonical decomposition with the combining marks then dropped, and
// from forbidden characters turning into blanks before runs of blanks collapse. So "Dr.: João?"
// loses its colon, question mark and tilde and gives "Dr. Joao", with no blank left at the end.
TEST(ChaveDoNome, Tabela) {
  const struct {
    const char* nome;
    const char* chave;
    const char* porque;
  } casos[] = {
      {"  Maria   José  da Silva ", "Maria Jose da Silva", "blanks collapsed, accent dropped"},
      {"Conceição", "Conceicao", "cedilla and tilde"},
      {"ÁLVARO", "ALVARO", "letter case kept"},
      {"Zoë", "Zoe", "diaeresis"},
      {"Ana/Paula", "Ana Paula", "slash"},
      {"Dr.: João?", "Dr. Joao", "colon and question mark"},
      {"a\\b*c\"d<e>f|g", "a b c d e f g", "the other forbidden characters"},
      {"Ana\tPaula\nSilva\r", "Ana Paula Silva", "tab and line breaks"},
      {"Ana\x07Paula\x7F", "Ana Paula", "control characters"},
      {"Ana\u0085Paula\u00A0Silva\u3000Souza\u2003X", "Ana Paula Silva Souza X",
       "NEL, NBSP, ideographic, em space"},
      {"Ana\u200BPaula", "Ana\u200BPaula", "zero-width space is no white space"},
      {"Øyvind Straße", "Øyvind Straße", "no canonical decomposition"},
      {"\u212B", "A", "Angstrom sign"},
      {"\uFB01m", "\uFB01m", "ligature kept (no compatibility mapping)"},
      {"\uFF21\uFF22", "\uFF21\uFF22", "full-width kept"},
      {"\uD55C", "\u1112\u1161\u11AB", "Hangul syllable to conjoining jamo"},
      {"x\u20DD\u0903y", "xy", "enclosing and spacing marks dropped"},
      {"***", "", "only forbidden characters"},
      {" \t ", "", "only white space"},
      {"", "", "empty"},
      {".", ".", "dots stay in the key"},
      {"..", "..", "dots stay in the key"},
      {".x", ".x", "leading dot stays in the key"},
      {"arquivados", "arquivados", "the key itself is plain"},
      {"../../etc", ".. .. etc", "slashes cannot reach another folder"},
  };
  for (const auto& c : casos) EXPECT_EQ(normalize_name(c.nome), c.chave) << c.porque;
}

// A name whose key is empty matches nothing, not even itself: "***" against "***" is false, so
// unusable names are never taken for one patient.
TEST(ChaveDoNome, Comparacao) {
  const struct {
    const char* a;
    const char* b;
    bool iguais;
  } casos[] = {
      {"José da Silva", "jose  da  silva", true},
      {"CONCEIÇÃO", "conceicao", true},
      {"ΟΔΟΣ", "οδος", true},  // final sigma
      {"İlknur", "ilknur", true},
      {"Ana", "Anna", false},
      {"", "", false},
      {"Ana", "", false},
      {"", "Ana", false},
      {"***", "***", false},
      {"***", "", false},
  };
  for (const auto& c : casos) EXPECT_EQ(names_match(c.a, c.b), c.iguais) << c.a << " / " << c.b;
}

TEST(ChaveDoNome, ConteudoDaPasta) {
  // The history file, .DS_Store and the .icloud placeholder are not counted as files.
  auto vazia =
      folder_contents_check({"historico-quorlane.json", ".DS_Store", ".foto.jpg.icloud"}, 0);
  EXPECT_EQ(vazia.files, 0u);
  EXPECT_FALSE(vazia.something_remains);
  // The second argument is the number of records; three of them mean something remains even with
  // no other file.
  auto so_registros = folder_contents_check({"historico-quorlane.json"}, 3);
  EXPECT_TRUE(so_registros.something_remains);
  // The history file's name is compared with its exact case, so the capital H makes it an ordinary
  // file. The empty name counts too, giving three.
  auto arquivos = folder_contents_check({"laudo.pdf", "Historico-quorlane.json", ""}, 0);
  EXPECT_EQ(arquivos.files, 3u);
  EXPECT_TRUE(arquivos.something_remains);
}

}  // namespace
}  // namespace quorlane
