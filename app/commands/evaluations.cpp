#include "app/commands/evaluations.hpp"

#include <optional>

#include "app/records/record_store.hpp"
#include "app/commands/argument_readers.hpp"
#include "core/evaluations/bioimpedance.hpp"
#include "core/evaluations/bmi.hpp"
#include "core/evaluations/iron.hpp"
#include "core/evaluations/metric_catalogue.hpp"
#include "core/evaluations/patient_screen.hpp"
#include "core/evaluations/tape.hpp"
#include "core/common/text.hpp"

namespace quorlane {

Resultado<Json> avaliar_exame(Aplicativo&, const Argumentos& args) {
  Measurement exame;
  QL_TENTAR(exame, ler_medicao(args));
  return para_json(evaluate_bioimpedance(exame));
}

Resultado<Json> avaliar_imc(Aplicativo&, const Argumentos& args) {
  double peso = 0, altura = 0;
  Sex sexo = Sex::female;
  QL_TENTAR(peso, args.numero("pesoKg"));
  QL_TENTAR(altura, args.numero("alturaCm"));
  QL_TENTAR(sexo, ler_sexo(args));
  return para_json(calculate_bmi(peso, altura, sexo));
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

Resultado<Json> avaliar_fita(Aplicativo&, const Argumentos& args) {
  TapeMeasurements medidas;
  Sex sexo = Sex::female;
  QL_TENTAR(medidas, ler_medidas_de_fita(args));
  QL_TENTAR(sexo, ler_sexo(args));
  return para_json(evaluate_tape(medidas, sexo));
}

Resultado<Json> calcular_ferro(Aplicativo&, const Argumentos& args) {
  IronInput entrada;
  QL_TENTAR(entrada, ler_entrada_de_ferro(args));
  return para_json(calculate_iron_plan(entrada));
}

Resultado<Json> glossario(Aplicativo&, const Argumentos&) {
  return glossario_json();
}

}  // namespace quorlane
