// The command that copies everything of one patient into a folder of the
// user's choice.
#include "app/commands/handlers.hpp"

#include <algorithm>

#include "app/commands/argument_readers.hpp"
#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/records/patient_name.hpp"
#include "core/records/record_store.hpp"
#include "core/reports/consultation_summary.hpp"
#include "core/reports/patient_export.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

Resultado<Json> exportar_paciente(Aplicativo& app, const Argumentos& args) {
  std::string nome, destino;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(destino, ler_texto_do_argumento(args, "destino"));
  // A copy of nothing from a drive not mounted is no copy.
  PastaDePacientes pacientes;
  QL_TENTAR(pacientes, alcancar_pasta_de_pacientes(app));
  const auto& pasta_de_pacientes = pacientes.preferencia;
  // Nothing is copied out through a folder that is a link.
  std::optional<PastaDoPaciente> pasta;
  QL_TENTAR(pasta, resolver_pasta_para_gravar(pasta_de_pacientes, nome));
  if (!pasta) return falha("informe o nome do paciente");
  const std::string chave = normalize_name(nome);
  if (chave.empty()) return falha("informe o nome do paciente");
  // A relative (or empty) destination would land in whatever folder the
  // program happens to run from.
  if (!std::filesystem::path(destino).is_absolute()) return falha("escolha a pasta para onde exportar");
  // Inside the patients folder the copy would be listed as a patient of its
  // own ("Ana 2025-03-20"), and inside the patient's folder it would be
  // copied into itself at the next export.
  QL_VERIFICAR(conferir_destino_fora_dos_pacientes(pasta_de_pacientes, destino));
  // The folder as checked, read and listed through its descriptor only, and
  // locked so that no store changes it half way through the copy.
  std::optional<TravaDePasta> trava;
  if (pasta->exists) {
    auto travada = travar_pasta(pasta->path);
    if (!travada) return falha(std::move(travada).error());
    trava = std::move(*travada);
  }
  // A history or chart note that is a link, or has another name on the
  // disk, may be another patient's: nothing is exported under this name.
  if (trava) QL_VERIFICAR(conferir_documentos_da_pasta(*trava));
  // An unreadable history is the moment a copy matters most: the export goes
  // on without its records, the file itself is copied as it is, and the
  // answer says so.
  History historico;
  std::optional<std::string> erro_do_historico;
  if (trava) {
    if (auto lido = carregar_historico(*trava))
      historico = std::move(*lido);
    else
      erro_do_historico = std::move(lido).error();
  }

  const std::filesystem::path exportacao = std::filesystem::path(destino) / nome_da_exportacao(chave, relogio::hoje());
  const std::optional<Sex> sexo = sexo_do_historico(historico);
  const ResumirConsulta resumir = [&nome, sexo](const Consultation& consulta, const Record* sangue) {
    return consultation_summary(nome, consulta, sangue, sexo);
  };
  ExportacaoFeita feita;
  // Checked again on the folder as opened: a link swapped in at the chosen
  // path after the first check, or a second mount of a patient's folder,
  // is refused there.
  const ConferirDestino conferir = [&](const TravaDePasta& aberta) {
    return conferir_destino_fora_dos_pacientes(pasta_de_pacientes, aberta);
  };
  QL_TENTAR(feita, exportar_para_pasta(trava ? &*trava : nullptr, exportacao,
                                       arquivos_da_exportacao(historico, resumir), conferir));
  // The warning says the file is in the copy only when it is (a folder or a
  // pipe standing for the history is not copied).
  if (erro_do_historico) {
    const bool copiado = std::find(feita.copiados.begin(), feita.copiados.end(), kArquivoDoHistorico) != feita.copiados.end();
    std::string aviso = aviso_de_historico_ilegivel(*erro_do_historico, copiado);
    if (feita.warning) aviso += "; " + *feita.warning;
    feita.warning = std::move(aviso);
  }
  return para_json(feita);
}

}  // namespace quorlane
