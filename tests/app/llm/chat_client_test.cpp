// The chat-completions client and the connection test against a fake
// OpenAI-compatible server on 127.0.0.1 (plain HTTP as the local server, TLS
// as the hosted service, whose address tests alone may replace).
#include "app/llm/chat_client.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include "app/records/preferences.hpp"
#include "platform/credentials/credentials_memory.hpp"
#include "tests/support/fake_llm_server.hpp"
#include "tests/support/key_disguises.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using teste::RespostaRoteirizada;
using teste::ServidorDeModeloFalso;

constexpr const char* kChave = "sk-or-v1-segredo-de-teste-123";

// The key is filled in on purpose, although a local server has no use for it, so the tests can
// prove that it is not sent.
ia::Settings local_em(const std::string& base) {
  return ia::Settings{Provider::local, kChave, "llama3", base};
}

// The blanks around the key and the empty model are deliberate: the first must be trimmed before
// the key goes into the header, and the second must fall back to the default model.
ia::Settings hospedado() {
  return ia::Settings{Provider::openRouter, std::string("  ") + kChave + " ", "", ""};
}

// Points the hosted service at the fake server and trusts the test certificate, without which the
// TLS connection would be refused.
OpcoesDoCliente opcoes_hospedadas(const ServidorDeModeloFalso& s) {
  OpcoesDoCliente o;
  o.endereco_hospedado = s.base() + "/api/v1";
  o.autoridades = teste::certificado_de_teste().certificado;
  return o;
}

// Includes response_format so that the tests can see it removed for a local server and kept for
// the hosted one.
Json corpo_com_formato() {
  return *ler_json(R"({"messages":[{"role":"user","content":"oi"}],"model":"llama3",)"
                   R"("response_format":{"type":"json_object"},"temperature":0.2})");
}

TEST(ClienteDoModelo, ServidorLocalSemCabecalhosNemFormato) {
  ServidorDeModeloFalso servidor;
  servidor.roteiro({teste::resposta_do_chat("  {\"a\":1}\n", "llama3:8b")});
  // The base address ends in a slash, and the path checked below must still come out as
  // /v1/chat/completions, with no double slash.
  auto r = enviar_ao_modelo(local_em(servidor.base() + "/"), corpo_com_formato());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->content, "  {\"a\":1}\n");  // untrimmed
  EXPECT_EQ(r->model, "llama3:8b");
  const auto p = servidor.pedidos().at(0);
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.caminho, "/v1/chat/completions");
  // Only response_format has gone; the other fields arrive unchanged.
  EXPECT_EQ(p.corpo, R"({"messages":[{"role":"user","content":"oi"}],"model":"llama3","temperature":0.2})");
  EXPECT_EQ(p.cabecalho("content-type"), "application/json");
  for (const char* h : {"authorization", "HTTP-Referer", "X-Title"}) EXPECT_FALSE(p.tem_cabecalho(h)) << h;
}

TEST(ClienteDoModelo, ServicoHospedadoComChaveECabecalhos) {
  ServidorDeModeloFalso servidor(true);
  // This reply names no model and has an empty content, the two gaps the checks below are about.
  servidor.roteiro({{200, R"({"choices":[{"message":{"content":""}}]})"}});
  auto r = enviar_ao_modelo(hospedado(), corpo_com_formato(), opcoes_hospedadas(servidor));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->content, "");                         // an empty answer is an answer
  EXPECT_EQ(r->model, "google/gemini-2.5-flash");  // none reported: the one asked for
  const auto p = servidor.pedidos().at(0);
  EXPECT_EQ(p.caminho, "/api/v1/chat/completions");
  EXPECT_EQ(p.cabecalho("authorization"), std::string("Bearer ") + kChave);
  EXPECT_EQ(p.cabecalho("HTTP-Referer"), "https://quorlane.tools");
  EXPECT_EQ(p.cabecalho("X-Title"), "Quorlane Tools");
  EXPECT_NE(p.corpo.find("\"response_format\""), std::string::npos);
}

TEST(ClienteDoModelo, RespostasRecusadas) {
  ServidorDeModeloFalso servidor;
  // The page is 315 characters long (15 + 300), so the 200 quoted in the error end after 185 of
  // the h's.
  const std::string html = "<!doctype html>" + std::string(300, 'h');
  // A refused key shows the server's own message, and 413 has a fixed text that ignores the body.
  // Another failing status shows its number and the start of the body. A 200 can fail too: an
  // empty choices list or a null content means no answer, unlike the empty string accepted in the
  // test above, and a body that is not JSON is reported with the position where reading stopped.
  const struct {
    RespostaRoteirizada resposta;
    std::string esperado;
  } casos[] = {
      {{401, R"({"error":{"message":"No auth credentials found","code":401}})"},
       "o servidor local recusou a chave: No auth credentials found"},
      {{413, "payload"}, "o laudo ficou grande demais para enviar: mande menos páginas por vez"},
      {{500, html, "text/html"}, "o servidor local respondeu 500: " + html.substr(0, 200)},
      {{200, R"({"choices":[]})"}, "o modelo não respondeu nada"},
      {{200, R"({"choices":[{"message":{"content":null}}]})"}, "o modelo não respondeu nada"},
      {{200, "<html>oi</html>"}, "resposta ilegível do servidor local: esperava um valor JSON na linha 1, coluna 1"},
  };
  for (const auto& c : casos) {
    servidor.roteiro({c.resposta});
    auto r = enviar_ao_modelo(local_em(servidor.base()), corpo_com_formato());
    ASSERT_FALSE(r) << c.esperado;
    EXPECT_EQ(r.error(), c.esperado);
  }
}

TEST(ClienteDoModelo, SemServidorETempoEsgotado) {
  const std::string morto = teste::endereco_sem_servidor();
  auto r = enviar_ao_modelo(local_em(morto), corpo_com_formato());
  ASSERT_FALSE(r);
  // The address appears with the "/v1" that the client added. The network library's reason follows
  // in brackets and its wording can vary, so only the beginning and the closing bracket are
  // compared.
  EXPECT_TRUE(r.error().starts_with("não consegui falar com o servidor local em " + morto +
                                    "/v1: confira se o Ollama ou o LM Studio está aberto ("))
      << r.error();
  EXPECT_TRUE(r.error().ends_with(")"));

  OpcoesDoCliente o;
  o.endereco_hospedado = morto + "/api/v1";
  auto h = enviar_ao_modelo(hospedado(), corpo_com_formato(), o);
  ASSERT_FALSE(h);
  EXPECT_TRUE(h.error().starts_with("não consegui falar com o OpenRouter: ")) << h.error();

  // A server that answers too late ends the call with the time-out, not a hang.
  ServidorDeModeloFalso lento;
  // The reply is held for 3 seconds while the limit is 300 ms. Ending in under 2.5 seconds proves
  // that the client gave up instead of waiting for the reply, and leaves room for a slow machine.
  lento.roteiro({{200, "{}", "application/json", 3s}});
  OpcoesDoCliente curto;
  curto.tempo_limite = 300ms;
  const auto antes = std::chrono::steady_clock::now();
  auto t = enviar_ao_modelo(local_em(lento.base()), corpo_com_formato(), curto);
  ASSERT_FALSE(t);
  EXPECT_LT(std::chrono::steady_clock::now() - antes, 2500ms);
  EXPECT_TRUE(t.error().starts_with("não consegui falar com o servidor local em ")) << t.error();
  EXPECT_NE(t.error().find("timed out"), std::string::npos) << t.error();
}

TEST(ClienteDoModelo, NaoSegueRedirecionamento) {
  ServidorDeModeloFalso servidor;
  servidor.roteiro({{302, ""}});
  auto r = enviar_ao_modelo(local_em(servidor.base()), corpo_com_formato());
  ASSERT_FALSE(r);
  // A redirect is treated like any other failing status. The body is empty, so the text ends right
  // after the colon.
  EXPECT_EQ(r.error(), "o servidor local respondeu 302: ");
  EXPECT_EQ(servidor.pedidos().size(), 1u);
}

// The connection test through the real command, with the saved settings.
class TesteDaIa : public ::testing::Test {
 protected:
  // Starts with an empty key store and no saved preferences, so a test must call salvar or
  // hospedar before the AI commands have settings to use.
  void SetUp() override {
    OpcoesDoAplicativo o{pasta_.caminho() / "dados", {}, 2};
    o.credenciais = std::make_shared<CofreEmMemoria>();
    app_ = std::make_unique<Aplicativo>(std::move(o));
  }
  // The commands take no settings as arguments: they read what was saved, so a change of server or
  // key has to pass through here first.
  void salvar(ia::Settings ia) {
    Prefs p;
    p.ia = std::move(ia);
    ASSERT_TRUE(gravar_preferencias(*app_, p));
  }
  // An application whose hosted service is `s` (as only a test can say),
  // with the key saved.
  void hospedar(const ServidorDeModeloFalso& s) {
    // The address and the certificate are options fixed when the application is built, not
    // preferences, so it has to be built again. The new one starts with an empty key store, which
    // is why the settings are saved last.
    OpcoesDoAplicativo o{pasta_.caminho() / "dados", {}, 2};
    o.credenciais = std::make_shared<CofreEmMemoria>();
    o.endereco_hospedado = s.base() + "/api/v1";
    o.autoridades_confiaveis = teste::certificado_de_teste().certificado;
    app_ = std::make_unique<Aplicativo>(std::move(o));
    salvar(ia::Settings{Provider::openRouter, kChave, "", ""});
  }
  Resposta chamar(const std::string& nome) { return teste::chamar(*app_, nome, "{}"); }

  teste::PastaTemporaria pasta_;
  std::unique_ptr<Aplicativo> app_;
};

TEST_F(TesteDaIa, ListaOuTextoDaFalha) {
  ServidorDeModeloFalso servidor;
  salvar(local_em(servidor.base()));
  const std::string corpo500(300, 'z');
  // The third and fourth cases differ in who is at fault: a 500 shows the status and the first 200
  // of the body's 300 characters, while a valid but empty list is reported as a server that
  // answered without offering a model.
  const struct {
    RespostaRoteirizada resposta;
    bool sucesso;
    std::string json;
  } casos[] = {
      {{200, R"({"object":"list","data":[{"id":"llama3"},{"id":"qwen2"}]})"}, true, R"(["llama3","qwen2"])"},
      {{401, R"({"error":{"message":"chave inválida"}})"}, false, texto_json("o servidor local recusou a chave: chave inválida")},
      {{500, corpo500, "text/plain"}, false, texto_json("o servidor local respondeu 500: " + corpo500.substr(0, 200))},
      {{200, R"({"data":[]})"}, false, texto_json("o servidor respondeu, mas não listou modelo nenhum")},
  };
  for (const auto& c : casos) {
    servidor.roteiro({c.resposta});
    const Resposta r = chamar("testar_ia");
    EXPECT_EQ(r.sucesso, c.sucesso) << c.json;
    EXPECT_EQ(r.json, c.json);
  }
  const auto p = servidor.pedidos().back();
  EXPECT_EQ(p.metodo, "GET");
  EXPECT_EQ(p.caminho, "/v1/models");
  EXPECT_FALSE(p.tem_cabecalho("authorization"));
}

TEST_F(TesteDaIa, ServidorLocalDesligadoEIaConfigurada) {
  // An empty address still counts as configured for a local server, because the model is set.
  salvar(local_em(""));
  EXPECT_EQ(chamar("ia_configurada").json, "true");
  ia::Settings parado = local_em(teste::endereco_sem_servidor());
  salvar(parado);
  const Resposta r = chamar("testar_ia");
  EXPECT_FALSE(r.sucesso);
  // Only the first 40 bytes are compared, since the end holds a reason that varies. The opening
  // quote and the fixed words take 24 of them, with two for the "ã", and the other 16 reach into
  // the address.
  EXPECT_TRUE(r.json.starts_with(texto_json("não achei servidor em " + normalize_base_url(parado) +
                                            ": abra o Ollama ou o LM Studio e tente de novo (")
                                     .substr(0, 40)))
      << r.json;
  // A key made only of blanks counts as missing, so the command asks for one instead of calling
  // the service.
  salvar(ia::Settings{Provider::openRouter, "   ", "", ""});
  EXPECT_EQ(chamar("ia_configurada").json, "false");
  EXPECT_EQ(chamar("testar_ia").json, texto_json("informe a chave do OpenRouter em Configurações"));
  // For a local server it is the model that is required: a blank one means not configured, while
  // the missing key does not matter.
  salvar(ia::Settings{Provider::local, "", " ", ""});
  EXPECT_EQ(chamar("ia_configurada").json, "false");
}

TEST(ClienteDoModelo, ListaDoServicoHospedadoComAChaveAparada) {
  ServidorDeModeloFalso servidor(true);
  servidor.roteiro({{200, R"({"data":[{"id":"google/gemini-2.5-flash"}]})"}});
  auto r = listar_modelos_do_servidor(hospedado(), opcoes_hospedadas(servidor));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, std::vector<std::string>{"google/gemini-2.5-flash"});
  const auto p = servidor.pedidos().at(0);
  EXPECT_EQ(p.caminho, "/api/v1/models");
  // Listing the models trims the key just as the chat request does; hospedado() has blanks on both
  // sides of it.
  EXPECT_EQ(p.cabecalho("Authorization"), std::string("Bearer ") + kChave);
}

// The key goes nowhere but the hosted service's bearer header: not to a
// local server, not into a reply or an error text, not to standard error.
TEST_F(TesteDaIa, AChaveNaoVazaParaNenhumLugar) {
  ServidorDeModeloFalso servidor;
  // Capturing starts before the first request and ends after the last one, so whatever the client
  // prints in between is searched as well.
  testing::internal::CaptureStderr();
  salvar(local_em(servidor.base()));
  // A success and a refusal are both tried, since the error path builds its text separately and
  // could leak on its own.
  for (const auto& r : std::vector<RespostaRoteirizada>{{200, R"({"data":[{"id":"x"}]})"}, {401, "{}"}}) {
    servidor.roteiro({r});
    chamar("testar_ia");
    (void)enviar_ao_modelo(local_em(servidor.base()), corpo_com_formato());
  }
  ServidorDeModeloFalso hosp(true);
  hospedar(hosp);
  std::string respostas;
  // The second and third replies repeat the key, once inside a JSON message and once in plain
  // text. Each goes through both the command and a direct chat call, and all the resulting texts
  // are searched together.
  for (const auto& r : std::vector<RespostaRoteirizada>{
           {200, R"({"data":[{"id":"x"}]})"},
           {401, std::string(R"({"error":{"message":"chave )") + kChave + R"( recusada"}})"},
           {500, std::string("echo: ") + kChave}}) {
    hosp.roteiro({r});
    respostas += chamar("testar_ia").json;
    auto chat = enviar_ao_modelo(hospedado(), corpo_com_formato(), opcoes_hospedadas(hosp));
    respostas += chat ? chat->content : chat.error();
  }
  const std::string erros = testing::internal::GetCapturedStderr();

  for (const auto& p : servidor.pedidos()) {
    // Joins the body, the path and each header name and value, so the key is found wherever in the
    // request it might be.
    std::string tudo = p.corpo + p.caminho;
    for (const auto& [n, v] : p.cabecalhos) tudo += n + ": " + v + "\n";
    EXPECT_EQ(tudo.find(kChave), std::string::npos) << tudo;
  }
  // The opposite check: the hosted service must receive the key, or the searches below would pass
  // simply because it was never used.
  for (const auto& p : hosp.pedidos()) EXPECT_EQ(p.cabecalho("authorization"), std::string("Bearer ") + kChave);
  EXPECT_EQ(respostas.find(kChave), std::string::npos) << respostas;
  EXPECT_EQ(erros.find(kChave), std::string::npos) << erros;
  // Shows that the echoed text did reach the replies and was masked there. Without this line,
  // dropping the server's messages altogether would also pass.
  EXPECT_NE(respostas.find("[chave]"), std::string::npos);
}

// The local server is never sent the key: what it says is shown as it says
// it, even what looks like the key (it cannot be an echo of it).
TEST_F(TesteDaIa, OServidorLocalNadaTemOculto) {
  ServidorDeModeloFalso servidor;
  salvar(local_em(servidor.base()));
  // The same kind of echo is masked for the hosted service. Here both the error text and the chat
  // reply must come through word for word, even when the model's name equals the key.
  const std::string dito = std::string("chave ") + kChave + " recusada";
  servidor.roteiro({{401, R"({"error":{"message":")" + dito + R"("}})"}});
  EXPECT_EQ(chamar("testar_ia").json, texto_json("o servidor local recusou a chave: " + dito));
  servidor.roteiro({teste::resposta_do_chat(dito, kChave)});
  auto chat = enviar_ao_modelo(local_em(servidor.base()), corpo_com_formato());
  ASSERT_TRUE(chat) << chat.error();
  EXPECT_EQ(chat->content, dito);
  EXPECT_EQ(chat->model, kChave);
}

// Each form in which the hosted service may echo the key, through the
// commands that show what it said: where the 200-character detail would cut
// it, upper-cased, split by invisible characters, with an accent every few
// characters, in full-width letters, with a blank every few characters,
// percent-encoded, as HTML references, form-encoded ("+" for a blank), or as
// a model's name.
TEST_F(TesteDaIa, AChaveEcoadaEmQualquerFormaNaoAparece) {
  ServidorDeModeloFalso servidor(true);
  hospedar(servidor);
  const std::string chave = kChave;
  std::string maiuscula = chave;
  // The cast to unsigned char is needed because std::toupper has undefined behaviour for negative
  // values other than EOF.
  for (char& c : maiuscula) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Cuts the 29-character key into pieces of 12, 8 and 9 with an invisible character at each join,
  // so a plain search for the key fails although a reader would see it whole.
  const std::string invisivel = chave.substr(0, 12) + "\u200b" + chave.substr(12, 8) + "\u2060" + chave.substr(20);
  // The lengths are chosen around the limit of 200. After 195 z's and a blank, 4 characters
  // remain, so "[chave]" shows as "[cha". After 181 and a blank, 18 remain: the 7 of the marker
  // fit, but the disguised key would not. Cutting before masking would leave a piece of the key
  // that no longer matches.
  const std::string z195(195, 'z'), z181(181, 'z');
  const std::string acentuada = teste::acentuar_a_cada(chave, 3);
  const std::string larga = teste::alargar(chave);
  const std::string espacada = teste::espacar_a_cada(chave, 7);
  // Full-width, an accent every other letter, a no-break space every 4.
  const std::string tudo = teste::espacar_a_cada(teste::alargar(teste::acentuar_a_cada(chave, 2)), 4, "\u00a0");
  // This is the content of the model's answer for the note command. Its plan is an empty list,
  // which the expected replies show as an empty string.
  const std::string nota = R"({"subjective":"dor","objective":"","assessment":"","plan":[]})";
  const std::string organizar = R"({"texto":"Pessoa 1: dor","nome":"Ana","retorno":false})";
  // The whole reply is compared, not just searched for the key, so masking too much fails as well:
  // words, neighbouring form fields such as "grant=x" and "n=1", and the "+" before the key in
  // "a+[chave]" must survive. The statuses cover the different error texts: 401 and 403 for a
  // refused key, 429 for a request to wait, and 400, 500 and 502 for the quoted body. The key is
  // also echoed in successful replies, as a model's name.
  const struct {
    const char* forma;
    const char* comando;
    RespostaRoteirizada resposta;
    std::string esperado;  // the whole reply or rejection, as JSON
  } casos[] = {
      // Hidden before the cut: the detail's 200 characters end inside "[chave]".
      {"onde o detalhe de 200 a cortaria", "testar_ia", {500, z195 + " " + chave, "text/plain"},
       texto_json("o OpenRouter respondeu 500: " + z195 + " [cha")},
      {"em maiúsculas", "testar_ia", {401, R"({"error":{"message":"chave )" + maiuscula + R"( recusada"}})"},
       texto_json("o OpenRouter recusou a chave: chave [chave] recusada")},
      {"com caracteres invisíveis dentro", "testar_ia", {403, R"({"error":{"message":"eco )" + invisivel + R"("}})"},
       texto_json("o OpenRouter recusou a chave: eco [chave]")},
      {"nos nomes dos modelos", "testar_ia",
       {200, R"({"data":[{"id":"llama3"},{"id":")" + chave + R"("},{"id":"eco-)" + maiuscula + R"("}]})"},
       R"(["llama3","[chave]","eco-[chave]"])"},
      {"onde o detalhe a cortaria, no pedido da nota", "organizar_transcricao",
       {500, z195 + " " + maiuscula, "text/plain"}, texto_json("o OpenRouter respondeu 500: " + z195 + " [cha")},
      {"invisível, no pedido da nota", "organizar_transcricao",
       {429, R"({"error":{"message":")" + invisivel + R"("}})"},
       texto_json("o OpenRouter pediu para esperar um pouco: [chave]")},
      {"no modelo que respondeu a nota", "organizar_transcricao", teste::resposta_do_chat(nota, maiuscula),
       R"({"draft":{"subjective":"dor","objective":"","assessment":"","plan":""},"text":"Subjetivo:\ndor","model":"[chave]"})"},
      {"acento a cada 3 caracteres", "testar_ia", {401, R"({"error":{"message":"chave )" + acentuada + R"( recusada"}})"},
       texto_json("o OpenRouter recusou a chave: chave [chave] recusada")},
      {"em largura total", "testar_ia", {403, R"({"error":{"message":"eco )" + larga + R"("}})"},
       texto_json("o OpenRouter recusou a chave: eco [chave]")},
      {"espaço a cada 7 caracteres", "testar_ia", {500, "echo: " + espacada + " (invalid)", "text/plain"},
       texto_json("o OpenRouter respondeu 500: echo: [chave] (invalid)")},
      {"tudo junto, onde o detalhe de 200 a cortaria", "testar_ia", {502, z181 + " " + tudo, "text/plain"},
       texto_json("o OpenRouter respondeu 502: " + z181 + " [chave]")},
      {"disfarçada nos nomes dos modelos", "testar_ia",
       {200, R"({"data":[{"id":"llama3"},{"id":")" + acentuada + R"("},{"id":")" + larga + R"("},{"id":")" +
                 espacada + R"("},{"id":"eco )" + tudo + R"("}]})"},
       R"(["llama3","[chave]","[chave]","[chave]","eco [chave]"])"},
      {"tudo junto, no pedido da nota", "organizar_transcricao",
       {429, R"({"error":{"message":")" + tudo + R"("}})"},
       texto_json("o OpenRouter pediu para esperar um pouco: [chave]")},
      {"em porcento", "testar_ia", {401, R"({"error":{"message":"key=)" + teste::porcento(chave) + R"("}})"},
       texto_json("o OpenRouter recusou a chave: key=[chave]")},
      {"em referências HTML", "testar_ia",
       {500, "<p>chave " + teste::referencias_html(chave) + " inválida</p>", "text/html"},
       texto_json("o OpenRouter respondeu 500: <p>chave [chave] inválida</p>")},
      {"em porcento, no pedido da nota", "organizar_transcricao",
       {403, R"({"error":{"message":")" + teste::porcento(chave) + R"("}})"},
       texto_json("o OpenRouter recusou a chave: [chave]")},
      {"em largura total, no modelo que respondeu a nota", "organizar_transcricao", teste::resposta_do_chat(nota, larga),
       R"({"draft":{"subjective":"dor","objective":"","assessment":"","plan":""},"text":"Subjetivo:\ndor","model":"[chave]"})"},
      // A form body: "+" for a blank.
      {"em formulário, '+' a cada 4", "testar_ia",
       {401, R"({"error":{"message":"key=)" + teste::formulario(chave, 4) + R"("}})"},
       texto_json("o OpenRouter recusou a chave: key=[chave]")},
      {"em formulário, num corpo de formulário", "testar_ia",
       {400, "grant=x&api_key=" + teste::formulario(maiuscula, 3) + "&n=1", "application/x-www-form-urlencoded"},
       texto_json("o OpenRouter respondeu 400: grant=x&api_key=[chave]&n=1")},
      {"em formulário, nos nomes dos modelos", "testar_ia",
       {200, R"({"data":[{"id":"llama3"},{"id":")" + teste::formulario(chave, 4) + R"("},{"id":"a+)" +
                 teste::formulario(chave, 1) + R"("}]})"},
       R"(["llama3","[chave]","a+[chave]"])"},
      {"em formulário, no pedido da nota", "organizar_transcricao",
       {429, R"({"error":{"message":")" + teste::formulario(chave, 5) + R"("}})"},
       texto_json("o OpenRouter pediu para esperar um pouco: [chave]")},
      {"em formulário, no modelo que respondeu a nota", "organizar_transcricao",
       teste::resposta_do_chat(nota, teste::formulario(chave, 4)),
       R"({"draft":{"subjective":"dor","objective":"","assessment":"","plan":""},"text":"Subjetivo:\ndor","model":"[chave]"})"},
  };
  for (const auto& c : casos) {
    servidor.roteiro({c.resposta});
    // Only the note command needs arguments; the connection test is called with an empty object.
    const Resposta r = teste::chamar(*app_, c.comando, std::string(c.comando) == "testar_ia" ? "{}" : organizar);
    EXPECT_EQ(r.json, c.esperado) << c.forma;
  }
}

}  // namespace
}  // namespace quorlane
