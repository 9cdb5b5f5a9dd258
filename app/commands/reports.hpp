#pragma once
// The visit-note commands of the chart section: the whole chart, adding a
// note or an addendum, and one note with its addenda as text.

#include <string_view>

#include "app/application.hpp"
#include "platform/shell/arguments.hpp"
#include "core/records/chart.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// The patient's chart; an empty one (version 1) when no folder resolves or it
// does not exist yet. Creates nothing.
Resultado<Chart> ler_prontuario_do_paciente(Aplicativo& app, std::string_view nome);

Resultado<Json> ler_prontuario(Aplicativo& app, const Argumentos& args);
Resultado<Json> guardar_evolucao(Aplicativo& app, const Argumentos& args);
Resultado<Json> evolucao_em_texto(Aplicativo& app, const Argumentos& args);

}  // namespace quorlane
