#pragma once
// Voice-activity detection with sherpa-onnx and a silero VAD model: 16 kHz
// mono samples in, finished speech segments out, in order.
//
// The library ends the whole process on a file that is not a silero model,
// so the model file must have been checked (its digest) before it gets here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/common/result.hpp"
#include "sherpa_onnx_c_api.h"

namespace quorlane {

inline constexpr std::string_view kErroDoDetectorDeFala = "não consegui abrir o detector de fala";

// Threshold 0.5, silence 0.5 s, speech at least 0.25 s and at most 15 s,
// window 512 samples, 16 kHz, one thread, no debug output; everything else 0.
SherpaOnnxVadModelConfig configuracao_do_detector(const char* modelo);

struct TrechoDeFala {
  std::int32_t inicio = 0;  // first sample, counted from the first sample fed
  std::vector<float> amostras;
};

class DetectorDeFala {
 public:
  DetectorDeFala() = default;
  explicit DetectorDeFala(const SherpaOnnxVoiceActivityDetector* d) : d_(d) {}
  DetectorDeFala(DetectorDeFala&& o) noexcept : d_(std::exchange(o.d_, nullptr)) {}
  DetectorDeFala& operator=(DetectorDeFala&& o) noexcept;
  DetectorDeFala(const DetectorDeFala&) = delete;
  DetectorDeFala& operator=(const DetectorDeFala&) = delete;
  ~DetectorDeFala();

  void aceitar(std::span<const float> amostras);
  bool detectando() const;  // speech is going on right now
  bool vazio() const;       // no finished segment waiting
  std::optional<TrechoDeFala> primeiro() const;
  void descartar_primeiro();
  void esvaziar();  // ends the segment in progress (end of the audio)

 private:
  const SherpaOnnxVoiceActivityDetector* d_ = nullptr;
};

// Buffer of 60 s. Fails with kErroDoDetectorDeFala.
[[nodiscard]] Resultado<DetectorDeFala> abrir_detector_de_fala(const std::filesystem::path& modelo);

}  // namespace quorlane
