// An honest clinic on drives and shares as Linux mounts them, in a mount
// namespace of this program's own (with_private_mounts.sh):
//   - RaizDoDisco: the patients folder at the root of an ext4 drive (a loop
//     device), whose own "lost+found" is root's and unreadable to the
//     clinic's user, who runs the program (the command-line tool) as
//     another user than root. The drive's folder is no patient and stops
//     nothing: the list, the stores and the rebuild work.
//   - PastaFuse: the patients folder and the export's destination on a
//     user-space file system (bindfs, as network and cloud shares are
//     mounted), which refuses the one-step move that never replaces with
//     "argumento inválido". The removal, a merge that moves a photo and an
//     export still move, and never over anything.
// Each fixture says why it skips where the machine has no loop device, no
// FUSE or no bindfs.
#include <fcntl.h>
#include <grp.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/common/json.hpp"
#include "core/records/patients_folder.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane::teste {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNinguem = 65534;  // "nobody": the clinic's user, not root

// What a program answered: its exit status and what it wrote.
struct Saida {
  int status = -1;
  std::string saida, erro;
};

// Runs `argv` (an absolute program) and waits for it, as `usuario` when
// given (its groups dropped first). Standard output and error are read to
// their end.
Saida rodar(const std::vector<std::string>& argv, std::optional<uid_t> usuario = std::nullopt) {
  int canos[2][2];
  if (::pipe2(canos[0], O_CLOEXEC) != 0 || ::pipe2(canos[1], O_CLOEXEC) != 0) return {};
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t filho = ::fork();
  if (filho == 0) {
    ::dup2(canos[0][1], 1);
    ::dup2(canos[1][1], 2);
    if (usuario && (::setgroups(0, nullptr) != 0 || ::setgid(*usuario) != 0 || ::setuid(*usuario) != 0)) ::_exit(126);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(canos[0][1]);
  ::close(canos[1][1]);
  Saida s;
  const auto ler = [](int fd, std::string& para) {
    char bloco[4096];
    for (ssize_t n; (n = ::read(fd, bloco, sizeof bloco)) > 0;) para.append(bloco, static_cast<std::size_t>(n));
    ::close(fd);
  };
  ler(canos[0][0], s.saida);
  ler(canos[1][0], s.erro);
  int estado = 0;
  if (filho > 0 && ::waitpid(filho, &estado, 0) == filho && WIFEXITED(estado)) s.status = WEXITSTATUS(estado);
  return s;
}

// The first of these that is an executable file, or none.
std::optional<std::string> programa(std::initializer_list<const char*> caminhos) {
  for (const char* c : caminhos)
    if (::access(c, X_OK) == 0) return std::string(c);
  return std::nullopt;
}

// --- The patients folder at an ext4 drive's root -----------------------------------

class RaizDoDisco : public ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    const auto mkfs = programa({"/usr/sbin/mkfs.ext4", "/sbin/mkfs.ext4"});
    const auto mount = programa({"/usr/bin/mount", "/bin/mount"});
    if (!mkfs || !mount) GTEST_SKIP() << "sem mkfs.ext4 ou mount aqui";
    const fs::path imagem = raiz_ / "disco.img";
    escrever_arquivo(imagem, "");
    fs::resize_file(imagem, 32u << 20);
    const Saida feito = rodar({*mkfs, "-q", "-F", imagem.string()});
    ASSERT_EQ(feito.status, 0) << feito.erro;
    fs::create_directories(pacientes_);
    const Saida montado = rodar({*mount, "-o", "loop", imagem.string(), pacientes_.string()});
    if (montado.status != 0) GTEST_SKIP() << "sem dispositivo de loop aqui: " << montado.erro;
    montado_ = true;
    // The clinic's user owns the drive's root and the data folder; the
    // drive's own lost+found stays root's.
    ::chmod(raiz_.c_str(), 0755);
    ASSERT_EQ(::chown(pacientes_.c_str(), kNinguem, kNinguem), 0);
    for (const fs::path& p : {raiz_ / "dados", raiz_ / "dados" / "preferencias.json"})
      ASSERT_EQ(::chown(p.c_str(), kNinguem, kNinguem), 0) << p;
  }
  void TearDown() override {
    if (montado_) ::umount2(pacientes_.c_str(), MNT_DETACH);
    ComPacientes::TearDown();
  }

  // One command through the command-line tool, run as the clinic's user.
  Saida chamar_como_a_clinica(const std::string& comando, const std::string& argumentos = "{}") {
    return rodar({QUORLANE_CLI_DE_TESTE, "--data-dir", (raiz_ / "dados").string(), "call", comando, argumentos},
                 kNinguem);
  }

  bool montado_ = false;
};

TEST_F(RaizDoDisco, AsPastasDoDiscoNaoSaoPacientes) {
  struct stat achados {};
  ASSERT_EQ(::stat((pacientes_ / "lost+found").c_str(), &achados), 0);
  ASSERT_EQ(achados.st_uid, 0u);
  ASSERT_EQ(achados.st_mode & 0777, 0700u);

  const Saida fita = chamar_como_a_clinica(
      "guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":79},"sexo":"female","data":"2025-03-20T09:00:00"})");
  ASSERT_EQ(fita.status, 0) << fita.erro;
  const Saida lista = chamar_como_a_clinica("listar_pacientes");
  ASSERT_EQ(lista.status, 0) << lista.erro;
  const auto pacientes = ler_json(lista.saida);
  ASSERT_TRUE(pacientes) << lista.saida;
  ASSERT_EQ(pacientes->elementos().size(), 1u) << lista.saida;
  EXPECT_EQ(pacientes->elementos()[0].membro("name")->texto(), "Ana");
  const Saida refeito = chamar_como_a_clinica("reconstruir_banco");
  ASSERT_EQ(refeito.status, 0) << refeito.erro;
  EXPECT_NE(refeito.saida.find(R"("patients":1,"exams":1)"), std::string::npos) << refeito.saida;
  const Saida chamada = chamar_como_a_clinica("quem_chamar");
  EXPECT_EQ(chamada.status, 0) << chamada.erro;
  // The drive's root got the clinic's mark; its own folder is as mkfs left it.
  EXPECT_TRUE(fs::is_regular_file(pacientes_ / std::string(kMarcaDaPastaDePacientes)));
  EXPECT_TRUE(fs::is_empty(pacientes_ / "lost+found"));

  // Her folder taken away by hand, the drive's own folder is no patient
  // that keeps the folder from being out of reach.
  fs::remove_all(pacientes_ / "Ana");
  const Saida vazia = chamar_como_a_clinica("listar_pacientes");
  EXPECT_EQ(vazia.status, 1) << vazia.saida;
  EXPECT_NE(vazia.erro.find("não há nenhuma pasta de paciente nela"), std::string::npos) << vazia.erro;
}

// --- The patients folder on a user-space file system -------------------------------

class PastaFuse : public ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(*ler_data_hora("2025-03-20T15:00:00"));
    destino_ = raiz_ / "Copias";
    bindfs_ = programa({"/usr/bin/bindfs", "/bin/bindfs"});
    if (!bindfs_ || ::access("/dev/fuse", R_OK | W_OK) != 0)
      GTEST_SKIP() << "sem FUSE aqui (é preciso o bindfs e o /dev/fuse): os movimentos num compartilhamento não "
                      "foram testados";
    for (const fs::path& p : {compartilhado(), pacientes_, raiz_ / "copias no compartilhamento", destino_})
      fs::create_directories(p);
    if (!montar(compartilhado(), pacientes_) || !montar(raiz_ / "copias no compartilhamento", destino_))
      GTEST_SKIP() << "o bindfs não montou aqui: " << erro_;
  }
  void TearDown() override {
    for (auto it = montados_.rbegin(); it != montados_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
    relogio::fixar(std::nullopt);
    ComPacientes::TearDown();
  }

  bool montar(const fs::path& de, const fs::path& em) {
    const Saida s = rodar({*bindfs_, de.string(), em.string()});
    if (s.status != 0) {
      erro_ = s.erro;
      return false;
    }
    montados_.push_back(em);
    return true;
  }
  fs::path compartilhado() const { return raiz_ / "compartilhamento"; }
  std::string aceita(const std::string& comando, const std::string& argumentos) {
    const Resposta r = chamar(comando, argumentos);
    EXPECT_TRUE(r.sucesso) << comando << ": " << r.json;
    return r.sucesso ? ler_json(r.json)->e_texto() ? ler_json(r.json)->texto() : r.json : "";
  }

  std::optional<std::string> bindfs_;
  std::vector<fs::path> montados_;
  std::string erro_;
  fs::path destino_;  // the export's destination, on a share too
};

TEST_F(PastaFuse, RemocaoJuncaoEExportacaoMovemSemSubstituir) {
  // The share refuses the one-step move, as the clinic's shares do.
  escrever_arquivo(pacientes_ / "prova", "x");
  EXPECT_NE(::renameat2(AT_FDCWD, (pacientes_ / "prova").c_str(), AT_FDCWD, (pacientes_ / "prova2").c_str(),
                        RENAME_NOREPLACE),
            0);
  EXPECT_EQ(errno, EINVAL);
  fs::remove(pacientes_ / "prova");

  const auto fita = [](const char* nome, const char* quando) {
    return std::string(R"({"nome":")") + nome + R"(","medidas":{"waistCm":80},"sexo":"female","data":")" + quando +
           R"("})";
  };
  aceita("guardar_fita", fita("Ana", "2025-03-01T09:00:00"));
  aceita("guardar_fita", fita("Ana S", "2025-03-02T09:00:00"));
  aceita("guardar_fita", fita("Bia", "2025-03-03T09:00:00"));
  escrever_arquivo(pacientes_ / "Ana" / "frente.jpg", "da Ana");
  escrever_arquivo(pacientes_ / "Ana S" / "frente.jpg", "da Ana S");
  escrever_arquivo(pacientes_ / "Bia" / "costas.jpg", "da Bia");

  EXPECT_EQ(aceita("remover_paciente", R"({"nome":"Bia","confirmacao":"bia"})"),
            "Arquivado em " + (pacientes_ / "Arquivados" / "Bia").string());
  EXPECT_EQ(ler_arquivo(compartilhado() / "Arquivados" / "Bia" / "costas.jpg"), "da Bia");
  EXPECT_FALSE(fs::exists(compartilhado() / "Bia"));

  EXPECT_EQ(aceita("juntar_pacientes", R"({"de":"Ana S","para":"Ana","confirmacao":"ana s"})"),
            "2 exames e 1 arquivo agora estão em Ana; a pasta antiga foi apagada.");
  EXPECT_EQ(ler_arquivo(compartilhado() / "Ana" / "frente.jpg"), "da Ana");
  EXPECT_EQ(ler_arquivo(compartilhado() / "Ana" / "frente (2).jpg"), "da Ana S");
  EXPECT_FALSE(fs::exists(compartilhado() / "Ana S"));

  const std::string exportada =
      aceita("exportar_paciente", R"({"nome":"Ana","destino":)" + texto_json(destino_.string()) + "}");
  EXPECT_EQ(ler_arquivo(raiz_ / "copias no compartilhamento" / "Ana 2025-03-20" / "frente (2).jpg"), "da Ana S")
      << exportada;
  EXPECT_EQ(ler_json(aceita("listar_pacientes", "{}"))->elementos().size(), 1u);
}

}  // namespace
}  // namespace quorlane::teste
