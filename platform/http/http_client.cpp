#include "platform/http/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/common/text.hpp"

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

struct RespostaDeUmSalto {
  RespostaHttp resposta;
  std::string destino;  // the absolute address a redirect points to, else empty
};

// One request to `url`, with everything else from `pedido`.
std::expected<RespostaDeUmSalto, FalhaHttp> trocar(const PedidoHttp& pedido, const std::string& url,
                                                   std::chrono::milliseconds tempo_limite) {
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return std::unexpected(FalhaHttp{EtapaDaFalha::envio, "não consegui preparar o cliente HTTP"});
  CURL* c = curl.get();
  char detalhe[CURL_ERROR_SIZE] = {};
  Recebido recebido;
  recebido.limite = pedido.limite_do_corpo;
  Lista cabecalhos;
  for (const auto& [nome, valor] : pedido.cabecalhos)
    cabecalhos.l = curl_slist_append(cabecalhos.l, (nome + ": " + valor).c_str());

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, pedido.somente_https ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!pedido.autoridades.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, pedido.autoridades.c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, tempo_limite.count())));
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
  RespostaDeUmSalto resposta{RespostaHttp{status, std::move(recebido.corpo)}, {}};
  char* destino = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &destino) == CURLE_OK && destino) resposta.destino = destino;
  return resposta;
}

bool redirecionamento(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool https(std::string_view url) {
  constexpr std::string_view kEsquema = "https://";
  if (url.size() < kEsquema.size()) return false;
  for (std::size_t i = 0; i < kEsquema.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kEsquema[i]) return false;
  return true;
}

}  // namespace

std::expected<RespostaHttp, FalhaHttp> enviar_pedido_http(const PedidoHttp& pedido) {
  static std::once_flag iniciado;
  std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  using Relogio = std::chrono::steady_clock;
  const Relogio::time_point prazo = Relogio::now() + pedido.tempo_limite;
  const int saltos = pedido.post ? 0 : std::max(0, pedido.redirecionamentos);
  std::string url = pedido.url;
  for (int salto = 0;; ++salto) {
    const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now());
    if (salto > 0 && restante.count() <= 0)
      return std::unexpected(FalhaHttp{EtapaDaFalha::envio, "o tempo acabou entre um redirecionamento e outro"});
    auto r = trocar(pedido, url, restante);
    if (!r) return std::unexpected(std::move(r).error());
    if (saltos == 0 || !redirecionamento(r->resposta.status) || r->destino.empty()) return std::move(r->resposta);
    if (salto == saltos)
      return std::unexpected(
          FalhaHttp{EtapaDaFalha::envio, "o servidor redirecionou mais de " + std::to_string(saltos) + " vezes"});
    if (pedido.somente_https && !https(r->destino))
      return std::unexpected(FalhaHttp{EtapaDaFalha::envio, "o servidor redirecionou para um endereço sem https (" +
                                                                citar_valor(r->destino) + "), e ele foi recusado"});
    url = std::move(r->destino);
  }
}

}  // namespace quorlane
