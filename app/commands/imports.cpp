// Commands of the measurement imports and blood tests: the symptom scores, the
// Evorix questionnaire, the metric glossary, laboratory reference ranges and
// the blood record of a report.
#include "app/commands/handlers.hpp"

#include "app/records/record_store.hpp"
#include "core/evaluations/evorix.hpp"
#include "core/evaluations/metric_catalogue.hpp"
#include "core/evaluations/symptoms.hpp"
#include "core/imports/reference_ranges.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

Resultado<Json> avaliar_evorix(Aplicativo&, const Argumentos& args) {
  Answers respostas;
  QL_TENTAR(respostas, args.ler<ler_answers>("respostas"));
  return para_json(score_evorix(respostas));
}

Resultado<Json> avaliar_sintomas(Aplicativo&, const Argumentos& args) {
  SymptomScores sintomas;
  QL_TENTAR(sintomas, args.ler<ler_symptom_scores>("sintomas"));
  return para_json(evaluate_symptoms(sintomas));
}

Resultado<Json> conferir_referencias(Aplicativo&, const Argumentos& args) {
  std::vector<std::pair<double, std::string>> itens;
  QL_TENTAR(itens, args.pares_numero_texto("itens"));
  Json avaliacoes = Json::lista();
  for (const auto& [valor, referencia] : itens) {
    avaliacoes.acrescentar(valor_ou_nulo(classificar_na_faixa(valor, referencia)));
  }
  return avaliacoes;
}

Resultado<Json> faixa_de_referencia(Aplicativo&, const Argumentos& args) {
  std::string texto;
  QL_TENTAR(texto, args.texto("texto"));
  const auto faixa = parse_reference_range(texto);
  if (!faixa) return Json();
  return para_json(*faixa);
}

Resultado<Json> glossario(Aplicativo&, const Argumentos&) {
  return glossario_json();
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

Resultado<Json> mudancas_de_sintomas(Aplicativo&, const Argumentos& args) {
  std::vector<std::pair<double, double>> itens;
  QL_TENTAR(itens, args.pares_de_numeros("itens"));
  Json textos = Json::lista();
  for (const auto& [anterior, atual] : itens) {
    textos.acrescentar(valor_ou_nulo(symptom_change_text(anterior, atual)));
  }
  return textos;
}

Resultado<Json> perguntas_evorix(Aplicativo&, const Argumentos&) {
  return perguntas_evorix_json();
}

Resultado<Json> sangue_do_laudo(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  std::optional<Dia> data;
  QL_TENTAR(data, args.dia_opcional("data"));
  if (!data) return Json();  // nothing is read without a day

  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  const Record* exame = last_blood_record(historico.records, *data);
  if (!exame) return Json();
  return para_json(clonar_registro(*exame));
}

}  // namespace quorlane
