/*
 * Checks that a history document keeps its content and layout when read from JSON and written
 * back, and that faulty documents are refused with a precise message. Reading yields either a
 * history or an error text, so each test looks at the result before touching the value or the
 * error. Good input is compared with the indented, compact or single-record writing, which pins
 * member order and the defaults for absent members. Faulty input sits in tables, as whole
 * documents or as fragments joined to a shared opening, and one last check works on a record built
 * in memory.
 */
#include "core/records/history.hpp"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

using teste::ler_arquivo;

// Walks the text once, tracking whether it is inside a JSON string, where every character is
// copied. For example, {"a b": 1} becomes {"a b":1}: the space in the key stays and the one after
// the colon goes.
std::string sem_brancos_fora_de_textos(const std::string& s) {
  std::string saida;
  bool dentro = false, escape = false;
  for (char c : s) {
    if (dentro) {
      saida += c;
      // The character after a backslash is copied without being interpreted, so an escaped quote
      // does not end the string. In a pair of backslashes the second only clears the flag, and a
      // quote after the pair does end it.
      if (escape) escape = false;
      else if (c == '\\') escape = true;
      else if (c == '"') dentro = false;
      continue;
    }
    if (c == '"') dentro = true;
    // Only spaces and line feeds are dropped. If the indented writer used tabs or carriage
    // returns, they would stay and the comparison with the compact text would fail.
    if (c == ' ' || c == '\n') continue;
    saida += c;
  }
  return saida;
}

// The macro must expand to a string literal, because it is joined to the next literal at compile
// time. The closing slash lets file names be appended directly.
const std::string kFixtures = QUORLANE_FIXTURES "/history/";

TEST(Historico, IdaEVoltaDoDocumentoEmbaralhado) {
  auto h = ler_historico(ler_arquivo(kFixtures + "shuffled.json"));
  ASSERT_TRUE(h) << h.error();
  const std::string indentado = escrever_historico_json(*h);
  EXPECT_EQ(indentado, ler_arquivo(kFixtures + "shuffled.expected.json"));
  // The text ends at the closing brace with no final newline, so the expected text compared above
  // must end there too.
  EXPECT_EQ(indentado.back(), '}');
  // Compact equals indented without its white space.
  EXPECT_EQ(serializar_historico(*h), sem_brancos_fora_de_textos(indentado));
  // Reading the written text gives the same text again.
  auto de_novo = ler_historico(indentado);
  ASSERT_TRUE(de_novo) << de_novo.error();
  EXPECT_EQ(escrever_historico_json(*de_novo), indentado);
}

TEST(Historico, DocumentoMinimo) {
  // Only version and records are given. The written form still carries the other members, as null
  // or, for plans, as an empty object.
  auto h = ler_historico(R"({"version":1,"records":[]})");
  ASSERT_TRUE(h);
  EXPECT_EQ(escrever_historico_json(*h),
            "{\n  \"version\": 1,\n  \"reference\": null,\n  \"followUpMonths\": null,\n"
            "  \"plans\": {},\n  \"contact\": null,\n  \"records\": []\n}");
}

TEST(Historico, DocumentosComFalha) {
  struct Caso {
    std::string texto;
    const char* erro;
  };
  // Columns count from 1 and point at the last character of the offending token, or at the brace
  // closing an object that lacks a field. In {"version":1.5 the number fills columns 12 to 14,
  // hence 14; {"version":1} is 13 characters long, hence 13. Editing an input therefore shifts its
  // expected column. 4294967296 is 2^32, one more than a u32 holds.
  const Caso casos[] = {
      {"\xEF\xBB\xBF{\"version\":1,\"records\":[]}", "expected value at line 1 column 1"},
      {R"({"version":1,"records":[]} x)", "trailing characters at line 1 column 28"},
      {R"({"version":1,"version":2,"records":[]})", "duplicate field `version` at line 1 column 22"},
      {R"({"version":1})", "missing field `records` at line 1 column 13"},
      {R"({"records":[]})", "missing field `version` at line 1 column 14"},
      {R"({"version":1,"records":null})",
       "invalid type: null, expected a sequence at line 1 column 27"},
      {R"({"version":1,"plans":null,"records":[]})",
       "invalid type: null, expected a map at line 1 column 25"},
      {R"({"version":1.5,"records":[]})",
       "invalid type: floating point `1.5`, expected u32 at line 1 column 14"},
      {R"({"version":-1,"records":[]})",
       "invalid value: integer `-1`, expected u32 at line 1 column 13"},
      {R"({"version":4294967296,"records":[]})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 21"},
      {R"({"version":1,"records":[{"id":"a","kind":"Dexa","measuredAt":"2024-03-05T10:00:00","metrics":[]}]})",
       "unknown variant `Dexa`, expected one of `bioimpedance`, `dexa`, `legVolume`, `tape`, "
       "`ultrasound`, `clinical`, `blood`, `symptoms`, `evorix`, `contorno` at line 1 column 47"},
      {R"({"version":1,"reference":"2024-02-30","records":[]})",
       "invalid value: string \"2024-02-30\", expected a day in the form YYYY-MM-DD at line 1 column 37"},
      {R"({"version":1,"records":[{"id":"a","kind":"dexa","measuredAt":"2024-03-05T10:00:00Z","metrics":[]}]})",
       "invalid value: string \"2024-03-05T10:00:00Z\", expected a local date-time in the form "
       "YYYY-MM-DDTHH:MM:SS at line 1 column 83"},
      {R"({"version":1,"records":[{"id":"a","kind":"dexa","measuredAt":"2024-03-05","metrics":[]}]})",
       "invalid value: string \"2024-03-05\", expected a local date-time in the form "
       "YYYY-MM-DDTHH:MM:SS at line 1 column 73"},
      {R"({"version":1,"records":[{"id":"a","kind":"dexa","measuredAt":"2024-03-05T10:00:00"}]})",
       "missing field `metrics` at line 1 column 83"},
      {R"({"version":1,"records":[{"id":"a","kind":"dexa","measuredAt":"2024-03-05T10:00:00","metrics":[{"key":"peso","label":"Peso","value":null,"unit":"kg"}]}]})",
       "invalid type: null, expected f64 at line 1 column 135"},
      {R"({"version":1,"plans":{"2024-13-01":"x"},"records":[]})",
       "invalid value: string \"2024-13-01\", expected a day in the form YYYY-MM-DD at line 1 column 34"},
  };
  for (const auto& c : casos) {
    auto h = ler_historico(c.texto);
    // Stops the whole test if a document is accepted, since there would be no error to read on the
    // next line. The cases after it then do not run.
    ASSERT_FALSE(h) << c.texto;
    EXPECT_EQ(h.error(), c.erro) << c.texto;
  }
}

// A weighing inside a record, with the faults the inputs must refuse.
TEST(Historico, FalhasDaPesagemNoDocumento) {
  // Left open right after the measurement key; the loop adds the weighing and then closes the
  // record, the list and the document.
  const std::string antes =
      R"({"version":1,"records":[{"id":"a","kind":"bioimpedance","measuredAt":"2024-03-05T10:00:00","metrics":[],"measurement":)";
  // Has neither braces nor id and slot, so that each case can supply its own values for those two.
  const std::string pesagem_sem =
      R"("measuredAt":"2024-03-05T10:00:00","sex":"female","ageYears":45,"heightCm":165,"weightKg":70)";
  struct Caso {
    std::string pesagem;
    std::string trecho_do_erro;
  };
  // A u8 ends at 255, so 256 and 300 are out of range, while 1.0 is refused for its type even
  // though it is whole. The case without slot also lacks sex, and the error names slot alone.
  const Caso casos[] = {
      {R"({"id":1,"slot":256,)" + pesagem_sem + "}", "invalid value: integer `256`, expected u8"},
      {R"({"id":1,"slot":1.0,)" + pesagem_sem + "}", "invalid type: floating point `1.0`, expected u8"},
      {R"({"id":1,"slot":-1,)" + pesagem_sem + "}", "invalid value: integer `-1`, expected u8"},
      {R"({"id":2.5,"slot":1,)" + pesagem_sem + "}", "invalid type: floating point `2.5`, expected u64"},
      {R"({"id":1,"slot":1,"activityLevel":300,)" + pesagem_sem + "}",
       "invalid value: integer `300`, expected u8"},
      {R"({"id":1,"slot":1,"measuredAt":"2024-03-05T10:00:00","sex":"Female","ageYears":45,"heightCm":165,"weightKg":70})",
       "unknown variant `Female`, expected `female` or `male`"},
      {R"({"id":1,"slot":1,"measuredAt":"2024-03-05T10:00:00","sex":"female","ageYears":45,"heightCm":165,"weightKg":null})",
       "invalid type: null, expected f64"},
      {R"({"id":1,"measuredAt":"2024-03-05T10:00:00","ageYears":45,"heightCm":165,"weightKg":70})",
       "missing field `slot`"},
      {R"({"id":1,"slot":1,)" + pesagem_sem + R"(,"id":2})", "duplicate field `id`"},
  };
  for (const auto& c : casos) {
    auto h = ler_historico(antes + c.pesagem + "}]}");
    ASSERT_FALSE(h) << c.pesagem;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The column itself is left unchecked, as it varies with the length of each fragment.
    EXPECT_EQ(h.error().rfind(c.trecho_do_erro + " at line 1 column ", 0), 0u) << h.error();
  }
}

TEST(Historico, BlocosDeEntrada) {
  const std::string antes =
      R"({"version":1,"records":[{"id":"a","kind":"clinical","measuredAt":"2024-03-05T10:00:00","metrics":[],)";
  struct Caso {
    std::string bloco;
    std::string trecho_do_erro;  // empty: must read
  };
  // Absent and null are different things here. An empty clinicalInput reads, and stage may be
  // null, but lipolymphedema, findings and comorbidities may be left out and not set to null. An
  // empty list of circumferences is accepted as long as lengthCm is present.
  const Caso casos[] = {
      {R"("clinicalInput":{})", ""},
      {R"("clinicalInput":{"quorlaneType":"six"})",
       "unknown variant `six`, expected one of `one`, `two`, `three`, `four`, `five`"},
      {R"("clinicalInput":{"stage":"four"})",
       "unknown variant `four`, expected one of `one`, `two`, `three`"},
      {R"("clinicalInput":{"stage":null})", ""},
      {R"("clinicalInput":{"lipolymphedema":null})", "invalid type: null, expected a boolean"},
      {R"("clinicalInput":{"findings":null})", "invalid type: null, expected struct Findings"},
      {R"("clinicalInput":{"comorbidities":null})", "invalid type: null, expected a sequence"},
      {R"("legVolumeInput":{"right":{"circumferencesCm":[]}})", "missing field `lengthCm`"},
      {R"("legVolumeInput":{"right":{"circumferencesCm":[1,null],"lengthCm":3}})",
       "invalid type: null, expected f64"},
      {R"("legVolumeInput":{"right":{"circumferencesCm":[],"lengthCm":3}})", ""},
  };
  for (const auto& c : casos) {
    auto h = ler_historico(antes + c.bloco + "}]}");
    if (c.trecho_do_erro.empty()) {
      // The streamed error is evaluated only when the expectation fails, so it is not read from a
      // successful result.
      EXPECT_TRUE(h) << c.bloco << ": " << h.error();
    } else {
      ASSERT_FALSE(h) << c.bloco;
      EXPECT_EQ(h.error().rfind(c.trecho_do_erro + " at line 1 column ", 0), 0u) << h.error();
    }
  }
}

TEST(Historico, FichaVaziaEscritaComTodosOsMembros) {
  auto h = ler_historico(
      R"({"version":1,"records":[{"id":"a","kind":"clinical","measuredAt":"2024-03-05T10:00:00","metrics":[],"clinicalInput":{}}]})");
  ASSERT_TRUE(h);
  // Unanswered findings are written as null, whereas lipolymphedema falls back to false. Input
  // blocks the record does not have, such as legVolumeInput, are left out rather than written as
  // null.
  EXPECT_EQ(serializar_registro(h->records[0]),
            R"({"id":"a","kind":"clinical","measuredAt":"2024-03-05T10:00:00","note":null,"source":null,)"
            R"("metrics":[],"details":[],"clinicalInput":{"quorlaneType":null,"stage":null,"lipolymphedema":false,)"
            R"("findings":{"symmetricDisproportion":null,"pain":null,"easyBruising":null,"hormonalOnset":null,)"
            R"("familyHistory":null,"feetSpared":null,"stemmerNegative":null,"cuffSign":null,"painfulPinch":null,)"
            R"("persistentPitting":null},"comorbidities":[]}})");
}

TEST(Historico, PesagemComOsSeteObrigatoriosEscreveOs27) {
  auto h = ler_historico(
      R"({"version":1,"records":[{"id":"a","kind":"bioimpedance","measuredAt":"2024-03-05T10:00:00","metrics":[],)"
      R"("measurement":{"id":0,"slot":4,"measuredAt":"2024-03-05T10:00:00","sex":"male","ageYears":45,"heightCm":170,"weightKg":80}}]})");
  ASSERT_TRUE(h) << h.error();
  const Json m = para_json(*h->records[0].measurement);
  // The positions checked below pin the order as well as the count: the seven required members
  // take 0 to 6 and bmi comes next. It stays null, not worked out from the given 170 cm and 80 kg,
  // and an age read as 45 is written as 45.0.
  ASSERT_EQ(m.membros().size(), 27u);
  EXPECT_EQ(m.membros()[7].chave, "bmi");
  EXPECT_TRUE(m.membros()[7].valor.nulo());
  EXPECT_EQ(escrever_compacto(*m.membro("ageYears")), "45.0");
  EXPECT_EQ(m.membros()[26].chave, "model");
}

TEST(Historico, NumeroNaoFinitoEApontado) {
  Record r;
  r.metrics.push_back({"peso", "Peso", 70.0, "kg"});
  EXPECT_FALSE(primeiro_numero_nao_finito(r));
  r.metrics.push_back({"imc", "IMC", std::numeric_limits<double>::infinity(), ""});
  // The finding is named by the metric's label, IMC, and not by its key, imc. The finite weight
  // before it is passed over.
  EXPECT_EQ(primeiro_numero_nao_finito(r), "IMC");
}

}  // namespace
}  // namespace quorlane
