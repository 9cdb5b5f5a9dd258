#pragma once
// The PulseAudio platform (also served by PipeWire's PulseAudio server): the
// microphone is the default source, taken in its own sample format, rate and
// channel count and converted here; the computer's audio is the monitor of
// the default sink. The server is the one the environment names
// (PULSE_SERVER) or the user's own.

#include <memory>
#include <string>

#include "platform/audio/capture.hpp"

namespace quorlane {

std::unique_ptr<PlataformaDeAudio> plataforma_pulse();

// A sound server's error code (PA_ERR_…) said in Portuguese, as the system's
// text of the microphone messages: the library's own is English.
std::string texto_do_pulseaudio(int codigo);

}  // namespace quorlane
