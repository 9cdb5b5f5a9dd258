// The clinical form, symptom and questionnaire commands through the real
// dispatcher: argument reading and rejection texts, and the replies.

#include "app/commands/handlers.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/dispatch/dispatcher.hpp"
#include "core/evaluations/evorix.hpp"
#include "core/records/history.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

// Sends JSON arguments to the evaluation and saving commands and compares the replies, refusals
// included, since a refusal also comes back as JSON text. The evaluation tests share one
// application, built on the first call and kept until the process ends, and reach it through the
// local chamar. The saving tests derive from teste::ComPacientes and use its application and
// patient folder instead. After a successful save they read the history back from disk, so the
// stored record is checked as well as the reply.
Aplicativo& app_de_teste() {
  static Aplicativo app(
      OpcoesDoAplicativo{std::filesystem::temp_directory_path() / "quorlane-sintomas", {}, 1});
  return app;
}

// Serves the plain TEST cases. Inside a TEST_F the fixture's member of the same name hides it, so
// those calls go to the fixture's own application.
Resposta chamar(std::string nome, std::string_view argumentos) {
  return teste::chamar(app_de_teste(), std::move(nome), argumentos);
}

TEST(ComandosDeSintomas, FichaVaziaEComAlertas) {
  // Keys left out of ficha are accepted. Their criteria come back as null, meaning not assessed,
  // which is different from false.
  auto r = chamar("avaliar_ficha", R"({"ficha":{}})");
  ASSERT_TRUE(r.sucesso);
  EXPECT_EQ(
      r.json,
      R"({"criteria":[{"criterion":"symmetricDisproportion","present":null},)"
      R"({"criterion":"pain","present":null},{"criterion":"easyBruising","present":null},)"
      R"({"criterion":"hormonalOnset","present":null},{"criterion":"familyHistory","present":null},)"
      R"({"criterion":"feetSpared","present":null}],"criteriaMet":0,"criteriaAssessed":0,"alerts":[]})");
  // The same input given by position. Four values are enough here although the struct has five,
  // while the nested findings list carries all ten. Two criteria are true and one is false, so
  // criteriaMet is 2 and criteriaAssessed is 3; null criteria enter neither count.
  r = chamar(
      "avaliar_ficha",
      R"({"ficha":[null,"three",false,[true,true,null,null,null,false,false,null,null,true]]})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(
      r.json,
      R"({"criteria":[{"criterion":"symmetricDisproportion","present":true},)"
      R"({"criterion":"pain","present":true},{"criterion":"easyBruising","present":null},)"
      R"({"criterion":"hormonalOnset","present":null},{"criterion":"familyHistory","present":null},)"
      R"({"criterion":"feetSpared","present":false}],"criteriaMet":2,"criteriaAssessed":3,)"
      R"("alerts":["stemmerPositive","persistentPitting","feetInvolved","stageThreeRisk"]})");
}

// A key may be absent from ficha, but a null where a boolean is expected is refused. Lists that
// are too short are refused with the length found: 9 of 10 findings, 1 of 5 fields.
TEST(ComandosDeSintomas, RecusasDaFicha) {
  const struct {
    const char* argumentos;
    const char* motivo;
  } casos[] = {
      {"{}", "command avaliar_ficha missing required key ficha"},
      {R"({"ficha":null})", "invalid type: null, expected struct ClinicalInput"},
      {R"({"ficha":{"quorlaneType":"six"}})",
       "unknown variant `six`, expected one of `one`, `two`, `three`, `four`, `five`"},
      {R"({"ficha":{"stage":"four"}})",
       "unknown variant `four`, expected one of `one`, `two`, `three`"},
      {R"({"ficha":{"lipolymphedema":null}})", "invalid type: null, expected a boolean"},
      {R"({"ficha":{"findings":[null,null,null,null,null,null,null,null,null]}})",
       "invalid length 9, expected struct Findings with 10 elements"},
      {R"({"ficha":["one"]})", "invalid length 1, expected struct ClinicalInput with 5 elements"},
  };
  for (const auto& c : casos) {
    const auto r = chamar("avaliar_ficha", c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.argumentos;
    // The reply is a JSON string, so the expected text goes through texto_json to get the same
    // quoting and escaping.
    EXPECT_EQ(r.json, texto_json(std::string("invalid args `ficha` for command `avaliar_ficha`: ") +
                                 c.motivo))
        << c.argumentos;
  }
}

TEST(ComandosDeSintomas, AvaliarSintomas) {
  // Zero is an answer: it yields an item with band "none", whereas the nulls in the next call
  // yield no item at all.
  auto r = chamar("avaliar_sintomas", R"({"sintomas":{"pain":0}})");
  EXPECT_EQ(
      r.json,
      R"j({"items":[{"key":"sintoma_dor","label":"Dor nas pernas (0 a 10)","score":0,"band":"none"}],"notes":[]})j");
  r = chamar("avaliar_sintomas", R"({"sintomas":[null,null,null,null]})");
  EXPECT_EQ(r.json, R"({"items":[],"notes":[]})");
  // Four positions are accepted above, so a fifth value is refused instead of being ignored.
  r = chamar("avaliar_sintomas", R"({"sintomas":[1,2,3,4,5]})");
  EXPECT_EQ(r.json,
            texto_json("invalid args `sintomas` for command `avaliar_sintomas`: invalid length 5, "
                       "expected fewer elements in array"));
  r = chamar("avaliar_sintomas", R"({"sintomas":{"pain":3.5}})");
  EXPECT_EQ(r.json,
            texto_json("invalid args `sintomas` for command `avaliar_sintomas`: invalid type: "
                       "floating point `3.5`, expected u8"));
}

TEST(ComandosDeSintomas, Evorix) {
  // With no scores the total is null, not 0, and the missing questions are numbered from 1, not
  // from 0.
  auto r = chamar("avaliar_evorix", R"({"respostas":{"scores":[]}})");
  EXPECT_EQ(
      r.json,
      R"({"total":null,"answered":0,"missing":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],"items":[],"notes":[]})");
  // The outer array stands for the struct and the inner one for its scores. Fifteen answers of 10
  // give the maximum, 150.
  r = chamar("avaliar_evorix", R"({"respostas":[[10,10,10,10,10,10,10,10,10,10,10,10,10,10,10]]})");
  EXPECT_TRUE(
      r.json.starts_with(R"({"total":150,"answered":15,"missing":[],"items":[{"key":"dor",)"))
      << r.json;
  // Only one field exists at the outer level, so the second inner list is one element too many.
  r = chamar("avaliar_evorix", R"({"respostas":[[1],[2]]})");
  EXPECT_EQ(r.json,
            texto_json("invalid args `respostas` for command `avaliar_evorix`: invalid length 2, "
                       "expected fewer elements in array"));

  r = chamar("perguntas_evorix", "{}");
  ASSERT_TRUE(r.sucesso);
  const Json j = *ler_json(r.json);
  ASSERT_EQ(j.elementos().size(), 3u);
  EXPECT_EQ(j.elementos()[0].elementos().size(), 15u);
  // Index 14 is the fifteenth and last question; checking its key pins the order as well as the
  // count.
  EXPECT_EQ(j.elementos()[0].elementos()[14].membro("key")->texto(), "aparencia");
}

using Guardar = teste::ComPacientes;

TEST_F(Guardar, Sintomas) {
  // 12 fits the argument's integer type, so reading succeeds, but it lies outside the 0 to 10
  // scale and is dropped. Nothing is left to save, hence the same refusal as for an empty object.
  auto r = chamar("guardar_sintomas",
                  R"({"nome":"Célia","sintomas":{"swelling":12},"data":"2025-03-05T10:15:00"})");
  EXPECT_EQ(r.json, texto_json("responda pelo menos um sintoma antes de guardar"));
  r = chamar("guardar_sintomas", R"({"nome":"Célia","sintomas":{},"data":"2025-03-05T10:15:00"})");
  EXPECT_EQ(r.json, texto_json("responda pelo menos um sintoma antes de guardar"));
  EXPECT_FALSE(std::filesystem::exists(pacientes_));  // nothing created

  // Of the four positions, 6 and 0 are kept, while 12 (out of range) and null are left out, so the
  // record holds two metrics.
  r = chamar("guardar_sintomas",
             R"({"nome":"Célia","sintomas":[6,12,null,0],"data":"2025-03-05T10:15:00"})");
  ASSERT_TRUE(r.sucesso) << r.json;
  // The folder name loses its accent: the patient is sent as "Célia" and the history is found
  // under "Celia".
  const auto h = ler_historico(teste::ler_arquivo(historico("Celia")));
  ASSERT_TRUE(h) << h.error();
  ASSERT_EQ(h->records.size(), 1u);
  // The id is the kind's prefix plus the given date without separators, so it follows from data
  // and not from the current time.
  EXPECT_EQ(
      serializar_registro(h->records[0]),
      R"j({"id":"sintomas-20250305T101500","kind":"symptoms","measuredAt":"2025-03-05T10:15:00",)j"
      R"j("note":null,"source":null,"metrics":[{"key":"sintoma_dor","label":"Dor nas pernas (0 a 10)",)j"
      R"j("value":6.0,"unit":""},{"key":"sintoma_inchaco","label":"Inchaço no fim do dia (0 a 10)",)j"
      R"j("value":0.0,"unit":""}],"details":[]})j");
  // A successful save answers with the whole history as stored, not just the new record.
  EXPECT_EQ(r.json, serializar_historico(*h));
}

TEST_F(Guardar, Evorix) {
  // Unlike the evaluation, saving demands all fifteen answers; fourteen leave one missing.
  auto r = chamar(
      "guardar_evorix",
      R"({"nome":"Dora","respostas":{"scores":[1,1,1,1,1,1,1,1,1,1,1,1,1,1]},"data":"2025-03-05T09:00:00"})");
  EXPECT_EQ(r.json, texto_json("faltam 1 perguntas para o questionário fechar"));
  // All fifteen positions are filled, but 11 is above the limit of 10 and counts as unanswered, so
  // the message is the same.
  r = chamar(
      "guardar_evorix",
      R"({"nome":"Dora","respostas":{"scores":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,11]},"data":"2025-03-05T09:00:00"})");
  EXPECT_EQ(r.json, texto_json("faltam 1 perguntas para o questionário fechar"));
  EXPECT_FALSE(std::filesystem::exists(pacientes_));

  // The scores differ from one another so that a shifted or lost answer would show: 0 to 10 add up
  // to 55, and 0, 1, 2, 3 add 6, giving the total of 61 checked below.
  r = chamar(
      "guardar_evorix",
      R"({"nome":"Dora","respostas":[[0,1,2,3,4,5,6,7,8,9,10,0,1,2,3]],"data":"2025-03-05T09:00:00"})");
  ASSERT_TRUE(r.sucesso) << r.json;
  const auto h = ler_historico(teste::ler_arquivo(historico("Dora")));
  ASSERT_TRUE(h) << h.error();
  ASSERT_EQ(h->records.size(), 1u);
  const Record& reg = h->records[0];
  EXPECT_EQ(reg.id, "evorix-20250305T090000");
  EXPECT_EQ(reg.source, std::string(kCitacaoDoEvorix));
  ASSERT_EQ(reg.metrics.size(), 1u);
  EXPECT_EQ(reg.metrics[0].key, "evorix_total");
  EXPECT_EQ(reg.metrics[0].label, "Evorix (0 a 150)");
  EXPECT_EQ(reg.metrics[0].value, 61);
  ASSERT_EQ(reg.details.size(), 15u);
  // Details keep one entry per question in questionnaire order, with the score as text; index 10
  // is the answer 10.
  EXPECT_EQ(reg.details[10].value, "10");
  EXPECT_EQ(reg.details[10].label, EVORIX_QUESTIONS[10].question);
}

}  // namespace
}  // namespace quorlane
