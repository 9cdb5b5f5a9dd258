#include "app/speech/recording.hpp"

#include <optional>
#include <string>
#include <utility>

namespace quorlane {

Resultado<void> parar_gravacao(Aplicativo& app) {
  std::optional<SessaoDeGravacao> sessao;
  {
    auto slot = app.transcricao().sessao.travar();
    if (!slot) return falha(std::string(kEstadoDaGravacaoTravado));
    sessao = std::exchange(**slot, std::nullopt);
  }
  // The slot is let go before waiting: the worker may take it on its way out.
  if (!sessao) return {};
  if (sessao->controle) sessao->controle->parar.store(true);
  if (sessao->tarefa.joinable()) sessao->tarefa.join();
  return {};
}

}  // namespace quorlane
