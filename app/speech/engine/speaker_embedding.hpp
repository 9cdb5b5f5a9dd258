#pragma once
// Speaker embeddings with sherpa-onnx (a CAM++ model of the 3D-Speaker
// family): one speech segment of 16 kHz mono samples in, one vector out.

#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

#include "core/common/result.hpp"
#include "sherpa_onnx_c_api.h"

namespace quorlane {

inline constexpr std::string_view kErroDoSeparadorDeVozes = "não consegui abrir o separador de vozes";

class SeparadorDeVozes {
 public:
  SeparadorDeVozes() = default;
  explicit SeparadorDeVozes(const SherpaOnnxSpeakerEmbeddingExtractor* e) : e_(e) {}
  SeparadorDeVozes(SeparadorDeVozes&& o) noexcept : e_(std::exchange(o.e_, nullptr)) {}
  SeparadorDeVozes& operator=(SeparadorDeVozes&& o) noexcept;
  SeparadorDeVozes(const SeparadorDeVozes&) = delete;
  SeparadorDeVozes& operator=(const SeparadorDeVozes&) = delete;
  ~SeparadorDeVozes();

  std::int32_t dimensao() const;
  // Fails when the segment is too short to give a single feature frame.
  [[nodiscard]] Resultado<std::vector<float>> vetor_da_voz(std::span<const float> amostras_16k) const;

 private:
  const SherpaOnnxSpeakerEmbeddingExtractor* e_ = nullptr;
};

// One thread and the library's defaults. Fails with kErroDoSeparadorDeVozes.
[[nodiscard]] Resultado<SeparadorDeVozes> abrir_separador_de_vozes(const std::filesystem::path& modelo);

}  // namespace quorlane
