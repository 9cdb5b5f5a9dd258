// A value of 10 MB in a call never makes a 10 MB rejection: every kind of
// text that repeats a value (the argument reader's, a command name the shell
// does not know, a path built from a name) quotes its first 200 characters.
#include <gtest/gtest.h>

#include <string>

#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "platform/shell/protocol.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

class ValoresLongos : public teste::ComPacientes {};

TEST_F(ValoresLongos, ErrosCitamSoOComecoDoValor) {
  const std::string longo(10u << 20, 'x');
  const std::string citado = std::string(200, 'x') + "…";
  const std::string pasta = pacientes_.string() + "/";
  const std::string na_pasta = citar_caminho(pasta + longo);
  const struct {
    const char* caso;
    std::string comando, argumentos, erro;
  } casos[] = {
      {"texto onde se espera número", "avaliar_imc",
       R"({"pesoKg":")" + longo + R"(","alturaCm":160,"sexo":"female"})",
       "invalid args `pesoKg` for command `avaliar_imc`: invalid type: string \"" + citado + "\", expected f64"},
      {"variante desconhecida", "avaliar_imc", R"({"pesoKg":60,"alturaCm":160,"sexo":")" + longo + R"("})",
       "invalid args `sexo` for command `avaliar_imc`: unknown variant `" + citado +
           "`, expected `female` or `male`"},
      {"texto dentro de uma lista de pares", "mudancas_de_sintomas", R"({"itens":[[5,")" + longo + R"("]]})",
       "invalid args `itens` for command `mudancas_de_sintomas`: invalid type: string \"" + citado +
           "\", expected f64"},
      {"nome de paciente na pasta", "criar_pasta_do_paciente", R"({"nome":")" + longo + R"("})",
       "não consegui criar " + na_pasta + ": nome de arquivo longo demais"},
      {"caminho do cartão", "abrir_cartao", R"({"caminho":")" + longo + R"("})",
       "não encontrei DATA1.CSV a partir de " + citado},
  };
  for (const auto& c : casos) {
    const Resposta r = chamar(c.comando, c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.caso;
    EXPECT_EQ(r.json, texto_json(c.erro)) << c.caso << ": " << r.json.substr(0, 400);
    EXPECT_LT(r.json.size(), 1000u) << c.caso;
  }
  // A command name the shell does not know.
  EXPECT_EQ(texto_de_comando_inexistente("evolucao" + longo), "Command evolucao" + std::string(192, 'x') + "… not found");
  // Short values are quoted whole.
  EXPECT_EQ(chamar("avaliar_imc", R"({"pesoKg":60,"alturaCm":160,"sexo":"outro"})").json,
            texto_json("invalid args `sexo` for command `avaliar_imc`: unknown variant `outro`, expected `female` or "
                       "`male`"));
}

}  // namespace
}  // namespace quorlane
