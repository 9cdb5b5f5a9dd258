// The chart note typed and not stored, kept by the program per patient
// through the real dispatcher: written, read back for her (in any spelling
// of her name) and for nobody else, replaced, removed once blank or stored
// elsewhere, and the file named by a digest, never by the typed name.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/common/json.hpp"
#include "core/records/chart_draft.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

class RascunhosDaEvolucao : public teste::ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(*ler_data_hora("2026-12-10T15:04:05"));
  }
  void TearDown() override { relogio::fixar(std::nullopt); }

  std::string ler(std::string_view nome) {
    const auto r = chamar("ler_rascunho_da_evolucao", R"({"nome":")" + std::string(nome) + R"("})");
    EXPECT_TRUE(r.sucesso) << r.json;
    return r.json;
  }
  Resposta guardar(std::string_view nome, std::string_view rascunho) {
    return chamar("guardar_rascunho_da_evolucao",
                  R"({"nome":")" + std::string(nome) + R"(","rascunho":)" + std::string(rascunho) + "}");
  }
  std::vector<std::string> arquivos() const {
    std::vector<std::string> nomes;
    if (fs::exists(raiz_ / "dados" / "rascunhos"))
      for (const auto& e : fs::directory_iterator(raiz_ / "dados" / "rascunhos")) nomes.push_back(e.path().filename());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }
};

TEST_F(RascunhosDaEvolucao, GuardadoLidoParaElaSoParaEla) {
  EXPECT_EQ(ler("Ana Ribeiro"), "null");
  ASSERT_TRUE(guardar("Ana Ribeiro", R"({"visitDate":"2026-12-10","subjective":"Dor nas pernas.","plan":"Meias."})")
                  .sucesso);
  const std::string dela =
      R"({"nome":"Ana Ribeiro","visitDate":"2026-12-10","subjective":"Dor nas pernas.","objective":"",)"
      R"("assessment":"","plan":"Meias.","writtenAt":"2026-12-10T15:04:05"})";
  EXPECT_EQ(ler("Ana Ribeiro"), dela);
  // Her name in another spelling is her; another patient has nothing.
  EXPECT_EQ(ler("  ana  ribeiro "), dela);
  EXPECT_EQ(ler("ANA RIBEIRO"), dela);
  EXPECT_EQ(ler("Ana Ribeira"), "null");
  EXPECT_EQ(ler("   "), "null");

  // One file, named by a digest: no typed name reaches the disk as a path.
  const auto nomes = arquivos();
  ASSERT_EQ(nomes.size(), 1u);
  EXPECT_EQ(nomes[0], *arquivo_do_rascunho("Ana Ribeiro"));
  EXPECT_EQ(nomes[0].size(), std::string("evolucao-.json").size() + 64);
  EXPECT_EQ(arquivo_do_rascunho(" "), std::nullopt);

  // Written again: the newest replaces it, under the spelling it came with.
  ASSERT_TRUE(guardar("ana ribeiro", R"({"visitDate":"2026-12-09","objective":"Edema."})").sucesso);
  EXPECT_EQ(ler("Ana Ribeiro"),
            R"({"nome":"ana ribeiro","visitDate":"2026-12-09","subjective":"","objective":"Edema.",)"
            R"("assessment":"","plan":"","writtenAt":"2026-12-10T15:04:05"})");
  EXPECT_EQ(arquivos().size(), 1u);

  // Another patient's is apart from hers.
  ASSERT_TRUE(guardar("Maria Souza", R"({"visitDate":"2026-12-10","assessment":"Lipedema."})").sucesso);
  EXPECT_EQ(arquivos().size(), 2u);

  // Blank texts, null or no draft at all remove it; nothing there is no error.
  for (const char* vazio : {R"({"visitDate":"2026-12-10","subjective":"  \n","plan":" "})", "null"}) {
    ASSERT_TRUE(guardar("Ana Ribeiro", R"({"visitDate":"2026-12-10","plan":"x"})").sucesso);
    const auto r = guardar("Ana Ribeiro", vazio);
    ASSERT_TRUE(r.sucesso) << r.json;
    EXPECT_EQ(ler("Ana Ribeiro"), "null") << vazio;
    EXPECT_EQ(r.json, "null");
  }
  EXPECT_TRUE(chamar("guardar_rascunho_da_evolucao", R"({"nome":"Ana Ribeiro"})").sucesso);
  EXPECT_TRUE(guardar("Ninguém Aqui", "null").sucesso);
  EXPECT_EQ(arquivos(), std::vector<std::string>{*arquivo_do_rascunho("Maria Souza")});
  EXPECT_NE(ler("Maria Souza"), "null");
}

// What the page sends wrong is refused with the argument's text; a file of
// another name key (copied over hers by hand) is not hers; a damaged one
// says so, and is replaced by the next draft.
TEST_F(RascunhosDaEvolucao, RecusasEArquivosQueNaoSaoDela) {
  for (const char* ruim : {R"({"subjective":"x"})", R"({"visitDate":"ontem","plan":"x"})",
                           R"({"visitDate":"2026-12-10","plan":3})", R"("texto")"}) {
    const auto r = guardar("Ana Ribeiro", ruim);
    EXPECT_FALSE(r.sucesso) << ruim;
    EXPECT_NE(r.json.find("rascunho"), std::string::npos) << r.json;
  }
  EXPECT_TRUE(arquivos().empty());

  ASSERT_TRUE(guardar("Maria Souza", R"({"visitDate":"2026-12-10","plan":"dela"})").sucesso);
  const fs::path pasta = raiz_ / "dados" / "rascunhos";
  fs::copy_file(pasta / *arquivo_do_rascunho("Maria Souza"), pasta / *arquivo_do_rascunho("Ana Ribeiro"));
  EXPECT_EQ(ler("Ana Ribeiro"), "null");

  teste::escrever_arquivo(pasta / *arquivo_do_rascunho("Ana Ribeiro"), "{");
  const auto r = chamar("ler_rascunho_da_evolucao", R"({"nome":"Ana Ribeiro"})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_NE(r.json.find("o rascunho da evolução guardado em " + (pasta / *arquivo_do_rascunho("Ana Ribeiro")).string() +
                        " está ilegível"),
            std::string::npos)
      << r.json;
  ASSERT_TRUE(guardar("Ana Ribeiro", R"({"visitDate":"2026-12-10","plan":"nova"})").sucesso);
  EXPECT_NE(ler("Ana Ribeiro").find(R"("plan":"nova")"), std::string::npos);
  // Nothing left behind by the writes.
  EXPECT_EQ(arquivos().size(), 2u);
}

}  // namespace
}  // namespace quorlane
