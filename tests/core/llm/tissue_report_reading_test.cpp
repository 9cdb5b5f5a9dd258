/*
 * Feeds replies, written as a language model would send them, to the ultrasound and DEXA readers
 * and checks what comes out. Two small helpers turn each outcome, success or error, into one
 * string, so many tests compare the complete output in a single expectation; the others look at
 * single fields. The cases move from the prompts through unit choice, fallback keys, number
 * formats and grades to replies that yield nothing, and end with the writer of the fat masses. No
 * state is shared between tests.
 */
#include "core/llm/tissue_report_reading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/text.hpp"

namespace quorlane {
namespace {

using Textos = std::vector<std::string>;

// Success gives compact JSON, which begins with a brace, and failure gives "erro: " plus the
// message, so one string comparison tells them apart. The fixed "m" and "a.pdf" come back as
// "model" and "files" in the expected texts.
std::string ultrassom(std::string_view resposta) {
  auto l = ler_resposta_de_ultrassom(resposta);
  return l ? escrever_compacto(escrever_leitura_de_ultrassom(*l, "m", {"a.pdf"})) : "erro: " + l.error();
}

std::string dexa(std::string_view resposta) {
  auto l = ler_resposta_de_dexa(resposta);
  return l ? escrever_compacto(escrever_leitura_de_dexa(*l, "m", {"a.pdf"})) : "erro: " + l.error();
}

TEST(LeituraDeUltrassom, Prompts) {
  for (const std::string_view p : {kPromptDoUltrassom, kPromptDaDexa}) {
    // Together with the next check this rules out blank lines, so the newline counts below are one
    // less than the number of lines: 11 lines for the ultrasound, 12 for the DEXA. Adding a rule
    // to a prompt means changing its count here.
    EXPECT_FALSE(p.ends_with('\n'));
    EXPECT_EQ(p.find("\n\n"), std::string_view::npos);
  }
  EXPECT_EQ(std::count(kPromptDoUltrassom.begin(), kPromptDoUltrassom.end(), '\n'), 10);
  EXPECT_EQ(std::count(kPromptDaDexa.begin(), kPromptDaDexa.end(), '\n'), 11);
  // The leading newline in the suffix pins the sentence as the whole last line, not just the tail
  // of a longer one.
  EXPECT_TRUE(kPromptDoUltrassom.ends_with("\n- Never guess or estimate a value that is not printed."));
  EXPECT_TRUE(kPromptDaDexa.ends_with("\n- If several scans appear, use the most recent one."));
}

// The largest value decides the unit of all of them: below 4 centimetres,
// from 4 millimetres; below 400 kilograms, from 400 grams.
TEST(LeituraDeUltrassom, LimitesDaUnidade) {
  // 3.9 is the largest value and lies below 4, so both are multiplied by ten: 3.9 gives 39.0, and
  // the text "1,2", with its decimal comma, gives 12.0.
  EXPECT_EQ(ultrassom(R"({"pretibial_right_mm": 3.9, "pretibial_left_mm": "1,2"})"),
            R"({"measurements":{"pretibialRightMm":39.0,"pretibialLeftMm":12.0,"anteriorThighRightMm":null,)"
            R"("anteriorThighLeftMm":null,"lateralLegRightMm":null,"lateralLegLeftMm":null,"nkvt":null},)"
            R"("filled":["Pré-tibial direita","Pré-tibial esquerda"],"warnings":[],"convertedFromCm":true,)"
            R"("model":"m","files":["a.pdf"]})");
  // Exactly 4 already means millimetres, so 1.2 stays 1.2 although it would count as centimetres
  // on its own. The key "thigh_left" also shows that a shorter spelling reaches the anterior
  // thigh.
  EXPECT_EQ(ultrassom(R"({"pretibial_right_mm": 4, "thigh_left": 1.2})"),
            R"({"measurements":{"pretibialRightMm":4.0,"pretibialLeftMm":null,"anteriorThighRightMm":null,)"
            R"("anteriorThighLeftMm":1.2,"lateralLegRightMm":null,"lateralLegLeftMm":null,"nkvt":null},)"
            R"("filled":["Pré-tibial direita","Coxa anterior esquerda"],"warnings":[],"convertedFromCm":false,)"
            R"("model":"m","files":["a.pdf"]})");
  // 399 kg is then 399,000 g, beyond any body: dropped with its warning.
  EXPECT_EQ(dexa(R"({"total_g": 399, "legs_g": "12,5"})"),
            R"({"fat":{"totalG":null,"legsG":12500.0,"armsG":null,"trunkG":null,"androidG":null,"gynoidG":null},)"
            R"("bmi":null,"device":null,"examDate":null,"filled":["Gordura das pernas"],)"
            R"("warnings":["Gordura total: 399000 g está fora do esperado e não foi preenchido"],)"
            R"("convertedFromKg":true,"model":"m","files":["a.pdf"]})");
  // Exactly 400 already means grams, so 125 is not multiplied by 1000, and it is large enough to
  // be filled.
  EXPECT_EQ(dexa(R"({"total_g": 400, "legs_g": 125})"),
            R"({"fat":{"totalG":400.0,"legsG":125.0,"armsG":null,"trunkG":null,"androidG":null,"gynoidG":null},)"
            R"("bmi":null,"device":null,"examDate":null,"filled":["Gordura total","Gordura das pernas"],)"
            R"("warnings":[],"convertedFromKg":false,"model":"m","files":["a.pdf"]})");
  // In grams, a mass below 100 g is no regional fat mass: flagged, not filled.
  EXPECT_EQ(dexa(R"({"total_g": 400, "legs_g": 12.5})"),
            R"({"fat":{"totalG":400.0,"legsG":null,"armsG":null,"trunkG":null,"androidG":null,"gynoidG":null},)"
            R"("bmi":null,"device":null,"examDate":null,"filled":["Gordura total"],)"
            R"("warnings":["Gordura das pernas: 12 g está fora do esperado e não foi preenchido"],)"
            R"("convertedFromKg":false,"model":"m","files":["a.pdf"]})");
}

TEST(LeituraDeUltrassom, ChavesValoresEAvisos) {
  // null passes on to the next key; 0 and negatives are taken and stay empty
  // without a warning; 95 mm is out of range.
  const auto l = ler_resposta_de_ultrassom(R"({
    "pretibial_right_mm": 95, "pretibial_left_mm": null, "pretibialLeftMm": "12,5 mm",
    "anterior_thigh_right_mm": 0, "anteriorThighRightMm": 20,
    "anterior_thigh_left_mm": -3, "lateral_leg_right_mm": "não medido", "lateral_right": 80,
    "lateral_leg_left_mm": 0.4})");
  ASSERT_TRUE(l) << l.error();
  EXPECT_EQ(l->measurements.pretibialRightMm, std::nullopt);
  // The null under the first key lets the camel-case key answer, and its text is read despite the
  // comma and the trailing unit.
  EXPECT_EQ(l->measurements.pretibialLeftMm, 12.5);
  // A zero is an answer: it ends the search, so the 20 under the second key is never used.
  EXPECT_EQ(l->measurements.anteriorThighRightMm, std::nullopt);
  EXPECT_EQ(l->measurements.anteriorThighLeftMm, std::nullopt);
  // Text without a number does not end the search, unlike zero, so the next key supplies 80, which
  // is still within range.
  EXPECT_EQ(l->measurements.lateralLegRightMm, 80);
  EXPECT_EQ(l->measurements.lateralLegLeftMm, std::nullopt);
  EXPECT_FALSE(l->convertedFromCm);
  // The sites given as 0 and -3 appear neither here nor among the warnings; both lists follow the
  // order of the sites.
  EXPECT_EQ(l->filled, (Textos{"Pré-tibial esquerda", "Face lateral direita"}));
  EXPECT_EQ(l->warnings, (Textos{"Pré-tibial direita: 95.0 mm está fora do esperado e não foi preenchido",
                                 "Face lateral esquerda: 0.4 mm está fora do esperado e não foi preenchido"}));
}

// A thickness printed with three decimals after the comma is a fraction.
TEST(LeituraDeUltrassom, VirgulaAntesDeTresCasasEDecimal) {
  const auto l = ler_resposta_de_ultrassom(R"({"pretibial_right_mm": "12,500", "pretibial_left_mm": "9,750 mm"})");
  ASSERT_TRUE(l) << l.error();
  // Read as thousands, "12,500" would be 12500 mm and would be dropped with a warning, hence the
  // check for no warnings below.
  EXPECT_EQ(l->measurements.pretibialRightMm, 12.5);
  EXPECT_EQ(l->measurements.pretibialLeftMm, 9.75);
  EXPECT_TRUE(l->warnings.empty());
}

TEST(LeituraDeUltrassom, Classificacao) {
  const struct {
    // Raw JSON, quotes included, so that texts, numbers, a boolean and null can share one table.
    // For a number the first digit decides: 2.5 gives grade 2.
    const char* nkvt;  // JSON
    const char* grau;  // JSON
  } casos[] = {
      {R"("grau 2")", R"("grade2")"}, {R"("Anormal")", R"("normal")"}, {R"("0")", "null"},
      {R"("5")", "null"},             {"3", R"("grade3")"},             {"2.5", R"("grade2")"},
      {"1e-7", "null"},  // 0.0000001: its first digit is 0
      {"4.0", R"("grade4")"},         {"true", "null"},                 {"null", "null"},
  };
  for (const auto& c : casos) {
    // The thickness of 10 keeps the reply from being empty; without it, the cases that expect a
    // null grade would fail as a report with nothing found.
    const auto l = ler_resposta_de_ultrassom(std::string(R"({"pretibial_right_mm": 10, "nkvt": )") + c.nkvt + "}");
    ASSERT_TRUE(l) << c.nkvt;
    Json o = Json::objeto();
    escrever_grau_nkvt(o, l->measurements.nkvt);
    EXPECT_EQ(escrever_compacto(o), std::string(R"({"nkvt":)") + c.grau + "}") << c.nkvt;
  }
  // A grade alone is enough for success, and with no thickness to judge the unit by, the
  // conversion flag stays false.
  EXPECT_EQ(ultrassom(R"({"nkvt": "grau 1", "pretibial_right_mm": null})"),
            R"({"measurements":{"pretibialRightMm":null,"pretibialLeftMm":null,"anteriorThighRightMm":null,)"
            R"("anteriorThighLeftMm":null,"lateralLegRightMm":null,"lateralLegLeftMm":null,"nkvt":"grade1"},)"
            R"("filled":["Classificação NKVT"],"warnings":[],"convertedFromCm":false,"model":"m","files":["a.pdf"]})");
}

TEST(LeituraDeDexa, MassasImcAparelhoEData) {
  // 180 among kilograms is 180,000 g: out of range, the others kept.
  const auto l = ler_resposta_de_dexa(R"({"total": 180, "legsG": "12,4", "bracos": 3.1,
    "trunk_g": null, "trunk": 9, "android_g": 0, "gynoid_g": -1,
    "bmi": "nenhum", "imc": 95, "device": "  null ", "aparelho": " GE Lunar iDXA ",
    "exam_date": 20250305, "data": " 05/03/2025 "})");
  ASSERT_TRUE(l) << l.error();
  // The largest mass, 180, is below 400, so all are taken as kilograms: "12,4" becomes 12400 and
  // 3.1 becomes 3100.
  EXPECT_TRUE(l->convertedFromKg);
  EXPECT_EQ(l->fat.totalG, std::nullopt);
  EXPECT_EQ(l->fat.legsG, 12400);
  EXPECT_EQ(l->fat.armsG, 3100);
  EXPECT_EQ(l->fat.trunkG, 9000);
  EXPECT_EQ(l->fat.androidG, std::nullopt);
  EXPECT_EQ(l->fat.gynoidG, std::nullopt);
  // "nenhum" holds no number, so "imc" is tried; its 95 is out of range and leaves the field empty
  // with a warning.
  EXPECT_EQ(l->bmi, std::nullopt);
  EXPECT_EQ(l->filled, (Textos{"Gordura das pernas", "Gordura dos braços", "Gordura do tronco"}));
  EXPECT_EQ(l->warnings, (Textos{"Gordura total: 180000 g está fora do esperado e não foi preenchido",
                                 "IMC 95.0 está fora do esperado e não foi preenchido"}));
  // The word "null" inside a text counts as no answer even with blanks around it, so the next key
  // is used, trimmed.
  EXPECT_EQ(l->device, "GE Lunar iDXA");
  // The number under "exam_date" is passed over for the text under "data", which is trimmed but
  // keeps its day-first form.
  EXPECT_EQ(l->examDate, "05/03/2025");

  // The object is found between the sentences around it. A BMI alone makes the reading succeed,
  // and without masses nothing counts as converted.
  EXPECT_EQ(dexa(R"(Aqui está: {"bmi": 31.2, "scanner": "Hologic Horizon A", "date": "2025-03-05"} Pronto.)"),
            R"({"fat":{"totalG":null,"legsG":null,"armsG":null,"trunkG":null,"androidG":null,"gynoidG":null},)"
            R"("bmi":31.2,"device":"Hologic Horizon A","examDate":"2025-03-05","filled":["IMC"],"warnings":[],)"
            R"("convertedFromKg":false,"model":"m","files":["a.pdf"]})");
}

// Grams as a report prints them: a point before three digits groups
// thousands, a comma is decimal (kilograms).
TEST(LeituraDeDexa, GramasComPontoDeMilhar) {
  const auto g = ler_resposta_de_dexa(R"({"total_g": "12.300", "legs_g": "4.560 g", "arms_g": "1.230"})");
  ASSERT_TRUE(g) << g.error();
  // This flag tells the two readings apart: "12.300" taken as 12.3 kg would also end as 12300 g,
  // so the masses alone would not reveal a mistake.
  EXPECT_FALSE(g->convertedFromKg);
  EXPECT_EQ(g->fat.totalG, 12300);
  EXPECT_EQ(g->fat.legsG, 4560);
  EXPECT_EQ(g->fat.armsG, 1230);
  const auto kg = ler_resposta_de_dexa(R"({"total_g": "45,600", "legs_g": "18,300"})");
  ASSERT_TRUE(kg) << kg.error();
  EXPECT_TRUE(kg->convertedFromKg);
  EXPECT_EQ(kg->fat.totalG, 45600);
  EXPECT_EQ(kg->fat.legsG, 18300);
}

TEST(LeituraDeDexa, NadaEncontradoOuNaoJson) {
  // Each reply goes to both readers, which word their failure differently. A valid JSON array
  // counts as nothing found, not as broken JSON.
  const struct {
    const char* resposta;
    const char* ultrassom;
    const char* dexa;
  } casos[] = {
      {"[1, 2]", "erro: o modelo não encontrou espessura nenhuma no laudo",
       "erro: o modelo não encontrou nenhum valor no laudo"},
      {"{}", "erro: o modelo não encontrou espessura nenhuma no laudo",
       "erro: o modelo não encontrou nenhum valor no laudo"},
      // Every value out of range: the warnings go with the failure.
      {R"({"pretibial_right_mm": 200, "total_g": 200000, "bmi": 5, "device": "GE"})",
       "erro: o modelo não encontrou espessura nenhuma no laudo",
       "erro: o modelo não encontrou nenhum valor no laudo"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ultrassom(c.resposta), c.ultrassom) << c.resposta;
    EXPECT_EQ(dexa(c.resposta), c.dexa) << c.resposta;
  }
  // Counting from 1, the stray comma is character 14 and the closing brace character 15, the
  // column named in the message.
  const std::string quebrada = R"({"total_g": 1,})";
  EXPECT_EQ(dexa(quebrada), "erro: a resposta não veio em JSON: vírgula sobrando antes do fim na linha 1, coluna 15");
  // A code fence and words after the object do not stop the reading. The expected prefix is
  // exactly 40 characters long, so the two must change together.
  EXPECT_EQ(ultrassom("```json\n{\"pretibial_right_mm\": 10} sobra\n```").substr(0, 40),
            R"({"measurements":{"pretibialRightMm":10.0)");
}

TEST(LeituraDeDexa, EscritorDasMassas) {
  Json o = Json::objeto();
  o.com("antes", 1);
  // The writer adds its object under the given key and keeps what was there. It does not judge
  // ranges: 2.5 and 0 are written as they are, and only a missing mass becomes null.
  escrever_massas_de_gordura(o, "valuesUsed", FatMasses{1000, std::nullopt, 2.5, std::nullopt, 0, 7});
  EXPECT_EQ(escrever_compacto(o),
            R"({"antes":1,"valuesUsed":{"totalG":1000.0,"legsG":null,"armsG":2.5,"trunkG":null,)"
            R"("androidG":0.0,"gynoidG":7.0}})");
}

}  // namespace
}  // namespace quorlane
