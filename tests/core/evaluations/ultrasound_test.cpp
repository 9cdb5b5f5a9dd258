/*
 * Checks how skin thickness measured by ultrasound on up to three sites and two sides becomes a
 * list of measurements, left-right asymmetries and a pretibial summary. Each side that counts
 * gives a measurement, and a site with both sides also gives an asymmetry entry; the pretibial
 * pair further yields a mean, a difference and a shared cut-off flag. The last tests pin the JSON
 * answer and the reader. Sizes are asserted before elements are indexed, since a wrong size would
 * otherwise read out of bounds.
 */
#include "core/evaluations/ultrasound.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

// Takes the right side first, as the tables below do; an empty side stands for one that was not
// measured.
UltrasoundInput pretibial(std::optional<double> direita, std::optional<double> esquerda) {
  UltrasoundInput e;
  e.pretibialRightMm = direita;
  e.pretibialLeftMm = esquerda;
  return e;
}

TEST(Ultrassom, NadaMedido) {
  UltrasoundInput e;
  // The grade is handed through to the answer even though no thickness counts.
  e.nkvt = UltrasoundGrade::grade2;
  e.anteriorThighLeftMm = 0;  // zero counts as not given
  EXPECT_EQ(
      escrever_compacto(para_json(evaluate_ultrasound(e))),
      R"({"measurements":[],"asymmetry":[],"pretibialMeanMm":null,"pretibialDifferenceMm":null,)"
      R"("pretibialAboveCutoff":false,"nkvt":"grade2"})");
}

TEST(Ultrassom, PretibialDosDoisLados) {
  // Discordant means that one side reaches the cut-off and the other does not: 12 does and 11
  // falls short of 11.7. The shared flag needs both sides, so that row has it false. For the first
  // row, 0.3 over 11.7 times 100 gives 2.564 percent.
  const struct {
    double direita, esquerda;
    bool acima_dos_dois;
    bool discordante;
    double percentual;
    const char* nivel;
    const char* maior;
  } casos[] = {
      {12, 11.7, true, false, 2.5641025641025, "withinError", "right"},  // 11.7 is inclusive
      {12, 11, false, true, 9.0909090909090, "noticeable", "right"},
      {20, 22, true, false, 10.0, "relevant", "left"},       // exactly 10 %
      {103, 100, true, false, 3.0, "withinError", "right"},  // exactly 3 %
      {13, 13, true, false, 0, "withinError", "equal"},
  };
  for (const auto& c : casos) {
    const auto a = evaluate_ultrasound(pretibial(c.direita, c.esquerda));
    ASSERT_EQ(a.measurements.size(), 2u);
    ASSERT_EQ(a.asymmetry.size(), 1u);
    const auto& s = a.asymmetry[0];
    EXPECT_EQ(s.site, UltrasoundSite::pretibial);
    // The expected percentages are cut off after some thirteen decimals, so they are compared
    // within a tolerance.
    EXPECT_NEAR(*s.asymmetry.percent, c.percentual, 1e-9) << c.direita << "/" << c.esquerda;
    EXPECT_EQ(nome_do_nivel(s.asymmetry.level), c.nivel) << c.direita << "/" << c.esquerda;
    EXPECT_EQ(nome_do_lado_maior(s.asymmetry.larger), c.maior);
    EXPECT_EQ(s.cutoffDiscordant, c.discordante);
    EXPECT_EQ(a.pretibialAboveCutoff, c.acima_dos_dois);
    EXPECT_DOUBLE_EQ(*a.pretibialMeanMm, (c.direita + c.esquerda) / 2);
    EXPECT_NEAR(*a.pretibialDifferenceMm, std::abs(c.direita - c.esquerda), 1e-12);
  }
  const auto a = evaluate_ultrasound(pretibial(12, 11.7));
  EXPECT_DOUBLE_EQ(*a.pretibialMeanMm, 11.85);
  // 12 minus the double nearest to 11.7 is about 0.3000000000000007. That is further from 0.3 than
  // the four units in the last place EXPECT_DOUBLE_EQ allows, hence the explicit tolerance.
  EXPECT_NEAR(*a.pretibialDifferenceMm, 0.3, 1e-12);
  EXPECT_TRUE(a.measurements[0].aboveCutoff);
  EXPECT_TRUE(a.measurements[1].aboveCutoff);
}

TEST(Ultrassom, LimitesDoNivelExatos) {
  // The percentage is the difference over the smaller side, times 100.
  const struct {
    // Dividing by the smaller side matters at the edge: 11 against 10 is 1 over 10, or 10 percent,
    // and so relevant, while 1 over 11 would be 9.09 and merely noticeable. Both orders are tried,
    // so the larger side may be either one. At the lower edge 3 percent is still within error and
    // 4 is not.
    double direita, esquerda;
    const char* nivel;
  } casos[] = {{11, 10, "relevant"},
               {10, 11, "relevant"},
               {103, 100, "withinError"},
               {104, 100, "noticeable"}};
  for (const auto& c : casos) {
    UltrasoundInput e;
    e.lateralLegRightMm = c.direita;
    e.lateralLegLeftMm = c.esquerda;
    const auto a = evaluate_ultrasound(e);
    ASSERT_EQ(a.asymmetry.size(), 1u);
    EXPECT_EQ(nome_do_nivel(a.asymmetry[0].asymmetry.level), c.nivel)
        << c.direita << "/" << c.esquerda;
  }
}

// One side alone keeps its measurement but forms no pair, so mean and difference stay empty. The
// shared flag is false although 14 is above the cut-off.
TEST(Ultrassom, SoUmLado) {
  const auto a = evaluate_ultrasound(pretibial(14, std::nullopt));
  ASSERT_EQ(a.measurements.size(), 1u);
  EXPECT_TRUE(a.asymmetry.empty());
  EXPECT_FALSE(a.pretibialMeanMm);
  EXPECT_FALSE(a.pretibialDifferenceMm);
  EXPECT_FALSE(a.pretibialAboveCutoff);
  // A pretibial side that does not count leaves the summary out as well.
  EXPECT_FALSE(evaluate_ultrasound(pretibial(14, -1)).pretibialMeanMm);
}

TEST(Ultrassom, OrdemDasMedidasEGrupos) {
  // The fields are filled out of order on purpose: the result must follow the sites, pretibial,
  // anterior thigh, lateral leg, with right before left within a site.
  UltrasoundInput e;
  e.lateralLegLeftMm = 9;
  e.lateralLegRightMm = 10;
  e.anteriorThighLeftMm = 17.9;
  e.pretibialRightMm = 16.3;
  const auto a = evaluate_ultrasound(e);
  ASSERT_EQ(a.measurements.size(), 4u);
  const char* esperado[][2] = {{"pretibial", "right"},
                               {"anteriorThigh", "left"},
                               {"lateralLeg", "right"},
                               {"lateralLeg", "left"}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(nome_do_sitio(a.measurements[k].site), esperado[k][0]);
    EXPECT_EQ(nome_do_lado(a.measurements[k].side), esperado[k][1]);
  }
  EXPECT_EQ(a.measurements[0].groups.zone, Zone::atQuorlane);  // 16.17–16.5
  EXPECT_TRUE(a.measurements[1].aboveCutoff);                  // 17.9 is inclusive
  EXPECT_EQ(a.measurements[2].groups.zone, Zone::between);     // 10 mm: 2.85 against 3.2
  EXPECT_TRUE(a.measurements[2].groups.closerToQuorlane);
  // The lateral leg is the one site with both sides here, so it alone gives an asymmetry entry.
  ASSERT_EQ(a.asymmetry.size(), 1u);
  EXPECT_EQ(a.asymmetry[0].site, UltrasoundSite::lateralLeg);
}

TEST(Ultrassom, RespostaDeUmaMedida) {
  UltrasoundInput e;
  // 15 mm lies between the control range, which ends at 12.67, and the other, which starts at
  // 20.32. It is 2.33 from the first and 5.32 from the second, so closerToQuorlane is false.
  e.anteriorThighRightMm = 15;
  EXPECT_EQ(
      escrever_compacto(para_json(evaluate_ultrasound(e))),
      R"j({"measurements":[{"site":"anteriorThigh","side":"right","thicknessMm":15.0,)j"
      R"j("rule":{"site":"anteriorThigh","cutoffMm":17.9,"sensitivity":[0.67,0.67],)j"
      R"j("specificity":[0.92,0.92],"auc":[0.87,0.89]},"aboveCutoff":false,"groups":{"reference":)j"
      R"j({"quorlane":{"low":20.32,"high":20.9},"control":{"low":12.38,"high":12.67},)j"
      R"j("source":"Dravell 2021, Tab. 2 (direita e esquerda, n = 89)"},"zone":"between",)j"
      R"j("closerToQuorlane":false}}],"asymmetry":[],"pretibialMeanMm":null,)j"
      R"j("pretibialDifferenceMm":null,"pretibialAboveCutoff":false,"nkvt":null})j");
}

TEST(Ultrassom, LeituraDasMedidas) {
  auto r = ler_ultrasound_input(
      *ler_json(R"({"pretibialRightMm":12,"nkvt":null,"outra":1})", {.posicoes = false}));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r->pretibialRightMm, 12);
  EXPECT_FALSE(r->nkvt);
  // By position the array holds six thicknesses and then the grade.
  r = ler_ultrasound_input(*ler_json(R"([1,2,3,4,5,6,"grade4"])", {.posicoes = false}));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->nkvt, UltrasoundGrade::grade4);

  // Grade names are matched by exact case, so "Normal" is refused although "normal" is a variant.
  // A number in quotes is not converted.
  const struct {
    const char* texto;
    const char* erro;
  } falhas[] = {
      {R"({"nkvt":"grade5"})",
       "unknown variant `grade5`, expected one of `normal`, `grade1`, `grade2`, `grade3`, "
       "`grade4`"},
      {R"({"nkvt":"Normal"})",
       "unknown variant `Normal`, expected one of `normal`, `grade1`, `grade2`, `grade3`, "
       "`grade4`"},
      {R"({"pretibialLeftMm":"12"})", R"(invalid type: string "12", expected f64)"},
      {R"({"pretibialLeftMm":1,"pretibialLeftMm":2})", "duplicate field `pretibialLeftMm`"},
      {"12", "invalid type: integer `12`, expected struct UltrasoundInput"},
  };
  for (const auto& f : falhas) {
    auto e = ler_ultrasound_input(*ler_json(f.texto, {.posicoes = false}));
    ASSERT_FALSE(e) << f.texto;
    EXPECT_EQ(e.error(), f.erro);
  }
}

}  // namespace
}  // namespace quorlane
