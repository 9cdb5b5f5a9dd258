#pragma once
// The command handlers, one function per command, named after it. Each reads
// its arguments in the listed order, does its work and returns the reply or
// the Portuguese message.

#include "app/application.hpp"
#include "platform/shell/arguments.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// --- Bodies of the dispatcher itself (commands/embutidos.cpp) -------------------
Resultado<Json> faixas_das_medidas(Aplicativo& app, const Argumentos& args);
Resultado<Json> instrucoes_de_fabrica_do_prontuario(Aplicativo& app, const Argumentos& args);
Resultado<Json> mudancas_de_sintomas(Aplicativo& app, const Argumentos& args);

}  // namespace quorlane
