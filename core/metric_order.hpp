#pragma once
// Display order of metric keys: the catalogue's twenty fixed keys first, then
// other symptom keys, then every other key, blood keys last. Shared by the
// series, the consultations, the summaries and the documents, so that a metric
// stands in the same place everywhere. (The metric catalogue module owns this
// order; these two functions are to give way to its own when it joins.)

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quorlane {

// The key's position (0 to 22) with a copy of the key; callers order keys by
// the pair: position ascending, then the key's bytes (a prefix first).
std::pair<std::uint32_t, std::string> metric_order(std::string_view key);

// True when `a` stands before `b` in the metric order.
bool vem_antes(std::string_view a, std::string_view b);

}  // namespace quorlane
