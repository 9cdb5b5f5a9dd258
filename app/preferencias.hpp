#pragma once
// Loading and saving the preferences of the running application.

#include <filesystem>

#include "app/aplicativo.hpp"
#include "core/preferences.hpp"
#include "core/resultado.hpp"

namespace quorlane {

// <data folder>/preferencias.json, or the message when there is no data folder.
Resultado<std::filesystem::path> caminho_das_preferencias(const Aplicativo& app);

// The preferences as stored, or the defaults on any failure; never fails.
Prefs carregar_preferencias(Aplicativo& app);

// Cleans, writes the whole document and returns the cleaned value.
Resultado<Prefs> gravar_preferencias(Aplicativo& app, Prefs prefs);

}  // namespace quorlane
