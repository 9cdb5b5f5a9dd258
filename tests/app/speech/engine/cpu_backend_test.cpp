#include "app/speech/engine/cpu_backend.hpp"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <fstream>
#include <iterator>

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

// A plug-in cut short (an interrupted copy or update, a full disk) is never
// handed to the loader, which would end the process with a bus error: its
// score is 0 and it is marked. Every length, and a file whose second half
// became zeros, against the whole file and one with a byte more.
TEST(VariantesDaCpu, ArquivoCortadoNuncaCarrega) {
  teste::PastaTemporaria p;
  const auto reais = avaliar_plugins_da_cpu(pasta_das_bibliotecas_de_fala());
  ASSERT_FALSE(reais.empty());
  std::string bytes;
  {
    std::ifstream f(reais.front().arquivo, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), {});
  }
  ASSERT_GT(bytes.size(), 8192u);
  const auto escrever = [&](const std::string& nome, const std::string& conteudo) {
    std::ofstream(p.caminho() / nome, std::ios::binary) << conteudo;
    return p.caminho() / nome;
  };
  EXPECT_TRUE(arquivo_elf_inteiro(escrever("inteira", bytes)));
  EXPECT_TRUE(arquivo_elf_inteiro(escrever("com um byte a mais", bytes + '\0')));
  for (const std::size_t n : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{4096},
                              bytes.size() / 2, bytes.size() - 4096, bytes.size() - 1})
    EXPECT_FALSE(arquivo_elf_inteiro(escrever("cortada", bytes.substr(0, n)))) << n << " bytes";
  // Its dynamic table become zeros, as a full disk may leave a stretch of a
  // file: the loader would find no symbols there.
  std::string zerada = bytes;
  Elf64_Ehdr e{};
  std::memcpy(&e, bytes.data(), sizeof e);
  for (std::size_t k = 0; k < e.e_phnum; ++k) {
    Elf64_Phdr ph{};
    std::memcpy(&ph, bytes.data() + e.e_phoff + k * sizeof ph, sizeof ph);
    if (ph.p_type == PT_DYNAMIC) std::fill_n(zerada.begin() + static_cast<std::ptrdiff_t>(ph.p_offset), ph.p_filesz, '\0');
  }
  ASSERT_NE(zerada, bytes);
  EXPECT_FALSE(arquivo_elf_inteiro(escrever("zerada", zerada)));
  EXPECT_FALSE(arquivo_elf_inteiro(p.caminho() / "nao-existe"));

  // In a folder of plug-ins, the cut ones are listed, never loaded.
  teste::PastaTemporaria pasta;
  for (const auto& r : reais) {
    const std::string nome = r.arquivo.filename().string();
    std::ofstream(pasta.caminho() / nome, std::ios::binary) << bytes.substr(0, 4096);
  }
  const auto achados = avaliar_plugins_da_cpu(pasta.caminho());
  ASSERT_EQ(achados.size(), reais.size());
  for (const auto& a : achados) {
    EXPECT_FALSE(a.inteiro) << a.variante;
    EXPECT_EQ(a.nota, 0) << a.variante;
  }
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
