// The reference-range commands through the real dispatcher: the replies in
// their shape and the rejection of a malformed item.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/dispatch/dispatcher.hpp"
#include "core/common/json.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

Resposta chamar(std::string nome, std::string_view argumentos) {
  static Aplicativo app(
      OpcoesDoAplicativo{std::filesystem::temp_directory_path() / "quorlane-referencias", {}, 1});
  return teste::chamar(app, std::move(nome), argumentos);
}

TEST(ComandosDeReferencia, ConferirReferencias) {
  auto r = chamar("conferir_referencias",
                  R"({"itens":[[5,"3,5 a 5,0"],[5.01,"3,5 a 5,0"],[3.49,"3,5 a 5,0"],)"
                  R"([250,"inferior a 200"],[10,"acima de 30"],[10,"30 ng/mL"]]})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json, R"(["within","above","below","above","below",null])");

  r = chamar("conferir_referencias", R"({"itens":[]})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json, "[]");
}

TEST(ComandosDeReferencia, UmItemMalFormadoRecusaAChamada) {
  const struct {
    const char* argumentos;
    const char* motivo;
  } casos[] = {
      {"{}", "command conferir_referencias missing required key itens"},
      {R"({"itens":[[5,"3 a 6"],[1,2]]})", "invalid type: integer `2`, expected a string"},
      {R"({"itens":[[5,"3 a 6"],["5","3 a 6"]]})", "invalid type: string \"5\", expected f64"},
      {R"({"itens":[[5]]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"itens":[[5,"3 a 6",1]]})", "invalid length 3, expected a tuple of size 2"},
      {R"({"itens":{"a":1}})", "invalid type: map, expected a sequence"},
  };
  for (const auto& c : casos) {
    const auto r = chamar("conferir_referencias", c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.argumentos;
    EXPECT_EQ(r.json,
              texto_json(std::string("invalid args `itens` for command `conferir_referencias`: ") +
                         c.motivo))
        << c.argumentos;
  }
}

TEST(ComandosDeReferencia, FaixaDeReferencia) {
  const std::pair<const char*, const char*> casos[] = {
      {R"({"texto":"3,5 a 5,0"})", R"({"low":3.5,"high":5.0})"},
      {R"({"texto":"Inferior a 200 mg/dL"})", R"({"low":null,"high":200.0})"},
      {R"({"texto":"Acima de 30"})", R"({"low":30.0,"high":null})"},
      {R"({"texto":"até5"})", "null"},
      {R"({"texto":""})", "null"},
  };
  for (const auto& [argumentos, resposta] : casos) {
    const auto r = chamar("faixa_de_referencia", argumentos);
    ASSERT_TRUE(r.sucesso) << argumentos << " " << r.json;
    EXPECT_EQ(r.json, resposta) << argumentos;
  }
  const auto r = chamar("faixa_de_referencia", R"({"texto":30})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(r.json, texto_json("invalid args `texto` for command `faixa_de_referencia`: "
                               "invalid type: integer `30`, expected a string"));
}

}  // namespace
}  // namespace quorlane
