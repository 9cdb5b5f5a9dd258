#pragma once
// The rules a report photo follows before it goes to the language model: its
// size (at most 2000 pixels on the longer side) and the most memory its
// decoded pixels may take. The decoding itself lives in app/llm/report_photos.

#include <cstdint>

#include "core/common/result.hpp"

namespace quorlane {

inline constexpr int kLadoMaximoDaFoto = 2000;
inline constexpr std::uint64_t kLimiteDaImagemDecodificada = std::uint64_t{512} << 20;  // 512 MiB
inline constexpr int kQualidadeDoJpeg = 75;

struct TamanhoDaFoto {
  int largura = 0;
  int altura = 0;
  friend bool operator==(const TamanhoDaFoto&, const TamanhoDaFoto&) = default;
};

// The size a photo is sent at: unchanged up to 2000 pixels on its longer side;
// above, scaled by the smaller of 2000 ÷ width and 2000 ÷ height, each side
// rounded to the nearest integer and at least 1.
TamanhoDaFoto tamanho_para_o_modelo(TamanhoDaFoto original);

// The same rule for another longest side (the printed report's 900 pixels).
TamanhoDaFoto tamanho_reduzido(TamanhoDaFoto original, int lado_maximo);

// Refuses, from the header alone, an image whose decoded pixels would take
// more than 512 MiB (width × height × bands × bytes per sample).
[[nodiscard]] Resultado<void> conferir_limite_de_decodificacao(std::uint64_t largura,
                                                               std::uint64_t altura,
                                                               std::uint64_t bandas,
                                                               std::uint64_t bytes_por_amostra);

}  // namespace quorlane
