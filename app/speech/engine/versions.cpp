/*
 * Reports the sherpa-onnx version; the whisper one is defined beside the recognizer.
 */
#include "app/speech/engine/versions.hpp"

#include "sherpa_onnx_c_api.h"

namespace quorlane {

std::string_view versao_do_sherpa_onnx() { return SherpaOnnxGetVersionStr(); }

}  // namespace quorlane
