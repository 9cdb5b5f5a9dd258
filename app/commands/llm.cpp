// Commands of the language-model services that need no model: the HEIC
// converter, the measure ranges and the factory instructions of the chart note.
#include "app/commands/handlers.hpp"

#include "app/llm/photo_conversion.hpp"
#include "core/evaluations/measure_ranges.hpp"
#include "core/llm/chart_note_instructions.hpp"
#include "core/llm/photo_conversion.hpp"

namespace quorlane {

Resultado<Json> conversao_de_foto(Aplicativo&, const Argumentos&) {
  return Json(texto_da_conversao_de_foto(conversor_de_foto_disponivel()));
}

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

}  // namespace quorlane
