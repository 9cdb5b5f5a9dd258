#include "core/records/patients_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/common/system_reasons.hpp"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTextoDaMarca =
    "Esta é a pasta de pacientes do Quorlane Tools. Este arquivo mostra ao programa que a pasta certa está "
    "aqui (o disco ou a pasta de rede onde ela fica está conectado). Não o apague nem o mova.\n";

// Closes the descriptor on every path out.
struct Aberta {
  int fd = -1;
  ~Aberta() {
    if (fd >= 0) ::close(fd);
  }
};

bool tem_a_marca(int pasta) {
  struct stat st {};
  return ::fstatat(pasta, std::string(kMarcaDaPastaDePacientes).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode);
}

// Whether the folder holds a folder that can be a patient's; stops at the
// first. 0, or the errno of a listing that failed.
int procurar_pasta_de_paciente(int pasta, bool& achou) {
  achou = false;
  return percorrer_pasta_aberta(pasta, [&](const char* nome, unsigned char tipo) {
    if (!pode_ser_paciente(nome)) return true;
    struct stat st {};
    achou = tipo == DT_DIR ||
            (tipo == DT_UNKNOWN && ::fstatat(pasta, nome, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode));
    return !achou;
  });
}

// Leaves the mark in the folder, through its descriptor; never replaces a
// file there. A mark that cannot be written (a drive mounted read-only) is
// left for the next look.
void marcar(int pasta) {
  Aberta marca{::openat(pasta, std::string(kMarcaDaPastaDePacientes).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
  if (marca.fd < 0) return;
  (void)!::write(marca.fd, kTextoDaMarca.data(), kTextoDaMarca.size());
  ::fsync(marca.fd);
  ::fsync(pasta);
}

std::string motivo_da_troca() {
  return "ela foi desmontada ou trocada por outra durante a operação";
}

}  // namespace

std::optional<fs::path> ler_pasta_de_pacientes(const std::optional<std::string>& pasta_de_pacientes) {
  if (!pasta_de_pacientes) return std::nullopt;
  fs::path base(*pasta_de_pacientes);
  if (!base.is_absolute() || pasta_de_pacientes->find('\0') != std::string::npos) return std::nullopt;
  return base;
}

std::string texto_de_pasta_de_pacientes_inacessivel(const fs::path& pasta, std::string_view motivo) {
  return "a pasta de pacientes " + citar_caminho(pasta) + " não está acessível (" + std::string(motivo) +
         "): confira se o disco onde ela fica está conectado e se ela não foi renomeada ou movida, ou escolha a "
         "pasta certa em Configurações";
}

std::string motivo_da_pasta_sem_pacientes(std::size_t pacientes) {
  return "não há nenhuma pasta de paciente nela, mas o banco guarda exames de " + std::to_string(pacientes) +
         (pacientes == 1 ? " paciente" : " pacientes") +
         " dela; é um disco ou uma pasta de rede que não está conectado?";
}

Resultado<void> conferir_pasta_de_pacientes_aberta(int pasta, const fs::path& base,
                                                   const PacientesDoIndice& pacientes) {
  if (tem_a_marca(pasta)) return {};
  bool achou = false;
  if (const int erro = procurar_pasta_de_paciente(pasta, achou))
    return falha(texto_de_pasta_de_pacientes_inacessivel(base, texto_do_sistema(erro)));
  if (achou) {
    marcar(pasta);
    return {};
  }
  // Empty, or holding no patient folder: a clinic with no patients yet, or
  // the mount point of a drive that is not there.
  if (const std::size_t conhecidos = pacientes ? pacientes() : 0; conhecidos > 0)
    return falha(texto_de_pasta_de_pacientes_inacessivel(base, motivo_da_pasta_sem_pacientes(conhecidos)));
  return {};
}

Resultado<PastaDePacientes> conferir_pasta_de_pacientes(const std::optional<std::string>& preferencia,
                                                        const PacientesDoIndice& pacientes) {
  PastaDePacientes p{preferencia};
  const auto base = ler_pasta_de_pacientes(preferencia);
  if (!base) return p;
  Aberta aberta{::open(base->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (aberta.fd < 0) {
    const int erro = errno;
    // Not made yet, and no patient is known there: the first store makes it.
    if (erro == ENOENT && (!pacientes || pacientes() == 0)) return p;
    return falha(texto_de_pasta_de_pacientes_inacessivel(*base, texto_do_sistema(erro)));
  }
  struct stat st {};
  if (::fstat(aberta.fd, &st) != 0)
    return falha(texto_de_pasta_de_pacientes_inacessivel(*base, texto_do_sistema(errno)));
  QL_VERIFICAR(conferir_pasta_de_pacientes_aberta(aberta.fd, *base, pacientes));
  p.identidade = std::pair{st.st_dev, st.st_ino};
  return p;
}

Resultado<void> criar_pasta_de_paciente(const PastaDePacientes& pacientes, const fs::path& pasta) {
  if (!pacientes.identidade) return criar_pasta(pasta);
  QL_VERIFICAR(conferir_caminho(pasta));
  const fs::path base = pasta.parent_path();
  if (::mkdir(pasta.c_str(), 0777) != 0) {
    const int erro = errno;
    std::error_code ec;
    if (erro == EEXIST && fs::is_directory(pasta, ec)) return {};
    if (erro == EEXIST) return falha("não consegui criar " + citar_caminho(pasta) + ": " + texto_do_sistema(ENOTDIR));
    // The patients folder is gone since the check: it is never made here.
    if (erro == ENOENT) return falha(texto_de_pasta_de_pacientes_inacessivel(base, texto_do_sistema(erro)));
    return falha("não consegui criar " + citar_caminho(pasta) + ": " + texto_do_sistema(erro));
  }
  // The new folder survives a power cut only once its parent's entry is on disk.
  Aberta pai{::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (pai.fd < 0 || ::fsync(pai.fd) != 0)
    return falha("não consegui criar " + citar_caminho(pasta) + ": " + texto_do_sistema(errno));
  return {};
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
