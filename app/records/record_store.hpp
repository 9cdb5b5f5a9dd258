#pragma once
// The record store seen from the application: the patient folder under the
// patients folder of the preferences, the history by typed name, and
// gravar_registro, the step in which every command that stores a measurement
// ends (read, replace or append, newest first, atomic write, then the mirror
// into the measures index, whose failure never fails the store). The rules
// of the folder and the document are core/records/record_store.hpp.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "app/application.hpp"
#include "core/common/result.hpp"
#include "core/records/history.hpp"
#include "core/records/record_store.hpp"

namespace quorlane {

// Resolution against the preferences' patients folder, read anew.
std::optional<PastaDoPaciente> resolver_pasta_do_paciente(Aplicativo& app, std::string_view nome);

// The same, for a command that writes into, moves out of or deletes the
// folder: resolver_pasta_para_gravar, so a linked folder is refused.
[[nodiscard]] Resultado<std::optional<PastaDoPaciente>> resolver_pasta_para_gravar(Aplicativo& app,
                                                                                 std::string_view nome);

// The folder, created with every missing parent (see garantir_pasta_em; a
// linked folder is refused).
// Every storing command calls it before building its record.
[[nodiscard]] Resultado<std::filesystem::path> garantir_pasta_do_paciente(Aplicativo& app, std::string_view nome);

// The folder created as above and locked: every command that writes files
// into it holds this lock and goes through its descriptor from here on.
[[nodiscard]] Resultado<TravaDePasta> travar_pasta_do_paciente(Aplicativo& app, std::string_view nome);

// The folder as it stands, locked, for a document made from what the folder
// holds and saved into it: everything it is made from is read through this
// lock, after it is taken, so that a folder swapped for a link meanwhile
// gives at worst a refusal, never another patient's data. None when no
// patient resolves or the folder does not exist (nothing is made). Errors:
// resolver_pasta_para_gravar's and the lock's.
[[nodiscard]] Resultado<std::optional<TravaDePasta>> travar_pasta_existente_do_paciente(Aplicativo& app,
                                                                                      std::string_view nome);

// The folder a store would use, created by nothing yet: the storing commands
// check the name here and leave the creation to the store, so that a refusal
// never leaves a new, empty patient folder behind. Errors: "informe a pasta
// de pacientes em Configurações e o nome do paciente", and a folder that is a
// link or lies outside the patients folder (resolver_pasta_para_gravar).
[[nodiscard]] Resultado<std::filesystem::path> localizar_pasta_do_paciente(Aplicativo& app,
                                                                           std::string_view nome);

// The history by typed name: empty when no folder resolves or it does not
// exist yet; else carregar_historico's result, read through the folder as
// travar_pasta_existente_do_paciente locks it (a folder that is a link is
// refused, as every writer refuses it).
[[nodiscard]] Resultado<History> carregar_historico_do_paciente(Aplicativo& app, std::string_view nome);

// One change of a history: its refusal, or whether it changed anything.
using MudancaDoHistorico = std::function<Resultado<bool>(History&)>;

// The one load-change-save of a history. Creates the folder, and holds its
// lock from the read to the rename: reads the history (one that cannot be
// read is never overwritten), applies the change, writes the file when the
// change says so, and mirrors the patient into the index (whose failure never
// fails the call). A refusal writes nothing. A folder this call created and
// left empty (a refusal, a failure, nothing to write) is removed again.
// `nome` is the name as the command received it; the index row is keyed by
// the folder's name.
[[nodiscard]] Resultado<History> alterar_historico(Aplicativo& app, std::string_view nome,
                                                   const std::filesystem::path& pasta,
                                                   const MudancaDoHistorico& mudar);

// The same under the lock of the folder that the caller already holds, for a
// change that must keep the folder locked beyond the save.
[[nodiscard]] Resultado<History> alterar_historico(Aplicativo& app, std::string_view nome,
                                                   const TravaDePasta& trava, const MudancaDoHistorico& mudar);

// Reads the history of `pasta`, replaces or appends the record (see
// substituir_ou_acrescentar), writes the file and mirrors the patient into the
// index. A history that cannot be read is never overwritten; a record holding
// a number that is not finite is refused. `nome` is the name as the command
// received it; the index row is keyed by the folder's name, so that every
// spelling of one patient is one row.
[[nodiscard]] Resultado<History> gravar_registro(Aplicativo& app, std::string_view nome,
                                                 const std::filesystem::path& pasta, Record registro);

// How a store puts its record into the history it read.
using ColocarRegistro = std::function<void(History&, Record)>;

// The same, with the record put in by `colocar` instead of
// substituir_ou_acrescentar (a blood record joins the stored one of its
// collection time).
[[nodiscard]] Resultado<History> gravar_registro(Aplicativo& app, std::string_view nome,
                                                 const std::filesystem::path& pasta, Record registro,
                                                 const ColocarRegistro& colocar);

}  // namespace quorlane
