#include "app/commands/imports.hpp"

#include "app/records/record_store.hpp"
#include "core/evaluations/clinical.hpp"
#include "core/evaluations/evorix.hpp"
#include "core/records/record_inputs.hpp"
#include "core/evaluations/symptoms.hpp"

namespace quorlane {

Resultado<Json> avaliar_ficha(Aplicativo&, const Argumentos& args) {
  ClinicalInput ficha;
  QL_TENTAR(ficha, args.ler<ler_clinical_input>("ficha"));
  return para_json(evaluate_clinical_criteria(ficha));
}

Resultado<Json> avaliar_sintomas(Aplicativo&, const Argumentos& args) {
  SymptomScores sintomas;
  QL_TENTAR(sintomas, args.ler<ler_symptom_scores>("sintomas"));
  return para_json(evaluate_symptoms(sintomas));
}

Resultado<Json> avaliar_evorix(Aplicativo&, const Argumentos& args) {
  Answers respostas;
  QL_TENTAR(respostas, args.ler<ler_answers>("respostas"));
  return para_json(score_evorix(respostas));
}

Resultado<Json> perguntas_evorix(Aplicativo&, const Argumentos&) {
  return perguntas_evorix_json();
}

Resultado<Json> guardar_sintomas(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  SymptomScores sintomas;
  DataHora data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(sintomas, args.ler<ler_symptom_scores>("sintomas"));
  QL_TENTAR(data, args.data_hora("data"));
  if (evaluate_symptoms(sintomas).items.empty())
    return falha("responda pelo menos um sintoma antes de guardar");
  std::filesystem::path pasta;
  QL_TENTAR(pasta, garantir_pasta_do_paciente(app, nome));
  return responder_historico(gravar_registro(app, nome, pasta, symptom_metrics(sintomas, data)));
}

Resultado<Json> guardar_evorix(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  Answers respostas;
  DataHora data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(respostas, args.ler<ler_answers>("respostas"));
  QL_TENTAR(data, args.data_hora("data"));
  const auto pontos = score_evorix(respostas);
  if (!pontos.missing.empty())
    return falha("faltam " + std::to_string(pontos.missing.size()) +
                 " perguntas para o questionário fechar");
  std::filesystem::path pasta;
  QL_TENTAR(pasta, garantir_pasta_do_paciente(app, nome));
  return responder_historico(gravar_registro(app, nome, pasta, evorix_record(respostas, data)));
}

}  // namespace quorlane
