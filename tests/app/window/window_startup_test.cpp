// The failure paths of the window program's start-up, each in a child
// process (they end the process by design).
#include <pthread.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include "app/config/app_config.hpp"
#include "app/startup.hpp"
#include "app/window/window_startup.hpp"

namespace quorlane {
namespace {

// A writable array, because argv holds `char*`, which a string literal cannot initialise in C++.
char kPrograma[] = "quorlane-tools";
char* kArgv[] = {kPrograma, nullptr};

class InicioDaJanela : public ::testing::Test {
 protected:
  // This style runs the test binary again for each child instead of only forking, which matters
  // when the code under test starts threads. It is set before each test because GoogleTest
  // restores its flags after each one.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(InicioDaJanela, FalhaAoMontarOContextoSaiCom101AntesDeQualquerJanela) {
  // The pattern is anchored at both ends, so any other output on stderr, before or after the
  // message, fails the test.
  EXPECT_EXIT(
      iniciar_aplicativo_com(1, kArgv, {.montar_contexto = []() -> Resultado<ContextoDaAplicacao> {
                               return falha("página embutida ausente");
                             }}),
      ::testing::ExitedWithCode(101),
      "^the generated application context failed during its creation: página embutida ausente\n$");
}

TEST_F(InicioDaJanela, ContextoMontadoNumaThreadPropriaCom8MiBDePilha) {
  EXPECT_EXIT(
      iniciar_aplicativo_com(1, kArgv, {.montar_contexto = []() -> Resultado<ContextoDaAplicacao> {
                               // The callback runs in the child, so it reports what it measured
                               // through its error text, which start-up prints to stderr for the
                               // pattern to match.
                               pthread_attr_t a;
                               // Reads the attributes of the running thread, not the defaults for
                               // new ones.
                               pthread_getattr_np(pthread_self(), &a);
                               std::size_t pilha = 0;
                               pthread_attr_getstacksize(&a, &pilha);
                               pthread_attr_destroy(&a);
                               // Linux limits thread names to 16 bytes with the terminator;
                               // `contexto-gerado` has 15 characters and just fits.
                               char nome[16] = {};
                               pthread_getname_np(pthread_self(), nome, sizeof nome);
                               // The expected size is 8 × 1024 × 1024 = 8388608 bytes.
                               return falha(std::string(nome) + " " + std::to_string(pilha));
                             }}),
      ::testing::ExitedWithCode(101), "failed during its creation: contexto-gerado 8388608\n$");
}

TEST_F(InicioDaJanela, SemTelaParaAJanelaFalhaComOTextoDoProduto) {
  // The variables are unset inside the tested statement, so only the child loses its display. The
  // real context is built here, and the failure exits with 1, not the 101 of a failed context.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        iniciar_aplicativo_com(1, kArgv, {.montar_contexto = &montar_contexto_da_aplicacao});
      },
      ::testing::ExitedWithCode(1), "^erro ao iniciar o Quorlane Tools: .+\n$");
}

TEST_F(InicioDaJanela, ArgumentosDaAutomacaoSoComAutomacao) {
  char registro[] = "--registro=/tmp/x.log";
  char* argv[] = {kPrograma, registro, nullptr};
  // The argument is rejected with code 2, which tells this case apart from the context and display
  // failures.
  EXPECT_EXIT(iniciar_aplicativo_com(2, argv, {.montar_contexto = &montar_contexto_da_aplicacao}),
              ::testing::ExitedWithCode(2), "argumento desconhecido: --registro=/tmp/x.log");
}

TEST(ContextoDaAplicacao, JanelaPaginaEPermissoes) {
  auto c = montar_contexto_da_aplicacao();
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->nome_do_produto, "Quorlane Tools");
  EXPECT_EQ(c->versao, "2.1.3");
  EXPECT_EQ(c->janela.titulo, "Quorlane Tools");
  EXPECT_EQ(c->janela.rotulo, "main");
  EXPECT_EQ((std::pair{c->janela.largura, c->janela.altura}), (std::pair{1280, 860}));
  EXPECT_EQ((std::pair{c->janela.largura_minima, c->janela.altura_minima}), (std::pair{960, 640}));
  EXPECT_EQ(c->idioma_da_pagina, "pt-BR");
  std::vector<std::string> caminhos;
  for (const auto& a : c->pagina) caminhos.emplace_back(a.caminho);
  // Stops the test here if the count differs, since the checks below index the list directly.
  ASSERT_EQ(caminhos.size(), 4u);
  EXPECT_EQ(caminhos[0], "/index.html");
  // Only the ends of the name are fixed; the middle may change from build to build.
  EXPECT_TRUE(caminhos[1].starts_with("/assets/index-") && caminhos[1].ends_with(".js"));
  EXPECT_TRUE(caminhos[2].starts_with("/assets/index-") && caminhos[2].ends_with(".css"));
  EXPECT_EQ(caminhos[3], "/icone.png");
  // The size is passed explicitly because the content is raw bytes, with no terminator to rely on.
  const std::string html(reinterpret_cast<const char*>(c->pagina[0].conteudo.data()),
                         c->pagina[0].conteudo.size());
  EXPECT_NE(html.find("<html lang=\"pt-BR\">"), std::string::npos);
  EXPECT_NE(html.find("<div id=\"root\"></div>"), std::string::npos);
  // Ties the page to the script really embedded: a stale name in the HTML would fail here.
  EXPECT_NE(html.find(caminhos[1]), std::string::npos);
  EXPECT_NE(c->politica_de_conteudo.find("script-src 'self'"), std::string::npos);
  // Each entry must match a whole `plugin|operation` string, so this checks that these four exact
  // permissions are absent.
  const auto& ops = c->operacoes_permitidas;
  for (const char* nao :
       {"clipboard-manager|read_text", "dialog|save", "dialog|message", "process|exit"})
    EXPECT_EQ(std::count(ops.begin(), ops.end(), nao), 0) << nao;
}

}  // namespace
}  // namespace quorlane
