#include "app/llm/structured_note.hpp"

namespace quorlane {

void desligar_estruturado(Aplicativo& app) {
  if (auto sessao = app.estruturado().sessao.travar()) (*sessao)->reset();
}

}  // namespace quorlane
