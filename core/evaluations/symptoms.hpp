#pragma once
// Symptom scores: four leg symptoms rated 0 to 10 at each visit, their bands
// and notes, the symptoms history record, and the change text between two
// scores of one symptom.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/records/history.hpp"

namespace quorlane {

// Scores as read, 0 to 255; above 10 is out of scale. None = not answered.
struct SymptomScores {
  std::optional<std::uint8_t> pain;
  std::optional<std::uint8_t> heaviness;
  std::optional<std::uint8_t> bruising;
  std::optional<std::uint8_t> swelling;
};

// An object with the four optional keys (others ignored) or an array of at
// most four scores in that order; each null or a whole number 0 to 255.
[[nodiscard]] Resultado<SymptomScores> ler_symptom_scores(const Json& v);

struct SymptomItemDef {
  std::optional<std::uint8_t> SymptomScores::*score;
  std::string_view key;    // metric key
  std::string_view label;  // the scale's label, not the catalogue title
  std::string_view shortLabel;  // lower case, for running text
};
extern const std::array<SymptomItemDef, 4> SYMPTOM_ITEMS;

// The short label of a symptom's metric key ("dor", "peso nas pernas",
// "hematomas", "inchaço no fim do dia"); none for every other key.
std::optional<std::string_view> symptom_short_label(std::string_view key);

enum class SymptomBand : std::uint8_t { none, mild, moderate, severe };
std::string_view nome_da_faixa(SymptomBand b);
SymptomBand faixa_do_sintoma(std::uint8_t score);  // for 0 to 10

struct SymptomItem {
  std::string_view key;
  std::string_view label;
  std::uint8_t score = 0;
  SymptomBand band = SymptomBand::none;
};

struct SymptomEvaluation {
  std::vector<SymptomItem> items;
  std::vector<std::string> notes;
};

// Out-of-scale notes in item order, then the pain note.
SymptomEvaluation evaluate_symptoms(const SymptomScores& s);

// The record "sintomas-%Y%m%dT%H%M%S" of kind symptoms: one metric per
// evaluated item, unit empty; possibly without any metric.
Record symptom_metrics(const SymptomScores& s, const DataHora& quando);

// {"items":[{"key","label","score","band"}],"notes":[...]}
Json para_json(const SymptomEvaluation& a);

// None when the scores differ by less than 2; otherwise "melhora de {} pontos"
// (the present score lower) or "piora de {} pontos", the difference without
// decimals when whole, else with one decimal and a decimal comma.
std::optional<std::string> symptom_change_text(double anterior, double atual);

}  // namespace quorlane
