#pragma once
// Report photos as the language model receives them: decoded (JPEG, PNG, GIF,
// BMP, TIFF or WebP, the first frame, as stored: no orientation tag is
// applied), reduced to at most 2000 pixels on the longer side (900 for the
// printed report) with a Lanczos-3 filter, 8-bit RGB without alpha, baseline JPEG at quality 75.

#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/llm/report_photos.hpp"

namespace quorlane {

// The photo's JPEG bytes. Errors: "não consegui abrir a imagem: {reason}"
// (unknown format, damaged, or more than 512 MiB of decoded pixels, judged
// from the header before any pixel is decoded); "não consegui preparar a
// imagem: {reason}" when the JPEG cannot be written. The printed report
// passes its own longest side.
[[nodiscard]] Resultado<std::string> preparar_foto(std::string_view bytes,
                                                   int lado_maximo = kLadoMaximoDaFoto);

}  // namespace quorlane
