#pragma once
// The patient name key: the typed name folded into the name of the patient's
// folder (canonical decomposition without combining marks, the characters a
// folder name cannot hold and control characters turned into spaces, white
// space collapsed, letter case kept). Also the program's general text folding.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

// The name key of a text (UTF-8); possibly empty.
std::string normalize_name(std::string_view nome);

// The text lower-cased by the Unicode default full mapping (final sigma
// included, no locale rules).
std::string minusculas(std::string_view texto);
// The same, upper-cased ("Hábitos" gives "HÁBITOS").
std::string maiusculas(std::string_view texto);

// Whether two typed names denote the same patient: equal name keys after
// lower-casing; an empty key matches nothing.
bool names_match(std::string_view a, std::string_view b);

// What a patient folder still holds besides its history: the files counted
// (names beginning "." and the history document itself left out) and the
// history's records.
struct ConteudoDaPasta {
  std::uint64_t files = 0;
  std::uint64_t records = 0;
  bool something_remains = false;
};

ConteudoDaPasta folder_contents_check(const std::vector<std::string>& arquivos,
                                      std::uint64_t registros);

}  // namespace quorlane
