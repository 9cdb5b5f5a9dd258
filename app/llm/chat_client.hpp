#pragma once
// The one client of the language-model servers: a chat-completions request
// (enviar_ao_modelo) and the model list of the connection test. Each call
// builds its own HTTP client and shares nothing; failures are the Portuguese
// texts the page shows unchanged. The hosted service's API key goes only to
// the hosted address, as a bearer header, and never into a text, a model
// name or the model's answer as the program reads it (ocultar_chave); the
// local server is never sent it, and what it says is taken as it says it.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/llm/ai_settings.hpp"

namespace quorlane {

struct OpcoesDoCliente {
  // Only tests give another address, as a C++ argument: nothing a user or the
  // environment sets can send the key elsewhere.
  std::string endereco_hospedado = std::string(kEnderecoDoServicoHospedado);
  // None: 180 s hosted, 600 s local (the chat), 20 s (the model list).
  std::optional<std::chrono::milliseconds> tempo_limite;
  std::filesystem::path autoridades;  // the TLS trust file; empty: the system's
};

// The options of a running application (its TLS trust file, and the hosted
// address a test gave it).
OpcoesDoCliente opcoes_do_cliente(const Aplicativo& app);

struct RespostaDoModelo {
  std::string content;  // the first choice's message, as sent, the key hidden when hosted (ocultar_chave_na_resposta)
  std::string model;    // the model the server reports, else the one asked for
};

// Posts `corpo` to the chat path of the server of `ajustes`. The caller has
// checked the settings (check_ai_configured) and put "model" into the body.
// For the local server a top-level "response_format" is removed.
[[nodiscard]] Resultado<RespostaDoModelo> enviar_ao_modelo(const ia::Settings& ajustes, Json corpo,
                                                           const OpcoesDoCliente& opcoes = {});

// The connection test: the identifiers of the models the server lists.
[[nodiscard]] Resultado<std::vector<std::string>> listar_modelos_do_servidor(const ia::Settings& ajustes,
                                                                            const OpcoesDoCliente& opcoes = {});

}  // namespace quorlane
