#pragma once
// The file-fed audio platform: the microphone and the computer's audio are
// WAV files, converted exactly as a device's deliveries are (mono, 16 kHz,
// 20 ms frames). For the recording's tests, with no sound system involved.

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/audio/capture.hpp"

namespace quorlane {

struct ArquivosDeAudio {
  std::optional<std::filesystem::path> microfone;   // none: there is no microphone
  std::optional<std::filesystem::path> computador;  // none: the computer's audio cannot be heard
  enum class Ritmo : std::uint8_t {
    tempo_real,    // one frame every 20 ms, as a device delivers them
    o_mais_rapido  // every frame as soon as it is asked for
  } ritmo = Ritmo::tempo_real;
  // After the last frame: the stream ends (as a microphone that was
  // unplugged), or stays open delivering nothing until it is released.
  bool fechar_no_fim = true;
};

std::unique_ptr<PlataformaDeAudio> plataforma_de_arquivos(ArquivosDeAudio arquivos);

// Every frame of a WAV file as the capture delivers it; the error is the
// capture's text for the microphone.
[[nodiscard]] Resultado<std::vector<Quadro>> quadros_do_arquivo(const std::filesystem::path& arquivo);

}  // namespace quorlane
