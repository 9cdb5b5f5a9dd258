// The best plug-in of the speech library for this processor is damaged: it
// loads and scores, but does not register (built so: its digest is the one
// recorded beside it). The next best one is used, and a recording
// transcribes as before: a damaged file costs speed, not speech.
//
// Built a second time with QUORLANE_PLUGIN_CORTADO: the best plug-in, and
// one this processor never uses, are cut to 4,096 bytes (an interrupted
// copy or update, a full disk). Loading such a file would end the process
// with a bus error; neither is loaded, and the same holds.
//
// And a third time with QUORLANE_PLUGIN_ZERADO: in the same two, the page
// holding the score function is zeros, at the same length (a bad sector).
// Asking such a file its score would end the process; their digests differ
// from the recorded ones, neither is loaded, and the same holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/application.hpp"
#include "app/speech/engine/cpu_backend.hpp"
#include "app/speech/recording.hpp"
#include "platform/audio/capture_file.hpp"
#include "core/common/digest.hpp"
#include "tests/support/audio_support.hpp"
#include "tests/support/elf_pages.hpp"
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

#if defined(QUORLANE_PLUGIN_CORTADO)
constexpr bool kCortado = true, kZerado = false;
#define PLUGIN_DA_CPU PluginDaCpuCortado
#elif defined(QUORLANE_PLUGIN_ZERADO)
constexpr bool kCortado = false, kZerado = true;
#define PLUGIN_DA_CPU PluginDaCpuZerado
#else
constexpr bool kCortado = false, kZerado = false;
#define PLUGIN_DA_CPU PluginDaCpuDanificado
#endif

void cortar(const fs::path& arquivo) {
  fs::resize_file(arquivo, 4096);
}

void zerar(const fs::path& arquivo) {
  const auto tamanho = fs::file_size(arquivo);
  ASSERT_TRUE(teste::zerar_pagina(arquivo, teste::PaginaDoPlugin::funcao_de_nota)) << arquivo;
  ASSERT_EQ(fs::file_size(arquivo), tamanho);
}

// The digest of `arquivo` as it is now written in place of the recorded one,
// as a build of that file would have recorded it.
void registrar_digesto(const fs::path& arquivo) {
  const fs::path lista = arquivo.parent_path() / kDigestosDosPlugins;
  std::ifstream f(lista);
  std::string linha, novo;
  const std::string nome = arquivo.filename().string();
  while (std::getline(f, linha))
    novo += (linha.ends_with("  " + nome) ? *sha256_do_arquivo(arquivo) + "  " + nome : linha) + "\n";
  f.close();
  std::ofstream(lista, std::ios::trunc) << novo;
}

class PLUGIN_DA_CPU : public ::testing::Test {
 protected:
  // Every plug-in shipped, the best one for this processor damaged (or cut
  // short, with one it never uses).
  static void SetUpTestSuite() {
    pasta_ = new teste::PastaTemporaria;
    reais_ = new std::vector<PluginDaCpu>(avaliar_plugins_da_cpu(pasta_das_bibliotecas_de_fala()));
    ASSERT_GE(reais_->size(), 2u);
    ASSERT_GT((*reais_)[1].nota, 0) << "this processor runs only one plug-in";
    for (const PluginDaCpu& p : *reais_) fs::copy_file(p.arquivo, pasta_->caminho() / p.arquivo.filename());
    fs::copy_file(pasta_das_bibliotecas_de_fala() / kDigestosDosPlugins, pasta_->caminho() / kDigestosDosPlugins);
    if (kCortado || kZerado) {
      ASSERT_EQ(reais_->back().nota, 0) << "this processor runs every plug-in";
      for (const PluginDaCpu* p : {&reais_->front(), &reais_->back()}) {
        if (kCortado) cortar(pasta_->caminho() / p->arquivo.filename());
        if (kZerado) zerar(pasta_->caminho() / p->arquivo.filename());
      }
    } else {
      estragar_registro(pasta_->caminho() / reais_->front().arquivo.filename());
      registrar_digesto(pasta_->caminho() / reais_->front().arquivo.filename());
    }
    definir_pasta_dos_plugins_para_teste(pasta_->caminho());
  }
  static void TearDownTestSuite() {
    delete reais_;
    delete pasta_;
  }

  static teste::PastaTemporaria* pasta_;
  static std::vector<PluginDaCpu>* reais_;
};
teste::PastaTemporaria* PLUGIN_DA_CPU::pasta_ = nullptr;
std::vector<PluginDaCpu>* PLUGIN_DA_CPU::reais_ = nullptr;

TEST_F(PLUGIN_DA_CPU, AProximaMelhorEntraNoLugar) {
  const auto achados = avaliar_plugins_da_cpu(pasta_->caminho());
  ASSERT_EQ(achados.size(), reais_->size());
  if (kCortado || kZerado) {
    // The cut or zeroed files are never asked their score: listed, marked,
    // never loaded.
    for (const auto& cortado : {reais_->front().variante, reais_->back().variante}) {
      const auto a = std::find_if(achados.begin(), achados.end(),
                                  [&](const PluginDaCpu& p) { return p.variante == cortado; });
      ASSERT_NE(a, achados.end()) << cortado;
      EXPECT_EQ(a->inteiro, kZerado) << cortado;  // a zeroed page leaves the headers whole
      EXPECT_EQ(a->confere, kCortado) << cortado;  // a cut file is never read whole
      EXPECT_EQ(a->nota, 0) << cortado;
    }
    EXPECT_EQ(achados.front().variante, (*reais_)[1].variante);
  } else {
    // The damaged file is still the best by its score: only registering it fails.
    EXPECT_EQ(achados.front().variante, reais_->front().variante);
    EXPECT_EQ(achados.front().nota, reais_->front().nota);
  }

  const auto variante = variante_da_cpu();
  ASSERT_TRUE(variante) << variante.error();
  EXPECT_EQ(*variante, (*reais_)[1].variante);
}

// A consultation recorded with the plug-in that took the damaged one's place:
// the speech becomes a segment of the transcript.
TEST_F(PLUGIN_DA_CPU, AGravacaoTranscreve) {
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
