// The reference-range commands through the real dispatcher: the replies in
// their shape and the rejection of a malformed item.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/dispatch/dispatcher.hpp"
#include "core/common/json.hpp"
#include "core/common/numbers.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

// Hides the application from the tests, which send only a command and its arguments. It is built
// on the first call and shared by all the tests of this file, so a command that kept state would
// carry it from one test to the next.
Resposta chamar(std::string nome, std::string_view argumentos) {
  static Aplicativo app(
      OpcoesDoAplicativo{std::filesystem::temp_directory_path() / "quorlane-referencias", {}, 1});
  // The qualified name reaches the fixture's function, which this one would otherwise hide.
  return teste::chamar(app, std::move(nome), argumentos);
}

TEST(ComandosDeReferencia, ConferirReferencias) {
  // Each item is a value and its printed reference, and the replies keep the order of the items.
  // Both limits belong to the range: 5 is within "3,5 a 5,0", 5.01 is above and 3.49 below. A lone
  // "30 ng/mL" states no range and gives null.
  auto r = chamar("conferir_referencias",
                  R"({"itens":[[5,"3,5 a 5,0"],[5.01,"3,5 a 5,0"],[3.49,"3,5 a 5,0"],)"
                  R"([250,"inferior a 200"],[10,"acima de 30"],[10,"30 ng/mL"]]})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json, R"(["within","above","below","above","below",null])");

  r = chamar("conferir_referencias", R"({"itens":[]})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json, "[]");
}

// With the sex not known, a reference printed per sex rates nothing; asked
// to, the reply says that it waits for the sex, and only there.
TEST(ComandosDeReferencia, SemOSexoOQueEspera) {
  // 12.4 is within the women's 12,0 to 15,5 but below the men's 13,5, so the answer depends on the
  // sex. The glucose has one range for both. The cycle phases give two ranges that no sex can
  // settle, so that item stays null and is never marked as waiting.
  const std::string itens =
      R"([[12.4,"Homens: 13,5 a 17,5 g/dL; Mulheres: 12,0 a 15,5 g/dL","g/dL",null,"sangue_hemoglobina"],)"
      R"([88,"70 a 99","mg/dL",null,"sangue_glicose"],[5,"fase folicular: 2 a 8; fase lútea: 6 a 12"]])";
  // A sexo left out must act like null, and a marcarSexo left out like false. Each extra starts
  // with its own comma because it is pasted right after the list of items.
  const struct {
    const char* extra;
    const char* resposta;
  } casos[] = {
      {"", R"([null,"within",null])"},
      {R"(,"sexo":null,"marcarSexo":false)", R"([null,"within",null])"},
      {R"(,"sexo":null,"marcarSexo":true)", R"(["sexo","within",null])"},
      {R"(,"marcarSexo":true)", R"(["sexo","within",null])"},
      {R"(,"sexo":"female","marcarSexo":true)", R"(["within","within",null])"},
      {R"(,"sexo":"male","marcarSexo":true)", R"(["below","within",null])"},
  };
  for (const auto& c : casos) {
    const auto r = chamar("conferir_referencias", R"({"itens":)" + itens + c.extra + "}");
    ASSERT_TRUE(r.sucesso) << r.json;
    EXPECT_EQ(r.json, c.resposta) << c.extra;
  }
}

TEST(ComandosDeReferencia, UmItemMalFormadoRecusaAChamada) {
  // Some cases put a good item before the bad one, to show that no partial list of ratings is
  // returned. An item holds from two to five elements, so both one and six are refused, and a unit
  // must be a string when present.
  const struct {
    const char* argumentos;
    const char* motivo;
  } casos[] = {
      {"{}", "command conferir_referencias missing required key itens"},
      {R"({"itens":[[5,"3 a 6"],[1,2]]})", "invalid type: integer `2`, expected a string"},
      {R"({"itens":[[5,"3 a 6"],["5","3 a 6"]]})", "invalid type: string \"5\", expected f64"},
      {R"({"itens":[[5]]})", "invalid length 1, expected a tuple of 2 to 5 elements"},
      {R"({"itens":[[5,"3 a 6",1]]})", "invalid type: integer `1`, expected a string"},
      {R"({"itens":[[5,"3 a 6","mg/dL",null,null,1]]})", "invalid length 6, expected a tuple of 2 to 5 elements"},
      {R"({"itens":{"a":1}})", "invalid type: map, expected a sequence"},
  };
  for (const auto& c : casos) {
    const auto r = chamar("conferir_referencias", c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.argumentos;
    // The message names the argument as a whole, not the position of the bad item.
    EXPECT_EQ(r.json,
              texto_json(std::string("invalid args `itens` for command `conferir_referencias`: ") +
                         c.motivo))
        << c.argumentos;
  }
}

TEST(ComandosDeReferencia, FaixaDeReferencia) {
  // An open side is null, and the whole reply is null when nothing can be read, as in "até5"
  // without its space. For glucose, 3,9 becomes 70.2624 and 5,5 becomes 99.088, both times 18.016;
  // the long digits in the first are the unrounded product. The count 4,0 becomes 4000 for a value
  // of 6500. The potassium's critical limits in brackets are passed over, and that row needs the j
  // delimiter because its text contains a bracket followed by a quote.
  const std::pair<const char*, const char*> casos[] = {
      {R"({"texto":"3,5 a 5,0"})", R"({"low":3.5,"high":5.0})"},
      {R"({"texto":"Inferior a 200 mg/dL"})", R"({"low":null,"high":200.0})"},
      {R"({"texto":"Acima de 30"})", R"({"low":30.0,"high":null})"},
      {R"({"texto":"até5"})", "null"},
      {R"({"texto":""})", "null"},
      // The series' key: a reference printed with no unit is drawn in the
      // unit of the analyte where its limits are possible, brought to the
      // series' unit, a count's at the scale the catalogue knows possible;
      // where no unit allows them, not at all.
      {R"({"texto":"3,9 a 5,5","unidade":"mg/dL","chave":"sangue_glicose"})", R"({"low":70.26239999999999,"high":99.088})"},
      {R"({"texto":"0,39 a 0,55","unidade":"mg/dL","chave":"sangue_glicose"})", "null"},
      {R"({"texto":"70 a 99","unidade":"mg/dL","chave":"sangue_glicose"})", R"({"low":70.0,"high":99.0})"},
      {R"({"texto":"4,0 a 11,0","unidade":"/mm³","valor":6500,"chave":"sangue_leucocitos"})",
       R"({"low":4000.0,"high":11000.0})"},
      {R"j({"texto":"3,5 a 5,1 (valores críticos: < 2,5 ou > 6,5)","unidade":"mEq/L","chave":"sangue_potassio"})j",
       R"({"low":3.5,"high":5.1})"},
  };
  for (const auto& [argumentos, resposta] : casos) {
    const auto r = chamar("faixa_de_referencia", argumentos);
    ASSERT_TRUE(r.sucesso) << argumentos << " " << r.json;
    EXPECT_EQ(r.json, resposta) << argumentos;
  }
  // A number is not taken as text, even though its digits could be read as one.
  const auto r = chamar("faixa_de_referencia", R"({"texto":30})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(r.json, texto_json("invalid args `texto` for command `faixa_de_referencia`: "
                               "invalid type: integer `30`, expected a string"));
}

// A Brazilian laboratory writes the comma only as the decimal mark and the
// point to group thousands; each range read by faixa_de_referencia and each
// value rated by conferir_referencias.
TEST(ComandosDeReferencia, ComoUmLaboratorioBrasileiroEscreve) {
  // With commas "1,300" is 1.3 and never 1300, so a creatinine of 5.0 is above it. With points the
  // value decides: 6500 makes "4.000" four thousand, while 0.4 makes "0.465" a decimal. "1.234,5"
  // has both marks, and its value sits exactly on the lower limit, which counts as within.
  const struct {
    double valor;
    const char* unidade;
    const char* texto;
    const char* faixa;
    const char* posicao;
  } casos[] = {
      {5.0, "mg/dL", "até 1,300 mg/dL", R"({"low":null,"high":1.3})", "above"},  // creatinine
      {8.5, "%", "Inferior a 5,700", R"({"low":null,"high":5.7})", "above"},  // HbA1c
      {1.02, "", "1,005 a 1,030", R"({"low":1.005,"high":1.03})", "within"},  // urine density
      {2.35, "µUI/mL", "0,465 a 4,680", R"({"low":0.465,"high":4.68})", "within"},  // TSH
      // One point before three digits: the value's size tells which reading.
      {6500, "/mm³", "4.000 a 11.000", R"({"low":4000.0,"high":11000.0})", "within"},
      {460000, "/mm³", "150.000 a 450.000", R"({"low":150000.0,"high":450000.0})", "above"},
      {1.025, "", "1.005 a 1.030", R"({"low":1.005,"high":1.03})", "within"},
      {1234.5, "U/L", "1.234,5 a 2.000", R"({"low":1234.5,"high":2000.0})", "within"},
      {0.4, "µUI/mL", "0.465 a 4.680", R"({"low":0.465,"high":4.68})", "below"},
  };
  // Gathers the same cases into one list for the second command, so the range read and the rating
  // are checked on equal input.
  std::string itens = "[";
  for (const auto& c : casos) {
    // The value goes along with the text because the reading of a single point depends on it.
    const auto r = chamar("faixa_de_referencia", escrever_compacto(Json::objeto()
                                                                       .com("texto", c.texto)
                                                                       .com("unidade", c.unidade)
                                                                       .com("valor", c.valor)));
    ASSERT_TRUE(r.sucesso) << c.texto << " " << r.json;
    EXPECT_EQ(r.json, c.faixa) << c.texto;
    // A size over 1 means that an item already follows the opening bracket, so the comma is put
    // before each item but the first.
    if (itens.size() > 1) itens += ',';
    itens += "[" + numero_json(c.valor) + "," + texto_json(c.texto) + "," + texto_json(c.unidade) + "]";
  }
  const auto r = chamar("conferir_referencias", R"({"itens":)" + itens + "]}");
  ASSERT_TRUE(r.sucesso) << r.json;
  std::string esperado = "[";
  // Built in the order of the table, which is the order the ratings must come back in.
  for (const auto& c : casos) esperado += std::string(esperado.size() > 1 ? "," : "") + '"' + c.posicao + '"';
  EXPECT_EQ(r.json, esperado + "]");
}

// The patient's sex chooses her range; unknown, a reference per sex rates nothing.
TEST(ComandosDeReferencia, ASexoDoPacienteEscolheAFaixa) {
  // The first three values change rating with the sex: a uric acid of 6.2 is above the women's 5,7
  // but within the men's 7,0. The last two carry the sign printed with the result. Less than 0.3
  // is surely under 0,5, so it is within whatever the sex; less than 3.0 may fall on either side
  // of the lower limit 2,0, so it rates nothing.
  const char* itens =
      R"([[12.4,"Homens: 13,5 a 17,5 g/dL / Mulheres: 12,0 a 15,5 g/dL","g/dL",null,"sangue_hemoglobina"],)"
      R"([6.2,"Homens: 3,4 a 7,0 mg/dL / Mulheres: 2,4 a 5,7 mg/dL","mg/dL",null,"sangue_acido_urico"],)"
      R"([0.68,"Homens: 0,70 a 1,20; Mulheres: 0,50 a 0,90","mg/dL",null,"sangue_creatinina"],)"
      R"([0.3,"< 0,5","mg/L","<","sangue_pcr"],)"
      R"([3.0,"2,0 a 25,0","µUI/mL","<","sangue_insulina"]])";
  // The sex is raw JSON, quotes included, so that null can be sent bare.
  const std::pair<const char*, const char*> casos[] = {
      {R"("female")", R"(["within","above","within","within",null])"},
      {R"("male")", R"(["below","within","below","within",null])"},
      {"null", R"([null,null,null,"within",null])"},
  };
  for (const auto& [sexo, esperado] : casos) {
    const auto r = chamar("conferir_referencias", std::string(R"({"itens":)") + itens + R"(,"sexo":)" + sexo + "}");
    ASSERT_TRUE(r.sucesso) << r.json;
    EXPECT_EQ(r.json, esperado) << sexo;
  }
  // Only "female" and "male" are taken; the Portuguese word refuses the call though its item is
  // good.
  const auto r = chamar("conferir_referencias", R"({"itens":[[1,"1 a 2"]],"sexo":"feminino"})");
  EXPECT_FALSE(r.sucesso);
  // The range command picks by sex too; without one, FaixaComoOsLaboratoriosImprimem expects null
  // for a reference of this form.
  const auto faixa = chamar("faixa_de_referencia",
                            R"({"texto":"Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5","sexo":"female","unidade":"g/dL"})");
  ASSERT_TRUE(faixa.sucesso) << faixa.json;
  EXPECT_EQ(faixa.json, R"({"low":12.0,"high":15.5})");
}

// The bounds the chart's band is drawn from, for the texts laboratories
// print with categories, signs, ≥ and ≤, the eGFR's unit and a condition;
// null where the reference cannot be read with confidence.
TEST(ComandosDeReferencia, FaixaComoOsLaboratoriosImprimem) {
  const std::pair<const char*, const char*> casos[] = {
      {"Normal: inferior a 5,7%; Pré-diabetes: 5,7 a 6,4%; Diabetes: igual ou superior a 6,5%",
       R"({"low":null,"high":5.7})"},
      {"Ótimo: < 100; Desejável: 100 a 129; Limítrofe: 130 a 159", R"({"low":null,"high":129.0})"},
      {"Acima de 20 ng/mL: desejável para população geral saudável; Entre 30 e 60 ng/mL: recomendado para "
       "grupos de risco",
       R"({"low":20.0,"high":null})"},
      // Fasting and not give two ranges: no one band.
      {"Com jejum: < 150 mg/dL; Sem jejum: < 175 mg/dL", "null"},
      {"-2,0 a +2,0", R"({"low":-2.0,"high":2.0})"},
      {"\u22123 a +3", R"({"low":-3.0,"high":3.0})"},
      {"\u2265 40", R"({"low":40.0,"high":null})"},
      {"Desejável: \u2265 40", R"({"low":40.0,"high":null})"},
      {"\u2264 5", R"({"low":null,"high":5.0})"},
      {"> 60 mL/min/1,73m\u00B2", R"({"low":60.0,"high":null})"},
      {"Superior a 60 mL/min/1,73 m2", R"({"low":60.0,"high":null})"},
      {"Até 20 mm/1ª hora", R"({"low":null,"high":20.0})"},
      {"Inferior a 5,0 mg/L (adultos acima de 18 anos)", R"({"low":null,"high":5.0})"},
      {"Desejável: < 190 mg/dL (acima de 20 anos)", R"({"low":null,"high":190.0})"},
      {"até 1,30 (o laudo trazia < 115 µmol/L)", R"({"low":null,"high":1.3})"},
      {"Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5", "null"},
      {"Não reagente", "null"},
  };
  for (const auto& [texto, faixa] : casos) {
    // Only the text is sent, with no sex, unit or value, so each range must be read from the words
    // alone; that is why the reference per sex gives null.
    const auto r = chamar("faixa_de_referencia", escrever_compacto(Json::objeto().com("texto", texto)));
    ASSERT_TRUE(r.sucesso) << texto << " " << r.json;
    EXPECT_EQ(r.json, faixa) << texto;
  }
}

}  // namespace
}  // namespace quorlane
