#include "core/arquivos.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorlane {

namespace {

std::error_code erro_do_sistema() { return std::error_code(errno, std::system_category()); }

// Closes the descriptor on every path out.
struct Descritor {
  int fd = -1;
  ~Descritor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::expected<std::string, std::error_code> ler_arquivo_inteiro(const std::filesystem::path& caminho) {
  Descritor d{::open(caminho.c_str(), O_RDONLY | O_CLOEXEC)};
  if (d.fd < 0) return std::unexpected(erro_do_sistema());
  std::string saida;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(d.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(erro_do_sistema());
    }
    if (n == 0) break;
    saida.append(buf, static_cast<std::size_t>(n));
  }
  return saida;
}

std::expected<void, std::error_code> gravar_e_sincronizar(const std::filesystem::path& caminho,
                                                          std::string_view bytes) {
  Descritor d{::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  if (d.fd < 0) return std::unexpected(erro_do_sistema());
  std::size_t feito = 0;
  while (feito < bytes.size()) {
    const ssize_t n = ::write(d.fd, bytes.data() + feito, bytes.size() - feito);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(erro_do_sistema());
    }
    feito += static_cast<std::size_t>(n);
  }
  if (::fsync(d.fd) != 0) return std::unexpected(erro_do_sistema());
  const int fd = d.fd;
  d.fd = -1;
  if (::close(fd) != 0) return std::unexpected(erro_do_sistema());
  return {};
}

void sincronizar_pasta(const std::filesystem::path& pasta) {
  Descritor d{::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) ::fsync(d.fd);
}

}  // namespace quorlane
