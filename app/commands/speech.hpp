#pragma once
// Commands of the speech models and of the recording (transcription).

#include "app/application.hpp"
#include "platform/shell/arguments.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// Status of the models and of the recording slot (answered by the
// dispatcher itself): {"model","gpu","missing","missingBytes","recording"}.
Resultado<Json> estado_da_transcricao(Aplicativo& app, const Argumentos& args);

// Downloads the missing model files (a task on the pool); null when done.
Resultado<Json> baixar_modelos_da_transcricao(Aplicativo& app, const Argumentos& args);

// Starts loading the chosen recognition model in the background when its
// file is present; null at once, always.
Resultado<Json> preparar_transcricao(Aplicativo& app, const Argumentos& args);

}  // namespace quorlane
