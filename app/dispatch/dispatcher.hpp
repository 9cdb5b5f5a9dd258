#pragma once
// Command dispatch: the page calls a command by name with a JSON object of
// arguments and gets exactly one answer, a compact JSON reply or a rejection
// (a JSON string with the Portuguese message the page shows unchanged).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/application.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "platform/shell/arguments.hpp"
#include "platform/shell/protocol.hpp"

namespace quorlane {

// --- Commands ----------------------------------------------------------------

enum class TipoDeComando : std::uint8_t {
  sincrono,    // the handler runs on the dispatching (main) thread
  embutido,    // a small body of the dispatcher itself, same thread
  assincrono,  // a task on the pool; answers when it ends
};

// A handler reads its arguments, does its work and gives the reply or the
// message; the dispatcher turns that into the one answer.
using Manipulador = Resultado<Json> (*)(Aplicativo& app, const Argumentos& args);

struct Comando {
  std::string_view nome;
  TipoDeComando tipo;
  Manipulador manipulador;  // nullptr: not available yet
};

// All 120 commands, sorted by name.
std::span<const Comando> tabela_de_comandos();
const Comando* procurar_comando(std::string_view nome);

inline constexpr std::string_view kComandoIndisponivel = "comando ainda não disponível: ";

// --- Calls (the protocol types live with the shell) -------------------------------

// Hands the call to its command and returns true; returns false (without
// answering) when the name is no command, and the shell rejects the call with
// texto_de_comando_inexistente. Names beginning "plugin:" never come here.
bool despachar_comando(Aplicativo& app, Chamada&& chamada);

// Runs one known command for the call: on this thread, or as a task on the
// pool for an asynchronous one. The call is answered exactly once.
void despachar(Aplicativo& app, const Comando& comando, Chamada&& chamada);

}  // namespace quorlane
