/*
 * Checks how a clinical record is read, judged and put into words. ficha turns JSON text into a
 * ClinicalInput, evaluate_clinical_criteria counts the six criteria and raises alerts, and
 * clinical_findings_details takes both the input and that result to write labelled lines. linhas
 * and alertas flatten the results into string vectors, so a comparison covers content and order
 * together. The last two tests stay with the reader: the array forms it accepts and the exact
 * messages for what it refuses.
 */
#include "core/evaluations/clinical.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

// The text must be valid JSON, since the parse result is dereferenced at once. EXPECT is used
// because ASSERT returns without a value and cannot stand in a function that returns one; a
// refused record fails the test and the caller goes on with an empty one.
ClinicalInput ficha(const char* texto) {
  auto r = ler_clinical_input(*ler_json(texto, {.posicoes = false}));
  EXPECT_TRUE(r) << texto << ": " << r.error();
  return r.value_or(ClinicalInput{});
}

std::vector<std::string> alertas(const CriteriaResult& r) {
  std::vector<std::string> s;
  for (auto a : r.alerts) s.emplace_back(nome_do_alerta(a));
  return s;
}

std::vector<std::string> linhas(const ClinicalInput& f) {
  std::vector<std::string> s;
  for (const auto& d : clinical_findings_details(f, evaluate_clinical_criteria(f)))
    s.push_back(d.label + " = " + d.value);
  return s;
}

using V = std::vector<std::string>;

TEST(FichaClinica, FichaVazia) {
  const auto f = ficha("{}");
  const auto r = evaluate_clinical_criteria(f);
  EXPECT_EQ(
      escrever_compacto(para_json(r)),
      R"({"criteria":[{"criterion":"symmetricDisproportion","present":null},)"
      R"({"criterion":"pain","present":null},{"criterion":"easyBruising","present":null},)"
      R"({"criterion":"hormonalOnset","present":null},{"criterion":"familyHistory","present":null},)"
      R"({"criterion":"feetSpared","present":null}],"criteriaMet":0,"criteriaAssessed":0,"alerts":[]})");
  EXPECT_TRUE(clinical_findings_details(f, r).empty());
}

// criteriaMet counts true answers and criteriaAssessed counts true and false ones, so null leaves
// both alone. The Stemmer sign and persistent pitting are not criteria: they can raise an alert
// but add to neither count. feetSpared does both, so false gives 5 met of 6 assessed and also
// feetInvolved.
TEST(FichaClinica, ContagemEAlertas) {
  const struct {
    const char* caso;
    const char* texto;
    unsigned met, assessed;
    V alertas;
  } casos[] = {
      {"seis de seis",
       R"({"findings":{"symmetricDisproportion":true,"pain":true,"easyBruising":true,"hormonalOnset":true,"familyHistory":true,"feetSpared":true}})",
       6,
       6,
       {}},
      {"pés acometidos",
       R"({"findings":{"symmetricDisproportion":true,"pain":true,"easyBruising":true,"hormonalOnset":true,"familyHistory":true,"feetSpared":false}})",
       5,
       6,
       {"feetInvolved"}},
      {"Stemmer sem resposta", R"({"findings":{"stemmerNegative":null,"pain":false}})", 0, 1, {}},
      {"Stemmer positivo", R"({"findings":{"stemmerNegative":false}})", 0, 0, {"stemmerPositive"}},
      {"Stemmer negativo",
       R"({"findings":{"stemmerNegative":true,"persistentPitting":false}})",
       0,
       0,
       {}},
      {"estágio 3", R"({"stage":"three"})", 0, 0, {"stageThreeRisk"}},
      {"os quatro alertas, na ordem",
       R"({"stage":"three","findings":{"feetSpared":false,"persistentPitting":true,"stemmerNegative":false}})",
       0,
       1,
       {"stemmerPositive", "persistentPitting", "feetInvolved", "stageThreeRisk"}},
  };
  for (const auto& c : casos) {
    const auto r = evaluate_clinical_criteria(ficha(c.texto));
    EXPECT_EQ(r.criteriaMet, c.met) << c.caso;
    EXPECT_EQ(r.criteriaAssessed, c.assessed) << c.caso;
    EXPECT_EQ(alertas(r), c.alertas) << c.caso;
  }
}

// An unanswered item gives no line, while a criterion answered false is written as não. A false
// lipolymphedema gives no line either; it shows up when true.
TEST(FichaClinica, LinhasDaFicha) {
  EXPECT_EQ(linhas(ficha(R"({"stage":"three"})")),
            (V{"Estágio = 3, lobos de gordura pendulares",
               "Atenção = estágio 3: maior risco de lipolinfedema"}));
  EXPECT_EQ(linhas(ficha(R"({"findings":{"stemmerNegative":false}})")),
            (V{"Sinal de Stemmer = positivo", "Atenção = Stemmer positivo: pesquisar linfedema"}));
  EXPECT_TRUE(linhas(ficha(R"({"lipolymphedema":false})")).empty());
  EXPECT_EQ(linhas(ficha(R"({"comorbidities":["hipotireoidismo","insuficiência venosa"]})")),
            V{"Comorbidades = hipotireoidismo, insuficiência venosa"});

  // The alerts come after the lines of the record itself. easyBruising is null and has no line,
  // and stemmerNegative true reads as negativo, since the field states the absence of the sign.
  const auto completa = ficha(R"({
    "quorlaneType":"three","stage":"two","lipolymphedema":true,
    "findings":{"symmetricDisproportion":true,"pain":false,"easyBruising":null,"hormonalOnset":true,
                "familyHistory":false,"feetSpared":false,"stemmerNegative":true,"cuffSign":true,
                "painfulPinch":false,"persistentPitting":true},
    "comorbidities":["asma"]})");
  EXPECT_EQ(linhas(completa),
            (V{
                "Tipo = III, do quadril aos tornozelos",
                "Estágio = 2, superfície irregular, aspecto de colchão",
                "Linfedema associado = sim",
                "Desproporção simétrica = sim",
                "Dor = não",
                "Início ou piora hormonal = sim",
                "História familiar = não",
                "Pés poupados = não",
                "Sinal de Stemmer = negativo",
                "Sinal do manguito = sim",
                "Pinçamento doloroso = não",
                "Cacifo persistente = sim",
                "Comorbidades = asma",
                "Atenção = cacifo persistente: há componente de edema a esclarecer",
                "Atenção = pés acometidos: rever o diagnóstico, o quorlane poupa os pés",
            }));
  // Type three is not in this table because the full record above covers it.
  const char* tipos[][2] = {{"one", "I, pelve, nádegas e quadris"},
                            {"two", "II, do quadril aos joelhos"},
                            {"four", "IV, membros superiores"},
                            {"five", "V, predomínio em panturrilhas"}};
  for (const auto& t : tipos)
    EXPECT_EQ(linhas(ficha((std::string(R"({"quorlaneType":")") + t[0] + "\"}").c_str())),
              V{std::string("Tipo = ") + t[1]});
  EXPECT_EQ(linhas(ficha(R"({"stage":"one"})")),
            V{"Estágio = 1, pele lisa com nódulos pequenos e homogêneos"});
}

TEST(FichaClinica, FormasDeArray) {
  // In array form position replaces the key: type, stage, lipolymphedema, findings, comorbidities.
  // The first two places are required, though null is accepted in them; the other three may be
  // left off and take their defaults.
  auto f = ficha(R"(["two",null])");
  EXPECT_EQ(f.quorlaneType, QuorlaneType::two);
  EXPECT_FALSE(f.stage);
  EXPECT_FALSE(f.lipolymphedema);
  // The inner array holds the ten findings by position, so reordering them in the reader would
  // change what such input means: the sixth is feetSpared, the tenth persistentPitting.
  f = ficha(R"([null,"three",true,[true,null,null,null,null,false,null,null,null,true],["asma"]])");
  EXPECT_EQ(f.stage, Stage::three);
  EXPECT_TRUE(f.lipolymphedema);
  EXPECT_EQ(f.findings.symmetricDisproportion, true);
  EXPECT_EQ(f.findings.feetSpared, false);
  EXPECT_EQ(f.findings.persistentPitting, true);
  EXPECT_EQ(f.comorbidities, V{"asma"});
  // Unknown keys are ignored at both levels.
  f = ficha(R"({"notes":"x","findings":{"notes":1,"pain":true}})");
  EXPECT_EQ(f.findings.pain, true);
}

// Null is accepted for an unanswered stage or finding but refused for lipolymphedema, findings and
// comorbidities, which may be left out instead. The findings array has no optional places: 9 and
// 11 values both fail. The outer array is accepted with 2 or 5 values and fails with 1 or 6.
TEST(FichaClinica, Recusas) {
  const struct {
    const char* texto;
    const char* erro;
  } casos[] = {
      {R"({"quorlaneType":"six"})",
       "unknown variant `six`, expected one of `one`, `two`, `three`, `four`, `five`"},
      {R"({"stage":"four"})", "unknown variant `four`, expected one of `one`, `two`, `three`"},
      {R"({"stage":3})", "invalid type: integer `3`, expected enum Stage"},
      {R"({"lipolymphedema":null})", "invalid type: null, expected a boolean"},
      {R"({"findings":null})", "invalid type: null, expected struct Findings"},
      {R"({"comorbidities":null})", "invalid type: null, expected a sequence"},
      {R"({"comorbidities":[1]})", "invalid type: integer `1`, expected a string"},
      {R"({"findings":[true,true,true,true,true,true,true,true,true]})",
       "invalid length 9, expected struct Findings with 10 elements"},
      {R"({"findings":[true,true,true,true,true,true,true,true,true,true,true]})",
       "invalid length 11, expected fewer elements in array"},
      {R"({"findings":{"pain":"sim"}})", R"(invalid type: string "sim", expected a boolean)"},
      {R"({"findings":{"pain":true,"pain":false}})", "duplicate field `pain`"},
      {R"({"stage":"one","stage":"two"})", "duplicate field `stage`"},
      {R"(["one"])", "invalid length 1, expected struct ClinicalInput with 5 elements"},
      {R"(["one","one",false,{},[],1])", "invalid length 6, expected fewer elements in array"},
      {R"("one")", R"(invalid type: string "one", expected struct ClinicalInput)"},
  };
  for (const auto& c : casos) {
    // A repeated key has to survive ler_json for the reader to refuse it as a duplicate.
    auto r = ler_clinical_input(*ler_json(c.texto, {.posicoes = false}));
    ASSERT_FALSE(r) << c.texto;
    EXPECT_EQ(r.error(), c.erro) << c.texto;
  }
}

}  // namespace
}  // namespace quorlane
