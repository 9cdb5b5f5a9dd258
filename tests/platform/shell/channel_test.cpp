/*
 * Checks the text that passes between the page and the program: the hex key of a run, the messages
 * that must carry that key, and the JSON envelope that takes an answer back. A message is judged
 * by its key first and by its shape second. The last two tests cover splitting a plugin name and
 * deciding which addresses may be opened.
 */
#include "platform/shell/channel.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quorlane {
namespace {

TEST(ChaveDoCanal, SessentaEQuatroDigitosHexDiferentesACadaVez) {
  std::set<std::string> vistas;
  for (int i = 0; i < 20; ++i) {
    const std::string k = nova_chave_do_canal();
    ASSERT_EQ(k.size(), 64u);
    EXPECT_EQ(k.find_first_not_of("0123456789abcdef"), std::string::npos);
    vistas.insert(k);
  }
  EXPECT_EQ(vistas.size(), 20u);
  EXPECT_TRUE(mesma_chave("abc", "abc"));
  EXPECT_FALSE(mesma_chave("abc", "abd"));
  EXPECT_FALSE(mesma_chave("abc", "abcd"));
}

TEST(MensagemDaPagina, ChaveConferidaAntesDeTudo) {
  const std::string chave(64, 'a');
  const std::string recusa(kMensagemRecusada);
  struct Caso {
    std::string texto;
    std::string erro;  // empty: accepted
  };
  // The key decides which error comes back: a missing, empty, wrong or non-string key, and text
  // that is no JSON object, give the same refusal, while a bad shape is reported just to a sender
  // whose key matched. Missing and null `argumentos` both pass and are read as an object.
  const Caso casos[] = {
      {R"({"chave":")" + chave + R"(","nome":"x","argumentos":{"a":1}})", ""},
      {R"({"chave":")" + chave + R"(","nome":"x"})", ""},
      {R"({"chave":")" + chave + R"(","nome":"x","argumentos":null})", ""},
      {R"({"nome":"x","argumentos":{}})", recusa},
      {R"({"chave":"","nome":"x"})", recusa},
      {R"({"chave":")" + std::string(64, 'b') + R"(","nome":"x"})", recusa},
      {R"({"chave":1,"nome":"x"})", recusa},
      {"não é JSON", recusa},
      {R"(["x"])", recusa},
      {R"({"chave":")" + chave + R"(","argumentos":{}})", std::string(kMensagemInvalida)},
      {R"({"chave":")" + chave + R"(","nome":"x","argumentos":[1]})",
       std::string(kMensagemInvalida)},
  };
  for (const auto& c : casos) {
    auto m = ler_mensagem_da_pagina(c.texto, chave);
    if (c.erro.empty()) {
      ASSERT_TRUE(m) << c.texto << ": " << m.error();
      EXPECT_EQ(m->nome, "x");
      EXPECT_TRUE(m->argumentos.e_objeto());
    } else {
      ASSERT_FALSE(m) << c.texto;
      EXPECT_EQ(m.error(), c.erro) << c.texto;
    }
  }
  // A run without a key accepts nothing.
  EXPECT_FALSE(ler_mensagem_da_pagina(R"({"chave":"","nome":"x"})", ""));
}

TEST(EnvelopeDaResposta, SucessoERejeicao) {
  // The value is JSON text already and goes in as it stands: 2.0 must not come back as 2.
  EXPECT_EQ(envelope_da_resposta(true, R"({"a":[1,2.0]})"), R"({"ok":true,"valor":{"a":[1,2.0]}})");
  EXPECT_EQ(envelope_da_resposta(true, "null"), R"({"ok":true,"valor":null})");
  EXPECT_EQ(envelope_da_resposta(false, texto_json("não \"x\"")),
            R"({"ok":false,"erro":"não \"x\""})");
}

TEST(NomeDePlugin, Forma) {
  auto n = ler_nome_de_plugin("plugin:clipboard-manager|write_text");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->plugin, "clipboard-manager");
  EXPECT_EQ(n->operacao, "write_text");
  for (const char* ruim :
       {"plugin:", "plugin:dialog", "plugin:|open", "plugin:dialog|", "dialog|open"})
    EXPECT_FALSE(ler_nome_de_plugin(ruim)) << ruim;
}

TEST(EnderecoAbrivel, SoMailtoTelHttpHttps) {
  for (const char* sim : {"mailto:a@b.c", "tel:+5511999999999", "http://x",
                          "https://wa.me/5511999999999", "HTTPS://EXAMPLE.COM"})
    EXPECT_TRUE(endereco_abrivel(sim)) << sim;
  // A colon with a scheme before it is required, so `https` and `:x` fail, and an allowed scheme
  // does not save an address with a line break in it.
  for (const char* nao :
       {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "smb://x/y", "/etc/passwd", "https",
        ":x", "https://x\ny", "vbscript:x", "data:text/html,x"})
    EXPECT_FALSE(endereco_abrivel(nao)) << nao;
}

}  // namespace
}  // namespace quorlane
