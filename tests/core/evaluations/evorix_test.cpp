/*
 * Exercises the fifteen-question Evorix score from question table to stored record. Answers hold
 * optional values by question position; score_evorix sorts them into accepted items, missing
 * numbers and errors, and both the JSON answer and evorix_record are checked on top of that. The
 * central rule followed through the tests is that a total is published just for a complete
 * questionnaire, while partial answers are still kept. The last test covers the JSON reader, which
 * is more lenient about values than the scoring.
 */
#include "core/evaluations/evorix.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quorlane {
namespace {

// An empty optional stands for a question left unanswered, which differs from an answer of 0.
Answers respostas(std::vector<std::optional<std::uint8_t>> s) {
  return {std::move(s)};
}
// The length is free on purpose: the tests use 14 and 20 as well as 15 to reach incomplete and
// overlong lists.
Answers iguais(std::size_t n, std::uint8_t valor) {
  return respostas(std::vector<std::optional<std::uint8_t>>(n, valor));
}

// Fixed time, so the record id derived from it can be compared as literal text.
const DataHora kQuando{{2024, 3, 5}, 9, 0, 0};

// Scores are matched to questions by position, so the order of the keys matters as much as their
// spelling: a swapped pair would attach stored answers to the wrong question.
TEST(Evorix, TabelaDasPerguntas) {
  const char* chaves[] = {"dor",       "sensibilidade",
                          "hematomas", "tensao",
                          "calor",     "frio",
                          "caimbras",  "peso",
                          "cansaco",   "inchaco",
                          "pele",      "coceira",
                          "caminhar",  "qualidade_de_vida",
                          "aparencia"};
  std::set<std::string_view> perguntas;
  for (std::size_t k = 0; k < kPerguntasDoEvorix; ++k) {
    EXPECT_EQ(EVORIX_QUESTIONS[k].key, chaves[k]);
    EXPECT_FALSE(EVORIX_QUESTIONS[k].anchors.empty());
    perguntas.insert(EVORIX_QUESTIONS[k].question);
  }
  // Details are labelled by the question text, so no two may be alike.
  EXPECT_EQ(perguntas.size(), kPerguntasDoEvorix);
  // The JSON form is an array of three: the questions, the instruction text and the citation. The
  // size check is fatal because the elements are then read by index.
  const Json j = perguntas_evorix_json();
  ASSERT_EQ(j.elementos().size(), 3u);
  EXPECT_EQ(j.elementos()[0].elementos().size(), 15u);
  EXPECT_EQ(escrever_compacto(j.elementos()[0].elementos()[0]),
            R"({"key":"dor","question":"Quanta dor você sente nas áreas afetadas?",)"
            R"("anchors":"0 = nenhuma dor; 10 = a pior dor que você pode imaginar"})");
  EXPECT_EQ(j.elementos()[1].texto(),
            "Gradue seus sintomas de 0 (não) a 10 (muito). Se o critério for variável, selecione a "
            "intensidade máxima que você sente.");
  EXPECT_EQ(j.elementos()[2].texto(), kCitacaoDoEvorix);
}

TEST(Evorix, Pontuacao) {
  // Fifteen twos with the third replaced by 11. The 11 is not counted, which leaves 14 × 2 = 28,
  // and question 3 appears both as missing and as an error.
  std::vector<std::optional<std::uint8_t>> com_11(15, 2);
  com_11[2] = 11;
  // Gaps at indexes 0 and 9 are reported as questions 1 and 10, since the missing list counts from
  // 1. Thirteen ones remain, so the sum is 13.
  std::vector<std::optional<std::uint8_t>> buracos(15, 1);
  buracos[0].reset();
  buracos[9].reset();
  const struct {
    const char* caso;
    Answers a;
    bool completo;
    unsigned total, respondidas;
    std::vector<unsigned> faltam;
    std::vector<std::string> erros;
  } casos[] = {
      {"quinze de 10", iguais(15, 10), true, 150, 15, {}, {}},
      {"quinze de 0", iguais(15, 0), true, 0, 15, {}, {}},
      {"catorze", iguais(14, 10), false, 140, 14, {15}, {}},
      {"vazio",
       respostas({}),
       false,
       0,
       0,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       {}},
      {"pergunta 3 com 11",
       respostas(com_11),
       false,
       28,
       14,
       {3},
       {"Pergunta 3: valor fora da escala."}},
      {"nulos no meio", respostas(buracos), false, 13, 13, {1, 10}, {}},
      {"vinte valores", iguais(20, 10), true, 150, 15, {}, {}},
  };
  // The struct's total is a running sum even when the questionnaire is incomplete, for example 140
  // for fourteen tens, so complete has to be read along with it. Values after the fifteenth are
  // ignored: twenty tens still give 150.
  for (const auto& c : casos) {
    const auto s = score_evorix(c.a);
    EXPECT_EQ(s.complete, c.completo) << c.caso;
    EXPECT_EQ(s.total, c.total) << c.caso;
    EXPECT_EQ(s.answered, c.respondidas) << c.caso;
    EXPECT_EQ(s.items.size(), c.respondidas) << c.caso;
    EXPECT_EQ(s.missing, c.faltam) << c.caso;
    EXPECT_EQ(s.errors, c.erros) << c.caso;
  }
}

// For a complete questionnaire the first 40 characters are enough to fix the total, the count and
// the empty missing list.
TEST(Evorix, Resposta) {
  auto a = iguais(15, 10);
  EXPECT_EQ(escrever_compacto(para_json(score_evorix(a))).substr(0, 40),
            R"({"total":150,"answered":15,"missing":[],)");
  // Question 4 gets an out-of-scale value and the list is then cut to five, leaving questions 1,
  // 2, 3 and 5. The JSON total becomes null instead of the partial sum 40, and the error text
  // moves to "notes".
  a.scores[3] = 11;
  a.scores.resize(5);
  EXPECT_EQ(
      escrever_compacto(para_json(score_evorix(a))),
      R"({"total":null,"answered":4,"missing":[4,6,7,8,9,10,11,12,13,14,15],"items":[)"
      R"({"key":"dor","question":"Quanta dor você sente nas áreas afetadas?","score":10},)"
      R"({"key":"sensibilidade","question":"Quanto as áreas afetadas doem ao toque ou quando são apertadas?","score":10},)"
      R"({"key":"hematomas","question":"Com que facilidade e frequência aparecem manchas roxas (hematomas) na sua pele?","score":10},)"
      R"({"key":"calor","question":"Quanto você sente as pernas quentes ou ardendo?","score":10}],)"
      R"("notes":["Pergunta 4: valor fora da escala."]})");
}

// The id joins the kind and the time down to the second. The total is the single metric, and each
// accepted answer becomes a detail labelled with its question text.
TEST(Evorix, Registro) {
  const Record r = evorix_record(iguais(15, 10), kQuando);
  EXPECT_EQ(r.id, "evorix-20240305T090000");
  EXPECT_EQ(r.kind, RecordKind::evorix);
  EXPECT_EQ(r.measuredAt, kQuando);
  EXPECT_FALSE(r.note);
  EXPECT_EQ(r.source, std::string(kCitacaoDoEvorix));
  ASSERT_EQ(r.metrics.size(), 1u);
  EXPECT_EQ(r.metrics[0].key, "evorix_total");
  EXPECT_EQ(r.metrics[0].label, "Evorix (0 a 150)");
  EXPECT_EQ(r.metrics[0].value, 150);
  EXPECT_EQ(r.metrics[0].unit, "");
  ASSERT_EQ(r.details.size(), 15u);
  EXPECT_EQ(r.details[14].label, EVORIX_QUESTIONS[14].question);
  EXPECT_EQ(r.details[14].value, "10");

  // Fourteen answers: stored without a total, one detail each.
  auto quatorze = respostas({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1, 2});
  // The values run from 0 to 10 and then 0, 1, 2, so both ends of the scale pass through. The 0
  // must be stored as "0" and not be taken for a missing answer.
  const Record p = evorix_record(quatorze, kQuando);
  EXPECT_TRUE(p.metrics.empty());
  ASSERT_EQ(p.details.size(), 14u);
  EXPECT_EQ(p.details[0].value, "0");
  EXPECT_EQ(p.details[10].value, "10");
  // An out-of-scale answer is left out of the details and the total.
  quatorze.scores.push_back(11);
  // The list now has fifteen entries, but 11 is off the scale, so the questionnaire still counts
  // as incomplete.
  const Record q = evorix_record(quatorze, kQuando);
  EXPECT_TRUE(q.metrics.empty());
  EXPECT_EQ(q.details.size(), 14u);
}

TEST(Evorix, LeituraDasRespostas) {
  const auto ok = [](const char* texto) {
    auto r = ler_answers(*ler_json(texto, {.posicoes = false}));
    EXPECT_TRUE(r) << texto << ": " << r.error();
    return r.value_or(Answers{});
  };
  // 255 is read without complaint although the scale ends at 10: the reader checks just that a
  // value fits in eight bits, and the scale is enforced when scoring.
  EXPECT_EQ(ok(R"({"scores":[1,null,255]})").scores.size(), 3u);
  EXPECT_FALSE(ok(R"({"scores":[1,null,255]})").scores[1]);
  // Leaving "scores" out gives an empty list, in object and in array form. An explicit null is
  // refused, as the failure table shows.
  EXPECT_TRUE(ok("{}").scores.empty());
  EXPECT_TRUE(ok("[]").scores.empty());
  // The outer array stands for the struct and the inner one for its single member, which is why a
  // second inner array is an error below.
  EXPECT_EQ(ok("[[4,5]]").scores.size(), 2u);

  const struct {
    const char* texto;
    const char* erro;
  } falhas[] = {
      {"[[1],[2]]", "invalid length 2, expected fewer elements in array"},
      {R"({"scores":[1.5]})", "invalid type: floating point `1.5`, expected u8"},
      {R"({"scores":[256]})", "invalid value: integer `256`, expected u8"},
      {R"({"scores":[-2]})", "invalid value: integer `-2`, expected u8"},
      {R"({"scores":"1"})", R"(invalid type: string "1", expected a sequence)"},
      {R"({"scores":null})", "invalid type: null, expected a sequence"},
  };
  for (const auto& f : falhas) {
    auto r = ler_answers(*ler_json(f.texto, {.posicoes = false}));
    ASSERT_FALSE(r) << f.texto;
    EXPECT_EQ(r.error(), f.erro) << f.texto;
  }
}

}  // namespace
}  // namespace quorlane
