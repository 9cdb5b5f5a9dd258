#pragma once
// What the history, report and form sections change in a patient's history
// besides storing measurements: a record's note, the reference day, removal
// of records and the plan of a day; what they read back: the last clinical
// form; and the plan templates the clinic starts from. Edits never re-sort
// the records.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/result.hpp"
#include "core/records/history.hpp"
#include "core/records/preferences.hpp"

namespace quorlane {

// The note of the first record whose id is exactly `id`: removed when `nota`
// is absent or blank, else set to `nota` as sent. "registro não encontrado"
// when no record has that id.
[[nodiscard]] Resultado<void> anotar_no_registro(History& h, std::string_view id,
                                                 const std::optional<std::string>& nota);

// The reference consultation day: set only to a day on which some record
// was measured ("não há consulta guardada nesse dia" otherwise); none clears
// it.
[[nodiscard]] Resultado<void> marcar_dia_de_referencia(History& h, std::optional<Dia> dia);

// Removes every record whose id is exactly `id`, keeping the others' order;
// false when none had it.
bool remover_registros(History& h, std::string_view id);

// The plan of a day: the text trimmed of white space; an empty result removes
// the day's plan.
void set_plan(History& h, Dia dia, std::string_view texto);

// The latest clinical record (equal times: the later in stored order) with
// its day, when it carries its form; none otherwise, even when an older
// clinical record has one.
std::optional<std::pair<Dia, ClinicalInput>> ultima_ficha_clinica(const History& h);

// The six templates offered while the clinic has none of its own.
std::vector<Template> modelos_de_conduta_de_fabrica();

}  // namespace quorlane
