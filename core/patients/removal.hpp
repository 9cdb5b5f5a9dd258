#pragma once
// Removing a patient without losing anything worth keeping: what a patient
// folder holds beyond its history (the content count), the plan of a removal
// (delete an emptied folder, archive anything else) and the names of the
// archive "Arquivados". Merging two patients uses the same count and archive.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/files.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// The archive folder, directly inside the patients folder.
inline constexpr std::string_view kPastaDoArquivo = "Arquivados";

// Whether a patient folder may be moved into the archive of `pacientes`: an
// archive that is a symbolic link, or whose real path is not the patients
// folder's followed by "Arquivados", is refused (conferir_pasta_real's
// texts) and nothing moves. A missing archive passes; it is made when needed.
[[nodiscard]] Resultado<void> conferir_pasta_do_arquivo(const std::filesystem::path& pacientes);

// --- What a folder holds -------------------------------------------------------------

// Regular files at any depth, links followed, and links that lead nowhere
// now, except the history document directly in the folder and hidden
// entries (a name beginning with "."; a hidden sub-folder is not entered). A cloud placeholder, hidden as it is,
// counts as the one file it stands for, wherever it lies. A folder reached
// twice through links is counted once; one that cannot be listed counts 0.
// The locked folder is counted through its descriptor.
std::uint64_t contar_conteudo_da_pasta(const TravaDePasta& pasta);

// The regular files directly in the locked folder (links followed) and the
// links there that lead nowhere now, in listing order; sub-folders and
// other entries are left out. The names are the system's bytes, so that each one names a file that
// can be moved. A folder that cannot be listed gives none.
std::vector<std::string> listar_arquivos_da_pasta(const TravaDePasta& pasta);

// --- The plan ------------------------------------------------------------------------

enum class AcaoDaRemocao : std::uint8_t { apagar, arquivar };

struct PlanoDeRemocao {
  AcaoDaRemocao plan = AcaoDaRemocao::apagar;
  std::uint64_t files = 0;    // the content count
  std::uint64_t records = 0;  // records of the history document
};

// Archive when anything is counted, delete otherwise.
PlanoDeRemocao planejar_remocao(std::uint64_t arquivos, std::uint64_t registros);

// The plan for a locked patient folder as it is now: its content count and
// the records of its history; the history reader's text when that fails.
[[nodiscard]] Resultado<PlanoDeRemocao> conferir_pasta_do_paciente(const TravaDePasta& pasta);

// {"plan": "delete" | "archive", "files", "records"}.
Json para_json(const PlanoDeRemocao& p);

// --- The archive ---------------------------------------------------------------------

// The name an archived folder takes when its own is taken: "{name} {day}",
// the day as "%Y-%m-%d".
std::string nome_datado_no_arquivo(std::string_view nome, Dia dia);

// --- Replies -------------------------------------------------------------------------

inline constexpr std::string_view kPastaVaziaApagada = "Pasta vazia apagada.";

// "Arquivado em {new path}".
std::string texto_de_arquivado(const std::filesystem::path& nova);

}  // namespace quorlane
