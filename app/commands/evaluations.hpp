#pragma once
// Commands of the evaluations the page calls on every change of its forms:
// the weighing, the BMI calculator, the patient screen, the tape ratios, the
// iron plan, and the metric glossary. Nothing here is stored.

#include "app/application.hpp"
#include "platform/shell/arguments.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

Resultado<Json> avaliar_exame(Aplicativo& app, const Argumentos& args);
Resultado<Json> avaliar_imc(Aplicativo& app, const Argumentos& args);
Resultado<Json> tela_do_paciente(Aplicativo& app, const Argumentos& args);
Resultado<Json> avaliar_fita(Aplicativo& app, const Argumentos& args);
Resultado<Json> calcular_ferro(Aplicativo& app, const Argumentos& args);
Resultado<Json> glossario(Aplicativo& app, const Argumentos& args);

}  // namespace quorlane
