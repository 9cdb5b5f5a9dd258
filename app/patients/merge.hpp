#pragma once
// Merging two folders of one patient: the source's history joined into the
// target's, the files lying directly in the source moved into the target
// (never over a file there), then the source taken out of the list as a
// removal does.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.hpp"
#include "core/common/date_time.hpp"
#include "core/common/files.hpp"
#include "core/common/result.hpp"
#include "core/patients/folder_entries.hpp"
#include "core/records/record_store.hpp"

namespace quorlane {

// Called with each destination just before the move into it is tried.
using AntesDeMover = std::function<void(const std::filesystem::path& destino)>;

// Moves the regular files directly in the locked folder `fonte` (not hidden
// ones, not the history document) into the locked folder `alvo`, in listing
// order, through both locks' descriptors. A name taken in the target (also
// by a file that appears just before the move) gives way to "{stem} (2){ext}"
// ... "(999)", then "(novo)"; when all are taken the merge stops there. The
// number moved, or "não consegui mover {file}: {}"; the files moved before a
// failure stay moved. A file that may be another patient's (a link, a mount,
// a second name in another patient's folder: conferir_arquivo_proprio) is
// not moved: it stays in `fonte`, added with its reason to `recusados` when
// given.
[[nodiscard]] Resultado<std::uint64_t> juntar_pastas(const TravaDePasta& fonte, const TravaDePasta& alvo,
                                                     const AntesDeMover& antes_de_mover = {},
                                                     std::vector<ArquivoRecusado>* recusados = nullptr);

// Merges the existing source folder into the target folder (both resolved,
// the target created) under the locks of both, through their descriptors:
// histories, index, files, then the source folder deleted or archived
// (arquivar_pasta, which refuses an archive that leads elsewhere). `para` is the target's name as
// typed. A history or chart note of either folder that may be another
// patient's refuses the merge before anything changes
// (conferir_documentos_da_pasta). The reply text (with
// aviso_de_arquivos_nao_movidos after it when links stayed behind), or the
// failing step's text.
[[nodiscard]] Resultado<std::string> juntar_pastas_dos_pacientes(
    Aplicativo& app, const PastaDoPaciente& fonte, const std::filesystem::path& alvo,
    std::string_view para, Dia hoje, const AntesDeMover& antes_de_mover = {});

}  // namespace quorlane
