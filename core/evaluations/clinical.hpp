#pragma once
// The clinical form: the six clinical criteria with their counts, the alerts
// that call for a second look, and the form as label/value rows for the
// history, the printed findings and the form's PDF. The counts are reported,
// never judged: there is no diagnostic threshold.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"
#include "core/records/history.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

enum class ClinicalAlert : std::uint8_t {
  stemmerPositive,
  persistentPitting,
  feetInvolved,
  stageThreeRisk
};
std::string_view nome_do_alerta(ClinicalAlert a);

struct CriterionAnswer {
  std::string_view criterion;   // the Findings key
  std::optional<bool> present;  // yes, no or not assessed
};

struct CriteriaResult {
  std::array<CriterionAnswer, 6> criteria;
  unsigned criteriaMet = 0;       // answered yes
  unsigned criteriaAssessed = 0;  // answered yes or no
  std::vector<ClinicalAlert> alerts;
};

CriteriaResult evaluate_clinical_criteria(const ClinicalInput& ficha);

// Rows in a fixed order, each only when its value is there; the alerts last,
// one "Atenção" row each.
std::vector<Detail> clinical_findings_details(const ClinicalInput& ficha, const CriteriaResult& r);

// {"criteria":[{"criterion","present"}...],"criteriaMet","criteriaAssessed","alerts":[...]}
Json para_json(const CriteriaResult& r);

}  // namespace quorlane
