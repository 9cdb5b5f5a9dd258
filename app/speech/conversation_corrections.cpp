/*
 * Rewrites each segment's text in place under the lock, so a second call works on text that is
 * already corrected.
 */
#include "app/speech/conversation_corrections.hpp"

namespace quorlane {

void corrigir_trechos_da_conversa(Transcricao& transcricao,
                                  const std::vector<Correction>& correcoes) {
  auto conversa = transcricao.conversa->travar();
  if (!conversa) return;
  for (auto& trecho : (*conversa)->trechos) trecho.text = apply_corrections(trecho.text, correcoes);
}

}  // namespace quorlane
