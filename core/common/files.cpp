#include "core/common/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace quorlane {

namespace {

std::string mensagem(std::string_view verbo, const std::filesystem::path& caminho,
                     std::string_view motivo) {
  return "não consegui " + std::string(verbo) + " " + caminho.string() + ": " + std::string(motivo);
}

// Closes the descriptor on every path out.
struct Descritor {
  int fd = -1;
  ~Descritor() {
    if (fd >= 0) ::close(fd);
  }
  int soltar() { return std::exchange(fd, -1); }
};

}  // namespace

std::string texto_do_sistema(int erro) {
  return std::system_category().message(erro);
}

Resultado<LeituraDeArquivo> ler_arquivo_inteiro(const std::filesystem::path& caminho) {
  Descritor d{::open(caminho.c_str(), O_RDONLY | O_CLOEXEC)};
  if (d.fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return LeituraDeArquivo{};
    return falha(mensagem("ler", caminho, texto_do_sistema(errno)));
  }
  std::string conteudo;
  char bloco[65536];
  while (true) {
    const ssize_t n = ::read(d.fd, bloco, sizeof bloco);
    if (n < 0) {
      if (errno == EINTR) continue;
      return falha(mensagem("ler", caminho, texto_do_sistema(errno)));
    }
    if (n == 0) break;
    conteudo.append(bloco, static_cast<std::size_t>(n));
  }
  return LeituraDeArquivo{std::move(conteudo)};
}

std::filesystem::path caminho_temporario(const std::filesystem::path& arquivo) {
  std::filesystem::path t = arquivo;
  t += ".novo";
  return t;
}

Resultado<void> gravar_arquivo_atomico(const std::filesystem::path& arquivo,
                                       std::string_view conteudo) {
  const auto temporario = caminho_temporario(arquivo);
  {
    Descritor d{::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (d.fd < 0) return falha(mensagem("gravar", temporario, texto_do_sistema(errno)));
    std::size_t feito = 0;
    while (feito < conteudo.size()) {
      const ssize_t n = ::write(d.fd, conteudo.data() + feito, conteudo.size() - feito);
      if (n < 0) {
        if (errno == EINTR) continue;
        return falha(mensagem("gravar", temporario, texto_do_sistema(errno)));
      }
      feito += static_cast<std::size_t>(n);
    }
    if (::fsync(d.fd) != 0) return falha(mensagem("gravar", temporario, texto_do_sistema(errno)));
    if (::close(d.soltar()) != 0)
      return falha(mensagem("gravar", temporario, texto_do_sistema(errno)));
  }
  if (::rename(temporario.c_str(), arquivo.c_str()) != 0)
    return falha(mensagem("gravar", arquivo, texto_do_sistema(errno)));
  // The rename itself becomes durable with the folder's entry.
  const auto pasta = arquivo.has_parent_path() ? arquivo.parent_path() : std::filesystem::path(".");
  Descritor p{::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (p.fd >= 0) ::fsync(p.fd);
  return {};
}

Resultado<void> criar_pasta(const std::filesystem::path& pasta) {
  std::error_code ec;
  std::filesystem::create_directories(pasta, ec);
  if (ec) return falha(mensagem("criar", pasta, ec.message()));
  // An existing file of that name is no folder.
  if (!std::filesystem::is_directory(pasta, ec))
    return falha(mensagem("criar", pasta, texto_do_sistema(EEXIST)));
  return {};
}

}  // namespace quorlane
