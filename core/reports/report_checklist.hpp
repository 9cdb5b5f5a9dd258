#pragma once
// What the consultation report of one day still lacks: the checklist the page
// shows before printing, and the one sentence the report itself carries about
// the missing parts.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/records/history.hpp"

namespace quorlane {

enum class ReportSeverity : std::uint8_t { missing, advice };

// "missing", "advice".
std::string_view nome_da_gravidade(ReportSeverity s);

struct ReportCheck {
  std::string key;
  std::string label;
  std::string hint;
  ReportSeverity severity = ReportSeverity::advice;
};

ReportCheck new_report_check(std::string_view key, std::string_view label, std::string_view hint,
                             ReportSeverity severity);

// The items, each at most once, in their fixed order: "paciente",
// "sem-exame", "nada-hoje", "cabecalho", "ficha", "sem-medida", "conduta",
// "sem-sangue", "referencia". Without a consultation day the list stops
// after "sem-exame".
std::vector<ReportCheck> report_checklist(const History& historico, std::optional<Dia> dia,
                                          bool nome_preenchido, bool cabecalho_preenchido, Dia hoje);

// The checklist keys the report's gap sentence names, with their phrases.
struct LacunaDoLaudo {
  std::string_view key;
  std::string_view phrase;
};

inline constexpr std::array<LacunaDoLaudo, 4> REPORT_GAPS{{
    {"ficha", "a ficha clínica desta consulta"},
    {"sem-medida", "medidas do corpo"},
    {"conduta", "a conduta"},
    {"sem-sangue", "exame de sangue"},
}};

// "Este laudo não traz a conduta." / "... a ficha clínica desta consulta e
// exame de sangue." / "... A, B, C e D."; none when the list holds none of
// the keys of REPORT_GAPS.
std::optional<std::string> report_gaps_note(std::span<const ReportCheck> itens);

// {"key", "label", "hint", "severity"}, and the array of them.
Json para_json(const ReportCheck& c);
Json para_json(const std::vector<ReportCheck>& itens);

}  // namespace quorlane
