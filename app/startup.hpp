#pragma once
// The two hooks that the desktop application installs in its window: the
// set-up step, run once when the event loop has started, and the
// window-event listener. The start-up itself is app/window/window_startup.hpp.

#include <functional>
#include <memory>

#include "app/application.hpp"
#include "core/common/result.hpp"
#include "core/records/preferences.hpp"
#include "platform/shell/context.hpp"
#include "platform/shell/file_scope.hpp"
#include "platform/shell/window_events.hpp"
#include "platform/volumes/volumes.hpp"

namespace quorlane {

// --- Set-up step -----------------------------------------------------------------

// Reads the preferences, opens the page's file scope to the patients folder
// and the report logo, and starts the memory-card watcher thread, which runs
// until the process exits. Never fails; a watcher thread that cannot be
// started ends the program ("failed to spawn thread").
void configurar_aplicativo(Aplicativo& app);

// The same, with the media that the watcher looks at given (tests); the
// first form watches the application's own.
void configurar_aplicativo(Aplicativo& app, std::shared_ptr<Volumes> volumes);

// Allows the patients folder (with everything below it) and the report logo
// in the page's file scope, through the window's hook on `app`; never fails.
// Also run after every successful save of the preferences.
void permitir_pasta_e_logo(Aplicativo& app, const Prefs& prefs);

// What that hook does against the window's scope: the folder when present,
// then the logo when present; a path the scope refuses is skipped silently.
void abrir_escopo_de_arquivos(EscopoDeArquivos& escopo, const Prefs& prefs);

// --- Window events -----------------------------------------------------------------

// On a close request, stops a running recording and waits for its thread;
// its failure is dropped. The close itself is never prevented.
void tratar_evento_da_janela(Aplicativo& app, EventoDaJanela evento);

}  // namespace quorlane
