#pragma once
// Symptom scores: the change text between two scores of one symptom.

#include <optional>
#include <string>

namespace quorlane {

// None when the scores differ by less than 2; otherwise "melhora de {} pontos"
// (the present score lower) or "piora de {} pontos", the difference without
// decimals when whole, else with one decimal and a decimal comma.
std::optional<std::string> symptom_change_text(double anterior, double atual);

}  // namespace quorlane
