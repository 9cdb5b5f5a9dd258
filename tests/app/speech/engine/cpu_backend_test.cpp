#include "app/speech/engine/cpu_backend.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/speech/engine/recognizer.hpp"
#include "tests/support/audio_support.hpp"
#include "tools/test_models/test_models.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// One build serves every PC of the last fifteen years: the families ggml
// knows are all beside the speech libraries, the baseline runs anywhere,
// and the one in use is the best this processor runs.
TEST(VariantesDaCpu, AsFamiliasEstaoAoLadoDasBibliotecas) {
  const fs::path pasta = pasta_das_bibliotecas_de_fala();
  ASSERT_FALSE(pasta.empty());
  EXPECT_TRUE(fs::exists(pasta / "libsherpa-onnx-c-api.so")) << pasta;
  EXPECT_NE(pasta, fs::current_path());

  const auto plugins = avaliar_plugins_da_cpu(pasta);
  std::vector<std::string> nomes;
  for (const auto& p : plugins) nomes.push_back(p.variante);
  // Every family the README names as shipped.
  for (const char* familia : {"x64", "sse42", "sandybridge", "ivybridge", "piledriver", "haswell", "skylakex",
                              "cannonlake", "cascadelake", "icelake", "cooperlake", "zen4", "alderlake",
                              "sapphirerapids"})
    EXPECT_NE(std::find(nomes.begin(), nomes.end(), familia), nomes.end()) << familia;
  const auto base = std::find_if(plugins.begin(), plugins.end(),
                                 [](const PluginDaCpu& p) { return p.variante == "x64"; });
  ASSERT_NE(base, plugins.end());
  EXPECT_GT(base->nota, 0);

  ASSERT_FALSE(plugins.empty());
  const auto em_uso = variante_da_cpu();
  ASSERT_TRUE(em_uso) << em_uso.error();
  EXPECT_EQ(*em_uso, plugins.front().variante);
  EXPECT_GE(plugins.front().nota, base->nota);
}

// Files that only look like plug-ins are never taken: a link, a file that
// does not load, a name of another kind.
TEST(VariantesDaCpu, SoArquivosQueCarregam) {
  teste::PastaTemporaria p;
  const fs::path pasta = p.caminho();
  {
    std::ofstream(pasta / "libggml-cpu-falsa.so") << "não é uma biblioteca";
    std::ofstream(pasta / "libggml-cpu-outra.txt") << "";
  }
  const auto reais = avaliar_plugins_da_cpu(pasta_das_bibliotecas_de_fala());
  ASSERT_FALSE(reais.empty());
  fs::create_symlink(reais.front().arquivo, pasta / "libggml-cpu-atalho.so");
  const auto achados = avaliar_plugins_da_cpu(pasta);
  ASSERT_EQ(achados.size(), 1u);
  EXPECT_EQ(achados[0].variante, "falsa");
  EXPECT_EQ(achados[0].nota, 0);
  EXPECT_TRUE(avaliar_plugins_da_cpu(pasta / "nao-existe").empty());
}

// The light model's weights come in q5_1 blocks; a small model written the
// same way loads and decodes.
TEST(VariantesDaCpu, ModeloQ5_1CarregaEDecodifica) {
  teste::PastaTemporaria p;
  OpcoesDoWhisperMinusculo o;
  o.estado = 64;
  o.q5_1 = true;
  ASSERT_TRUE(gravar_modelo_whisper_minusculo(p.caminho() / "q5_1.bin", o));
  OpcoesDoWhisperMinusculo f16 = o;
  f16.q5_1 = false;
  ASSERT_TRUE(gravar_modelo_whisper_minusculo(p.caminho() / "f16.bin", f16));
  EXPECT_LT(fs::file_size(p.caminho() / "q5_1.bin"), fs::file_size(p.caminho() / "f16.bin") / 2);

  silenciar_log_do_reconhecedor();
  auto modelo = abrir_modelo_de_fala(p.caminho() / "q5_1.bin");
  ASSERT_TRUE(modelo) << modelo.error();
  auto estado = criar_estado(**modelo);
  ASSERT_TRUE(estado);
  auto fala = teste::fala_16k("Bom dia.");
  ASSERT_TRUE(fala) << fala.error();
  EXPECT_TRUE(decodificar(**modelo, *estado, *fala, 2, ""));

  o.estado = 48;  // not a whole number of 32-value blocks
  EXPECT_FALSE(gravar_modelo_whisper_minusculo(p.caminho() / "torto.bin", o));
}

}  // namespace
}  // namespace quorlane
