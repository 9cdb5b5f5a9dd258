#pragma once
// The clinic's vocabulary for the speech recognizer: the terms written into
// the decoder's initial prompt so that it prefers them ("DEXA" rather than
// "deixa"). The terms text holds one term per line; a blank text means the
// factory list.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorlane {

// The factory terms, one per line (46 lines, no line break after the last).
extern const std::string_view DEFAULT_TERMS;

// The prompt and how many terms it holds: `used` of the `total` distinct terms
// of the text (the page warns when the last ones do not fit).
struct InitialPrompt {
  std::string text;
  std::uint64_t used = 0;
  std::uint64_t total = 0;
};

// Longest prompt, counted in characters (Unicode scalar values).
inline constexpr std::size_t kLimiteDoPrompt = 600;

// "Consulta médica de quorlane. Termos: a, b, c." with the distinct terms
// (compared in full lower case, the first written form kept) in their order,
// stopping at the first that would pass the limit.
InitialPrompt initial_prompt(std::string_view termos);

}  // namespace quorlane
