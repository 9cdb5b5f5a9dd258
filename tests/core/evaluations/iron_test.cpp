/*
 * Checks the iron replacement plan: the deficit from weight and hemoglobin, its split into doses
 * of at most 200 mg, and the waits between them. The helper plano covers inputs that must give a
 * plan; inputs that must give none call calculate_iron_plan directly. Expected numbers follow from
 * deficit = weight × (target − hemoglobin) × 2.4 + stores, with 100 mg per ampoule. The tests then
 * cover defaults, limits and very large deficits, and end with the JSON reader.
 */
#include "core/evaluations/iron.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorlane {
namespace {

// Arguments follow the member order of the input: weight, hemoglobin, target, stores. If no plan
// comes back the check is recorded and an empty plan returned, so the caller's own checks fail
// instead of dereferencing nothing.
IronPlan plano(double peso, double hb, std::optional<double> alvo = std::nullopt,
               std::optional<double> reserva = std::nullopt) {
  auto p = calculate_iron_plan({peso, hb, alvo, reserva});
  EXPECT_TRUE(p);
  return p.value_or(IronPlan{});
}

// 70 × (15 − 9) × 2.4 = 1008, plus 500 for the stores, gives 1508 mg. Seven doses of 200 make 1400
// and the eighth carries the remaining 108.
TEST(Ferro, PlanoDeOitoDosesPara1508Mg) {
  const IronPlan p = plano(70, 9);
  EXPECT_EQ(p.targetHemoglobinGdl, 15);
  EXPECT_EQ(p.ironStoresMg, 500);
  EXPECT_DOUBLE_EQ(p.deficitMg, 1508);
  EXPECT_DOUBLE_EQ(p.totalAmpoules, 15.08);
  ASSERT_EQ(p.doses.size(), 8u);
  const double mg[] = {200, 200, 200, 200, 200, 200, 200, 108};
  // Hours to wait before each dose, so the first has none. Above 500 mg in total the waits
  // alternate between 24 and 72.
  const std::optional<std::uint32_t> espera[] = {std::nullopt, 24, 72, 24, 72, 24, 72, 24};
  double soma = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    // day numbers the applications from 1 and does not add up the waits, so a 72-hour pause still
    // moves it by one.
    EXPECT_EQ(p.doses[k].day, k + 1);
    EXPECT_DOUBLE_EQ(p.doses[k].mg, mg[k]);
    EXPECT_DOUBLE_EQ(p.doses[k].ampoules, mg[k] / 100);
    EXPECT_DOUBLE_EQ(p.doses[k].salineMl, mg[k]);
    // Fifteen minutes per 100 mg, in proportion: the last dose of 108 mg takes 16.2 minutes.
    // Saline is 1 mL per mg.
    EXPECT_DOUBLE_EQ(p.doses[k].minutes, 15 * mg[k] / 100);
    EXPECT_EQ(p.doses[k].waitHours, espera[k]) << k;
    soma += p.doses[k].mg;
  }
  EXPECT_DOUBLE_EQ(soma, 1508);
  EXPECT_TRUE(
      escrever_compacto(para_json(p))
          .starts_with(
              R"({"targetHemoglobinGdl":15.0,"ironStoresMg":500.0,"deficitMg":1508.0,"totalAmpoules":15.08,)"
              R"("doses":[{"day":1,"mg":200.0,"ampoules":2.0,"salineMl":200.0,"minutes":30.0,"waitHours":null},)"));
  // The closing brackets in the searched text make sure that day 8 is the last dose in the list.
  EXPECT_NE(
      escrever_compacto(para_json(p))
          .find(
              R"({"day":8,"mg":108.0,"ampoules":1.08,"salineMl":108.0,"minutes":16.2,"waitHours":24}]})"),
      std::string::npos);
}

TEST(Ferro, PadroesDeAlvoEReserva) {
  // Below 35 kg: 13 g/dL and 15 mg per kg.
  IronPlan p = plano(30, 8);
  // Stores are 15 × 30 = 450 and the deficit is 30 × 5 × 2.4 + 450 = 810. A weight of exactly 35
  // kg already takes the higher defaults.
  EXPECT_EQ(p.targetHemoglobinGdl, 13);
  EXPECT_EQ(p.ironStoresMg, 450);
  EXPECT_DOUBLE_EQ(p.deficitMg, 810);
  p = plano(35, 8);
  EXPECT_EQ(p.targetHemoglobinGdl, 15);
  EXPECT_EQ(p.ironStoresMg, 500);
  p = plano(34.9, 8);
  EXPECT_EQ(p.targetHemoglobinGdl, 13);
  EXPECT_DOUBLE_EQ(p.ironStoresMg, 15 * 34.9);

  struct Caso {
    std::optional<double> alvo, reserva;
    double alvo_usado, reserva_usada;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The two optional values differ at zero: stores of 0 are accepted as typed, while a target of 0
  // falls back to the default. Negative and infinite values fall back for both.
  const Caso casos[] = {
      {std::nullopt, 0.0, 15, 0}, {std::nullopt, -10.0, 15, 500}, {0.0, std::nullopt, 15, 500},
      {-1.0, 300.0, 15, 300},     {14.0, 250.5, 14, 250.5},       {inf, inf, 15, 500},
  };
  for (const auto& c : casos) {
    p = plano(70, 9, c.alvo, c.reserva);
    EXPECT_EQ(p.targetHemoglobinGdl, c.alvo_usado);
    EXPECT_EQ(p.ironStoresMg, c.reserva_usada);
  }
}

TEST(Ferro, NadaARepor) {
  IronPlan p = plano(70, 12, 12.0, 0.0);
  EXPECT_EQ(p.deficitMg, 0);
  EXPECT_EQ(p.totalAmpoules, 0);
  EXPECT_TRUE(p.doses.empty());
  // Hemoglobin is above the target, so 70 × (12 − 14) × 2.4 = −336. The negative deficit is
  // reported as it is, but the ampoules stop at zero and no dose is made.
  p = plano(70, 14, 12.0, 0.0);
  EXPECT_LT(p.deficitMg, 0);
  EXPECT_EQ(p.totalAmpoules, 0);
  EXPECT_TRUE(p.doses.empty());
  EXPECT_EQ(
      escrever_compacto(para_json(p)),
      R"({"targetHemoglobinGdl":12.0,"ironStoresMg":0.0,"deficitMg":-336.0,"totalAmpoules":0.0,"doses":[]})");
}

TEST(Ferro, BordasDasDoses) {
  struct Caso {
    double reserva;  // Hb at its target, so the deficit is the stores
    std::vector<double> doses;
    std::vector<std::optional<std::uint32_t>> esperas;
  };
  // A remainder counts as a dose from about 0.005 mg: 200.004 gives one dose and 200.01 gives two.
  // The 72-hour waits depend on the total, so 500 mg keeps 24 hours throughout and 600 mg brings
  // in the longer pause.
  const Caso casos[] = {
      {200, {200}, {std::nullopt}},
      {200.004, {200}, {std::nullopt}},  // the remainder under 0.005 mg is dropped
      {200.01, {200, 0.01}, {std::nullopt, 24}},
      {0.004, {}, {}},
      {0.006, {0.006}, {std::nullopt}},
      {500, {200, 200, 100}, {std::nullopt, 24, 24}},  // 500 exactly is not over
      {600, {200, 200, 200}, {std::nullopt, 24, 72}},
      {1000, {200, 200, 200, 200, 200}, {std::nullopt, 24, 72, 24, 72}},
  };
  for (const auto& c : casos) {
    const IronPlan p = plano(70, 10, 10.0, c.reserva);
    ASSERT_EQ(p.doses.size(), c.doses.size()) << c.reserva;
    for (std::size_t k = 0; k < c.doses.size(); ++k) {
      // A tolerance is needed because subtracting 200 from 200.01 does not leave exactly 0.01 in
      // binary floating point.
      EXPECT_NEAR(p.doses[k].mg, c.doses[k], 1e-9) << c.reserva;
      EXPECT_EQ(p.doses[k].waitHours, c.esperas[k]) << c.reserva;
    }
  }
  const IronPlan p = plano(70, 10, 10.0, 200);
  EXPECT_EQ(p.doses[0].salineMl, 200);
  EXPECT_EQ(p.doses[0].minutes, 30);
}

// Zero, negative and NaN all mean that no value was given. The result is then empty and becomes a
// JSON null, rather than a plan filled with zeros.
TEST(Ferro, PesoOuHemoglobinaSemValorDaNulo) {
  const double nan = std::nan("");
  const double casos[][2] = {{0, 9}, {-70, 9}, {70, 0}, {70, -1}, {nan, 9}, {70, nan}};
  for (const auto& c : casos) {
    EXPECT_FALSE(calculate_iron_plan({c[0], c[1], std::nullopt, std::nullopt}));
    EXPECT_EQ(escrever_compacto(para_json(calculate_iron_plan({c[0], c[1], {}, {}}))), "null");
  }
}

// The number of applications is capped at a thousand: 200000 / 200 = 1000 is still listed, and
// half a milligram more would need another dose, so the list is empty. An empty list can thus mean
// nothing to replace or far too much; deficitMg tells them apart.
TEST(Ferro, DeficitAbsurdoNaoPrendeATela) {
  // A mistyped target would otherwise ask for billions of applications.
  const IronPlan p = plano(70, 9, 1e300, 0.0);
  EXPECT_GT(p.deficitMg, 1e300);
  EXPECT_TRUE(p.doses.empty());
  // The largest plan still drawn: a thousand applications.
  EXPECT_EQ(plano(70, 10, 10.0, 200000).doses.size(), 1000u);
  EXPECT_TRUE(plano(70, 10, 10.0, 200000.5).doses.empty());
}

TEST(Ferro, Leitor) {
  // Dereferences the parsed JSON without a check, so the texts have to be well-formed.
  auto ler = [](const char* t) { return ler_iron_input(*ler_json(t, {.posicoes = false})); };
  auto r = ler(R"({"weightKg":70,"hemoglobinGdl":9,"desconhecida":1})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->weightKg, 70);
  EXPECT_FALSE(r->targetHemoglobinGdl);
  // In array form null leaves the target unset, while 0 is kept as a given value for the stores.
  // An unset value would not compare equal to 0.
  r = ler("[70,9,null,0]");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->ironStoresMg, 0);
  struct Caso {
    const char* texto;
    const char* erro;
  };
  // Weight and hemoglobin are required, and the array form needs all four positions, with null for
  // what is not given. A fifth element is refused too.
  const Caso casos[] = {
      {R"({"hemoglobinGdl":9})", "missing field `weightKg`"},
      {R"({"weightKg":70})", "missing field `hemoglobinGdl`"},
      {R"({"weightKg":70,"hemoglobinGdl":9,"weightKg":71})", "duplicate field `weightKg`"},
      {R"({"weightKg":"70","hemoglobinGdl":9})", "invalid type: string \"70\", expected f64"},
      {R"({"weightKg":70,"hemoglobinGdl":9,"ironStoresMg":true})",
       "invalid type: boolean `true`, expected f64"},
      {"[70,9,null]", "invalid length 3, expected struct IronInput with 4 elements"},
      {"[70,9,null,null,1]", "invalid length 5, expected fewer elements in array"},
      {"5", "invalid type: integer `5`, expected struct IronInput"},
      {"null", "invalid type: null, expected struct IronInput"},
  };
  for (const auto& c : casos) EXPECT_EQ(ler(c.texto).error(), c.erro) << c.texto;
}

}  // namespace
}  // namespace quorlane
