#pragma once
// Tape measurements of a visit: height and eight circumferences, and the two
// waist ratios with their cut-offs (waist/hip by sex, waist/height 0.5).

#include <optional>

#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

// Every member in cm; absent or null means not given.
struct TapeMeasurements {
  std::optional<double> heightCm;
  std::optional<double> neckCm;
  std::optional<double> shoulderCm;
  std::optional<double> chestCm;
  std::optional<double> bicepsCm;
  std::optional<double> waistCm;
  std::optional<double> hipsCm;
  std::optional<double> thighCm;
  std::optional<double> calfCm;
};

// An object (unknown keys skipped, a repeated key refused) or the array of
// the nine values in declaration order; "struct TapeMeasurements" in messages.
[[nodiscard]] Resultado<TapeMeasurements> ler_tape_measurements(const Json& v);
Json para_json(const TapeMeasurements& t);

struct TapeRatio {
  double value = 0;
  double cutoff = 0;
  bool aboveCutoff = false;  // strictly greater than the cut-off
};

struct TapeEvaluation {
  std::optional<TapeRatio> waistToHip;
  std::optional<TapeRatio> waistToHeight;
};

// A measurement counts when it is given, finite and greater than zero.
TapeEvaluation evaluate_tape(const TapeMeasurements& medidas, Sex sexo);

// {"waistToHip", "waistToHeight"}, each {value, cutoff, aboveCutoff} or null.
Json para_json(const TapeEvaluation& a);

}  // namespace quorlane
