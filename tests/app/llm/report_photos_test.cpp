// Report photos through the real decoder and encoder, on images made here.
#include "app/llm/report_photos.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/support/test_images.hpp"

namespace quorlane {
namespace {

using teste::abrir_jpeg;
using teste::bytes_da_imagem;
using teste::imagem_de_cor;

// The pixel at (x, y) of a prepared JPEG, checked against a colour within the
// JPEG's loss.
void conferir_cor(const vips::VImage& jpeg, const std::vector<double>& cor,
                  const std::string& caso) {
  // The sample is the centre pixel, (20, 15) in a 40 × 30 image. The images here are of one flat
  // colour, so one point speaks for the whole.
  const std::vector<double> lido = jpeg.getpoint(jpeg.width() / 2, jpeg.height() / 2);
  // The bands are counted before they are indexed. A failed ASSERT leaves this helper alone, and
  // the calling test goes on.
  ASSERT_EQ(lido.size(), 3u) << caso;
  // Six levels either way leave room for JPEG rounding, yet are far too few to hide swapped bands
  // or a blended alpha.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(lido[i], cor[i], 6) << caso << " band " << i;
}

// Whatever goes in, the result must be the same kind of image: three bands of 8 bits at the
// original size.
TEST(PrepararFoto, FormatosViramJpegRgbSemAlfa) {
  const std::vector<double> vermelho = {200, 30, 40};
  // Grey has to be repeated over the three bands, so 90 becomes 90, 90, 90. The 16-bit case
  // multiplies by 257 because 255 × 257 = 65535: 200 is stored as 51400 and must come back as 200.
  // The WebP is lossless, so the loss measured is that of the output JPEG.
  const struct {
    std::string caso;
    std::string bytes;
    std::vector<double> esperado;
  } casos[] = {
      {"jpeg", bytes_da_imagem(imagem_de_cor(40, 30, vermelho), ".jpg"), vermelho},
      {"png", bytes_da_imagem(imagem_de_cor(40, 30, vermelho), ".png"), vermelho},
      // Transparent pixels keep their colour: the alpha is dropped, not blended.
      {"png transparente", bytes_da_imagem(imagem_de_cor(40, 30, {200, 30, 40, 0}), ".png"),
       vermelho},
      {"png cinza", bytes_da_imagem(imagem_de_cor(40, 30, {90}), ".png"), {90, 90, 90}},
      {"png cinza com alfa",
       bytes_da_imagem(imagem_de_cor(40, 30, {90, 10}), ".png"),
       {90, 90, 90}},
      {"png de 16 bits",
       bytes_da_imagem(
           imagem_de_cor(40, 30, {200 * 257.0, 30 * 257.0, 40 * 257.0}, VIPS_FORMAT_USHORT)
               .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)),
           ".png"),
       vermelho},
      {"gif", bytes_da_imagem(imagem_de_cor(40, 30, {255, 0, 0}), ".gif"), {255, 0, 0}},
      {"bmp", bytes_da_imagem(imagem_de_cor(40, 30, vermelho), ".bmp"), vermelho},
      {"tiff", bytes_da_imagem(imagem_de_cor(40, 30, vermelho), ".tif"), vermelho},
      {"webp",
       bytes_da_imagem(imagem_de_cor(40, 30, vermelho), ".webp",
                       vips::VImage::option()->set("lossless", true)),
       vermelho},
  };
  // The case name travels with each check, since a failure inside the loop would not otherwise
  // tell which format broke.
  for (const auto& c : casos) {
    auto r = preparar_foto(c.bytes);
    ASSERT_TRUE(r) << c.caso << ": " << r.error();
    const auto jpeg = abrir_jpeg(*r);
    EXPECT_EQ(jpeg.width(), 40) << c.caso;
    EXPECT_EQ(jpeg.height(), 30) << c.caso;
    EXPECT_EQ(jpeg.bands(), 3) << c.caso;
    EXPECT_EQ(jpeg.format(), VIPS_FORMAT_UCHAR) << c.caso;
    conferir_cor(jpeg, c.esperado, c.caso);
  }
}

TEST(PrepararFoto, ReduzAteDoisMilPixelsNoLadoMaior) {
  // The longer side drops to 2000 and the other follows in proportion, rounded: 3000 × 2000 / 4001
  // = 1499.6 gives 1500. A side of exactly 2000 is left alone, and 5000 × 1 would shrink to 0.4
  // pixel in height but must stay at 1.
  const struct {
    int largura, altura, nova_largura, nova_altura;
  } casos[] = {
      {4000, 3000, 2000, 1500},
      {3000, 4001, 1500, 2000},
      {2000, 1000, 2000, 1000},
      {5000, 1, 2000, 1},
  };
  for (const auto& c : casos) {
    auto r =
        preparar_foto(bytes_da_imagem(imagem_de_cor(c.largura, c.altura, {10, 120, 200}), ".jpg"));
    ASSERT_TRUE(r) << r.error();
    const auto jpeg = abrir_jpeg(*r);
    EXPECT_EQ(jpeg.width(), c.nova_largura) << c.largura << "x" << c.altura;
    EXPECT_EQ(jpeg.height(), c.nova_altura) << c.largura << "x" << c.altura;
    conferir_cor(jpeg, {10, 120, 200}, std::to_string(c.largura));
  }
}

// The first quantisation table of a JPEG, in the file's (zig-zag) order.
std::vector<int> primeira_tabela_de_quantizacao(const std::string& jpeg) {
  // FF DB opens a table segment. Two bytes of marker, two of length and one of precision and table
  // number put the first entry at offset 5.
  const auto dqt = jpeg.find("\xFF\xDB");
  // An empty result stands for a missing marker or a segment cut before its eighth entry, and then
  // fails the comparison in the test.
  if (dqt == std::string::npos || dqt + 5 + 8 > jpeg.size()) return {};
  std::vector<int> tabela;
  // The first eight entries are enough to tell one quality setting from another. The cast keeps
  // entries above 127 from turning negative where char is signed.
  for (std::size_t i = 0; i < 8; ++i)
    tabela.push_back(static_cast<unsigned char>(jpeg[dqt + 5 + i]));
  return tabela;
}

TEST(PrepararFoto, JpegBaselineQualidadeSetentaECincoSemMetadados) {
  // Stored 300 × 100 with an orientation tag that would turn it: it is sent as
  // stored, and the tag does not travel on.
  vips::VImage deitada = imagem_de_cor(300, 100, {50, 60, 70}).copy();
  // Orientation 6 asks viewers for a quarter turn, which would make the image 100 × 300 if it were
  // applied.
  deitada.set("orientation", 6);
  const std::string original = bytes_da_imagem(deitada, ".jpg");
  // Without this, the later check that "Exif" is gone would pass even if the source had carried no
  // metadata.
  ASSERT_NE(original.find("Exif"), std::string::npos);

  auto r = preparar_foto(original);
  ASSERT_TRUE(r) << r.error();
  const auto jpeg = abrir_jpeg(*r);
  EXPECT_EQ(jpeg.width(), 300);
  EXPECT_EQ(jpeg.height(), 100);
  EXPECT_EQ(r->find("Exif"), std::string::npos);
  // Inside compressed JPEG data an FF byte is followed by 00 or a restart marker, so a plain
  // search for these frame markers does not hit pixel data by chance.
  EXPECT_NE(r->find("\xFF\xC0"), std::string::npos);  // baseline frame
  EXPECT_EQ(r->find("\xFF\xC2"), std::string::npos);  // not progressive
  // The standard luminance table scaled by half (quality 75).
  EXPECT_EQ(primeira_tabela_de_quantizacao(*r), (std::vector<int>{8, 6, 6, 7, 6, 5, 8, 7}));
}

TEST(PrepararFoto, GifAnimadoDaOPrimeiroQuadro) {
  vips::VImage quadros = vips::VImage::arrayjoin(
      {imagem_de_cor(20, 10, {255, 0, 0}), imagem_de_cor(20, 10, {0, 0, 255})},
      vips::VImage::option()->set("across", 1));
  // The two frames are stacked into one 20 × 20 strip, and a page height of 10 makes the GIF
  // writer cut it into two. A result 20 pixels high, or a blue one, would mean the wrong frames
  // were taken.
  quadros.set("page-height", 10);
  auto r = preparar_foto(bytes_da_imagem(quadros, ".gif"));
  ASSERT_TRUE(r) << r.error();
  const auto jpeg = abrir_jpeg(*r);
  EXPECT_EQ(jpeg.width(), 20);
  EXPECT_EQ(jpeg.height(), 10);
  conferir_cor(jpeg, {255, 0, 0}, "primeiro quadro");
}

// A PNG header claiming a size, with an empty pixel stream behind it.
std::string cabecalho_de_png(std::uint32_t largura, std::uint32_t altura) {
  // PNG's CRC-32, bit by bit, lowest bit first. It covers a chunk's type and data but not its
  // length, which is why the callers pass strings that begin with the type.
  const auto crc = [](std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
    }
    return ~c;
  };
  // PNG stores its integers with the most significant byte first.
  const auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  // The explicit length of 5 keeps the zero bytes, at which a plain literal would end. Two sizes
  // of 4 bytes and these 5 make the 13 declared as the chunk's length below.
  const std::string ihdr =
      "IHDR" + be32(largura) + be32(altura) + std::string("\x08\x02\x00\x00\x00", 5);
  const std::string idat = "IDAT" + std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8);
  return std::string("\x89PNG\r\n\x1A\n", 8) + be32(13) + ihdr + be32(crc(ihdr)) + be32(8) + idat +
         be32(crc(idat)) + be32(0) + "IEND" + be32(crc("IEND"));
}

// A BMP header claiming a size (negative height: rows stored top-down).
std::string cabecalho_de_bmp(std::int32_t largura, std::int32_t altura) {
  // 14 bytes of file header and 40 of image header, with no pixel rows after them.
  std::string b(54, '\0');
  b[0] = 'B';
  b[1] = 'M';
  // BMP wants the least significant byte first. A negative height goes through the unsigned cast
  // as its two's complement, so its sign survives in the file.
  const auto le32 = [&](std::size_t em, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[em + k] = static_cast<char>(v >> (8 * k));
  };
  le32(10, 54);
  le32(14, 40);
  le32(18, static_cast<std::uint32_t>(largura));
  le32(22, static_cast<std::uint32_t>(altura));
  b[26] = 1;
  b[28] = 24;
  return b;
}

TEST(PrepararFoto, RecusasComOMotivo) {
  const std::string jpeg = bytes_da_imagem(imagem_de_cor(64, 64, {1, 2, 3}), ".jpg");
  const std::string abrir = "não consegui abrir a imagem: ";
  // Both oversized cases expect this same text, so the BMP's height of -40000 has to be reported
  // as 40000.
  const std::string grande =
      abrir + "a imagem de 40000 × 40000 pixels passa do limite de 512 MiB para abrir";
  const std::string desconhecido =
      abrir +
      "o arquivo não está em nenhum formato de imagem conhecido (JPEG, PNG, GIF, BMP, "
      "TIFF ou WebP)";
  // The reason is compared in full where preparar_foto words it alone. For damaged files it ends
  // in the decoder's own words, so the prefix is checked and something must follow it.
  const struct {
    std::string caso;
    std::string bytes;
    std::string erro;  // the whole text, or only its start (the decoder's reason follows)
    bool exato;
  } casos[] = {
      // Refused from the header: 40000 × 40000 × 3 bytes would be 4.5 GiB.
      {"png enorme", cabecalho_de_png(40000, 40000), grande, true},
      {"bmp enorme", cabecalho_de_bmp(40000, -40000), grande, true},
      {"texto", "Laudo em texto, não imagem", desconhecido, true},
      {"pdf", "%PDF-1.4 ...", desconhecido, true},
      {"vazio", "", desconhecido, true},
      {"jpeg cortado", jpeg.substr(0, jpeg.size() / 2), abrir, false},
      {"png só com a assinatura", std::string("\x89PNG\r\n\x1A\nlixo", 12), abrir, false},
  };
  for (const auto& c : casos) {
    auto r = preparar_foto(c.bytes);
    ASSERT_FALSE(r) << c.caso;
    if (c.exato)
      EXPECT_EQ(r.error(), c.erro) << c.caso;
    else
      EXPECT_TRUE(r.error().starts_with(c.erro) && r.error().size() > c.erro.size())
          << c.caso << ": " << r.error();
  }
}

}  // namespace
}  // namespace quorlane
