#pragma once
// Commands of the regional evaluations: DEXA fat distribution, subcutaneous
// ultrasound and leg volume.

#include "app/application.hpp"
#include "platform/shell/arguments.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

Resultado<Json> avaliar_dexa(Aplicativo& app, const Argumentos& args);
Resultado<Json> avaliar_ultrassom(Aplicativo& app, const Argumentos& args);
Resultado<Json> calcular_volume_pernas(Aplicativo& app, const Argumentos& args);

// Answered by the dispatcher itself: stores the legs that give a volume.
Resultado<Json> guardar_volume_de_pernas(Aplicativo& app, const Argumentos& args);

}  // namespace quorlane
