#pragma once
// Commands over a patient's history document that only read it.

#include "app/aplicativo.hpp"
#include "app/dispatch/argumentos.hpp"
#include "core/json.hpp"
#include "core/resultado.hpp"

namespace quorlane {

// The latest blood record measured on or before `data`, or null.
Resultado<Json> sangue_do_laudo(Aplicativo& app, const Argumentos& args);

}  // namespace quorlane
