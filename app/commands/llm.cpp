// Commands of the language-model services: whether a model can be asked, the
// connection test, the HEIC converter, the measure ranges and the factory
// instructions of the chart note.
#include "app/commands/handlers.hpp"

#include "app/llm/chat_client.hpp"
#include "app/llm/photo_conversion.hpp"
#include "app/llm/previous_consultation.hpp"
#include "app/records/preferences.hpp"
#include "core/evaluations/measure_ranges.hpp"
#include "core/llm/ai_settings.hpp"
#include "core/llm/chart_note_instructions.hpp"
#include "core/llm/photo_conversion.hpp"
#include "core/llm/soap_note.hpp"
#include "core/common/text.hpp"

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

Resultado<Json> organizar_transcricao(Aplicativo& app, const Argumentos& args) {
  std::string texto, nome;
  bool retorno = false;
  QL_TENTAR(texto, args.texto("texto"));
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(retorno, args.booleano("retorno"));
  const Prefs prefs = carregar_preferencias(app);
  // A previous consultation that cannot be read counts as none.
  const std::optional<std::string> anterior = retorno ? ler_consulta_anterior(app, nome) : std::nullopt;
  const std::string transcricao = aparar(texto);
  if (transcricao.empty()) return falha("não há transcrição para organizar");

  ia::Settings ajustes = prefs.ia;
  if (!so_espacos(prefs.transcricao.chartModel)) ajustes.model = aparar(prefs.transcricao.chartModel);
  QL_VERIFICAR(check_ai_configured(ajustes));
  std::string instrucoes = aparar(retorno ? prefs.transcricao.chartPromptReturn : prefs.transcricao.chartPrompt);
  if (instrucoes.empty()) instrucoes = std::string(instrucoes_de_fabrica(retorno));

  RespostaDoModelo resposta;
  QL_TENTAR(resposta, enviar_ao_modelo(ajustes,
                                       pedido_da_nota(effective_model(ajustes), instrucoes,
                                                      mensagem_da_consulta(transcricao, retorno, anterior)),
                                       opcoes_do_cliente(app)));
  SoapNote nota;
  QL_TENTAR(nota, ler_nota_do_modelo(resposta.content));
  Json r = Json::objeto();
  r.com("draft", escrever_nota_soap(nota)).com("text", texto_da_nota(nota)).com("model", resposta.model);
  return r;
}

Resultado<Json> rascunho_do_texto(Aplicativo&, const Argumentos& args) {
  std::string texto;
  QL_TENTAR(texto, args.texto("texto"));
  return escrever_nota_soap(nota_do_texto(texto));
}

Resultado<Json> testar_ia(Aplicativo& app, const Argumentos&) {
  std::vector<std::string> ids;
  QL_TENTAR(ids, listar_modelos_do_servidor(carregar_preferencias(app).ia, opcoes_do_cliente(app)));
  Json lista = Json::lista();
  for (auto& id : ids) lista.acrescentar(Json(std::move(id)));
  return lista;
}

}  // namespace quorlane
