#pragma once
// Commands of the clinical form, the symptom scores and the Evorix
// questionnaire.

#include "app/application.hpp"
#include "platform/shell/arguments.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// Answered by the dispatcher itself.
Resultado<Json> avaliar_ficha(Aplicativo& app, const Argumentos& args);

Resultado<Json> avaliar_sintomas(Aplicativo& app, const Argumentos& args);
Resultado<Json> avaliar_evorix(Aplicativo& app, const Argumentos& args);
Resultado<Json> perguntas_evorix(Aplicativo& app, const Argumentos& args);

// Store into the patient's history and answer the whole history.
Resultado<Json> guardar_sintomas(Aplicativo& app, const Argumentos& args);
Resultado<Json> guardar_evorix(Aplicativo& app, const Argumentos& args);

}  // namespace quorlane
