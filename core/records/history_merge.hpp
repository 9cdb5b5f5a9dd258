#pragma once
// Operations on whole histories for other subsystems: joining one patient's
// history into another's (two registrations of one person), and recording the
// hits of the history search.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/records/history.hpp"

namespace quorlane {

// --- Merge -------------------------------------------------------------------

// Joins `fonte` into `alvo`: records by id (only a note passes to a record the
// target already holds), then plans, reference visit, follow-up interval and
// contact. The target's version stays; nothing else of the source remains.
void merge_histories(History& alvo, History fonte);

// --- Search hits ---------------------------------------------------------------

enum class HitField : std::uint8_t { note = 0, metric = 1, detail = 2, source = 3, kind = 4 };

std::string_view nome_do_campo(HitField f);

struct SearchHit {
  std::string recordId;
  Dia date;
  DataHora measuredAt;
  RecordKind kind = RecordKind::bioimpedance;
  HitField field = HitField::note;
  std::string label;
  std::string text;
};

// Appends one hit for the record; hits stay in the order they were added.
void push_search_hit(std::vector<SearchHit>& hits, const Record& record, HitField field,
                     std::string_view label, std::string_view text);

Json para_json(const SearchHit& h);
Json para_json(const std::vector<SearchHit>& hits);

}  // namespace quorlane
