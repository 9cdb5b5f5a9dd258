// The best plug-in of the speech library for this processor is damaged: it
// loads and scores, but does not register. The next best one is used, and a
// recording transcribes as before: a damaged file costs speed, not speech.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/application.hpp"
#include "app/speech/engine/cpu_backend.hpp"
#include "app/speech/recording.hpp"
#include "platform/audio/capture_file.hpp"
#include "tests/support/audio_support.hpp"
#include "tests/support/events.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/speech_test_models.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// The plug-in's entry point renamed in its symbol table: the file still
// loads and answers its score, but the library finds nothing to register.
void estragar_registro(const fs::path& arquivo) {
  std::string bytes;
  {
    std::ifstream f(arquivo, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), {});
  }
  const std::string nome("\0ggml_backend_init\0", 19);
  std::size_t trocados = 0;
  for (auto p = bytes.find(nome); p != std::string::npos; p = bytes.find(nome, p + 1), ++trocados)
    bytes[p + nome.size() - 2] = 'X';
  ASSERT_GT(trocados, 0u) << arquivo;
  std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << bytes;
}

class PluginDaCpuDanificado : public ::testing::Test {
 protected:
  // Every plug-in shipped, the best one for this processor damaged.
  static void SetUpTestSuite() {
    pasta_ = new teste::PastaTemporaria;
    reais_ = new std::vector<PluginDaCpu>(avaliar_plugins_da_cpu(pasta_das_bibliotecas_de_fala()));
    ASSERT_GE(reais_->size(), 2u);
    ASSERT_GT((*reais_)[1].nota, 0) << "this processor runs only one plug-in";
    for (const PluginDaCpu& p : *reais_) fs::copy_file(p.arquivo, pasta_->caminho() / p.arquivo.filename());
    estragar_registro(pasta_->caminho() / reais_->front().arquivo.filename());
    definir_pasta_dos_plugins_para_teste(pasta_->caminho());
  }
  static void TearDownTestSuite() {
    delete reais_;
    delete pasta_;
  }

  static teste::PastaTemporaria* pasta_;
  static std::vector<PluginDaCpu>* reais_;
};
teste::PastaTemporaria* PluginDaCpuDanificado::pasta_ = nullptr;
std::vector<PluginDaCpu>* PluginDaCpuDanificado::reais_ = nullptr;

TEST_F(PluginDaCpuDanificado, AProximaMelhorEntraNoLugar) {
  // The damaged file is still the best by its score: only registering it fails.
  const auto achados = avaliar_plugins_da_cpu(pasta_->caminho());
  ASSERT_EQ(achados.size(), reais_->size());
  EXPECT_EQ(achados.front().variante, reais_->front().variante);
  EXPECT_EQ(achados.front().nota, reais_->front().nota);

  const auto variante = variante_da_cpu();
  ASSERT_TRUE(variante) << variante.error();
  EXPECT_EQ(*variante, (*reais_)[1].variante);
}

// A consultation recorded with the plug-in that took the damaged one's place:
// the speech becomes a segment of the transcript.
TEST_F(PluginDaCpuDanificado, AGravacaoTranscreve) {
  teste::PastaTemporaria pasta;
  const fs::path dados = pasta.caminho() / "dados";
  teste::gerar_modelos_de_teste(dados / "modelos");
  auto fala = teste::fala_16k("Bom dia, doutora. As pernas doem no fim do dia.");
  ASSERT_TRUE(fala) << fala.error();
  std::vector<float> microfone(8000, 0.0f);
  microfone.insert(microfone.end(), fala->begin(), fala->end());
  microfone.resize(microfone.size() + 16000, 0.0f);
  teste::gravar_wav_16k(pasta.caminho() / "microfone.wav", microfone);

  teste::Eventos eventos;
  OpcoesDoAplicativo o;
  o.pasta_de_dados = dados;
  o.emitir = eventos.emissor();
  o.trabalhadores = 2;
  o.modelos_de_fala = teste::catalogo_de_teste(dados / "modelos");
  o.audio = plataforma_de_arquivos(
      {pasta.caminho() / "microfone.wav", std::nullopt, ArquivosDeAudio::Ritmo::o_mais_rapido, true});
  Aplicativo app(std::move(o));

  const Resposta inicio =
      teste::chamar(app, "iniciar_transcricao", R"({"continuar":false,"teleconsulta":false,"retorno":false})");
  ASSERT_TRUE(inicio.sucesso) << inicio.json;
  EXPECT_EQ(inicio.json, "null");
  // The microphone file ends: the recording ends by itself.
  ASSERT_TRUE(eventos.esperar(kEventoFim));
  EXPECT_EQ(teste::chamar(app, "parar_transcricao", "{}").json, "null");
  EXPECT_FALSE(eventos.de(kEventoDeTrecho).empty()) << "the speech became no segment";
  EXPECT_EQ(variante_da_cpu().value_or("nenhuma"), (*reais_)[1].variante);
}

}  // namespace
}  // namespace quorlane
