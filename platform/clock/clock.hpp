#pragma once
// The program's one source of "now" and "today" (local time). Tests and the
// automation mode fix it; everything else reads the system clock.

#include <optional>
#include <string_view>

#include "core/common/date_time.hpp"

namespace quorlane::relogio {

DataHora agora();
Dia hoje();

// A fixed "now" for tests; nullopt goes back to the system clock.
void fixar(std::optional<DataHora> instante);

// Fixes the clock from a date-time text such as "2025-03-20T10:00:00" (the
// variable QUORLANE_AGORA of the test tools); false when the text is not one.
bool fixar_pelo_texto(std::string_view texto);

}  // namespace quorlane::relogio
