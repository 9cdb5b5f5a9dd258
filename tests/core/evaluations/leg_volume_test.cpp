/*
 * Checks leg volumes worked out from circumferences measured at equal distances along the leg.
 * limb_volume treats each stretch between two neighbours as a truncated cone; compare_leg_volumes
 * runs it for both legs and adds total, difference and asymmetry. The results then pass into the
 * JSON answer and, together with valid_leg_input, into a stored record. Much of the attention goes
 * to legs without a usable volume: the other leg must still be reported, and no figure that needs
 * both may appear.
 */
#include "core/evaluations/leg_volume.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace quorlane {
namespace {

constexpr double kPi = std::numbers::pi;

// Circumferences run from top to bottom in centimetres; the length covers the whole measured
// stretch and is divided by the number of gaps between them.
LimbInput perna(std::vector<double> c, double comprimento) {
  return {std::move(c), comprimento};
}

// Three gaps over 30 cm give segments of 10 cm. With circumferences a and b, each holds 10 × (a² +
// ab + b²) / (12π): the right leg sums 9100 + 6100 + 3700 = 18900, which gives 5013.4 cm³.
TEST(VolumeDePernas, ExemploDasDuasPernas) {
  const auto c = compare_leg_volumes(perna({60, 50, 40, 30}, 30), perna({58, 49, 40, 30}, 30));
  ASSERT_TRUE(c.right && c.left);
  EXPECT_EQ(c.right->segments.size(), 3u);
  EXPECT_EQ(c.right->segmentHeightCm, 10);
  EXPECT_NEAR(c.right->volumeCm3, 5013.4, 0.05);
  EXPECT_NEAR(c.left->volumeCm3, 4845.7, 0.05);
  EXPECT_NEAR(*c.totalCm3, 9859.1, 0.05);
  EXPECT_NEAR(*c.differenceCm3, 167.6, 0.05);
  // The percentage is taken from the smaller leg: 167.6 / 4845.7 = 3.46 %. Dividing by the larger
  // one would give 3.34 %.
  EXPECT_NEAR(*c.differencePercent, 3.46, 0.005);
  ASSERT_TRUE(c.asymmetry);
  EXPECT_EQ(c.asymmetry->larger, LargerSide::right);
  EXPECT_EQ(c.asymmetry->level, AsymmetryLevel::noticeable);  // under 200 cm³, over 3 %
  // Radii from the circumferences; segments top to bottom.
  EXPECT_DOUBLE_EQ(c.right->segments[0].radiusTop, 60 / (2 * kPi));
  EXPECT_DOUBLE_EQ(c.right->segments[2].radiusBottom, 30 / (2 * kPi));
}

// Equal circumferences of 2π × 10 mean a radius of 10, so the cone formula must reduce to a
// cylinder: π × 10² × 10 = 1000π. The surface is the side alone, 2π × 10 × 10 = 200π, without the
// end discs.
TEST(VolumeDePernas, CilindroUmSegmento) {
  const auto v = limb_volume(perna({2 * kPi * 10, 2 * kPi * 10}, 10));
  ASSERT_TRUE(v);
  ASSERT_EQ(v->segments.size(), 1u);
  EXPECT_NEAR(v->volumeCm3, 1000 * kPi, 1e-9);
  EXPECT_NEAR(v->surfaceCm2, 200 * kPi, 1e-9);
  EXPECT_NEAR(v->volumeCm3, 3141.6, 0.05);
  EXPECT_NEAR(v->surfaceCm2, 628.3, 0.05);
}

// Non-finite entries are removed before the length is divided. The gaps they leave are not
// preserved: the two remaining values span the full 20 cm.
TEST(VolumeDePernas, CircunferenciasNaoFinitasSaem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const auto v = limb_volume(perna({60, nan, inf, 40}, 20));
  ASSERT_TRUE(v);
  ASSERT_EQ(v->segments.size(), 1u);  // two kept: one segment over the whole length
  EXPECT_EQ(v->segmentHeightCm, 20);
  EXPECT_DOUBLE_EQ(v->volumeCm3, limb_volume(perna({60, 40}, 20))->volumeCm3);
}

// A finite circumference of zero or below rejects the whole leg, unlike NaN or infinity, which are
// just skipped. At least two usable circumferences and a finite, positive length are required.
TEST(VolumeDePernas, PernaSemVolume) {
  const struct {
    const char* caso;
    LimbInput perna;
  } casos[] = {
      {"uma circunferência", perna({50}, 30)},
      {"nenhuma", perna({}, 30)},
      {"comprimento zero", perna({50, 40}, 0)},
      {"comprimento negativo", perna({50, 40}, -3)},
      {"comprimento não finito", perna({50, 40}, std::numeric_limits<double>::infinity())},
      {"circunferência zero", perna({50, 0, 40}, 30)},
      {"circunferência negativa", perna({50, -1, 40}, 30)},
      {"só uma finita", perna({50, std::nan("")}, 30)},
  };
  // A valid right leg, kept the same for all cases, shows that a bad left leg does not take the
  // right one down with it.
  const LimbInput boa = perna({50, 40}, 30);
  for (const auto& c : casos) {
    EXPECT_FALSE(limb_volume(c.perna)) << c.caso;
    const auto comp = compare_leg_volumes(boa, c.perna);
    EXPECT_TRUE(comp.right) << c.caso;
    EXPECT_FALSE(comp.left) << c.caso;
    EXPECT_FALSE(comp.totalCm3 || comp.differenceCm3 || comp.differencePercent || comp.asymmetry)
        << c.caso;
    // The input block stored with a record follows the same rule as the volume: the good leg is
    // kept and the unusable one left out.
    const auto entrada = valid_leg_input(boa, c.perna);
    ASSERT_TRUE(entrada) << c.caso;
    EXPECT_TRUE(entrada->right) << c.caso;
    EXPECT_FALSE(entrada->left) << c.caso;
  }
}

// Two limits with different borders: 200 cm³ counts as relevant from exactly that value, whatever
// the percentage, while 3 % must be exceeded to be noticeable. So 30 on 1000 is within error and
// 31 on 1000 is not.
TEST(VolumeDePernas, NivelDaAssimetria) {
  const struct {
    double direita, esquerda;
    AsymmetryLevel nivel;
    LargerSide maior;
  } casos[] = {
      {10200, 10000, AsymmetryLevel::relevant, LargerSide::right},    // 200 cm³ at 2 %
      {10000, 10199, AsymmetryLevel::withinError, LargerSide::left},  // 199 cm³ at 1.99 %
      {1030, 1000, AsymmetryLevel::withinError, LargerSide::right},   // exactly 3 %
      {1000, 1031, AsymmetryLevel::noticeable, LargerSide::left},
      {4000, 4000, AsymmetryLevel::withinError, LargerSide::equal},
  };
  for (const auto& c : casos) {
    const auto s = compare_leg_sides(c.direita, c.esquerda);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->level, c.nivel) << c.direita << "/" << c.esquerda;
    EXPECT_EQ(s->larger, c.maior) << c.direita << "/" << c.esquerda;
  }
  EXPECT_EQ(compare_leg_sides(4000, 4000)->difference, 0);
  EXPECT_EQ(*compare_leg_sides(4000, 4000)->percent, 0);
  // An infinite or zero volume gives no comparison at all, so neither a percentage nor a level is
  // derived from it.
  EXPECT_FALSE(compare_leg_sides(std::numeric_limits<double>::infinity(), 4000));
  EXPECT_FALSE(compare_leg_sides(0, 4000));
}

// Identical legs still produce an asymmetry result, with a difference of 0 and "equal" as the
// larger side; its absence is reserved for legs that cannot be compared.
TEST(VolumeDePernas, PernasIguais) {
  const auto c = compare_leg_volumes(perna({50, 40, 30}, 20), perna({50, 40, 30}, 20));
  ASSERT_TRUE(c.asymmetry);
  EXPECT_EQ(c.asymmetry->difference, 0);
  EXPECT_EQ(c.asymmetry->larger, LargerSide::equal);
  EXPECT_EQ(c.asymmetry->level, AsymmetryLevel::withinError);
}

TEST(VolumeDePernas, VolumeNaoFinito) {
  // Finite circumferences whose squares overflow.
  const LimbInput enorme = perna({1e200, 1e200}, 10);
  const LimbInput normal = perna({50, 40}, 30);
  const auto c = compare_leg_volumes(enorme, normal);
  ASSERT_TRUE(c.right);
  EXPECT_FALSE(std::isfinite(c.right->volumeCm3));
  EXPECT_FALSE(c.asymmetry);
  // The leg itself stays in the answer with its finite segment height; numbers that are not finite
  // are written as null, and the figures that need both legs are null as well.
  const std::string resposta = escrever_compacto(para_json(c));
  EXPECT_NE(resposta.find(R"("segmentHeightCm":10.0,"volumeCm3":null,)"), std::string::npos)
      << resposta;
  EXPECT_NE(
      resposta.find(
          R"("totalCm3":null,"differenceCm3":null,"differencePercent":null,"asymmetry":null})"),
      std::string::npos)
      << resposta;

  // The record is stricter than the answer: a metric without a finite value is not stored, which
  // leaves the left leg's volume alone.
  const Record r =
      leg_volume_metrics(c, valid_leg_input(enorme, normal), {{2024, 3, 5}, 10, 15, 0});
  ASSERT_EQ(r.metrics.size(), 1u);
  EXPECT_EQ(r.metrics[0].key, "volume_perna_esq");
  EXPECT_FALSE(primeiro_numero_nao_finito(r));
}

// Metrics come in a fixed order: right, left, both, difference. The id carries the date and time
// of the measurement down to the second.
TEST(VolumeDePernas, RegistroDoVolume) {
  const DataHora quando{{2024, 3, 5}, 10, 15, 0};
  const LimbInput direita = perna({60, 50, 40, 30}, 30);
  const LimbInput esquerda = perna({58, 49, 40, 30}, 30);
  Record r = leg_volume_metrics(compare_leg_volumes(direita, esquerda),
                                valid_leg_input(direita, esquerda), quando);
  EXPECT_EQ(r.id, "volume-20240305T101500");
  EXPECT_EQ(r.kind, RecordKind::legVolume);
  EXPECT_EQ(r.measuredAt, quando);
  EXPECT_FALSE(r.note || r.source || r.clinicalInput || r.measurement);
  EXPECT_TRUE(r.details.empty());
  ASSERT_EQ(r.metrics.size(), 4u);
  const char* esperado[][2] = {{"volume_perna_dir", "Volume da perna direita"},
                               {"volume_perna_esq", "Volume da perna esquerda"},
                               {"volume_pernas", "Volume das pernas"},
                               {"volume_diferenca", "Diferença entre as pernas"}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(r.metrics[k].key, esperado[k][0]);
    EXPECT_EQ(r.metrics[k].label, esperado[k][1]);
    EXPECT_EQ(r.metrics[k].unit, "cm³");
  }
  EXPECT_NEAR(r.metrics[3].value, 167.6, 0.05);

  // Only the right leg computable: one metric and no left input.
  const LimbInput sem_volume = perna({58}, 30);
  r = leg_volume_metrics(compare_leg_volumes(direita, sem_volume),
                         valid_leg_input(direita, sem_volume), quando);
  // Total and difference need both legs, so they vanish together with the left volume. In the
  // stored input the missing leg has no key at all, whereas the answer writes "left":null.
  ASSERT_EQ(r.metrics.size(), 1u);
  EXPECT_EQ(r.metrics[0].key, "volume_perna_dir");
  EXPECT_EQ(escrever_compacto(para_json(*r.legVolumeInput)),
            R"({"right":{"circumferencesCm":[60.0,50.0,40.0,30.0],"lengthCm":30.0}})");

  // Neither: no metric and no input block.
  r = leg_volume_metrics(compare_leg_volumes(sem_volume, sem_volume),
                         valid_leg_input(sem_volume, sem_volume), quando);
  // With no usable leg the record itself still exists, but its input block is absent from the
  // serialized text rather than written as null.
  EXPECT_TRUE(r.metrics.empty());
  EXPECT_FALSE(r.legVolumeInput);
  EXPECT_EQ(serializar_registro(r).find("legVolumeInput"), std::string::npos);
}

// Fixes the full shape of the answer, with null for each part that needs the left leg. The long
// decimals are 1000π and 200π as doubles, so a change in the order of the arithmetic could alter
// the last digit and fail here.
TEST(VolumeDePernas, RespostaComSoADireita) {
  const auto c = compare_leg_volumes(perna({2 * kPi * 10, 2 * kPi * 10}, 10), perna({40}, 10));
  EXPECT_EQ(
      escrever_compacto(para_json(c)),
      R"({"right":{"segments":[{"radiusTop":10.0,"radiusBottom":10.0,"heightCm":10.0,)"
      R"("volumeCm3":3141.592653589793,"surfaceCm2":628.3185307179587}],"segmentHeightCm":10.0,)"
      R"("volumeCm3":3141.592653589793,"surfaceCm2":628.3185307179587},"left":null,"totalCm3":null,)"
      R"("differenceCm3":null,"differencePercent":null,"asymmetry":null})");
}

}  // namespace
}  // namespace quorlane
