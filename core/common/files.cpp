#include "core/common/files.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>
#include <system_error>
#include <utility>

#include "core/common/text.hpp"

namespace quorlane {

namespace {

std::string mensagem(std::string_view verbo, const std::filesystem::path& caminho,
                     std::string_view motivo) {
  return "não consegui " + std::string(verbo) + " " + citar_caminho(caminho) + ": " + std::string(motivo);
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

std::string citar_caminho(const std::filesystem::path& caminho) {
  const std::string texto = caminho.string();
  if (contar_caracteres(texto) <= kCaracteresCitados) return texto;
  std::vector<std::filesystem::path> partes;
  for (const auto& p : caminho.relative_path())
    if (!p.empty()) partes.push_back(p);
  // A part longer than a file name can be is no name: cut it too.
  const auto parte = [&](std::size_t k) { return std::filesystem::path(citar_valor(partes[k].string())); };
  if (partes.size() < 2) return citar_valor(texto);
  const std::string fim = (parte(partes.size() - 2) / parte(partes.size() - 1)).string();
  const std::size_t n = contar_caracteres(fim) + 1;  // with its separator
  const std::string inicio =
      n < kCaracteresCitados ? primeiros_caracteres(texto, kCaracteresCitados - n) : std::string();
  return inicio + "…" + std::string(1, static_cast<char>(std::filesystem::path::preferred_separator)) + fim;
}

ArquivoAberto::ArquivoAberto(ArquivoAberto&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

ArquivoAberto& ArquivoAberto::operator=(ArquivoAberto&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

ArquivoAberto::~ArquivoAberto() {
  if (fd_ >= 0) ::close(fd_);
}

Resultado<std::optional<ArquivoAberto>> abrir_para_ler(const std::filesystem::path& caminho,
                                                       LinkSimbolico link) {
  QL_VERIFICAR(conferir_caminho(caminho));
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (link == LinkSimbolico::recusar) flags |= O_NOFOLLOW;
  ArquivoAberto arquivo{::open(caminho.c_str(), flags)};
  if (arquivo.descritor() < 0) {
    const int erro = errno;
    if (erro == ENOENT || erro == ENOTDIR) return std::optional<ArquivoAberto>();
    if (erro == ELOOP && link == LinkSimbolico::recusar) return falha("é um link simbólico");
    return falha(texto_do_sistema(erro));
  }
  struct stat estado {};
  if (::fstat(arquivo.descritor(), &estado) != 0) return falha(texto_do_sistema(errno));
  if (!S_ISREG(estado.st_mode) && !S_ISDIR(estado.st_mode)) return falha("não é um arquivo comum");
  return std::optional<ArquivoAberto>(std::move(arquivo));
}

Resultado<LeituraDeArquivo> ler_arquivo_inteiro(const std::filesystem::path& caminho, const ComoLer& como) {
  auto aberto = abrir_para_ler(caminho, como.link);
  if (!aberto) return falha(mensagem("ler", caminho, aberto.error()));
  if (!*aberto) return LeituraDeArquivo{};
  const ArquivoAberto& arquivo = **aberto;
  LeituraDeArquivo lido{std::string(), false};
  std::string& conteudo = *lido.conteudo;
  char bloco[65536];
  while (true) {
    // One byte past the limit tells a file that holds more.
    const std::uint64_t falta = como.limite - std::min<std::uint64_t>(como.limite, conteudo.size());
    const std::size_t pedir = falta >= sizeof bloco ? sizeof bloco : static_cast<std::size_t>(falta) + 1;
    const ssize_t n = ::read(arquivo.descritor(), bloco, pedir);
    if (n < 0) {
      if (errno == EINTR) continue;
      return falha(mensagem("ler", caminho, texto_do_sistema(errno)));
    }
    if (n == 0) break;
    conteudo.append(bloco, static_cast<std::size_t>(n));
    if (conteudo.size() > como.limite) {
      conteudo.resize(static_cast<std::size_t>(como.limite));
      lido.cortado = true;
      break;
    }
  }
  return lido;
}

std::filesystem::path caminho_temporario(const std::filesystem::path& arquivo) {
  std::filesystem::path t = arquivo;
  t += ".novo";
  return t;
}

Resultado<void> conferir_caminho(const std::filesystem::path& caminho) {
  if (caminho.native().find('\0') != std::string::npos)
    return falha("caminho inválido (contém o caractere nulo): " + citar_valor(caminho.string()));
  return {};
}

// --- Folder lock ---------------------------------------------------------------------

TravaDePasta::TravaDePasta(TravaDePasta&& o) noexcept
    : pasta_(std::move(o.pasta_)), fd_(std::exchange(o.fd_, -1)) {}

TravaDePasta& TravaDePasta::operator=(TravaDePasta&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
    pasta_ = std::move(o.pasta_);
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

TravaDePasta::~TravaDePasta() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// Whether the path still names the folder the descriptor was opened on; with
// links refused, a link now standing at the path does not.
bool mesma_pasta(int fd, const std::filesystem::path& pasta, LinkSimbolico link) {
  struct stat aberta {};
  struct stat no_caminho {};
  const int r = link == LinkSimbolico::recusar ? ::lstat(pasta.c_str(), &no_caminho)
                                               : ::stat(pasta.c_str(), &no_caminho);
  return ::fstat(fd, &aberta) == 0 && r == 0 && aberta.st_dev == no_caminho.st_dev &&
         aberta.st_ino == no_caminho.st_ino;
}

bool e_link(const std::filesystem::path& caminho) {
  struct stat estado {};
  return ::lstat(caminho.c_str(), &estado) == 0 && S_ISLNK(estado.st_mode);
}

}  // namespace

std::string texto_de_pasta_ligada(const std::filesystem::path& pasta) {
  return "a pasta " + pasta.string() +
         " é um atalho (link simbólico) para outro lugar; por segurança, nada é gravado, movido ou apagado "
         "através dela";
}

Resultado<std::optional<TravaDePasta>> tentar_travar_pasta(const std::filesystem::path& pasta, LinkSimbolico link) {
  QL_VERIFICAR(conferir_caminho(pasta));
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (link == LinkSimbolico::recusar) flags |= O_NOFOLLOW;
  while (true) {
    TravaDePasta t;
    t.pasta_ = pasta;
    t.fd_ = ::open(pasta.c_str(), flags);
    if (t.fd_ < 0) {
      const int erro = errno;
      // O_NOFOLLOW with O_DIRECTORY answers ENOTDIR for a link, as for a file.
      if (link == LinkSimbolico::recusar && (erro == ENOTDIR || erro == ELOOP) && e_link(pasta))
        return falha(texto_de_pasta_ligada(pasta));
      return falha(mensagem("abrir", pasta, texto_do_sistema(erro)));
    }
    while (::flock(t.fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK) return std::optional<TravaDePasta>();
      return falha(mensagem("travar", pasta, texto_do_sistema(errno)));
    }
    // The holder before us may have moved the folder away (a removal or a
    // merge): its lock must not let us write into the archive. Open the path
    // again, whatever it names now.
    if (mesma_pasta(t.fd_, pasta, link)) return std::optional<TravaDePasta>(std::move(t));
  }
}

Resultado<TravaDePasta> travar_pasta(const std::filesystem::path& pasta, std::chrono::milliseconds espera,
                                     LinkSimbolico link) {
  // flock has no time-out of its own: try, and sleep a little between tries.
  const auto limite = std::chrono::steady_clock::now() + espera;
  while (true) {
    std::optional<TravaDePasta> t;
    QL_TENTAR(t, tentar_travar_pasta(pasta, link));
    if (t) return std::move(*t);
    if (std::chrono::steady_clock::now() >= limite)
      return falha("a pasta " + citar_caminho(pasta) + " está em uso por outra gravação; tente de novo em instantes");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// --- Writing -------------------------------------------------------------------------

namespace {

struct FalhaAoGravar {
  std::filesystem::path caminho;
  std::string verbo;  // "gravar", or "ler" for the source of a copy
  int erro = 0;
  bool ao_criar = false;  // the temporary file could not be made
};

// Writes "<nome>.novo" in the locked folder through `escrever`, flushes it,
// renames it over `nome` and flushes the folder; on failure no ".novo" is
// left behind and the old file is untouched unless the rename happened.
template <class Escrever>
std::optional<FalhaAoGravar> substituir_por_temporario(const TravaDePasta& trava, std::string_view nome,
                                                       Escrever&& escrever) {
  const std::filesystem::path arquivo = trava.pasta() / nome;
  const std::filesystem::path temporario = caminho_temporario(arquivo);
  const std::string nome_temporario = temporario.filename().string();
  const int pasta = trava.descritor();
  if (pasta < 0 || nome.empty() || nome.find('/') != std::string_view::npos ||
      nome.find('\0') != std::string_view::npos)
    return FalhaAoGravar{arquivo, "gravar", EINVAL};

  // What an interrupted write left behind goes first; a link planted there is
  // removed, never followed.
  if (::unlinkat(pasta, nome_temporario.c_str(), 0) != 0 && errno != ENOENT)
    return FalhaAoGravar{temporario, "gravar", errno, true};
  Descritor d{::openat(pasta, nome_temporario.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)};
  if (d.fd < 0) return FalhaAoGravar{temporario, "gravar", errno, true};
  auto desistir = [&](FalhaAoGravar f) {
    if (d.fd >= 0) ::close(d.soltar());
    ::unlinkat(pasta, nome_temporario.c_str(), 0);
    return f;
  };
  if (auto f = escrever(d.fd, temporario)) return desistir(std::move(*f));
  if (::fsync(d.fd) != 0) return desistir({temporario, "gravar", errno});
  if (::close(d.soltar()) != 0) return desistir({temporario, "gravar", errno});
  const std::string nome_final(nome);
  if (::renameat(pasta, nome_temporario.c_str(), pasta, nome_final.c_str()) != 0)
    return desistir({arquivo, "gravar", errno});
  // The rename itself becomes durable with the folder's entry.
  if (::fsync(pasta) != 0) return FalhaAoGravar{arquivo, "gravar", errno};
  return std::nullopt;
}

std::optional<FalhaAoGravar> escrever_tudo(int fd, const char* dados, std::size_t n,
                                           const std::filesystem::path& destino) {
  std::size_t feito = 0;
  while (feito < n) {
    const ssize_t k = ::write(fd, dados + feito, n - feito);
    if (k < 0) {
      if (errno == EINTR) continue;
      return FalhaAoGravar{destino, "gravar", errno};
    }
    feito += static_cast<std::size_t>(k);
  }
  return std::nullopt;
}

Resultado<void> relatar(const std::optional<FalhaAoGravar>& f, TextoDoErro texto) {
  if (!f) return {};
  if (texto == TextoDoErro::so_o_motivo) return falha(texto_do_sistema(f->erro));
  return falha(mensagem(f->verbo, f->caminho, texto_do_sistema(f->erro)));
}

std::optional<FalhaAoGravar> gravar_conteudo(const TravaDePasta& trava, std::string_view nome,
                                             std::string_view conteudo) {
  return substituir_por_temporario(trava, nome, [&](int fd, const std::filesystem::path& temporario) {
    return escrever_tudo(fd, conteudo.data(), conteudo.size(), temporario);
  });
}

}  // namespace

Resultado<void> gravar_arquivo_atomico(const TravaDePasta& trava, std::string_view nome,
                                       std::string_view conteudo, TextoDoErro texto) {
  return relatar(gravar_conteudo(trava, nome, conteudo), texto);
}

Resultado<void> gravar_arquivo_atomico(const TravaDePasta& trava, std::string_view nome,
                                       std::string_view conteudo, const PrefixosDoErro& prefixos) {
  const auto f = gravar_conteudo(trava, nome, conteudo);
  if (!f) return {};
  return falha((f->ao_criar ? prefixos.ao_criar : prefixos.ao_gravar) + texto_do_sistema(f->erro));
}

Resultado<void> copiar_arquivo_atomico(const TravaDePasta& trava, const std::filesystem::path& origem,
                                       std::string_view nome, TextoDoErro texto) {
  auto fonte = abrir_para_ler(origem);
  if (fonte && !*fonte) return relatar(FalhaAoGravar{origem, "ler", ENOENT}, texto);
  if (!fonte) {
    if (texto == TextoDoErro::so_o_motivo) return falha(std::move(fonte).error());
    return falha(mensagem("ler", origem, fonte.error()));
  }
  return copiar_arquivo_atomico(trava, (*fonte)->descritor(), origem, nome, texto);
}

Resultado<void> copiar_arquivo_atomico(const TravaDePasta& trava, int fonte, const std::filesystem::path& origem,
                                       std::string_view nome, TextoDoErro texto) {
  return relatar(substituir_por_temporario(
                     trava, nome,
                     [&](int fd, const std::filesystem::path& temporario) -> std::optional<FalhaAoGravar> {
                       char bloco[65536];
                       while (true) {
                         const ssize_t n = ::read(fonte, bloco, sizeof bloco);
                         if (n < 0 && errno == EINTR) continue;
                         if (n < 0) return FalhaAoGravar{origem, "ler", errno};
                         if (n == 0) return std::nullopt;
                         if (auto f = escrever_tudo(fd, bloco, static_cast<std::size_t>(n), temporario)) return f;
                       }
                     }),
                 texto);
}

Resultado<void> gravar_arquivo_atomico(const std::filesystem::path& arquivo, std::string_view conteudo) {
  QL_VERIFICAR(conferir_caminho(arquivo));
  const auto pasta = arquivo.has_parent_path() ? arquivo.parent_path() : std::filesystem::path(".");
  TravaDePasta trava;
  QL_TENTAR(trava, travar_pasta(pasta));
  return gravar_arquivo_atomico(trava, arquivo.filename().string(), conteudo);
}

// --- Moving ------------------------------------------------------------------------

Resultado<bool> mover_sem_substituir(const std::filesystem::path& de, const std::filesystem::path& para) {
  if (!conferir_caminho(de) || !conferir_caminho(para)) return falha(texto_do_sistema(EINVAL));
  if (::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, para.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return false;
    return falha(texto_do_sistema(errno));
  }
  // The move survives a power cut once both folders' entries are on disk.
  for (const auto& lado : {de, para}) {
    const auto pai = lado.has_parent_path() ? lado.parent_path() : std::filesystem::path(".");
    Descritor d{::open(pai.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd >= 0) ::fsync(d.fd);
  }
  return true;
}

Resultado<void> criar_pasta(const std::filesystem::path& pasta, TextoDoErro texto) {
  QL_VERIFICAR(conferir_caminho(pasta));
  // The folders that do not exist yet, outermost first.
  std::vector<std::filesystem::path> novas;
  std::error_code ec;
  for (auto p = pasta; !p.empty(); p = p.parent_path()) {
    if (std::filesystem::exists(std::filesystem::symlink_status(p, ec)) || p == p.parent_path()) break;
    novas.push_back(p);
  }
  auto recusar = [&](const std::filesystem::path& qual, const std::string& motivo) {
    return falha(texto == TextoDoErro::so_o_motivo ? motivo : mensagem("criar", qual, motivo));
  };
  std::filesystem::create_directories(pasta, ec);
  if (ec) return recusar(pasta, ec.message());
  // An existing file of that name is no folder.
  if (!std::filesystem::is_directory(pasta, ec))
    return recusar(pasta, texto_do_sistema(EEXIST));
  // A new folder survives a power cut only once its parent's entry is on disk.
  for (auto it = novas.rbegin(); it != novas.rend(); ++it) {
    const auto pai = it->has_parent_path() ? it->parent_path() : std::filesystem::path(".");
    Descritor d{::open(pai.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd < 0 || ::fsync(d.fd) != 0) return recusar(*it, texto_do_sistema(errno));
  }
  return {};
}

}  // namespace quorlane
