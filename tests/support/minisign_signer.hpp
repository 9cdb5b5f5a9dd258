#pragma once
// A minisign key pair made at test time and a signer, for the update tests:
// the program's own secret key never exists outside whoever signs releases.

#include <sodium.h>

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quorlane::teste {

inline std::string base64(std::string_view bytes) {
  std::string saida(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(saida.data(), saida.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  saida.resize(saida.size() - 1);  // the terminating NUL
  return saida;
}

class ChavesMinisign {
 public:
  ChavesMinisign() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(pk_.data(), sk_.data());
    randombytes_buf(id_.data(), id_.size());
  }

  // The public key as the program is configured with it: base64 of the file.
  std::string chave_publica() const {
    const std::string linha = base64("Ed" + bytes(id_) + bytes(pk_));
    return base64("untrusted comment: minisign public key de teste\n" + linha + "\n");
  }

  // The signature as a manifest carries it: base64 of the .minisig file.
  // `prehash` picks "ED" (BLAKE2b-512 of the content) over "Ed".
  std::string assinar(std::string_view conteudo, bool prehash = true,
                      std::string_view comentario = "timestamp:1700000000\tfile:pacote.tar.gz") const {
    std::string mensagem(conteudo);
    if (prehash) {
      std::array<unsigned char, crypto_generichash_BYTES_MAX> h{};
      crypto_generichash(h.data(), h.size(), reinterpret_cast<const unsigned char*>(conteudo.data()), conteudo.size(),
                         nullptr, 0);
      mensagem = bytes(h);
    }
    std::array<unsigned char, crypto_sign_BYTES> sig{};
    crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(mensagem.data()), mensagem.size(),
                         sk_.data());
    const std::string global_msg = bytes(sig) + std::string(comentario);
    std::array<unsigned char, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, reinterpret_cast<const unsigned char*>(global_msg.data()),
                         global_msg.size(), sk_.data());
    const std::string arquivo = "untrusted comment: assinatura de teste\n" +
                                base64(std::string(prehash ? "ED" : "Ed") + bytes(id_) + bytes(sig)) +
                                "\ntrusted comment: " + std::string(comentario) + "\n" + base64(bytes(global)) + "\n";
    return base64(arquivo);
  }

 private:
  template <std::size_t N>
  static std::string bytes(const std::array<unsigned char, N>& a) {
    return std::string(reinterpret_cast<const char*>(a.data()), N);
  }
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk_{};
  std::array<unsigned char, 8> id_{};
};

}  // namespace quorlane::teste
