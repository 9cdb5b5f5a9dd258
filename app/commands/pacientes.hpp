#pragma once
// Commands on one patient as a whole: the history, the patient folder and the
// error text of the measures index.

#include "app/aplicativo.hpp"
#include "app/dispatch/argumentos.hpp"
#include "core/json.hpp"
#include "core/resultado.hpp"

namespace quorlane {

Resultado<Json> ler_historico(Aplicativo& app, const Argumentos& args);
Resultado<Json> pasta_do_paciente(Aplicativo& app, const Argumentos& args);
Resultado<Json> criar_pasta_do_paciente(Aplicativo& app, const Argumentos& args);
Resultado<Json> erro_do_banco(Aplicativo& app, const Argumentos& args);

}  // namespace quorlane
