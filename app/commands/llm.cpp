// Commands of the language-model services: whether a model can be asked, the
// connection test, the HEIC converter, the measure ranges, the readings of
// blood, ultrasound and DEXA reports, the factory instructions of the chart
// note, and the structured chart note (its template, start, view, edits,
// switch-off, saving and review).
#include "app/commands/handlers.hpp"

#include "app/llm/blood_report.hpp"
#include "app/llm/chat_client.hpp"
#include "app/llm/photo_conversion.hpp"
#include "app/llm/previous_consultation.hpp"
#include "app/llm/report_request.hpp"
#include "app/llm/structured_note.hpp"
#include "app/records/preferences.hpp"
#include "core/evaluations/measure_ranges.hpp"
#include "core/imports/report_patient.hpp"
#include "core/llm/ai_settings.hpp"
#include "core/llm/chart_note_instructions.hpp"
#include "core/llm/photo_conversion.hpp"
#include "core/common/text.hpp"
#include "core/llm/soap_note.hpp"
#include "core/llm/structured.hpp"
#include "core/llm/tissue_report_reading.hpp"

namespace quorlane {

namespace {

// The view as the reply, or the text as the rejection.
Resultado<Json> responder_com_estruturado(Resultado<VistaDoEstruturado> vista) {
  if (!vista) return falha(std::move(vista).error());
  return serializar_vista_do_estruturado(*vista);
}

// `caminhos`: the chosen files, in the page's order.
Resultado<std::vector<std::filesystem::path>> ler_caminhos(const Argumentos& args) {
  std::vector<std::string> textos;
  QL_TENTAR(textos, args.textos("caminhos"));
  return std::vector<std::filesystem::path>(textos.begin(), textos.end());
}

// The report of `caminhos` sent with one kind's two prompts, the answer read
// by that kind's reader and written by its writer.
template <class Leitura>
Resultado<Json> ler_laudo_do_tipo(Aplicativo& app, const Argumentos& args, std::string_view prompt,
                                  std::string_view instrucao,
                                  Resultado<Leitura> (*ler_resposta)(std::string_view),
                                  Json (*escrever)(const Leitura&, std::string_view,
                                                   const std::vector<std::string>&)) {
  std::vector<std::filesystem::path> caminhos;
  QL_TENTAR(caminhos, ler_caminhos(args));
  ReportAnswer resposta;
  QL_TENTAR(resposta, ler_laudo_com_ia(carregar_preferencias(app).ia, caminhos, prompt, instrucao,
                                       opcoes_do_cliente(app)));
  Leitura leitura;
  QL_TENTAR(leitura, ler_resposta(resposta.content));
  return escrever(leitura, resposta.model, resposta.files);
}

}  // namespace

Resultado<Json> conferir_modelo_estruturado(Aplicativo&, const Argumentos& args) {
  std::string texto;
  bool retorno = false;
  QL_TENTAR(texto, args.texto("texto"));
  QL_TENTAR(retorno, args.booleano("retorno"));
  StructuredTemplate modelo;
  QL_TENTAR(modelo, template_or_factory(texto, retorno));
  return para_json(modelo);
}

Resultado<Json> conversao_de_foto(Aplicativo&, const Argumentos&) {
  return Json(texto_da_conversao_de_foto(conversor_de_foto_disponivel()));
}

Resultado<Json> editar_campo_estruturado(Aplicativo& app, const Argumentos& args) {
  std::uint64_t indice = 0;
  std::string texto;
  QL_TENTAR(indice, args.inteiro_usize("indice"));
  QL_TENTAR(texto, args.texto("texto"));
  return responder_com_estruturado(editar_campo(app, indice, texto));
}

Resultado<Json> encerrar_estruturado(Aplicativo& app, const Argumentos&) {
  desligar_estruturado(app);
  return Json();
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

Resultado<Json> finalizar_estruturado(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  bool retorno = false;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(retorno, args.booleano("retorno"));
  return responder_com_estruturado(revisar_prontuario_estruturado(app, nome, retorno));
}

Resultado<Json> guardar_estruturado(Aplicativo& app, const Argumentos& args) {
  std::string nome, texto;
  DataHora inicio;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(inicio, args.data_hora("inicio"));
  QL_TENTAR(texto, args.texto("texto"));
  std::string resposta;
  QL_TENTAR(resposta, guardar_prontuario_estruturado(app, nome, inicio, texto));
  return Json(std::move(resposta));
}

Resultado<Json> ia_configurada(Aplicativo& app, const Argumentos&) {
  return Json(check_ai_configured(carregar_preferencias(app).ia).has_value());
}

Resultado<Json> iniciar_estruturado(Aplicativo& app, const Argumentos& args) {
  bool retorno = false;
  QL_TENTAR(retorno, args.booleano("retorno"));
  return responder_com_estruturado(iniciar_prontuario_estruturado(app, retorno));
}

Resultado<Json> instrucoes_de_fabrica_do_prontuario(Aplicativo&, const Argumentos& args) {
  bool retorno = false;
  QL_TENTAR(retorno, args.booleano("retorno"));
  return Json(instrucoes_de_fabrica(retorno));
}

Resultado<Json> ler_exame_de_sangue(Aplicativo& app, const Argumentos& args) {
  std::vector<std::filesystem::path> caminhos;
  std::optional<std::string> nome;
  QL_TENTAR(caminhos, ler_caminhos(args));
  QL_TENTAR(nome, args.texto_opcional("nome"));
  BloodReportReading leitura;
  std::vector<std::string> textos;
  QL_TENTAR(leitura, ler_exame_de_sangue_com_ia(carregar_preferencias(app).ia, caminhos,
                                                 opcoes_do_cliente(app), &textos));
  Json r = escrever_leitura_de_sangue(leitura);
  // Read for a patient (`nome`), a report whose text names someone else
  // says so: the page shows it, and asks before storing.
  if (nome && !so_espacos(*nome)) {
    std::string todos;
    for (const auto& t : textos) todos += t + "\n";
    const auto outros = nomes_de_outra_pessoa(nomes_no_laudo(todos), *nome);
    Json outra = Json();
    if (!outros.empty()) {
      Json lista = Json::lista();
      for (const auto& o : outros) lista.acrescentar(Json(o));
      outra = Json::objeto();
      outra.com("names", std::move(lista)).com("note", Json(aviso_de_outra_pessoa(outros, *nome)));
    }
    r.com("otherPatient", std::move(outra));
  }
  return r;
}

Resultado<Json> ler_laudo_de_dexa(Aplicativo& app, const Argumentos& args) {
  return ler_laudo_do_tipo(app, args, kPromptDaDexa, kInstrucaoDaDexa, &ler_resposta_de_dexa,
                           &escrever_leitura_de_dexa);
}

Resultado<Json> ler_laudo_de_ultrassom(Aplicativo& app, const Argumentos& args) {
  return ler_laudo_do_tipo(app, args, kPromptDoUltrassom, kInstrucaoDoUltrassom,
                           &ler_resposta_de_ultrassom, &escrever_leitura_de_ultrassom);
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

Resultado<Json> modelo_estruturado_de_fabrica(Aplicativo&, const Argumentos& args) {
  bool retorno = false;
  QL_TENTAR(retorno, args.booleano("retorno"));
  return Json(factory_template(retorno));
}

Resultado<Json> testar_ia(Aplicativo& app, const Argumentos&) {
  std::vector<std::string> ids;
  QL_TENTAR(ids, listar_modelos_do_servidor(carregar_preferencias(app).ia, opcoes_do_cliente(app)));
  Json lista = Json::lista();
  for (auto& id : ids) lista.acrescentar(Json(std::move(id)));
  return lista;
}

Resultado<Json> ver_estruturado(Aplicativo& app, const Argumentos&) {
  auto vista = montar_vista_do_estruturado(app);
  return vista ? serializar_vista_do_estruturado(*vista) : Json();
}

}  // namespace quorlane
