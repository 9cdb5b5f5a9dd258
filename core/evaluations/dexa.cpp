/*
 * Reads fat masses from a DEXA scan, computes up to seven indices from them and rates each against
 * a study cutoff and two reference groups. evaluate_dexa first settles which masses count,
 * converting them to GE Lunar equivalents when asked; the indices, the plausibility warnings and
 * the reported values then all use that one set. Tables indexed by enumerator supply the rules,
 * groups and names, so their order is part of the logic. An index whose inputs are not usable is
 * left out rather than reported as a failure.
 */
#include "core/evaluations/dexa.hpp"

#include "core/common/json_readers.hpp"
#include "core/common/numbers.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

namespace {

constexpr std::array<std::string_view, 5> kZonas{"beyondQuorlane", "atQuorlane", "between",
                                                 "atControl", "beyondControl"};
// Also used for reading: ler_aparelho casts the position found here back to DexaDevice, so a
// misplaced string would select another device without an error.
constexpr std::array<std::string_view, 5> kAparelhos{"unknown", "geLunar", "hologicHorizonA",
                                                     "hologicOther", "other"};
// Shares its index with DEXA_RULES and DEXA_GROUPS; the three must be reordered or extended
// together.
constexpr std::array<std::string_view, kIndicesDeDexa> kIndices{"b1LegsArmsToTotal",
                                                                "b2LegsToTotal",
                                                                "b3TrunkToLegs",
                                                                "d1LegsPerBmi",
                                                                "d2GynoidPerBmi",
                                                                "d3LegTrunkIndexPerBmi",
                                                                "d4AndroidGynoidIndexPerBmi"};
constexpr std::array<std::string_view, 2> kEstudos{"zevo2022", "zerezer2015"};
constexpr std::array<std::string_view, 2> kDirecoes{"atLeast", "atMost"};
constexpr std::array<std::string_view, 12> kAvisos{
    "deviceUnknown",
    "deviceNotLunar",
    "calibrationAvailable",
    "calibrationApplied",
    "calibrationOutsideBmiRange",
    "zerezerBmiAtLeast40",
    "zerezerBmiBelow18_5",
    "zerezerRatiosNotSignificantInObesity",
    "regionalExceedsTotal",
    "segmentsBelowTotal",
    "androidExceedsTrunk",
    "gynoidExceedsTrunkAndLegs",
};

constexpr std::string_view kFonteZevo = "Zevo 2022, Tab. 2 (74 × 148, GE Lunar iDXA)";
constexpr std::string_view kFonteZerezer = "Zerezer 2015, Tab. 1, faixa por IMC (49 × 78)";

// --- Reading -----------------------------------------------------------------

using F = FatMasses;
// The member pointer is a template argument, so each field gets its own reader function, and a
// plain function pointer is enough to store it in the table.
template <auto Ponteiro>
constexpr Campo<F> massa(std::string_view chave) {
  return {chave, Presenca::opcional, &ler_membro<Ponteiro, ler_opcional<ler_f64>, F>};
}
const std::array<Campo<F>, 6> kCamposDasMassas{{
    massa<&F::totalG>("totalG"),
    massa<&F::legsG>("legsG"),
    massa<&F::armsG>("armsG"),
    massa<&F::trunkG>("trunkG"),
    massa<&F::androidG>("androidG"),
    massa<&F::gynoidG>("gynoidG"),
}};

// Every member of the input has a default that null also selects.
[[nodiscard]] Resultado<FatMasses> ler_massas_ou_nenhuma(const Json& v) {
  // A null block yields masses that are all empty: no index can then be computed, but reading
  // succeeds.
  if (v.nulo()) return FatMasses{};
  return ler_fat_masses(v);
}

[[nodiscard]] Resultado<DexaDevice> ler_aparelho(const Json& v) {
  // A null device is accepted as unknown, which later leads to a warning rather than a reading
  // error.
  if (v.nulo()) return DexaDevice::unknown;
  std::size_t k = 0;
  QL_TENTAR(k, ler_variante(v, "DexaDevice", kAparelhos));
  return static_cast<DexaDevice>(k);
}

[[nodiscard]] Resultado<bool> ler_booleano_ou_falso(const Json& v) {
  if (v.nulo()) return false;
  return ler_booleano(v);
}

using D = DexaInput;
const std::array<Campo<D>, 4> kCamposDaEntrada{{
    {"bmi", Presenca::padrao, &ler_membro<&D::bmi, ler_opcional<ler_f64>, D>},
    {"fat", Presenca::padrao, &ler_membro<&D::fat, ler_massas_ou_nenhuma, D>},
    {"device", Presenca::padrao, &ler_membro<&D::device, ler_aparelho, D>},
    {"calibrateToLunar", Presenca::padrao,
     &ler_membro<&D::calibrateToLunar, ler_booleano_ou_falso, D>},
}};

// --- Evaluation --------------------------------------------------------------

// GE Lunar equivalent of a Hologic Horizon A mass: value × factor + offset.
struct Conversao {
  // Names the mass this row converts, so converter_para_lunar can read and write the same member.
  // The factor has no unit; the offset is in grams.
  std::optional<double> FatMasses::*massa;
  double fator;
  double deslocamento;
};
// A total of 30000 g becomes 30000 × 1.147 - 2839.7 = 31570.3 g. Each region has its own line, so
// converted regions need not add up to the converted total.
constexpr std::array<Conversao, 6> kConversoes{{
    {&FatMasses::totalG, 1.147, -2839.7},
    {&FatMasses::legsG, 1.026, -724.8},
    {&FatMasses::armsG, 0.945, -68},
    {&FatMasses::trunkG, 1.234, -1044.9},
    {&FatMasses::androidG, 1.157, -334.9},
    {&FatMasses::gynoidG, 1.11, -827},
}};

FatMasses converter_para_lunar(const FatMasses& m) {
  FatMasses saida;
  for (const auto& c : kConversoes) {
    const auto& v = m.*(c.massa);
    // An unusable mass stays empty in the output; it is not replaced by the unconverted value,
    // which would mix two scales.
    if (!utilizavel(v)) continue;
    const double convertido = *v * c.fator + c.deslocamento;
    // The negative offsets can push a small mass to zero or below: 700 g of legs gives 718.2 -
    // 724.8 = -6.6. Such a result is dropped, and the indices that need it are skipped.
    if (convertido > 0) saida.*(c.massa) = convertido;
  }
  return saida;
}

// The index value when every value it needs counts.
std::optional<double> calcular_indice(DexaIndex i, const FatMasses& m,
                                      const std::optional<double>& imc) {
  // Takes pointers so that the masses and the BMI can be checked in one list without copying the
  // optionals. It must run before the dereferences in each case.
  const auto todos = [](std::initializer_list<const std::optional<double>*> vs) {
    for (const auto* v : vs)
      if (!utilizavel(*v)) return false;
    return true;
  };
  switch (i) {
    case DexaIndex::b1LegsArmsToTotal:
      if (!todos({&m.legsG, &m.armsG, &m.totalG})) return std::nullopt;
      return (*m.legsG + *m.armsG) / *m.totalG;
    case DexaIndex::b2LegsToTotal:
      if (!todos({&m.legsG, &m.totalG})) return std::nullopt;
      return *m.legsG / *m.totalG;
    case DexaIndex::b3TrunkToLegs:
      if (!todos({&m.trunkG, &m.legsG})) return std::nullopt;
      return *m.trunkG / *m.legsG;
    case DexaIndex::d1LegsPerBmi:
      if (!todos({&m.legsG, &imc})) return std::nullopt;
      // The masses are in grams and the cutoffs in kilograms per BMI unit, hence the 1000. With
      // 12000 g of legs and a BMI of 25 the index is 12 / 25 = 0.48, above the cutoff of 0.4637.
      return (*m.legsG / 1000) / *imc;
    case DexaIndex::d2GynoidPerBmi:
      if (!todos({&m.gynoidG, &imc})) return std::nullopt;
      return (*m.gynoidG / 1000) / *imc;
    case DexaIndex::d3LegTrunkIndexPerBmi:
      if (!todos({&m.legsG, &m.trunkG, &imc})) return std::nullopt;
      // Grams cancel out in the quotient, so no conversion is needed here. Equal leg and trunk
      // masses at a BMI of 25 give 1 / 25 = 0.04.
      return (*m.legsG / *m.trunkG) / *imc;
    case DexaIndex::d4AndroidGynoidIndexPerBmi:
      if (!todos({&m.androidG, &m.gynoidG, &imc})) return std::nullopt;
      return (*m.androidG / *m.gynoidG) / *imc;
  }
  // Each case above returns, so this is reached only by a value outside the listed indices.
  return std::nullopt;
}

Json banda(const Band& b) {
  Json o = Json::objeto();
  o.com("low", numero_ou_nulo(b.low)).com("high", numero_ou_nulo(b.high));
  return o;
}

}  // namespace

// rate_dexa_index picks a rule by position, not by searching for its index, so each row must sit
// at the numeric value of its DexaIndex. The two ratios with trunk or android fat on top use
// atMost, since there the lower values suggest the condition.
const std::array<DexaRule, kIndicesDeDexa> DEXA_RULES{{
    {DexaIndex::b1LegsArmsToTotal, DexaStudy::zevo2022, CutoffDirection::atLeast, 0.505, 0.87, 0.80,
     0.91},
    {DexaIndex::b2LegsToTotal, DexaStudy::zevo2022, CutoffDirection::atLeast, 0.383, 0.95, 0.73,
     0.90},
    {DexaIndex::b3TrunkToLegs, DexaStudy::zevo2022, CutoffDirection::atMost, 1.276, 0.71, 0.93,
     0.88},
    {DexaIndex::d1LegsPerBmi, DexaStudy::zerezer2015, CutoffDirection::atLeast, 0.4637, 0.87, 0.68,
     0.82},
    {DexaIndex::d2GynoidPerBmi, DexaStudy::zerezer2015, CutoffDirection::atLeast, 0.2301, 0.67,
     0.78, 0.77},
    {DexaIndex::d3LegTrunkIndexPerBmi, DexaStudy::zerezer2015, CutoffDirection::atLeast, 0.035,
     0.54, 0.83, 0.71},
    {DexaIndex::d4AndroidGynoidIndexPerBmi, DexaStudy::zerezer2015, CutoffDirection::atMost, 0.0133,
     0.62, 0.73, 0.70},
}};

// Same positions as DEXA_RULES. Where low equals high the reference is a single point, and a value
// is "at" it only when exactly equal; the other rows are real bands, which may overlap, as in
// 0.027 to 0.058 and 0.022 to 0.038.
const std::array<GroupReference, kIndicesDeDexa> DEXA_GROUPS{{
    {{0.556, 0.556}, {0.462, 0.462}, kFonteZevo},
    {{0.451, 0.451}, {0.354, 0.354}, kFonteZevo},
    {{0.96, 0.96}, {1.502, 1.502}, kFonteZevo},
    {{0.53, 0.60}, {0.37, 0.45}, kFonteZerezer},
    {{0.24, 0.26}, {0.19, 0.22}, kFonteZerezer},
    {{0.027, 0.058}, {0.022, 0.038}, kFonteZerezer},
    {{0.011, 0.014}, {0.015, 0.017}, kFonteZerezer},
}};

std::string_view nome_da_zona(Zone z) {
  return kZonas[static_cast<std::size_t>(z)];
}
std::string_view nome_do_indice(DexaIndex i) {
  return kIndices[static_cast<std::size_t>(i)];
}
std::string_view nome_do_estudo(DexaStudy s) {
  return kEstudos[static_cast<std::size_t>(s)];
}
std::string_view nome_da_direcao(CutoffDirection d) {
  return kDirecoes[static_cast<std::size_t>(d)];
}
std::string_view nome_do_aviso(DexaWarning w) {
  return kAvisos[static_cast<std::size_t>(w)];
}

GroupComparison compare_with_groups(double v, const GroupReference& g) {
  const Band& q = g.quorlane;
  const Band& c = g.control;
  GroupComparison saida{g, Zone::between, false};
  // Stays 0 when the value lies inside the quorlane band; otherwise it becomes the distance to the
  // nearest edge.
  double ate_quorlane = 0;
  // Tested before the control band, so a value in the overlap of both is reported as atQuorlane.
  if (q.low <= v && v <= q.high) {
    saida.zone = Zone::atQuorlane;
  } else {
    // The midpoints tell which group has the higher values, and so which side counts as beyond
    // each of them. Without this, indices where the quorlane group lies lower would get their
    // zones mirrored.
    const bool quorlane_acima = (q.low + q.high) / 2 > (c.low + c.high) / 2;
    if (c.low <= v && v <= c.high)
      saida.zone = Zone::atControl;
    else if (quorlane_acima ? v > q.high : v < q.low)
      saida.zone = Zone::beyondQuorlane;
    else if (quorlane_acima ? v < c.low : v > c.high)
      saida.zone = Zone::beyondControl;
    else
      saida.zone = Zone::between;
    // The value is known to be outside the band here, so not being below low means being above
    // high.
    ate_quorlane = v < q.low ? q.low - v : v - q.high;
  }
  const double ate_controle =
      (c.low <= v && v <= c.high) ? 0 : (v < c.low ? c.low - v : v - c.high);
  // A tie goes to quorlane, including a value inside both bands, where both distances are 0. With
  // quorlane at 0.45 and control at 0.35, a value of 0.41 lies between them at distances of 0.04
  // and 0.06, so it is closer to quorlane.
  saida.closerToQuorlane = ate_quorlane <= ate_controle;
  return saida;
}

Json para_json(const GroupComparison& g) {
  Json referencia = Json::objeto();
  referencia.com("quorlane", banda(g.reference.quorlane))
      .com("control", banda(g.reference.control))
      .com("source", g.reference.source);
  Json o = Json::objeto();
  o.com("reference", std::move(referencia))
      .com("zone", nome_da_zona(g.zone))
      .com("closerToQuorlane", g.closerToQuorlane);
  return o;
}

Resultado<DexaInput> ler_dexa_input(const Json& v) {
  return ler_estrutura<DexaInput>(v, "DexaInput", kCamposDaEntrada);
}

Resultado<FatMasses> ler_fat_masses(const Json& v) {
  return ler_estrutura<FatMasses>(v, "FatMasses", kCamposDasMassas);
}

// Adds one member to an object the caller already has. All six keys are written, with null for a
// mass that is absent.
void escrever_massas_de_gordura(Json& objeto, std::string_view nome, const FatMasses& f) {
  Json o = Json::objeto();
  o.com("totalG", numero_ou_nulo(f.totalG))
      .com("legsG", numero_ou_nulo(f.legsG))
      .com("armsG", numero_ou_nulo(f.armsG))
      .com("trunkG", numero_ou_nulo(f.trunkG))
      .com("androidG", numero_ou_nulo(f.androidG))
      .com("gynoidG", numero_ou_nulo(f.gynoidG));
  objeto.com(std::string(nome), std::move(o));
}

DexaRating rate_dexa_index(DexaIndex indice, double valor) {
  const auto k = static_cast<std::size_t>(indice);
  const DexaRule& regra = DEXA_RULES[k];
  DexaRating r;
  r.rule = regra;
  r.value = valor;
  // The cutoff itself counts as suggestive in both directions: 0.383 for b2LegsToTotal and 1.276
  // for b3TrunkToLegs both give true.
  r.suggestsQuorlane =
      regra.direction == CutoffDirection::atLeast ? valor >= regra.cutoff : valor <= regra.cutoff;
  r.groups = compare_with_groups(valor, DEXA_GROUPS[k]);
  return r;
}

DexaEvaluation evaluate_dexa(const DexaInput& e) {
  DexaEvaluation a;
  // Needs both the matching device and the request; for another device the request has no effect.
  a.calibrationApplied = e.device == DexaDevice::hologicHorizonA && e.calibrateToLunar;
  // From here on m, not e.fat, is the set of masses to use; mixing the two would compare converted
  // with unconverted values.
  const FatMasses m = a.calibrationApplied ? converter_para_lunar(e.fat) : e.fat;
  const bool imc_conta = utilizavel(e.bmi);

  bool algum_zerezer = false;
  bool d3_ou_d4 = false;
  for (std::size_t k = 0; k < kIndicesDeDexa; ++k) {
    const auto indice = static_cast<DexaIndex>(k);
    const auto valor = calcular_indice(indice, m, e.bmi);
    // A skipped index leaves no gap, so a position in a.indices is not a DexaIndex; the rule
    // stored with each rating identifies it.
    if (!valor) continue;
    a.indices.push_back(rate_dexa_index(indice, *valor));
    // Set only for indices that were really computed, so the study warnings below do not appear
    // for a study that contributed nothing.
    algum_zerezer |= DEXA_RULES[k].study == DexaStudy::zerezer2015;
    d3_ou_d4 |= indice == DexaIndex::d3LegTrunkIndexPerBmi ||
                indice == DexaIndex::d4AndroidGynoidIndexPerBmi;
  }

  auto avisar = [&](DexaWarning w) { a.warnings.push_back(w); };
  // With no index there is nothing the choice of device could distort, so the device warnings are
  // left out.
  if (!a.indices.empty()) {
    switch (e.device) {
      case DexaDevice::unknown:
        avisar(DexaWarning::deviceUnknown);
        break;
      // The reference device, so nothing to warn about.
      case DexaDevice::geLunar:
        break;
      case DexaDevice::hologicHorizonA:
        if (a.calibrationApplied) {
          avisar(DexaWarning::calibrationApplied);
          // The conversion equations were fitted on a body-mass index of 15 to 37.
          if (imc_conta && (*e.bmi < 15 || *e.bmi > 37))
            avisar(DexaWarning::calibrationOutsideBmiRange);
        } else {
          // The device can be converted but that was not requested; the masses are used as they
          // came.
          avisar(DexaWarning::calibrationAvailable);
        }
        break;
      case DexaDevice::hologicOther:
      case DexaDevice::other:
        avisar(DexaWarning::deviceNotLunar);
        break;
    }
  }

  if (algum_zerezer && imc_conta) {
    // These two exclude each other, but the ratio warning below is independent: a BMI of 42 with
    // d3 or d4 computed raises both the first one and that.
    if (*e.bmi >= 40)
      avisar(DexaWarning::zerezerBmiAtLeast40);
    else if (*e.bmi < 18.5)
      avisar(DexaWarning::zerezerBmiBelow18_5);
    if (d3_ou_d4 && *e.bmi >= 30) avisar(DexaWarning::zerezerRatiosNotSignificantInObesity);
  }

  if (utilizavel(m.legsG) && utilizavel(m.armsG) && utilizavel(m.totalG)) {
    // Legs and arms are required, the trunk is added when usable. For a total of 30000 g the sum
    // may reach 30600 g, a tolerance of 2 %, and with the trunk it should not fall below 18000 g.
    // The lower test is skipped without the trunk, because limbs alone may well hold less than
    // that.
    double soma = *m.legsG + *m.armsG;
    if (utilizavel(m.trunkG)) soma += *m.trunkG;
    if (soma > 1.02 * *m.totalG)
      avisar(DexaWarning::regionalExceedsTotal);
    else if (utilizavel(m.trunkG) && soma < 0.6 * *m.totalG)
      avisar(DexaWarning::segmentsBelowTotal);
  }
  // The android region is checked against the trunk with the same 2 % tolerance: 10300 g against
  // 10000 g raises the warning, 10200 g does not.
  if (utilizavel(m.androidG) && utilizavel(m.trunkG) && *m.androidG > 1.02 * *m.trunkG)
    avisar(DexaWarning::androidExceedsTrunk);
  if (utilizavel(m.gynoidG) && utilizavel(m.trunkG) && utilizavel(m.legsG) &&
      *m.gynoidG > 1.02 * (*m.legsG + *m.trunkG))
    avisar(DexaWarning::gynoidExceedsTrunkAndLegs);

  // Returned so that a reader can see the masses behind the indices, including those the
  // conversion dropped, which show as null.
  a.valuesUsed = m;
  return a;
}

Json para_json(const DexaEvaluation& a) {
  Json indices = Json::lista();
  for (const auto& r : a.indices) {
    Json regra = Json::objeto();
    // The rule is written out with every rating, so the reply can be read without a separate copy
    // of the table.
    regra.com("id", nome_do_indice(r.rule.index))
        .com("study", nome_do_estudo(r.rule.study))
        .com("cutoff", numero_ou_nulo(r.rule.cutoff))
        .com("direction", nome_da_direcao(r.rule.direction))
        .com("sensitivity", numero_ou_nulo(r.rule.sensitivity))
        .com("specificity", numero_ou_nulo(r.rule.specificity))
        .com("auc", numero_ou_nulo(r.rule.auc));
    Json o = Json::objeto();
    o.com("rule", std::move(regra))
        .com("value", numero_ou_nulo(r.value))
        .com("suggestsQuorlane", r.suggestsQuorlane)
        .com("groups", r.groups ? para_json(*r.groups) : Json());
    indices.acrescentar(std::move(o));
  }
  Json avisos = Json::lista();
  for (auto w : a.warnings) avisos.acrescentar(nome_do_aviso(w));
  Json o = Json::objeto();
  o.com("indices", std::move(indices))
      .com("warnings", std::move(avisos));
  // The helper adds its member in place, so valuesUsed lands between warnings and
  // calibrationApplied.
  escrever_massas_de_gordura(o, "valuesUsed", a.valuesUsed);
  o.com("calibrationApplied", a.calibrationApplied);
  return o;
}

}  // namespace quorlane
