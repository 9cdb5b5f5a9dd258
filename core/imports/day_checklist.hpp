#pragma once
// What today's visit still lacks, from what is stored: today's weighing, tape
// and symptoms records, today's photos, today's written plan (the routine of
// every visit, whose gaps are the visit's missing items), and the last
// clinical form and blood collection (follow-up items, only reported).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/patients/photos.hpp"
#include "core/records/chart.hpp"
#include "core/records/history.hpp"

namespace quorlane {

struct DayChecklist {
  std::vector<ChecklistItem> items;  // the seven items, in their fixed order
  std::vector<std::string> missing;  // labels of the routine items not done
  bool started = false;              // something of today is stored
};

// The photos whose day is `hoje`: the date in the name, else the fall-back
// day of the item; a photo with neither counts not.
std::size_t contar_fotos_do_dia(const std::vector<ItemDeFoto>& fotos, Dia hoje);

// The plan as the checklist shows it: words joined by one blank; past 40
// characters cut back to the last blank among the first 40 (when there is
// one) and ended with "…".
std::string encurtar_conduta(std::string_view plano);

// The checklist of the day `hoje`; `meses` is the follow-up interval in force
// (the history's, else the preferences', else 6).
DayChecklist montar_checklist_do_dia(const History& historico, std::size_t fotos_de_hoje,
                                     std::uint32_t meses, Dia hoje);

// {"items": [...], "missing": [...], "started": bool}.
Json para_json(const DayChecklist& c);

}  // namespace quorlane
