#pragma once
// Commands over a patient's history document that only read it.

#include "app/application.hpp"
#include "platform/shell/arguments.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// The latest blood record measured on or before `data`, or null.
Resultado<Json> sangue_do_laudo(Aplicativo& app, const Argumentos& args);

}  // namespace quorlane
