#include "core/common/digest.hpp"

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/common/files.hpp"

namespace quorlane {

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr);
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(ctx_);
}

void Sha256::acrescentar(const void* bytes, std::size_t n) {
  EVP_DigestUpdate(ctx_, bytes, n);
}

std::string Sha256::hexadecimal() {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx_, d, &n);
  return hexadecimal_minusculo({d, n});
}

std::string hexadecimal_minusculo(std::span<const unsigned char> bytes) {
  static constexpr char kDigitos[] = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    s += kDigitos[b >> 4];
    s += kDigitos[b & 0xf];
  }
  return s;
}

Resultado<std::string> sha256_do_arquivo(const std::filesystem::path& arquivo) {
  std::optional<ArquivoAberto> aberto;
  QL_TENTAR(aberto, abrir_para_ler(arquivo));
  if (!aberto) return falha(texto_do_sistema(ENOENT));
  return sha256_do_descritor(aberto->descritor());
}

Resultado<std::string> sha256_do_descritor(int fd) {
  Sha256 sha;
  std::vector<char> bloco(1 << 20);
  for (off_t posicao = 0;;) {
    const ssize_t n = ::pread(fd, bloco.data(), bloco.size(), posicao);
    if (n < 0) {
      if (errno == EINTR) continue;
      return falha(texto_do_sistema(errno));
    }
    if (n == 0) break;
    sha.acrescentar(bloco.data(), static_cast<std::size_t>(n));
    posicao += n;
  }
  return sha.hexadecimal();
}

}  // namespace quorlane
