#pragma once
// Versions of the speech libraries built into the program.

#include <string_view>

namespace quorlane {

std::string_view versao_do_whisper();
std::string_view versao_do_sherpa_onnx();

}  // namespace quorlane
