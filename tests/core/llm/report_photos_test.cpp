#include "core/llm/report_photos.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

TEST(FotoDoLaudo, TamanhoParaOModelo) {
  const struct {
    TamanhoDaFoto antes, depois;
  } casos[] = {
      {{4000, 3000}, {2000, 1500}}, {{3000, 4001}, {1500, 2000}},  // 1499.6 rounds up
      {{2000, 1000}, {2000, 1000}},                                // at the bound: unchanged
      {{2000, 2000}, {2000, 2000}}, {{2001, 2001}, {2000, 2000}},
      {{5000, 1}, {2000, 1}},  // 0.4 would round to 0: at least 1
      {{1, 9000}, {1, 2000}},       {{3001, 1999}, {2000, 1332}},  // 1332.2
      {{4000, 1001}, {2000, 501}},                                 // 500.5 rounds away from zero
  };
  for (const auto& c : casos) {
    const auto r = tamanho_para_o_modelo(c.antes);
    EXPECT_EQ(r, c.depois) << c.antes.largura << "x" << c.antes.altura << " -> " << r.largura << "x"
                           << r.altura;
  }
}

TEST(FotoDoLaudo, LimiteDeQuinhentosEDozeMiB) {
  // 512 MiB exactly passes; a byte more does not.
  EXPECT_TRUE(conferir_limite_de_decodificacao(16384, 8192, 4, 1));
  EXPECT_TRUE(conferir_limite_de_decodificacao(8192, 8192, 4, 2));
  EXPECT_FALSE(conferir_limite_de_decodificacao(16384, 8193, 4, 1));
  const auto r = conferir_limite_de_decodificacao(40000, 40000, 3, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "a imagem de 40000 × 40000 pixels passa do limite de 512 MiB para abrir");
  // Products past 64 bits are refused, not wrapped round.
  EXPECT_FALSE(
      conferir_limite_de_decodificacao(std::uint64_t{1} << 40, std::uint64_t{1} << 40, 4, 1));
}

}  // namespace
}  // namespace quorlane
