#pragma once
// Reading a WAV file whole (RIFF/WAVE with PCM or float samples), for the
// file-fed audio source and the tests.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/common/result.hpp"
#include "platform/audio/samples.hpp"

namespace quorlane {

struct AudioDoArquivo {
  FormatoDeAmostra formato = FormatoDeAmostra::i16;
  std::uint32_t taxa = 0;
  std::uint16_t canais = 0;
  std::vector<std::byte> dados;  // interleaved samples, little-endian
};

// The error names the file and what is wrong with it.
[[nodiscard]] Resultado<AudioDoArquivo> ler_wav(const std::filesystem::path& arquivo);

// The whole file as 16 kHz mono samples, through the capture conversion
// (so the last 20 ms frame is padded with silence).
[[nodiscard]] Resultado<std::vector<float>> ler_wav_16k_mono(const std::filesystem::path& arquivo);

}  // namespace quorlane
