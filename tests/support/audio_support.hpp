#pragma once
// Test support for the speech and audio tests: speech made with espeak-ng,
// running a program with an argument vector, WAV files.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/common/result.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane::teste {

// Runs a program (looked up on PATH) with these arguments and waits; the
// exit status, or -1 when it could not run.
int executar(const std::vector<std::string>& argumentos);
// The same, and what it wrote to standard output; none when it could not run
// or did not exit with 0.
std::optional<std::string> saida_de(const std::vector<std::string>& argumentos);

// Speech of espeak-ng: a WAV file (22,050 Hz mono, 16-bit), and the same as
// 16 kHz mono samples.
Resultado<void> falar(const std::string& texto, const std::filesystem::path& wav, const std::string& voz = "pt-br");
Resultado<std::vector<float>> fala_16k(const std::string& texto, const std::string& voz = "pt-br");

// Root mean square of the samples (0 for none).
double nivel(const std::vector<float>& amostras);

// Writes 16 kHz mono 16-bit samples as a WAV file.
void gravar_wav_16k(const std::filesystem::path& wav, const std::vector<float>& amostras);

}  // namespace quorlane::teste
