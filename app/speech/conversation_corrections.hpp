#pragma once
// A correction taught during a consultation reaches the segments already
// transcribed at once (the running recording keeps the list it read at its
// start).

#include <vector>

#include "app/state.hpp"
#include "core/speech/corrections.hpp"

namespace quorlane {

// Applies the corrections to the text of every segment of the conversation,
// under the conversation's lock; a poisoned lock leaves the segments as they
// are.
void corrigir_trechos_da_conversa(Transcricao& transcricao,
                                  const std::vector<Correction>& correcoes);

}  // namespace quorlane
