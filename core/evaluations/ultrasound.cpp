/*
 * Rates skin thickness at three sites of each leg and compares the legs with each other.
 * evaluate_ultrasound first builds the list of usable measurements, each with its rule, cut-off
 * result and group comparison, then pairs right and left from that list, and last summarises the
 * pretibial site straight from the input. The rule table, the group table and the local thickness
 * list are walked with one site index, so their orders must agree. The para_json functions turn
 * the results into the reply, with enum values written as names from the tables below.
 */
#include "core/evaluations/ultrasound.hpp"

#include <algorithm>
#include <cmath>

#include "core/common/json_readers.hpp"
#include "core/common/numbers.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

namespace {

// This table and the four below are indexed by the numeric value of their enum, so a new or moved
// enumerator needs the same change here.
constexpr std::array<std::string_view, 3> kLadosMaiores{"right", "left", "equal"};
constexpr std::array<std::string_view, 3> kNiveis{"withinError", "noticeable", "relevant"};
constexpr std::array<std::string_view, 5> kGraus{"normal", "grade1", "grade2", "grade3", "grade4"};
constexpr std::array<std::string_view, 3> kSitios{"pretibial", "anteriorThigh", "lateralLeg"};
constexpr std::array<std::string_view, 2> kLados{"right", "left"};

constexpr std::string_view kFonteDravell = "Dravell 2021, Tab. 2 (direita e esquerda, n = 89)";

// The position found in kGraus becomes the enum value directly, so the table serves both reading
// and writing and its order must match UltrasoundGrade.
[[nodiscard]] Resultado<UltrasoundGrade> ler_grau(const Json& v) {
  std::size_t k = 0;
  QL_TENTAR(k, ler_variante(v, "UltrasoundGrade", kGraus));
  return static_cast<UltrasoundGrade>(k);
}

using U = UltrasoundInput;
template <auto Ponteiro>
constexpr Campo<U> espessura(std::string_view chave) {
  return {chave, Presenca::opcional, &ler_membro<Ponteiro, ler_opcional<ler_f64>, U>};
}
// The array form is read in this order. The nkvt row is spelled out because its member holds a
// grade read by ler_grau, while espessura handles only numbers.
const std::array<Campo<U>, 7> kCamposDoUltrassom{{
    espessura<&U::pretibialRightMm>("pretibialRightMm"),
    espessura<&U::pretibialLeftMm>("pretibialLeftMm"),
    espessura<&U::anteriorThighRightMm>("anteriorThighRightMm"),
    espessura<&U::anteriorThighLeftMm>("anteriorThighLeftMm"),
    espessura<&U::lateralLegRightMm>("lateralLegRightMm"),
    espessura<&U::lateralLegLeftMm>("lateralLegLeftMm"),
    {"nkvt", Presenca::opcional, &ler_membro<&U::nkvt, ler_opcional<ler_grau>, U>},
}};

Json par(const std::array<double, 2>& p) {
  Json l = Json::lista();
  l.acrescentar(numero_ou_nulo(p[0])).acrescentar(numero_ou_nulo(p[1]));
  return l;
}

}  // namespace

// Row s must describe the same site as row s of ULTRASOUND_GROUPS, and row 0 must stay pretibial
// because the summary in evaluate_ultrasound takes its cut-off from there.
const std::array<UltrasoundRule, 3> ULTRASOUND_RULES{{
    {UltrasoundSite::pretibial, 11.7, {0.77, 0.79}, {0.92, 0.96}, {0.91, 0.91}},
    {UltrasoundSite::anteriorThigh, 17.9, {0.67, 0.67}, {0.92, 0.92}, {0.87, 0.89}},
    {UltrasoundSite::lateralLeg, 8.4, {0.76, 0.78}, {0.80, 0.84}, {0.89, 0.89}},
}};

// Each band runs from the group's mean on the right leg to that on the left.
const std::array<GroupReference, 3> ULTRASOUND_GROUPS{{
    {{16.17, 16.5}, {8.3, 8.45}, kFonteDravell},
    {{20.32, 20.9}, {12.38, 12.67}, kFonteDravell},
    {{12.85, 13.77}, {6.4, 6.8}, kFonteDravell},
}};

std::string_view nome_do_lado_maior(LargerSide l) {
  return kLadosMaiores[static_cast<std::size_t>(l)];
}
std::string_view nome_do_nivel(AsymmetryLevel n) {
  return kNiveis[static_cast<std::size_t>(n)];
}
std::string_view nome_do_grau(UltrasoundGrade g) {
  return kGraus[static_cast<std::size_t>(g)];
}
std::string_view nome_do_sitio(UltrasoundSite s) {
  return kSitios[static_cast<std::size_t>(s)];
}
std::string_view nome_do_lado(Side s) {
  return kLados[static_cast<std::size_t>(s)];
}

// Both values must be above zero, since the smaller one is the divisor. For 12 and 10 the
// difference is 2, the percentage 20 and the larger side right; swapping them changes only the
// sides. Equal means exactly equal, with no tolerance.
SideComparison comparar_lados(double r, double l) {
  SideComparison s;
  s.right = r;
  s.left = l;
  s.difference = std::max(r, l) - std::min(r, l);
  s.percent = s.difference / std::min(r, l) * 100;
  s.larger = s.difference == 0 ? LargerSide::equal : (r > l ? LargerSide::right : LargerSide::left);
  return s;
}

Json para_json(const SideComparison& s) {
  Json o = Json::objeto();
  o.com("right", numero_ou_nulo(s.right))
      .com("left", numero_ou_nulo(s.left))
      .com("difference", numero_ou_nulo(s.difference))
      .com("percent", numero_ou_nulo(s.percent))
      .com("larger", nome_do_lado_maior(s.larger))
      .com("level", nome_do_nivel(s.level));
  return o;
}

void escrever_grau_nkvt(Json& objeto, const std::optional<UltrasoundGrade>& g) {
  // Both branches are made Json so that the conditional has a single type; an absent grade is
  // still written, as null.
  objeto.com("nkvt", g ? Json(nome_do_grau(*g)) : Json());
}

Resultado<UltrasoundInput> ler_ultrasound_input(const Json& v) {
  return ler_estrutura<UltrasoundInput>(v, "UltrasoundInput", kCamposDoUltrassom);
}

UltrasoundEvaluation evaluate_ultrasound(const UltrasoundInput& e) {
  UltrasoundEvaluation a;
  // Right then left of each site, in site order.
  const std::array<std::optional<double>, 6> espessuras{
      e.pretibialRightMm,    e.pretibialLeftMm,   e.anteriorThighRightMm,
      e.anteriorThighLeftMm, e.lateralLegRightMm, e.lateralLegLeftMm};

  for (std::size_t s = 0; s < 3; ++s) {
    const UltrasoundRule& regra = ULTRASOUND_RULES[s];
    for (std::size_t lado = 0; lado < 2; ++lado) {
      // Right is 0 and left is 1, as in Side, so s = 1 with lado = 1 gives index 3, the left
      // anterior thigh.
      const auto& v = espessuras[2 * s + lado];
      if (!utilizavel(v)) continue;
      // The rule is stored by value, so each measurement carries the cut-off it was rated against.
      // A thickness equal to the cut-off counts as above it.
      a.measurements.push_back({regra.site, static_cast<Side>(lado), *v, regra,
                                *v >= regra.cutoffMm,
                                compare_with_groups(*v, ULTRASOUND_GROUPS[s])});
    }
  }

  for (std::size_t s = 0; s < 3; ++s) {
    // These point into a.measurements, which must not grow while they are in use, as an append
    // could move its elements. The first loop has finished by now, and this one adds only to
    // a.asymmetry.
    const UltrasoundMeasurement* direita = nullptr;
    const UltrasoundMeasurement* esquerda = nullptr;
    for (const auto& m : a.measurements) {
      if (m.site != ULTRASOUND_RULES[s].site) continue;
      (m.side == Side::right ? direita : esquerda) = &m;
    }
    // A site measured on one leg only keeps its measurement but gets no asymmetry entry.
    if (!direita || !esquerda) continue;
    SideComparison c = comparar_lados(direita->thicknessMm, esquerda->thicknessMm);
    // comparar_lados always fills the percentage, so it can be read without a check. With 20 mm on
    // one leg, 22 on the other gives 10 percent and is relevant, 21 gives 5 percent and is
    // noticeable, and exactly 3 percent is still withinError.
    c.level = *c.percent >= 10 ? AsymmetryLevel::relevant
              : *c.percent > 3 ? AsymmetryLevel::noticeable
                               : AsymmetryLevel::withinError;
    // Discordance is separate from the level: pretibial values of 11.5 and 12 differ by about 4
    // percent, only noticeable, yet fall on opposite sides of the 11.7 cut-off.
    a.asymmetry.push_back(
        {ULTRASOUND_RULES[s].site, c, direita->aboveCutoff != esquerda->aboveCutoff});
  }

  // When either leg is unusable the mean and difference stay empty and the flag stays false, so a
  // false flag alone does not show that the site was measured.
  if (utilizavel(e.pretibialRightMm) && utilizavel(e.pretibialLeftMm)) {
    const double r = *e.pretibialRightMm;
    const double l = *e.pretibialLeftMm;
    const double corte = ULTRASOUND_RULES[0].cutoffMm;
    a.pretibialMeanMm = (r + l) / 2;
    a.pretibialDifferenceMm = std::fabs(r - l);
    // Each leg has to reach the cut-off, not the mean: 12 and 11.5 average 11.75, over 11.7, but
    // the flag is false.
    a.pretibialAboveCutoff = r >= corte && l >= corte;
  }
  // The grade is passed on as given, even when no thickness is usable, and does not affect the
  // other results.
  a.nkvt = e.nkvt;
  return a;
}

// Lists with no entries are written as empty lists and missing summary values as null, so the
// reply has the same keys whatever was measured.
Json para_json(const UltrasoundEvaluation& a) {
  Json medidas = Json::lista();
  for (const auto& m : a.measurements) {
    Json regra = Json::objeto();
    regra.com("site", nome_do_sitio(m.rule.site))
        .com("cutoffMm", numero_ou_nulo(m.rule.cutoffMm))
        .com("sensitivity", par(m.rule.sensitivity))
        .com("specificity", par(m.rule.specificity))
        .com("auc", par(m.rule.auc));
    Json o = Json::objeto();
    o.com("site", nome_do_sitio(m.site))
        .com("side", nome_do_lado(m.side))
        .com("thicknessMm", numero_ou_nulo(m.thicknessMm))
        .com("rule", std::move(regra))
        .com("aboveCutoff", m.aboveCutoff)
        .com("groups", para_json(m.groups));
    medidas.acrescentar(std::move(o));
  }
  Json assimetrias = Json::lista();
  for (const auto& s : a.asymmetry) {
    Json o = Json::objeto();
    o.com("site", nome_do_sitio(s.site))
        .com("asymmetry", para_json(s.asymmetry))
        .com("cutoffDiscordant", s.cutoffDiscordant);
    assimetrias.acrescentar(std::move(o));
  }
  Json o = Json::objeto();
  o.com("measurements", std::move(medidas))
      .com("asymmetry", std::move(assimetrias))
      .com("pretibialMeanMm", numero_ou_nulo(a.pretibialMeanMm))
      .com("pretibialDifferenceMm", numero_ou_nulo(a.pretibialDifferenceMm))
      .com("pretibialAboveCutoff", a.pretibialAboveCutoff);
  escrever_grau_nkvt(o, a.nkvt);
  return o;
}

}  // namespace quorlane
