#pragma once
// The record store's pure half: where a patient's folder is under a given
// patients folder, reading and writing the history document
// "historico-quorlane.json" in it, and the replace-or-append step of every
// store. The application's half (app/records/record_store.hpp) reads the
// patients folder from the preferences and mirrors each store into the
// measures index.
//
// The patient folder is always a direct child of the patients folder, named
// by the name key. A key that is empty, begins with "." (so "." and "..") or
// is "Arquivados" (the archive folder, any letter case) resolves to no
// patient, and so does a patients folder that is not an absolute path. A
// name never leads beside an existing folder of the same patient: the folder
// spelt exactly as the name is typed (blanks around it aside) first, then,
// as on the clinic's Windows PC, one spelt so ignoring letter case, so that
// until a merge "Conceição Araújo" made by hand is her own folder beside the
// program's "Conceicao Araujo"; else the folder named exactly by the key;
// else one whose name equals the key ignoring letter case; else one whose
// own name key equals it ignoring letter case ("Lúcia  Ferraz" made by hand
// is the folder of "Lucia Ferraz" and of "lúcia ferraz").
//
// Nothing is written into, moved out of or deleted through a patient folder
// that is a symbolic link, or whose real path is not inside the real path of
// the patients folder (which may itself be a link): every command that does
// so resolves the folder with resolver_pasta_para_gravar (garantir_pasta_em
// among them), and the folder lock refuses a link that appears afterwards.
// The folder checked is the folder used: once locked (travar_pasta_em, or
// travar_pasta on the resolved path), every read, write, listing, move and
// deletion inside it goes through the lock's descriptor (core/common/files),
// so a folder swapped for a link after the check leads at worst to a
// refusal, never into the link's target.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/files.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/records/history.hpp"
#include "core/records/patients_folder.hpp"

namespace quorlane {

// --- Patient folder ----------------------------------------------------------------

struct PastaDoPaciente {
  std::filesystem::path path;  // the patients folder followed by folderName
  bool exists = false;         // a folder (links followed) at the moment of resolution
  std::string folderName;      // the name key, or the existing folder's name that matched it
};

// {"path", "exists", "folderName"}, for the page.
Json para_json(const PastaDoPaciente& p);

// Resolution against a given patients folder (as the preferences hold it).
// Creates nothing and never fails.
std::optional<PastaDoPaciente> resolver_pasta_em(
    const std::optional<std::string>& pasta_de_pacientes, std::string_view nome);

// Whether the patient folder `pasta` may be written into, moved or deleted:
// it is no symbolic link, and its real path is the real path of `pacientes`
// followed by its name. A folder that does not exist yet passes (it is made
// as a plain folder). Errors: texto_de_pasta_ligada, or "a pasta {path} fica
// fora da pasta de pacientes; por segurança, nada é gravado, movido ou
// apagado nela".
[[nodiscard]] Resultado<void> conferir_pasta_real(const std::filesystem::path& pacientes,
                                                  const std::filesystem::path& pasta);

// The resolution of every write, move or deletion: resolver_pasta_em's
// folder once conferir_pasta_real accepts it; none when no patient resolves.
[[nodiscard]] Resultado<std::optional<PastaDoPaciente>> resolver_pasta_para_gravar(
    const std::optional<std::string>& pasta_de_pacientes, std::string_view nome);

// The folder, made when missing inside the patients folder as checked
// (criar_pasta_de_paciente); the path, or "informe a pasta de pacientes em
// Configurações e o nome do paciente" / "não consegui criar {path}: {system
// text}" / the patients folder out of reach / the refusals of
// conferir_pasta_real.
// With `feita`, whether the folder was made here.
[[nodiscard]] Resultado<std::filesystem::path> garantir_pasta_em(const PastaDePacientes& pacientes,
                                                                 std::string_view nome, bool* feita = nullptr);

// The same folder, locked (travar_pasta, links refused) and found right in
// the patients folder checked (conferir_lugar_do_paciente): the one way in
// for a command that writes into it. A folder made here and refused is
// removed again. With `feita`, whether the folder was made here (and kept).
// Errors: garantir_pasta_em's, the lock's and the place's.
[[nodiscard]] Resultado<TravaDePasta> travar_pasta_em(const PastaDePacientes& pacientes, std::string_view nome,
                                                      bool* feita = nullptr);

// A destination for a copy that leaves the patients folder (a patient's
// export, the measures export) must lie outside it: the patients folder
// itself, or any folder inside it, reached in any way (dentro_da_pasta: a
// link, a second mount), is refused with "escolha uma pasta fora da pasta de
// pacientes para a cópia". There a copy would be listed as a patient of its
// own, or copied into a patient's next export and handed to that patient.
[[nodiscard]] Resultado<void> conferir_destino_fora_dos_pacientes(
    const std::optional<std::string>& pasta_de_pacientes, const std::filesystem::path& destino);

// The same for the destination as opened and locked, the folder the copy is
// then written through: a link put at the chosen path after the first look
// changes nothing, and a second mount of a patient's folder is refused too.
[[nodiscard]] Resultado<void> conferir_destino_fora_dos_pacientes(
    const std::optional<std::string>& pasta_de_pacientes, const TravaDePasta& destino);

// --- History file ----------------------------------------------------------------------

// The history of a folder: empty when there is no file; "não consegui ler
// {path}: {system text}" or "{path} está ilegível: {cause}" otherwise. The
// records keep the file's order. A history that may be another patient's (a
// link, a mount, a second name in another patient's folder) is refused
// unread (ler_arquivo_proprio), so no store writes its records back as this
// patient's.
[[nodiscard]] Resultado<History> carregar_historico(const std::filesystem::path& pasta);

// The same for a locked folder, read through its descriptor; `nomes` when
// the other names of many folders' files are looked for at once.
[[nodiscard]] Resultado<History> carregar_historico(const TravaDePasta& pasta, OutrosNomes* nomes = nullptr);

// Whether the documents of the locked patient folder, the history and the
// chart note, are files of her own (conferir_arquivo_proprio): the first
// refusal, before a command that copies or moves them touches anything.
[[nodiscard]] Resultado<void> conferir_documentos_da_pasta(const TravaDePasta& pasta);

// The history of a folder found by listing the patients folder, for the
// list and the index: empty when there is none; the reason when it cannot be
// read or understood, or when the folder is a link (conferir_pasta_real,
// and the lock it is read through): nothing is read through it. None when
// no folder stands at the path any more (renamed or moved since the
// listing).
// With `sem_arquivo`, whether the folder held no history file at all (as
// told by the same reading).
[[nodiscard]] Resultado<std::optional<History>> historico_da_pasta_listada(const std::filesystem::path& pasta,
                                                                           OutrosNomes* nomes = nullptr,
                                                                           bool* sem_arquivo = nullptr);

// Writes the history (contour records left out) through
// "historico-quorlane.json.novo", flushed and renamed over the old file, in
// the folder whose lock the caller holds since it read the history.
[[nodiscard]] Resultado<void> gravar_historico(const TravaDePasta& trava, const History& historico);

// A one-off write of a whole history: creates the folder and takes its lock.
[[nodiscard]] Resultado<void> gravar_historico(const std::filesystem::path& pasta, const History& historico);

// --- Storing a record --------------------------------------------------------------------

// Replaces the record with the same id (which keeps the stored note when the
// new record has none) or appends it, then sorts newest first (stable).
void substituir_ou_acrescentar(History& historico, Record registro);

// An independent copy of a record (texts, metrics, details, input blocks).
Record clonar_registro(const Record& registro);

// --- Replies -----------------------------------------------------------------------------

// The history's JSON, or the rejection with the failure's text.
[[nodiscard]] Resultado<Json> responder_historico(const Resultado<History>& historico);

// A copy of the record in the record serialiser's form, or null when none.
Json responder_registro(const Record* registro);

}  // namespace quorlane
