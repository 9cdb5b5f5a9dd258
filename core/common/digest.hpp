#pragma once
// SHA-256 digests as lower-case hexadecimal text: of a file read in pieces, or
// of bytes fed as they arrive (a download in progress).

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

#include "core/common/result.hpp"

struct evp_md_ctx_st;  // OpenSSL's EVP_MD_CTX

namespace quorlane {

// Bytes as lower-case hexadecimal, two digits per byte.
std::string hexadecimal_minusculo(std::span<const unsigned char> bytes);

// SHA-256 of a file's bytes, read in pieces once abrir_para_ler has checked
// its type; the error is the reason alone.
[[nodiscard]] Resultado<std::string> sha256_do_arquivo(const std::filesystem::path& arquivo);

// SHA-256 of everything an open file holds, read from its start whatever its
// position; the error is the reason alone.
[[nodiscard]] Resultado<std::string> sha256_do_descritor(int fd);

// A digest fed piece by piece.
class Sha256 {
 public:
  Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  ~Sha256();

  void acrescentar(const void* bytes, std::size_t n);
  // The digest of everything fed so far; the object is spent afterwards.
  std::string hexadecimal();

 private:
  ::evp_md_ctx_st* ctx_;
};

}  // namespace quorlane
