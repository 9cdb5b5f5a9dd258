/*
 * Wraps the sherpa-onnx linear resampler in a movable owner. criar_reamostrador makes the handle,
 * converter feeds it block by block, and the destructor releases it.
 */
#include "platform/audio/resampler.hpp"

#include <algorithm>

#include "sherpa_onnx_c_api.h"

namespace quorlane {

// Frees its own handle before taking the other's; the self check keeps an assignment to itself
// from destroying the handle in use.
Reamostrador& Reamostrador::operator=(Reamostrador&& o) noexcept {
  if (this != &o) {
    if (r_) SherpaOnnxDestroyLinearResampler(r_);
    r_ = std::exchange(o.r_, nullptr);
  }
  return *this;
}

Reamostrador::~Reamostrador() {
  if (r_) SherpaOnnxDestroyLinearResampler(r_);
}

std::vector<float> Reamostrador::converter(std::span<const float> amostras, bool final) {
  std::vector<float> saida;
  // A default-built or moved-from object gives no samples.
  if (!r_) return saida;
  const SherpaOnnxResampleOut* r = SherpaOnnxLinearResamplerResample(
      r_, amostras.data(), static_cast<std::int32_t>(amostras.size()), final ? 1 : 0);
  if (r) {
    // Copied out because the library's result is freed next.
    if (r->samples && r->n > 0) saida.assign(r->samples, r->samples + r->n);
    SherpaOnnxLinearResamplerResampleFree(r);
  }
  return saida;
}

Resultado<Reamostrador> criar_reamostrador(std::uint32_t de, std::uint32_t para) {
  // The upper limit also keeps the casts to signed 32 bits in range.
  if (de == 0 || para == 0 || de > 1'000'000 || para > 1'000'000)
    return falha("não consegui converter o áudio do microfone");
  // From 48000 to 16000 Hz the cut-off is 7920 Hz, just under the 8000 Hz that the lower rate can
  // carry.
  const float corte = 0.495f * static_cast<float>(std::min(de, para));
  Reamostrador r;
  r.r_ = SherpaOnnxCreateLinearResampler(static_cast<std::int32_t>(de), static_cast<std::int32_t>(para), corte, 6);
  if (!r.r_) return falha("não consegui converter o áudio do microfone");
  return r;
}

}  // namespace quorlane
