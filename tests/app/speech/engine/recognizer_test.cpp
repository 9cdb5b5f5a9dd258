/*
 * Exercises the whisper wrapper from its pinned versions and parameter structs up to a real load
 * and decode. One tiny generated model, written once for the fixture, serves the tests that need a
 * file. Decoding is a chain: open the model, create a state from it, then pass both along with 16
 * kHz samples, a thread count and a prompt. The decode checks cover success and text length, not
 * the words recognized. Unusable files must come back as errors with a message.
 */
#include "app/speech/engine/recognizer.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "app/speech/engine/versions.hpp"
#include "tests/support/audio_support.hpp"
#include "tools/test_models/test_models.hpp"

namespace quorlane {
namespace {

TEST(BibliotecasDeFala, VersoesFixadas) {
  EXPECT_EQ(versao_do_whisper(), "1.9.1");
  EXPECT_EQ(versao_do_sherpa_onnx(), "2.0.3");
}

// 1.9.1 turns the GPU and flash attention on by default; the program asks
// for neither, whatever the library's defaults become.
TEST(Reconhecedor, ParametrosDoModeloExplicitos) {
  const whisper_context_params padrao = whisper_context_default_params();
  // The library's defaults are asserted first: if both were already off, the EXPECT_FALSE checks
  // below would pass without showing that parametros_do_modelo overrides anything.
  EXPECT_TRUE(padrao.use_gpu);
  EXPECT_TRUE(padrao.flash_attn);
  const whisper_context_params p = parametros_do_modelo();
  EXPECT_FALSE(p.use_gpu);
  EXPECT_FALSE(p.flash_attn);
  EXPECT_EQ(p.gpu_device, 0);
  EXPECT_FALSE(p.dtw_token_timestamps);
}

TEST(Reconhecedor, ParametrosDeDecodificacao) {
  const char* prompt = "quorlane, drenagem";
  const whisper_full_params p = parametros_de_decodificacao(2, prompt);
  EXPECT_EQ(p.strategy, WHISPER_SAMPLING_GREEDY);
  EXPECT_EQ(p.greedy.best_of, 1);
  EXPECT_EQ(p.n_threads, 2);
  EXPECT_TRUE(p.no_context);
  EXPECT_TRUE(p.single_segment);
  EXPECT_FALSE(p.print_special);
  EXPECT_FALSE(p.print_progress);
  EXPECT_FALSE(p.print_realtime);
  EXPECT_FALSE(p.print_timestamps);
  // EXPECT_EQ on two char pointers compares addresses, so the struct must hold the caller's own
  // pointer. The prompt therefore has to outlive the parameters.
  EXPECT_EQ(p.initial_prompt, prompt);
  EXPECT_STREQ(p.language, "pt");
  // The rest stays the library's: no translation, no token timestamps.
  const whisper_full_params padrao = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  EXPECT_EQ(p.translate, padrao.translate);
  EXPECT_EQ(p.token_timestamps, padrao.token_timestamps);
  EXPECT_EQ(p.temperature, padrao.temperature);
}

class ModeloMinusculo : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, which is why the folder is static and held by
  // pointer. Deleting it in TearDownTestSuite ends its life before static destruction.
  static void SetUpTestSuite() {
    pasta_ = new teste::PastaTemporaria;
    ASSERT_TRUE(gravar_modelo_whisper_minusculo(pasta_->caminho() / "ggml-minusculo.bin"));
    silenciar_log_do_reconhecedor();
  }
  static void TearDownTestSuite() {
    delete pasta_;
    pasta_ = nullptr;
  }
  static std::filesystem::path arquivo() { return pasta_->caminho() / "ggml-minusculo.bin"; }
  static teste::PastaTemporaria* pasta_;
};
teste::PastaTemporaria* ModeloMinusculo::pasta_ = nullptr;

TEST_F(ModeloMinusculo, GeradorEDeterministico) {
  teste::PastaTemporaria outra;
  ASSERT_TRUE(gravar_modelo_whisper_minusculo(outra.caminho() / "m.bin"));
  const std::string a = teste::ler_arquivo(arquivo());
  const std::string b = teste::ler_arquivo(outra.caminho() / "m.bin");
  EXPECT_EQ(a, b);
  EXPECT_GT(a.size(), 2'000'000u);
  EXPECT_LT(a.size(), 3'000'000u);
}

TEST_F(ModeloMinusculo, CarregaEDecodificaUmSegundoDeFala) {
  auto modelo = abrir_modelo_de_fala(arquivo());
  ASSERT_TRUE(modelo) << modelo.error();
  EXPECT_STREQ(whisper_model_type_readable((*modelo)->contexto), "tiny");
  EXPECT_EQ(whisper_is_multilingual((*modelo)->contexto), 1);

  auto fala = teste::fala_16k("Bom dia, doutora. As pernas doem no fim do dia.");
  ASSERT_TRUE(fala) << fala.error();
  ASSERT_GE(fala->size(), 16000u);
  // One second is 16000 samples at 16 kHz; the size assertion above keeps begin() + 16000 inside
  // the vector.
  const std::vector<float> um_segundo(fala->begin(), fala->begin() + 16000);

  auto estado = criar_estado(**modelo);
  ASSERT_TRUE(estado) << estado.error();
  auto texto = decodificar(**modelo, *estado, um_segundo, 2, "quorlane");
  ASSERT_TRUE(texto) << texto.error();
  EXPECT_LE(texto->size(), 1000u);
  // The same state serves every segment of a recording.
  auto de_novo = decodificar(**modelo, *estado, um_segundo, 2, "");
  ASSERT_TRUE(de_novo) << de_novo.error();

  // Under 100 ms the library decodes nothing, without failing.
  auto curto = decodificar(**modelo, *estado, std::vector<float>(800, 0.0f), 2, "");
  // 800 samples are 50 ms, under that limit: the result is an empty text, not an error.
  ASSERT_TRUE(curto) << curto.error();
  EXPECT_EQ(*curto, "");
}

TEST_F(ModeloMinusculo, ArquivosQueNaoSaoModeloFalhamSemDerrubar) {
  teste::PastaTemporaria p;
  std::ofstream(p.caminho() / "texto.bin") << "isto não é um modelo ggml, é só texto qualquer";
  // The temporary stream creates a file of zero bytes and closes it at the end of the statement.
  std::ofstream(p.caminho() / "vazio.bin");
  std::filesystem::create_directory(p.caminho() / "pasta.bin");
  for (const char* nome : {"nao-existe.bin", "texto.bin", "vazio.bin", "pasta.bin"}) {
    auto r = abrir_modelo_de_fala(p.caminho() / nome);
    ASSERT_FALSE(r) << nome;
    EXPECT_FALSE(r.error().empty()) << nome;
  }
}

}  // namespace
}  // namespace quorlane
