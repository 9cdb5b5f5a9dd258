#pragma once
// Evaluation of one weighing of the body-composition scale: BMI and its
// class, reference weights with advice and energy targets, body fat against
// reference tables, dietary fat intake, the segments, bone, water, visceral
// fat, metabolic age, fat-distribution ratios and segment volumes. A pure
// function of the weighing; what cannot be computed is left empty.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/common/json.hpp"
#include "core/evaluations/bmi.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

enum class FatCategory : std::uint8_t {
  belowEssential,
  essential,
  athlete,
  fitness,
  average,
  obesity
};
enum class WaterStatus : std::uint8_t { below, within, above };

std::string_view nome_da_categoria_de_gordura(FatCategory c);
std::string_view nome_do_estado_da_agua(WaterStatus s);

struct BioimpedanceEvaluation {
  struct Bmi {
    double value = 0;
    BmiCategory category = BmiCategory::underweight;
    bool computed = false;  // the weighing carried no BMI of its own
  };
  struct Energy {
    double halfKgPerWeek = 0;
    double oneKgPerWeek = 0;
  };
  struct Weight {
    double kg = 0;
    double pounds = 0;
    double referenceKg = 0;   // 0 when not computed
    double differenceKg = 0;  // 0 when not computed
    WeightAdvice advice = WeightAdvice::maintain;
    double devineKg = 0;    // 0 without a usable height
    double robinsonKg = 0;  // 0 without a usable height
    std::optional<Energy> energy;
  };
  struct BodyFat {
    std::optional<double> percent;
    std::optional<double> massKg;
    std::optional<FatCategory> category;
    std::optional<double> deurenbergPercent;
    std::optional<double> referencePercent;
    std::optional<double> referenceMassKg;
  };
  struct FatIntake {
    double percentLow = 0;
    double percentHigh = 0;
    double kcalLow = 0;
    double kcalHigh = 0;
    double saturatedLimitKcal = 0;
    double saturatedLimitG = 0;
    double saturatedTargetG = 0;
  };
  struct SegmentValues {
    std::optional<double> armLeft;
    std::optional<double> armRight;
    std::optional<double> armsMean;
    std::optional<double> legLeft;
    std::optional<double> legRight;
    std::optional<double> legsMean;
    std::optional<double> trunk;
    std::optional<double> total;
  };
  struct Segments {
    SegmentValues fat;     // %
    SegmentValues muscle;  // kg
  };
  struct Bone {
    double value = 0;
    double reference = 0;
  };
  struct BodyWater {
    double value = 0;
    double low = 0;
    double high = 0;
    WaterStatus status = WaterStatus::within;
  };
  struct VisceralFat {
    double rating = 0;
    double healthyMax = 0;
    bool excess = false;
  };
  struct MetabolicAge {
    double years = 0;
    double differenceYears = 0;
    bool shouldImprove = false;
  };
  struct Ratios {
    double legsToTrunk = 0;
    double legsToTrunkAndArms = 0;
    double legsToArms = 0;
  };
  struct RatioWithReference {
    double value = 0;
    double reference = 0;
  };
  struct Volumes {  // cm³
    std::optional<double> legRight;
    std::optional<double> legLeft;
    std::optional<double> legs;
    std::optional<double> armRight;
    std::optional<double> armLeft;
    std::optional<double> trunk;
    std::optional<RatioWithReference> trunkToLegsVolume;
    std::optional<RatioWithReference> trunkToLegsFatMass;
  };

  Measurement measurement;
  bool minor = false;
  Bmi bmi;
  Weight weight;
  BodyFat bodyFat;
  std::optional<FatIntake> fatIntake;
  Segments segments;
  std::optional<Bone> bone;
  std::optional<BodyWater> bodyWater;
  std::optional<VisceralFat> visceralFat;
  std::optional<MetabolicAge> metabolicAge;
  std::optional<Ratios> ratios;
  std::optional<Volumes> volumes;
};

BioimpedanceEvaluation evaluate_bioimpedance(const Measurement& pesagem);

// The reply of the evaluation: 13 members in order, absent blocks as null,
// non-finite numbers as null.
Json para_json(const BioimpedanceEvaluation& a);

}  // namespace quorlane
