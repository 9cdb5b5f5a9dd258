#pragma once
// Intravenous iron: the total deficit by the Ganzoni formula and its plan of
// applications in 100 mg ampoules (at most 200 mg each, a 72-hour pause
// whenever the iron since the last long pause would pass 500 mg).

#include <cstdint>
#include <optional>
#include <vector>

#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

struct IronInput {
  double weightKg = 0;
  double hemoglobinGdl = 0;
  std::optional<double> targetHemoglobinGdl;
  std::optional<double> ironStoresMg;
};

// An object or an array of the four values in that order; "struct IronInput"
// in messages.
[[nodiscard]] Resultado<IronInput> ler_iron_input(const Json& v);

struct IronDose {
  std::uint32_t day = 0;  // sequence number, 1 for the first
  double mg = 0;
  double ampoules = 0;
  double salineMl = 0;
  double minutes = 0;
  std::optional<std::uint32_t> waitHours;  // none for the first
};

struct IronPlan {
  double targetHemoglobinGdl = 0;
  double ironStoresMg = 0;
  double deficitMg = 0;  // negative when there is nothing to replace
  double totalAmpoules = 0;
  std::vector<IronDose> doses;
};

// None when the weight or the haemoglobin is not a positive finite number.
// A deficit above 200,000 mg (a thousand applications) gets no doses.
std::optional<IronPlan> calculate_iron_plan(const IronInput& entrada);

Json para_json(const IronPlan& plano);
Json para_json(const std::optional<IronPlan>& plano);  // null when none

}  // namespace quorlane
