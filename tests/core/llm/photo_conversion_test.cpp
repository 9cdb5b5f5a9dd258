#include "core/llm/photo_conversion.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

TEST(ConversaoDeFoto, ConversoresEmOrdemComVetorDeArgumentos) {
  const auto comandos = comando_de_conversao_heic("/tmp/a b.heic", "/tmp/a b.jpg");
  ASSERT_EQ(comandos.size(), 4u);
  EXPECT_EQ(comandos[0].programa, "heif-convert");
  EXPECT_EQ(comandos[1].programa, "magick");
  EXPECT_EQ(comandos[2].programa, "convert");
  EXPECT_EQ(comandos[3].programa, "ffmpeg");
  // A path with spaces stays one argument.
  EXPECT_EQ(comandos[3].argumentos,
            (std::vector<std::string>{"-y", "-i", "/tmp/a b.heic", "/tmp/a b.jpg"}));
}

TEST(ConversaoDeFoto, Textos) {
  EXPECT_EQ(texto_da_conversao_de_foto(std::nullopt),
            "Foto HEIC do iPhone: este computador não tem com que converter. No iPhone, Ajustes → "
            "Câmera → Formatos → \"Mais compatível\" faz as fotos saírem em JPEG.");
  EXPECT_EQ(
      texto_da_conversao_de_foto("heif-convert"),
      "Foto HEIC do iPhone: convertida pelo heif-convert, que está instalado neste computador.");
}

}  // namespace
}  // namespace quorlane
