/*
 * Loads the preferences and the patient's history, then reduces them, with the typed name, to the
 * yes-or-no answers that report_checklist takes along with today's date.
 */
#include "app/reports/report_pending.hpp"

#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/common/text.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

Resultado<std::vector<ReportCheck>> listar_pendencias_do_laudo(Aplicativo& app, std::string_view nome,
                                                               std::optional<Dia> dia) {
  const Prefs prefs = carregar_preferencias_sem_chave(app);
  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  return pendencias_do_laudo(prefs, historico, nome, dia);
}

std::vector<ReportCheck> pendencias_do_laudo(const Prefs& prefs, const History& historico,
                                             std::string_view nome, std::optional<Dia> dia) {
  const auto& cabecalho = prefs.reportHeader;
  // One filled field is enough: a header with only a clinic counts as filled in.
  const bool cabecalho_preenchido =
      !cabecalho.clinician.empty() || !cabecalho.credential.empty() || !cabecalho.clinic.empty();
  // The clock is read on each call, so the same history can give another list tomorrow.
  return report_checklist(historico, dia, !so_espacos(nome), cabecalho_preenchido, relogio::hoje());
}

}  // namespace quorlane
