#pragma once
// Free-text search over a patient history: notes, metric labels, details,
// sources and record kinds, compared without case or accents.

#include <string>
#include <string_view>
#include <vector>

#include "core/records/history.hpp"
#include "core/records/history_merge.hpp"

namespace quorlane {

// The name key of the text, lower-cased: what the search compares.
std::string dobrar_para_busca(std::string_view texto);

// Every match in the history's stored order, within a record: note, metrics,
// details (one hit per detail), source, kind. A term that folds to fewer than
// two characters finds nothing.
std::vector<SearchHit> buscar_registros(const History& historico, std::string_view termo);

}  // namespace quorlane
