#pragma once
// Contact and follow-up: the clean form of a patient's contact, when the next
// consultation falls due, the recall list (who to call, with a short due text,
// the phone in display form and ready-made links) and the rows of the
// follow-up sheet. "Today" is always a parameter.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/records/history.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/plan_return.hpp"

namespace quorlane {

// --- Contact -------------------------------------------------------------------

// Both texts trimmed (Unicode white space); an absent or blank one is absent.
Contact normalize_contact(Contact c);

// The ASCII digits of the text, in order; everything else is dropped.
std::string phone_digits(std::string_view texto);

// --- Follow-up status ------------------------------------------------------------

enum class FollowUpStatus : std::uint8_t { noVisits, off, upToDate, dueSoon, overdue };

std::string_view nome_da_situacao(FollowUpStatus s);

// A patient's follow-up block: the interval that applies, the last visit and,
// unless the reminder is off or there is no visit, the due day and the days
// from today to it. Counted with the return her plan names, `planReturn`
// says it ("8 semanas", "15/03/2027"), and `intervalMonths` holds its
// months (0 when it is not counted in months).
struct RetornoDoPaciente {
  std::uint32_t intervalMonths = 6;
  std::optional<Dia> lastVisit;
  std::optional<Dia> dueOn;
  std::optional<std::int64_t> daysToDue;
  FollowUpStatus status = FollowUpStatus::noVisits;
  std::optional<std::string> planReturn;
};

// The interval that applies: the history's own (0 included), else the
// preferences', else 6 months.
std::uint32_t intervalo_de_retorno(std::optional<std::uint32_t> do_historico,
                                   std::optional<std::uint32_t> das_preferencias);

// The day plus whole calendar months, the day of the month clamped to the
// last day of a shorter month; none when the result leaves the years that a
// day text can hold (0000 to 9999).
std::optional<Dia> somar_meses(Dia dia, std::uint32_t meses);

// Status "off" for interval 0, "noVisits" without a last visit, otherwise by
// the days from today to the due day: below 0 overdue, 0 to 30 due soon, later
// up to date.
RetornoDoPaciente calcular_retorno(std::uint32_t intervalMonths, std::optional<Dia> lastVisit, Dia hoje);

// The follow-up block of a history, with the return the handout prints
// (prazo_da_folha): her own interval; else the return the latest plan up to
// today names, when it can be read, counted from the later of her last
// visit and the plan's day (a plan's day: that day, while her last visit
// is before it), a span from its first day, and no return, a discharge or
// a return only if needed turning the reminder off; else the preferences'
// interval, else 6 months, from her last visit.
RetornoDoPaciente retorno_do_historico(const History& historico, std::optional<std::uint32_t> das_preferencias,
                                       std::optional<Dia> lastVisit, Dia hoje);

// {"intervalMonths", "lastVisit", "dueOn", "daysToDue", "status"}, and
// "planReturn" when the plan's return counts.
Json para_json(const RetornoDoPaciente& r);

// --- Recall list -----------------------------------------------------------------

// What the patient list knows of one patient that the recall list needs.
struct FollowUpRecord {
  std::string name;  // the patient folder's name
  RetornoDoPaciente followUp;
  std::optional<Contact> contact;
};

struct RecallRow {
  std::string name;
  std::optional<Dia> lastVisit;
  std::optional<Dia> dueOn;
  std::optional<std::int64_t> daysToDue;
  FollowUpStatus status = FollowUpStatus::overdue;
  std::string note;  // the due text
  std::optional<std::string> phone;  // display form
  std::optional<std::string> whatsapp;
  std::optional<std::string> tel;
  std::optional<std::string> contactNote;
};

// "atrasado há 2 meses", "atrasado há 1 dia", "vence hoje", "vence em 12 dias"...
std::string texto_do_vencimento(FollowUpStatus status, std::optional<std::int64_t> daysToDue);

// Display form and links of a phone (trimmed text as stored).
struct FormasDoTelefone {
  std::string phone;
  std::optional<std::string> whatsapp;
  std::optional<std::string> tel;
};
FormasDoTelefone formas_do_telefone(std::string_view telefone);

// The row of one patient, or none unless the status is dueSoon or overdue.
std::optional<RecallRow> recall_row(const FollowUpRecord& registro);

// The rows of the records that are due soon or overdue, in the given order.
std::vector<RecallRow> follow_up_status(const std::vector<FollowUpRecord>& registros);

// By daysToDue ascending (none last), then by name byte by byte; stable.
void sort_recall_list(std::vector<RecallRow>& linhas);

Json para_json(const RecallRow& r);

// --- Follow-up sheet ---------------------------------------------------------------

struct FollowUpTableRow {
  std::string key;
  std::string label;
  std::string unit;
  std::vector<std::optional<double>> values;  // one per column
  double first = 0;
  double last = 0;
  double change = 0;
};

// One row per key that some column holds, in the order of the keys; a row
// holds only values of the kind of record that gave its newest one (columns
// measured with another kind are empty).
std::vector<FollowUpTableRow> follow_up_table_columns(const std::vector<std::string>& keys,
                                                      const std::vector<Consultation>& columns);

Json para_json(const FollowUpTableRow& r);

}  // namespace quorlane
