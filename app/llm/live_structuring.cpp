#include "app/llm/live_structuring.hpp"

#include <algorithm>
#include <exception>
#include <span>
#include <utility>

#include "app/llm/structured_note.hpp"
#include "app/records/preferences.hpp"
#include "core/common/system_reasons.hpp"
#include "core/common/text.hpp"
#include "core/llm/structured.hpp"

namespace quorlane {

namespace {

// What a live request carries from the trigger to its answer.
struct PedidoAoVivo {
  std::uint64_t geracao = 0;  // the note it was asked for
  std::string usuario;
  std::string trecho_novo;  // as the model saw it, for the quotes
  std::uint64_t marca_nova = 0;
};

void tarefa_de_estruturacao(Aplicativo& app, const PedidoAoVivo& pedido) {
  const Resultado<std::string> resposta = pedir_campos_do_estruturado(
      app, mensagem_do_sistema_ao_vivo(), pedido.usuario, kTokensAoVivo);
  bool final = false;
  {
    auto sessao = obter_estruturado(app).sessao.travar();
    // Switched off, or replaced by a note of another template: the answer is dropped.
    if (!sessao || !**sessao || (**sessao)->geracao != pedido.geracao) return;
    SessaoEstruturada& s = ***sessao;
    s.ocupado = false;
    final = std::exchange(s.final_pendente, false);
    s.ultima_atualizacao = agora_do_estruturado(app);
    Resultado<void> aplicada;
    if (resposta)
      aplicada =
          aplicar_alteracoes_ao_vivo(s.valores, s.modelo.fields, *resposta, pedido.trecho_novo);
    else
      aplicada = falha(resposta.error());
    s.ultimo_pedido_falhou = !aplicada;
    if (aplicada) {
      // A review that ended meanwhile may have counted further.
      s.processados = std::max(s.processados, pedido.marca_nova);
      s.erro.reset();
    } else {
      s.erro = aplicada.error();  // the same segments go again with the next request
    }
  }
  emitir_estruturado(app);
  estruturar_se_preciso(app, final);
}

void lancar_estruturacao(Aplicativo& app, PedidoAoVivo pedido) {
  auto tarefa = [&app, pedido = std::move(pedido)]() {
    try {
      tarefa_de_estruturacao(app, pedido);
    } catch (...) {
      // Thrown while the note was held: its lock is marked, and the note
      // answers "travado" from now on. Nothing else to do on a pool thread.
    }
  };
  const auto& lancar = obter_estruturado(app).ambiente.lancar;
  if (lancar)
    lancar(std::move(tarefa));
  else
    app.tarefas().executar(std::move(tarefa));
}

}  // namespace

CopiaDaConversa copiar_conversa(Aplicativo& app) {
  auto conversa = app.transcricao().conversa->travar();
  if (!conversa) return {};
  return {(*conversa)->trechos, (*conversa)->nomes};
}

ia::Settings ajustes_do_estruturado(const Prefs& prefs) {
  const auto& t = prefs.transcricao;
  return override_ai_settings(prefs.ia, t.liveProvider, t.liveModel, t.liveBaseUrl);
}

Resultado<std::string> pedir_campos_ao_modelo(const ia::Settings& ajustes, std::string_view sistema,
                                              std::string_view usuario, int max_tokens,
                                              const OpcoesDoCliente& opcoes) {
  QL_VERIFICAR(check_ai_configured(ajustes));
  Json mensagens = Json::lista();
  mensagens.acrescentar(Json::objeto().com("role", "system").com("content", sistema));
  mensagens.acrescentar(Json::objeto().com("role", "user").com("content", usuario));
  Json corpo = Json::objeto();
  corpo.com("model", effective_model(ajustes))
      .com("messages", std::move(mensagens))
      .com("temperature", 0)
      .com("max_tokens", max_tokens)
      .com("response_format", Json::objeto().com("type", "json_object"));
  if (ajustes.provider == Provider::local) corpo.com("reasoning_effort", "none");
  RespostaDoModelo resposta;
  QL_TENTAR(resposta, enviar_ao_modelo(ajustes, std::move(corpo), opcoes));
  return std::move(resposta.content);
}

Resultado<std::string> pedir_campos_do_estruturado(Aplicativo& app, std::string_view sistema,
                                                   std::string_view usuario, int max_tokens) {
  try {
    return pedir_campos_ao_modelo(ajustes_do_estruturado(carregar_preferencias(app)), sistema,
                                  usuario, max_tokens, opcoes_do_cliente(app));
  } catch (const std::exception& e) {
    // A note must not stay busy or in review for good.
    return falha(std::string("falha inesperada ao pedir os campos ao modelo: ") + texto_da_excecao(e));
  }
}

void estruturar_se_preciso(Aplicativo& app, bool final) {
  const CopiaDaConversa conversa = copiar_conversa(app);
  const std::span<const Segment> trechos = conversa.trechos;
  PedidoAoVivo pedido;
  {
    auto sessao = obter_estruturado(app).sessao.travar();
    if (!sessao || !**sessao) return;
    SessaoEstruturada& s = ***sessao;
    if (s.ocupado && final) {
      // The end of the recording must not be lost behind the request in flight.
      s.final_pendente = true;
      return;
    }
    if (s.ocupado || s.revisando || s.processados >= trechos.size()) return;

    const auto novos = trechos.subspan(s.processados);
    std::size_t caracteres = 0;
    for (const Segment& t : novos) caracteres += contar_caracteres(t.text);
    const double segundos = std::max(
        0.0,
        std::chrono::duration<double>(agora_do_estruturado(app) - s.ultima_atualizacao).count());
    if (!deve_estruturar(caracteres, segundos, final)) return;
    // A missing key or a server that is down fails at once: no tight loop of
    // requests. The final one still goes: the last segments would be lost.
    if (s.ultimo_pedido_falhou && segundos < kSegundosAposFalha && !final) return;

    const std::size_t inicio_do_contexto =
        s.processados > kTrechosDeContexto ? s.processados - kTrechosDeContexto : 0;
    const std::string trecho_novo = falas_em_texto(novos, conversa.nomes);
    const std::string contexto = falas_em_texto(
        trechos.subspan(inicio_do_contexto, s.processados - inicio_do_contexto), conversa.nomes);
    const std::string linhas = linhas_dos_campos(s.modelo.fields, s.valores, false);
    if (so_espacos(trecho_novo) || linhas.empty()) {
      // Nothing the model could use: these segments are never sent.
      s.processados = trechos.size();
      return;
    }
    s.ocupado = true;
    pedido = {s.geracao, mensagem_ao_vivo(linhas, contexto, trecho_novo), trecho_novo,
              trechos.size()};
  }
  emitir_estruturado(app);
  lancar_estruturacao(app, std::move(pedido));
}

}  // namespace quorlane
