#pragma once
// The inputs of the report checklist gathered from the application: the
// report header of the preferences, the patient's history and today's date.

#include <optional>
#include <string_view>
#include <vector>

#include "app/application.hpp"
#include "core/common/date_time.hpp"
#include "core/common/result.hpp"
#include "core/records/history.hpp"
#include "core/records/preferences.hpp"
#include "core/reports/report_checklist.hpp"

namespace quorlane {

// The checklist of the report of `dia` for the typed name, or the error of
// reading the history. A missing patient folder is an empty history.
[[nodiscard]] Resultado<std::vector<ReportCheck>> listar_pendencias_do_laudo(Aplicativo& app,
                                                                            std::string_view nome,
                                                                            std::optional<Dia> dia);

// The same from preferences and a history already read (the report itself
// carries the checklist's sentence).
std::vector<ReportCheck> pendencias_do_laudo(const Prefs& prefs, const History& historico,
                                             std::string_view nome, std::optional<Dia> dia);

}  // namespace quorlane
