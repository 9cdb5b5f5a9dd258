#pragma once
// Subcutaneous ultrasound: skin-plus-subcutaneous thickness at three sites of
// each leg, rated against the per-site cut-off of a 2021 study, placed between
// its quorlane and control group means, compared leg against leg, with a
// summary of the pretibial site, which weighs most.
//
// SideComparison (right against left of one measure) is shared with the leg
// volumes.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/evaluations/dexa.hpp"

namespace quorlane {

// --- Right against left ------------------------------------------------------

enum class LargerSide : std::uint8_t { right, left, equal };
enum class AsymmetryLevel : std::uint8_t { withinError, noticeable, relevant };
std::string_view nome_do_lado_maior(LargerSide l);
std::string_view nome_do_nivel(AsymmetryLevel n);

struct SideComparison {
  double right = 0;
  double left = 0;
  double difference = 0;          // larger minus smaller
  std::optional<double> percent;  // of the smaller value
  LargerSide larger = LargerSide::equal;
  AsymmetryLevel level = AsymmetryLevel::withinError;
};

// Right against left of two values above zero: the difference, its
// percentage of the smaller value and the larger side. The level stays
// withinError for the caller to set by its own rule.
SideComparison comparar_lados(double direita, double esquerda);

// {"right","left","difference","percent","larger","level"}
Json para_json(const SideComparison& s);

// --- Input -------------------------------------------------------------------

enum class UltrasoundGrade : std::uint8_t { normal, grade1, grade2, grade3, grade4 };
std::string_view nome_do_grau(UltrasoundGrade g);

struct UltrasoundInput {
  std::optional<double> pretibialRightMm;
  std::optional<double> pretibialLeftMm;
  std::optional<double> anteriorThighRightMm;
  std::optional<double> anteriorThighLeftMm;
  std::optional<double> lateralLegRightMm;
  std::optional<double> lateralLegLeftMm;
  std::optional<UltrasoundGrade> nkvt;
};

// Object (unknown keys ignored, a repeated key refused) or array form; an
// unknown grade text is refused naming the five grades.
[[nodiscard]] Resultado<UltrasoundInput> ler_ultrasound_input(const Json& v);

// Adds the member "nkvt" to an object: the grade text ("normal", "grade1" to
// "grade4") or null. Shared by the evaluation reply and the report reading.
void escrever_grau_nkvt(Json& objeto, const std::optional<UltrasoundGrade>& g);

// --- Rules -------------------------------------------------------------------

enum class UltrasoundSite : std::uint8_t { pretibial, anteriorThigh, lateralLeg };
enum class Side : std::uint8_t { right, left };
std::string_view nome_do_sitio(UltrasoundSite s);
std::string_view nome_do_lado(Side s);

// Statistics per leg: right first.
struct UltrasoundRule {
  UltrasoundSite site;
  double cutoffMm;
  std::array<double, 2> sensitivity;
  std::array<double, 2> specificity;
  std::array<double, 2> auc;
};

extern const std::array<UltrasoundRule, 3> ULTRASOUND_RULES;
extern const std::array<GroupReference, 3> ULTRASOUND_GROUPS;

// --- Evaluation --------------------------------------------------------------

struct UltrasoundMeasurement {
  UltrasoundSite site;
  Side side;
  double thicknessMm;
  UltrasoundRule rule;
  bool aboveCutoff;  // at or above the cut-off
  GroupComparison groups;
};

struct SiteAsymmetry {
  UltrasoundSite site;
  SideComparison asymmetry;
  bool cutoffDiscordant;  // exactly one leg at or above the cut-off
};

struct UltrasoundEvaluation {
  std::vector<UltrasoundMeasurement> measurements;
  std::vector<SiteAsymmetry> asymmetry;
  std::optional<double> pretibialMeanMm;
  std::optional<double> pretibialDifferenceMm;
  bool pretibialAboveCutoff = false;
  std::optional<UltrasoundGrade> nkvt;
};

// Never fails: a thickness counts when given, finite and above zero; the
// others are left out of every list and summary.
UltrasoundEvaluation evaluate_ultrasound(const UltrasoundInput& entrada);

// The reply: measurements, asymmetry, pretibialMeanMm, pretibialDifferenceMm,
// pretibialAboveCutoff, nkvt.
Json para_json(const UltrasoundEvaluation& a);

}  // namespace quorlane
