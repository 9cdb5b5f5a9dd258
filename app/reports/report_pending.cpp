#include "app/reports/report_pending.hpp"

#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/common/text.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

Resultado<std::vector<ReportCheck>> listar_pendencias_do_laudo(Aplicativo& app, std::string_view nome,
                                                               std::optional<Dia> dia) {
  const Prefs prefs = carregar_preferencias_sem_chave(app);
  const auto& cabecalho = prefs.reportHeader;
  const bool cabecalho_preenchido =
      !cabecalho.clinician.empty() || !cabecalho.credential.empty() || !cabecalho.clinic.empty();
  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  return report_checklist(historico, dia, !so_espacos(nome), cabecalho_preenchido, relogio::hoje());
}

}  // namespace quorlane
