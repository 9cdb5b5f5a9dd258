/*
 * Estimates how much iron a patient lacks and splits it into a sequence of doses.
 * calculate_iron_plan first settles the target and the stores, then the deficit, and then fills
 * the doses one by one while a running sum decides the pause before each. The JSON functions only
 * render the finished plan, and nothing is kept between calls.
 */
#include "core/evaluations/iron.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/common/json_readers.hpp"
#include "core/common/numbers.hpp"

namespace quorlane {

namespace {

using I = IronInput;
// The order of the rows is part of the input format, since the array form gives the values by
// position.
const std::array<Campo<I>, 4> kCamposDoFerro{{
    {"weightKg", Presenca::obrigatorio, &ler_membro<&I::weightKg, ler_f64, I>},
    {"hemoglobinGdl", Presenca::obrigatorio, &ler_membro<&I::hemoglobinGdl, ler_f64, I>},
    {"targetHemoglobinGdl", Presenca::opcional,
     &ler_membro<&I::targetHemoglobinGdl, ler_opcional<ler_f64>, I>},
    {"ironStoresMg", Presenca::opcional, &ler_membro<&I::ironStoresMg, ler_opcional<ler_f64>, I>},
}};

constexpr double kMaximoPorAplicacao = 200;  // mg
constexpr double kMaximoEntrePausas = 500;   // mg
constexpr std::uint32_t kPausaCurta = 24;    // h
constexpr std::uint32_t kPausaLonga = 72;    // h
// Also absorbs rounding left by the repeated subtraction: a deficit of 400.003 mg ends after two
// doses of 200 mg.
constexpr double kResto = 0.005;             // mg: less is not worth a dose
constexpr double kAmpola = 100;              // mg
constexpr double kMinutosPorAmpola = 15;
// No patient needs 200 g of iron: a deficit this large comes from a mistyped
// value, and planning it would hold the screen for ever.
constexpr double kMaiorDeficitComPlano = 1000 * kMaximoPorAplicacao;

// Everything follows from the milligrams: 150 mg is 1.5 ampoules in 150 ml over 22.5 minutes.
IronDose dose(std::uint32_t dia, double mg, std::optional<std::uint32_t> espera) {
  return {dia, mg, mg / kAmpola, mg, kMinutosPorAmpola * mg / kAmpola, espera};
}

}  // namespace

Resultado<IronInput> ler_iron_input(const Json& v) {
  return ler_estrutura<IronInput>(v, "IronInput", kCamposDoFerro);
}

std::optional<IronPlan> calculate_iron_plan(const IronInput& e) {
  if (!utilizavel(e.weightKg) || !utilizavel(e.hemoglobinGdl)) return std::nullopt;
  const double peso = e.weightKg;
  // Weight alone decides this; it selects the default target and the default stores below.
  const bool adulto = peso >= 35;

  IronPlan p;
  p.targetHemoglobinGdl = utilizavel(e.targetHemoglobinGdl) ? *e.targetHemoglobinGdl
                          : adulto                          ? 15.0
                                                            : 13.0;
  // Zero stores is a real answer; a negative or missing one takes the default.
  const bool reserva_dada = e.ironStoresMg && (utilizavel(e.ironStoresMg) || *e.ironStoresMg == 0);
  // The default for a 20 kg patient is 300 mg.
  p.ironStoresMg = reserva_dada ? *e.ironStoresMg : adulto ? 500.0 : 15 * peso;
  // For 70 kg, haemoglobin 10 and both defaults: 70 * 5 * 2.4 + 500 = 1340 mg, planned as six
  // doses of 200 mg and one of 140 mg.
  p.deficitMg = peso * (p.targetHemoglobinGdl - e.hemoglobinGdl) * 2.4 + p.ironStoresMg;
  p.totalAmpoules = std::max(p.deficitMg / kAmpola, 0.0);

  if (p.deficitMg > kResto && p.deficitMg <= kMaiorDeficitComPlano) {
    double planejado = std::min(p.deficitMg, kMaximoPorAplicacao);
    double desde_a_pausa = planejado;
    p.doses.push_back(dose(1, planejado, std::nullopt));
    while (p.deficitMg - planejado > kResto) {
      const double mg = std::min(p.deficitMg - planejado, kMaximoPorAplicacao);
      std::uint32_t espera = kPausaCurta;
      // Tested before the dose is added, because the pause comes before it. Exactly 500 mg still
      // gets the short pause. With 1340 mg, the third, fifth and seventh doses wait 72 hours, and
      // the sum restarts at the dose itself, not at zero.
      if (desde_a_pausa + mg > kMaximoEntrePausas) {
        espera = kPausaLonga;
        desde_a_pausa = mg;
      } else {
        desde_a_pausa += mg;
      }
      planejado += mg;
      p.doses.push_back(dose(static_cast<std::uint32_t>(p.doses.size() + 1), mg, espera));
    }
  }
  return p;
}

Json para_json(const IronPlan& p) {
  Json doses = Json::lista();
  for (const auto& d : p.doses) {
    Json o = Json::objeto();
    o.com("day", d.day)
        .com("mg", numero_ou_nulo(d.mg))
        .com("ampoules", numero_ou_nulo(d.ampoules))
        .com("salineMl", numero_ou_nulo(d.salineMl))
        .com("minutes", numero_ou_nulo(d.minutes))
        .com("waitHours", valor_ou_nulo(d.waitHours));
    doses.acrescentar(std::move(o));
  }
  Json o = Json::objeto();
  o.com("targetHemoglobinGdl", numero_ou_nulo(p.targetHemoglobinGdl))
      .com("ironStoresMg", numero_ou_nulo(p.ironStoresMg))
      .com("deficitMg", numero_ou_nulo(p.deficitMg))
      .com("totalAmpoules", numero_ou_nulo(p.totalAmpoules))
      .com("doses", std::move(doses));
  return o;
}

// The dereference selects the overload above; passing p itself would call this function again
// without end.
Json para_json(const std::optional<IronPlan>& p) {
  return p ? para_json(*p) : Json();
}

}  // namespace quorlane
