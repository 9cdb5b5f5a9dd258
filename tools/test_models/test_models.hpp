#pragma once
// Generators of small synthetic speech models, written at test time so that
// the real speech libraries load and run in tests without any download:
//   - a tiny whisper model in the legacy ggml format that whisper.cpp reads
//     (real mel filterbank, a usable vocabulary, seeded random weights);
//   - a tiny speaker-embedding model in ONNX with the metadata sherpa-onnx
//     expects of a 3D-Speaker model.
// Their outputs are meaningless (the whisper model decodes noise into
// pseudo-words); they exercise loading, decoding and the plumbing only.
// Both are deterministic: the same options give the same bytes.

#include <cstdint>
#include <filesystem>

#include "core/common/result.hpp"

namespace quorlane {

struct OpcoesDoWhisperMinusculo {
  std::int32_t estado = 16;   // width of every layer
  std::int32_t cabecas = 2;   // attention heads
  std::int32_t camadas = 4;   // encoder and decoder layers (4 reads as "tiny")
  std::uint64_t semente = 1;  // of the random weights
  // The weight matrices in ggml's 5-bit q5_1 blocks, as the downloaded
  // models carry them, instead of 16-bit floats.
  bool q5_1 = false;
};

// The light model's shape (768 wide, 12 heads, 12 + 12 layers, q5_1: about
// 190 MB), for measuring the decoder's speed without the download.
OpcoesDoWhisperMinusculo opcoes_do_modelo_leve();

[[nodiscard]] Resultado<void> gravar_modelo_whisper_minusculo(const std::filesystem::path& arquivo,
                                                const OpcoesDoWhisperMinusculo& opcoes = {});

// 80-band fbank frames in, a 192-value embedding out: the per-band spread of
// the frames projected by a fixed seeded matrix, so that different voices
// give different embeddings.
[[nodiscard]] Resultado<void> gravar_modelo_de_falante_minusculo(const std::filesystem::path& arquivo,
                                                   std::uint64_t semente = 7);

}  // namespace quorlane
