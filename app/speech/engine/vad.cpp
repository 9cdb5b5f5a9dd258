/*
 * Cuts a stream of samples into speech segments with a sherpa-onnx detector. Samples are fed in,
 * and finished segments wait in the library's queue, where the caller reads the first one and then
 * discards it, until none is left. At the end of the audio the detector is flushed and the queue
 * emptied once more. An object without a detector takes no samples and shows an empty queue.
 */
#include "app/speech/engine/vad.hpp"

#include <algorithm>
#include <string>
#include <system_error>

namespace quorlane {

// Keeps the pointer `modelo`, so the path must outlive the creation of the detector. Durations are
// in seconds and the window in samples: 512 at 16000 Hz is 32 ms.
SherpaOnnxVadModelConfig configuracao_do_detector(const char* modelo) {
  SherpaOnnxVadModelConfig c{};
  c.silero_vad.model = modelo;
  c.silero_vad.threshold = 0.5f;
  c.silero_vad.min_silence_duration = 0.5f;
  c.silero_vad.min_speech_duration = 0.25f;
  c.silero_vad.window_size = 512;
  c.silero_vad.max_speech_duration = 15.0f;
  c.sample_rate = 16000;
  c.num_threads = 1;
  c.provider = nullptr;  // the library's default: CPU
  c.debug = 0;
  return c;
}

DetectorDeFala& DetectorDeFala::operator=(DetectorDeFala&& o) noexcept {
  if (this != &o) {
    if (d_) SherpaOnnxDestroyVoiceActivityDetector(d_);
    d_ = std::exchange(o.d_, nullptr);
  }
  return *this;
}

DetectorDeFala::~DetectorDeFala() {
  if (d_) SherpaOnnxDestroyVoiceActivityDetector(d_);
}

void DetectorDeFala::aceitar(std::span<const float> amostras) {
  if (!d_) return;
  // The library takes at most INT32_MAX samples per call.
  constexpr std::size_t kMaximo = 1 << 20;
  // Pieces follow each other without gap or overlap: 2,500,000 samples go in as 1,048,576,
  // 1,048,576 and 402,848. An empty span makes no call.
  for (std::size_t i = 0; i < amostras.size(); i += kMaximo) {
    const std::size_t n = std::min(kMaximo, amostras.size() - i);
    SherpaOnnxVoiceActivityDetectorAcceptWaveform(d_, amostras.data() + i, static_cast<std::int32_t>(n));
  }
}

// A detector that was never opened hears nothing.
bool DetectorDeFala::detectando() const { return d_ && SherpaOnnxVoiceActivityDetectorDetected(d_) != 0; }

bool DetectorDeFala::vazio() const { return !d_ || SherpaOnnxVoiceActivityDetectorEmpty(d_) != 0; }

// Copies the segment and frees the library's own, but leaves it in the queue: a second call gives
// the same one until descartar_primeiro runs.
std::optional<TrechoDeFala> DetectorDeFala::primeiro() const {
  if (vazio()) return std::nullopt;
  const SherpaOnnxSpeechSegment* s = SherpaOnnxVoiceActivityDetectorFront(d_);
  if (!s) return std::nullopt;
  TrechoDeFala t;
  t.inicio = s->start;
  if (s->samples && s->n > 0) t.amostras.assign(s->samples, s->samples + s->n);
  SherpaOnnxDestroySpeechSegment(s);
  return t;
}

// The check comes first so that the library is never asked to pop an empty queue.
void DetectorDeFala::descartar_primeiro() {
  if (!vazio()) SherpaOnnxVoiceActivityDetectorPop(d_);
}

void DetectorDeFala::esvaziar() {
  if (d_) SherpaOnnxVoiceActivityDetectorFlush(d_);
}

Resultado<DetectorDeFala> abrir_detector_de_fala(const std::filesystem::path& modelo) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(modelo, ec)) return falha(std::string(kErroDoDetectorDeFala));
  const std::string caminho = modelo.string();
  const SherpaOnnxVadModelConfig c = configuracao_do_detector(caminho.c_str());
  const SherpaOnnxVoiceActivityDetector* d = SherpaOnnxCreateVoiceActivityDetector(&c, 60.0f);
  if (!d) return falha(std::string(kErroDoDetectorDeFala));
  return DetectorDeFala(d);
}

}  // namespace quorlane
