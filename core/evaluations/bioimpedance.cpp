/*
 * Turns one weighing into a full evaluation and then into JSON. evaluate_bioimpedance fills the
 * result block by block, and the order matters: the BMI feeds the Deurenberg estimate and the
 * volume references, the advice sets the direction of the energy targets, and the segment values
 * supply the fat ratios. The helpers in the unnamed namespace look up references by sex, age or
 * weight, or do the arithmetic of a segment, and share no mutable state. An optional block stays
 * empty when its inputs are absent, and para_json then writes null for it.
 */
#include "core/evaluations/bioimpedance.hpp"

#include <array>
#include <cmath>

#include "core/common/numbers.hpp"

namespace quorlane {

namespace {

// Indexed by the numeric value of FatCategory, so the strings must stay in the order of the
// enumerators. operator[] does no bounds check, so a new enumerator needs its string here too.
constexpr std::array<std::string_view, 6> kCategoriasDeGordura{
    "belowEssential", "essential", "athlete", "fitness", "average", "obesity"};
// Same rule as the table above, for WaterStatus.
constexpr std::array<std::string_view, 3> kEstadosDaAgua{"below", "within", "above"};

using Avaliacao = BioimpedanceEvaluation;

// An empty optional, NaN and an infinity all count as no value. Zero and negative numbers pass, so
// a caller that cares about the sign has to test it as well.
bool finito(const std::optional<double>& v) {
  return v && std::isfinite(*v);
}

// Ranges read "a to b" (both ends in) for essential, then "above a to b".
FatCategory categoria_de_gordura(Sex sexo, double gordura) {
  // essencial_de is the lowest value still classed as essential; the other four are inclusive
  // upper bounds, in rising order.
  struct Limites {
    double essencial_de, essencial_ate, atleta, forma, media;
  };
  const Limites l = sexo == Sex::male ? Limites{2, 5, 13, 17, 25} : Limites{10, 13, 20, 24, 31};
  // The tests must run upwards, because each one relies on the lower classes having been ruled
  // out. For a man 5 is still essential, 5.1 is athlete, 13 is still athlete and 25.1 is obesity.
  if (gordura < l.essencial_de) return FatCategory::belowEssential;
  if (gordura <= l.essencial_ate) return FatCategory::essential;
  if (gordura <= l.atleta) return FatCategory::athlete;
  if (gordura <= l.forma) return FatCategory::fitness;
  if (gordura <= l.media) return FatCategory::average;
  return FatCategory::obesity;
}

// Jackson & Pollock reference body fat by age band (up to 20, then bands of
// five years open below, above 50).
double gordura_de_referencia(Sex sexo, double idade) {
  // Eight values for seven bounds: the last one serves the ages above the last bound.
  constexpr std::array<double, 8> kHomem{8.5, 10.5, 12.7, 13.7, 15.3, 16.4, 18.9, 20.9};
  constexpr std::array<double, 8> kMulher{17.7, 18.4, 19.3, 21.5, 22.2, 22.9, 25.2, 26.3};
  constexpr std::array<double, 7> kAte{20, 25, 30, 35, 40, 45, 50};
  // Stops at the first bound that is not exceeded. Age 25 passes 20 but not 25, so the band is 1
  // (10.5 for a man, 18.4 for a woman); age 51 passes all seven and ends at 7. The size test comes
  // first so that kAte is not read past its end.
  std::size_t faixa = 0;
  while (faixa < kAte.size() && idade > kAte[faixa]) ++faixa;
  return sexo == Sex::male ? kHomem[faixa] : kMulher[faixa];
}

double osso_de_referencia(Sex sexo, double peso) {
  // A weight equal to a bound belongs to the heavier band: a man of 65 kg gets 3.29 and a woman of
  // 75 kg gets 2.95.
  if (sexo == Sex::male) return peso < 65 ? 2.65 : peso < 95 ? 3.29 : 3.69;
  return peso < 50 ? 1.95 : peso < 75 ? 2.4 : 2.95;
}

// Used for both fat percentages and muscle kilograms, so it does nothing that depends on the unit.
// A mean needs both sides; one side alone leaves it empty instead of standing in for the pair. The
// total is passed through as measured, not summed from the segments.
Avaliacao::SegmentValues segmentos(std::optional<double> bracoEsq, std::optional<double> bracoDir,
                                   std::optional<double> pernaEsq, std::optional<double> pernaDir,
                                   std::optional<double> tronco, std::optional<double> total) {
  Avaliacao::SegmentValues s;
  s.armLeft = bracoEsq;
  s.armRight = bracoDir;
  if (bracoEsq && bracoDir) s.armsMean = (*bracoEsq + *bracoDir) / 2;
  s.legLeft = pernaEsq;
  s.legRight = pernaDir;
  if (pernaEsq && pernaDir) s.legsMean = (*pernaEsq + *pernaDir) / 2;
  s.trunk = tronco;
  s.total = total;
  return s;
}

// Fat mass (kg) and volume (cm³) of one segment from its muscle mass and fat
// percentage, with densities 1.06 g/mL (muscle) and 0.9196 g/mL (fat).
struct VolumeDoSegmento {
  // Kept beside the volume because the trunk-to-legs fat ratio compares masses, not volumes.
  double gorduraKg = 0;
  double cm3 = 0;
};

std::optional<VolumeDoSegmento> volume_do_segmento(const std::optional<double>& musculo,
                                                   const std::optional<double>& gordura) {
  // Written as a negated range test so that a NaN percentage is turned away too. 100 must stay out
  // because the fat mass is divided by 100 - f.
  if (!utilizavel(musculo) || !gordura || !(*gordura > 0 && *gordura < 100)) return std::nullopt;
  const double m = *musculo;
  const double f = *gordura;
  // Muscle is taken as the remaining 100 - f percent of the segment, which gives the fat by
  // proportion. With 7 kg of muscle and 30 % fat, the fat is 7 × 30 / 70 = 3 kg, and the volume is
  // 7000 / 1.06 + 3000 / 0.9196, about 9866 cm³.
  const double massa_gorda = m * f / (100 - f);
  return VolumeDoSegmento{massa_gorda, m * 1000 / 1.06 + massa_gorda * 1000 / 0.9196};
}

std::optional<Avaliacao::Volumes> volumes(const Measurement& p, BmiCategory categoria, double bmi) {
  const auto pernaDir = volume_do_segmento(p.legRightMuscleKg, p.legRightFatPercent);
  const auto pernaEsq = volume_do_segmento(p.legLeftMuscleKg, p.legLeftFatPercent);
  const auto tronco = volume_do_segmento(p.trunkMuscleKg, p.trunkFatPercent);
  const auto bracoDir = volume_do_segmento(p.armRightMuscleKg, p.armRightFatPercent);
  const auto bracoEsq = volume_do_segmento(p.armLeftMuscleKg, p.armLeftFatPercent);
  // The lowest reference follows the class, the higher ones the BMI number, so the caller must
  // pass a category and a value that belong together.
  const bool imc_baixo = categoria == BmiCategory::underweight;

  Avaliacao::Volumes v;
  if (pernaDir) v.legRight = pernaDir->cm3;
  if (pernaEsq) v.legLeft = pernaEsq->cm3;
  // One computed leg is enough; the absent one adds 0. With neither leg the sum stays empty, which
  // also switches off the volume ratio below.
  if (pernaDir || pernaEsq) {
    v.legs = (pernaDir ? pernaDir->cm3 : 0.0) + (pernaEsq ? pernaEsq->cm3 : 0.0);
  }
  if (bracoDir) v.armRight = bracoDir->cm3;
  if (bracoEsq) v.armLeft = bracoEsq->cm3;
  if (tronco) v.trunk = tronco->cm3;

  if (tronco && v.legs && *v.legs > 0) {
    // The reference is 1.4 for underweight, 1.46 below a BMI of 25 and 1.57 from 25 up. A trunk of
    // 20000 cm³ over legs of 16000 cm³ gives the value 1.25.
    v.trunkToLegsVolume = {tronco->cm3 / *v.legs, imc_baixo ? 1.4 : bmi < 25 ? 1.46 : 1.57};
  }
  const double gordura_das_pernas =
      (pernaDir ? pernaDir->gorduraKg : 0.0) + (pernaEsq ? pernaEsq->gorduraKg : 0.0);
  // The sum is 0 when neither leg could be computed, so this test also prevents a division by
  // zero.
  if (tronco && gordura_das_pernas > 0) {
    // This reference has one more step than the volume one: a BMI of 27 gives 1.61 and a BMI of 32
    // gives 1.63.
    v.trunkToLegsFatMass = {tronco->gorduraKg / gordura_das_pernas, imc_baixo  ? 1.04
                                                                    : bmi < 25 ? 1.3
                                                                    : bmi < 30 ? 1.61
                                                                               : 1.63};
  }
  // With no segment computed the whole block is dropped, so the reply carries a single null
  // instead of an object full of nulls.
  if (!v.legRight && !v.legLeft && !v.legs && !v.armRight && !v.armLeft && !v.trunk &&
      !v.trunkToLegsVolume && !v.trunkToLegsFatMass)
    return std::nullopt;
  return v;
}

Json segmentos_json(const Avaliacao::SegmentValues& s) {
  Json o = Json::objeto();
  o.com("armLeft", numero_ou_nulo(s.armLeft))
      .com("armRight", numero_ou_nulo(s.armRight))
      .com("armsMean", numero_ou_nulo(s.armsMean))
      .com("legLeft", numero_ou_nulo(s.legLeft))
      .com("legRight", numero_ou_nulo(s.legRight))
      .com("legsMean", numero_ou_nulo(s.legsMean))
      .com("trunk", numero_ou_nulo(s.trunk))
      .com("total", numero_ou_nulo(s.total));
  return o;
}

Json razao_json(const std::optional<Avaliacao::RatioWithReference>& r) {
  // A default Json stands for null, so the key remains in the reply even without a ratio.
  if (!r) return Json();
  Json o = Json::objeto();
  o.com("value", numero_ou_nulo(r->value)).com("reference", numero_ou_nulo(r->reference));
  return o;
}

}  // namespace

std::string_view nome_da_categoria_de_gordura(FatCategory c) {
  return kCategoriasDeGordura[static_cast<std::size_t>(c)];
}
std::string_view nome_do_estado_da_agua(WaterStatus s) {
  return kEstadosDaAgua[static_cast<std::size_t>(s)];
}

BioimpedanceEvaluation evaluate_bioimpedance(const Measurement& p) {
  Avaliacao a;
  a.measurement = p;
  const double w = p.weightKg;
  const double h = p.heightCm;
  const double idade = p.ageYears;
  const bool homem = p.sex == Sex::male;
  // Gates the reference weight, the advice, the fat class and the reference body fat. Age 18
  // itself counts as adult.
  const bool adulto = idade >= 18;
  const bool peso_e_altura = utilizavel(w) && utilizavel(h);
  const double h2 = altura_ao_quadrado(h);

  // BMI: the scale's own value when it gave one, unchecked.
  if (p.bmi) {
    a.bmi.value = *p.bmi;
  } else {
    // 0 means not computed here, and bmi_category then yields underweight. Read the category
    // together with the value.
    a.bmi.value = peso_e_altura ? w / h2 : 0.0;
  }
  a.bmi.computed = !p.bmi.has_value();
  a.bmi.category = bmi_category(a.bmi.value);
  // Not simply the opposite of adulto: a NaN age makes both false.
  a.minor = idade < 18;

  // Reference weight and advice; the advice follows the recomputed BMI, not
  // the scale's.
  if (adulto && peso_e_altura) {
    // At 170 cm the reference is 22 × 2.89 = 63.58 kg. A weight of 80 kg gives a difference of
    // +16.42 and a BMI of 27.7, hence the advice to lose; a negative difference means below the
    // reference.
    a.weight.referenceKg = lemmens_kg(h);
    a.weight.differenceKg = w - a.weight.referenceKg;
    a.weight.advice = weight_advice(w / h2);
  }
  if (utilizavel(p.dailyEnergyKcal)) {
    const double e = *p.dailyEnergyKcal;
    // Must follow the advice step above. Where that step was skipped, as for minors, the advice is
    // still the default maintain, and both targets equal the present energy.
    const double direcao = a.weight.advice == WeightAdvice::lose   ? -1.0
                           : a.weight.advice == WeightAdvice::gain ? 1.0
                                                                   : 0.0;
    // With 2000 kcal and the advice to lose, the targets are 1445 and 889 kcal; with gain they are
    // 2555 and 3111.
    a.weight.energy = Avaliacao::Energy{e + 555 * direcao, e + 1111 * direcao};
  }
  a.weight.kg = w;
  // One pound is exactly 0.45359237 kg, so 70 kg gives about 154.3 lb.
  a.weight.pounds = w / 0.45359237;
  // These two need height and sex but neither weight nor age, so they are filled for minors as
  // well.
  if (utilizavel(h)) {
    a.weight.devineKg = devine_kg(p.sex, h);
    a.weight.robinsonKg = robinson_kg(p.sex, h);
  }

  // Body fat.
  const auto& gordura = p.bodyFatPercent;
  const bool gordura_valida = finito(gordura) && *gordura >= 0;
  // The percentage is stored as received, even when it fails the check above; the mass and the
  // class derived from it then stay empty.
  a.bodyFat.percent = gordura;
  if (gordura_valida && utilizavel(w)) a.bodyFat.massKg = w * *gordura / 100;
  if (adulto && gordura_valida) a.bodyFat.category = categoria_de_gordura(p.sex, *gordura);
  // An estimate from BMI, age and sex that does not use the measured fat. A man of 30 with a BMI
  // of 25 gets 30 + 6.9 - 10.8 - 5.4 = 20.7 %; a woman gets 31.5 %.
  if (utilizavel(a.bmi.value) && std::isfinite(idade) && idade >= 0) {
    a.bodyFat.deurenbergPercent = 1.2 * a.bmi.value + 0.23 * idade - 10.8 * (homem ? 1 : 0) - 5.4;
  }
  // adulto already rules out NaN, but an infinite age would pass it; isfinite stops that.
  if (adulto && std::isfinite(idade)) {
    a.bodyFat.referencePercent = gordura_de_referencia(p.sex, idade);
    if (utilizavel(w)) a.bodyFat.referenceMassKg = w * *a.bodyFat.referencePercent / 100;
  }

  // Dietary fat: share of the energy by age, saturated fat at most 10 %
  // (ideally 7 %), 9 kcal per gram.
  if (p.dailyEnergyKcal) {
    const double e = *p.dailyEnergyKcal;
    // The bounds are inclusive, so age 3 still gets 30 to 40 % and age 18 still gets the 25 %
    // floor, although it counts as adult elsewhere. At age 30 with 2000 kcal the range is 400 to
    // 700 kcal, with saturated fat at most 200 kcal (22.2 g) and ideally 140 kcal (15.6 g).
    const double baixa = idade <= 3 ? 0.30 : idade <= 18 ? 0.25 : 0.20;
    const double alta = idade <= 3 ? 0.40 : 0.35;
    a.fatIntake = Avaliacao::FatIntake{baixa * 100, alta * 100,   baixa * e,   alta * e,
                                       0.10 * e,    0.10 * e / 9, 0.07 * e / 9};
  }

  // The six arguments share one type, so a swapped pair would still compile. The order is left
  // before right, arms, legs, trunk, then the whole body.
  a.segments.fat = segmentos(p.armLeftFatPercent, p.armRightFatPercent, p.legLeftFatPercent,
                             p.legRightFatPercent, p.trunkFatPercent, p.bodyFatPercent);
  a.segments.muscle = segmentos(p.armLeftMuscleKg, p.armRightMuscleKg, p.legLeftMuscleKg,
                                p.legRightMuscleKg, p.trunkMuscleKg, p.muscleKg);

  if (p.boneKg) a.bone = Avaliacao::Bone{*p.boneKg, osso_de_referencia(p.sex, w)};

  if (p.bodyWaterPercent) {
    Avaliacao::BodyWater agua;
    agua.value = *p.bodyWaterPercent;
    agua.low = homem ? 50 : 45;
    agua.high = homem ? 65 : 60;
    // Both ends count as within: a man at exactly 50 or 65 is inside the range.
    agua.status = agua.value < agua.low    ? WaterStatus::below
                  : agua.value > agua.high ? WaterStatus::above
                                           : WaterStatus::within;
    a.bodyWater = agua;
  }

  if (p.visceralFatRating) {
    // A rating of 12 is still healthy; excess begins above it.
    a.visceralFat = Avaliacao::VisceralFat{*p.visceralFatRating, 12, *p.visceralFatRating > 12};
  }

  if (p.metabolicAgeYears) {
    const double m = *p.metabolicAgeYears;
    // The difference is positive when the metabolic age is the higher one: 45 at a real age of 40
    // gives +5 and shouldImprove. Equal ages give 0 and false.
    a.metabolicAge = Avaliacao::MetabolicAge{m, m - idade, m > idade};
  }

  // Fat distribution: legs against trunk, against trunk and arms, and arms.
  const auto& f = a.segments.fat;
  // Having both legs and both arms guarantees that segmentos set legsMean and armsMean, which are
  // dereferenced below.
  if (f.armLeft && f.armRight && f.legLeft && f.legRight && utilizavel(f.trunk)) {
    // A plain mean of three percentages, not weighted by mass. With arms at 30, trunk at 24 and
    // legs at 42, t is 28 and the ratios are 42 / 24 = 1.75, 42 / 28 = 1.5 and 42 / 30 = 1.4.
    const double t = (*f.armLeft + *f.trunk + *f.armRight) / 3;
    if (utilizavel(t) && utilizavel(f.armsMean)) {
      a.ratios =
          Avaliacao::Ratios{*f.legsMean / *f.trunk, *f.legsMean / t, *f.legsMean / *f.armsMean};
    }
  }

  // Reads the BMI set at the top, so the scale's own value, when given, also picks the volume
  // references.
  a.volumes = volumes(p, a.bmi.category, a.bmi.value);
  return a;
}

// Builds the nested objects first and moves them into the reply at the end. The locals for
// optional blocks start as a default Json and become objects only when the block is present.
Json para_json(const BioimpedanceEvaluation& a) {
  Json bmi = Json::objeto();
  bmi.com("value", numero_ou_nulo(a.bmi.value))
      .com("category", nome_da_categoria_de_imc(a.bmi.category))
      .com("computed", a.bmi.computed);

  Json energia;
  if (a.weight.energy) {
    energia = Json::objeto();
    energia.com("halfKgPerWeek", numero_ou_nulo(a.weight.energy->halfKgPerWeek))
        .com("oneKgPerWeek", numero_ou_nulo(a.weight.energy->oneKgPerWeek));
  }
  Json peso = Json::objeto();
  peso.com("kg", numero_ou_nulo(a.weight.kg))
      .com("pounds", numero_ou_nulo(a.weight.pounds))
      .com("referenceKg", numero_ou_nulo(a.weight.referenceKg))
      .com("differenceKg", numero_ou_nulo(a.weight.differenceKg))
      .com("advice", nome_do_conselho(a.weight.advice))
      .com("devineKg", numero_ou_nulo(a.weight.devineKg))
      .com("robinsonKg", numero_ou_nulo(a.weight.robinsonKg))
      .com("energy", std::move(energia));

  const auto& g = a.bodyFat;
  Json gordura = Json::objeto();
  gordura.com("percent", numero_ou_nulo(g.percent))
      .com("massKg", numero_ou_nulo(g.massKg))
      .com("category", g.category ? Json(nome_da_categoria_de_gordura(*g.category)) : Json())
      .com("deurenbergPercent", numero_ou_nulo(g.deurenbergPercent))
      .com("referencePercent", numero_ou_nulo(g.referencePercent))
      .com("referenceMassKg", numero_ou_nulo(g.referenceMassKg));

  Json ingestao;
  if (a.fatIntake) {
    const auto& i = *a.fatIntake;
    ingestao = Json::objeto();
    ingestao.com("percentLow", numero_ou_nulo(i.percentLow))
        .com("percentHigh", numero_ou_nulo(i.percentHigh))
        .com("kcalLow", numero_ou_nulo(i.kcalLow))
        .com("kcalHigh", numero_ou_nulo(i.kcalHigh))
        .com("saturatedLimitKcal", numero_ou_nulo(i.saturatedLimitKcal))
        .com("saturatedLimitG", numero_ou_nulo(i.saturatedLimitG))
        .com("saturatedTargetG", numero_ou_nulo(i.saturatedTargetG));
  }

  // Unlike the optional blocks, segments is written as an object in any case, with null for the
  // values that are absent.
  Json segs = Json::objeto();
  segs.com("fat", segmentos_json(a.segments.fat)).com("muscle", segmentos_json(a.segments.muscle));

  Json osso;
  if (a.bone) {
    osso = Json::objeto();
    osso.com("value", numero_ou_nulo(a.bone->value))
        .com("reference", numero_ou_nulo(a.bone->reference));
  }

  Json agua;
  if (a.bodyWater) {
    agua = Json::objeto();
    agua.com("value", numero_ou_nulo(a.bodyWater->value))
        .com("low", numero_ou_nulo(a.bodyWater->low))
        .com("high", numero_ou_nulo(a.bodyWater->high))
        .com("status", nome_do_estado_da_agua(a.bodyWater->status));
  }

  Json visceral;
  if (a.visceralFat) {
    visceral = Json::objeto();
    visceral.com("rating", numero_ou_nulo(a.visceralFat->rating))
        .com("healthyMax", numero_ou_nulo(a.visceralFat->healthyMax))
        .com("excess", a.visceralFat->excess);
  }

  Json idade_metabolica;
  if (a.metabolicAge) {
    idade_metabolica = Json::objeto();
    idade_metabolica.com("years", numero_ou_nulo(a.metabolicAge->years))
        .com("differenceYears", numero_ou_nulo(a.metabolicAge->differenceYears))
        .com("shouldImprove", a.metabolicAge->shouldImprove);
  }

  Json razoes;
  if (a.ratios) {
    razoes = Json::objeto();
    razoes.com("legsToTrunk", numero_ou_nulo(a.ratios->legsToTrunk))
        .com("legsToTrunkAndArms", numero_ou_nulo(a.ratios->legsToTrunkAndArms))
        .com("legsToArms", numero_ou_nulo(a.ratios->legsToArms));
  }

  Json vols;
  if (a.volumes) {
    const auto& v = *a.volumes;
    vols = Json::objeto();
    vols.com("legRight", numero_ou_nulo(v.legRight))
        .com("legLeft", numero_ou_nulo(v.legLeft))
        .com("legs", numero_ou_nulo(v.legs))
        .com("armRight", numero_ou_nulo(v.armRight))
        .com("armLeft", numero_ou_nulo(v.armLeft))
        .com("trunk", numero_ou_nulo(v.trunk))
        .com("trunkToLegsVolume", razao_json(v.trunkToLegsVolume))
        .com("trunkToLegsFatMass", razao_json(v.trunkToLegsFatMass));
  }

  Json o = Json::objeto();
  // The order of these calls is the member order promised in the header, so a new member changes
  // that contract.
  o.com("measurement", para_json(a.measurement))
      .com("minor", a.minor)
      .com("bmi", std::move(bmi))
      .com("weight", std::move(peso))
      .com("bodyFat", std::move(gordura))
      .com("fatIntake", std::move(ingestao))
      .com("segments", std::move(segs))
      .com("bone", std::move(osso))
      .com("bodyWater", std::move(agua))
      .com("visceralFat", std::move(visceral))
      .com("metabolicAge", std::move(idade_metabolica))
      .com("ratios", std::move(razoes))
      .com("volumes", std::move(vols));
  return o;
}

}  // namespace quorlane
