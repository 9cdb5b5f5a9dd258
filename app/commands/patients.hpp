#pragma once
// Commands on one patient as a whole: the history, the patient folder and the
// error text of the measures index.

#include "app/application.hpp"
#include "platform/shell/arguments.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

Resultado<Json> ler_historico(Aplicativo& app, const Argumentos& args);
Resultado<Json> pasta_do_paciente(Aplicativo& app, const Argumentos& args);
Resultado<Json> criar_pasta_do_paciente(Aplicativo& app, const Argumentos& args);
Resultado<Json> erro_do_banco(Aplicativo& app, const Argumentos& args);

}  // namespace quorlane
