#include "app/commands/regional_evaluations.hpp"

#include "app/records/record_store.hpp"
#include "core/evaluations/dexa.hpp"
#include "core/evaluations/leg_volume.hpp"
#include "core/records/record_inputs.hpp"
#include "core/evaluations/ultrasound.hpp"

namespace quorlane {

Resultado<Json> avaliar_dexa(Aplicativo&, const Argumentos& args) {
  DexaInput entrada;
  QL_TENTAR(entrada, args.ler<ler_dexa_input>("input"));
  return para_json(evaluate_dexa(entrada));
}

Resultado<Json> avaliar_ultrassom(Aplicativo&, const Argumentos& args) {
  UltrasoundInput medidas;
  QL_TENTAR(medidas, args.ler<ler_ultrasound_input>("medidas"));
  return para_json(evaluate_ultrasound(medidas));
}

Resultado<Json> calcular_volume_pernas(Aplicativo&, const Argumentos& args) {
  LimbInput direita, esquerda;
  QL_TENTAR(direita, args.ler<ler_limb_input>("direita"));
  QL_TENTAR(esquerda, args.ler<ler_limb_input>("esquerda"));
  return para_json(compare_leg_volumes(direita, esquerda));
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

}  // namespace quorlane
