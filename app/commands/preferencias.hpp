#pragma once
// The preferences commands: the page reads the whole preferences object and
// hands it back whole.

#include "app/aplicativo.hpp"
#include "app/dispatch/argumentos.hpp"
#include "core/json.hpp"
#include "core/preferences.hpp"
#include "core/resultado.hpp"

namespace quorlane {

// The reply shared by ler_preferencias, salvar_preferencias and aceitar_termo:
// the stored preferences, or the rejection with the failure's text.
Resultado<Json> responder_preferencias(const Resultado<Prefs>& prefs);

Resultado<Json> ler_preferencias(Aplicativo& app, const Argumentos& args);
Resultado<Json> salvar_preferencias(Aplicativo& app, const Argumentos& args);

}  // namespace quorlane
