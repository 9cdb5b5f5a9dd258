#pragma once
// One HTTP exchange over libcurl (the language-model servers, the update
// server): a new client per request, only http and https (or https alone),
// no redirects followed unless the request allows some (each hop then a new
// request with the same checks and cap), TLS verification always on, one
// time-out for the whole exchange, a cap on the body. It tells a request that got no answer
// (no server, refused, time-out before the status) from an answer whose body
// could not be read, because the messages differ.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quorlane {

struct PedidoHttp {
  bool post = false;  // POST with `corpo`, else GET without a body
  std::string url;
  std::vector<std::pair<std::string, std::string>> cabecalhos;
  std::string corpo;
  std::chrono::milliseconds tempo_limite{20000};
  // The certificate authorities to trust (a PEM file); empty: the system's.
  std::filesystem::path autoridades;
  bool somente_https = false;
  std::size_t limite_do_corpo = 64u << 20;
  // Redirects of a GET to follow (301, 302, 303, 307, 308); 0: the
  // redirect itself is the answer. A hop that leaves https when the request
  // is https-only, or one hop too many, fails the request.
  int redirecionamentos = 0;
};

struct RespostaHttp {
  long status = 0;
  std::string corpo;
};

enum class EtapaDaFalha { envio, leitura };

struct FalhaHttp {
  EtapaDaFalha etapa = EtapaDaFalha::envio;
  std::string texto;  // the client's own description
};

[[nodiscard]] std::expected<RespostaHttp, FalhaHttp> enviar_pedido_http(const PedidoHttp& pedido);

}  // namespace quorlane
