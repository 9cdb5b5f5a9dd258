#pragma once
// Leg volume from tape circumferences taken at equal intervals from the root
// of the thigh to the ankle: truncated cones stacked between consecutive
// circumferences, the two legs compared, and the leg-volume history record.
// Up to 3 % lies within the error of the method; 200 mL is the threshold that
// defines limb lymphoedema, whereas quorlane is symmetric.

#include <optional>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/evaluations/ultrasound.hpp"
#include "core/records/history.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

struct ConeSegment {
  double radiusTop = 0;
  double radiusBottom = 0;
  double heightCm = 0;
  double volumeCm3 = 0;
  double surfaceCm2 = 0;  // lateral surface
};

struct LimbVolume {
  std::vector<ConeSegment> segments;  // top to bottom
  double segmentHeightCm = 0;
  double volumeCm3 = 0;
  double surfaceCm2 = 0;
};

struct LegVolumeComparison {
  std::optional<LimbVolume> right;
  std::optional<LimbVolume> left;
  std::optional<double> totalCm3;
  std::optional<double> differenceCm3;
  std::optional<double> differencePercent;
  std::optional<SideComparison> asymmetry;
};

// Non-finite circumferences are dropped; fewer than two left, a length that
// is not finite or not above zero, or a kept circumference of zero or less
// give no volume.
std::optional<LimbVolume> limb_volume(const LimbInput& perna);

// Right against left of two leg volumes, when both are finite and above zero:
// relevant from 200 cm³ whatever the percentage, else noticeable above 3 %.
std::optional<SideComparison> compare_leg_sides(double direita, double esquerda);

LegVolumeComparison compare_leg_volumes(const LimbInput& direita, const LimbInput& esquerda);

// What is stored of the legs: each leg's input, unchanged, only where it gave
// a volume; none when neither did.
std::optional<LegVolumeInput> valid_leg_input(const LimbInput& direita, const LimbInput& esquerda);

// The record "volume-%Y%m%dT%H%M%S" of kind legVolume with the finite volumes
// as metrics (cm³): right, left, both legs, difference.
Record leg_volume_metrics(const LegVolumeComparison& c,
                          const std::optional<LegVolumeInput>& entrada, const DataHora& quando);

// The reply: right, left, totalCm3, differenceCm3, differencePercent, asymmetry.
Json para_json(const LimbVolume& v);
Json para_json(const LegVolumeComparison& c);

}  // namespace quorlane
