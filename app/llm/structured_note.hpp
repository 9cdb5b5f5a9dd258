#pragma once
// The live structured chart note of the consultation, as the transcription
// commands steer it.

#include "app/application.hpp"

namespace quorlane {

// Switches the note off by emptying its slot; a marked lock leaves it as it is.
void desligar_estruturado(Aplicativo& app);

}  // namespace quorlane
