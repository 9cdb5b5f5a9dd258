#pragma once
// HEIC and AVIF photos through the external converters: which one this
// computer has, and the conversion of one photo to JPEG. Every converter runs
// with an argument vector, in a private temporary folder, and is killed with
// what it started when it outlives its time.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/common/result.hpp"
#include "core/llm/answers.hpp"

namespace quorlane {

// A converter that starts but does not end is stopped after this long (it
// still counts as present).
inline constexpr std::chrono::seconds kEsperaPeloConversor{10};

// The first converter program, in the order of comando_de_conversao_heic,
// that this computer can start; none when none can be. All are tried.
std::optional<std::string> conversor_de_foto_disponivel();

// How long one conversion may take before its converter is killed and the
// next one tried: a hung converter must not hold the report reading forever.
inline constexpr std::chrono::seconds kTempoDaConversao{60};

// The JPEG bytes of a HEIC or AVIF photo (`tipo` as detect_file_type named
// it), from the first converter that ends with status 0 and leaves a
// non-empty file. The error names the converters that started
// (mensagem_de_foto_sem_conversor).
[[nodiscard]] Resultado<std::string> converter_foto_heic(
    const std::filesystem::path& origem, ReportFileType tipo,
    std::chrono::milliseconds limite = kTempoDaConversao);

}  // namespace quorlane
