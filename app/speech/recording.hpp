#pragma once
// Stopping the running recording from outside its commands (closing the
// window, restarting the program).

#include "app/application.hpp"
#include "core/common/result.hpp"

namespace quorlane {

inline constexpr std::string_view kTranscricaoTerminouComErro = "a transcrição terminou com erro";

// Sets the recording's stop flag and waits until its thread has ended; done
// at once when no recording runs. A marked lock of the recording slot answers
// "estado da gravação travado".
[[nodiscard]] Resultado<void> parar_gravacao(Aplicativo& app);

}  // namespace quorlane
