#include "app/speech/engine/vad.hpp"

#include <gtest/gtest.h>

#include "tests/support/audio_support.hpp"

namespace quorlane {
namespace {

TEST(DetectorDeFala, Configuracao) {
  const SherpaOnnxVadModelConfig c = configuracao_do_detector("/m/silero_vad.onnx");
  EXPECT_STREQ(c.silero_vad.model, "/m/silero_vad.onnx");
  EXPECT_EQ(c.silero_vad.threshold, 0.5f);
  EXPECT_EQ(c.silero_vad.min_silence_duration, 0.5f);
  EXPECT_EQ(c.silero_vad.min_speech_duration, 0.25f);
  EXPECT_EQ(c.silero_vad.window_size, 512);
  EXPECT_EQ(c.silero_vad.max_speech_duration, 15.0f);  // the library's own default is 20 s
  EXPECT_EQ(c.sample_rate, 16000);
  EXPECT_EQ(c.num_threads, 1);
  EXPECT_EQ(c.provider, nullptr);
  EXPECT_EQ(c.debug, 0);
  EXPECT_EQ(c.ten_vad.model, nullptr);
  EXPECT_EQ(c.ten_vad.window_size, 0);
}

TEST(DetectorDeFala, ModeloAusente) {
  auto d = abrir_detector_de_fala("/nao/existe/silero_vad.onnx");
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error(), "não consegui abrir o detector de fala");
}

// A detector that was never opened (a recording without one) hears nothing
// and never reaches the library.
TEST(DetectorDeFala, NaoAbertoNaoOuveNada) {
  DetectorDeFala d;
  d.aceitar(std::vector<float>(1600, 0.5f));
  d.esvaziar();
  EXPECT_FALSE(d.detectando());
  EXPECT_TRUE(d.vazio());
  EXPECT_FALSE(d.primeiro());
  d.descartar_primeiro();
}

// Three sentences with silences between them: the detector finds each one,
// where it was put, fed in 100 ms blocks as the recording feeds it.
TEST(DetectorDeFala, AchaAsFrasesEntreSilencios) {
  const std::vector<std::string> frases = {"Bom dia, como vai a senhora?",
                                           "As pernas incham no fim da tarde.",
                                           "Vamos pedir um ultrassom."};
  std::vector<float> audio(24000, 0.0f);  // 1.5 s of silence first
  std::vector<std::pair<double, double>> esperado;
  for (const auto& f : frases) {
    auto fala = teste::fala_16k(f);
    ASSERT_TRUE(fala) << fala.error();
    esperado.emplace_back(audio.size() / 16000.0, (audio.size() + fala->size()) / 16000.0);
    audio.insert(audio.end(), fala->begin(), fala->end());
    audio.insert(audio.end(), 32000, 0.0f);  // 2 s of silence
  }

  auto d = abrir_detector_de_fala(QUORLANE_SILERO_VAD);
  ASSERT_TRUE(d) << d.error();
  std::vector<TrechoDeFala> trechos;
  auto recolher = [&] {
    while (auto t = d->primeiro()) {
      trechos.push_back(std::move(*t));
      d->descartar_primeiro();
    }
  };
  for (std::size_t i = 0; i < audio.size(); i += 1600) {
    d->aceitar(std::span<const float>(audio).subspan(i, std::min<std::size_t>(1600, audio.size() - i)));
    recolher();
  }
  d->esvaziar();
  recolher();

  ASSERT_EQ(trechos.size(), frases.size());
  for (std::size_t k = 0; k < trechos.size(); ++k) {
    const double inicio = trechos[k].inicio / 16000.0;
    const double fim = inicio + trechos[k].amostras.size() / 16000.0;
    // espeak-ng puts a little silence around its speech; the detector pads a little.
    EXPECT_NEAR(inicio, esperado[k].first, 0.4) << frases[k];
    EXPECT_NEAR(fim, esperado[k].second, 0.4) << frases[k];
  }
}

}  // namespace
}  // namespace quorlane
