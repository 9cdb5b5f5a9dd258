#include "core/llm/photo_conversion.hpp"

namespace quorlane {

std::vector<ComandoDeConversao> comando_de_conversao_heic(std::string_view entrada,
                                                          std::string_view saida) {
  const std::string e(entrada), s(saida);
  return {
      {"heif-convert", {e, s}},
      {"magick", {e, s}},
      {"convert", {e, s}},
      {"ffmpeg", {"-y", "-i", e, s}},
  };
}

std::string texto_da_conversao_de_foto(std::optional<std::string_view> conversor) {
  if (!conversor)
    return "Foto HEIC do iPhone: este computador não tem com que converter. No iPhone, Ajustes → "
           "Câmera → Formatos → \"Mais compatível\" faz as fotos saírem em JPEG.";
  return "Foto HEIC do iPhone: convertida pelo " + std::string(*conversor) +
         ", que está instalado neste computador.";
}

}  // namespace quorlane
