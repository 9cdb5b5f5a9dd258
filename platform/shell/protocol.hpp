#pragma once
// The page-to-program protocol as the shell speaks it: a call (a name and a
// JSON object of arguments) answered exactly once through its answer
// channel, and events sent to the page by name with a JSON payload. The
// command handler behind the shell and the arguments' reader
// (platform/shell/arguments.hpp) build on these.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/json.hpp"

namespace quorlane {

struct Resposta {
  bool sucesso = false;
  std::string json;  // the compact reply, or the rejection as a JSON string
};

// Answers a call exactly once: a second answer is ignored, and a call dropped
// without an answer is rejected rather than left waiting forever.
class CanalDeResposta {
 public:
  using Funcao = std::function<void(Resposta)>;
  CanalDeResposta() = default;
  explicit CanalDeResposta(Funcao f) : f_(std::move(f)) {}
  CanalDeResposta(CanalDeResposta&& o) noexcept : f_(std::exchange(o.f_, nullptr)) {}
  CanalDeResposta& operator=(CanalDeResposta&&) = delete;
  CanalDeResposta(const CanalDeResposta&) = delete;
  ~CanalDeResposta();

  void aceitar(const Json& resposta);
  void rejeitar(std::string_view mensagem);
  // Lets the call go without an answer (the shell answers a name that is no
  // command with its own text).
  void descartar() { f_ = nullptr; }

 private:
  void enviar(Resposta r);
  Funcao f_;
};

struct Chamada {
  std::string nome;
  Json argumentos;  // a JSON object
  CanalDeResposta resposta;
};

// "Command {} not found": the shell's text for a name that is no command.
std::string texto_de_comando_inexistente(std::string_view nome);

// Receives every event for the page; may be called from any thread and must
// not wait for the main thread.
using EmissorDeEventos = std::function<void(std::string_view nome, const Json& dados)>;

}  // namespace quorlane
