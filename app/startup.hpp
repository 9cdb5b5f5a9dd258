#pragma once
// Start-up of the desktop application, and the two hooks that it installs in
// the window: the set-up step, run once when the event loop has started, and
// the window-event listener.

#include <functional>
#include <memory>

#include "app/application.hpp"
#include "core/records/preferences.hpp"
#include "core/common/result.hpp"
#include "platform/shell/context.hpp"
#include "platform/shell/file_scope.hpp"
#include "platform/shell/window_events.hpp"
#include "platform/volumes/volumes.hpp"

namespace quorlane {

// --- Start-up (app/window/window_startup.cpp, linked only into the window program) -----

// The program entry's one call: configures the window (plugins, the managed
// states, the window-event listener, the command handler, the set-up step),
// builds the application context on its own thread, builds the window and
// runs the event loop. Never returns: the process exits with the loop's code.
[[noreturn]] void iniciar_aplicativo(int argc, char** argv);

// The parts that start-up takes from outside, so that tests can make them fail.
struct PecasDoInicio {
  std::function<Resultado<ContextoDaAplicacao>()> montar_contexto;
};
[[noreturn]] void iniciar_aplicativo_com(int argc, char** argv, PecasDoInicio pecas);

// The context thread's name and stack reservation (8 MiB).
inline constexpr const char* kNomeDaThreadDoContexto = "contexto-gerado";
inline constexpr std::size_t kPilhaDaThreadDoContexto = 8u * 1024u * 1024u;

// --- Set-up step -----------------------------------------------------------------

// Reads the preferences, opens the page's file scope to the patients folder
// and the report logo, and starts the memory-card watcher thread, which runs
// until the process exits. Never fails; a watcher thread that cannot be
// started ends the program ("failed to spawn thread").
void configurar_aplicativo(Aplicativo& app);

// The same, with the media that the watcher looks at given (tests).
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
