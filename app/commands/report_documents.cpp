// Commands of the printed consultation documents: the consultation report
// and the patient handout of one consultation day.
#include "app/commands/handlers.hpp"

#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "app/reports/consultation_report_pdf.hpp"
#include "app/reports/patient_guidance_pdf.hpp"
#include "app/reports/report_pending.hpp"
#include "core/patients/photos.hpp"
#include "core/records/follow_up.hpp"
#include "core/records/plan_return.hpp"
#include "core/records/history_queries.hpp"
#include "core/reports/consultation_report.hpp"
#include "core/reports/patient_guidance.hpp"
#include "core/reports/report_checklist.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

namespace {

// The consultation of `data`, or the newest without a day.
[[nodiscard]] Resultado<Consultation> escolher_consulta(const History& historico,
                                                       std::optional<Dia> data) {
  auto consultas = list_consultations_with_plans(historico);
  for (auto& c : consultas)
    if (!data || c.date == *data) return std::move(c);
  return falha("não há consulta guardada para esse dia");
}

// The return the consultation's handout prints (prazo_da_folha): her own
// interval, else the one her plan names, else the clinic's.
RetornoDaConduta prazo_da_consulta(const History& historico, const Consultation& consulta, const Prefs& prefs) {
  const auto da_conduta = consulta.plan ? ler_retorno_da_conduta(*consulta.plan, consulta.date) : std::nullopt;
  return prazo_da_folha(historico.followUpMonths, da_conduta, prefs.followUpMonths);
}

// The interval in months the last blood test is judged by, on the report
// as on the handout: the return's when it counts whole months, else the
// patient's or the clinic's.
std::uint32_t meses_do_sangue(const History& historico, const RetornoDaConduta& prazo, const Prefs& prefs) {
  const bool em_meses =
      prazo.forma == FormaDoRetorno::prazo && prazo.unidade == UnidadeDoRetorno::meses && !prazo.e_meio;
  return em_meses ? prazo.de : intervalo_de_retorno(historico.followUpMonths, prefs.followUpMonths);
}

// The comparison with the reference consultation, when the history has a
// reference day with records and it is not the day printed.
std::optional<ConsultationComparison> comparar_com_a_referencia(const History& historico, Dia dia) {
  if (!historico.reference || *historico.reference == dia) return std::nullopt;
  for (const auto& r : historico.records)
    if (r.measuredAt.dia == *historico.reference)
      return compare_consultations(historico, *historico.reference, dia);
  return std::nullopt;
}

// The photo printed for the day, when the preferences ask for one, listed
// and read through the locked patient folder.
std::optional<FotoDoLaudo> foto_do_laudo(const Prefs& prefs, const TravaDePasta& pasta, Dia dia) {
  if (!prefs.photoInReport) return std::nullopt;
  const auto fotos = listar_fotos_da_pasta(pasta);
  const auto nome = photo_of_day(itens_das_fotos(fotos), dia);
  if (!nome) return std::nullopt;
  // The listed entry's own bytes, not the name shown: a name that is not
  // UTF-8 is only shown with replacement characters.
  for (const auto& f : fotos) {
    if (f.name != *nome) continue;
    FotoDoLaudo foto{f.name, std::nullopt};
    if (auto lido = ler_arquivo_proprio(pasta, f.path.filename().string()); lido && lido->conteudo)
      foto.conteudo = std::move(*lido->conteudo);
    return foto;
  }
  return std::nullopt;
}

}  // namespace

Resultado<Json> salvar_laudo_pdf(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  std::optional<Dia> data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(data, args.dia_opcional("data"));
  std::optional<Sex> sexo;
  QL_TENTAR(sexo, args.ler_opcional<ler_sexo_json>("sexo"));
  const Prefs prefs = carregar_preferencias_sem_chave(app);
  // Everything the report is made from (the history, the photo) is read
  // through the folder it is saved into, locked from the first read to the
  // save. Located, not created: a day without consultation leaves no new
  // patient folder.
  std::optional<TravaDePasta> pasta;
  QL_TENTAR(pasta, travar_pasta_existente_do_paciente(app, nome));
  // The one read of the history serves the consultation, the series, the
  // comparison, the blood test and the checklist alike.
  History historico;
  if (pasta) QL_TENTAR(historico, carregar_historico(*pasta));
  Consultation consulta;
  QL_TENTAR(consulta, escolher_consulta(historico, data));

  const Dia dia = consulta.date;
  const auto meses = meses_do_sangue(historico, prazo_da_consulta(historico, consulta, prefs), prefs);
  const SangueDaConsulta sangue = sangue_da_consulta(historico, dia, meses);
  ExtrasDoLaudo extras;
  extras.pendencias = report_gaps_note(pendencias_do_laudo(prefs, historico, nome, dia));
  extras.foto = foto_do_laudo(prefs, *pasta, dia);
  extras.sangue = sangue.registro ? &*sangue.registro : nullptr;
  if (sangue.aviso) extras.aviso_do_sangue = sangue.aviso->text;
  extras.registros = &historico.records;
  // The sex the page shows for her (null: not known); without the key, her history's.
  extras.sexo = args.procurar("sexo") ? sexo : sexo_do_historico(historico);

  std::filesystem::path arquivo;
  QL_TENTAR(arquivo, escrever_laudo_pdf(*pasta, nome, prefs.reportHeader, consulta,
                                        history_up_to(historico, dia),
                                        comparar_com_a_referencia(historico, dia), extras));
  return Json(arquivo.string());
}

Resultado<Json> salvar_orientacoes_pdf(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  std::optional<Dia> data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(data, args.dia_opcional("data"));
  const Prefs prefs = carregar_preferencias_sem_chave(app);
  // Located, not created: a refused handout leaves no new patient folder.
  QL_VERIFICAR(localizar_pasta_do_paciente(app, nome));
  // The history is read through the folder the handout is saved into,
  // locked from the read to the save.
  std::optional<TravaDePasta> pasta;
  QL_TENTAR(pasta, travar_pasta_existente_do_paciente(app, nome));
  // A history that cannot be read is reported as such, not as a day
  // without consultation.
  History historico;
  if (pasta) QL_TENTAR(historico, carregar_historico(*pasta));
  Consultation consulta;
  QL_TENTAR(consulta, escolher_consulta(historico, data));
  // A return the plan names counts where none was set for the patient: the
  // handout never contradicts what it prints under "O que combinamos hoje".
  const RetornoDaConduta prazo = prazo_da_consulta(historico, consulta, prefs);
  OrientacoesDaConsulta orientacoes;
  QL_TENTAR(orientacoes, montar_orientacoes(historico, consulta, prazo, meses_do_sangue(historico, prazo, prefs),
                                            relogio::hoje()));
  std::filesystem::path arquivo;
  QL_TENTAR(arquivo, escrever_orientacoes_pdf(*pasta, nome, prefs.reportHeader, orientacoes));
  return Json(arquivo.string());
}

}  // namespace quorlane
