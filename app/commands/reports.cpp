// Commands of the clinical records and reports: the visit notes of the chart
// section and the leg-volume record.
#include "app/commands/handlers.hpp"

#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/common/files.hpp"
#include "core/evaluations/leg_volume.hpp"
#include "core/records/chart.hpp"
#include "core/records/record_inputs.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

namespace {

[[nodiscard]] Resultado<Chart> ler_prontuario_do_paciente(Aplicativo& app, std::string_view nome) {
  const auto pasta = resolver_pasta_do_paciente(app, nome);
  if (!pasta || !pasta->exists) return Chart{};
  return carregar_prontuario(pasta->path);
}

}  // namespace

Resultado<Json> evolucao_em_texto(Aplicativo& app, const Argumentos& args) {
  std::string nome, id;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(id, args.texto("id"));
  Chart chart;
  QL_TENTAR(chart, ler_prontuario_do_paciente(app, nome));
  for (const auto& e : chart.entries)
    if (e.id == id) return Json(entry_text_with_addenda(e, addenda_of(chart.entries, id)));
  return Json();
}

Resultado<Json> guardar_evolucao(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  NewEntry nova;
  QL_TENTAR(nova, args.ler<ler_new_entry>("evolucao"));

  // One read of the preferences gives the signer and the patients folder;
  // the language-model key is not needed here.
  const Prefs prefs = carregar_preferencias_sem_chave(app);
  std::filesystem::path pasta;
  QL_TENTAR(pasta, garantir_pasta_em(prefs.patientsFolder, nome));
  // Held from the read to the rename: a note added meanwhile by another
  // window or program is never lost.
  TravaDePasta trava;
  QL_TENTAR(trava, travar_pasta(pasta));
  // A chart that cannot be read is refused here, so it is never overwritten.
  Chart chart;
  QL_TENTAR(chart, carregar_prontuario(pasta));
  QL_VERIFICAR(add_chart_entry(chart.entries, nova, prefs.reportHeader.clinician,
                               prefs.reportHeader.credential, relogio::agora()));
  QL_VERIFICAR(gravar_prontuario(trava, chart));
  return para_json(chart);
}

Resultado<Json> guardar_volume_de_pernas(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  LimbInput direita, esquerda;
  DataHora data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(direita, args.ler<ler_limb_input>("direita"));
  QL_TENTAR(esquerda, args.ler<ler_limb_input>("esquerda"));
  QL_TENTAR(data, args.data_hora("data"));
  std::filesystem::path pasta;
  QL_TENTAR(pasta, garantir_pasta_do_paciente(app, nome));
  const auto comparacao = compare_leg_volumes(direita, esquerda);
  const auto entrada = valid_leg_input(direita, esquerda);
  return responder_historico(
      gravar_registro(app, nome, pasta, leg_volume_metrics(comparacao, entrada, data)));
}

Resultado<Json> ler_prontuario(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  Chart chart;
  QL_TENTAR(chart, ler_prontuario_do_paciente(app, nome));
  return para_json(chart);
}

}  // namespace quorlane
