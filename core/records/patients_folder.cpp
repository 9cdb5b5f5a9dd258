#include "core/records/patients_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <vector>

#include "core/common/json.hpp"
#include "core/common/system_reasons.hpp"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTextoDaMarca =
    "Esta é a pasta de pacientes do Quorlane Tools. Este arquivo mostra ao programa que a pasta certa está "
    "aqui (o disco ou a pasta de rede onde ela fica está conectado). Não o apague nem o mova.\n";
constexpr std::string_view kLinhaDaIdentidade = "identidade: ";
constexpr std::size_t kDigitosDaIdentidade = 32;
// A mark is a few lines; anything larger is some other file of that name.
constexpr std::size_t kMaiorMarca = 4096;

// Closes the descriptor on every path out.
struct Aberta {
  int fd = -1;
  ~Aberta() {
    if (fd >= 0) ::close(fd);
  }
};

// The mark as it stands in the folder: none, one with no identity (written
// by an earlier version, or unreadable), or one with its identity.
struct Marca {
  bool presente = false;
  std::optional<std::string> identidade;
};

bool e_hexadecimal(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

std::optional<std::string> identidade_no_texto(std::string_view texto) {
  for (std::size_t i = texto.find(kLinhaDaIdentidade); i != std::string_view::npos;
       i = texto.find(kLinhaDaIdentidade, i + 1)) {
    if (i > 0 && texto[i - 1] != '\n') continue;
    const std::string_view resto = texto.substr(i + kLinhaDaIdentidade.size());
    if (resto.size() < kDigitosDaIdentidade) return std::nullopt;
    const std::string_view id = resto.substr(0, kDigitosDaIdentidade);
    if (!std::all_of(id.begin(), id.end(), e_hexadecimal)) return std::nullopt;
    if (resto.size() > kDigitosDaIdentidade && resto[kDigitosDaIdentidade] != '\n') return std::nullopt;
    return std::string(id);
  }
  return std::nullopt;
}

// Read through the folder's descriptor, never through a link: a link, a
// folder or a device at its name is no mark.
Marca ler_marca(int pasta) {
  Marca m;
  Aberta arquivo{::openat(pasta, std::string(kMarcaDaPastaDePacientes).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  struct stat st {};
  if (arquivo.fd < 0) {
    // There, but not ours to read: a mark all the same, of no known identity.
    m.presente = errno == EACCES && ::fstatat(pasta, std::string(kMarcaDaPastaDePacientes).c_str(), &st,
                                              AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISREG(st.st_mode);
    return m;
  }
  if (::fstat(arquivo.fd, &st) != 0 || !S_ISREG(st.st_mode)) return m;
  m.presente = true;
  std::string texto(kMaiorMarca, '\0');
  std::size_t lidos = 0;
  while (lidos < texto.size()) {
    const ssize_t n = ::read(arquivo.fd, texto.data() + lidos, texto.size() - lidos);
    if (n <= 0) break;
    lidos += static_cast<std::size_t>(n);
  }
  texto.resize(lidos);
  m.identidade = identidade_no_texto(texto);
  return m;
}

std::string nova_identidade() {
  std::random_device aleatorio;
  std::string id;
  constexpr char kDigitos[] = "0123456789abcdef";
  while (id.size() < kDigitosDaIdentidade) {
    const unsigned v = aleatorio();
    for (int k = 0; k < 8 && id.size() < kDigitosDaIdentidade; ++k) id.push_back(kDigitos[(v >> (4 * k)) & 0xF]);
  }
  return id;
}

std::string texto_da_marca(const std::string& id) {
  return std::string(kTextoDaMarca) + std::string(kLinhaDaIdentidade) + id + "\n";
}

// Writes the whole text to the descriptor and flushes it; 0 or the errno.
int escrever_tudo(int fd, std::string_view texto) {
  std::size_t escritos = 0;
  while (escritos < texto.size()) {
    const ssize_t n = ::write(fd, texto.data() + escritos, texto.size() - escritos);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    escritos += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}

// The mark's identity, the mark written when it has none: a new mark made
// only where none is (a mark another program wrote meanwhile is kept), a
// mark without an identity replaced whole through a ".novo" file. The
// identity is the one read back, so two programs marking at once remember
// the same one. The error is the system's text.
Resultado<std::string> garantir_identidade(int pasta, const Marca& marca) {
  if (marca.identidade) return *marca.identidade;
  const std::string nome(kMarcaDaPastaDePacientes);
  const std::string texto = texto_da_marca(nova_identidade());
  if (!marca.presente) {
    Aberta nova{::openat(pasta, nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (nova.fd < 0 && errno != EEXIST) return falha(texto_do_sistema(errno));
    if (nova.fd >= 0) {
      if (const int erro = escrever_tudo(nova.fd, texto)) {
        ::unlinkat(pasta, nome.c_str(), 0);
        return falha(texto_do_sistema(erro));
      }
    }
  } else {
    const std::string temporario = nome + ".novo";
    ::unlinkat(pasta, temporario.c_str(), 0);
    Aberta nova{::openat(pasta, temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (nova.fd < 0) return falha(texto_do_sistema(errno));
    int erro = escrever_tudo(nova.fd, texto);
    if (erro == 0 && ::renameat(pasta, temporario.c_str(), pasta, nome.c_str()) != 0) erro = errno;
    if (erro != 0) {
      ::unlinkat(pasta, temporario.c_str(), 0);
      return falha(texto_do_sistema(erro));
    }
  }
  ::fsync(pasta);
  const Marca lida = ler_marca(pasta);
  // Something else stands at the mark's name (a link, a folder): the mark
  // is not written over it.
  if (!lida.identidade) return falha(texto_do_sistema(marca.presente ? EIO : EEXIST));
  return *lida.identidade;
}

std::string motivo_da_troca() {
  return "ela foi desmontada ou trocada por outra durante a operação";
}

const LembrancaDaPasta* lembranca_desta(const ConhecimentoDaPasta& c, const fs::path& base) {
  return c.lembranca && e_a_mesma_pasta(c.lembranca->pasta, base) ? &*c.lembranca : nullptr;
}

// The folder without a separator at its end.
fs::path sem_barra_final(const fs::path& pasta) {
  fs::path p = pasta.lexically_normal();
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

}  // namespace

std::optional<fs::path> ler_pasta_de_pacientes(const std::optional<std::string>& pasta_de_pacientes) {
  if (!pasta_de_pacientes) return std::nullopt;
  fs::path base(*pasta_de_pacientes);
  if (!base.is_absolute() || pasta_de_pacientes->find('\0') != std::string::npos) return std::nullopt;
  return base;
}

bool e_a_mesma_pasta(const fs::path& a, const fs::path& b) {
  return sem_barra_final(a) == sem_barra_final(b);
}

std::string escrever_lembranca_da_pasta(const LembrancaDaPasta& l) {
  Json o = Json::objeto();
  o.com("pasta", l.pasta).com("marca", l.marca).com("tevePacientes", l.tevePacientes);
  return escrever_indentado(o);
}

Resultado<LembrancaDaPasta> ler_lembranca_da_pasta(std::string_view texto) {
  auto json = ler_json(texto);
  if (!json) return falha(std::move(json).error());
  const Json* pasta = json->e_objeto() ? json->membro("pasta") : nullptr;
  const Json* marca = json->e_objeto() ? json->membro("marca") : nullptr;
  const Json* teve = json->e_objeto() ? json->membro("tevePacientes") : nullptr;
  if (!pasta || !pasta->e_texto() || !marca || !marca->e_texto() || !teve || !teve->e_booleano())
    return falha("não é o que o programa lembra da pasta de pacientes");
  return LembrancaDaPasta{pasta->texto(), marca->texto(), teve->booleano()};
}

std::string texto_de_pasta_de_pacientes_inacessivel(const fs::path& pasta, std::string_view motivo) {
  return "a pasta de pacientes " + citar_caminho(pasta) + " não está acessível (" + std::string(motivo) +
         "): confira se o disco onde ela fica está conectado e se ela não foi renomeada ou movida, ou escolha a "
         "pasta certa em Configurações";
}

std::string texto_de_pasta_de_pacientes_a_confirmar(const fs::path& pasta, std::string_view motivo) {
  return texto_de_pasta_de_pacientes_inacessivel(pasta, motivo) +
         ". Se esta é mesmo a pasta de pacientes da clínica, como ela está agora (as pastas dos pacientes "
         "esvaziadas ou levadas para ela de propósito), clique em “" +
         std::string(kSaidaDaPastaDePacientes) +
         "”, no aviso do alto da página: ela passa a ser a pasta da clínica e o banco de medidas é refeito com o "
         "que ela guarda";
}

std::string motivo_da_pasta_sem_pacientes(std::size_t pacientes) {
  return "não há nenhuma pasta de paciente nela, mas o banco guarda exames de " + std::to_string(pacientes) +
         (pacientes == 1 ? " paciente" : " pacientes") +
         " dela; é um disco ou uma pasta de rede que não está conectado?";
}

std::string motivo_da_pasta_esvaziada() {
  return "não há nenhuma pasta de paciente nela, mas ela já guardou pacientes; é um disco ou uma pasta de rede que "
         "não está conectado, ou as pastas dos pacientes foram levadas para outro lugar?";
}

std::string motivo_da_marca_que_falta() {
  return "a marca que o programa guarda nela (o arquivo " + std::string(kMarcaDaPastaDePacientes) +
         ") não está lá; é o lugar de um disco ou de uma pasta de rede que não está conectado, ou as pastas dos "
         "pacientes foram levadas para ela sem a marca?";
}

std::string motivo_da_outra_marca() {
  return "a marca que ela guarda (o arquivo " + std::string(kMarcaDaPastaDePacientes) +
         ") é de outra pasta de pacientes, não da que a clínica usava aqui; é outro disco, ou uma cópia de outra "
         "época?";
}

int procurar_pasta_de_paciente(int pasta, bool& achou, bool* atalho) {
  achou = false;
  if (atalho) *atalho = false;
  return percorrer_pasta_aberta(pasta, [&](const char* nome, unsigned char tipo) {
    if (!pode_ser_paciente(nome)) return true;
    struct stat st {};
    if (tipo == DT_UNKNOWN && ::fstatat(pasta, nome, &st, AT_SYMLINK_NOFOLLOW) == 0)
      tipo = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    achou = tipo == DT_DIR;
    if (atalho && tipo == DT_LNK) *atalho = true;
    return !achou;
  });
}

Resultado<bool> conferir_pasta_de_pacientes_aberta(int pasta, const fs::path& base, const ConhecimentoDaPasta& c) {
  const Marca marca = ler_marca(pasta);
  // A patient folder proves the folder is the clinic's; a link with a
  // patient's name (shown in the list as hers, read through nothing) does
  // not, but it is no empty folder either.
  bool achou = false, atalho = false;
  if (const int erro = procurar_pasta_de_paciente(pasta, achou, &atalho))
    return falha(texto_de_pasta_de_pacientes_inacessivel(base, texto_do_sistema(erro)));
  const auto lembrar = [&](std::string id, bool com_pacientes) {
    if (c.lembrar) c.lembrar({base.string(), std::move(id), com_pacientes});
  };
  const auto a_confirmar = [&](const std::string& motivo) {
    return falha(texto_de_pasta_de_pacientes_a_confirmar(base, motivo));
  };
  // The clinic's word: this folder as it stands, its mark kept or given.
  if (c.confirmada) {
    auto id = garantir_identidade(pasta, marca);
    if (!id)
      return falha("não consegui deixar a marca da pasta de pacientes em " + citar_caminho(base) + ": " + id.error());
    lembrar(*id, achou);
    return true;
  }
  const LembrancaDaPasta* lembrada = lembranca_desta(c, base);
  if (!achou && !atalho) {
    // No patient folder where the index knows patients, or where patients
    // were: a drive away, or the patient folders taken elsewhere, whatever
    // mark stays.
    if (const std::size_t n = c.pacientes ? c.pacientes() : 0; n > 0) return a_confirmar(motivo_da_pasta_sem_pacientes(n));
    if (lembrada && lembrada->tevePacientes) return a_confirmar(motivo_da_pasta_esvaziada());
  }
  // Remembered: only the mark remembered makes it the clinic's.
  if (lembrada && !marca.presente) return a_confirmar(motivo_da_marca_que_falta());
  if (lembrada && marca.identidade != lembrada->marca) return a_confirmar(motivo_da_outra_marca());
  if (!achou) {
    if (lembrada) return true;
    // A clinic with no patients yet: marked already (remembered from now
    // on), or not, and marked by its first store.
    if (!marca.presente) return false;
    if (auto id = garantir_identidade(pasta, marca)) lembrar(*id, false);
    return true;
  }
  if (lembrada) {
    if (!lembrada->tevePacientes) lembrar(lembrada->marca, true);
    return true;
  }
  // Patient folders in a folder nothing is remembered of: the clinic's, as
  // an earlier version left it; marked (or given the mark's identity) and
  // remembered now.
  auto id = garantir_identidade(pasta, marca);
  if (!id) return marca.presente;
  lembrar(*id, true);
  return true;
}

Resultado<PastaDePacientes> conferir_pasta_de_pacientes(const std::optional<std::string>& preferencia,
                                                        const ConhecimentoDaPasta& c) {
  PastaDePacientes p{preferencia};
  p.lembrar = c.lembrar;
  const auto base = ler_pasta_de_pacientes(preferencia);
  if (!base) return p;
  auto aberta = std::make_shared<ArquivoAberto>(::open(base->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (aberta->descritor() < 0) {
    const int erro = errno;
    // Not made yet, and nothing says it was ever there: the first store makes it.
    if (erro == ENOENT && !c.confirmada && !lembranca_desta(c, *base) && (!c.pacientes || c.pacientes() == 0))
      return p;
    return falha(texto_de_pasta_de_pacientes_inacessivel(*base, texto_do_sistema(erro)));
  }
  struct stat st {};
  if (::fstat(aberta->descritor(), &st) != 0)
    return falha(texto_de_pasta_de_pacientes_inacessivel(*base, texto_do_sistema(errno)));
  QL_TENTAR(p.marcada, conferir_pasta_de_pacientes_aberta(aberta->descritor(), *base, c));
  p.identidade = std::pair{st.st_dev, st.st_ino};
  p.aberta = std::move(aberta);
  return p;
}

Resultado<bool> criar_pasta_de_paciente(const PastaDePacientes& pacientes, const fs::path& pasta) {
  QL_VERIFICAR(conferir_caminho(pasta));
  const fs::path base = pasta.parent_path();
  const std::string nome = pasta.filename().string();
  const auto nao_criei = [&](int erro) { return falha("não consegui criar " + citar_caminho(pasta) + ": " + texto_do_sistema(erro)); };
  std::shared_ptr<const ArquivoAberto> aberta = pacientes.aberta;
  bool marcada = pacientes.marcada;
  if (!aberta) {
    // No folder stood there at the check (a clinic's first patient): it is
    // made with every folder above it.
    QL_VERIFICAR(criar_pasta(base));
    aberta = std::make_shared<ArquivoAberto>(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (aberta->descritor() < 0) return nao_criei(errno);
    marcada = false;
  }
  const int fd = aberta->descritor();
  if (!marcada) {
    // A patient folder goes only into a folder that bears the clinic's
    // mark, so a folder the program made never makes its parent look the
    // clinic's (a mount point under a drive away, say).
    const Marca marca = ler_marca(fd);
    auto id = garantir_identidade(fd, marca);
    if (!id) return falha("não consegui criar " + citar_caminho(pasta) + ": " + id.error());
    if (!marca.identidade && pacientes.lembrar) pacientes.lembrar({base.string(), *id, false});
  }
  bool feita = true;
  if (::mkdirat(fd, nome.c_str(), 0777) != 0) {
    const int erro = errno;
    struct stat st {};
    if (erro != EEXIST) return nao_criei(erro);
    if (::fstatat(fd, nome.c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode)) return nao_criei(ENOTDIR);
    feita = false;
  } else if (::fsync(fd) != 0) {
    // The new folder survives a power cut only once its parent's entry is on disk.
    const int erro = errno;
    ::unlinkat(fd, nome.c_str(), AT_REMOVEDIR);
    return nao_criei(erro);
  }
  // Made (or found) in the folder checked, which the path must still lead
  // to: a drive unmounted since (its folder still reached through the
  // descriptor) or a folder renamed keeps nothing of this.
  if (auto no_lugar = conferir_pasta_de_pacientes_no_lugar(pacientes); !no_lugar) {
    if (feita) ::unlinkat(fd, nome.c_str(), AT_REMOVEDIR);
    return falha(std::move(no_lugar).error());
  }
  return feita;
}

void desfazer_pasta_de_paciente(const PastaDePacientes& pacientes, const fs::path& pasta) {
  const std::string nome = pasta.filename().string();
  Aberta propria;
  int base = pacientes.aberta ? pacientes.aberta->descritor() : -1;
  if (base < 0) {
    propria.fd = ::open(pasta.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    base = propria.fd;
  }
  if (base < 0 || nome.empty() || nome == "." || nome == "..") return;
  {
    Aberta dela{::openat(base, nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (dela.fd < 0) return;
    std::vector<std::string> nomes;
    if (ler_nomes_da_pasta_aberta(dela.fd, nomes, QuaisNomes::pastas) != 0) return;
    // An empty folder made on the way ("transcricoes") goes with it; one
    // that holds anything stays, and so does hers.
    for (const std::string& n : nomes) ::unlinkat(dela.fd, n.c_str(), AT_REMOVEDIR);
  }
  ::unlinkat(base, nome.c_str(), AT_REMOVEDIR);
}

Resultado<void> conferir_lugar_do_paciente(const PastaDePacientes& pacientes, const TravaDePasta& pasta) {
  if (!pacientes.identidade) return {};
  struct stat pai {};
  const bool mesma = ::fstatat(pasta.descritor(), "..", &pai, 0) == 0 &&
                     std::pair{pai.st_dev, pai.st_ino} == *pacientes.identidade;
  if (!mesma) return falha(texto_de_pasta_de_pacientes_inacessivel(pasta.pasta().parent_path(), motivo_da_troca()));
  return {};
}

Resultado<void> conferir_pasta_de_pacientes_no_lugar(const PastaDePacientes& pacientes) {
  const auto base = ler_pasta_de_pacientes(pacientes.preferencia);
  if (!base || !pacientes.identidade) return {};
  struct stat st {};
  if (::stat(base->c_str(), &st) != 0)
    return falha(texto_de_pasta_de_pacientes_inacessivel(*base, texto_do_sistema(errno)));
  if (std::pair{st.st_dev, st.st_ino} != *pacientes.identidade)
    return falha(texto_de_pasta_de_pacientes_inacessivel(*base, motivo_da_troca()));
  return {};
}

}  // namespace quorlane
