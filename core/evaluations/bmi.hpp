#pragma once
// Body-mass index, its class, and the reference weights shared by the
// stand-alone BMI calculator and the bioimpedance evaluation: Lemmens (the
// weight at BMI 22), Devine and Robinson.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/common/json.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

enum class BmiCategory : std::uint8_t {
  underweight,
  normal,
  overweight,
  obesityI,
  obesityII,
  obesityIII
};
enum class WeightAdvice : std::uint8_t { lose, maintain, gain };

std::string_view nome_da_categoria_de_imc(BmiCategory c);
std::string_view nome_do_conselho(WeightAdvice a);

// Each bound belongs to the higher class; anything below 18.5 (0 and NaN
// included) is underweight.
BmiCategory bmi_category(double bmi);
// Below 18.5 gain, below 25 maintain, else lose.
WeightAdvice weight_advice(double bmi);

// (height in metres) squared.
double altura_ao_quadrado(double alturaCm);
// 22 × h²: the weight that gives a BMI of 22 for the height.
double lemmens_kg(double alturaCm);
// From the inches over five feet; negative below 152.4 cm, no lower bound.
double devine_kg(Sex sexo, double alturaCm);
double robinson_kg(Sex sexo, double alturaCm);

// The stand-alone calculator: from weight, height and sex, with no age (the
// adult rule applies to everyone).
struct BmiTarget {
  double referenceKg = 0;
  double differenceKg = 0;
  WeightAdvice advice = WeightAdvice::maintain;
};

struct BmiResult {
  std::optional<double> bmi;
  std::optional<BmiCategory> category;
  std::optional<BmiTarget> target;
  std::optional<double> lemmensKg;
  std::optional<double> devineKg;
  std::optional<double> robinsonKg;
};

BmiResult calculate_bmi(double pesoKg, double alturaCm, Sex sexo);

// {"bmi", "category", "target", "lemmensKg", "devineKg", "robinsonKg"}.
Json para_json(const BmiResult& r);

}  // namespace quorlane
