#pragma once
// The patient list: one row per folder of the patients folder, with the
// counts and dates of its history and its follow-up status. There is no other
// register of patients; the list is built afresh from the disk on every call
// and never kept.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/files.hpp"
#include "core/common/json.hpp"
#include "core/records/follow_up.hpp"
#include "core/records/history.hpp"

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

// One entry of the patients folder as a row, or none when it is no patient: not
// a folder (links followed), a name beginning with ".", or the archive folder
// "Arquivados" in any letter case. A folder that is a link (or lies outside
// the patients folder) is listed as one whose history cannot be read: empty,
// with its `problem`. `nomes` serves the whole list.
std::optional<PacienteDaLista> ler_pacientes_da_pasta(const std::filesystem::directory_entry& entrada,
                                                      std::uint32_t intervalo_padrao, Dia hoje,
                                                      OutrosNomes* nomes = nullptr);

// Every patient of the patients folder, sorted by ordenar_pacientes. Never
// fails: no folder set, a folder that is not an absolute path or one that
// cannot be listed gives an empty list, an entry that cannot be read is
// skipped. `intervalo_padrao` is the preferences' interval (6 months when
// none).
std::vector<PacienteDaLista> listar_pacientes_das_pastas(const std::optional<std::string>& pasta_de_pacientes,
                                                         std::optional<std::uint32_t> intervalo_padrao,
                                                         Dia hoje);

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
