/*
 * Estimates the volume and skin surface of a leg from girths taken at equal steps along its
 * length, as a stack of truncated cones, and compares the two legs. limb_volume decides whether a
 * side is usable, and both the comparison and the choice of input to keep rely on its empty
 * result. The finished comparison then goes into a history record or into JSON.
 */
#include "core/evaluations/leg_volume.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/common/numbers.hpp"

namespace quorlane {

namespace {

constexpr double kPi = std::numbers::pi;
// A difference from which an asymmetry counts as relevant whatever the
// percentage: the volume criterion of limb lymphoedema.
constexpr double kDiferencaRelevanteCm3 = 200;
constexpr double kErroDoMetodoPercentual = 3;

}  // namespace

// Girths that are not finite are skipped, but a single zero or negative one rejects the whole leg.
std::optional<LimbVolume> limb_volume(const LimbInput& perna) {
  std::vector<double> c;
  for (double x : perna.circumferencesCm)
    if (std::isfinite(x)) c.push_back(x);
  // One segment needs two girths; this also keeps the divisor below from being zero.
  if (c.size() < 2) return std::nullopt;
  if (!utilizavel(perna.lengthCm)) return std::nullopt;
  if (std::any_of(c.begin(), c.end(), [](double x) { return x <= 0; })) return std::nullopt;

  LimbVolume v;
  // Five girths over 80 cm bound four segments of 20 cm.
  const double h = perna.lengthCm / static_cast<double>(c.size() - 1);
  v.segmentHeightCm = h;
  for (std::size_t k = 0; k + 1 < c.size(); ++k) {
    ConeSegment s;
    const double r1 = c[k] / (2 * kPi);
    const double r2 = c[k + 1] / (2 * kPi);
    s.radiusTop = r1;
    s.radiusBottom = r2;
    s.heightCm = h;
    // Radii 10 and 5 with height 20 give pi * 20 * (100 + 50 + 25) / 3, about 3665 cm³.
    s.volumeCm3 = kPi * h * (r1 * r1 + r1 * r2 + r2 * r2) / 3;
    // Side surface only, using the slant height. The end discs are left out, since inner ones are
    // not skin.
    s.surfaceCm2 = kPi * (r1 + r2) * std::sqrt((r1 - r2) * (r1 - r2) + h * h);
    v.volumeCm3 += s.volumeCm3;
    v.surfaceCm2 += s.surfaceCm2;
    v.segments.push_back(s);
  }
  return v;
}

std::optional<SideComparison> compare_leg_sides(double r, double l) {
  if (!utilizavel(r) || !utilizavel(l)) return std::nullopt;
  SideComparison s = comparar_lados(r, l);
  // The absolute difference goes first, so 10000 against 9800 cm³ is relevant although it is only
  // about 2 %. The percentage is read without a test of its own, so the guard on both volumes must
  // stay ahead of it.
  if (s.difference >= kDiferencaRelevanteCm3)
    s.level = AsymmetryLevel::relevant;
  else if (*s.percent > kErroDoMetodoPercentual)
    s.level = AsymmetryLevel::noticeable;
  else
    s.level = AsymmetryLevel::withinError;
  return s;
}

LegVolumeComparison compare_leg_volumes(const LimbInput& direita, const LimbInput& esquerda) {
  LegVolumeComparison c;
  c.right = limb_volume(direita);
  c.left = limb_volume(esquerda);
  // With one usable leg its own result is kept, while the total, difference, percentage and
  // asymmetry stay empty.
  if (!c.right || !c.left) return c;

  const double r = c.right->volumeCm3;
  const double l = c.left->volumeCm3;
  const double menor = std::min(r, l);
  c.totalCm3 = r + l;
  c.differenceCm3 = std::max(r, l) - menor;
  // Relative to the smaller leg: 10000 against 9000 cm³ gives 11.1 %, not 10 %.
  if (menor > 0) c.differencePercent = *c.differenceCm3 / menor * 100;

  c.asymmetry = compare_leg_sides(r, l);
  return c;
}

// Drops a side that yields no volume, so the kept input holds only girths that can be computed
// again.
std::optional<LegVolumeInput> valid_leg_input(const LimbInput& direita, const LimbInput& esquerda) {
  LegVolumeInput e;
  if (limb_volume(direita)) e.right = direita;
  if (limb_volume(esquerda)) e.left = esquerda;
  if (!e.right && !e.left) return std::nullopt;
  return e;
}

// The input is stored as given and not checked against c, so the caller must pass the one c was
// computed from.
Record leg_volume_metrics(const LegVolumeComparison& c,
                          const std::optional<LegVolumeInput>& entrada, const DataHora& quando) {
  Record r = novo_registro("volume", RecordKind::legVolume, quando);
  r.legVolumeInput = entrada;
  const auto metrica = [&](const char* chave, const char* rotulo, std::optional<double> valor) {
    acrescentar_metrica(r, chave, rotulo, valor, "cm³");
  };
  metrica("volume_perna_dir", "Volume da perna direita",
          c.right ? std::optional(c.right->volumeCm3) : std::nullopt);
  metrica("volume_perna_esq", "Volume da perna esquerda",
          c.left ? std::optional(c.left->volumeCm3) : std::nullopt);
  metrica("volume_pernas", "Volume das pernas", c.totalCm3);
  metrica("volume_diferenca", "Diferença entre as pernas", c.differenceCm3);
  return r;
}

Json para_json(const LimbVolume& v) {
  Json segmentos = Json::lista();
  for (const auto& s : v.segments) {
    Json o = Json::objeto();
    o.com("radiusTop", numero_ou_nulo(s.radiusTop))
        .com("radiusBottom", numero_ou_nulo(s.radiusBottom))
        .com("heightCm", numero_ou_nulo(s.heightCm))
        .com("volumeCm3", numero_ou_nulo(s.volumeCm3))
        .com("surfaceCm2", numero_ou_nulo(s.surfaceCm2));
    segmentos.acrescentar(std::move(o));
  }
  Json o = Json::objeto();
  o.com("segments", std::move(segmentos))
      .com("segmentHeightCm", numero_ou_nulo(v.segmentHeightCm))
      .com("volumeCm3", numero_ou_nulo(v.volumeCm3))
      .com("surfaceCm2", numero_ou_nulo(v.surfaceCm2));
  return o;
}

Json para_json(const LegVolumeComparison& c) {
  Json o = Json::objeto();
  // An unusable side is written as null under its key, so the reply has the same keys in either
  // case.
  o.com("right", c.right ? para_json(*c.right) : Json())
      .com("left", c.left ? para_json(*c.left) : Json())
      .com("totalCm3", numero_ou_nulo(c.totalCm3))
      .com("differenceCm3", numero_ou_nulo(c.differenceCm3))
      .com("differencePercent", numero_ou_nulo(c.differencePercent))
      .com("asymmetry", c.asymmetry ? para_json(*c.asymmetry) : Json());
  return o;
}

}  // namespace quorlane
