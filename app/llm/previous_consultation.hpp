#pragma once
// The record of the patient's previous consultation, for the chart note of a
// return visit (the language-model commands put it into their prompt).

#include <optional>
#include <string>
#include <string_view>

#include "app/application.hpp"

namespace quorlane {

// "Consulta de DD/MM/YYYY:\n" and the latest structured chart note or visit
// note from before today; none when the patient has nothing earlier, no
// folder, or no patients folder is set. Reports no errors and only reads.
std::optional<std::string> ler_consulta_anterior(Aplicativo& app, std::string_view nome);

}  // namespace quorlane
