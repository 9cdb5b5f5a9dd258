/*
 * Computes a voice vector from a speech segment through a sherpa-onnx extractor. Opening checks
 * the path and wraps the extractor handle, which the object owns alone and hands over when moved.
 * Each vector gets its own stream, created and destroyed within the call, so nothing is carried
 * from one segment to the next.
 */
#include "app/speech/engine/speaker_embedding.hpp"

#include <algorithm>
#include <string>
#include <system_error>

namespace quorlane {

SeparadorDeVozes& SeparadorDeVozes::operator=(SeparadorDeVozes&& o) noexcept {
  if (this != &o) {
    if (e_) SherpaOnnxDestroySpeakerEmbeddingExtractor(e_);
    e_ = std::exchange(o.e_, nullptr);
  }
  return *this;
}

SeparadorDeVozes::~SeparadorDeVozes() {
  if (e_) SherpaOnnxDestroySpeakerEmbeddingExtractor(e_);
}

std::int32_t SeparadorDeVozes::dimensao() const { return e_ ? SherpaOnnxSpeakerEmbeddingExtractorDim(e_) : 0; }

Resultado<std::vector<float>> SeparadorDeVozes::vetor_da_voz(std::span<const float> amostras) const {
  if (!e_) return falha("separador de vozes não aberto");
  const SherpaOnnxOnlineStream* fluxo = SherpaOnnxSpeakerEmbeddingExtractorCreateStream(e_);
  if (!fluxo) return falha("não consegui preparar o separador de vozes");
  // The rate is fixed at 16000: samples at another rate would be described wrongly to the library.
  SherpaOnnxOnlineStreamAcceptWaveform(fluxo, 16000, amostras.data(), static_cast<std::int32_t>(amostras.size()));
  // Marks the end of the input before readiness is asked, since no more samples will come.
  SherpaOnnxOnlineStreamInputFinished(fluxo);
  // The failure stands unless a vector replaces it, so each outcome after this point passes
  // through the stream's destruction below.
  Resultado<std::vector<float>> r = falha("trecho curto demais para reconhecer a voz");
  if (SherpaOnnxSpeakerEmbeddingExtractorIsReady(e_, fluxo)) {
    if (const float* v = SherpaOnnxSpeakerEmbeddingExtractorComputeEmbedding(e_, fluxo)) {
      // Copied out because the library's buffer is destroyed on the next line; the max keeps a
      // negative dimension from giving a reversed range.
      r = std::vector<float>(v, v + std::max<std::int32_t>(0, dimensao()));
      SherpaOnnxSpeakerEmbeddingExtractorDestroyEmbedding(v);
    }
  }
  SherpaOnnxDestroyOnlineStream(fluxo);
  return r;
}

Resultado<SeparadorDeVozes> abrir_separador_de_vozes(const std::filesystem::path& modelo) {
  std::error_code ec;
  // With `ec` a failed lookup answers false instead of throwing, and ends in the same error.
  if (!std::filesystem::is_regular_file(modelo, ec)) return falha(std::string(kErroDoSeparadorDeVozes));
  const std::string caminho = modelo.string();
  SherpaOnnxSpeakerEmbeddingExtractorConfig c{};
  c.model = caminho.c_str();
  c.num_threads = 1;
  c.debug = 0;
  c.provider = nullptr;
  const SherpaOnnxSpeakerEmbeddingExtractor* e = SherpaOnnxCreateSpeakerEmbeddingExtractor(&c);
  if (!e) return falha(std::string(kErroDoSeparadorDeVozes));
  return SeparadorDeVozes(e);
}

}  // namespace quorlane
