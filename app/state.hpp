#pragma once
// The three managed state objects: created empty at start-up, never replaced,
// every part behind its own lock. What they hold is used by the measures
// index (ErroDoBanco), the recording worker and the speech models
// (Transcricao) and the live structured note (Estruturado).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/locked.hpp"
#include "core/speech/speakers.hpp"
#include "core/speech/transcript.hpp"
#include "platform/audio/capture.hpp"

namespace quorlane {

inline constexpr std::string_view kEstadoDaGravacaoTravado = "estado da gravação travado";
inline constexpr std::string_view kConversaTravada = "conversa travada";
inline constexpr std::string_view kModeloTravado = "modelo travado";
inline constexpr std::string_view kProntuarioEstruturadoTravado = "prontuário estruturado travado";

// --- Database error ----------------------------------------------------------

// The message of the last failed mirror into the measures index, or none.
struct ErroDoBanco {
  Travado<std::optional<std::string>> texto;
};

// --- Transcription -------------------------------------------------------------

struct Conversa {
  SpeakerSet falantes_do_microfone;
  SpeakerSet falantes_do_computador;
  std::vector<Segment> trechos;
  std::vector<std::string> nomes;
  std::uint64_t milissegundos_gravados = 0;
};

enum class ModeloDeFala : std::uint8_t { leve, preciso };

// The loaded speech-recognition model (app/speech/engine/recognizer.hpp).
struct ModeloCarregado;

struct CacheDoModeloDeFala {
  std::optional<ModeloDeFala> modelo_escolhido;
  std::shared_ptr<ModeloCarregado> modelo;
};

// The captures of a running recording, reachable from the stop: the worker
// may be decoding for many seconds when "Parar" comes, and nothing heard
// after it may reach the recording file or the transcript. A stopped capture
// still hands out what it captured before.
class CapturasDaGravacao {
 public:
  // Stopped at once when the stop came first.
  void incluir(FonteDeAudio& fonte) {
    std::lock_guard t(m_);
    if (paradas_) fonte.parar();
    fontes_.push_back(&fonte);
  }
  // Every capture included, now and later.
  void parar() {
    std::lock_guard t(m_);
    paradas_ = true;
    for (FonteDeAudio* f : fontes_) f->parar();
  }
  // The worker, before it releases them.
  void esquecer() {
    std::lock_guard t(m_);
    fontes_.clear();
  }

 private:
  std::mutex m_;
  std::vector<FonteDeAudio*> fontes_;
  bool paradas_ = false;
};

// Shared by the recording commands and the worker thread "transcricao".
struct ControleDaGravacao {
  std::atomic<std::uint64_t> perguntar_apos_segundos{3600};
  Travado<std::optional<std::chrono::steady_clock::time_point>> perguntado_em;
  std::atomic<bool> parar{false};
  std::atomic<bool> terminou{false};
  // The thread ended by a fault rather than in order (set before terminou).
  std::atomic<bool> falhou{false};
  CapturasDaGravacao capturas;
};

struct SessaoDeGravacao {
  std::shared_ptr<ControleDaGravacao> controle;
  std::thread tarefa;
};

// Counts the detached threads that preload the speech model, so that the
// application can wait for them before it goes away.
class ThreadsSoltas {
 public:
  void comecou() {
    std::lock_guard t(m_);
    ++ativas_;
  }
  void terminou() {
    std::lock_guard t(m_);
    if (--ativas_ == 0) cv_.notify_all();
  }
  void esperar() {
    std::unique_lock t(m_);
    cv_.wait(t, [this] { return ativas_ == 0; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int ativas_ = 0;
};

// What the recording worker uses besides the audio platform: the clock and
// the openers of its engines (app/speech/recording.hpp). None: the real ones.
struct AmbienteDaGravacao;

struct Transcricao {
  std::shared_ptr<Travado<CacheDoModeloDeFala>> cache_do_modelo =
      std::make_shared<Travado<CacheDoModeloDeFala>>();
  std::shared_ptr<Travado<Conversa>> conversa = std::make_shared<Travado<Conversa>>();
  Travado<std::optional<SessaoDeGravacao>> sessao;
  std::shared_ptr<ThreadsSoltas> preparos = std::make_shared<ThreadsSoltas>();
  // Set by tests before the first recording starts.
  std::shared_ptr<const AmbienteDaGravacao> ambiente;
};

// --- Structured note -------------------------------------------------------------

// The live structured chart note of the consultation in progress; defined by
// the structured-note module.
struct SessaoEstruturada;

// How the live structuring reads the time and starts its requests. Empty: the
// monotonic clock and the application's task pool. Tests set both before the
// first note starts (a fake clock, and the request run at once on the
// calling thread).
struct AmbienteDoEstruturado {
  std::function<std::chrono::steady_clock::time_point()> agora;
  std::function<void(std::move_only_function<void()>)> lancar;
};

struct Estruturado {
  Travado<std::shared_ptr<SessaoEstruturada>> sessao;
  AmbienteDoEstruturado ambiente;
  // Each note gets the next number, so that an answer asked for an earlier
  // note is never applied to a later one.
  std::atomic<std::uint64_t> ultima_geracao{0};
};

}  // namespace quorlane
