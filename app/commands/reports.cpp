// Commands of the clinical records and reports: storing measurements, the
// edits of the history (notes, reference day, follow-up interval, removals,
// plans), the plan templates, the clinical form (and its PDF), the visit
// notes, the evolution series and the report checklist.
#include "app/commands/handlers.hpp"

#include <functional>

#include "app/commands/argument_readers.hpp"
#include "app/records/chart_drafts.hpp"
#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "app/reports/clinical_form_pdf.hpp"
#include "app/reports/report_pending.hpp"
#include "core/common/files.hpp"
#include "core/evaluations/clinical.hpp"
#include "core/evaluations/dexa.hpp"
#include "core/evaluations/leg_volume.hpp"
#include "core/evaluations/ultrasound.hpp"
#include "core/records/chart.hpp"
#include "core/records/record_inputs.hpp"
#include "core/reports/history_edits.hpp"
#include "core/reports/evolution_series.hpp"
#include "core/reports/measurement_records.hpp"
#include "core/reports/report_checklist.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

namespace {

// Read through the folder as locked; a linked folder is refused.
[[nodiscard]] Resultado<Chart> ler_prontuario_do_paciente(Aplicativo& app, std::string_view nome) {
  std::optional<TravaDePasta> trava;
  QL_TENTAR(trava, travar_pasta_existente_do_paciente(app, nome));
  if (!trava) return Chart{};
  return carregar_prontuario(*trava);
}

// The end of every storing command, once its arguments are read: the name is
// checked, the record built and handed to the record store, and the history
// after the store is the reply.
[[nodiscard]] Resultado<Json> guardar_registro_do_paciente(Aplicativo& app, std::string_view nome,
                                             const std::function<Record()>& montar) {
  std::filesystem::path pasta;
  QL_TENTAR(pasta, localizar_pasta_do_paciente(app, nome));
  return responder_historico(gravar_registro(app, nome, pasta, montar()));
}

// The end of every history edit: the history as changed, in stored order.
[[nodiscard]] Resultado<Json> editar_historico(Aplicativo& app, std::string_view nome,
                                 const MudancaDoHistorico& mudar) {
  std::filesystem::path pasta;
  QL_TENTAR(pasta, localizar_pasta_do_paciente(app, nome));
  return responder_historico(alterar_historico(app, nome, pasta, mudar));
}

// The two report-checklist commands: arguments `nome` and `data` (a day, or
// null or absent for none).
[[nodiscard]] Resultado<std::vector<ReportCheck>> ler_pendencias_do_laudo(Aplicativo& app,
                                                                         const Argumentos& args) {
  std::string nome;
  std::optional<Dia> data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(data, args.dia_opcional("data"));
  return listar_pendencias_do_laudo(app, nome, data);
}

}  // namespace

Resultado<Json> achados_da_ficha(Aplicativo&, const Argumentos& args) {
  ClinicalInput ficha;
  QL_TENTAR(ficha, ler_ficha_clinica(args));
  Json linhas = Json::lista();
  for (const auto& d : clinical_findings_details(ficha, evaluate_clinical_criteria(ficha)))
    linhas.acrescentar(para_json(d));
  return linhas;
}

Resultado<Json> anotar_registro(Aplicativo& app, const Argumentos& args) {
  std::string nome, id;
  std::optional<std::string> nota;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(id, args.texto("id"));
  QL_TENTAR(nota, args.texto_opcional("nota"));
  return editar_historico(app, nome, [&](History& h) -> Resultado<bool> {
    QL_VERIFICAR(anotar_no_registro(h, id, nota));
    return true;
  });
}

Resultado<Json> conferir_laudo(Aplicativo& app, const Argumentos& args) {
  std::vector<ReportCheck> itens;
  QL_TENTAR(itens, ler_pendencias_do_laudo(app, args));
  return para_json(itens);
}

Resultado<Json> definir_conduta(Aplicativo& app, const Argumentos& args) {
  std::string nome, texto;
  Dia data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(data, args.dia("data"));
  QL_TENTAR(texto, args.texto("texto"));
  return editar_historico(app, nome, [&](History& h) -> Resultado<bool> {
    set_plan(h, data, texto);
    return true;
  });
}

Resultado<Json> definir_retorno(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  std::optional<std::uint32_t> meses;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(meses, args.inteiro_u32_opcional("meses"));
  return editar_historico(app, nome, [&](History& h) -> Resultado<bool> {
    h.followUpMonths = meses;
    return true;
  });
}

Resultado<Json> evolucao(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  // The contour measurements are read anew at every call (the photo tool
  // may have added a series since), with the history, through the locked
  // patient folder.
  std::optional<TravaDePasta> trava;
  QL_TENTAR(trava, travar_pasta_existente_do_paciente(app, nome));
  std::vector<Record> contorno;
  History historico;
  if (trava) {
    contorno = ler_sessoes_de_contorno(*trava);
    QL_TENTAR(historico, carregar_historico(*trava));
  }
  // The sections compare consultations: one value a day.
  return responder_evolucao(uma_por_consulta(series_com_contorno(std::move(historico), std::move(contorno))));
}

Resultado<Json> evolucao_ate(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  std::optional<Dia> data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(data, args.dia_opcional("data"));
  if (!data) return Json::lista();
  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  return responder_evolucao(history_up_to(historico, *data));
}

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

  // The signer; the language-model key is not needed here.
  const Prefs prefs = carregar_preferencias_sem_chave(app);
  // Held from the read to the rename: a note added meanwhile by another
  // window or program is never lost. A note refused (no clinician in the
  // settings) leaves no new patient folder behind.
  PastaNova pasta_nova;
  TravaDePasta trava;
  QL_TENTAR(trava, travar_pasta_do_paciente(app, nome, &pasta_nova));
  // A chart that cannot be read is refused here, so it is never overwritten.
  Chart chart;
  QL_TENTAR(chart, carregar_prontuario(trava));
  QL_VERIFICAR(add_chart_entry(chart.entries, nova, prefs.reportHeader.clinician,
                               prefs.reportHeader.credential, relogio::agora()));
  QL_VERIFICAR(gravar_prontuario(trava, chart));
  return para_json(chart);
}

// `rascunho` ({visitDate, subjective, objective, assessment, plan}) kept for
// `nome`, or, absent, null or blank, her draft removed. Answers null.
Resultado<Json> guardar_rascunho_da_evolucao(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  std::optional<RascunhoDaEvolucao> rascunho;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(rascunho, args.ler_opcional<ler_rascunho_do_argumento>("rascunho"));
  QL_VERIFICAR(gravar_rascunho_da_evolucao(app, nome, std::move(rascunho)));
  return Json();
}

// Her draft as kept ({nome, visitDate, the four texts, writtenAt}), or null.
Resultado<Json> ler_rascunho_da_evolucao(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  std::optional<RascunhoDaEvolucao> rascunho;
  QL_TENTAR(rascunho, carregar_rascunho_da_evolucao(app, nome));
  return rascunho ? para_json(*rascunho) : Json();
}

Resultado<Json> guardar_dexa(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  DexaInput entrada;
  DataHora data;
  std::optional<std::string> origem;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(entrada, ler_entrada_de_dexa(args));
  QL_TENTAR(data, args.data_hora("data"));
  QL_TENTAR(origem, args.texto_opcional("origem"));
  return guardar_registro_do_paciente(app, nome,
                                      [&] { return dexa_record(entrada, data, origem); });
}

// `duvidosa` (optional): the clinician stored it over a doubt that it is hers.
Resultado<Json> guardar_exame(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  Measurement exame;
  std::optional<bool> duvidosa;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(exame, ler_medicao(args));
  QL_TENTAR(duvidosa, args.ler_opcional<ler_booleano>("duvidosa"));
  return guardar_registro_do_paciente(app, nome, [&] { return bioimpedance_record(exame, duvidosa.value_or(false)); });
}

Resultado<Json> guardar_ficha(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  ClinicalInput ficha;
  DataHora data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(ficha, ler_ficha_clinica(args));
  QL_TENTAR(data, args.data_hora("data"));
  return guardar_registro_do_paciente(app, nome, [&] { return clinical_record(ficha, data); });
}

Resultado<Json> guardar_fita(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  TapeMeasurements medidas;
  Sex sexo = Sex::female;
  DataHora data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(medidas, ler_medidas_de_fita(args));
  QL_TENTAR(sexo, ler_sexo(args));
  QL_TENTAR(data, args.data_hora("data"));
  return guardar_registro_do_paciente(app, nome, [&] { return tape_record(medidas, sexo, data); });
}

Resultado<Json> guardar_ultrassom(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  UltrasoundInput medidas;
  DataHora data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(medidas, ler_medidas_de_ultrassom(args));
  QL_TENTAR(data, args.data_hora("data"));
  return guardar_registro_do_paciente(app, nome, [&] { return ultrasound_record(medidas, data); });
}

Resultado<Json> guardar_volume_de_pernas(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  LimbInput direita, esquerda;
  DataHora data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(direita, ler_argumento_perna(args, "direita"));
  QL_TENTAR(esquerda, ler_argumento_perna(args, "esquerda"));
  QL_TENTAR(data, args.data_hora("data"));
  return guardar_registro_do_paciente(app, nome, [&] {
    return leg_volume_metrics(compare_leg_volumes(direita, esquerda),
                              valid_leg_input(direita, esquerda), data);
  });
}

Resultado<Json> ler_prontuario(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  Chart chart;
  QL_TENTAR(chart, ler_prontuario_do_paciente(app, nome));
  return para_json(chart);
}

Resultado<Json> marcar_referencia(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  std::optional<Dia> data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(data, args.dia_opcional("data"));
  return editar_historico(app, nome, [&](History& h) -> Resultado<bool> {
    QL_VERIFICAR(marcar_dia_de_referencia(h, data));
    return true;
  });
}

Resultado<Json> modelos_de_conduta(Aplicativo& app, const Argumentos&) {
  const Prefs prefs = carregar_preferencias_sem_chave(app);
  if (prefs.planTemplates.empty()) return escrever_modelos(modelos_de_conduta_de_fabrica());
  return escrever_modelos(prefs.planTemplates);
}

Resultado<Json> nota_do_laudo(Aplicativo& app, const Argumentos& args) {
  std::vector<ReportCheck> itens;
  QL_TENTAR(itens, ler_pendencias_do_laudo(app, args));
  return valor_ou_nulo(report_gaps_note(itens));
}

Resultado<Json> remover_registro(Aplicativo& app, const Argumentos& args) {
  std::string nome, id;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(id, args.texto("id"));
  // An id that no record has is no error: the history is answered unchanged
  // and the file is not rewritten.
  return editar_historico(app, nome,
                          [&](History& h) -> Resultado<bool> { return remover_registros(h, id); });
}

Resultado<Json> salvar_ficha_pdf(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  ClinicalInput ficha;
  std::optional<Dia> data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(ficha, ler_ficha_clinica(args));
  QL_TENTAR(data, args.dia_opcional("data"));
  // It prints the form it is given; the history is neither read nor stored.
  const Prefs prefs = carregar_preferencias_sem_chave(app);
  PastaNova nova;
  std::filesystem::path pasta;
  QL_TENTAR(pasta, garantir_pasta_do_paciente(app, nome, &nova));
  std::filesystem::path arquivo;
  QL_TENTAR(arquivo, escrever_ficha_pdf(pasta, prefs.reportHeader, nome, ficha,
                                        data.value_or(relogio::hoje())));
  return Json(arquivo.string());
}

Resultado<Json> ultima_ficha(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  const auto ficha = ultima_ficha_clinica(historico);
  if (!ficha) return Json();
  Json par = Json::lista();
  par.acrescentar(para_json(ficha->first)).acrescentar(para_json(ficha->second));
  return par;
}

}  // namespace quorlane
