#include "core/common/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <set>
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

namespace {

// abrir_para_ler of `nome` relative to the folder descriptor `pasta`
// (AT_FDCWD for a path).
Resultado<std::optional<ArquivoAberto>> abrir_para_ler_em(int pasta, const char* nome, LinkSimbolico link) {
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (link == LinkSimbolico::recusar) flags |= O_NOFOLLOW;
  ArquivoAberto arquivo{::openat(pasta, nome, flags)};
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

// The whole file behind an open descriptor (or its first `limite` bytes).
Resultado<LeituraDeArquivo> ler_aberto(const ArquivoAberto& arquivo, const std::filesystem::path& caminho,
                                       const ComoLer& como) {
  if (como.tamanho_maximo) {
    struct stat st {};
    if (::fstat(arquivo.descritor(), &st) != 0) return falha(mensagem("ler", caminho, texto_do_sistema(errno)));
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > *como.tamanho_maximo)
      return falha(texto_de_arquivo_grande_demais(caminho, static_cast<std::uint64_t>(st.st_size),
                                                  *como.tamanho_maximo));
  }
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

// One entry of a folder: not empty, no separator, not "." or "..".
bool nome_de_entrada(std::string_view nome) {
  return !nome.empty() && nome != "." && nome != ".." && nome.find('/') == std::string_view::npos &&
         nome.find('\0') == std::string_view::npos;
}

}  // namespace

Resultado<std::optional<ArquivoAberto>> abrir_para_ler(const std::filesystem::path& caminho,
                                                       LinkSimbolico link) {
  QL_VERIFICAR(conferir_caminho(caminho));
  return abrir_para_ler_em(AT_FDCWD, caminho.c_str(), link);
}

Resultado<LeituraDeArquivo> ler_arquivo_inteiro(const std::filesystem::path& caminho, const ComoLer& como) {
  auto aberto = abrir_para_ler(caminho, como.link);
  if (!aberto) return falha(mensagem("ler", caminho, aberto.error()));
  if (!*aberto) return LeituraDeArquivo{};
  return ler_aberto(**aberto, caminho, como);
}

namespace {

// "64 MB", "3,0 GB": whole megabytes below a gigabyte, one decimal above.
std::string tamanho_em_texto(std::uint64_t bytes) {
  constexpr std::uint64_t kMega = std::uint64_t{1} << 20, kGiga = std::uint64_t{1} << 30;
  if (bytes < kGiga) return std::to_string((bytes + kMega - 1) / kMega) + " MB";
  const std::uint64_t decimos = (bytes * 10 + kGiga / 2) / kGiga;
  return std::to_string(decimos / 10) + "," + std::to_string(decimos % 10) + " GB";
}

}  // namespace

std::string texto_de_arquivo_grande_demais(const std::filesystem::path& arquivo, std::uint64_t tamanho,
                                           std::uint64_t maximo) {
  return "o arquivo " + citar_caminho(arquivo) + " tem " + tamanho_em_texto(tamanho) +
         ", muito mais do que um documento destes chega a ter (até " + tamanho_em_texto(maximo) +
         "); por segurança, ele não é lido. Confira o que é esse arquivo: pode ser outro arquivo salvo com esse "
         "nome";
}

std::filesystem::path caminho_temporario(const std::filesystem::path& arquivo) {
  std::filesystem::path t = arquivo;
  t += ".novo";
  return t;
}

Resultado<void> conferir_caminho(const std::filesystem::path& caminho) {
  if (caminho.native().find('\0') != std::string::npos)
    return falha("caminho inválido (contém o caractere nulo): " + citar_caminho(caminho));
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

using Identidade = std::pair<dev_t, ino_t>;

std::optional<Identidade> identidade(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return Identidade{st.st_dev, st.st_ino};
}

// The mount the entry `nome` of the folder `pasta` belongs to (the folder
// itself for ""), its last component not followed; none where the system
// does not say.
std::optional<std::uint64_t> montagem_em(int pasta, const char* nome) {
  struct statx sx {};
  const int flags = (*nome ? AT_SYMLINK_NOFOLLOW : AT_EMPTY_PATH) | AT_STATX_DONT_SYNC;
  if (::statx(pasta, nome, flags, STATX_MNT_ID, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID)) return std::nullopt;
  return sx.stx_mnt_id;
}

// The mount a folder (or file) open at `fd` belongs to.
std::optional<std::uint64_t> montagem(int fd) {
  return montagem_em(fd, "");
}

// The identity of the entry `nome` of the folder `pasta` (AT_FDCWD for a
// path), the entry itself when links are refused.
std::optional<Identidade> identidade_em(int pasta, const char* nome, LinkSimbolico link) {
  struct stat st {};
  if (::fstatat(pasta, nome, &st, link == LinkSimbolico::recusar ? AT_SYMLINK_NOFOLLOW : 0) != 0)
    return std::nullopt;
  return Identidade{st.st_dev, st.st_ino};
}

bool e_link_em(int pasta, const char* nome) {
  struct stat estado {};
  return ::fstatat(pasta, nome, &estado, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(estado.st_mode);
}

bool e_pasta_em(int pasta, const char* nome) {
  struct stat estado {};
  return ::fstatat(pasta, nome, &estado, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(estado.st_mode);
}

}  // namespace

std::string texto_de_pasta_ligada(const std::filesystem::path& pasta) {
  const std::string seguranca = "; por segurança, nada é lido, gravado, movido ou apagado através dela";
  std::error_code ec;
  const std::filesystem::path escrito = std::filesystem::read_symlink(pasta, ec);
  if (ec || escrito.empty())
    return "a pasta " + pasta.string() + " é um atalho (link simbólico) para outro lugar" + seguranca;
  const std::filesystem::path alvo =
      (escrito.is_absolute() ? escrito : pasta.parent_path() / escrito).lexically_normal();
  std::string onde = citar_caminho(alvo);
  // A link to a drive not plugged in, or to a folder renamed since.
  if (struct stat st {}; ::stat(pasta.c_str(), &st) != 0)
    onde += ", que não está acessível agora (" + texto_do_sistema(errno) + "; um disco desconectado?)";
  return "a pasta " + pasta.string() + " é um atalho (link simbólico) para " + onde + seguranca +
         ". Para usá-la, troque o atalho pela própria pasta: apague o atalho e, se " + citar_caminho(alvo) +
         " for mesmo esta pasta, mova-a para o lugar dele";
}

// The one try of every lock: the folder `nome` relative to the descriptor
// `base` (AT_FDCWD for a path), `pasta` naming it in the messages.
Resultado<std::optional<TravaDePasta>> tentar_travar_em(int base, const char* nome, const std::filesystem::path& pasta,
                                                        LinkSimbolico link) {
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (link == LinkSimbolico::recusar) flags |= O_NOFOLLOW;
  while (true) {
    TravaDePasta t;
    t.pasta_ = pasta;
    t.fd_ = ::openat(base, nome, flags);
    if (t.fd_ < 0) {
      const int erro = errno;
      // O_NOFOLLOW with O_DIRECTORY answers ENOTDIR for a link, as for a
      // file; a folder standing there now was a link a moment ago.
      if (link == LinkSimbolico::recusar && (erro == ENOTDIR || erro == ELOOP) &&
          (e_link_em(base, nome) || e_pasta_em(base, nome)))
        return falha(texto_de_pasta_ligada(pasta));
      return falha(mensagem("abrir", pasta, texto_do_sistema(erro)));
    }
    while (::flock(t.fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK) return std::optional<TravaDePasta>();
      return falha(mensagem("travar", pasta, texto_do_sistema(errno)));
    }
    // The holder before us may have moved the folder away (a removal or a
    // merge): its lock must not let us write into the archive. Open the name
    // again, whatever it names now.
    const auto aberta = identidade(t.fd_);
    if (aberta && aberta == identidade_em(base, nome, link)) return std::optional<TravaDePasta>(std::move(t));
  }
}

Resultado<std::optional<TravaDePasta>> tentar_travar_pasta(const std::filesystem::path& pasta, LinkSimbolico link) {
  QL_VERIFICAR(conferir_caminho(pasta));
  return tentar_travar_em(AT_FDCWD, pasta.c_str(), pasta, link);
}

namespace {

// flock has no time-out of its own: try, and sleep a little between tries.
template <class Tentar>
Resultado<TravaDePasta> esperar_pela_trava(const std::filesystem::path& pasta, std::chrono::milliseconds espera,
                                           Tentar&& tentar) {
  const auto limite = std::chrono::steady_clock::now() + espera;
  while (true) {
    std::optional<TravaDePasta> t;
    QL_TENTAR(t, tentar());
    if (t) return std::move(*t);
    if (std::chrono::steady_clock::now() >= limite)
      return falha("a pasta " + citar_caminho(pasta) + " está em uso por outra gravação; tente de novo em instantes");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

Resultado<TravaDePasta> travar_pasta(const std::filesystem::path& pasta, std::chrono::milliseconds espera,
                                     LinkSimbolico link) {
  return esperar_pela_trava(pasta, espera, [&] { return tentar_travar_pasta(pasta, link); });
}

// --- Inside a locked folder ----------------------------------------------------------

Resultado<TravaDePasta> travar_subpasta(const TravaDePasta& pai, std::string_view nome,
                                        std::optional<std::string> ao_criar, std::chrono::milliseconds espera) {
  const std::filesystem::path pasta = pai.pasta() / nome;
  const std::string prefixo = ao_criar ? std::move(*ao_criar) : "não consegui criar " + citar_caminho(pasta) + ": ";
  if (pai.descritor() < 0 || !nome_de_entrada(nome)) return falha(prefixo + texto_do_sistema(EINVAL));
  const std::string entrada(nome);
  if (::mkdirat(pai.descritor(), entrada.c_str(), 0777) == 0) {
    // The new folder survives a power cut only once its parent's entry is on disk.
    if (::fsync(pai.descritor()) != 0) return falha(prefixo + texto_do_sistema(errno));
  } else if (errno != EEXIST) {
    return falha(prefixo + texto_do_sistema(errno));
  } else if (struct stat st {}; ::fstatat(pai.descritor(), entrada.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                                !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) {
    // A file of that name is no folder to write into.
    return falha(prefixo + texto_do_sistema(ENOTDIR));
  }
  return esperar_pela_trava(pasta, espera, [&] {
    return tentar_travar_em(pai.descritor(), entrada.c_str(), pasta, LinkSimbolico::recusar);
  });
}

Resultado<std::optional<TravaDePasta>> travar_subpasta_existente(const TravaDePasta& pai, std::string_view nome,
                                                                std::chrono::milliseconds espera) {
  const std::filesystem::path pasta = pai.pasta() / nome;
  if (pai.descritor() < 0 || !nome_de_entrada(nome)) return falha(mensagem("abrir", pasta, texto_do_sistema(EINVAL)));
  const std::string entrada(nome);
  const auto existe = [&] {
    struct stat st {};
    return ::fstatat(pai.descritor(), entrada.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
  };
  if (!existe()) return std::optional<TravaDePasta>();
  auto trava = esperar_pela_trava(pasta, espera, [&] {
    return tentar_travar_em(pai.descritor(), entrada.c_str(), pasta, LinkSimbolico::recusar);
  });
  if (!trava) {
    // Gone meanwhile: as if it had never been there.
    if (!existe()) return std::optional<TravaDePasta>();
    return falha(std::move(trava).error());
  }
  return std::optional<TravaDePasta>(std::move(*trava));
}

Resultado<std::optional<TravaDePasta>> travar_pasta_existente(const std::filesystem::path& pasta,
                                                             std::chrono::milliseconds espera) {
  QL_VERIFICAR(conferir_caminho(pasta));
  const auto existe = [&] {
    struct stat st {};
    return ::lstat(pasta.c_str(), &st) == 0 || errno != ENOENT;
  };
  if (!existe()) return std::optional<TravaDePasta>();
  auto trava = travar_pasta(pasta, espera);
  if (!trava) {
    if (!existe()) return std::optional<TravaDePasta>();
    return falha(std::move(trava).error());
  }
  return std::optional<TravaDePasta>(std::move(*trava));
}

Resultado<std::optional<ArquivoAberto>> abrir_para_ler(const TravaDePasta& pasta, std::string_view nome,
                                                       LinkSimbolico link) {
  if (pasta.descritor() < 0 || !nome_de_entrada(nome)) return falha(texto_do_sistema(EINVAL));
  return abrir_para_ler_em(pasta.descritor(), std::string(nome).c_str(), link);
}

Resultado<LeituraDeArquivo> ler_arquivo_inteiro(const TravaDePasta& pasta, std::string_view nome, const ComoLer& como) {
  const std::filesystem::path caminho = pasta.pasta() / nome;
  auto aberto = abrir_para_ler(pasta, nome, como.link);
  if (!aberto) return falha(mensagem("ler", caminho, aberto.error()));
  if (!*aberto) return LeituraDeArquivo{};
  return ler_aberto(**aberto, caminho, como);
}

std::string texto_de_arquivo_ligado(const std::filesystem::path& arquivo) {
  // Where it leads says whose file it may be (another patient's folder, say).
  std::error_code ec;
  const std::filesystem::path escrito = std::filesystem::read_symlink(arquivo, ec);
  std::string para =
      ec || escrito.empty()
          ? std::string("outro arquivo")
          : citar_caminho((escrito.is_absolute() ? escrito : arquivo.parent_path() / escrito).lexically_normal());
  // A link to a drive not plugged in, or to a file moved away since.
  if (struct stat st {}; !ec && !escrito.empty() && ::stat(arquivo.c_str(), &st) != 0)
    para += ", que não está acessível agora (" + texto_do_sistema(errno) + "; um disco desconectado?)";
  return "o arquivo " + citar_caminho(arquivo) + " é um atalho (link simbólico) para " + para +
         "; por segurança, ele não é lido nem gravado. Para usá-lo, ponha no lugar do atalho uma cópia do arquivo "
         "certo";
}

std::string texto_de_arquivo_com_outro_nome(const std::filesystem::path& arquivo, const std::filesystem::path& outro,
                                            const std::optional<std::filesystem::path>& pasta_do_outro) {
  const std::string inicio = "o arquivo " + citar_caminho(arquivo) + " é o mesmo arquivo que " + citar_caminho(outro);
  const std::string seguranca = "; por segurança, ele não é lido nem gravado. ";
  const std::string copia = "confira de quem ele é e ponha em cada pasta uma cópia própria";
  // Deeper in a folder the list takes for a patient's: perhaps a copy of
  // the patients folder kept there.
  if (pasta_do_outro && outro.parent_path() != *pasta_do_outro)
    return inicio + ", dentro da pasta " + citar_caminho(*pasta_do_outro) +
           ", que a lista mostra como a de outro paciente (link físico)" + seguranca +
           "Se essa pasta guarda uma cópia de segurança, mova-a para fora da pasta de pacientes; se não, " + copia;
  return inicio + ", na pasta de outro paciente (link físico)" + seguranca + "Para usá-lo, " + copia;
}

std::string texto_de_arquivo_trocado(const std::filesystem::path& arquivo) {
  return "o arquivo " + citar_caminho(arquivo) +
         " foi trocado por outro no momento em que era aberto; por segurança, ele não é lido nem gravado. Tente "
         "de novo em instantes; se voltar a acontecer, confira se algum programa (de sincronização, de cópia de "
         "segurança) está mexendo na pasta do paciente";
}

std::string texto_de_arquivo_montado(const std::filesystem::path& arquivo) {
  return "o arquivo " + citar_caminho(arquivo) +
         " vem de outro lugar montado dentro da pasta do paciente; por segurança, ele não é lido nem gravado. Para "
         "usá-lo, desmonte-o e ponha no lugar dele uma cópia do arquivo certo";
}

std::string texto_de_pasta_montada(const std::filesystem::path& pasta) {
  return "a pasta " + citar_caminho(pasta) +
         " vem de outro lugar montado dentro da pasta do paciente; por segurança, nada dela é lido. Para usá-la, "
         "desmonte-a e ponha no lugar dela uma cópia da pasta certa";
}

// --- The other names of a file -------------------------------------------------------

namespace {

// Whether `nome` is `minusculo` in any letter case. No letter but an ASCII
// one lowers to a letter of these names, so ASCII case is every case here.
bool igual_sem_caixa(std::string_view nome, std::string_view minusculo) {
  const auto igual = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
  return nome.size() == minusculo.size() && std::equal(nome.begin(), nome.end(), minusculo.begin(), igual);
}

// The folders a drive or its system keeps at the drive's root (the hidden
// ones, ".Trash-1000", ".Spotlight-V100", ".fseventsd", begin with a dot):
// a patients folder at a drive's root holds them beside the patients.
constexpr std::string_view kPastasDoDisco[] = {"lost+found", "system volume information", "$recycle.bin",
                                               "recycler", "recycled"};

// "FOUND.000" to "FOUND.999": what a disk check leaves at the root.
bool pasta_achada_pela_verificacao(std::string_view nome) {
  if (nome.size() != 9 || !igual_sem_caixa(nome.substr(0, 6), "found.")) return false;
  return std::all_of(nome.begin() + 6, nome.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool e_pasta_do_disco(std::string_view nome) {
  return std::any_of(std::begin(kPastasDoDisco), std::end(kPastasDoDisco),
                     [&](std::string_view d) { return igual_sem_caixa(nome, d); }) ||
         pasta_achada_pela_verificacao(nome);
}

bool pode_ser_paciente(std::string_view nome) {
  return !nome.empty() && !nome.starts_with('.') && !igual_sem_caixa(nome, "arquivados") && !e_pasta_do_disco(nome);
}

struct OutrosNomes::Indice {
  Identidade pacientes{};  // the patients folder walked
  struct Nome {
    Identidade pasta;      // the patient folder the name lies in
    std::string caminho;   // below the patients folder
  };
  struct Arquivo {
    std::vector<Nome> nomes;
    // As the walk found the file: a file named or unnamed since is walked for again.
    nlink_t ligacoes = 0;
    struct timespec mudanca {};
  };
  std::map<Identidade, Arquivo> arquivos;  // of the files with more than one name, and the one looked for
  struct timespec inicio {};              // when the walk began
};

namespace {

// Enough for any clinic's folder; past it the walk stops rather than read a
// whole disk copied inside. What lies beyond is no reason to refuse a file:
// the program reads nothing of a patient's that deep.
constexpr std::size_t kEntradasProcuradas = 1'000'000;
constexpr int kFundoProcurado = 32;

bool mesma_mudanca(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a file last changed at `mudanca` was left alone from well before
// the walk that began at `inicio`: then the walk saw all its names as they
// were throughout. A file changed at the same moment (or since, or within
// the system's coarse timestamps of it) may have had a name the walk passed
// before it was there.
bool parado_antes(const struct timespec& mudanca, const struct timespec& inicio) {
  constexpr long kMargemNs = 50'000'000;  // a few ticks of the coarsest clock file times come from
  const long long m = static_cast<long long>(mudanca.tv_sec) * 1'000'000'000 + mudanca.tv_nsec;
  const long long i = static_cast<long long>(inicio.tv_sec) * 1'000'000'000 + inicio.tv_nsec;
  return m + kMargemNs < i;
}

// Whether the entry `nome` of the folder `pasta`, on the device
// `dispositivo`, lies on the mount `montagem` (by device where the system
// tells no mount).
bool na_mesma_montagem(int pasta, const char* nome, dev_t dispositivo, std::optional<std::uint64_t> montagem,
                       dev_t dispositivo_do_outro) {
  const auto dele = montagem_em(pasta, nome);
  if (dele && montagem) return *dele == *montagem;
  return dispositivo == dispositivo_do_outro;
}

// A folder of a patient folder still to be walked: its path below the
// patients folder, one name a level, and its identity when it was seen.
struct PastaPorVer {
  std::size_t paciente;
  std::vector<std::string> caminho;
  Identidade identidade;
};

struct PacienteVisto {
  Identidade identidade;
  std::optional<std::uint64_t> montagem;
};

struct Caminhada {
  OutrosNomes::Indice& indice;
  std::optional<Identidade> procurado;  // recorded whatever its number of names
  std::vector<PacienteVisto> pacientes;
  std::set<Identidade> vistas;
  std::deque<PastaPorVer> por_ver;
  std::size_t entradas = 0;
};

// The files of the folder open at `pasta`, the folder `caminho` of the
// patient `paciente`, with more than one name (and the one looked for), and
// its sub-folders to walk: not hidden (the program reads nothing of a
// patient's there: a snapshot, a sync client's own folder), not a link, not
// on another mount. False once the walk has seen enough.
bool ler_pasta(Caminhada& c, int pasta, std::size_t paciente, const std::vector<std::string>& caminho) {
  std::vector<std::string> nomes;
  // A folder this user cannot read (the file system's "lost+found") holds
  // nothing this user put there.
  if (ler_nomes_da_pasta_aberta(pasta, nomes) != 0) return true;
  const PacienteVisto& dela = c.pacientes[paciente];
  std::string prefixo;
  for (const std::string& parte : caminho) prefixo += (prefixo.empty() ? "" : "/") + parte;
  for (const std::string& nome : nomes) {
    if (++c.entradas > kEntradasProcuradas) return false;
    struct stat st {};
    if (::fstatat(pasta, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const Identidade id{st.st_dev, st.st_ino};
    if (S_ISREG(st.st_mode) && (st.st_nlink > 1 || id == c.procurado)) {
      auto& arquivo = c.indice.arquivos[id];
      arquivo.nomes.push_back({dela.identidade, prefixo + "/" + nome});
      arquivo.ligacoes = st.st_nlink;
      arquivo.mudanca = st.st_ctim;
    } else if (S_ISDIR(st.st_mode) && !nome.starts_with('.') && caminho.size() < kFundoProcurado &&
               na_mesma_montagem(pasta, nome.c_str(), st.st_dev, dela.montagem, dela.identidade.first) &&
               c.vistas.insert(id).second) {
      std::vector<std::string> sub = caminho;
      sub.push_back(nome);
      c.por_ver.push_back({paciente, std::move(sub), id});
    }
  }
  return true;
}

// The folder `caminho` below the patients folder open at `pacientes`, each
// level opened without following a link; -1 unless it is still the
// folder `identidade_vista`.
int abrir_descendo(int pacientes, const std::vector<std::string>& caminho, const Identidade& identidade_vista) {
  Descritor atual{::dup(pacientes)};
  for (const std::string& parte : caminho) {
    if (atual.fd < 0) return -1;
    Descritor sub{::openat(atual.fd, parte.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    std::swap(atual.fd, sub.fd);
  }
  if (atual.fd < 0 || identidade(atual.fd) != identidade_vista) return -1;
  return atual.soltar();
}

// The patient folders of the patients folder open at `pacientes`, as the
// patient list knows them (not hidden, not the archive, no link), walked
// level by level, so that what lies right in each folder (where her
// documents and photos are) is always seen, however deep another folder is.
// The files lying in the patients folder itself are no patient's.
void caminhar(OutrosNomes::Indice& indice, int pacientes, std::optional<Identidade> procurado) {
  indice.arquivos.clear();
  ::clock_gettime(CLOCK_REALTIME, &indice.inicio);
  Caminhada c{indice, procurado, {}, {}, {}, 0};
  std::vector<std::string> nomes;
  if (ler_nomes_da_pasta_aberta(pacientes, nomes) != 0) return;
  for (const std::string& nome : nomes) {
    if (!pode_ser_paciente(nome)) continue;
    struct stat st {};
    if (::fstatat(pacientes, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
    const Identidade id{st.st_dev, st.st_ino};
    if (!c.vistas.insert(id).second) continue;
    // A patient's folder may be a mount of its own: entered all the same.
    Descritor sub{::openat(pacientes, nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (sub.fd < 0) continue;
    c.pacientes.push_back({id, montagem(sub.fd)});
    if (!ler_pasta(c, sub.fd, c.pacientes.size() - 1, {nome})) return;
  }
  while (!c.por_ver.empty()) {
    const PastaPorVer proxima = std::move(c.por_ver.front());
    c.por_ver.pop_front();
    Descritor pasta{abrir_descendo(pacientes, proxima.caminho, proxima.identidade)};
    if (pasta.fd >= 0 && !ler_pasta(c, pasta.fd, proxima.paciente, proxima.caminho)) return;
  }
}

}  // namespace

OutrosNomes::OutrosNomes() = default;
OutrosNomes::~OutrosNomes() = default;

OutrosNomes::Procura OutrosNomes::procurar(int paciente, const std::filesystem::path& caminho_da_paciente,
                                           const struct stat& arquivo) {
  Descritor pacientes{::openat(paciente, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  const auto dela = identidade(paciente);
  const auto raiz = pacientes.fd >= 0 ? identidade(pacientes.fd) : std::nullopt;
  // Where nothing can be walked, no name is known in another patient's folder.
  if (!dela || !raiz) return {};
  const Identidade procurado{arquivo.st_dev, arquivo.st_ino};
  // A walk made for other files serves this one only when it knew this file
  // as it is now (its number of names and the time of its last change) and
  // as it had been since well before it began: a file named or unnamed
  // around or after that walk is walked for again, and that walk records
  // its every name, however many it has at each moment.
  const auto em_dia = [&] {
    const auto achado = indice_->arquivos.find(procurado);
    return achado != indice_->arquivos.end() && achado->second.ligacoes == arquivo.st_nlink &&
           mesma_mudanca(achado->second.mudanca, arquivo.st_ctim) &&
           parado_antes(arquivo.st_ctim, indice_->inicio);
  };
  if (!indice_ || indice_->pacientes != *raiz || !em_dia()) {
    indice_ = std::make_unique<Indice>();
    indice_->pacientes = *raiz;
    caminhar(*indice_, pacientes.fd, procurado);
  }
  const auto achado = indice_->arquivos.find(procurado);
  if (achado == indice_->arquivos.end()) return {};
  const std::filesystem::path base = caminho_da_paciente.parent_path();
  for (const auto& n : achado->second.nomes) {
    if (n.pasta == *dela) continue;
    const std::filesystem::path outro = base / n.caminho;
    return {outro, base / *std::filesystem::path(n.caminho).begin()};
  }
  return {};
}

namespace {

// Why the file with the status `st` (taken without following a link, its
// mount `montado`), at `caminho` in a folder of the patient folder open at
// `paciente`, is not hers; none when it is.
std::optional<std::string> recusa_de_arquivo(const struct stat& st, std::optional<std::uint64_t> montado,
                                             const std::filesystem::path& caminho, int paciente,
                                             const std::filesystem::path& caminho_da_paciente, OutrosNomes* nomes) {
  if (S_ISLNK(st.st_mode)) return texto_de_arquivo_ligado(caminho);
  struct stat dela {};
  if (::fstat(paciente, &dela) != 0) return mensagem("ler", caminho, texto_do_sistema(errno));
  // By the mounts where the system tells them: a file system that reports
  // another device for files than for folders (an overlay over several) is
  // one mount all the same.
  const auto montagem_dela = montagem(paciente);
  if (montado && montagem_dela ? *montado != *montagem_dela : st.st_dev != dela.st_dev)
    return S_ISDIR(st.st_mode) ? texto_de_pasta_montada(caminho) : texto_de_arquivo_montado(caminho);
  if (!S_ISREG(st.st_mode) || st.st_nlink <= 1) return std::nullopt;
  OutrosNomes desta_vez;
  const auto procura = (nomes ? *nomes : desta_vez).procurar(paciente, caminho_da_paciente, st);
  if (procura.outro) return texto_de_arquivo_com_outro_nome(caminho, *procura.outro, procura.pasta_do_outro);
  return std::nullopt;
}

// The file open at `fd`, judged as the entry `nome` of the folder `pasta`:
// once judged, that name must still lead to it, and the file must have
// been named and unnamed nowhere meanwhile (its number of names and the
// time of its last change as before the judgement). Else another file was
// put there for the moment it was opened (a second name of another
// patient's file swapped in, then hers put back, and perhaps the other
// again), and the one opened may be anyone's.
std::optional<std::string> recusa_do_aberto(int fd, int pasta, const char* nome, const std::filesystem::path& caminho,
                                            int paciente, const std::filesystem::path& caminho_da_paciente,
                                            OutrosNomes* nomes) {
  struct stat antes {};
  if (::fstat(fd, &antes) != 0) return mensagem("ler", caminho, texto_do_sistema(errno));
  if (auto recusa = recusa_de_arquivo(antes, montagem(fd), caminho, paciente, caminho_da_paciente, nomes))
    return recusa;
  if (identidade_em(pasta, nome, LinkSimbolico::recusar) != Identidade{antes.st_dev, antes.st_ino})
    return texto_de_arquivo_trocado(caminho);
  struct stat depois {};
  if (::fstat(fd, &depois) != 0) return mensagem("ler", caminho, texto_do_sistema(errno));
  if (depois.st_nlink != antes.st_nlink || !mesma_mudanca(depois.st_ctim, antes.st_ctim))
    return texto_de_arquivo_trocado(caminho);
  return std::nullopt;
}

// The patient folder of `dona`, or the folder the file lies in.
const TravaDePasta& pasta_da_dona(const TravaDePasta& pasta, const DonaDosArquivos& dona) {
  return dona.pasta ? *dona.pasta : pasta;
}

// ler_arquivo_proprio of `nome` relative to the folder descriptor `pasta`
// (AT_FDCWD for a path), `caminho` naming it in the messages; the patient
// folder is open at `paciente`.
Resultado<LeituraDeArquivo> ler_proprio_em(int pasta, const char* nome, const std::filesystem::path& caminho,
                                           const ComoLer& como, int paciente,
                                           const std::filesystem::path& caminho_da_paciente, OutrosNomes* nomes) {
  auto aberto = abrir_para_ler_em(pasta, nome, LinkSimbolico::recusar);
  if (!aberto) {
    // The open refused a link at the name: say whose file it is.
    struct stat st {};
    if (::fstatat(pasta, nome, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      return falha(texto_de_arquivo_ligado(caminho));
    return falha(mensagem("ler", caminho, aberto.error()));
  }
  if (!*aberto) return LeituraDeArquivo{};
  // The file opened is the one judged: a second name given to it after a
  // look at the folder is still seen here.
  if (auto recusa = recusa_do_aberto((*aberto)->descritor(), pasta, nome, caminho, paciente, caminho_da_paciente,
                                     nomes))
    return falha(std::move(*recusa));
  return ler_aberto(**aberto, caminho, como);
}

}  // namespace

Resultado<void> conferir_arquivo_proprio(const TravaDePasta& pasta, std::string_view nome,
                                         const DonaDosArquivos& dona) {
  const std::filesystem::path caminho = pasta.pasta() / nome;
  if (pasta.descritor() < 0 || !nome_de_entrada(nome)) return falha(mensagem("ler", caminho, texto_do_sistema(EINVAL)));
  const std::string entrada(nome);
  struct stat st {};
  if (::fstatat(pasta.descritor(), entrada.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  const TravaDePasta& dela = pasta_da_dona(pasta, dona);
  if (auto recusa = recusa_de_arquivo(st, montagem_em(pasta.descritor(), entrada.c_str()), caminho, dela.descritor(),
                                      dela.pasta(), dona.nomes))
    return falha(std::move(*recusa));
  return {};
}

Resultado<void> conferir_arquivo_aberto(const TravaDePasta& pasta, std::string_view nome, int arquivo,
                                        const DonaDosArquivos& dona) {
  const std::filesystem::path caminho = pasta.pasta() / nome;
  if (pasta.descritor() < 0 || !nome_de_entrada(nome)) return falha(mensagem("ler", caminho, texto_do_sistema(EINVAL)));
  const TravaDePasta& dela = pasta_da_dona(pasta, dona);
  if (auto recusa = recusa_do_aberto(arquivo, pasta.descritor(), std::string(nome).c_str(), caminho, dela.descritor(),
                                     dela.pasta(), dona.nomes))
    return falha(std::move(*recusa));
  return {};
}

Resultado<LeituraDeArquivo> ler_arquivo_proprio(const TravaDePasta& pasta, std::string_view nome, const ComoLer& como,
                                                const DonaDosArquivos& dona) {
  const std::filesystem::path caminho = pasta.pasta() / nome;
  if (pasta.descritor() < 0 || !nome_de_entrada(nome)) return falha(mensagem("ler", caminho, texto_do_sistema(EINVAL)));
  const TravaDePasta& dela = pasta_da_dona(pasta, dona);
  return ler_proprio_em(pasta.descritor(), std::string(nome).c_str(), caminho, como, dela.descritor(), dela.pasta(),
                        dona.nomes);
}

Resultado<LeituraDeArquivo> ler_arquivo_proprio(const std::filesystem::path& arquivo, const ComoLer& como,
                                                OutrosNomes* nomes) {
  if (auto valido = conferir_caminho(arquivo); !valido) return falha(std::move(valido).error());
  const std::filesystem::path pasta = arquivo.has_parent_path() ? arquivo.parent_path() : std::filesystem::path(".");
  Descritor dela{::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dela.fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return LeituraDeArquivo{};
    return falha(mensagem("ler", arquivo, texto_do_sistema(errno)));
  }
  return ler_proprio_em(dela.fd, arquivo.filename().c_str(), arquivo, como, dela.fd, pasta, nomes);
}

Resultado<std::optional<TravaDePasta>> travar_subpasta_propria(const TravaDePasta& pasta, std::string_view nome,
                                                              const DonaDosArquivos& dona) {
  std::optional<TravaDePasta> sub;
  QL_TENTAR(sub, travar_subpasta_existente(pasta, nome));
  if (!sub) return sub;
  struct stat st {};
  const TravaDePasta& dela = pasta_da_dona(pasta, dona);
  if (::fstat(sub->descritor(), &st) != 0) return falha(mensagem("abrir", sub->pasta(), texto_do_sistema(errno)));
  if (auto recusa =
          recusa_de_arquivo(st, montagem(sub->descritor()), sub->pasta(), dela.descritor(), dela.pasta(), dona.nomes))
    return falha(std::move(*recusa));
  return sub;
}

Resultado<bool> renomear_sem_substituir(int de_pasta, const char* de, int para_pasta, const char* para) {
  if (::renameat2(de_pasta, de, para_pasta, para, RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  // Any refusal but that of the flag itself is the move's answer.
  if (errno != EINVAL && errno != ENOSYS) return falha(texto_do_sistema(errno));
  const int sem_a_bandeira = errno;
  struct stat st {};
  if (::fstatat(de_pasta, de, &st, AT_SYMLINK_NOFOLLOW) != 0) return falha(texto_do_sistema(errno));
  // A file: a second name made where none is (the system refuses a name
  // that is taken), then the first one removed.
  int sem_link = 0;
  if (!S_ISDIR(st.st_mode)) {
    if (::linkat(de_pasta, de, para_pasta, para, 0) == 0) {
      if (::unlinkat(de_pasta, de, 0) == 0) return true;
      const int erro = errno;
      ::unlinkat(para_pasta, para, 0);
      return falha(texto_do_sistema(erro));
    }
    if (errno == EEXIST) return false;
    sem_link = errno;
  }
  // A folder, or a file where second names are refused too: renamed once
  // the name is seen free. The callers hold the locks of both folders, so
  // no writer of the program's comes in between; and a folder is never
  // renamed over anything but an empty folder.
  if (::fstatat(para_pasta, para, &st, AT_SYMLINK_NOFOLLOW) == 0) return false;
  if (errno != ENOENT) return falha(texto_do_sistema(errno));
  if (::renameat(de_pasta, de, para_pasta, para) == 0) return true;
  const int erro = errno;
  if (erro == EEXIST || erro == ENOTEMPTY) return false;
  std::string tentativas = "mover sem substituir: " + texto_do_sistema(sem_a_bandeira);
  if (sem_link != 0) tentativas += "; criar um segundo nome para o arquivo: " + texto_do_sistema(sem_link);
  tentativas += "; renomear depois de conferir que o nome está livre: " + texto_do_sistema(erro);
  return falha("o disco ou a pasta de rede onde ela fica não aceitou nenhuma das formas de mover sem o risco de "
               "substituir o que já estiver lá (" +
               tentativas + "); nada foi movido");
}

Resultado<bool> mover_sem_substituir(const TravaDePasta& origem, std::string_view de, const TravaDePasta& destino,
                                     std::string_view para) {
  if (origem.descritor() < 0 || destino.descritor() < 0 || !nome_de_entrada(de) || !nome_de_entrada(para))
    return falha(texto_do_sistema(EINVAL));
  const std::string a(de), b(para);
  bool movido = false;
  QL_TENTAR(movido, renomear_sem_substituir(origem.descritor(), a.c_str(), destino.descritor(), b.c_str()));
  if (!movido) return false;
  // The move survives a power cut once both folders' entries are on disk.
  ::fsync(origem.descritor());
  ::fsync(destino.descritor());
  return true;
}

std::string texto_de_pasta_trocada(const std::filesystem::path& pasta) {
  return "a pasta " + pasta.string() +
         " foi trocada por outra durante a operação; por segurança, nada é gravado, movido ou apagado através "
         "dela";
}

Resultado<void> conferir_lugar_da_pasta(const TravaDePasta& trava) {
  const auto aberta = identidade(trava.descritor());
  if (aberta && aberta == identidade_em(AT_FDCWD, trava.pasta().c_str(), LinkSimbolico::recusar)) return {};
  if (e_link_em(AT_FDCWD, trava.pasta().c_str())) return falha(texto_de_pasta_ligada(trava.pasta()));
  return falha(texto_de_pasta_trocada(trava.pasta()));
}

int percorrer_pasta_aberta(int pasta, const std::function<bool(const char* nome, unsigned char tipo)>& ver) {
  const int copia = ::dup(pasta);
  if (copia < 0) return errno;
  DIR* d = ::fdopendir(copia);
  if (!d) {
    const int erro = errno;
    ::close(copia);
    return erro;
  }
  // The copy shares its position with the folder's descriptor: start afresh.
  ::rewinddir(d);
  int erro = 0;
  while (true) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) {
      erro = errno;
      break;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (!ver(e->d_name, e->d_type)) break;
  }
  ::closedir(d);
  return erro;
}

int ler_nomes_da_pasta_aberta(int pasta, std::vector<std::string>& nomes, QuaisNomes quais) {
  std::vector<std::string> lidos;
  const int erro = percorrer_pasta_aberta(pasta, [&](const char* nome, unsigned char tipo) {
    const bool e_pasta = tipo == DT_DIR || tipo == DT_UNKNOWN;
    if (quais == QuaisNomes::pastas && !e_pasta) return true;
    if (quais == QuaisNomes::pastas_e_atalhos && !e_pasta && tipo != DT_LNK) return true;
    lidos.emplace_back(nome);
    return true;
  });
  if (erro != 0) return erro;
  nomes = std::move(lidos);
  return 0;
}

namespace {

// Empties the folder open at `pasta`: links and files unlinked, sub-folders
// entered (never through a link) and emptied, then removed. The first
// failure's errno, or 0.
int esvaziar(int pasta) {
  std::vector<std::string> nomes;
  if (const int erro = ler_nomes_da_pasta_aberta(pasta, nomes)) return erro;
  for (const std::string& nome : nomes) {
    struct stat st {};
    if (::fstatat(pasta, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return errno;
    }
    if (S_ISDIR(st.st_mode)) {
      Descritor sub{::openat(pasta, nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
      if (sub.fd < 0) return errno;
      if (const int erro = esvaziar(sub.fd)) return erro;
      if (::unlinkat(pasta, nome.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return errno;
    } else if (::unlinkat(pasta, nome.c_str(), 0) != 0 && errno != ENOENT) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

Resultado<void> apagar_pasta_travada(const TravaDePasta& trava) {
  QL_VERIFICAR(conferir_lugar_da_pasta(trava));
  if (const int erro = esvaziar(trava.descritor())) return falha(texto_do_sistema(erro));
  // rmdir never follows a link: one put at the path since the look is left
  // alone, and the failure says so.
  QL_VERIFICAR(conferir_lugar_da_pasta(trava));
  if (::rmdir(trava.pasta().c_str()) != 0) return falha(texto_do_sistema(errno));
  const auto pai = trava.pasta().has_parent_path() ? trava.pasta().parent_path() : std::filesystem::path(".");
  Descritor d{::open(pai.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) ::fsync(d.fd);
  return {};
}

// --- Where a folder lies -------------------------------------------------------------

namespace {

bool dentro_pelo_caminho(const std::filesystem::path& caminho, const std::filesystem::path& pasta) {
  std::error_code erro;
  const auto c = std::filesystem::weakly_canonical(caminho, erro);
  if (erro) return false;
  const auto p = std::filesystem::weakly_canonical(pasta, erro);
  if (erro) return false;
  auto i = c.begin();
  for (auto j = p.begin(); j != p.end(); ++j, ++i) {
    if (j->empty() && std::next(j) == p.end()) break;  // a trailing separator
    if (i == c.end() || *i != *j) return false;
  }
  return true;
}

}  // namespace

namespace {

// The folders from the one open at `fd` up to the root, by "..", which
// crosses from a mount to the folder it is mounted on.
struct Subida {
  std::vector<Identidade> identidades;
  // Some folder on the way, on the device `dispositivo`, is the root of a
  // mount: what lies above it in its own file system was never walked.
  bool raiz_de_montagem = false;
};

Subida subir(int fd, dev_t dispositivo) {
  Subida s;
  Descritor atual{::openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC)};
  while (atual.fd >= 0) {
    const auto aqui = identidade(atual.fd);
    if (!aqui) break;
    s.identidades.push_back(*aqui);
    Descritor acima{::openat(atual.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (acima.fd < 0) break;
    const auto la = identidade(acima.fd);
    if (!la || *la == *aqui) break;  // the root
    if (aqui->first == dispositivo && montagem(atual.fd) != montagem(acima.fd)) s.raiz_de_montagem = true;
    std::swap(atual.fd, acima.fd);
  }
  return s;
}

// Whether a folder of the tree open at `pasta` (below it) is one of
// `procuradas`. Links are not followed and other file systems not entered.
bool na_arvore(int pasta, dev_t dispositivo, const std::vector<Identidade>& procuradas, int fundo) {
  std::vector<std::string> pastas;
  if (ler_nomes_da_pasta_aberta(pasta, pastas, QuaisNomes::pastas) != 0) return false;
  for (const std::string& nome : pastas) {
    struct stat st {};
    if (::fstatat(pasta, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_dev != dispositivo)
      continue;
    if (std::find(procuradas.begin(), procuradas.end(), Identidade{st.st_dev, st.st_ino}) != procuradas.end())
      return true;
    if (fundo <= 0) continue;
    Descritor sub{::openat(pasta, nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (sub.fd >= 0 && na_arvore(sub.fd, dispositivo, procuradas, fundo - 1)) return true;
  }
  return false;
}

bool aberta_dentro_da_pasta(int fd, const std::filesystem::path& pasta) {
  Descritor raiz{::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (raiz.fd < 0) return false;
  const auto alvo = identidade(raiz.fd);
  if (!alvo) return false;
  const Subida s = subir(fd, alvo->first);
  if (std::find(s.identidades.begin(), s.identidades.end(), *alvo) != s.identidades.end()) return true;
  // A second mount of a folder inside `pasta`: ".." from its root leads
  // away, so its folders are looked for in the tree of `pasta`.
  if (!s.raiz_de_montagem) return false;
  std::vector<Identidade> procuradas;
  for (const auto& i : s.identidades)
    if (i.first == alvo->first) procuradas.push_back(i);
  return na_arvore(raiz.fd, alvo->first, procuradas, 64);
}

}  // namespace

Resultado<void> apagar_arquivo(const TravaDePasta& pasta, std::string_view nome) {
  const std::filesystem::path caminho = pasta.pasta() / std::string(nome);
  if (pasta.descritor() < 0 || nome.empty() || nome == "." || nome == ".." || nome.find('/') != std::string_view::npos ||
      nome.find('\0') != std::string_view::npos)
    return falha("não consegui apagar " + caminho.string() + ": " + texto_do_sistema(EINVAL));
  const std::string entrada(nome);
  if (::unlinkat(pasta.descritor(), entrada.c_str(), 0) != 0) {
    if (errno == ENOENT) return {};
    return falha("não consegui apagar " + caminho.string() + ": " + texto_do_sistema(errno));
  }
  if (::fsync(pasta.descritor()) != 0)
    return falha("não consegui apagar " + caminho.string() + ": " + texto_do_sistema(errno));
  return {};
}

Resultado<void> apagar_pasta_de_arquivos(const TravaDePasta& pai, std::string_view nome, const TravaDePasta& pasta) {
  if (pai.descritor() < 0 || pasta.descritor() < 0 || !nome_de_entrada(nome)) return falha(texto_do_sistema(EINVAL));
  const std::string entrada(nome);
  struct stat do_pai {};
  struct stat aberta {};
  if (::fstat(pai.descritor(), &do_pai) != 0 || ::fstat(pasta.descritor(), &aberta) != 0)
    return falha(texto_do_sistema(errno));
  // The entry must still be the folder opened: whatever stands there now is
  // none of ours.
  const auto e_a_aberta = [&] {
    return identidade_em(pai.descritor(), entrada.c_str(), LinkSimbolico::recusar) ==
           Identidade{aberta.st_dev, aberta.st_ino};
  };
  if (!e_a_aberta()) return falha(texto_de_pasta_trocada(pasta.pasta()));
  // A folder mounted there (another disk, or a second mount of a folder of
  // this one, as a bind mount is) is no leftover: what it holds lives
  // elsewhere.
  if (aberta.st_dev != do_pai.st_dev) return falha(texto_do_sistema(EXDEV));
  const auto m_pai = montagem(pai.descritor()), m_pasta = montagem(pasta.descritor());
  if (m_pai && m_pasta && *m_pai != *m_pasta) return falha(texto_do_sistema(EXDEV));

  std::vector<std::string> nomes;
  if (const int erro = ler_nomes_da_pasta_aberta(pasta.descritor(), nomes)) return falha(texto_do_sistema(erro));
  // Everything is looked at before anything goes: a folder or a link inside
  // means the folder is not only ours, and then it stays whole.
  for (const std::string& n : nomes) {
    struct stat st {};
    if (::fstatat(pasta.descritor(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return falha(texto_do_sistema(errno));
    }
    if (!S_ISREG(st.st_mode) || st.st_dev != aberta.st_dev) return falha(texto_do_sistema(ENOTEMPTY));
  }
  for (const std::string& n : nomes)
    if (::unlinkat(pasta.descritor(), n.c_str(), 0) != 0 && errno != ENOENT) return falha(texto_do_sistema(errno));
  if (!e_a_aberta()) return falha(texto_de_pasta_trocada(pasta.pasta()));
  if (::unlinkat(pai.descritor(), entrada.c_str(), AT_REMOVEDIR) != 0) return falha(texto_do_sistema(errno));
  ::fsync(pai.descritor());
  return {};
}

bool dentro_da_pasta(const std::filesystem::path& caminho, const std::filesystem::path& pasta) {
  if (!conferir_caminho(caminho) || !conferir_caminho(pasta)) return false;
  if (dentro_pelo_caminho(caminho, pasta)) return true;
  // The nearest folder of the path that exists: what is made below it lies
  // where it lies.
  Descritor atual{-1};
  for (std::filesystem::path p = caminho;; p = p.parent_path()) {
    atual.fd = ::open(p.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (atual.fd >= 0 || !p.has_relative_path()) break;
  }
  return atual.fd >= 0 && aberta_dentro_da_pasta(atual.fd, pasta);
}

bool dentro_da_pasta(const TravaDePasta& aberta, const std::filesystem::path& pasta) {
  if (aberta.descritor() < 0 || !conferir_caminho(pasta)) return false;
  return aberta_dentro_da_pasta(aberta.descritor(), pasta);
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

Resultado<void> conferir_tamanho_do_documento(std::string_view documento, const TravaDePasta& pasta,
                                              std::string_view nome, std::string_view texto) {
  if (texto.size() <= kMaiorDocumento) return {};
  return falha("o " + std::string(documento) + " de " + substituir_utf8_invalido(pasta.pasta().filename().native()) +
               " ficaria com " + tamanho_em_texto(texto.size()) + ", mais do que o programa lê de volta (até " +
               tamanho_em_texto(kMaiorDocumento) + "); por segurança, nada foi gravado. Confira o que há de tão "
               "grande em " + citar_caminho(pasta.pasta() / nome));
}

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
  bool movido = false;
  QL_TENTAR(movido, renomear_sem_substituir(AT_FDCWD, de.c_str(), AT_FDCWD, para.c_str()));
  if (!movido) return false;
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
  if (ec) return recusar(pasta, texto_do_sistema(ec));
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
