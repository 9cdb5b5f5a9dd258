/*
 * Checks how four optional symptom scores become banded items, notes, a JSON answer and a stored
 * record, how the scores are read from JSON, and how a change between two scores is worded. Scores
 * flow from SymptomScores into evaluate_symptoms or symptom_metrics, and the results are mostly
 * compared as text. Whole JSON strings and error messages are matched, so key order, number format
 * and accents are pinned too. Rows filled by position follow the order pain, heaviness, bruising,
 * swelling.
 */
#include "core/evaluations/symptoms.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

using V = std::vector<std::string>;

// Resposta splices this text unescaped into its expected JSON, so it must stay free of quotes,
// backslashes and control characters.
const std::string kNotaDaDor =
    "Dor de 4 ou mais: é o mínimo que o ensaio TORVAN (2026) exigia para incluir a paciente.";

// Flattens each item to key, score and band, as in "sintoma_dor 4 moderate", so that a mismatch
// prints readable text. std::to_string gives digits even for a byte-sized score, which a stream
// would print as a character.
std::vector<std::string> itens(const SymptomEvaluation& a) {
  std::vector<std::string> s;
  for (const auto& i : a.items)
    s.push_back(std::string(i.key) + " " + std::to_string(i.score) + " " +
                std::string(nome_da_faixa(i.band)));
  return s;
}

TEST(Sintomas, AvaliacaoDasNotas) {
  using O = std::optional<std::uint8_t>;
  // The rows pin the band edges: 0 is none, 1 and 3 mild, 4 and 6 moderate, 7 and 10 severe. A
  // score above 10 loses its item and leaves a note, while an unanswered one leaves neither. Scale
  // notes follow field order and precede the pain note, as pain 5 with heaviness 12 shows.
  const struct {
    const char* caso;
    SymptomScores s;
    V itens;
    V notas;
  } casos[] = {
      {"faixas",
       {0, {}, 3, 7},
       {"sintoma_dor 0 none", "sintoma_hematomas 3 mild", "sintoma_inchaco 7 severe"},
       {}},
      {"dor 4", {4, {}, {}, {}}, {"sintoma_dor 4 moderate"}, {kNotaDaDor}},
      {"dor 3", {3, {}, {}, {}}, {"sintoma_dor 3 mild"}, {}},
      {"dor 10",
       {10, 6, 1, 0},
       {"sintoma_dor 10 severe", "sintoma_peso 6 moderate", "sintoma_hematomas 1 mild",
        "sintoma_inchaco 0 none"},
       {kNotaDaDor}},
      {"dor 11",
       {11, {}, {}, {}},
       {},
       {"Dor nas pernas (0 a 10): valor fora da escala, não guardei."}},
      {"peso 12 e dor 5",
       {5, 12, {}, {}},
       {"sintoma_dor 5 moderate"},
       {"Peso nas pernas (0 a 10): valor fora da escala, não guardei.", kNotaDaDor}},
      {"fora da escala em ordem",
       {O{}, 200, 255, 11},
       {},
       {"Peso nas pernas (0 a 10): valor fora da escala, não guardei.",
        "Facilidade de hematomas (0 a 10): valor fora da escala, não guardei.",
        "Inchaço no fim do dia (0 a 10): valor fora da escala, não guardei."}},
      {"nada respondido", {}, {}, {}},
  };
  for (const auto& c : casos) {
    const auto a = evaluate_symptoms(c.s);
    EXPECT_EQ(itens(a), c.itens) << c.caso;
    EXPECT_EQ(a.notes, c.notas) << c.caso;
  }
}

TEST(Sintomas, Resposta) {
  SymptomScores s;
  s.pain = 4;
  s.swelling = 12;
  // The raw strings need the delimiter j because the label ends in a parenthesis followed by a
  // quote, which would close a plain raw string early. Swelling 12 shows up in the notes alone.
  EXPECT_EQ(
      escrever_compacto(para_json(evaluate_symptoms(s))),
      R"j({"items":[{"key":"sintoma_dor","label":"Dor nas pernas (0 a 10)","score":4,"band":"moderate"}],)j"
      R"j("notes":["Inchaço no fim do dia (0 a 10): valor fora da escala, não guardei.",")j" +
          kNotaDaDor + R"("]})");
}

TEST(Sintomas, Registro) {
  SymptomScores s;
  s.pain = 2;
  s.heaviness = 11;
  s.swelling = 9;
  // The time feeds both measuredAt and the id: 5 March 2024 at 10:15:00 becomes 20240305T101500.
  // Heaviness 11 is off the scale, so the metrics omit it, and the record's note stays null.
  const Record r = symptom_metrics(s, {{2024, 3, 5}, 10, 15, 0});
  EXPECT_EQ(r.id, "sintomas-20240305T101500");
  EXPECT_EQ(r.kind, RecordKind::symptoms);
  EXPECT_EQ(
      serializar_registro(r),
      R"({"id":"sintomas-20240305T101500","kind":"symptoms","measuredAt":"2024-03-05T10:15:00",)"
      R"("note":null,"source":null,"metrics":[)"
      R"j({"key":"sintoma_dor","label":"Dor nas pernas (0 a 10)","value":2.0,"unit":""},)j"
      R"j({"key":"sintoma_inchaco","label":"Inchaço no fim do dia (0 a 10)","value":9.0,"unit":""}],)j"
      R"("details":[]})");
  // With no answers there is still a record, but its metrics are empty.
  EXPECT_TRUE(symptom_metrics({}, {{2024, 3, 5}, 10, 15, 0}).metrics.empty());
}

TEST(Sintomas, Leitura) {
  // GoogleTest evaluates the streamed message on failure alone, so r.error() is not touched after
  // a successful read. The empty fallback lets the test carry on after a failed one.
  const auto ok = [](const char* texto) {
    auto r = ler_symptom_scores(*ler_json(texto, {.posicoes = false}));
    EXPECT_TRUE(r) << texto << ": " << r.error();
    return r.value_or(SymptomScores{});
  };
  auto s = ok(R"([3,null,5])");
  EXPECT_EQ(s.pain, 3);
  EXPECT_FALSE(s.heaviness);
  EXPECT_EQ(s.bruising, 5);
  EXPECT_FALSE(s.swelling);
  // The reader checks the byte range and not the 0 to 10 scale, so 255 passes here and is left for
  // evaluate_symptoms to refuse. Unknown keys are ignored.
  s = ok(R"({"swelling":255,"pain":null,"outra":"x"})");
  EXPECT_EQ(s.swelling, 255);
  EXPECT_FALSE(s.pain);
  s = ok("[]");
  EXPECT_FALSE(s.pain || s.heaviness || s.bruising || s.swelling);

  // A number written with a decimal point is refused even when whole, as 4.0 shows, and 256 is the
  // first value past a byte. The duplicate row relies on ler_json keeping both fields, so that the
  // reader can report them.
  const struct {
    const char* texto;
    const char* erro;
  } falhas[] = {
      {R"({"pain":2.5})", "invalid type: floating point `2.5`, expected u8"},
      {R"({"pain":4.0})", "invalid type: floating point `4.0`, expected u8"},
      {R"({"pain":-1})", "invalid value: integer `-1`, expected u8"},
      {R"({"pain":256})", "invalid value: integer `256`, expected u8"},
      {R"({"pain":"3"})", R"(invalid type: string "3", expected u8)"},
      {R"([1,2,3,4,5])", "invalid length 5, expected fewer elements in array"},
      {R"({"pain":1,"pain":2})", "duplicate field `pain`"},
      {"3", "invalid type: integer `3`, expected struct SymptomScores"},
  };
  for (const auto& f : falhas) {
    auto r = ler_symptom_scores(*ler_json(f.texto, {.posicoes = false}));
    ASSERT_FALSE(r) << f.texto;
    EXPECT_EQ(r.error(), f.erro) << f.texto;
  }
}

TEST(Sintomas, TextoDeMudanca) {
  // Lower is better, so a fall is a "melhora". One point gives no text and two points do; 8 to 5.5
  // is worded as 2,5 with a decimal comma.
  const struct {
    double antes, agora;
    std::optional<std::string> texto;
  } casos[] = {
      {5, 3, "melhora de 2 pontos"},     {2, 3, std::nullopt},
      {4, 8, "piora de 4 pontos"},       {5, 7, "piora de 2 pontos"},
      {8, 5.5, "melhora de 2,5 pontos"}, {3, 4, std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(symptom_change_text(c.antes, c.agora), c.texto) << c.antes << "→" << c.agora;
}

}  // namespace
}  // namespace quorlane
