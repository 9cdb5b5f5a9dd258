#pragma once
// The patient list: one row per folder of the patients folder, with the
// counts and dates of its history and its follow-up status. There is no other
// register of patients; the list is built afresh from the disk on every call
// and never kept.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/files.hpp"
#include "core/common/json.hpp"
#include "core/records/follow_up.hpp"
#include "core/records/history.hpp"
#include "core/records/patients_folder.hpp"

namespace quorlane {

struct PacienteDaLista {
  std::string name;  // the folder's own name (invalid UTF-8 replaced)
  std::string path;  // the patients folder joined with that name
  std::optional<Dia> lastVisit;
  std::optional<DataHora> lastSaved;  // the greatest record time
  std::uint64_t records = 0;
  RetornoDoPaciente followUp;
  std::optional<Contact> contact;  // as stored, when its phone or note is not blank
  // Why her history was not read (a link, another patient's file, a document
  // that is not a history): she shows without records, and this says why.
  std::optional<std::string> problem;
};

// The row of one patient folder from its history (an empty history when the
// document is missing or unreadable). `intervalo_padrao` applies when the
// history has no interval of its own.
PacienteDaLista montar_paciente_da_lista(std::string nome, std::string caminho, const History& historico,
                                         std::uint32_t intervalo_padrao, Dia hoje);

// "a pasta {path} saiu do lugar enquanto era lida (renomeada ou movida,
// talvez por um programa de sincronização)".
std::string texto_de_pasta_que_saiu(const std::filesystem::path& pasta);

// One folder of the patients folder, as one look at it found it.
struct PastaLida {
  std::string nome;  // the folder's own name (invalid UTF-8 replaced)
  std::filesystem::path caminho;
  // Her history, or why it was not read (a folder that is a link, even one
  // to a drive not plugged in, or whose kind could not be told, is read
  // through nothing); none when no folder stood there any more by the time
  // it was read.
  Resultado<std::optional<History>> historico;
};

// Every folder and link of the patients folder, hidden ones and the archive
// included, by name and identity (device, inode), in name order: two taken
// at two moments differ when something was renamed, moved, added or taken
// away between them.
using RetratoDaPasta = std::vector<std::pair<std::string, std::pair<dev_t, ino_t>>>;

struct PastaDePacientesLida {
  std::vector<PastaLida> pastas;  // sorted as the list is (ordenar_pacientes)
  RetratoDaPasta retrato;         // as the same listing found it
  // Hidden folders that hold a history right inside (a patient folder a
  // sync client renamed for a moment, ".Pac25.sync"), or were gone the
  // moment after the listing: no patient of the list, yet someone's.
  std::vector<std::filesystem::path> escondidas;
};

// One look at the patients folder: every entry that can be a patient (a
// folder, or a link, whatever it leads to, named as pode_ser_paciente
// allows) with her history, read in the list's order once every name has
// been looked at. The error, texto_de_pasta_de_pacientes_inacessivel,
// when the patients folder itself cannot be listed (a drive not plugged
// in, a folder renamed away, one this user may not read) or is out of reach
// as conferir_pasta_de_pacientes_aberta judges the folder listed (an empty
// mount point where `pacientes`, the index, knows patients).
[[nodiscard]] Resultado<PastaDePacientesLida> ler_pastas_dos_pacientes(const std::filesystem::path& base,
                                                                       OutrosNomes& nomes,
                                                                       const ConhecimentoDaPasta& pacientes);

// The picture alone, for a second look; errors as above, so a drive
// unmounted since the first look is out of reach.
[[nodiscard]] Resultado<RetratoDaPasta> retratar_pasta_de_pacientes(const std::filesystem::path& base,
                                                                     const ConhecimentoDaPasta& pacientes);

// What changed between two pictures, by name in byte order: "sumiu: Pac25",
// "apareceu: .Pac25.sync", "trocada: Ana" (another folder or a link at the
// name).
std::vector<std::string> mudancas_do_retrato(const RetratoDaPasta& antes, const RetratoDaPasta& depois);

// Every patient of the patients folder, sorted by ordenar_pacientes. No
// folder set, or one that is not an absolute path, gives an empty list; a
// patients folder that cannot be listed is the error
// (texto_de_pasta_de_pacientes_inacessivel), never an empty list, and so is
// one out of reach (ler_pastas_dos_pacientes). A folder
// whose history cannot be read is listed empty with its `problem`; one gone
// since the listing is left out. `intervalo_padrao` is the preferences'
// interval (6 months when none).
[[nodiscard]] Resultado<std::vector<PacienteDaLista>> listar_pacientes_das_pastas(
    const std::optional<std::string>& pasta_de_pacientes, std::optional<std::uint32_t> intervalo_padrao, Dia hoje,
    const ConhecimentoDaPasta& pacientes_do_indice);

// Ascending by the lower-cased name key compared as bytes; stable, so equal
// keys keep the listing's order.
void ordenar_pacientes(std::vector<PacienteDaLista>& pacientes);

// The patient whose latest record time falls on `hoje`; of several, the one
// saved last, and on an exact tie the later in the list.
std::optional<std::string> escolher_paciente_de_hoje(const std::vector<PacienteDaLista>& pacientes, Dia hoje);

// {"name", "path", "lastVisit", "lastSaved", "records", "followUp", "contact",
// "problem" (text or null)}.
Json para_json(const PacienteDaLista& p);
Json para_json(const std::vector<PacienteDaLista>& pacientes);

}  // namespace quorlane
