#include "app/llm/report_photos.hpp"

#include <vips/vips8>

#include <cstdint>
#include <cstring>
#include <mutex>

#include "core/common/little_endian.hpp"
#include "core/common/text.hpp"
#include "core/llm/answers.hpp"
#include "core/llm/report_photos.hpp"

namespace quorlane {

namespace {

using vips::VImage;

constexpr std::string_view kAbrir = "não consegui abrir a imagem: ";
constexpr std::string_view kPreparar = "não consegui preparar a imagem: ";

Resultado<void> iniciar_vips() {
  static std::once_flag uma_vez;
  static bool pronto = false;
  std::call_once(uma_vez, [] {
    pronto = VIPS_INIT("quorlane") == 0;
    if (!pronto) return;
    // Each photo is decoded once: a cache would only hold its memory.
    vips_cache_set_max(0);
    // A damaged photo is reported by the error text; the library's warnings
    // about it would only reach the terminal.
    g_log_set_handler(
        "VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  });
  if (pronto) return {};
  return falha("a biblioteca de imagens não iniciou");
}

// The library's error lines as one line; some decoders leave none.
std::string texto_do_erro(const vips::VError& e) {
  vips_error_clear();
  std::string texto = aparar(e.what());
  for (char& c : texto)
    if (c == '\n') c = ' ';
  return texto.empty() ? "arquivo danificado ou incompleto" : texto;
}

// Owns a blob that borrows the caller's bytes for the length of the call.
struct BlobEmprestado {
  VipsBlob* blob;
  explicit BlobEmprestado(std::string_view bytes)
      : blob(vips_blob_new(nullptr, bytes.data(), bytes.size())) {}
  ~BlobEmprestado() { vips_area_unref(reinterpret_cast<VipsArea*>(blob)); }
  BlobEmprestado(const BlobEmprestado&) = delete;
  BlobEmprestado& operator=(const BlobEmprestado&) = delete;
};

// The BMP decoder (ImageMagick's, through libvips) reads every pixel as it
// opens the file, so its size is judged from the header first.
Resultado<void> conferir_cabecalho_do_bmp(std::string_view b) {
  if (b.size() < 26) return falha("cabeçalho de BMP incompleto");
  const auto* p = reinterpret_cast<const std::byte*>(b.data());
  std::uint64_t largura = 0, altura = 0;
  if (ler_u32_le(p + 14) == 12) {  // the old OS/2 header: 16-bit sides
    largura = ler_u16_le(p + 18);
    altura = ler_u16_le(p + 20);
  } else {
    // A negative height means rows stored top-down.
    const auto lado = [](std::uint32_t v) {
      const auto s = static_cast<std::int64_t>(static_cast<std::int32_t>(v));
      return static_cast<std::uint64_t>(s < 0 ? -s : s);
    };
    largura = lado(ler_u32_le(p + 18));
    altura = lado(ler_u32_le(p + 22));
  }
  return conferir_limite_de_decodificacao(largura, altura, 4, 1);
}

VImage abrir(ReportFileType tipo, VipsBlob* blob) {
  auto opcoes = [] {
    return VImage::option()
        ->set("access", VIPS_ACCESS_SEQUENTIAL)
        ->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
  };
  switch (tipo) {
    case ReportFileType::Jpeg:
      return VImage::jpegload_buffer(blob, opcoes());
    case ReportFileType::Png:
      return VImage::pngload_buffer(blob, opcoes());
    case ReportFileType::Gif:
      return VImage::gifload_buffer(blob, opcoes());
    case ReportFileType::Tiff:
      return VImage::tiffload_buffer(blob, opcoes());
    case ReportFileType::Webp:
      return VImage::webpload_buffer(blob, opcoes());
    default:  // BMP, the one format libvips reads through ImageMagick
      return VImage::magickload_buffer(blob, opcoes());
  }
}

// 8-bit RGB: alpha dropped (not blended), grey spread over three bands,
// 16-bit and floating-point samples brought to 0–255.
VImage em_rgb_de_8_bits(VImage imagem) {
  if (imagem.has_alpha())
    imagem = imagem.extract_band(0, VImage::option()->set("n", imagem.bands() - 1));
  const VipsInterpretation i = imagem.interpretation();
  const VipsBandFormat f = imagem.format();
  if (i == VIPS_INTERPRETATION_RGB16 || i == VIPS_INTERPRETATION_GREY16 ||
      i == VIPS_INTERPRETATION_CMYK || i == VIPS_INTERPRETATION_LAB ||
      i == VIPS_INTERPRETATION_scRGB || i == VIPS_INTERPRETATION_XYZ) {
    imagem = imagem.colourspace(VIPS_INTERPRETATION_sRGB);
  } else if (f == VIPS_FORMAT_FLOAT || f == VIPS_FORMAT_DOUBLE) {
    imagem = imagem.linear(255.0, 0.0);
  } else if (f == VIPS_FORMAT_USHORT || f == VIPS_FORMAT_SHORT) {
    imagem = imagem.linear(1.0 / 257.0, 0.0);
  }
  if (imagem.format() != VIPS_FORMAT_UCHAR) imagem = imagem.cast(VIPS_FORMAT_UCHAR);
  if (imagem.bands() < 3) {
    const VImage cinza = imagem.extract_band(0);
    imagem = VImage::bandjoin({cinza, cinza, cinza});
  } else if (imagem.bands() > 3) {
    imagem = imagem.extract_band(0, VImage::option()->set("n", 3));
  }
  return imagem.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace

Resultado<std::string> preparar_foto(std::string_view bytes, int lado_maximo) {
  if (auto iniciado = iniciar_vips(); !iniciado)
    return falha(std::string(kAbrir) + iniciado.error());
  const ReportFileType tipo = detect_file_type(bytes.substr(0, 64), "");
  switch (tipo) {
    case ReportFileType::Jpeg:
    case ReportFileType::Png:
    case ReportFileType::Gif:
    case ReportFileType::Tiff:
    case ReportFileType::Webp:
      break;
    case ReportFileType::Bmp:
      if (auto ok = conferir_cabecalho_do_bmp(bytes); !ok)
        return falha(std::string(kAbrir) + ok.error());
      break;
    default:
      return falha(std::string(kAbrir) +
                   "o arquivo não está em nenhum formato de imagem conhecido (JPEG, PNG, GIF, "
                   "BMP, TIFF ou WebP)");
  }

  const BlobEmprestado blob(bytes);
  vips_error_clear();
  VImage imagem;
  try {
    imagem = abrir(tipo, blob.blob);
    // The header alone: nothing has been decoded yet.
    const auto cabe = conferir_limite_de_decodificacao(
        static_cast<std::uint64_t>(imagem.width()), static_cast<std::uint64_t>(imagem.height()),
        static_cast<std::uint64_t>(imagem.bands()), vips_format_sizeof(imagem.format()));
    if (!cabe) return falha(std::string(kAbrir) + cabe.error());
    imagem = em_rgb_de_8_bits(imagem);
    const TamanhoDaFoto antes{imagem.width(), imagem.height()};
    const TamanhoDaFoto depois = tamanho_reduzido(antes, lado_maximo);
    if (depois != antes)
      imagem = imagem.reduce(static_cast<double>(antes.largura) / depois.largura,
                             static_cast<double>(antes.altura) / depois.altura,
                             VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
    // Decoding happens here, so a damaged file is told apart from a failed encoding.
    imagem = imagem.copy_memory();
  } catch (const vips::VError& e) {
    return falha(std::string(kAbrir) + texto_do_erro(e));
  }

  try {
    VipsBlob* jpeg = imagem.jpegsave_buffer(VImage::option()
                                                ->set("Q", kQualidadeDoJpeg)
                                                ->set("strip", true)
                                                ->set("optimize_coding", false)
                                                ->set("interlace", false));
    std::size_t n = 0;
    const void* dados = vips_blob_get(jpeg, &n);
    std::string saida(static_cast<const char*>(dados), n);
    vips_area_unref(reinterpret_cast<VipsArea*>(jpeg));
    return saida;
  } catch (const vips::VError& e) {
    return falha(std::string(kPreparar) + texto_do_erro(e));
  }
}

}  // namespace quorlane
