/*
 * Classifies a body-mass index, turns it into advice and derives reference weights from height and
 * sex. calculate_bmi combines these steps for the stand-alone calculator, and its para_json writes
 * the result. The bioimpedance evaluation calls the same small functions, so a changed bound or
 * coefficient alters both replies.
 */
#include "core/evaluations/bmi.hpp"

#include <array>

#include "core/common/numbers.hpp"

namespace quorlane {

namespace {

// Both name tables are indexed by enumerator value and must keep the order of their enums.
constexpr std::array<std::string_view, 6> kCategorias{"underweight", "normal",    "overweight",
                                                      "obesityI",    "obesityII", "obesityIII"};
constexpr std::array<std::string_view, 3> kConselhos{"lose", "maintain", "gain"};

// Inches over five feet.
double polegadas_acima_de_cinco_pes(double alturaCm) {
  // 152.4 cm is 60 inches of 2.54 cm, so 177.8 cm gives 10.
  return (alturaCm - 152.4) / 2.54;
}

}  // namespace

std::string_view nome_da_categoria_de_imc(BmiCategory c) {
  return kCategorias[static_cast<std::size_t>(c)];
}
std::string_view nome_do_conselho(WeightAdvice a) {
  return kConselhos[static_cast<std::size_t>(a)];
}

BmiCategory bmi_category(double bmi) {
  // Runs downwards from the highest bound; in the other order a BMI of 36 would already stop at
  // 18.5.
  if (bmi >= 40) return BmiCategory::obesityIII;
  if (bmi >= 35) return BmiCategory::obesityII;
  if (bmi >= 30) return BmiCategory::obesityI;
  if (bmi >= 25) return BmiCategory::overweight;
  if (bmi >= 18.5) return BmiCategory::normal;
  return BmiCategory::underweight;
}

WeightAdvice weight_advice(double bmi) {
  if (bmi < 18.5) return WeightAdvice::gain;
  if (bmi < 25) return WeightAdvice::maintain;
  return WeightAdvice::lose;
}

double altura_ao_quadrado(double alturaCm) {
  const double m = alturaCm / 100;
  return m * m;
}

double lemmens_kg(double alturaCm) {
  return 22 * altura_ao_quadrado(alturaCm);
}

double devine_kg(Sex sexo, double alturaCm) {
  const double n = polegadas_acima_de_cinco_pes(alturaCm);
  // At 177.8 cm a man gets 50 + 23 = 73 kg and a woman 68.5 kg.
  return (sexo == Sex::male ? 50 : 45.5) + 2.3 * n;
}

double robinson_kg(Sex sexo, double alturaCm) {
  const double n = polegadas_acima_de_cinco_pes(alturaCm);
  // For the same 177.8 cm this gives 71 kg for a man and 66 kg for a woman.
  return sexo == Sex::male ? 52 + 1.9 * n : 49 + 1.7 * n;
}

BmiResult calculate_bmi(double pesoKg, double alturaCm, Sex sexo) {
  BmiResult r;
  // Every output depends on height, so without a usable one the whole result stays empty. Without
  // a usable weight, the three reference weights are still given.
  if (!utilizavel(alturaCm)) return r;
  const double h2 = altura_ao_quadrado(alturaCm);
  const double referencia = lemmens_kg(alturaCm);
  if (utilizavel(pesoKg)) {
    const double bmi = pesoKg / h2;
    r.bmi = bmi;
    r.category = bmi_category(bmi);
    r.target = BmiTarget{referencia, pesoKg - referencia, weight_advice(bmi)};
  }
  r.lemmensKg = referencia;
  r.devineKg = devine_kg(sexo, alturaCm);
  r.robinsonKg = robinson_kg(sexo, alturaCm);
  return r;
}

Json para_json(const BmiResult& r) {
  // Remains null when there is no target, so the key is written either way.
  Json alvo;
  if (r.target) {
    alvo = Json::objeto();
    alvo.com("referenceKg", numero_ou_nulo(r.target->referenceKg))
        .com("differenceKg", numero_ou_nulo(r.target->differenceKg))
        .com("advice", nome_do_conselho(r.target->advice));
  }
  Json o = Json::objeto();
  o.com("bmi", numero_ou_nulo(r.bmi))
      .com("category", r.category ? Json(nome_da_categoria_de_imc(*r.category)) : Json())
      .com("target", std::move(alvo))
      .com("lemmensKg", numero_ou_nulo(r.lemmensKg))
      .com("devineKg", numero_ou_nulo(r.devineKg))
      .com("robinsonKg", numero_ou_nulo(r.robinsonKg));
  return o;
}

}  // namespace quorlane
