// Numbers at the edges of a double, through the real dispatcher: no reply
// says "inf" or "nan", and a dial's range is ordered or absent (null).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>

#include "core/common/json.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

Aplicativo& app_de_teste() {
  static Aplicativo app(OpcoesDoAplicativo{std::filesystem::temp_directory_path() / "quorlane-absurdos", {}, 1});
  return app;
}

Resposta chamar(std::string nome, std::string_view argumentos) {
  return teste::chamar(app_de_teste(), std::move(nome), argumentos);
}

bool sem_inf_nem_nan(const std::string& texto) {
  static const std::regex palavra(R"(\b(inf|nan)\b)", std::regex::icase);
  return !std::regex_search(texto, palavra);
}

TEST(NumerosAbsurdos, MudancasDeSintomas) {
  const struct {
    const char* itens;
    const char* resposta;
  } casos[] = {
      {"[[-1e308,1e308]]", "[null]"},  // the difference overflows
      {"[[1e308,-1e308]]", "[null]"},
      {"[[1.7976931348623157e308,-1.7976931348623157e308],[5,3]]", R"([null,"melhora de 2 pontos"])"},
  };
  for (const auto& c : casos) {
    const Resposta r = chamar("mudancas_de_sintomas", std::string(R"({"itens":)") + c.itens + "}");
    ASSERT_TRUE(r.sucesso) << c.itens;
    EXPECT_EQ(r.json, c.resposta) << c.itens;
    EXPECT_TRUE(sem_inf_nem_nan(r.json)) << r.json;
  }
}

// heightCm 1.5 (meters typed in a centimetre field) puts the weight's
// reference at 0.005 kg: the range from 20 kg to 0.009 kg would run backwards.
TEST(NumerosAbsurdos, MostradoresComFaixaOrdenadaOuSemFaixa) {
  const struct {
    const char* caso;
    const char* altura;
    const char* peso;
    bool com_faixa_do_peso;
  } casos[] = {
      {"altura comum", "160", "68.74", true},
      {"altura em metros", "1.5", "68.74", false},
      {"peso zero", "160", "0", false},  // no reference weight without a weight
      {"peso zero sem altura", "0", "0", false},
      {"peso negativo sem altura", "0", "-1e308", false},
      {"peso enorme sem altura", "0", "1e308", true},
      {"peso além do que o dobro cabe", "0", "1.5e308", false},  // 1.6 × W is infinite
      {"peso pequeno sem altura", "0", "5", false},
      {"peso comum sem altura", "0", "68.74", true},
  };
  for (const auto& c : casos) {
    const std::string args = std::string(R"({"nome":"","exame":{"id":1,"slot":1,"measuredAt":"2024-05-10T09:00:00",)") +
                             R"("sex":"female","ageYears":40,"heightCm":)" + c.altura + R"(,"weightKg":)" + c.peso +
                             R"(,"bodyFatPercent":35,"visceralFatRating":8,"bodyWaterPercent":50}})";
    const Resposta r = chamar("tela_do_paciente", args);
    ASSERT_TRUE(r.sucesso) << c.caso << ": " << r.json;
    EXPECT_TRUE(sem_inf_nem_nan(r.json)) << c.caso << ": " << r.json;
    const auto tela = ler_json(r.json);
    ASSERT_TRUE(tela);
    for (const Json& d : tela->membro("dials")->elementos()) {
      const Json& min = *d.membro("min");
      const Json& max = *d.membro("max");
      const std::string chave = d.membro("key")->texto();
      if (min.nulo() || max.nulo()) {
        EXPECT_TRUE(min.nulo() && max.nulo()) << c.caso << " " << chave;
        EXPECT_EQ(escrever_compacto(*d.membro("position")), "0.0") << c.caso << " " << chave;
      } else {
        EXPECT_LT(min.numero().valor, max.numero().valor) << c.caso << " " << chave;
      }
      if (chave == "peso") {
        EXPECT_EQ(!min.nulo(), c.com_faixa_do_peso) << c.caso;
      }
    }
  }
}

}  // namespace
}  // namespace quorlane
