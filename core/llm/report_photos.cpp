/*
 * Works out the size a photo is reduced to and refuses an image too large to decode, from its
 * dimensions alone. The model's size goes through the general rule, and nothing is kept between
 * calls.
 */
#include "core/llm/report_photos.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace quorlane {

TamanhoDaFoto tamanho_para_o_modelo(TamanhoDaFoto original) {
  return tamanho_reduzido(original, kLadoMaximoDaFoto);
}

TamanhoDaFoto tamanho_reduzido(TamanhoDaFoto original, int lado_maximo) {
  if (std::max(original.largura, original.altura) <= lado_maximo) return original;
  // At a limit of 2000, 4000 × 3000 gives min(0.5, 0.67) = 0.5, so 2000 × 1500.
  const double escala = std::min(static_cast<double>(lado_maximo) / original.largura,
                                 static_cast<double>(lado_maximo) / original.altura);
  const auto lado = [&](int antes) {
    // A 10000 × 1 strip scales to 0.2, which rounds to 0; the floor of 1 keeps a side.
    return std::max(1, static_cast<int>(std::lround(antes * escala)));
  };
  return {lado(original.largura), lado(original.altura)};
}

Resultado<void> conferir_limite_de_decodificacao(std::uint64_t largura, std::uint64_t altura,
                                                 std::uint64_t bandas,
                                                 std::uint64_t bytes_por_amostra) {
  // Each factor is below 2^32 for any header a decoder accepts; dividing keeps
  // the check free of overflow all the same.
  std::uint64_t restante = kLimiteDaImagemDecodificada;
  for (const std::uint64_t fator : {largura, altura, bandas, bytes_por_amostra}) {
    // A zero factor makes the product zero, which fits, and must not reach the division.
    if (fator == 0) return {};
    restante /= fator;
  }
  if (restante > 0) return {};
  return falha("a imagem de " + std::to_string(largura) + " × " + std::to_string(altura) +
               " pixels passa do limite de 512 MiB para abrir");
}

}  // namespace quorlane
