/*
 * Checks how a body contour file in JSON is read: which parts may be left out, and which error
 * text comes back for a bad file. One table turns each reading into a line of text and compares it
 * whole; the other compares the complete error message, including line and column. A record may be
 * written as an object with named fields or as an array with the fields in a fixed order, and both
 * forms can be mixed.
 */
#include "core/imports/body_contour.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorlane {
namespace {

// A Session as one line of text, so that a table can compare whole readings.
std::string descrever(const Session& s) {
  auto mapa = [](const VolumeMap& m) {
    std::string t = "{";
    // Cuts the number to five characters: 41.5 reads 41.50, 3000 reads "3000." and -3500 reads
    // "-3500". Expected texts must use the cut form.
    for (const auto& [k, v] : m) t += k + ":" + std::to_string(v).substr(0, 5) + " ";
    return t + "}";
  };
  std::string t = "niveis[";
  for (const auto& n : s.niveis) t += "(" + n.nome + " " + mapa(n.circCm) + ")";
  t += "] volumes" + mapa(s.volumesMl);
  // An absent cone map reads "sem-cone", so it differs from one that is present but empty.
  t += s.volumesTroncoConeMl ? " cone" + mapa(*s.volumesTroncoConeMl) : " sem-cone";
  if (!s.corpo) return t + " sem-corpo";
  // A missing point is "-", while a point without a value is 0.000.
  auto ponto = [](const std::optional<BodyPoint>& p) {
    return p ? std::to_string(p->circCm).substr(0, 5) : std::string("-");
  };
  return t + " corpo(" + ponto(s.corpo->quadril) + " " + ponto(s.corpo->cintura) + " " +
         (s.corpo->altura ? std::to_string(s.corpo->altura->cm).substr(0, 5) : std::string("-")) + ")";
}

TEST(ArquivoDoContorno, LeituraEValoresPadrao) {
  // In the array form the order is levels, volumes, cone volumes, body, and within the body hip,
  // waist, height. Elements missing at the end get their defaults, as missing fields do in an
  // object, so "[]" reads the same as "{}".
  const struct {
    const char* texto;
    const char* lido;
    const char* por_que;
  } casos[] = {
      {"{}", "niveis[] volumes{} sem-cone sem-corpo", "every field has a default"},
      {" \n{ }\n", "niveis[] volumes{} sem-cone sem-corpo", "white space around the value"},
      {R"({"corpo":null,"volumesTroncoConeMl":null})", "niveis[] volumes{} sem-cone sem-corpo",
       "null where null is allowed"},
      {R"({"corpo":{}})", "niveis[] volumes{} sem-cone corpo(- - -)", "an empty body"},
      {R"({"corpo":{"quadril":{},"cintura":null,"altura":{"cm":170}}})",
       "niveis[] volumes{} sem-cone corpo(0.000 - 170.0)", "{} is a point at 0, null none"},
      {R"({"niveis":[{"circCm":{"D":41.5}}]})", "niveis[( {D:41.50 })] volumes{} sem-cone sem-corpo",
       "a level without a name"},
      {R"({"volumesMl":{"membro_E":2,"membro_D":1,"membro_D":-3.5e3}})",
       "niveis[] volumes{membro_D:-3500 membro_E:2.000 } sem-cone sem-corpo",
       "a map key twice keeps the last; ordered by key; negatives allowed"},
      {R"({"versao":2,"fotos":[{"a":[1,{"niveis":"x"}]},null],"extra":{"niveis":1,"niveis":2},)"
       R"("volumesTroncoConeMl":{"membro_D":7}})",
       "niveis[] volumes{} cone{membro_D:7.000 } sem-corpo", "unknown keys skipped whole"},
      {R"([[["coxa média",{"D":50,"E":51}]],{"membro_D":3000},null,[[100],{"circCm":80},[160]]])",
       "niveis[(coxa média {D:50.00 E:51.00 })] volumes{membro_D:3000. } sem-cone "
       "corpo(100.0 80.00 160.0)",
       "the array form, mixed with objects"},
      {R"([[{"nome":"tornozelo"}]])", "niveis[(tornozelo {})] volumes{} sem-cone sem-corpo",
       "trailing elements left out"},
      {"[]", "niveis[] volumes{} sem-cone sem-corpo", "an empty array is all defaults"},
  };
  for (const auto& c : casos) {
    const auto s = parse_contour_file(c.texto);
    // The reader's own error is printed here, and the test stops before an empty result is
    // dereferenced.
    ASSERT_TRUE(s) << c.por_que << ": " << s.error();
    EXPECT_EQ(descrever(*s), c.lido) << c.por_que;
  }
}

// A column counts characters from 1 and names the last one read when the problem was found. In
// {"niveis":null} the null fills columns 11 to 14, so the error says 14; a repeated field is
// reported at the closing quote of its second name. An empty file gives column 0.
TEST(ArquivoDoContorno, ErrosNomeiamOProblemaEOLugar) {
  // Unknown keys may repeat, as the first table shows, but a known field may not, at any of the
  // depths tried here. Numbers in quotes are refused and not converted. A top-level array has room
  // for four elements, so a fifth gives "invalid length 5".
  const struct {
    const char* texto;
    const char* erro;
    const char* por_que;
  } casos[] = {
      {R"({"niveis":[],"niveis":[]})", "duplicate field `niveis` at line 1 column 21", "a field twice"},
      {R"({"niveis":[{"nome":"a","nome":"b"}]})", "duplicate field `nome` at line 1 column 29",
       "a field twice inside a level"},
      {R"({"corpo":{"quadril":{"circCm":1,"circCm":2}}})", "duplicate field `circCm` at line 1 column 40",
       "a field twice inside a point"},
      {R"({"niveis":[{"nome":"coxa","circCm":{"D":"41.5"}}]})",
       "invalid type: string \"41.5\", expected f64 at line 1 column 46", "a number given as text"},
      {R"({"corpo":{"altura":{"cm":"170"}}})",
       "invalid type: string \"170\", expected f64 at line 1 column 30", "a height given as text"},
      {R"({"corpo":{"quadril":{"circCm":null}}})",
       "invalid type: null, expected f64 at line 1 column 34", "null is no number"},
      {R"({"niveis":null})", "invalid type: null, expected a sequence at line 1 column 14",
       "the levels may not be null"},
      {R"({"niveis":{}})", "invalid type: map, expected a sequence at line 1 column 12", "levels as a map"},
      {R"({"volumesMl":[]})", "invalid type: sequence, expected a map at line 1 column 15",
       "volumes as a list"},
      {R"({"volumesMl":null})", "invalid type: null, expected a map at line 1 column 17",
       "only the cone volumes may be null"},
      {R"({"niveis":[{"nome":5}]})", "invalid type: integer `5`, expected a string at line 1 column 20",
       "a name must be text"},
      {R"({"niveis":[7]})", "invalid type: integer `7`, expected struct Level at line 1 column 12",
       "a level must be a record"},
      {R"({"corpo":true})", "invalid type: boolean `true`, expected struct Body at line 1 column 13",
       "a body must be a record"},
      {R"({"corpo":{"cintura":"80"}})", "invalid type: string \"80\", expected struct BodyPoint at line 1 column 24",
       "a point must be a record"},
      {R"({"corpo":{"altura":1.5}})", "invalid type: floating point `1.5`, expected struct Height at line 1 column 22",
       "a height must be a record"},
      {R"("medidas")", "invalid type: string \"medidas\", expected struct Session at line 1 column 9",
       "the file must hold a record"},
      {"[[],{},null,null,0]", "invalid length 5, expected fewer elements in array at line 1 column 19",
       "too many elements"},
      {"{} x", "trailing characters at line 1 column 4", "text after the value"},
      {R"({"niveis":[})", "expected value at line 1 column 12", "malformed"},
      {R"({"niveis" [})", "expected `:` at line 1 column 11", "a missing colon"},
      {R"({"niveis":[{"nome":"coxa)", "EOF while parsing a string at line 1 column 24", "unterminated"},
      {"", "EOF while parsing a value at line 1 column 0", "an empty file"},
  };
  for (const auto& c : casos) {
    const auto s = parse_contour_file(c.texto);
    // Must come first and stop the test, since error() may be called only if there is no value.
    ASSERT_FALSE(s) << c.por_que;
    // The whole message is compared, so a change of wording or position in the reader has to be
    // made here too.
    EXPECT_EQ(s.error(), c.erro) << c.por_que;
  }
}

}  // namespace
}  // namespace quorlane
