#pragma once
// The preferences commands: the page reads the whole preferences object and
// hands it back whole.

#include "app/application.hpp"
#include "platform/shell/arguments.hpp"
#include "core/common/json.hpp"
#include "core/records/preferences.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// The reply shared by ler_preferencias, salvar_preferencias and aceitar_termo:
// the stored preferences, or the rejection with the failure's text.
Resultado<Json> responder_preferencias(const Resultado<Prefs>& prefs);

Resultado<Json> ler_preferencias(Aplicativo& app, const Argumentos& args);
Resultado<Json> salvar_preferencias(Aplicativo& app, const Argumentos& args);

}  // namespace quorlane
