#pragma once
// Sample-rate conversion to 16 kHz with the sherpa-onnx linear resampler
// (windowed-sinc low-pass, state kept from block to block).

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/common/result.hpp"

struct SherpaOnnxLinearResampler;

namespace quorlane {

class Reamostrador {
 public:
  Reamostrador() = default;
  Reamostrador(Reamostrador&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
  Reamostrador& operator=(Reamostrador&& o) noexcept;
  Reamostrador(const Reamostrador&) = delete;
  Reamostrador& operator=(const Reamostrador&) = delete;
  ~Reamostrador();

  // The next block at the new rate; `final` flushes what the filter holds.
  std::vector<float> converter(std::span<const float> amostras, bool final = false);

 private:
  friend Resultado<Reamostrador> criar_reamostrador(std::uint32_t, std::uint32_t);
  const SherpaOnnxLinearResampler* r_ = nullptr;
};

// From `de` Hz to `para` Hz, cut-off 0.495 × the lower rate, 6 zeros.
// Fails with "não consegui converter o áudio do microfone".
[[nodiscard]] Resultado<Reamostrador> criar_reamostrador(std::uint32_t de, std::uint32_t para);

}  // namespace quorlane
