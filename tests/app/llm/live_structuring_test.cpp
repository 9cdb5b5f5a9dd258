// The live structuring against a fake local language-model server, with a
// fake clock and the requests run at once: when the trigger fires, what it
// sends, how the answer reaches the note and the page, how failures are
// paced, and that an answer never lands on a later note.
#include "app/llm/live_structuring.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/llm/structured_note.hpp"
#include "core/llm/structured.hpp"
#include "tests/support/structured_note_fixture.hpp"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using teste::alteracoes;
using teste::resposta_do_chat;
using teste::RespostaRoteirizada;

class GatilhoAoVivo : public teste::ComNotaEstruturada {
 protected:
  std::size_t pedidos() { return servidor_.pedidos().size(); }
};

TEST_F(GatilhoAoVivo, LimiaresDeCaracteresETempo) {
  servidor_.roteiro({alteracoes({})});
  ASSERT_TRUE(iniciar_prontuario_estruturado(*app_, false));
  EXPECT_EQ(pedidos(), 0u);  // nothing said yet

  falar(0, std::string(100, 'a'));
  estruturar_se_preciso(*app_, false);  // 100 characters, the last update an hour back
  ASSERT_EQ(pedidos(), 1u);

  // 599 characters (two bytes each) 10 s later: nothing; one more: a request.
  agora_ += 10s;
  std::string acentos;
  for (int i = 0; i < 599; ++i) acentos += "ã";
  falar(1, acentos);
  estruturar_se_preciso(*app_, false);
  EXPECT_EQ(pedidos(), 1u);
  falar(1, "c");
  estruturar_se_preciso(*app_, false);
  ASSERT_EQ(pedidos(), 2u);
  EXPECT_TRUE(
      mensagem_do_pedido(1).ends_with("TRECHO NOVO:\nPessoa 2: " + acentos + "\nPessoa 2: c"));
  EXPECT_NE(
      mensagem_do_pedido(1).find("(só contexto):\nPessoa 1: " + std::string(100, 'a') + "\n\n"),
      std::string::npos);

  // 80 characters: not at 44.9 s, at 45 s.
  const auto base = agora_;
  falar(0, std::string(80, 'd'));
  agora_ = base + 44900ms;
  estruturar_se_preciso(*app_, false);
  EXPECT_EQ(pedidos(), 2u);
  agora_ = base + 45s;
  estruturar_se_preciso(*app_, false);
  EXPECT_EQ(pedidos(), 3u);

  // 79 characters: not even after ten minutes, but at the final call.
  falar(0, std::string(79, 'e'));
  agora_ += 600s;
  estruturar_se_preciso(*app_, false);
  EXPECT_EQ(pedidos(), 3u);
  estruturar_se_preciso(*app_, true);
  EXPECT_EQ(pedidos(), 4u);
  // Nothing new: even the final call sends nothing.
  estruturar_se_preciso(*app_, true);
  EXPECT_EQ(pedidos(), 4u);

  // Each request showed the page a busy note first, then the outcome.
  const auto eventos = eventos_.de("estruturado");
  ASSERT_EQ(eventos.size(), 8u);
  for (std::size_t i = 0; i < eventos.size(); ++i)
    EXPECT_NE(eventos[i].find(i % 2 == 0 ? R"("busy":true,"error":null,"pending":)"
                                         : R"("busy":false,"error":null,"pending":0})"),
              std::string::npos)
        << i << ": " << eventos[i];
}

TEST_F(GatilhoAoVivo, PedidoERespostaAplicada) {
  preferencias([](Prefs& p) {
    p.transcricao.liveTemplate =
        "# Nota\n## Queixa\nQueixa: texto | motivo\nAlergias: lista\nResumo: resumo\nOutro: texto";
  });
  falar(0, "O que traz a senhora?");
  falar(1, "Tenho dor nas pernas e alergia a camarão.");
  servidor_.roteiro({alteracoes({
      R"({"field":"F1","action":"set","value":"dor nas pernas","evidence":"Tenho dor nas pernas"})",
      R"({"field":"F2","action":"add","value":"camarão","evidence":"alergia a camarão"})",
      R"({"field":"F3","action":"set","value":"resumo","evidence":"dor nas pernas"})",
      R"({"field":"F2","action":"add","value":"lagosta","evidence":"comi lagosta ontem"})",
  })});

  // A note started during the recording sends what was said so far at once.
  const auto iniciada = iniciar_prontuario_estruturado(*app_, false);
  ASSERT_TRUE(iniciada);
  ASSERT_EQ(servidor_.pedidos().size(), 1u);

  const auto corpo = ler_json(servidor_.pedidos()[0].corpo);
  ASSERT_TRUE(corpo);
  EXPECT_EQ(escrever_compacto(*valor_no_ponteiro(*corpo, "/model")), "\"modelo-local\"");
  EXPECT_EQ(escrever_compacto(*valor_no_ponteiro(*corpo, "/temperature")), "0");
  EXPECT_EQ(escrever_compacto(*valor_no_ponteiro(*corpo, "/max_tokens")), "1500");
  EXPECT_EQ(escrever_compacto(*valor_no_ponteiro(*corpo, "/reasoning_effort")), "\"none\"");
  EXPECT_EQ(corpo->membro("response_format"), nullptr);  // the local server gets none
  EXPECT_EQ(valor_no_ponteiro(*corpo, "/messages/0/role")->texto(), "system");
  EXPECT_EQ(valor_no_ponteiro(*corpo, "/messages/0/content")->texto(),
            mensagem_do_sistema_ao_vivo());
  EXPECT_EQ(mensagem_do_pedido(0),
            "CAMPOS:\nF1 Queixa (texto) — motivo\n   atual: (vazio)\nF2 Alergias (lista)\n   "
            "atual: (vazio)\n"
            "F4 Outro (texto)\n   atual: (vazio)\n\n"
            "FALAS ANTERIORES (só contexto):\n(início da consulta)\n\n"
            "TRECHO NOVO:\nPessoa 1: O que traz a senhora?\nPessoa 2: Tenho dor nas pernas e "
            "alergia a camarão.");

  const std::string esperada =
      R"({"name":"Nota","fields":[)"
      R"({"label":"Queixa","kind":"text","hint":"motivo","section":"Queixa","value":"dor nas pernas","items":[],)"
      R"("evidence":["Tenho dor nas pernas"],"locked":false},)"
      R"({"label":"Alergias","kind":"list","hint":"","section":"Queixa","value":"","items":["camarão"],)"
      R"("evidence":["alergia a camarão"],"locked":false},)"
      R"({"label":"Resumo","kind":"summary","hint":"","section":"Queixa","value":"","items":[],"evidence":[],"locked":false},)"
      R"({"label":"Outro","kind":"text","hint":"","section":"Queixa","value":"","items":[],"evidence":[],"locked":false}],)"
      R"("text":"QUEIXA\nQueixa: dor nas pernas\nAlergias: camarão","busy":false,"error":null,"pending":0})";
  EXPECT_EQ(escrever_compacto(serializar_vista_do_estruturado(*iniciada)), esperada);
  EXPECT_EQ(vista(), esperada);
  const auto eventos = eventos_.de("estruturado");
  ASSERT_EQ(eventos.size(), 2u);
  EXPECT_NE(eventos[0].find(R"("busy":true,"error":null,"pending":2})"), std::string::npos);
  EXPECT_EQ(eventos[1], esperada);

  // Locked fields leave the request; the numbers stay the template's.
  ASSERT_TRUE(editar_campo(*app_, 0, "minha queixa"));
  falar(1, std::string(600, 'x'));
  estruturar_se_preciso(*app_, false);
  ASSERT_EQ(servidor_.pedidos().size(), 2u);
  EXPECT_TRUE(mensagem_do_pedido(1).starts_with(
      "CAMPOS:\nF2 Alergias (lista)\n   atual: camarão\nF4 Outro (texto)\n   atual: (vazio)\n\n"));
}

TEST_F(GatilhoAoVivo, JanelasDeContexto) {
  servidor_.roteiro({alteracoes({})});
  falar(0, "um");
  falar(0, "dois");
  ASSERT_TRUE(iniciar_prontuario_estruturado(*app_, false));
  for (int i = 3; i <= 10; ++i) falar(0, std::to_string(i) + std::string(80, '.'));
  estruturar_se_preciso(*app_, false);  // processed 2 of 10
  ASSERT_EQ(servidor_.pedidos().size(), 2u);
  EXPECT_NE(mensagem_do_pedido(1).find(
                "(só contexto):\nPessoa 1: um\nPessoa 1: dois\n\nTRECHO NOVO:\nPessoa 1: 3."),
            std::string::npos);

  {
    auto conversa = app_->transcricao().conversa->travar();
    (*conversa)->trechos.resize(9);
  }
  ASSERT_TRUE(iniciar_prontuario_estruturado(*app_, false));  // processed 9
  falar(0, "dez");
  estruturar_se_preciso(*app_, true);
  ASSERT_EQ(servidor_.pedidos().size(), 4u);
  const std::string m = mensagem_do_pedido(3);
  const std::string contexto = m.substr(m.find("(só contexto):\n") + 16);
  EXPECT_TRUE(contexto.starts_with("Pessoa 1: 6.")) << contexto;
  EXPECT_TRUE(contexto.ends_with("\n\nTRECHO NOVO:\nPessoa 1: dez")) << contexto;
  EXPECT_EQ(std::count(contexto.begin(), contexto.end(), '\n'), 3 + 3);
}

TEST_F(GatilhoAoVivo, SemCampoPossivelNadaVai) {
  preferencias([](Prefs& p) { p.transcricao.liveTemplate = "A: texto\nR: resumo"; });
  ASSERT_TRUE(iniciar_prontuario_estruturado(*app_, false));
  ASSERT_TRUE(editar_campo(*app_, 0, "escrito à mão"));
  falar(0, std::string(700, 'a'));
  estruturar_se_preciso(*app_, true);
  EXPECT_EQ(servidor_.pedidos().size(), 0u);
  EXPECT_TRUE(vista().ends_with(R"("busy":false,"error":null,"pending":0})")) << vista();
}

// A server that fails every request is asked at most once per 30 s of the
// clock, however often the trigger runs, and the failed speech goes again.
TEST_F(GatilhoAoVivo, FalhasEspacadas) {
  servidor_.roteiro({{500, R"({"error":{"message":"caiu"}})"}});
  falar(1, "alergia a camarão " + std::string(700, 'a'));
  ASSERT_TRUE(iniciar_prontuario_estruturado(*app_, false));
  ASSERT_EQ(pedidos(), 1u);  // the answer's re-trigger waited
  EXPECT_TRUE(vista().ends_with(
      R"("busy":false,"error":"o servidor local respondeu 500: caiu","pending":1})"))
      << vista();

  for (int passo = 1; passo <= 60; ++passo) {  // five minutes, a call every 5 s
    agora_ += 5s;
    if (passo % 6 == 3) falar(0, "nova fala " + std::to_string(passo));
    estruturar_se_preciso(*app_, false);  // the worker's tick
    estruturar_se_preciso(*app_, false);  // and a new segment's
  }
  EXPECT_EQ(pedidos(), 11u);  // at 0 s and every 30 s after
  for (std::size_t i = 0; i < pedidos(); ++i)
    EXPECT_NE(mensagem_do_pedido(i).find("TRECHO NOVO:\nPessoa 2: alergia a camarão"),
              std::string::npos)
        << i;

  // Back up: the next request takes the failed speech and the newer, and clears the error.
  servidor_.roteiro({alteracoes(
      {R"({"field":"F15","action":"add","value":"camarão","evidence":"alergia a camarão"})"})});
  agora_ += 30s;
  estruturar_se_preciso(*app_, false);
  EXPECT_EQ(pedidos(), 12u);
  EXPECT_TRUE(mensagem_do_pedido(11).ends_with("\nPessoa 1: nova fala 57"))
      << mensagem_do_pedido(11);
  EXPECT_TRUE(vista().ends_with(R"("busy":false,"error":null,"pending":0})")) << vista();
  EXPECT_NE(
      vista().find(
          R"("label":"Alergias","kind":"list","hint":"alimento, medicamento ou látex; escreva \"nega\" se a paciente negar","section":"Antecedentes","value":"","items":["camarão"])"),
      std::string::npos);
}

// Without the hosted service's key nothing is sent, and the immediate failure
// does not turn into a loop of retries.
TEST_F(GatilhoAoVivo, SemChaveNadaSaiENaoRepete) {
  preferencias([](Prefs& p) { p.ia = ia::Settings{Provider::openRouter, "", "", ""}; });
  falar(0, std::string(800, 'a'));
  ASSERT_TRUE(iniciar_prontuario_estruturado(*app_, false));
  EXPECT_EQ(pedidos(), 0u);
  EXPECT_TRUE(
      vista().ends_with(R"("error":"informe a chave do OpenRouter em Configurações","pending":1})"))
      << vista();
  EXPECT_EQ(eventos_.de("estruturado").size(), 2u);
  agora_ += 29s;
  estruturar_se_preciso(*app_, false);
  EXPECT_EQ(eventos_.de("estruturado").size(), 2u);
  agora_ += 1s;
  estruturar_se_preciso(*app_, false);
  EXPECT_EQ(eventos_.de("estruturado").size(), 4u);
}

// The request at the end of the recording always goes: within 30 s of a
// failed one, and when it finds a request in flight (it then goes as soon as
// that one answers). A final request that fails does not start a loop.
TEST_F(GatilhoAoVivo, FinalDaGravacaoSempreVai) {
  const RespostaRoteirizada erro{500, R"({"error":{"message":"caiu"}})"};
  const RespostaRoteirizada certo = alteracoes({});
  const std::string em_dia = R"("busy":false,"error":null,"pending":0})";
  const struct {
    const char* caso;
    bool durante_o_pedido;  // the recording ends while the first request is in flight
    std::vector<RespostaRoteirizada> respostas;
    std::string fim_da_vista;
  } casos[] = {
      {"5 s depois de um pedido que falhou", false, {erro, certo}, em_dia},
      {"durante um pedido que dá certo", true, {certo, certo}, em_dia},
      {"durante um pedido que falha", true, {erro, certo}, em_dia},
      {"e o próprio final falha", false, {erro, erro},
       R"("busy":false,"error":"o servidor local respondeu 500: caiu","pending":2})"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    (*app_->transcricao().conversa->travar())->trechos.clear();
    servidor_.roteiro(c.respostas);
    const std::size_t antes = pedidos();
    estacionar_ = c.durante_o_pedido;
    falar(1, "alergia a camarão " + std::string(700, 'a'));
    ASSERT_TRUE(iniciar_prontuario_estruturado(*app_, false));  // the first request
    falar(0, "última fala");
    agora_ += 5s;
    estruturar_se_preciso(*app_, true);  // the recording ends
    while (!estacionadas_.empty()) rodar_estacionada();
    agora_ += 5s;
    estruturar_se_preciso(*app_, false);  // a late tick sends nothing more
    EXPECT_EQ(pedidos() - antes, 2u);
    EXPECT_TRUE(mensagem_do_pedido(antes + 1).ends_with("\nPessoa 1: última fala")) << mensagem_do_pedido(antes + 1);
    EXPECT_TRUE(vista().ends_with(c.fim_da_vista)) << vista();
  }
  estacionar_ = false;
}

TEST_F(GatilhoAoVivo, RespostaDeUmaNotaAnteriorNaoMudaANova) {
  estacionar_ = true;
  falar(1, "tenho alergia a camarão");
  servidor_.roteiro({alteracoes(
      {R"({"field":"F15","action":"add","value":"camarão","evidence":"alergia a camarão"})"})});
  ASSERT_TRUE(iniciar_prontuario_estruturado(*app_, false));  // note 1: its request waits
  ASSERT_TRUE(iniciar_prontuario_estruturado(*app_, false));  // note 2, same template
  ASSERT_EQ(estacionadas_.size(), 2u);
  const std::string nota2 = vista();
  const std::size_t eventos = eventos_.de("estruturado").size();

  rodar_estacionada();  // note 1's answer arrives
  EXPECT_EQ(pedidos(), 1u);
  EXPECT_EQ(vista(), nota2);
  EXPECT_NE(nota2.find(R"("busy":true)"), std::string::npos);
  EXPECT_EQ(eventos_.de("estruturado").size(), eventos);

  rodar_estacionada();  // note 2's own answer
  EXPECT_NE(vista().find(R"("items":["camarão"])"), std::string::npos);
  EXPECT_TRUE(vista().ends_with(R"("busy":false,"error":null,"pending":0})"));
}

TEST_F(GatilhoAoVivo, NotaDesligadaDescartaAResposta) {
  estacionar_ = true;
  falar(0, "alguma fala");
  ASSERT_TRUE(iniciar_prontuario_estruturado(*app_, false));
  desligar_estruturado(*app_);
  const std::size_t eventos = eventos_.de("estruturado").size();
  rodar_estacionada();
  EXPECT_EQ(vista(), "null");
  EXPECT_EQ(eventos_.de("estruturado").size(), eventos);
  EXPECT_TRUE(estacionadas_.empty());  // and the trigger did not run again
}

TEST(PedidoDeCampos, ServicoHospedado) {
  teste::ServidorDeModeloFalso servidor(true);
  servidor.roteiro({resposta_do_chat("{\"updates\":[]}")});
  OpcoesDoCliente opcoes;
  opcoes.endereco_hospedado = servidor.base() + "/api/v1";
  opcoes.autoridades = teste::certificado_de_teste().certificado;
  const ia::Settings hospedado{Provider::openRouter, "sk-or-v1-chave-0123456789", "", ""};
  const auto r = pedir_campos_ao_modelo(hospedado, "S", "U", 4000, opcoes);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "{\"updates\":[]}");
  EXPECT_EQ(servidor.pedidos().at(0).corpo,
            R"({"model":"google/gemini-2.5-flash","messages":[{"role":"system","content":"S"},)"
            R"({"role":"user","content":"U"}],"temperature":0,"max_tokens":4000,)"
            R"("response_format":{"type":"json_object"}})");

  const auto sem_chave = pedir_campos_ao_modelo(ia::Settings{Provider::openRouter, " ", "", ""},
                                                "S", "U", 1500, opcoes);
  ASSERT_FALSE(sem_chave);
  EXPECT_EQ(sem_chave.error(), "informe a chave do OpenRouter em Configurações");
  EXPECT_EQ(servidor.pedidos().size(), 1u);
}

TEST(AjustesDoEstruturado, SobreposicoesDaTranscricao) {
  Prefs p;
  p.ia = ia::Settings{Provider::openRouter, "k", "modelo-base", ""};
  p.transcricao.liveProvider = Provider::local;
  p.transcricao.liveBaseUrl = " http://127.0.0.1:1234 ";
  const ia::Settings a = ajustes_do_estruturado(p);
  EXPECT_EQ(a.provider, Provider::local);
  EXPECT_EQ(a.model, "");  // a model of another provider is not taken along
  EXPECT_EQ(a.baseUrl, "http://127.0.0.1:1234");
  EXPECT_EQ(a.apiKey, "k");
  p.transcricao.liveProvider.reset();
  p.transcricao.liveModel = " outro ";
  EXPECT_EQ(ajustes_do_estruturado(p).model, "outro");
  EXPECT_EQ(ajustes_do_estruturado(p).provider, Provider::openRouter);
}

}  // namespace
}  // namespace quorlane
