/*
 * Finds, creates and locks patient folders and changes the histories inside them. The path starts
 * at alcancar_pasta_de_pacientes, whose checked result is handed on to the steps that resolve,
 * create or lock, so that they work against the folder that was checked. A history change then
 * runs in a fixed order: create the folder, lock it, confirm its place, load, apply, save, mirror
 * into the index. A failure before the mirror returns at once with its error, and gravar_registro
 * is one such change.
 */
#include "app/records/record_store.hpp"

#include <unistd.h>

#include "app/records/measures_index.hpp"
#include "app/records/preferences.hpp"
#include "core/common/files.hpp"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

std::string mensagem_de_numero_invalido(const std::string& nome) {
  return "não consegui guardar o registro: o valor de " + nome + " não é um número válido";
}

}  // namespace

ConhecimentoDaPasta conhecer_pasta_de_pacientes(Aplicativo& app, const fs::path& base, PacientesDoIndice pacientes) {
  // An empty function tests false, so a caller that passes none gets the index count. That count
  // is only wrapped here and runs if the check asks for it.
  ConhecimentoDaPasta c(pacientes ? std::move(pacientes) : pacientes_do_indice(app, base));
  c.lembranca = carregar_lembranca_da_pasta(app);
  // Holds app by reference: the returned value must not be used after app is gone.
  c.lembrar = [&app](const LembrancaDaPasta& l) { lembrar_pasta_de_pacientes(app, l); };
  return c;
}

Resultado<PastaDePacientes> alcancar_pasta_de_pacientes(Aplicativo& app) {
  const auto preferencia = carregar_preferencias_sem_chave(app).patientsFolder;
  const auto base = ler_pasta_de_pacientes(preferencia);
  // Without a readable base there is nothing to look up, so the check gets empty knowledge and
  // judges the preference alone.
  return conferir_pasta_de_pacientes(preferencia, base ? conhecer_pasta_de_pacientes(app, *base) : ConhecimentoDaPasta());
}

void lembrar_pasta_sem_pacientes(Aplicativo& app, const PastaDePacientes& pacientes) {
  const auto base = ler_pasta_de_pacientes(pacientes.preferencia);
  const auto lembranca = carregar_lembranca_da_pasta(app);
  // The memory is changed only if it says this same folder had patients. One about another folder
  // must not be altered by what is seen here.
  if (!base || !pacientes.aberta || !lembranca || !lembranca->tevePacientes || !e_a_mesma_pasta(lembranca->pasta, *base))
    return;
  // achou starts true so that a search that fails before setting it counts as a patient found.
  // Only a search that returns 0 and leaves both flags false lets the memory change.
  bool achou = true, atalho = false;
  if (procurar_pasta_de_paciente(pacientes.aberta->descritor(), achou, &atalho) != 0 || achou || atalho) return;
  // Starts from a copy so that the rest of what is remembered survives; only tevePacientes
  // changes.
  LembrancaDaPasta sem = *lembranca;
  sem.tevePacientes = false;
  lembrar_pasta_de_pacientes(app, sem);
}

Resultado<std::optional<PastaDoPaciente>> resolver_pasta_do_paciente(Aplicativo& app, std::string_view nome) {
  PastaDePacientes pacientes;
  QL_TENTAR(pacientes, alcancar_pasta_de_pacientes(app));
  return resolver_pasta_em(pacientes.preferencia, nome);
}

Resultado<std::optional<PastaDoPaciente>> resolver_pasta_para_gravar(Aplicativo& app, std::string_view nome) {
  PastaDePacientes pacientes;
  QL_TENTAR(pacientes, alcancar_pasta_de_pacientes(app));
  // The preference as first argument selects the overload that works on a given patients folder,
  // so this is no recursion.
  return resolver_pasta_para_gravar(pacientes.preferencia, nome);
}

Resultado<fs::path> garantir_pasta_do_paciente(Aplicativo& app, std::string_view nome, PastaNova* nova) {
  PastaDePacientes pacientes;
  QL_TENTAR(pacientes, alcancar_pasta_de_pacientes(app));
  bool feita = false;
  fs::path pasta;
  QL_TENTAR(pasta, garantir_pasta_em(pacientes, nome, &feita));
  // nova is told only of a folder made by this call, so one that already existed is never a
  // candidate for removal. pacientes can be moved because this is its last use, while pasta is
  // copied because it is still returned.
  if (feita && nova) nova->feita(std::move(pacientes), pasta);
  return pasta;
}

Resultado<TravaDePasta> travar_pasta_do_paciente(Aplicativo& app, std::string_view nome, PastaNova* nova) {
  PastaDePacientes pacientes;
  QL_TENTAR(pacientes, alcancar_pasta_de_pacientes(app));
  bool feita = false;
  TravaDePasta trava;
  QL_TENTAR(trava, travar_pasta_em(pacientes, nome, &feita));
  if (feita && nova) nova->feita(std::move(pacientes), trava.pasta());
  return trava;
}

Resultado<std::optional<TravaDePasta>> travar_pasta_existente_do_paciente(Aplicativo& app, std::string_view nome) {
  PastaDePacientes pacientes;
  QL_TENTAR(pacientes, alcancar_pasta_de_pacientes(app));
  std::optional<PastaDoPaciente> pasta;
  QL_TENTAR(pasta, resolver_pasta_para_gravar(pacientes.preferencia, nome));
  // No patient resolved, so there is no folder to lock; this is a result, not an error.
  if (!pasta) return std::optional<TravaDePasta>();
  std::optional<TravaDePasta> trava;
  QL_TENTAR(trava, travar_pasta_existente(pasta->path));
  if (!trava) {
    QL_VERIFICAR(conferir_pasta_de_pacientes_no_lugar(pacientes));
    return trava;
  }
  // The path was resolved before the lock was taken, so the folder could have been replaced in
  // between. The check is therefore made on the folder actually locked.
  QL_VERIFICAR(conferir_lugar_do_paciente(pacientes, *trava));
  return trava;
}

Resultado<fs::path> localizar_pasta_do_paciente(Aplicativo& app, std::string_view nome) {
  std::optional<PastaDoPaciente> pasta;
  QL_TENTAR(pasta, resolver_pasta_para_gravar(app, nome));
  if (!pasta) return falha("informe a pasta de pacientes em Configurações e o nome do paciente");
  return pasta->path;
}

Resultado<History> carregar_historico_do_paciente(Aplicativo& app, std::string_view nome) {
  // Read as a store reads it: a linked folder is refused, and the history is
  // read through the folder as locked.
  std::optional<TravaDePasta> trava;
  QL_TENTAR(trava, travar_pasta_existente_do_paciente(app, nome));
  if (!trava) return History{};
  return carregar_historico(*trava);
}

Resultado<History> alterar_historico(Aplicativo& app, std::string_view nome,
                                                   const fs::path& pasta,
                                                   const MudancaDoHistorico& mudar) {
  PastaDePacientes pacientes;
  QL_TENTAR(pacientes, alcancar_pasta_de_pacientes(app));
  bool nova = false;
  // The steps run in a lambda so that an early return leaves only the lambda and the cleanup below
  // still runs. By then trava has been destroyed, so this call no longer holds the folder when it
  // tries to remove it.
  auto feito = [&]() -> Resultado<History> {
    // From the read to the mirror, no other writer (another window, the
    // command-line tool, another thread) comes in between: each change builds
    // on the one before, and the index ends with the history's last state.
    QL_TENTAR(nova, criar_pasta_de_paciente(pacientes, pasta));
    TravaDePasta trava;
    QL_TENTAR(trava, travar_pasta(pasta));
    QL_VERIFICAR(conferir_lugar_do_paciente(pacientes, trava));
    return alterar_historico(app, nome, trava, mudar);
  }();
  // Only an empty folder goes, through the folder checked: whatever another
  // writer put there stays, a link planted there (which the lock refused)
  // included.
  if (nova) desfazer_pasta_de_paciente(pacientes, pasta);
  return feito;
}

Resultado<History> alterar_historico(Aplicativo& app, std::string_view nome, const TravaDePasta& trava,
                                     const MudancaDoHistorico& mudar) {
  History historico;
  QL_TENTAR(historico, carregar_historico(trava));
  bool mudou = false;
  // A refusal returns here, before both the save and the mirror. A change that answers false must
  // leave the history as it found it, because the value is mirrored and returned below even when
  // it is not written.
  QL_TENTAR(mudou, mudar(historico));
  if (mudou) QL_VERIFICAR(gravar_historico(trava, historico));
  // Runs even when nothing changed, so a later call can bring the index up to date after a mirror
  // that failed.
  atualizar_banco(app, nome, trava.pasta(), historico.records);
  return historico;
}

Resultado<History> gravar_registro(Aplicativo& app, std::string_view nome, const fs::path& pasta,
                                   Record registro) {
  return gravar_registro(app, nome, pasta, std::move(registro), &substituir_ou_acrescentar);
}

Resultado<History> gravar_registro(Aplicativo& app, std::string_view nome, const fs::path& pasta,
                                   Record registro, const ColocarRegistro& colocar) {
  // A number that is not finite would be written as null, which no reader
  // takes back: the whole history would become unreadable.
  if (auto invalido = primeiro_numero_nao_finito(registro))
    return falha(mensagem_de_numero_invalido(*invalido));

  // registro is moved out, so this change can be applied only once, and alterar_historico calls it
  // once. It answers true whatever colocar did, so the file is written each time.
  return alterar_historico(app, nome, pasta, [&](History& h) -> Resultado<bool> {
    colocar(h, std::move(registro));
    return true;
  });
}

}  // namespace quorlane
