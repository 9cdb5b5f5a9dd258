/*
 * Checks the waist-to-hip and waist-to-height ratios worked out from tape measurements, their
 * cut-offs by sex, and the reader and writer of the measurements. Most tests build a
 * TapeMeasurements with medidas, pass it through resposta and compare the complete JSON answer, so
 * value, cut-off and flag are checked together.
 */
#include "core/evaluations/tape.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

// Sets just the three lengths that the ratios use; the other girths stay empty.
TapeMeasurements medidas(std::optional<double> cintura, std::optional<double> quadril,
                         std::optional<double> altura) {
  TapeMeasurements t;
  t.waistCm = cintura;
  t.hipsCm = quadril;
  t.heightCm = altura;
  return t;
}

std::string resposta(const TapeMeasurements& t, Sex s) {
  return escrever_compacto(para_json(evaluate_tape(t, s)));
}

TEST(Fita, RazoesNosCortes) {
  struct Caso {
    std::optional<double> cintura, quadril, altura;
    Sex sexo;
    const char* esperado;
  };
  // The hip cut-off depends on sex, 0.85 for female and 0.9 for male, while the height cut-off is
  // 0.5 for both. For example, 85.1 over 100 gives 0.851, just above 0.85, and 85.1 over 170 gives
  // about 0.5006, just above 0.5. A missing, zero or negative length makes the ratios that use it
  // null, so a missing waist removes both.
  const Caso casos[] = {
      // Exactly the cut-off is not above it.
      {80, 100, 160, Sex::female,
       R"({"waistToHip":{"value":0.8,"cutoff":0.85,"aboveCutoff":false},"waistToHeight":{"value":0.5,"cutoff":0.5,"aboveCutoff":false}})"},
      {80, 100, 160, Sex::male,
       R"({"waistToHip":{"value":0.8,"cutoff":0.9,"aboveCutoff":false},"waistToHeight":{"value":0.5,"cutoff":0.5,"aboveCutoff":false}})"},
      {90, 100, std::nullopt, Sex::female,
       R"({"waistToHip":{"value":0.9,"cutoff":0.85,"aboveCutoff":true},"waistToHeight":null})"},
      {90, 100, std::nullopt, Sex::male,
       R"({"waistToHip":{"value":0.9,"cutoff":0.9,"aboveCutoff":false},"waistToHeight":null})"},
      {85, 100, 170, Sex::female,
       R"({"waistToHip":{"value":0.85,"cutoff":0.85,"aboveCutoff":false},"waistToHeight":{"value":0.5,"cutoff":0.5,"aboveCutoff":false}})"},
      {85.1, 100, 170, Sex::female,
       R"({"waistToHip":{"value":0.851,"cutoff":0.85,"aboveCutoff":true},"waistToHeight":{"value":0.5005882352941177,"cutoff":0.5,"aboveCutoff":true}})"},
      {80, std::nullopt, 160, Sex::female,
       R"({"waistToHip":null,"waistToHeight":{"value":0.5,"cutoff":0.5,"aboveCutoff":false}})"},
      {std::nullopt, 100, 160, Sex::female, R"({"waistToHip":null,"waistToHeight":null})"},
      {0, 100, 160, Sex::female, R"({"waistToHip":null,"waistToHeight":null})"},
      {80, -100, 0, Sex::female, R"({"waistToHip":null,"waistToHeight":null})"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(resposta(medidas(c.cintura, c.quadril, c.altura), c.sexo), c.esperado);
}

TEST(Fita, OutrasCircunferenciasNaoMudamNada) {
  auto t = medidas(80, 100, 160);
  // The answer is taken before the other girths are set, so the comparison below shows that none
  // of them leaks into the ratios.
  const std::string antes = resposta(t, Sex::female);
  t.neckCm = 35;
  t.shoulderCm = 100;
  t.chestCm = 90;
  t.bicepsCm = 30;
  t.thighCm = 60;
  t.calfCm = 40;
  EXPECT_EQ(resposta(t, Sex::female), antes);
}

TEST(Fita, Leitor) {
  auto ler = [](const char* texto) {
    return ler_tape_measurements(*ler_json(texto, {.posicoes = false}));
  };
  auto r = ler(R"({"waistCm":80,"hipsCm":null,"outra":"x"})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->waistCm, 80);
  EXPECT_FALSE(r->hipsCm);
  // The array form goes by position: height is first, waist sixth and hips seventh, the same order
  // in which the writer lists the keys below.
  r = ler("[160,null,null,null,null,80,100,null,null]");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->heightCm, 160);
  EXPECT_EQ(r->hipsCm, 100);
  // An absent field reads as empty, just like an explicit null.
  EXPECT_EQ(ler("{}")->waistCm, std::nullopt);
  EXPECT_EQ(ler(R"({"waistCm":"80"})").error(), "invalid type: string \"80\", expected f64");
  EXPECT_EQ(ler(R"({"waistCm":80,"waistCm":81})").error(), "duplicate field `waistCm`");
  // An array must hold all nine elements; unlike the symptom scores, a short one is an error and
  // is not padded with empties.
  EXPECT_EQ(ler("[1,2]").error(),
            "invalid length 2, expected struct TapeMeasurements with 9 elements");
  EXPECT_EQ(ler("5").error(), "invalid type: integer `5`, expected struct TapeMeasurements");
  // The writer keeps empty fields as null instead of leaving them out, and a whole number read
  // into a double comes out as 40.0.
  EXPECT_EQ(escrever_compacto(para_json(*ler(R"({"calfCm":40})"))),
            R"({"heightCm":null,"neckCm":null,"shoulderCm":null,"chestCm":null,"bicepsCm":null,)"
            R"("waistCm":null,"hipsCm":null,"thighCm":null,"calfCm":40.0})");
}

}  // namespace
}  // namespace quorlane
