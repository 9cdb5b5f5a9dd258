#pragma once
// The speech-model files on disk: the model folder, the presence test, the
// download of the missing files (one at a time, verified by SHA-256 before
// they take their final name), the digest check before a file's first load
// in a run, and the process-wide cache of the loaded recognition model.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/application.hpp"
#include "app/speech/model_catalogue.hpp"
#include "app/state.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// --- Folder and presence ------------------------------------------------------------

// "modelos" in the data folder, created with every missing parent.
[[nodiscard]] Resultado<std::filesystem::path> pasta_dos_modelos(const Aplicativo& app);

// The file exists with exactly the catalogue's size (the digest is not read).
bool modelo_presente(const std::filesystem::path& pasta, const ModeloDoCatalogo& modelo);

// --- Download -----------------------------------------------------------------------

inline constexpr std::string_view kEventoDeDownload = "transcricao-download";

struct ProgressoDoDownload {
  std::string file;  // the purpose label; empty in the final event
  std::uint64_t received = 0;
  std::uint64_t total = 0;
};

void emitir_progresso_do_download(const Aplicativo& app, const ProgressoDoDownload& p);

// Downloads every file of the list that is not present, in order, into the
// folder, and emits the final event. Only one download runs at a time in the
// process: a second one waits, then finds the files in place.
[[nodiscard]] Resultado<void> baixar_modelos(const Aplicativo& app, const std::filesystem::path& pasta,
                               std::span<const ModeloDoCatalogo> modelos);

// --- Loading ------------------------------------------------------------------------

// Checks the file's digest once per run (again when the file changes): the
// speech libraries end the process on a malformed model. A file that does
// not match is deleted, so that the next download fetches it again. The
// error describes the failure, without a caller's prefix.
[[nodiscard]] Resultado<void> conferir_antes_de_carregar(const std::filesystem::path& pasta, const ModeloDoCatalogo& modelo);

// A file the check above found damaged and deleted in this run, until it is
// downloaded again: the text that says so ("… estava danificado e foi
// apagado; ele será baixado de novo …"), or none. Whoever then finds the file
// missing (the start, a load racing the warm-up) gives this text rather than
// "never downloaded" or the system's "arquivo ou pasta inexistente".
std::optional<std::string> defeito_do_modelo(const std::filesystem::path& pasta, const ModeloDoCatalogo& modelo);
std::string texto_de_modelo_danificado(const ModeloDoCatalogo& modelo);

inline constexpr std::string_view kErroAoAbrirModeloDeFala = "não consegui abrir o modelo de fala: ";

// The recognition model of the choice, from the cache or loaded into it (the
// whole load holds the cache's lock, so a second caller waits and finds it).
[[nodiscard]] Resultado<std::shared_ptr<ModeloCarregado>> carregar_modelo_de_fala(const ModeloDoCatalogo& modelo, bool leve,
                                                                    const std::filesystem::path& pasta,
                                                                    Travado<CacheDoModeloDeFala>& cache);

}  // namespace quorlane
