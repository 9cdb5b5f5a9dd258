#pragma once
// The Evorix questionnaire: fifteen questions answered from 0 to 10 (a higher
// number always the worse state) whose sum, 0 to 150, follows the burden of
// the condition over the years. Its table, its score and its history record.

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

struct EvorixQuestion {
  std::string_view key;
  std::string_view question;  // as shown to the patient
  std::string_view anchors;   // what 0 and 10 mean for this item
};

inline constexpr std::size_t kPerguntasDoEvorix = 15;
extern const std::array<EvorixQuestion, kPerguntasDoEvorix> EVORIX_QUESTIONS;
extern const std::string_view kInstrucoesDoEvorix;
// The questionnaire's bibliographic line: the record's source and the footer
// of the page.
extern const std::string_view kCitacaoDoEvorix;

// The n-th score answers question n; none (or a missing position) is
// unanswered; positions past the fifteenth are ignored.
struct Answers {
  std::vector<std::optional<std::uint8_t>> scores;
};

// {"scores":[...]} (missing means empty) or [[...]] (an empty array is empty).
[[nodiscard]] Resultado<Answers> ler_answers(const Json& v);

struct EvorixItem {
  std::string_view key;
  std::string_view question;
  std::uint8_t score = 0;
};

struct EvorixScore {
  std::vector<unsigned> missing;  // question numbers 1 to 15, unanswered or out of scale
  std::vector<EvorixItem> items;  // the valid answers, in question order
  std::vector<std::string> errors;
  bool complete = false;
  unsigned total = 0;  // sum of the valid answers
  unsigned answered = 0;
};

EvorixScore score_evorix(const Answers& respostas);

// The record "evorix-%Y%m%dT%H%M%S": the total as the metric evorix_total
// only when all fifteen answers are valid; one detail per valid answer.
Record evorix_record(const Answers& respostas, const DataHora& quando);

// {"total": the sum when complete, else null, "answered", "missing", "items", "notes"}
Json para_json(const EvorixScore& s);

// [questions, instructions, citation]
Json perguntas_evorix_json();

}  // namespace quorlane
