#pragma once
// Start-up of the desktop program: configures the window, builds the
// application context on its own thread, builds the window and runs the
// event loop. Linked only into the window program and its tests.

#include <cstddef>
#include <functional>

#include "core/common/result.hpp"
#include "platform/shell/context.hpp"

namespace quorlane {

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

}  // namespace quorlane
