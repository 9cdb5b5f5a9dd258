#pragma once
// Sample formats and the conversion of captured audio into what the
// recording works with: 16 kHz mono float frames of 20 ms.
//
//   device delivery (interleaved, device format and rate)
//     -> mono float block (every frame's samples summed in order, / channels)
//     -> 16 kHz (linear resampler, state kept between deliveries)
//     -> 20 ms frames of 320 samples

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "platform/audio/resampler.hpp"

namespace quorlane {

inline constexpr std::uint32_t kTaxaDeCaptura = 16000;
inline constexpr std::size_t kAmostrasPorQuadro = 320;  // 20 ms at 16 kHz

using Quadro = std::vector<float>;

enum class FormatoDeAmostra : std::uint8_t { i8, i16, i24, i32, i64, u8, u16, u32, u64, f32, f64 };

// "i8", "i16", ..., "f64".
std::string_view nome_curto(FormatoDeAmostra f);

// Only 16- and 32-bit signed integers and 32-bit floats are taken from a
// microphone; any other: "formato de áudio do microfone não suportado: " + name.
[[nodiscard]] Resultado<void> aceitar_formato_do_microfone(FormatoDeAmostra f);

// One delivery of interleaved samples to one mono block of ceil(n / c)
// samples: each frame of c samples summed in order and divided by c (a short
// last frame too). i16 is scaled by 2^-15, i32 by 2^-31; nothing is clamped.
// A channel count of 0 counts as 1.
std::vector<float> para_mono(std::span<const std::int16_t> intercaladas, std::uint32_t canais);
std::vector<float> para_mono(std::span<const std::int32_t> intercaladas, std::uint32_t canais);
std::vector<float> para_mono(std::span<const float> intercaladas, std::uint32_t canais);

// Turns raw deliveries of one stream into 16 kHz frames of 20 ms.
class ConversorDeEntrada {
 public:
  // Format must be i16, i32 or f32 (native byte order).
  [[nodiscard]] static Resultado<ConversorDeEntrada> criar(FormatoDeAmostra formato, std::uint32_t taxa, std::uint32_t canais);

  // Appends the finished frames of this delivery to `saida`; a trailing part
  // of a frame waits for the next delivery.
  void converter(std::span<const std::byte> bytes, std::vector<Quadro>& saida);
  void converter_mono(std::span<const float> mono, std::vector<Quadro>& saida);
  // End of the stream: what the resampler holds, and a last partial frame
  // padded with silence.
  void terminar(std::vector<Quadro>& saida);

  std::uint32_t taxa() const { return taxa_; }
  std::uint32_t canais() const { return canais_; }
  std::size_t bytes_por_amostra() const;

 private:
  ConversorDeEntrada() = default;
  void enquadrar(std::span<const float> a16k, std::vector<Quadro>& saida);

  FormatoDeAmostra formato_ = FormatoDeAmostra::f32;
  std::uint32_t taxa_ = kTaxaDeCaptura;
  std::uint32_t canais_ = 1;
  bool reamostrar_ = false;
  Reamostrador reamostrador_;
  std::vector<std::byte> resto_de_bytes_;  // an incomplete sample of the last delivery
  Quadro em_andamento_;
};

}  // namespace quorlane
