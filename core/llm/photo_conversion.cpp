/*
 * Builds the converter command lines, the temporary file name and the Portuguese messages for
 * iPhone photos; it starts no program and touches no file, so running the commands in order is up
 * to the caller.
 */
#include "core/llm/photo_conversion.hpp"

namespace quorlane {

std::vector<ComandoDeConversao> comando_de_conversao_heic(std::string_view entrada,
                                                          std::string_view saida) {
  // Arguments are kept as separate strings, so a path with spaces needs no quoting here. For
  // ffmpeg, "-y" overwrites an existing target instead of asking.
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

std::string nome_do_jpeg_temporario(long pid, const std::filesystem::path& origem) {
  // Process 42 and "IMG_1.HEIC" give "quorlane-heic-42-IMG_1.jpg"; the process id keeps two
  // running instances apart.
  return "quorlane-heic-" + std::to_string(pid) + "-" + origem.filename().stem().native() + ".jpg";
}

std::string mensagem_de_foto_sem_conversor(std::string_view nome, ReportFileType tipo,
                                           const std::vector<std::string>& tentados) {
  // Any type other than Avif is worded as HEIC.
  std::string m =
      std::string(nome) + " está em " + (tipo == ReportFileType::Avif ? "AVIF" : "HEIC") +
      ", o formato de foto do iPhone, e este computador não tem com que abrir. No iPhone, "
      "Ajustes → Câmera → Formatos → \"Mais compatível\" faz as próximas fotos saírem em JPEG; "
      "para as que já existem, o gerenciador de pacotes tem o \"libheif-examples\" "
      "(heif-convert), o ImageMagick e o ffmpeg, que ensinam este computador a abrir o formato. "
      "Enviar a foto como JPEG também resolve.";
  if (tentados.empty()) return m;
  m += " (tentei: ";
  for (std::size_t i = 0; i < tentados.size(); ++i) m += (i ? ", " : "") + tentados[i];
  // With magick and ffmpeg tried, the ending reads " (tentei: magick, ffmpeg)".
  return m + ")";
}

}  // namespace quorlane
