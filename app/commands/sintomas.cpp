#include "app/commands/sintomas.hpp"

#include "core/clinical.hpp"
#include "core/evorix.hpp"
#include "core/record_inputs.hpp"
#include "core/symptoms.hpp"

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

Resultado<Json> perguntas_evorix(Aplicativo&, const Argumentos&) { return perguntas_evorix_json(); }

}  // namespace quorlane
