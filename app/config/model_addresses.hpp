#pragma once
// Where the program downloads its speech models from: one HTTPS address per
// file, each ending in the file's published name. Ours to change (a mirror,
// a new host); the names, sizes and digests in the catalogue stay bound.

#include <string_view>

namespace quorlane::config {

inline constexpr std::string_view kEnderecoDoDetectorDeFala =
    "https://github.com/k2-fsa/sherpa-onnx/releases/download/asr-models/silero_vad.onnx";
inline constexpr std::string_view kEnderecoDoSeparadorDeVozes =
    "https://github.com/k2-fsa/sherpa-onnx/releases/download/speaker-recongition-models/"
    "3dspeaker_speech_campplus_sv_zh_en_16k-common_advanced.onnx";
inline constexpr std::string_view kEnderecoDoModeloPreciso =
    "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-large-v3-turbo-q5_0.bin";
inline constexpr std::string_view kEnderecoDoModeloLeve =
    "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-small-q5_1.bin";

}  // namespace quorlane::config
