#pragma once
// Audio capture, as the recording sees it: sources of 16 kHz mono float
// frames of 20 ms (320 samples), opened through a platform.
//
//   microphone          the system's default input device
//   computer audio (1)  everything the computer plays (the monitor of the
//                       default output), for teleconsultations
//   computer audio (3)  the microphone and everything the computer plays,
//                       mixed, for the recording file
//
// Implementations: PulseAudio (capture_pulse.hpp) and WAV files
// (capture_file.hpp, for tests). A source delivers from its own
// thread into a queue; the reader never makes the capture wait.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/common/result.hpp"
#include "platform/audio/samples.hpp"

namespace quorlane {

// --- Texts ----------------------------------------------------------------------------

inline constexpr std::string_view kNenhumMicrofone = "nenhum microfone encontrado — confira se há um conectado e ligado";
inline constexpr std::string_view kErroAoLerMicrofone = "não consegui ler o microfone: ";
inline constexpr std::string_view kErroAoAbrirMicrofone = "não consegui abrir o microfone: ";
inline constexpr std::string_view kErroAoLigarMicrofone = "não consegui ligar o microfone: ";
inline constexpr std::string_view kErroDoAudioDoComputador = "não consegui ouvir o áudio do computador: ";

// --- Sources --------------------------------------------------------------------------

// What a capture reports besides frames. The recording reacts to `bloqueado`
// (the system denies the computer's audio) and drops the rest.
struct Aviso {
  enum class Tipo : std::uint8_t { bloqueado, interrompido };
  Tipo tipo = Tipo::interrompido;
  std::string texto;
};

struct Leitura {
  enum class Tipo : std::uint8_t { quadro, nada, fechado };
  Tipo tipo = Tipo::nada;
  Quadro quadro;  // 320 samples when tipo is quadro
};

class FonteDeAudio {
 public:
  virtual ~FonteDeAudio() = default;  // stops the capture and releases it

  // The next frame, waiting until `ate` at most: `nada` when none came in
  // time, `fechado` once the stream has ended and every frame was read.
  virtual Leitura ler_ate(std::chrono::steady_clock::time_point ate) = 0;
  Leitura tentar_ler() { return ler_ate(std::chrono::steady_clock::now()); }

  // The notices queued since the last call, oldest first.
  virtual std::vector<Aviso> avisos() = 0;

  // Stops the capture: nothing new comes in, and the frames already captured
  // are still read, then `fechado`. The recording drains them at its end.
  // May be called from any thread, while another one reads, and again.
  virtual void parar() = 0;

  // The device's own sample rate (frames always come at 16 kHz).
  virtual std::uint32_t taxa_do_dispositivo() const = 0;
};

enum class AudioDoComputador : std::uint8_t { tudo = 1, misturado = 3 };

class PlataformaDeAudio {
 public:
  virtual ~PlataformaDeAudio() = default;
  [[nodiscard]] virtual Resultado<std::unique_ptr<FonteDeAudio>> abrir_microfone() = 0;
  [[nodiscard]] virtual Resultado<std::unique_ptr<FonteDeAudio>> abrir_audio_do_computador(AudioDoComputador tipo) = 0;
};

// --- The queue between a capture thread and its reader ------------------------------

// Unbounded: a frame stays until the reader takes it, however far behind the
// reader is (the recording decodes a segment in seconds, and what the
// captures heard meanwhile belongs in the recording file).
class FilaDeQuadros {
 public:

  void por(Quadro q);
  void avisar(Aviso a);
  void fechar();  // no more frames will come
  Leitura ler_ate(std::chrono::steady_clock::time_point ate);
  Leitura tentar_ler() { return ler_ate(std::chrono::steady_clock::now()); }
  std::vector<Aviso> avisos();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Quadro> quadros_;
  std::vector<Aviso> avisos_;
  bool fechada_ = false;
};

// Sums frame by frame the microphone and the computer's audio of a mixed
// capture. A side that runs more than `folga` frames ahead of a silent other
// side goes out alone.
class Misturador {
 public:
  explicit Misturador(std::size_t folga = 10) : folga_(folga) {}
  void do_microfone(Quadro q, std::vector<Quadro>& saida);
  void do_computador(Quadro q, std::vector<Quadro>& saida);
  // At the stop: the frames of the side that ran ahead go out alone (what
  // the other side heard at that moment never came).
  void esvaziar(std::vector<Quadro>& saida);

 private:
  void juntar(std::vector<Quadro>& saida);
  std::deque<Quadro> microfone_, computador_;
  std::size_t folga_;
};

}  // namespace quorlane
