// The credential store against a real Secret Service: run by com_chaveiro.sh
// inside a private session bus with an unlocked GNOME keyring.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/records/preferences.hpp"
#include "platform/credentials/credentials.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

TEST(ChaveiroReal, GuardaLeSubstituiERemove) {
  auto cofre = criar_cofre_do_sistema();
  ASSERT_TRUE(cofre->remover());
  auto vazio = cofre->ler();
  ASSERT_TRUE(vazio) << vazio.error().texto;
  EXPECT_FALSE(*vazio);

  ASSERT_TRUE(cofre->gravar("sk-primeira"));
  EXPECT_EQ(*cofre->ler(), "sk-primeira");
  ASSERT_TRUE(cofre->gravar("sk-segunda"));
  EXPECT_EQ(*cofre->ler(), "sk-segunda");

  ASSERT_TRUE(cofre->remover());
  EXPECT_FALSE(*cofre->ler());
  EXPECT_TRUE(cofre->remover());  // nothing left to remove is no failure
}

TEST(ChaveiroReal, ChaveDeDocumentoAntigoVaiParaOChaveiro) {
  const teste::PastaTemporaria pasta;
  const fs::path& dados = pasta.caminho();
  teste::escrever_arquivo(dados / "preferencias.json",
                          R"({"ia":{"provider":"openRouter","apiKey":"sk-do-arquivo"}})");

  OpcoesDoAplicativo o;
  o.pasta_de_dados = dados;
  o.trabalhadores = 1;
  o.credenciais = criar_cofre_do_sistema();
  Aplicativo app(std::move(o));

  EXPECT_EQ(carregar_preferencias(app).ia.apiKey, "sk-do-arquivo");
  EXPECT_EQ(*app.credenciais()->ler(), "sk-do-arquivo");
  EXPECT_EQ(teste::ler_arquivo(dados / "preferencias.json").find("sk-do-arquivo"),
            std::string::npos);
  EXPECT_EQ(carregar_preferencias(app).ia.apiKey, "sk-do-arquivo");

  // Saving an empty key removes it from the keyring.
  ASSERT_TRUE(gravar_preferencias(app, Prefs{}));
  EXPECT_FALSE(*app.credenciais()->ler());
}

}  // namespace
}  // namespace quorlane
