#pragma once
// Photos made at test time with libvips: solid colours in any format it
// writes, and the decoding of a prepared JPEG to look at its pixels.

#include <glib.h>
#include <vips/vips8>

#include <mutex>
#include <string>
#include <vector>

namespace quorlane::teste {

inline void iniciar_vips_de_teste() {
  static std::once_flag uma_vez;
  std::call_once(uma_vez, [] { VIPS_INIT("quorlane-testes"); });
}

// A width × height image of one colour; the colour's length is the bands.
inline vips::VImage imagem_de_cor(int largura, int altura, const std::vector<double>& cor,
                                  VipsBandFormat formato = VIPS_FORMAT_UCHAR) {
  iniciar_vips_de_teste();
  vips::VImage preta = vips::VImage::black(
      largura, altura, vips::VImage::option()->set("bands", static_cast<int>(cor.size())));
  return preta.linear(std::vector<double>(cor.size(), 1.0), cor).cast(formato);
}

// The image's file in the format its suffix names (".png", ".jpg", ".gif",
// ".tif", ".webp"; ".bmp" through ImageMagick).
inline std::string bytes_da_imagem(const vips::VImage& imagem, const char* sufixo,
                                   vips::VOption* opcoes = nullptr) {
  void* dados = nullptr;
  std::size_t n = 0;
  if (std::string(sufixo) == ".bmp") {
    VipsBlob* blob = imagem.magicksave_buffer(vips::VImage::option()->set("format", "bmp"));
    const void* d = vips_blob_get(blob, &n);
    std::string s(static_cast<const char*>(d), n);
    vips_area_unref(reinterpret_cast<VipsArea*>(blob));
    return s;
  }
  imagem.write_to_buffer(sufixo, &dados, &n, opcoes);
  std::string s(static_cast<const char*>(dados), n);
  g_free(dados);
  return s;
}

// A JPEG decoded to memory, to check its size, bands and pixels.
inline vips::VImage abrir_jpeg(const std::string& jpeg) {
  iniciar_vips_de_teste();
  VipsBlob* blob = vips_blob_copy(jpeg.data(), jpeg.size());
  vips::VImage imagem = vips::VImage::jpegload_buffer(blob).copy_memory();
  vips_area_unref(reinterpret_cast<VipsArea*>(blob));
  return imagem;
}

}  // namespace quorlane::teste
