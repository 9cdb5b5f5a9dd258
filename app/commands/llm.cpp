// Small commands answered by the dispatcher itself.

#include "app/commands/handlers.hpp"
#include "core/evaluations/measure_ranges.hpp"
#include "core/llm/chart_note_instructions.hpp"
#include "core/evaluations/symptoms.hpp"

namespace quorlane {

Resultado<Json> faixas_das_medidas(Aplicativo&, const Argumentos&) {
  Json faixas = Json::lista();
  for (const auto& f : measure_ranges()) {
    Json o = Json::objeto();
    o.com("key", f.key).com("unit", f.unit).com("min", f.min).com("max", f.max);
    faixas.acrescentar(std::move(o));
  }
  return faixas;
}

Resultado<Json> instrucoes_de_fabrica_do_prontuario(Aplicativo&, const Argumentos& args) {
  bool retorno = false;
  QL_TENTAR(retorno, args.booleano("retorno"));
  return Json(instrucoes_de_fabrica(retorno));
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

}  // namespace quorlane
