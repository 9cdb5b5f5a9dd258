// The desktop's file manager: over the session bus when a file manager
// serves org.freedesktop.FileManager1, else through the desktop's default
// handler program.
#include "platform/opener/opener.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "core/common/files.hpp"
#include "core/common/text.hpp"

extern char** environ;

namespace quorlane {

namespace {

namespace fs = std::filesystem;

// A folder of our own for the program to run in, removed once it has ended.
class PastaPrivada {
 public:
  PastaPrivada() {
    std::error_code ec;
    std::string modelo = (fs::temp_directory_path(ec) / "quorlane-abridor-XXXXXX").string();
    if (!ec && ::mkdtemp(modelo.data())) caminho_ = modelo;
  }
  const fs::path& caminho() const { return caminho_; }
  void remover() const {
    std::error_code ec;
    if (!caminho_.empty()) fs::remove_all(caminho_, ec);
  }

 private:
  fs::path caminho_;
};

Resultado<void> executar_programa(const OpcoesDoAbridor& opcoes,
                                                const fs::path& pasta) {
  const PastaPrivada privada;
  if (privada.caminho().empty()) return falha("não consegui criar uma pasta temporária");
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  for (int fd : {0, 1, 2})
    posix_spawn_file_actions_addopen(&acoes, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&acoes, privada.caminho().c_str());
  std::string programa = opcoes.programa;
  std::string alvo = pasta.string();
  std::vector<char*> argumentos{programa.data(), alvo.data(), nullptr};
  pid_t pid = 0;
  const int erro =
      ::posix_spawnp(&pid, programa.c_str(), &acoes, nullptr, argumentos.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  if (erro != 0) {
    privada.remover();
    return falha("não consegui executar " + programa + ": " + texto_do_sistema(erro));
  }
  const auto limite = std::chrono::steady_clock::now() + opcoes.espera;
  for (;;) {
    int estado = 0;
    const pid_t r = ::waitpid(pid, &estado, WNOHANG);
    if (r == pid) {
      privada.remover();
      if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) return {};
      return falha(programa + " terminou com falha");
    }
    if (r < 0 && errno != EINTR) {
      const int e = errno;
      privada.remover();
      return falha("não consegui esperar por " + programa + ": " + texto_do_sistema(e));
    }
    if (std::chrono::steady_clock::now() >= limite) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Still running: the file manager itself, in the foreground. It is reaped
  // (and its folder removed) whenever it ends.
  std::thread([pid, privada] {
    int estado = 0;
    while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
    privada.remover();
  }).detach();
  return {};
}

class AbridorDoSistema : public Abridor {
 public:
  explicit AbridorDoSistema(OpcoesDoAbridor opcoes) : opcoes_(std::move(opcoes)) {}

  Resultado<void> abrir_pasta(const fs::path& pasta) override {
    // A relative path would be taken against the program's own folder, and
    // one beginning with "-" as an option.
    if (!pasta.is_absolute()) return falha("caminho não absoluto: " + citar_caminho(pasta));
    QL_VERIFICAR(conferir_caminho(pasta));
    std::error_code ec;
    if (!fs::is_directory(pasta, ec)) return falha("não encontrei a pasta: " + citar_caminho(pasta));
    if (opcoes_.usar_barramento && pedir_ao_gerenciador_de_arquivos("ShowFolders", {pasta}))
      return {};
    return executar_programa(opcoes_, pasta);
  }

 private:
  OpcoesDoAbridor opcoes_;
};

}  // namespace

Resultado<void> pedir_ao_gerenciador_de_arquivos(std::string_view metodo,
                                                 const std::vector<fs::path>& caminhos) {
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const auto& c : caminhos) {
    gchar* uri = g_filename_to_uri(c.c_str(), nullptr, nullptr);
    if (uri) g_variant_builder_add(&uris, "s", uri);
    g_free(uri);
  }
  GError* erro = nullptr;
  GDBusConnection* barramento = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &erro);
  if (!barramento) {
    g_variant_builder_clear(&uris);
    std::string texto = erro ? erro->message : "sem barramento de sessão";
    if (erro) g_error_free(erro);
    return falha(texto);
  }
  const std::string nome(metodo);
  GVariant* r = g_dbus_connection_call_sync(
      barramento, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", nome.c_str(), g_variant_new("(ass)", &uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &erro);
  g_object_unref(barramento);
  if (r) {
    g_variant_unref(r);
    return {};
  }
  std::string texto = erro ? erro->message : "o gerenciador de arquivos não respondeu";
  if (erro) g_error_free(erro);
  return falha(texto);
}

std::shared_ptr<Abridor> criar_abridor_do_sistema(OpcoesDoAbridor opcoes) {
  return std::make_shared<AbridorDoSistema>(std::move(opcoes));
}

}  // namespace quorlane
