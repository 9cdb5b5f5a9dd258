#pragma once
// DEXA fat distribution: seven ratios of the regional fat masses of a scan
// report, each rated against the published cut-off of one of two GE Lunar
// case-control studies and placed between the means of the studies' quorlane
// and control groups. Hologic Horizon A values may first be converted to
// their GE Lunar equivalents. Warnings flag the scanner, a body-mass index
// outside the studied range and masses that cannot all be right.
//
// The group comparison (compare_with_groups) is shared with the ultrasound
// evaluation.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// --- Group comparison --------------------------------------------------------

// A closed interval.
struct Band {
  double low = 0;
  double high = 0;
};

struct GroupReference {
  Band quorlane;
  Band control;
  std::string_view source;
};

enum class Zone : std::uint8_t { beyondQuorlane, atQuorlane, between, atControl, beyondControl };
std::string_view nome_da_zona(Zone z);

struct GroupComparison {
  GroupReference reference;
  Zone zone = Zone::between;
  bool closerToQuorlane = false;
};

// Where a value lies between the quorlane band and the control band. The
// quorlane band is tested first, so a value in two overlapping bands is
// atQuorlane; equal midpoints count as the quorlane band lying below; a tie
// in distance counts as closer to quorlane.
GroupComparison compare_with_groups(double valor, const GroupReference& grupos);

// {"reference":{"quorlane":{low,high},"control":{low,high},"source"},"zone","closerToQuorlane"}
Json para_json(const GroupComparison& g);

// --- Input -------------------------------------------------------------------

// Regional fat masses in grams; absent and null both mean not given.
struct FatMasses {
  std::optional<double> totalG;
  std::optional<double> legsG;
  std::optional<double> armsG;
  std::optional<double> trunkG;
  std::optional<double> androidG;
  std::optional<double> gynoidG;
};

enum class DexaDevice : std::uint8_t { unknown, geLunar, hologicHorizonA, hologicOther, other };

struct DexaInput {
  std::optional<double> bmi;
  FatMasses fat;
  DexaDevice device = DexaDevice::unknown;
  bool calibrateToLunar = false;
};

// Object (unknown keys ignored, a repeated key refused) or array form;
// messages name "struct DexaInput" / "struct FatMasses".
[[nodiscard]] Resultado<DexaInput> ler_dexa_input(const Json& v);
[[nodiscard]] Resultado<FatMasses> ler_fat_masses(const Json& v);

// Adds the member `nome` to an object: the six masses in order, each a number
// or null. Shared by the evaluation reply and the report reading.
void escrever_massas_de_gordura(Json& objeto, std::string_view nome, const FatMasses& f);

// --- Rules -------------------------------------------------------------------

enum class DexaIndex : std::uint8_t {
  b1LegsArmsToTotal,
  b2LegsToTotal,
  b3TrunkToLegs,
  d1LegsPerBmi,
  d2GynoidPerBmi,
  d3LegTrunkIndexPerBmi,
  d4AndroidGynoidIndexPerBmi,
};
inline constexpr std::size_t kIndicesDeDexa = 7;
std::string_view nome_do_indice(DexaIndex i);

enum class DexaStudy : std::uint8_t { zevo2022, zerezer2015 };
std::string_view nome_do_estudo(DexaStudy s);

enum class CutoffDirection : std::uint8_t { atLeast, atMost };
std::string_view nome_da_direcao(CutoffDirection d);

struct DexaRule {
  DexaIndex index;
  DexaStudy study;
  CutoffDirection direction;
  double cutoff;
  double sensitivity;
  double specificity;
  double auc;
};

extern const std::array<DexaRule, kIndicesDeDexa> DEXA_RULES;
extern const std::array<GroupReference, kIndicesDeDexa> DEXA_GROUPS;

// --- Evaluation --------------------------------------------------------------

struct DexaRating {
  DexaRule rule;
  double value = 0;
  bool suggestsQuorlane = false;
  std::optional<GroupComparison> groups;
};

enum class DexaWarning : std::uint8_t {
  deviceUnknown,
  deviceNotLunar,
  calibrationAvailable,
  calibrationApplied,
  calibrationOutsideBmiRange,
  zerezerBmiAtLeast40,
  zerezerBmiBelow18_5,
  zerezerRatiosNotSignificantInObesity,
  regionalExceedsTotal,
  segmentsBelowTotal,
  androidExceedsTrunk,
  gynoidExceedsTrunkAndLegs,
};
std::string_view nome_do_aviso(DexaWarning w);

struct DexaEvaluation {
  std::vector<DexaRating> indices;
  std::vector<DexaWarning> warnings;
  FatMasses valuesUsed;
  bool calibrationApplied = false;
};

// Rates one index value: at the cut-off suggests, in either direction.
DexaRating rate_dexa_index(DexaIndex indice, double valor);

// Never fails: values that do not count (absent, not finite, zero or less)
// drop the indices that need them.
DexaEvaluation evaluate_dexa(const DexaInput& entrada);

// The reply of the evaluation: indices, warnings, valuesUsed, calibrationApplied.
Json para_json(const DexaEvaluation& a);

}  // namespace quorlane
