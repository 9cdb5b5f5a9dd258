#pragma once
// From speech segments to transcript lines. The recording worker feeds two
// voice-activity detectors (the microphone, and in a teleconsultation the
// computer's audio) and calls the drain after every block; the drain takes
// the finished segments out, holds microphone segments back until the
// computer's speech around them is known, and transcribes each one: echo
// check, decoding, clean-up, corrections, speaker, then the new `Segment` in
// the conversation, the event "transcricao-trecho" and the live structured
// note's trigger.
//
// Everything here runs on the worker thread; the conversation is the only
// shared state, locked once for the speaker and once for the append.

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.hpp"
#include "app/locked.hpp"
#include "app/speech/engine/recognizer.hpp"
#include "app/speech/engine/speaker_embedding.hpp"
#include "app/speech/engine/vad.hpp"
#include "app/speech/model_catalogue.hpp"
#include "app/state.hpp"
#include "core/common/result.hpp"
#include "core/speech/corrections.hpp"
#include "core/speech/segment_rules.hpp"

namespace quorlane {

inline constexpr std::string_view kEventoDeTrecho = "transcricao-trecho";

using Instante = std::chrono::steady_clock::time_point;

// A microphone segment younger than this waits in a teleconsultation, so
// that the computer's speech it may echo has been taken out first.
inline constexpr std::chrono::milliseconds kEsperaDoMicrofone{1500};
// Computer speech is remembered this long for the echo tests.
inline constexpr std::chrono::seconds kMemoriaDosIntervalos{60};
inline constexpr std::chrono::seconds kMemoriaDasFalasRecentes{30};

// --- Opening the engines ------------------------------------------------------------

// "campplus.onnx" in the model folder, as text.
std::string caminho_do_separador_de_vozes(const std::filesystem::path& pasta);

// The detector and the extractor on the catalogue's file in the model
// folder. The file's digest is checked first (the library ends the process
// on a malformed model): a file that does not match is deleted and the error
// is the opening's text, ": " and the check's description. A missing file
// gives the opening's text alone.
[[nodiscard]] Resultado<DetectorDeFala> abrir_detector_conferido(const std::filesystem::path& pasta,
                                                                 const ModeloDoCatalogo& modelo);
[[nodiscard]] Resultado<SeparadorDeVozes> abrir_separador_conferido(
    const std::filesystem::path& pasta, const ModeloDoCatalogo& modelo);

// --- What a recording keeps ------------------------------------------------------------

// A microphone segment taken out of its detector, waiting for transcription.
struct TrechoPendente {
  std::vector<float> amostras;
  Instante tirado_em;
  double inicio = 0;  // seconds since the worker's start instant
  double fim = 0;     // when it was taken out
  std::uint32_t amostra_inicial = 0;
};

// A computer-audio text recently written to the transcript (corrected).
struct FalaRecenteDoComputador {
  Instante escrita_em;
  std::string texto;
};

using EstruturarSePreciso = std::function<void(Aplicativo& app, bool final)>;
using RelogioMonotonico = std::function<Instante()>;

// Set up once when the recording starts; used by the worker thread alone.
struct ContextoDoTrecho {
  std::shared_ptr<ModeloCarregado> modelo;
  EstadoDoReconhecedor estado;  // one per recording, reused for every segment
  unsigned processadores = 2;   // the decoder uses at most 2 of them
  std::string prompt_inicial;
  std::vector<Correction> correcoes;
  SeparadorDeVozes separador;
  std::size_t dimensao = 0;  // of the separator's embeddings
  std::shared_ptr<Travado<Conversa>> conversa;
  std::uint64_t deslocamento_ms = 0;  // the conversation's recorded time at the start
  Aplicativo* app = nullptr;

  // The live structured note's trigger, called after every stored segment
  // (none: nothing is called), and the monotonic clock (none: the steady
  // clock; tests give their own).
  EstruturarSePreciso estruturar_se_preciso;
  RelogioMonotonico agora;
  // Tests only: called before every decoding (a slow processor, on purpose).
  std::function<void()> antes_de_decodificar;
};

// The logical processors of the computer; 2 when the system cannot tell.
unsigned contar_processadores();

// The context from its parts: the separator's dimension read once, the
// prompt from the vocabulary's terms text, the corrections from their text,
// the processors counted and the conversation's recorded time read under its
// lock (0 when the lock is poisoned).
ContextoDoTrecho montar_contexto_do_trecho(Aplicativo& app, std::shared_ptr<ModeloCarregado> modelo,
                                           EstadoDoReconhecedor estado, SeparadorDeVozes separador,
                                           std::shared_ptr<Travado<Conversa>> conversa,
                                           std::string_view termos, std::string_view correcoes);

// The detectors and the lists of one recording, all created empty at its
// start.
struct TrechosDaGravacao {
  DetectorDeFala detector_do_microfone;
  DetectorDeFala detector_do_computador;
  Instante inicio;  // the worker's start instant
  // kFonteMicrofoneNaTeleconsulta while the computer's audio is captured.
  std::uint8_t fonte_do_microfone = kFonteMicrofone;
  std::deque<TrechoPendente> pendentes;
  std::vector<IntervaloDeFala> intervalos;
  std::vector<FalaRecenteDoComputador> falas_recentes;
};

// --- The pipeline -----------------------------------------------------------------------

// The drain: the computer's finished segments are transcribed at once, the
// microphone's queued, then the queue transcribed oldest first. In a
// teleconsultation a segment younger than kEsperaDoMicrofone stops the pass,
// unless `flush` (once, at the end, after both detectors were flushed).
void transcrever_trechos_prontos(ContextoDoTrecho& contexto, TrechosDaGravacao& gravacao,
                                 bool flush);

// One speech segment of source `fonte` (start and end in seconds since the
// worker's start instant). A dropped segment leaves no trace.
void transcrever_trecho(ContextoDoTrecho& contexto, std::uint8_t fonte,
                        std::span<const float> amostras, std::uint32_t amostra_inicial,
                        double inicio, double fim, std::vector<FalaRecenteDoComputador>& recentes,
                        std::span<const IntervaloDeFala> intervalos);

// What follows the decoding: clean-up, invented phrases, corrections, echo by
// words, recent computer texts, speaker, times, the append, the event and
// the trigger.
void concluir_trecho(ContextoDoTrecho& contexto, std::uint8_t fonte,
                     std::span<const float> amostras, std::uint32_t amostra_inicial,
                     std::string_view decodificado, std::vector<FalaRecenteDoComputador>& recentes);

// The speaker number of a segment: 0 in a teleconsultation's microphone;
// else the embedding against the source's set (computer voices from 1). No
// usable embedding or a poisoned conversation: 1 for the computer, else 0,
// the sets untouched.
std::uint32_t decidir_falante(ContextoDoTrecho& contexto, std::uint8_t fonte,
                              std::span<const float> amostras);

}  // namespace quorlane
