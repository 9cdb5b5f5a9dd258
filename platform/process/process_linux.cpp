/*
 * Starts a program with posix_spawnp, polls for its end until a deadline, then kills its process
 * group and reaps the child. The result tells a failed start (an error) from a normal exit (a
 * status), and a time-out is marked by its own flag. PastaPrivada manages a temporary folder whose
 * stored path doubles as the mark of ownership: an empty path means there is nothing to remove.
 */
#include "platform/process/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "core/common/system_reasons.hpp"

extern char** environ;

namespace quorlane {

namespace {

constexpr auto kIntervalo = std::chrono::milliseconds(5);

// Frees the spawn attributes however the function leaves.
struct AcoesDoSpawn {
  posix_spawn_file_actions_t acoes;
  posix_spawnattr_t atributos;
  AcoesDoSpawn() {
    posix_spawn_file_actions_init(&acoes);
    posix_spawnattr_init(&atributos);
  }
  ~AcoesDoSpawn() {
    posix_spawn_file_actions_destroy(&acoes);
    posix_spawnattr_destroy(&atributos);
  }
  AcoesDoSpawn(const AcoesDoSpawn&) = delete;
  AcoesDoSpawn& operator=(const AcoesDoSpawn&) = delete;
};

// WEXITSTATUS has a meaning only when WIFEXITED holds, so a child ended by a signal leaves status
// empty, while exit(3) gives 3.
FimDoPrograma fim_pelo_status(int status) {
  FimDoPrograma fim;
  if (WIFEXITED(status)) fim.status = WEXITSTATUS(status);
  return fim;
}

}  // namespace

Resultado<FimDoPrograma> executar_programa(const std::vector<std::string>& argumentos,
                                           std::chrono::milliseconds limite,
                                           const std::filesystem::path& pasta) {
  if (argumentos.empty() || argumentos.front().empty())
    return falha("não consegui iniciar o programa: " + texto_do_sistema(EINVAL));
  const std::string& programa = argumentos.front();
  AcoesDoSpawn s;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    posix_spawn_file_actions_addopen(&s.acoes, fd, "/dev/null",
                                     fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  if (!pasta.empty()) posix_spawn_file_actions_addchdir_np(&s.acoes, pasta.c_str());
  // A group of its own, so that the time-out also ends what it started; the
  // default signal handling and mask, whatever this process set.
  sigset_t vazio, todos;
  sigemptyset(&vazio);
  sigfillset(&todos);
  // Group 0 makes the child's group id equal to its own pid, which is what lets kill(-pid) below
  // reach the whole group.
  posix_spawnattr_setpgroup(&s.atributos, 0);
  posix_spawnattr_setsigmask(&s.atributos, &vazio);
  posix_spawnattr_setsigdefault(&s.atributos, &todos);
  posix_spawnattr_setflags(&s.atributos,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.reserve(argumentos.size() + 1);
  // The pointers borrow the strings of argumentos, which outlive the spawn call; execution needs
  // the null entry after the last one.
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int erro =
      posix_spawnp(&pid, programa.c_str(), &s.acoes, &s.atributos, argv.data(), environ);
  if (erro != 0) return falha("não consegui iniciar " + programa + ": " + texto_do_sistema(erro));

  const auto prazo = std::chrono::steady_clock::now() + limite;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return fim_pelo_status(status);
    if (r < 0 && errno != EINTR) return FimDoPrograma{};  // reaped elsewhere: it ended
    // Tested after waitpid, so even a limit of zero looks at the child once before giving up.
    if (std::chrono::steady_clock::now() >= prazo) break;
    std::this_thread::sleep_for(kIntervalo);
  }
  ::kill(-pid, SIGKILL);
  // Reaps the killed child so that no zombie remains; its status is dropped because the time-out
  // is the answer.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  FimDoPrograma fim;
  fim.tempo_esgotado = true;
  return fim;
}

Resultado<PastaPrivada> PastaPrivada::criar() {
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // mkdtemp replaces the six X in place, so the text must be writable and afterwards holds the
  // real name.
  std::string modelo = (base / "quorlane-XXXXXX").string();
  if (!::mkdtemp(modelo.data()))
    return falha("não consegui criar " + modelo + ": " + texto_do_sistema(errno));
  return PastaPrivada(std::filesystem::path(modelo));
}

PastaPrivada::PastaPrivada(PastaPrivada&& o) noexcept : caminho_(std::move(o.caminho_)) {
  // A moved-from path has an unspecified value; clearing it keeps the old object's destructor from
  // deleting the folder that now belongs to the new one.
  o.caminho_.clear();
}

PastaPrivada::~PastaPrivada() {
  if (caminho_.empty()) return;
  std::error_code ec;
  // The error_code overload reports failure without a filesystem exception, which must not leave a
  // destructor.
  std::filesystem::remove_all(caminho_, ec);
}

}  // namespace quorlane
