// The clinical form, symptom and questionnaire commands through the real
// dispatcher: argument reading and rejection texts, and the replies.

#include "app/commands/sintomas.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/dispatch/despacho.hpp"

namespace quorlane {
namespace {

Aplicativo& app_de_teste() {
  static Aplicativo app(OpcoesDoAplicativo{std::filesystem::temp_directory_path() / "quorlane-sintomas", {}, 1});
  return app;
}

Resposta chamar(std::string nome, std::string argumentos) {
  Resposta resposta;
  Chamada ch{std::move(nome), *ler_json(argumentos, {.posicoes = false}),
             CanalDeResposta([&](Resposta r) { resposta = std::move(r); })};
  EXPECT_TRUE(despachar_comando(app_de_teste(), std::move(ch)));
  return resposta;
}

TEST(ComandosDeSintomas, FichaVaziaEComAlertas) {
  auto r = chamar("avaliar_ficha", R"({"ficha":{}})");
  ASSERT_TRUE(r.sucesso);
  EXPECT_EQ(r.json,
            R"({"criteria":[{"criterion":"symmetricDisproportion","present":null},)"
            R"({"criterion":"pain","present":null},{"criterion":"easyBruising","present":null},)"
            R"({"criterion":"hormonalOnset","present":null},{"criterion":"familyHistory","present":null},)"
            R"({"criterion":"feetSpared","present":null}],"criteriaMet":0,"criteriaAssessed":0,"alerts":[]})");
  r = chamar("avaliar_ficha",
             R"({"ficha":[null,"three",false,[true,true,null,null,null,false,false,null,null,true]]})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json,
            R"({"criteria":[{"criterion":"symmetricDisproportion","present":true},)"
            R"({"criterion":"pain","present":true},{"criterion":"easyBruising","present":null},)"
            R"({"criterion":"hormonalOnset","present":null},{"criterion":"familyHistory","present":null},)"
            R"({"criterion":"feetSpared","present":false}],"criteriaMet":2,"criteriaAssessed":3,)"
            R"("alerts":["stemmerPositive","persistentPitting","feetInvolved","stageThreeRisk"]})");
}

TEST(ComandosDeSintomas, RecusasDaFicha) {
  const struct {
    const char* argumentos;
    const char* motivo;
  } casos[] = {
      {"{}", "command avaliar_ficha missing required key ficha"},
      {R"({"ficha":null})", "invalid type: null, expected struct ClinicalInput"},
      {R"({"ficha":{"quorlaneType":"six"}})",
       "unknown variant `six`, expected one of `one`, `two`, `three`, `four`, `five`"},
      {R"({"ficha":{"stage":"four"}})", "unknown variant `four`, expected one of `one`, `two`, `three`"},
      {R"({"ficha":{"lipolymphedema":null}})", "invalid type: null, expected a boolean"},
      {R"({"ficha":{"findings":[null,null,null,null,null,null,null,null,null]}})",
       "invalid length 9, expected struct Findings with 10 elements"},
      {R"({"ficha":["one"]})", "invalid length 1, expected struct ClinicalInput with 5 elements"},
  };
  for (const auto& c : casos) {
    const auto r = chamar("avaliar_ficha", c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.argumentos;
    EXPECT_EQ(r.json, texto_json(std::string("invalid args `ficha` for command `avaliar_ficha`: ") + c.motivo))
        << c.argumentos;
  }
}

TEST(ComandosDeSintomas, AvaliarSintomas) {
  auto r = chamar("avaliar_sintomas", R"({"sintomas":{"pain":0}})");
  EXPECT_EQ(r.json, R"j({"items":[{"key":"sintoma_dor","label":"Dor nas pernas (0 a 10)","score":0,"band":"none"}],"notes":[]})j");
  r = chamar("avaliar_sintomas", R"({"sintomas":[null,null,null,null]})");
  EXPECT_EQ(r.json, R"({"items":[],"notes":[]})");
  r = chamar("avaliar_sintomas", R"({"sintomas":[1,2,3,4,5]})");
  EXPECT_EQ(r.json, texto_json("invalid args `sintomas` for command `avaliar_sintomas`: invalid length 5, "
                               "expected fewer elements in array"));
  r = chamar("avaliar_sintomas", R"({"sintomas":{"pain":3.5}})");
  EXPECT_EQ(r.json, texto_json("invalid args `sintomas` for command `avaliar_sintomas`: invalid type: "
                               "floating point `3.5`, expected u8"));
}

TEST(ComandosDeSintomas, Evorix) {
  auto r = chamar("avaliar_evorix", R"({"respostas":{"scores":[]}})");
  EXPECT_EQ(r.json, R"({"total":null,"answered":0,"missing":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],"items":[],"notes":[]})");
  r = chamar("avaliar_evorix", R"({"respostas":[[10,10,10,10,10,10,10,10,10,10,10,10,10,10,10]]})");
  EXPECT_TRUE(r.json.starts_with(R"({"total":150,"answered":15,"missing":[],"items":[{"key":"dor",)")) << r.json;
  r = chamar("avaliar_evorix", R"({"respostas":[[1],[2]]})");
  EXPECT_EQ(r.json, texto_json("invalid args `respostas` for command `avaliar_evorix`: invalid length 2, "
                               "expected fewer elements in array"));

  r = chamar("perguntas_evorix", "{}");
  ASSERT_TRUE(r.sucesso);
  const Json j = *ler_json(r.json);
  ASSERT_EQ(j.elementos().size(), 3u);
  EXPECT_EQ(j.elementos()[0].elementos().size(), 15u);
  EXPECT_EQ(j.elementos()[0].elementos()[14].membro("key")->texto(), "aparencia");
}

}  // namespace
}  // namespace quorlane
