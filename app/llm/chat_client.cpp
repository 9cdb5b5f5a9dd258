#include "app/llm/chat_client.hpp"

#include <algorithm>

#include "platform/http/http_client.hpp"
#include "core/common/text.hpp"

namespace quorlane {

namespace {

bool hospedado(const ia::Settings& a) {
  return a.provider != Provider::local;
}

// A server may echo what it was sent; the key never reaches a text. Applied
// to the finished text, after every cut of a detail. The local server is
// never sent the key: nothing of what it says is hidden.
std::string sem_a_chave(std::string_view texto, const ia::Settings& a) {
  return hospedado(a) ? ocultar_chave(texto, a.apiKey) : std::string(texto);
}

std::unexpected<std::string> falha_sem_chave(std::string_view texto, const ia::Settings& a) {
  return falha(sem_a_chave(texto, a));
}

}  // namespace

OpcoesDoCliente opcoes_do_cliente(const Aplicativo& app) {
  OpcoesDoCliente o;
  o.autoridades = app.autoridades_confiaveis();
  if (!app.endereco_hospedado().empty()) o.endereco_hospedado = app.endereco_hospedado();
  return o;
}

Resultado<RespostaDoModelo> enviar_ao_modelo(const ia::Settings& ajustes, Json corpo, const OpcoesDoCliente& opcoes) {
  const std::string rotulo(rotulo_do_provedor(ajustes.provider));
  if (!hospedado(ajustes) && corpo.e_objeto())
    std::erase_if(corpo.membros(), [](const Membro& m) { return m.chave == "response_format"; });

  const std::string base = normalize_base_url(ajustes, opcoes.endereco_hospedado);
  PedidoHttp pedido;
  pedido.post = true;
  pedido.url = base + std::string(kCaminhoDoChat);
  pedido.corpo = escrever_compacto(corpo);
  pedido.tempo_limite = opcoes.tempo_limite.value_or(
      std::chrono::duration_cast<std::chrono::milliseconds>(hospedado(ajustes) ? kTempoLimiteHospedado
                                                                              : kTempoLimiteLocal));
  pedido.autoridades = opcoes.autoridades;
  pedido.cabecalhos.emplace_back("content-type", "application/json");
  if (hospedado(ajustes)) {
    pedido.cabecalhos.emplace_back("authorization", "Bearer " + aparar(ajustes.apiKey));
    pedido.cabecalhos.emplace_back("HTTP-Referer", std::string(kEnderecoDoProjeto));
    pedido.cabecalhos.emplace_back("X-Title", std::string(kTituloDoAplicativo));
  }

  auto resposta = enviar_pedido_http(pedido);
  if (!resposta) {
    if (resposta.error().etapa == EtapaDaFalha::leitura)
      return falha_sem_chave("resposta ilegível do " + rotulo + ": " + resposta.error().texto, ajustes);
    if (!hospedado(ajustes))
      return falha_sem_chave("não consegui falar com o servidor local em " + base +
                                 ": confira se o Ollama ou o LM Studio está aberto (" + resposta.error().texto + ")",
                             ajustes);
    return falha_sem_chave("não consegui falar com o " + rotulo + ": " + resposta.error().texto, ajustes);
  }
  // Hidden before the detail is cut too: a cut never leaves part of the key.
  if (resposta->status < 200 || resposta->status > 299)
    return falha_sem_chave(mensagem_de_erro_da_ia(rotulo, resposta->status, sem_a_chave(resposta->corpo, ajustes)),
                           ajustes);
  auto json = ler_json(resposta->corpo, {.posicoes = true});
  if (!json)
    return falha_sem_chave("resposta ilegível do " + rotulo + ": " + erro_de_json_em_portugues(json.error()),
                           ajustes);
  const Json* conteudo = valor_no_ponteiro(*json, kCaminhoDaResposta);
  if (!conteudo || !conteudo->e_texto()) return falha("o modelo não respondeu nada");
  RespostaDoModelo r;
  // What the model says reaches the screen and the chart: a server that
  // echoes the key must not put it there.
  r.content = hospedado(ajustes) ? ocultar_chave_na_resposta(conteudo->texto(), ajustes.apiKey) : conteudo->texto();
  const Json* modelo = json->e_objeto() ? json->membro("model") : nullptr;
  // The reported model is shown to the user like an error is.
  r.model = sem_a_chave(modelo && modelo->e_texto() ? modelo->texto() : effective_model(ajustes), ajustes);
  return r;
}

Resultado<std::vector<std::string>> listar_modelos_do_servidor(const ia::Settings& ajustes,
                                                              const OpcoesDoCliente& opcoes) {
  QL_VERIFICAR(check_ai_configured(ajustes));
  const std::string base = normalize_base_url(ajustes, opcoes.endereco_hospedado);
  PedidoHttp pedido;
  pedido.url = base + "/models";
  pedido.tempo_limite = opcoes.tempo_limite.value_or(std::chrono::milliseconds(kTempoLimiteDoTeste));
  pedido.autoridades = opcoes.autoridades;
  if (hospedado(ajustes)) pedido.cabecalhos.emplace_back("Authorization", "Bearer " + aparar(ajustes.apiKey));

  auto resposta = enviar_pedido_http(pedido);
  if (!resposta) {
    if (resposta.error().etapa == EtapaDaFalha::leitura) return falha_sem_chave(resposta.error().texto, ajustes);
    if (hospedado(ajustes))
      return falha_sem_chave("não consegui falar com o OpenRouter: " + resposta.error().texto, ajustes);
    return falha_sem_chave("não achei servidor em " + base + ": abra o Ollama ou o LM Studio e tente de novo (" +
                               resposta.error().texto + ")",
                           ajustes);
  }
  if (resposta->status < 200 || resposta->status > 299)
    return falha_sem_chave(mensagem_de_erro_da_ia(rotulo_do_provedor(ajustes.provider), resposta->status,
                                                  sem_a_chave(resposta->corpo, ajustes)),
                           ajustes);
  auto json = ler_json(resposta->corpo, {.posicoes = true});
  if (!json) return falha_sem_chave(erro_de_json_em_portugues(json.error()), ajustes);
  std::vector<std::string> ids;
  QL_TENTAR(ids, ids_dos_modelos(*json));
  for (auto& id : ids) id = sem_a_chave(id, ajustes);
  return ids;
}

}  // namespace quorlane
