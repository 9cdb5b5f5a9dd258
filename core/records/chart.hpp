#pragma once
// The visit notes of a patient, "prontuario.json" in the patient folder: SOAP
// notes (evolutions) and their corrections (addenda), append-only, newest
// visit day first, each signed with the clinician of the preferences. Reading
// and durable saving of the document, the adding rules, and the plain-text
// renderings used by the clipboard and the previous-consultation context.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/files.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

inline constexpr std::string_view kArquivoDoProntuario = "prontuario.json";
inline constexpr std::string_view kArquivoDoProntuarioAnterior = "prontuario-anterior.json";

enum class EntryKind : std::uint8_t { evolution, addendum };

struct Entry {
  std::string id;  // "evolucao-" + writtenAt as %Y%m%dT%H%M%S
  EntryKind kind = EntryKind::evolution;
  Dia visitDate;
  DataHora writtenAt;
  std::string author;
  std::string authorRegistry;
  std::optional<std::string> amends;  // the corrected entry's id (addenda)
  std::string subjective;
  std::string objective;
  std::string assessment;
  std::string plan;
};

struct Chart {
  std::uint32_t version = 1;
  std::vector<Entry> entries;  // document order after every addition
};

// What the page hands over for a new note or addendum.
struct NewEntry {
  std::optional<Dia> visitDate;  // none: the day of the writing time
  std::string subjective;
  std::string objective;
  std::string assessment;
  std::string plan;
  std::optional<std::string> amends;
};

// One item of the day checklist.
struct ChecklistItem {
  std::string key;
  std::string label;
  bool done = false;
  std::optional<std::string> detail;
  bool routine = true;
};

// --- JSON ----------------------------------------------------------------------

[[nodiscard]] Resultado<Chart> ler_chart(const Json& v);
[[nodiscard]] Resultado<Entry> ler_entry(const Json& v);
// The command argument: every key optional, unknown keys ignored, null refused
// for the four texts. A key repeated in the arguments counts once, with its
// last value.
[[nodiscard]] Resultado<NewEntry> ler_new_entry(const Json& v);

Json para_json(const Entry& e);
Json para_json(const Chart& c);
Json para_json(const ChecklistItem& i);

// The file text: indented, every entry with all eleven members.
std::string escrever_prontuario_json(const Chart& c);

// --- The file ------------------------------------------------------------------

// A missing file is an empty chart (version 1). Otherwise
// "não consegui ler {file}: {reason}" (permission, bytes that are not UTF-8)
// or "{file} está ilegível: {fault}" (anything the reader refuses). A chart
// note that is a link, or has another name on the disk, is refused unread
// (ler_arquivo_proprio): it may be another patient's.
[[nodiscard]] Resultado<Chart> carregar_prontuario(const std::filesystem::path& pasta_do_paciente);

// The same for a locked patient folder, read through its descriptor.
[[nodiscard]] Resultado<Chart> carregar_prontuario(const TravaDePasta& pasta);

// Writes the whole document to "prontuario.json.novo" (flushed to the disk)
// and moves it over "prontuario.json", in the patient folder whose lock the
// caller holds since it read the chart; then the document it replaced becomes
// "prontuario-anterior.json". Neither file is ever left partly written, and a
// failed save leaves both as they were. Error: "não consegui gravar {file}: …".
[[nodiscard]] Resultado<void> gravar_prontuario(const TravaDePasta& trava, const Chart& chart);

// A one-off save: creates the folder ("não consegui criar {folder}: …") and
// takes its lock for this one write.
[[nodiscard]] Resultado<void> gravar_prontuario(const std::filesystem::path& pasta_do_paciente, const Chart& chart);

// --- Adding ----------------------------------------------------------------------

// Appends the new entry signed by the clinician and credential of the report
// header, written at `agora`, and puts the list in document order. An id
// already taken moves the writing time on by one second until it is free.
// On failure the list is unchanged.
[[nodiscard]] Resultado<Entry> add_chart_entry(std::vector<Entry>& entries, const NewEntry& nova,
                                 std::string_view clinician, std::string_view credential,
                                 DataHora agora);

// Visit day newest first, then writing time latest first; stable.
void ordenar_entradas(std::vector<Entry>& entries);

// --- Text ------------------------------------------------------------------------

// The entries that correct `id`, earliest written first (stable).
std::vector<const Entry*> addenda_of(const std::vector<Entry>& entries, std::string_view id);

// ("Subjetivo", text), ("Objetivo", ...), ("Avaliação", ...), ("Conduta", ...),
// each trimmed; blank ones left out.
std::vector<std::pair<std::string, std::string>> entry_soap_text(const Entry& e);

// "14/03/2025 10:22 — Dra. Ana · CRM 123", with "(escrita em …)" when the
// visit day is not the writing day, and "Adendo · " before an addendum's.
std::string entry_heading(const Entry& e);

// The heading, the SOAP lines, then each addendum after an empty line (one
// whose only text is its `subjective`, as the page writes it, with that text
// alone, unlabelled); lines joined by a line feed, none at the end.
std::string entry_text_with_addenda(const Entry& e, const std::vector<const Entry*>& addenda);

// done when a time is given, with the detail "hoje às HH:MM".
ChecklistItem checklist_item(std::string_view key, std::string_view label,
                             std::optional<DataHora> quando);

}  // namespace quorlane
