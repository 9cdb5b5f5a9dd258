/*
 * Accepting, rejecting and dropping a channel all answer through enviar, where the first answer
 * uses up the callback.
 */
#include "platform/shell/protocol.hpp"

#include "core/common/text.hpp"

namespace quorlane {

CanalDeResposta::~CanalDeResposta() {
  // f_ is empty after a move, descartar or an earlier answer.
  if (f_) enviar(Resposta{false, texto_json("o comando terminou sem resposta")});
}

void CanalDeResposta::enviar(Resposta r) {
  if (!f_) return;
  // Emptied before the call, so an answer made from inside the callback is ignored.
  auto f = std::exchange(f_, nullptr);
  f(std::move(r));
}

void CanalDeResposta::aceitar(const Json& resposta) {
  enviar(Resposta{true, escrever_compacto(resposta)});
}

void CanalDeResposta::rejeitar(std::string_view mensagem) {
  enviar(Resposta{false, texto_json(mensagem)});
}

std::string texto_de_comando_inexistente(std::string_view nome) {
  return "Command " + citar_valor(nome) + " not found";
}

}  // namespace quorlane
