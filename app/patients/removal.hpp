#pragma once
// Taking a patient out of the patient list: the folder deleted when nothing
// worth keeping is left in it, otherwise moved into "Arquivados", and the
// patient's rows taken out of the measures index. Merging two patients ends
// with the same steps for the source. What counts as worth keeping is
// core/patients/removal.hpp.

#include <filesystem>
#include <string>
#include <string_view>

#include "app/application.hpp"
#include "core/common/date_time.hpp"
#include "core/common/files.hpp"
#include "core/common/result.hpp"
#include "core/records/record_store.hpp"

namespace quorlane {

// Moves the locked patient folder into the archive of the patients folder
// (created when missing) under its own name or, when that is taken, "{name}
// {day}"; never replaces nor merges into an existing folder. An archive that
// is a link or lies outside the patients folder is refused and nothing
// moves (conferir_pasta_do_arquivo); so is a folder whose entry no longer is
// the locked folder (conferir_lugar_da_pasta). The new path, or those
// refusals, "não consegui criar {archive}: {}", "pasta sem nome",
// "não consegui mover para {target}: {}".
[[nodiscard]] Resultado<std::filesystem::path> arquivar_pasta(const std::filesystem::path& pacientes,
                                                              const TravaDePasta& pasta, Dia dia);

// Deletes the locked folder with everything in it, through its descriptor
// (links are removed, never followed); "não consegui apagar {path}: {}".
[[nodiscard]] Resultado<void> apagar_pasta(const TravaDePasta& pasta);

// Deletes the patient's row of the index, and with it every record, metric
// and finding of the patient; a name without a row is no failure. The error
// is the opening's text or the library's.
[[nodiscard]] Resultado<void> apagar_paciente_do_banco(const std::filesystem::path& banco,
                                                       std::string_view nome);

// The same at the application's index, for a patient folder's name (the key
// of the index's rows); every failure is passed over and ErroDoBanco is left
// as it is, since the folder step must happen all the same.
void esquecer_paciente_no_banco(Aplicativo& app, std::string_view nome_da_pasta);

// Removes an existing patient folder under its lock: the plan decided anew,
// the index row, then the deletion or the archiving. The reply text,
// "Pasta vazia apagada." or "Arquivado em {path}", or the failure's.
[[nodiscard]] Resultado<std::string> remover_pasta_do_paciente(
    Aplicativo& app, const std::filesystem::path& pacientes, const PastaDoPaciente& pasta,
    Dia hoje);

}  // namespace quorlane
