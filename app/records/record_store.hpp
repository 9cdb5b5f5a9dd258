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

// The patients folder of the preferences, read anew, once it is known to be
// the clinic's own and within reach (conferir_pasta_de_pacientes, the index
// telling whether an empty or unmarked folder should hold patients). Every
// command that reads or writes patient folders starts here, through the
// functions below or by itself; its refusal is the folder out of reach
// (texto_de_pasta_de_pacientes_inacessivel), and nothing is read or written.
[[nodiscard]] Resultado<PastaDePacientes> alcancar_pasta_de_pacientes(Aplicativo& app);

// What the program knows of the patients folder `base` beside the folder
// itself: how many of its patients the index holds exams of (`pacientes`,
// else pacientes_do_indice), what it remembers of the folder, and how to
// remember it anew (beside the preferences).
ConhecimentoDaPasta conhecer_pasta_de_pacientes(Aplicativo& app, const std::filesystem::path& base,
                                                PacientesDoIndice pacientes = {});

// After a patient left the patients folder checked (removed, archived): a
// folder with no patient folder left is remembered as one that holds none,
// so that it is not taken for one emptied by accident.
void lembrar_pasta_sem_pacientes(Aplicativo& app, const PastaDePacientes& pacientes);

// A patient folder a command made for what it writes into it: removed again
// when the command ends, if it still holds nothing (desfazer_pasta_de_paciente),
// so that a store refused after the folder was made (no clinician in the
// settings, a write that failed) leaves no new patient folder behind. A
// command that wrote into it leaves it as it is.
class PastaNova {
 public:
  PastaNova() = default;
  PastaNova(const PastaNova&) = delete;
  PastaNova& operator=(const PastaNova&) = delete;
  ~PastaNova() {
    if (feita_) desfazer_pasta_de_paciente(pacientes_, pasta_);
  }
  void feita(PastaDePacientes pacientes, std::filesystem::path pasta) {
    pacientes_ = std::move(pacientes);
    pasta_ = std::move(pasta);
    feita_ = true;
  }

 private:
  PastaDePacientes pacientes_;
  std::filesystem::path pasta_;
  bool feita_ = false;
};

// Resolution against the patients folder as alcancar_pasta_de_pacientes
// finds it. None when no patient resolves.
[[nodiscard]] Resultado<std::optional<PastaDoPaciente>> resolver_pasta_do_paciente(Aplicativo& app,
                                                                                 std::string_view nome);

// The same, for a command that writes into, moves out of or deletes the
// folder: resolver_pasta_para_gravar, so a linked folder is refused.
[[nodiscard]] Resultado<std::optional<PastaDoPaciente>> resolver_pasta_para_gravar(Aplicativo& app,
                                                                                 std::string_view nome);

// The folder, made when missing (see garantir_pasta_em: never the patients
// folder anew once it was there; a linked folder is refused).
// Every storing command calls it before building its record.
// With `nova`, a folder made here is removed again when `nova` goes, if the
// command left it empty.
[[nodiscard]] Resultado<std::filesystem::path> garantir_pasta_do_paciente(Aplicativo& app, std::string_view nome,
                                                                        PastaNova* nova = nullptr);

// The folder made as above and locked (travar_pasta_em: found right in the
// patients folder checked): every command that writes files into it holds
// this lock and goes through its descriptor from here on.
[[nodiscard]] Resultado<TravaDePasta> travar_pasta_do_paciente(Aplicativo& app, std::string_view nome,
                                                              PastaNova* nova = nullptr);

// The folder as it stands, locked, for a document made from what the folder
// holds and saved into it: everything it is made from is read through this
// lock, after it is taken, so that a folder swapped for a link meanwhile
// gives at worst a refusal, never another patient's data. None when no
// patient resolves or the folder does not exist (nothing is made), once the
// patients folder is seen still in place (a drive unmounted meanwhile is
// out of reach, never a patient without records). Errors:
// resolver_pasta_para_gravar's, the lock's and conferir_lugar_do_paciente's.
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

// The one load-change-save of a history. Checks the patients folder
// (alcancar_pasta_de_pacientes), makes the patient folder inside it when
// missing (criar_pasta_de_paciente), and holds its lock, taken on the folder
// found right in the patients folder checked, from the read to the rename: reads the history (one that cannot be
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
