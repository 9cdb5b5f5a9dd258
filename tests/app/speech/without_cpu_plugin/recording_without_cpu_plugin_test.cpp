// No plug-in of the speech library runs on this processor: the recording
// does not start, says why in Portuguese, and the program goes on.
#include <gtest/gtest.h>

#include "app/application.hpp"
#include "app/records/preferences.hpp"
#include "app/speech/engine/cpu_backend.hpp"
#include "app/speech/recording.hpp"
#include "tests/support/events.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/speech_test_models.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// Every test gets its own data folder and application, while the suite shares one empty plug-in
// folder.
class SemPluginDaCpu : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder stays until the suite is torn down, because the expected message is built from
    // its path.
    vazia_ = new teste::PastaTemporaria;
    definir_pasta_dos_plugins_para_teste(vazia_->caminho());
  }
  static void TearDownTestSuite() { delete vazia_; }

  void SetUp() override {
    // The models are generated where the catalogue below looks for them, so a missing model cannot
    // be the reason the recording fails to start.
    teste::gerar_modelos_de_teste(dados() / "modelos");
    OpcoesDoAplicativo o;
    o.pasta_de_dados = dados();
    o.emitir = eventos_.emissor();
    o.trabalhadores = 2;
    o.modelos_de_fala = teste::catalogo_de_teste(dados() / "modelos");
    app_ = std::make_unique<Aplicativo>(std::move(o));
  }

  fs::path dados() const { return pasta_.caminho() / "dados"; }

  static teste::PastaTemporaria* vazia_;
  teste::PastaTemporaria pasta_;
  teste::Eventos eventos_;
  // Declared last and so destroyed first, while the event collector and the data folder it was
  // given still exist.
  std::unique_ptr<Aplicativo> app_;
};
teste::PastaTemporaria* SemPluginDaCpu::vazia_ = nullptr;

TEST_F(SemPluginDaCpu, GravacaoNaoComecaEDizPorque) {
  const std::string esperado =
      "nenhuma versão do reconhecedor de fala roda neste processador (procurei libggml-cpu-*.so "
      "em " +
      vazia_->caminho().string() + "); reinstale o Quorlane Tools";
  const auto variante = variante_da_cpu();
  ASSERT_FALSE(variante);
  EXPECT_EQ(variante.error(), esperado);

  // The model's warm-up meets the same and drops it quietly.
  EXPECT_EQ(teste::chamar(*app_, "preparar_transcricao", "{}").json, "null");

  const Resposta inicio = teste::chamar(
      *app_, "iniciar_transcricao", R"({"continuar":false,"teleconsulta":false,"retorno":false})");
  ASSERT_FALSE(inicio.sucesso);
  EXPECT_NE(inicio.json.find(esperado), std::string::npos) << inicio.json;
  // Counted before the second attempt, so the single end event belongs to the first failed start.
  EXPECT_EQ(eventos_.de(kEventoFim).size(), 1u);
  EXPECT_NE(teste::chamar(*app_, "estado_da_transcricao", "{}").json.find("\"recording\":false"),
            std::string::npos);
  // Asked again, the same answer: nothing half-opened stays behind.
  const Resposta outra = teste::chamar(
      *app_, "iniciar_transcricao", R"({"continuar":false,"teleconsulta":false,"retorno":false})");
  EXPECT_EQ(outra.json, inicio.json);
}

}  // namespace
}  // namespace quorlane
