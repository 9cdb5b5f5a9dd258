// Commands of the clinical evaluations: the weighing, the BMI calculator, the patient
// screen, the tape ratios, the iron plan, the clinical form, DEXA fat distribution,
// subcutaneous ultrasound and leg volume. Nothing here is stored.
#include "app/commands/handlers.hpp"

#include <optional>

#include "app/commands/argument_readers.hpp"
#include "app/records/record_store.hpp"
#include "core/common/text.hpp"
#include "core/evaluations/bioimpedance.hpp"
#include "core/evaluations/bmi.hpp"
#include "core/evaluations/clinical.hpp"
#include "core/evaluations/dexa.hpp"
#include "core/evaluations/iron.hpp"
#include "core/evaluations/leg_volume.hpp"
#include "core/evaluations/patient_screen.hpp"
#include "core/evaluations/tape.hpp"
#include "core/evaluations/ultrasound.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

Resultado<Json> avaliar_dexa(Aplicativo&, const Argumentos& args) {
  DexaInput entrada;
  QL_TENTAR(entrada, ler_entrada_de_dexa(args));
  return para_json(evaluate_dexa(entrada));
}

Resultado<Json> avaliar_exame(Aplicativo&, const Argumentos& args) {
  Measurement exame;
  QL_TENTAR(exame, ler_medicao(args));
  return para_json(evaluate_bioimpedance(exame));
}

Resultado<Json> avaliar_ficha(Aplicativo&, const Argumentos& args) {
  ClinicalInput ficha;
  QL_TENTAR(ficha, ler_ficha_clinica(args));
  return para_json(evaluate_clinical_criteria(ficha));
}

Resultado<Json> avaliar_fita(Aplicativo&, const Argumentos& args) {
  TapeMeasurements medidas;
  Sex sexo = Sex::female;
  QL_TENTAR(medidas, ler_medidas_de_fita(args));
  QL_TENTAR(sexo, ler_sexo(args));
  return para_json(evaluate_tape(medidas, sexo));
}

Resultado<Json> avaliar_imc(Aplicativo&, const Argumentos& args) {
  double peso = 0, altura = 0;
  Sex sexo = Sex::female;
  QL_TENTAR(peso, args.numero("pesoKg"));
  QL_TENTAR(altura, args.numero("alturaCm"));
  QL_TENTAR(sexo, ler_sexo(args));
  return para_json(calculate_bmi(peso, altura, sexo));
}

Resultado<Json> avaliar_ultrassom(Aplicativo&, const Argumentos& args) {
  UltrasoundInput medidas;
  QL_TENTAR(medidas, ler_medidas_de_ultrassom(args));
  return para_json(evaluate_ultrasound(medidas));
}

Resultado<Json> calcular_ferro(Aplicativo&, const Argumentos& args) {
  IronInput entrada;
  QL_TENTAR(entrada, ler_entrada_de_ferro(args));
  return para_json(calculate_iron_plan(entrada));
}

Resultado<Json> calcular_volume_pernas(Aplicativo&, const Argumentos& args) {
  LimbInput direita, esquerda;
  QL_TENTAR(direita, ler_argumento_perna(args, "direita"));
  QL_TENTAR(esquerda, ler_argumento_perna(args, "esquerda"));
  return para_json(compare_leg_volumes(direita, esquerda));
}

Resultado<Json> tela_do_paciente(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  Measurement exame;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(exame, ler_medicao(args));
  std::optional<History> historico;
  if (!so_espacos(nome)) {
    // The screen is shown to the patient: a history that cannot be read only
    // means no comparison with an earlier weighing.
    auto h = carregar_historico_do_paciente(app, nome);
    if (h) historico = std::move(*h);
  }
  return para_json(tela_da_pesagem(exame, historico ? &*historico : nullptr));
}

}  // namespace quorlane
