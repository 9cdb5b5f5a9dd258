#pragma once
// Free-text search over a patient history: notes, metric labels, details,
// sources and record kinds, compared without case or accents.

#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/records/history.hpp"

namespace quorlane {

enum class CampoDaBusca : std::uint8_t { note, metric, detail, source, kind };

struct SearchHit {
  std::string recordId;
  DataHora measuredAt;
  RecordKind kind = RecordKind::bioimpedance;
  CampoDaBusca field = CampoDaBusca::note;
  std::string label;
  std::string text;
};

// The name key of the text, lower-cased: what the search compares.
std::string dobrar_para_busca(std::string_view texto);

// Every match in the history's stored order, within a record: note, metrics,
// details (one hit per detail), source, kind. A term that folds to fewer than
// two characters finds nothing.
std::vector<SearchHit> buscar_registros(const History& historico, std::string_view termo);

// {recordId, date, measuredAt, kind, field, label, text}
Json para_json(const SearchHit& h);

}  // namespace quorlane
