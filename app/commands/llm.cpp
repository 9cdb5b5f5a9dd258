// Commands of the language-model services: whether a model can be asked, the
// connection test, the HEIC converter, the measure ranges and the factory
// instructions of the chart note.
#include "app/commands/handlers.hpp"

#include "app/llm/chat_client.hpp"
#include "app/llm/photo_conversion.hpp"
#include "app/records/preferences.hpp"
#include "core/evaluations/measure_ranges.hpp"
#include "core/llm/ai_settings.hpp"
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

Resultado<Json> ia_configurada(Aplicativo& app, const Argumentos&) {
  return Json(check_ai_configured(carregar_preferencias(app).ia).has_value());
}

Resultado<Json> instrucoes_de_fabrica_do_prontuario(Aplicativo&, const Argumentos& args) {
  bool retorno = false;
  QL_TENTAR(retorno, args.booleano("retorno"));
  return Json(instrucoes_de_fabrica(retorno));
}

Resultado<Json> testar_ia(Aplicativo& app, const Argumentos&) {
  std::vector<std::string> ids;
  QL_TENTAR(ids, listar_modelos_do_servidor(carregar_preferencias(app).ia, opcoes_do_cliente(app)));
  Json lista = Json::lista();
  for (auto& id : ids) lista.acrescentar(Json(std::move(id)));
  return lista;
}

}  // namespace quorlane
