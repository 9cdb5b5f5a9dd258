/*
 * Plays WAV files through the capture interface. Opening a source reads and converts the whole
 * file at once, so later reads only hand out frames from memory and start no thread.
 * FonteDeArquivo paces those frames against the moment it was opened, or gives them as fast as
 * they are asked for. The reader's position belongs to the reading thread; the moment of the stop
 * is shared with other threads and guarded by a mutex.
 */
#include "platform/audio/capture_file.hpp"

#include <mutex>
#include <optional>
#include <thread>

#include "platform/audio/wav_file.hpp"

namespace quorlane {

namespace {

// Keeps the rate beside the frames: after conversion the frames are at 16 kHz, while the source
// must still report the file's own rate.
struct AudioConvertido {
  std::vector<Quadro> quadros;
  std::uint32_t taxa = kTaxaDeCaptura;  // the file's own rate
};

// The file read once: its frames and its rate. The converter refuses a
// sample format that no microphone would deliver.
[[nodiscard]] Resultado<AudioConvertido> converter_arquivo(const std::filesystem::path& arquivo) {
  auto audio = ler_wav(arquivo);
  // A read error gets the microphone prefix here; a converter error is passed on as it comes.
  if (!audio) return falha(std::string(kErroAoLerMicrofone) + audio.error());
  auto conversor = ConversorDeEntrada::criar(audio->formato, audio->taxa, audio->canais);
  if (!conversor) return falha(conversor.error());
  AudioConvertido c;
  c.taxa = audio->taxa;
  conversor->converter(audio->dados, c.quadros);
  conversor->terminar(c.quadros);
  return c;
}

}  // namespace

Resultado<std::vector<Quadro>> quadros_do_arquivo(const std::filesystem::path& arquivo) {
  AudioConvertido c;
  QL_TENTAR(c, converter_arquivo(arquivo));
  // A member of a local is not moved implicitly on return: without the move every frame would be
  // copied.
  return std::move(c.quadros);
}

namespace {

// Frame i is due 20 ms × (i + 1) after the source opened (real time), or at
// once; nothing runs in the background. A stop (from any thread) keeps the
// frames due by its moment: what a device had captured before it.
class FonteDeArquivo final : public FonteDeAudio {
 public:
  // The clock starts here, after the file was read and converted, so a slow read does not make the
  // first frames overdue.
  FonteDeArquivo(std::vector<Quadro> quadros, std::uint32_t taxa, ArquivosDeAudio::Ritmo ritmo, bool fechar_no_fim)
      : quadros_(std::move(quadros)), taxa_(taxa), ritmo_(ritmo), fechar_no_fim_(fechar_no_fim),
        inicio_(std::chrono::steady_clock::now()) {}

  // Looks at the stop first, then at the end of the file, then at the clock. With a stop at 70 ms,
  // frames 0, 1 and 2 (due at 20, 40 and 60 ms) still go out, and frame 3 (80 ms) does not: the
  // answer is `fechado`.
  Leitura ler_ate(std::chrono::steady_clock::time_point ate) override {
    const bool tempo_real = ritmo_ == ArquivosDeAudio::Ritmo::tempo_real;
    while (true) {
      if (const auto parada = parada_em()) {
        // After a stop the frames already due go out without waiting. At the fastest pace no frame
        // has a due moment, so the stream closes at once.
        if (proximo_ < quadros_.size() && tempo_real && devido(proximo_) <= *parada) return entregar();
        return {Leitura::Tipo::fechado, {}};
      }
      if (proximo_ >= quadros_.size()) {
        if (fechar_no_fim_) return {Leitura::Tipo::fechado, {}};
        // An open stream without frames uses up the reader's whole wait, as a silent device would,
        // so a polling reader does not spin.
        std::this_thread::sleep_until(ate);
        return {Leitura::Tipo::nada, {}};
      }
      if (!tempo_real) return entregar();
      const auto quando = devido(proximo_);
      if (quando > ate) {
        std::this_thread::sleep_until(ate);
        return {Leitura::Tipo::nada, {}};
      }
      // Ends by `ate` at the latest, since `quando` is not after it. A stop does not cut this
      // sleep short, hence the second look at it.
      std::this_thread::sleep_until(quando);
      // A stop while waiting for this frame decides again.
      if (const auto parada = parada_em(); !parada || quando <= *parada) return entregar();
    }
  }

  std::vector<Aviso> avisos() override { return {}; }
  void parar() override {
    std::lock_guard t(m_);
    // The first stop counts: a repeated call must not move the moment forward, or more frames
    // would become due.
    if (!parada_em_) parada_em_ = std::chrono::steady_clock::now();
  }
  std::uint32_t taxa_do_dispositivo() const override { return taxa_; }

 private:
  // Computed from the start and not from the previous frame, so late reads add no drift: frame 0
  // is due at 20 ms, frame 49 at 1000 ms.
  std::chrono::steady_clock::time_point devido(std::size_t i) const {
    return inicio_ + std::chrono::milliseconds(20) * static_cast<long>(i + 1);
  }
  std::optional<std::chrono::steady_clock::time_point> parada_em() {
    std::lock_guard t(m_);
    return parada_em_;
  }
  // The caller has checked that `proximo_` is in range.
  Leitura entregar() { return {Leitura::Tipo::quadro, quadros_[proximo_++]}; }

  std::vector<Quadro> quadros_;
  std::uint32_t taxa_;
  ArquivosDeAudio::Ritmo ritmo_;
  bool fechar_no_fim_;
  std::chrono::steady_clock::time_point inicio_;
  std::size_t proximo_ = 0;  // the reader's alone
  std::mutex m_;
  std::optional<std::chrono::steady_clock::time_point> parada_em_;
};

class PlataformaDeArquivos final : public PlataformaDeAudio {
 public:
  explicit PlataformaDeArquivos(ArquivosDeAudio a) : a_(std::move(a)) {}

  // The file is converted again for each opening, so every source has its own frames, position and
  // clock.
  [[nodiscard]] Resultado<std::unique_ptr<FonteDeAudio>> abrir_microfone() override {
    if (!a_.microfone) return falha(std::string(kNenhumMicrofone));
    AudioConvertido microfone;
    QL_TENTAR(microfone, converter_arquivo(*a_.microfone));
    return std::unique_ptr<FonteDeAudio>(std::make_unique<FonteDeArquivo>(
        std::move(microfone.quadros), microfone.taxa, a_.ritmo, a_.fechar_no_fim));
  }

  Resultado<std::unique_ptr<FonteDeAudio>> abrir_audio_do_computador(AudioDoComputador tipo) override {
    if (!a_.computador) return falha(std::string(kErroDoAudioDoComputador) + "não há arquivo do áudio do computador");
    auto computador = converter_arquivo(*a_.computador);
    if (!computador) return falha(std::string(kErroDoAudioDoComputador) + computador.error());
    std::vector<Quadro> quadros = std::move(computador->quadros);
    if (tipo == AudioDoComputador::misturado) {
      if (!a_.microfone) return falha(std::string(kErroDoAudioDoComputador) + std::string(kNenhumMicrofone));
      auto microfone = quadros_do_arquivo(*a_.microfone);
      if (!microfone) return falha(std::string(kErroDoAudioDoComputador) + microfone.error());
      // Frame by frame, as the capture mixes them; the longer file goes on alone.
      std::vector<Quadro> mistura = std::move(*microfone);
      // Without the silent padding the sum below would write past the end. A microphone of 3
      // frames and a computer file of 5 give 5 frames, the last 2 with the computer alone; with 5
      // and 3, the last 2 keep the microphone alone.
      if (mistura.size() < quadros.size()) mistura.resize(quadros.size(), Quadro(kAmostrasPorQuadro, 0.0f));
      for (std::size_t i = 0; i < quadros.size(); ++i)
        for (std::size_t k = 0; k < kAmostrasPorQuadro; ++k) mistura[i][k] += quadros[i][k];
      quadros = std::move(mistura);
    }
    // A mix also reports the rate of the computer's file, not the microphone's.
    return std::unique_ptr<FonteDeAudio>(std::make_unique<FonteDeArquivo>(
        std::move(quadros), computador->taxa, a_.ritmo, a_.fechar_no_fim));
  }

 private:
  ArquivosDeAudio a_;
};

}  // namespace

std::unique_ptr<PlataformaDeAudio> plataforma_de_arquivos(ArquivosDeAudio arquivos) {
  return std::make_unique<PlataformaDeArquivos>(std::move(arquivos));
}

}  // namespace quorlane
