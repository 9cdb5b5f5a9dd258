#pragma once
// HEIC photos (the iPhone's default) are converted to JPEG by an external
// program before a report photo is read: heif-convert (libheif's tools),
// then ImageMagick (version 7's "magick", version 6's "convert"), then
// ffmpeg, the first one that works.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/llm/answers.hpp"

namespace quorlane {

struct ComandoDeConversao {
  std::string programa;
  std::vector<std::string> argumentos;  // after the program's name
};

// The converter commands for one photo, in the order they are tried.
std::vector<ComandoDeConversao> comando_de_conversao_heic(std::string_view entrada,
                                                          std::string_view saida);

// The one argument with which each converter is started to see whether this
// computer has it (any exit status counts).
inline constexpr std::string_view kArgumentoDeVersao = "-version";

// The sentence the AI settings show about HEIC photos, by the first converter
// this computer has (none: how to make the iPhone save JPEG instead).
std::string texto_da_conversao_de_foto(std::optional<std::string_view> conversor);

// The converter's target file name: "quorlane-heic-{pid}-{source name without
// its last extension}.jpg".
std::string nome_do_jpeg_temporario(long pid, const std::filesystem::path& origem);

// Why a HEIC or AVIF photo could not be read; "tentados" are the converters
// that started, in the order tried ("(tentei: …)" only when there are any).
std::string mensagem_de_foto_sem_conversor(std::string_view nome, ReportFileType tipo,
                                           const std::vector<std::string>& tentados);

}  // namespace quorlane
