#pragma once
// The patients folder known as the clinic's own. It often lies on an
// external drive or a network share; when that is not mounted, its path
// leads to an empty folder (the mount point) on the machine's own disk, and
// an empty folder looks like a clinic without patients. So a folder is
// believed only when it shows itself to be the clinic's:
//   - it holds the mark the program keeps in it ("kMarcaDaPastaDePacientes");
//   - or it holds a patient folder: it plainly is the clinic's, and gets its
//     mark then (a clinic that used an earlier version, with no mark yet);
//   - or the measures index holds no exams of patients of it (a clinic with
//     no patients yet, or a folder just chosen in the settings).
// Otherwise (an empty or unmarked folder where the index holds patients'
// exams, a folder missing where it holds them, a file in its place, one
// this user may not read) it is out of reach, and every command that reads
// or writes patients refuses with texto_de_pasta_de_pacientes_inacessivel,
// changing nothing. No folder set counts as no patients folder, as before.
//
// The check holds for what is done after it: a patient folder is made only
// inside the folder checked (never the patients folder anew once it was
// there), and a patient folder, once locked, must lie right in the folder
// checked (its parent is that folder), so a drive unmounted in between leads
// to a refusal, never to a write onto the disk under the mount point.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/files.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// The file the program keeps in the patients folder: a plain file, whatever
// it holds.
inline constexpr std::string_view kMarcaDaPastaDePacientes = ".pasta-de-pacientes-quorlane";

// The patients folder when it counts as set: an absolute path.
std::optional<std::filesystem::path> ler_pasta_de_pacientes(const std::optional<std::string>& pasta_de_pacientes);

// "a pasta de pacientes {path} não está acessível ({motivo}): confira se o
// disco onde ela fica está conectado e se ela não foi renomeada ou movida,
// ou escolha a pasta certa em Configurações".
std::string texto_de_pasta_de_pacientes_inacessivel(const std::filesystem::path& pasta, std::string_view motivo);

// The reason when the folder holds neither the mark nor a patient folder
// while the index holds `pacientes` of hers: "não há nenhuma pasta de
// paciente nela, mas o banco guarda exames de 3 pacientes dela; é um disco
// ou uma pasta de rede que não está conectado?" ("1 paciente").
std::string motivo_da_pasta_sem_pacientes(std::size_t pacientes);

// How many patients of this patients folder the measures index holds exams
// of; asked only when the folder itself cannot tell.
using PacientesDoIndice = std::function<std::size_t()>;

// The folder open at `pasta` (its path `base`) as the check above judges it:
// nothing, or the refusal. A folder that holds patient folders and no mark
// gets the mark (a failure to write it changes nothing of the answer).
[[nodiscard]] Resultado<void> conferir_pasta_de_pacientes_aberta(int pasta, const std::filesystem::path& base,
                                                                 const PacientesDoIndice& pacientes);

// The patients folder as a command found it.
struct PastaDePacientes {
  std::optional<std::string> preferencia;  // as the preferences hold it
  // The folder checked (device, inode); none when no folder stood there and
  // the index holds none of its patients (nothing to reach yet).
  std::optional<std::pair<dev_t, ino_t>> identidade = std::nullopt;
};

// The check of the preferences' patients folder: opened (it may itself be a
// link) and judged. No folder set, or one that is not an absolute path,
// passes with no identity. Errors: texto_de_pasta_de_pacientes_inacessivel.
[[nodiscard]] Resultado<PastaDePacientes> conferir_pasta_de_pacientes(const std::optional<std::string>& preferencia,
                                                                      const PacientesDoIndice& pacientes);

// Makes the patient folder `pasta` (a child of the patients folder) when
// missing: alone when the patients folder was there at the check, so that a
// patients folder gone since is never made anew (its refusal is the folder
// out of reach); with every missing parent when it was not (a clinic's
// first patient). Errors: those, or criar_pasta's.
[[nodiscard]] Resultado<void> criar_pasta_de_paciente(const PastaDePacientes& pacientes,
                                                      const std::filesystem::path& pasta);

// Whether the locked patient folder lies right in the patients folder that
// was checked (its parent is that folder); otherwise the folder is out of
// reach: "ela foi desmontada ou trocada por outra durante a operação".
[[nodiscard]] Resultado<void> conferir_lugar_do_paciente(const PastaDePacientes& pacientes, const TravaDePasta& pasta);

// Whether the patients folder's path still leads to the folder checked; for
// a reader that found no patient folder there, which must not take a drive
// unmounted since for a patient without records.
[[nodiscard]] Resultado<void> conferir_pasta_de_pacientes_no_lugar(const PastaDePacientes& pacientes);

}  // namespace quorlane
