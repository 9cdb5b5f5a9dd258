/*
 * Verifies a minisign signature over content held in memory, using libsodium, and hands back the
 * trusted comment only after two Ed25519 checks pass. The key and the signature both come as
 * base64 of a whole minisign text file, so each is decoded, split into lines, and its binary lines
 * decoded again. Lengths are checked before fixed offsets are read, and the key ids are compared
 * before any cryptography runs.
 */
#include "platform/updater/minisign.hpp"

#include <sodium.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace quorlane {

namespace {

// Decoded bytes never outnumber the characters, so the text's own size is room enough; `n` then
// trims the rest (56 characters without padding give 42 bytes). Line breaks, spaces and tabs are
// skipped. Empty text decodes to an empty string, not to nullopt, so callers must still check the
// size.
std::optional<std::string> de_base64(std::string_view texto) {
  std::string saida(texto.size(), '\0');
  std::size_t n = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(saida.data()), saida.size(), texto.data(), texto.size(),
                        "\r\n \t", &n, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  saida.resize(n);
  return saida;
}

// Callers pick lines by position, so empty lines in the middle stay and only those at the end are
// dropped: "a\r\n\nb\n" gives "a", "", "b".
std::vector<std::string> linhas(std::string_view texto) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i <= texto.size()) {
    std::size_t f = texto.find('\n', i);
    if (f == std::string_view::npos) f = texto.size();
    std::string l(texto.substr(i, f - i));
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(std::move(l));
    i = f + 1;
  }
  while (!r.empty() && r.back().empty()) r.pop_back();
  return r;
}

}  // namespace

Resultado<AssinaturaVerificada> verificar_minisign(std::string_view conteudo, std::string_view assinatura_base64,
                                                  std::string_view chave_publica_base64) {
  // sodium_init returns 1 when the library was already initialised, so only a negative value is a
  // failure.
  static const bool iniciado = sodium_init() >= 0;
  if (!iniciado) return falha("não consegui preparar a verificação de assinaturas");

  // The public key file: "untrusted comment: …" then base64 of "Ed" + id(8) + key(32).
  const auto arquivo_da_chave = de_base64(chave_publica_base64);
  if (!arquivo_da_chave) return falha("chave pública ilegível");
  const auto linhas_da_chave = linhas(*arquivo_da_chave);
  if (linhas_da_chave.size() < 2) return falha("chave pública ilegível");
  const auto chave = de_base64(linhas_da_chave[1]);
  // 2 + 8 + 32 = 42 bytes.
  if (!chave || chave->size() != 42 || chave->compare(0, 2, "Ed") != 0) return falha("chave pública ilegível");

  // The signature file: untrusted comment, base64 of alg(2) + id(8) + sig(64),
  // "trusted comment: …", base64 of the global signature(64).
  const auto arquivo = de_base64(assinatura_base64);
  if (!arquivo) return falha("assinatura ilegível");
  const auto l = linhas(*arquivo);
  constexpr std::string_view kConfiavel = "trusted comment: ";
  if (l.size() < 4 || !l[2].starts_with(kConfiavel)) return falha("assinatura ilegível");
  const auto assinatura = de_base64(l[1]);
  const auto global = de_base64(l[3]);
  // 2 + 8 + 64 = 74 bytes.
  if (!assinatura || assinatura->size() != 74 || !global || global->size() != 64) return falha("assinatura ilegível");
  const std::string algoritmo = assinatura->substr(0, 2);
  if (algoritmo != "Ed" && algoritmo != "ED") return falha("assinatura ilegível");

  // Points into `chave`, past the algorithm and the id (2 + 8).
  const auto* pk = reinterpret_cast<const unsigned char*>(chave->data() + 10);
  const std::string_view texto_de_falha = "a assinatura do pacote não confere com a chave da atualização";
  if (std::memcmp(assinatura->data() + 2, chave->data() + 2, 8) != 0) return falha(std::string(texto_de_falha));

  std::string mensagem;
  // "ED" signs the 64-byte BLAKE2b hash of the content, "Ed" the content itself.
  if (algoritmo == "ED") {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> resumo{};
    crypto_generichash(resumo.data(), resumo.size(), reinterpret_cast<const unsigned char*>(conteudo.data()),
                       conteudo.size(), nullptr, 0);
    mensagem.assign(reinterpret_cast<const char*>(resumo.data()), resumo.size());
  } else {
    mensagem.assign(conteudo);
  }
  const auto* sig = reinterpret_cast<const unsigned char*>(assinatura->data() + 10);
  if (crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(mensagem.data()), mensagem.size(),
                                  pk) != 0)
    return falha(std::string(texto_de_falha));

  // The trusted comment is signed together with the file's signature.
  const std::string comentario = l[2].substr(kConfiavel.size());
  // The signed bytes are the bare 64-byte signature, without algorithm or id, then the comment
  // without its prefix.
  const std::string global_msg = assinatura->substr(10, 64) + comentario;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(global_msg.data()), global_msg.size(),
                                  pk) != 0)
    return falha(std::string(texto_de_falha));
  return AssinaturaVerificada{comentario};
}

}  // namespace quorlane
