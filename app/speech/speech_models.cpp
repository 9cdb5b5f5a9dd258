/*
 * Brings the speech models to disk, checks them against the catalogue's SHA-256 and keeps the
 * loaded speech model in a shared cache. A download is written to a ".parcial" file and hashed as
 * it arrives, and takes its final name once the digest matches. Before loading,
 * conferir_antes_de_carregar hashes the file again unless its size and time are unchanged since a
 * good check. A mismatch deletes the file and notes its path in a process-wide set, from which
 * defeito_do_modelo later explains the absence. A good download or check clears that note.
 */
#include "app/speech/speech_models.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "app/speech/engine/recognizer.hpp"
#include "core/common/digest.hpp"
#include "core/common/files.hpp"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

// Owns a file descriptor.
struct Descritor {
  // -1 means that nothing is owned. Copying is forbidden because two owners would close the same
  // descriptor twice.
  int fd = -1;
  Descritor() = default;
  explicit Descritor(int f) : fd(f) {}
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  ~Descritor() {
    if (fd >= 0) ::close(fd);
  }
};

// The files the digest check deleted in this run, by path.
struct ApagadosPorDefeito {
  // Guards `caminhos`, which downloads, checks and loads may reach from different threads.
  std::mutex m;
  std::set<std::string> caminhos;
};

// A function-local static is created on first use, and the language makes that creation
// thread-safe.
ApagadosPorDefeito& apagados_por_defeito() {
  static ApagadosPorDefeito a;
  return a;
}

// Paths are compared as text, so the folder must be spelled the same way here and in
// defeito_do_modelo for a note to be found.
void marcar_apagado(const fs::path& arquivo, bool apagado) {
  auto& a = apagados_por_defeito();
  std::lock_guard t(a.m);
  if (apagado)
    a.caminhos.insert(arquivo.string());
  else
    a.caminhos.erase(arquivo.string());
}

}  // namespace

// --- Folder and presence ------------------------------------------------------------

Resultado<fs::path> pasta_dos_modelos(const Aplicativo& app) {
  return criar_pasta_nos_dados(app, "modelos", "não consegui criar a pasta de modelos: ");
}

// Compares the size alone, which is quick but says nothing of the content; a damaged file of the
// right size counts as present until the digest check before loading deletes it. A missing file
// sets `ec` and counts as absent.
bool modelo_presente(const fs::path& pasta, const ModeloDoCatalogo& modelo) {
  std::error_code ec;
  const auto tamanho = fs::file_size(pasta / modelo.file, ec);
  return !ec && tamanho == modelo.bytes;
}

// --- Download -----------------------------------------------------------------------

void emitir_progresso_do_download(const Aplicativo& app, const ProgressoDoDownload& p) {
  try {
    Json o = Json::objeto();
    o.com("file", p.file).com("received", p.received).com("total", p.total);
    app.emitir(kEventoDeDownload, o);
  } catch (...) {
    // A failed emission is ignored.
  }
}

namespace {

// One file on its way: the partial file is created at the first byte of a
// successful response, every piece is written, hashed and counted.
struct Transferencia {
  const Aplicativo* app;
  const ModeloDoCatalogo* modelo;
  fs::path parcial;
  Descritor arquivo;
  Sha256 sha;
  std::uint64_t recebidos = 0;
  // Starts at the creation of the transfer, so the first progress event comes after 250 ms at the
  // earliest.
  std::chrono::steady_clock::time_point ultimo_evento = std::chrono::steady_clock::now();
  // Holds the precise reason of a disk failure, since curl itself can report no more than a
  // general write error.
  std::optional<std::string> erro_de_gravacao;

  // Does nothing when the file is already open, so it can be called for each piece. O_TRUNC
  // discards what an interrupted download left behind: a transfer starts from zero and does not
  // resume.
  bool abrir() {
    if (arquivo.fd >= 0) return true;
    arquivo.fd = ::open(parcial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (arquivo.fd < 0) {
      erro_de_gravacao = "não consegui gravar " + modelo->file + ": " + texto_do_sistema(errno);
      return false;
    }
    return true;
  }

  // Repeats until all `n` bytes are taken, because write may accept fewer than asked: of 16384
  // bytes it may take 4096, and the loop goes on with the remaining 12288. An interruption by a
  // signal is simply tried again.
  bool gravar(const char* p, std::size_t n) {
    if (!abrir()) return false;
    while (n > 0) {
      const ssize_t k = ::write(arquivo.fd, p, n);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) {
        const int e = k < 0 ? errno : ENOSPC;  // a write that takes nothing
        erro_de_gravacao = "não consegui gravar " + modelo->file + ": " + texto_do_sistema(e);
        return false;
      }
      p += k;
      n -= static_cast<std::size_t>(k);
    }
    return true;
  }
};

// curl calls this for each piece of the body. The piece is hashed and counted after it has been
// written whole, so the digest and the count describe what went to the file.
std::size_t ao_receber(char* p, std::size_t tamanho, std::size_t n, void* usuario) {
  auto* t = static_cast<Transferencia*>(usuario);
  const std::size_t bytes = tamanho * n;
  if (!t->gravar(p, bytes)) return 0;  // curl then stops with a write error
  t->sha.acrescentar(p, bytes);
  t->recebidos += bytes;
  const auto agora = std::chrono::steady_clock::now();
  // Limits the events to about four a second, however small the pieces are.
  if (agora - t->ultimo_evento > std::chrono::milliseconds(250)) {
    t->ultimo_evento = agora;
    emitir_progresso_do_download(*t->app, {t->modelo->purpose, t->recebidos, t->modelo->bytes});
  }
  return bytes;
}

struct Cliente {
  CURL* curl = nullptr;
  Cliente() {
    static std::once_flag iniciado;
    // curl's global set-up must happen once per process, before any handle is made; call_once
    // holds even if two clients are created at the same time.
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // May give null, which baixar_modelos tests before the first transfer.
    curl = curl_easy_init();
  }
  Cliente(const Cliente&) = delete;
  Cliente& operator=(const Cliente&) = delete;
  ~Cliente() {
    if (curl) curl_easy_cleanup(curl);
  }
};

// Downloads one file and puts it in place. Write errors, transfer errors and digest mismatches
// return before the rename, so the final name is not touched by them.
[[nodiscard]] Resultado<void> baixar_um(const Aplicativo& app, Cliente& cliente, const fs::path& pasta, const ModeloDoCatalogo& m) {
  Transferencia t{&app, &m, pasta / (m.file + ".parcial"), {}, {}, 0, std::chrono::steady_clock::now(), {}};
  char detalhe[CURL_ERROR_SIZE] = {};
  CURL* c = cliente.curl;
  // Clears the options of the previous file, while the handle keeps its open connections for
  // reuse.
  curl_easy_reset(c);
  curl_easy_setopt(c, CURLOPT_URL, m.url.c_str());
  // HTTPS only, redirects included: the digest guards the content, TLS the
  // host that is asked for it.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  if (!app.autoridades_confiaveis().empty())
    curl_easy_setopt(c, CURLOPT_CAINFO, app.autoridades_confiaveis().c_str());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
  // No limit on the whole transfer (the files are large), but a connection
  // that delivers nothing for a minute is given up instead of waiting forever.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  // Makes an HTTP status of 400 or above a failure, so that a server's error page is not saved as
  // a model.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for its timeouts, which would be unsuitable in a program with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalhe);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &ao_receber);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

  const CURLcode r = curl_easy_perform(c);
  // Tested before curl's own code, because it names the real cause, such as a full disk.
  if (t.erro_de_gravacao) return falha(*t.erro_de_gravacao);
  if (r != CURLE_OK) {
    const std::string descricao = detalhe[0] ? detalhe : curl_easy_strerror(r);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // A 2xx status means the answer had begun and then broke off; a 404, or 0 when no answer came,
    // gives the other message.
    if (status >= 200 && status < 300) return falha("o download de " + m.file + " parou: " + descricao);
    return falha("não consegui baixar " + m.file + " (" + m.purpose + "): " + descricao);
  }
  // An empty body still leaves its (empty) partial file, which the digest refuses.
  if (!t.abrir()) return falha(*t.erro_de_gravacao);
  // Forces the data to disk before the rename, so that after a power cut the final name does not
  // stand for content that was never written.
  if (::fsync(t.arquivo.fd) != 0) return falha("não consegui gravar " + m.file + ": " + texto_do_sistema(errno));
  // Takes the descriptor away from its owner, so the destructor does not close it again and the
  // result of close can be checked.
  const int fd = std::exchange(t.arquivo.fd, -1);
  if (::close(fd) != 0) return falha("não consegui gravar " + m.file + ": " + texto_do_sistema(errno));

  if (t.sha.hexadecimal() != m.sha256) {
    std::error_code ignorado;
    fs::remove(t.parcial, ignorado);
    return falha(m.file + " chegou diferente do esperado (download incompleto ou trocado). Tente de novo.");
  }
  std::error_code ec;
  // Both names are in the same folder, so the rename replaces the target in one step and nobody
  // sees a half-written model.
  fs::rename(t.parcial, pasta / m.file, ec);
  if (ec) return falha("não consegui guardar " + m.file + ": " + texto_do_sistema(ec));
  // The path holds a good file again, so an earlier note of damage must stop explaining failures.
  marcar_apagado(pasta / m.file, false);
  return {};
}

std::mutex& download_em_andamento() {
  static std::mutex m;
  return m;
}

}  // namespace

// Fetches the missing models in order and stops at the first failure. Files already finished stay,
// so a new attempt skips them. Two locks are taken: the mutex makes threads of this process wait,
// while the folder lock refuses at once when another process holds it.
Resultado<void> baixar_modelos(const Aplicativo& app, const fs::path& pasta, std::span<const ModeloDoCatalogo> modelos) {
  std::lock_guard uma_por_vez(download_em_andamento());
  // Another running copy of the program shares the folder and its ".parcial"
  // files: one download at a time there too. The folder may be a link to a
  // larger disk.
  std::optional<TravaDePasta> pasta_travada;
  QL_TENTAR(pasta_travada, tentar_travar_pasta(pasta, LinkSimbolico::seguir));
  if (!pasta_travada)
    return falha("os modelos já estão sendo baixados por outra janela do programa; espere terminar");
  // Created at the first missing model and shared by the rest; when all are present no HTTP client
  // is made.
  std::optional<Cliente> cliente;
  for (const auto& m : modelos) {
    if (modelo_presente(pasta, m)) continue;
    if (!cliente) {
      cliente.emplace();
      if (!cliente->curl) return falha("não consegui preparar o cliente HTTP");
    }
    QL_VERIFICAR(baixar_um(app, *cliente, pasta, m));
  }
  // An empty name with 1 of 1 marks the end of the whole batch; it is sent also when nothing had
  // to be downloaded.
  emitir_progresso_do_download(app, {"", 1, 1});
  return {};
}

// --- Loading ------------------------------------------------------------------------

namespace {

// What a successful check remembers of a file. The expected digest is part of it, so a catalogue
// entry with another digest forces a new check.
struct ArquivoConferido {
  std::string sha256;
  std::uintmax_t tamanho;
  fs::file_time_type modificado;
};

}  // namespace

std::string texto_de_modelo_danificado(const ModeloDoCatalogo& modelo) {
  return modelo.file + " (" + modelo.purpose +
         ") estava danificado e foi apagado; ele será baixado de novo: volte à seção Transcrição e toque em "
         "Baixar";
}

std::optional<std::string> defeito_do_modelo(const fs::path& pasta, const ModeloDoCatalogo& modelo) {
  auto& a = apagados_por_defeito();
  std::lock_guard t(a.m);
  if (!a.caminhos.contains((pasta / modelo.file).string())) return std::nullopt;
  return texto_de_modelo_danificado(modelo);
}

// Hashing a large model is slow, so a good result is reused while size, modification time and
// expected digest stay the same. The lock is held during the hash: a second caller for the same
// file waits and then finds the result instead of hashing again. Failures are not remembered.
Resultado<void> conferir_antes_de_carregar(const fs::path& pasta, const ModeloDoCatalogo& modelo) {
  static std::mutex m;
  static std::map<std::string, ArquivoConferido> conferidos;
  const fs::path arquivo = pasta / modelo.file;
  std::error_code ec;
  // Size and time are read before the hash. If the file changes meanwhile, the remembered values
  // no longer match it and the next call hashes again.
  const auto tamanho = fs::file_size(arquivo, ec);
  if (ec) {
    // Deleted by an earlier check (the warm-up, say) while this caller waited.
    if (auto defeito = defeito_do_modelo(pasta, modelo)) return falha(std::move(*defeito));
    return falha(arquivo.string() + ": " + texto_do_sistema(ec));
  }
  const auto modificado = fs::last_write_time(arquivo, ec);
  if (ec) return falha(arquivo.string() + ": " + texto_do_sistema(ec));

  std::lock_guard trava(m);
  if (auto it = conferidos.find(arquivo.string()); it != conferidos.end()) {
    const auto& c = it->second;
    if (c.sha256 == modelo.sha256 && c.tamanho == tamanho && c.modificado == modificado) return {};
  }
  auto sha = sha256_do_arquivo(arquivo);
  if (!sha) return falha(arquivo.string() + ": " + sha.error());
  if (*sha != modelo.sha256) {
    // Marked first: whoever finds it missing from now on knows why.
    marcar_apagado(arquivo, true);
    std::error_code ignorado;
    fs::remove(arquivo, ignorado);
    return falha(texto_de_modelo_danificado(modelo));
  }
  conferidos[arquivo.string()] = {modelo.sha256, tamanho, modificado};
  marcar_apagado(arquivo, false);
  return {};
}

// The cache stays locked for the whole load, so two simultaneous callers do not load the same
// model twice: the second waits and receives the first one's. The cache is matched by `leve`
// alone, so `modelo` has to be the entry that belongs to that choice.
Resultado<std::shared_ptr<ModeloCarregado>> carregar_modelo_de_fala(const ModeloDoCatalogo& modelo, bool leve,
                                                                    const fs::path& pasta,
                                                                    Travado<CacheDoModeloDeFala>& cache) {
  auto guarda = cache.travar();
  if (!guarda) return falha(std::string(kModeloTravado));
  const ModeloDeFala escolha = leve ? ModeloDeFala::leve : ModeloDeFala::preciso;
  if ((*guarda)->modelo_escolhido == escolha && (*guarda)->modelo) return (*guarda)->modelo;

  silenciar_log_do_reconhecedor();
  if (auto ok = conferir_antes_de_carregar(pasta, modelo); !ok) {
    // Damaged and deleted, here or by a load before this one: said whole, as the start says it.
    if (auto defeito = defeito_do_modelo(pasta, modelo)) return falha(std::move(*defeito));
    return falha(std::string(kErroAoAbrirModeloDeFala) + ok.error());
  }
  // The cache is replaced after a successful opening, so a failure leaves the previous model in
  // it. A recording that still holds the old shared_ptr keeps that model alive after the
  // replacement.
  auto carregado = abrir_modelo_de_fala(pasta / modelo.file);
  if (!carregado) return falha(std::string(kErroAoAbrirModeloDeFala) + carregado.error());
  (*guarda)->modelo_escolhido = escolha;
  (*guarda)->modelo = *carregado;
  return *carregado;
}

}  // namespace quorlane
