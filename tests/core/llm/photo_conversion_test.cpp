/*
 * Pins the texts, command lines and temporary file name used when a report photo arrives as HEIC
 * or AVIF. The four tests share no state and create no files: they pass plain strings in and
 * compare the results with fixed ones, so a change of wording or of converter order shows up here.
 */
#include "core/llm/photo_conversion.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

TEST(ConversaoDeFoto, ConversoresEmOrdemComVetorDeArgumentos) {
  const auto comandos = comando_de_conversao_heic("/tmp/a b.heic", "/tmp/a b.jpg");
  // Stops the test before the index checks below could read past the end of a shorter list.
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

TEST(ConversaoDeFoto, NomeDoJpegTemporario) {
  EXPECT_EQ(nome_do_jpeg_temporario(4242, "/fotos/IMG_0001.HEIC"),
            "quorlane-heic-4242-IMG_0001.jpg");
  // Just the last extension is replaced, so the inner dot of "laudo.v2" survives; a name with no
  // extension gains ".jpg".
  EXPECT_EQ(nome_do_jpeg_temporario(7, "/fotos/laudo.v2.heic"), "quorlane-heic-7-laudo.v2.jpg");
  EXPECT_EQ(nome_do_jpeg_temporario(7, "/fotos/semextensao"), "quorlane-heic-7-semextensao.jpg");
}

TEST(ConversaoDeFoto, MensagemSemConversor) {
  const std::string base =
      " está em HEIC, o formato de foto do iPhone, e este computador não tem com que abrir. No "
      "iPhone, Ajustes → "
      "Câmera → Formatos → \"Mais compatível\" faz as próximas fotos saírem em JPEG; para as que "
      "já existem, o "
      "gerenciador de pacotes tem o \"libheif-examples\" (heif-convert), o ImageMagick e o ffmpeg, "
      "que ensinam este "
      "computador a abrir o formato. Enviar a foto como JPEG também resolve.";
  EXPECT_EQ(mensagem_de_foto_sem_conversor("IMG_1.HEIC", ReportFileType::Heic, {}),
            "IMG_1.HEIC" + base);
  // With an empty name the sentence begins at the space that opens base. The programs tried are
  // added in parentheses; the call above shows that an empty list adds nothing.
  EXPECT_EQ(mensagem_de_foto_sem_conversor("", ReportFileType::Heic, {"heif-convert"}),
            base + " (tentei: heif-convert)");
  auto avif = mensagem_de_foto_sem_conversor("a.avif", ReportFileType::Avif, {"magick", "ffmpeg"});
  EXPECT_TRUE(avif.starts_with("a.avif está em AVIF, o formato")) << avif;
  EXPECT_TRUE(avif.ends_with("também resolve. (tentei: magick, ffmpeg)")) << avif;
}

}  // namespace
}  // namespace quorlane
