#pragma once
// The metric catalogue: for each metric key its title, what the value is, how
// to read it and where that reading comes from, and the fixed display order in
// which metric rows and keys are listed everywhere (screen, summaries,
// comparisons, documents). Both are constant tables.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/json.hpp"
#include "core/records/history.hpp"

namespace quorlane {

// --- Catalogue ---------------------------------------------------------------

struct MetricEntry {
  std::string_view key;
  std::string_view title;
  std::string_view what;
  std::string_view reading;
  std::optional<std::string_view> source;
};

// The 35 entries, in catalogue order (peso first, sintoma_inchaco last).
extern const std::array<MetricEntry, 35> METRIC_CATALOGUE;

// The entry of a key (exact, case-sensitive), or nullptr.
const MetricEntry* procurar_no_catalogo(std::string_view key);

// {"key", "title", "what", "reading", "source"} with a null source when none.
Json para_json(const MetricEntry& e);

// The whole catalogue as the glossary sends it: one object per entry, in order.
Json glossario_json();

// --- Display order -----------------------------------------------------------

// Sort key of a metric key: its display position and the key itself. Pairs
// compare by position, then by key bytes (a prefix first). Never fails.
std::pair<std::uint32_t, std::string> metric_order(std::string_view key);

// True when key a is listed before key b: by position, then by key bytes
// with each run of digits compared by its value ("sangue_glicose_60_min"
// before "sangue_glicose_120_min").
bool vem_antes(std::string_view a, std::string_view b);

// Stable sorts by metric_order of the key; rows with one key keep their order.
void ordenar_metricas(std::vector<Metric>& metricas);
void ordenar_chaves(std::vector<std::string>& chaves);

}  // namespace quorlane
