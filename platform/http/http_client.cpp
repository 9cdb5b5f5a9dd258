#include "platform/http/http_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace quorlane {

namespace {

struct Recebido {
  std::string corpo;
  std::size_t limite = 0;
  bool grande_demais = false;
};

std::size_t ao_receber(char* p, std::size_t tamanho, std::size_t n, void* dados) {
  auto* r = static_cast<Recebido*>(dados);
  const std::size_t bytes = tamanho * n;
  if (r->corpo.size() + bytes > r->limite) {
    r->grande_demais = true;
    return 0;
  }
  r->corpo.append(p, bytes);
  return bytes;
}

struct Lista {
  curl_slist* l = nullptr;
  ~Lista() { curl_slist_free_all(l); }
};

}  // namespace

std::expected<RespostaHttp, FalhaHttp> enviar_pedido_http(const PedidoHttp& pedido) {
  static std::once_flag iniciado;
  std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return std::unexpected(FalhaHttp{EtapaDaFalha::envio, "não consegui preparar o cliente HTTP"});
  CURL* c = curl.get();
  char detalhe[CURL_ERROR_SIZE] = {};
  Recebido recebido;
  recebido.limite = pedido.limite_do_corpo;
  Lista cabecalhos;
  for (const auto& [nome, valor] : pedido.cabecalhos)
    cabecalhos.l = curl_slist_append(cabecalhos.l, (nome + ": " + valor).c_str());

  curl_easy_setopt(c, CURLOPT_URL, pedido.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, pedido.somente_https ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!pedido.autoridades.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, pedido.autoridades.c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(pedido.tempo_limite.count()));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalhe);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.l);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &ao_receber);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &recebido);
  if (pedido.post) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, pedido.corpo.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(pedido.corpo.size()));
  } else {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }

  const CURLcode r = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (r != CURLE_OK) {
    std::string texto = recebido.grande_demais
                            ? "a resposta passou de " + std::to_string(pedido.limite_do_corpo >> 20) + " MiB"
                        : detalhe[0]           ? std::string(detalhe)
                                               : std::string(curl_easy_strerror(r));
    // No status means no answer arrived at all.
    return std::unexpected(FalhaHttp{status == 0 ? EtapaDaFalha::envio : EtapaDaFalha::leitura, texto});
  }
  return RespostaHttp{status, std::move(recebido.corpo)};
}

}  // namespace quorlane
