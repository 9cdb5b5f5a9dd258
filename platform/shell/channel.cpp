/*
 * Makes the channel's key, checks and unpacks the page's messages, and wraps the replies. The key
 * from nova_chave_do_canal is what ler_mensagem_da_pagina expects back, compared through
 * mesma_chave before the command name is read. Separate helpers split service names and restrict
 * the addresses that may be opened.
 */
#include "platform/shell/channel.hpp"

#include <sys/random.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace quorlane {

std::string nova_chave_do_canal() {
  std::array<unsigned char, 32> bytes{};
  std::size_t lidos = 0;
  while (lidos < bytes.size()) {
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from what has already been filled.
    const ssize_t n = ::getrandom(bytes.data() + lidos, bytes.size() - lidos, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Without randomness there is no channel worth opening.
      throw std::runtime_error(std::string("getrandom: ") + std::strerror(errno));
    }
    lidos += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string chave;
  chave.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // High half first: the byte 0xa7 becomes "a7".
    chave.push_back(kHex[b >> 4]);
    chave.push_back(kHex[b & 15]);
  }
  return chave;
}

bool mesma_chave(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Differences are gathered with OR instead of returning at the first one; volatile keeps the
  // compiler from shortening the loop.
  volatile unsigned char diferenca = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    diferenca = diferenca | static_cast<unsigned char>(a[i] ^ b[i]);
  return diferenca == 0;
}

Resultado<MensagemDaPagina> ler_mensagem_da_pagina(std::string_view texto, std::string_view chave) {
  auto json = ler_json(texto, {.posicoes = false});
  if (!json || !json->e_objeto()) return falha(std::string(kMensagemRecusada));
  const Json* recebida = json->membro("chave");
  // An empty expected key is refused explicitly, because mesma_chave finds two empty texts equal.
  if (!recebida || !recebida->e_texto() || chave.empty() || !mesma_chave(recebida->texto(), chave))
    return falha(std::string(kMensagemRecusada));

  const Json* nome = json->membro("nome");
  if (!nome || !nome->e_texto()) return falha(std::string(kMensagemInvalida));
  MensagemDaPagina m;
  m.nome = nome->texto();
  const Json* argumentos = json->membro("argumentos");
  // Missing or null arguments become an empty object, which keeps the promise that argumentos is
  // an object; a list or a text is refused.
  if (!argumentos || argumentos->nulo()) {
    m.argumentos = Json::objeto();
  } else if (argumentos->e_objeto()) {
    m.argumentos = *argumentos;
  } else {
    return falha(std::string(kMensagemInvalida));
  }
  return m;
}

std::string envelope_da_resposta(bool sucesso, std::string_view json) {
  std::string s = sucesso ? R"({"ok":true,"valor":)" : R"({"ok":false,"erro":)";
  // The text goes in verbatim, so it must already be valid JSON: an error needs its own quotes and
  // escapes.
  s.append(json);
  s.push_back('}');
  return s;
}

std::optional<NomeDePlugin> ler_nome_de_plugin(std::string_view nome) {
  constexpr std::string_view prefixo = "plugin:";
  if (!nome.starts_with(prefixo)) return std::nullopt;
  nome.remove_prefix(prefixo.size());
  // The first bar splits the name, so "plugin:a|b|c" gives "a" and "b|c"; an empty half gives
  // none.
  const auto barra = nome.find('|');
  if (barra == std::string_view::npos || barra == 0 || barra + 1 == nome.size())
    return std::nullopt;
  return NomeDePlugin{std::string(nome.substr(0, barra)), std::string(nome.substr(barra + 1))};
}

bool endereco_abrivel(std::string_view endereco) {
  const auto dois_pontos = endereco.find(':');
  if (dois_pontos == std::string_view::npos || dois_pontos == 0) return false;
  std::string esquema;
  for (char c : endereco.substr(0, dois_pontos)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
    esquema.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and be taken
  // for control characters.
  for (char c : endereco)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return esquema == "mailto" || esquema == "tel" || esquema == "http" || esquema == "https";
}

}  // namespace quorlane
