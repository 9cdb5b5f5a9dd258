#pragma once
// The consultation recording: the worker thread "transcricao" that owns all
// audio work of one recording, and the blocking start and stop that the
// recording commands and the window's close run.
//
//   ligar_gravacao   checks the models, prepares the conversation and the
//                    file, starts the thread and waits for its start-up verdict
//   the thread       opens the engines and the captures, reports, then loops:
//                    microphone blocks into the file, the meter and the
//                    detector; segments transcribed; the silence stop, the
//                    still-recording question, the live note's tick
//   parar_gravacao   sets the stop flag and joins; the thread drains what
//                    was captured, transcribes it, closes the file and sends
//                    "transcricao-fim" as its very last event
//
// Lock order: the recording slot before the conversation, never the reverse;
// the thread never takes the slot.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/application.hpp"
#include "app/speech/segments.hpp"
#include "app/state.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// --- Events and texts ---------------------------------------------------------------

inline constexpr std::string_view kEventoAinda = "transcricao-ainda";
inline constexpr std::string_view kEventoParouSozinha = "transcricao-parou-sozinha";
inline constexpr std::string_view kEventoFim = "transcricao-fim";

inline constexpr std::string_view kModelosNaoBaixados = "os modelos de transcrição ainda não foram baixados";
inline constexpr std::string_view kErroAoIniciarTranscricao = "não consegui iniciar a transcrição: ";
inline constexpr std::string_view kParouAntesDeComecar = "a transcrição parou antes de começar";
inline constexpr std::string_view kTranscricaoTerminouComErro = "a transcrição terminou com erro";
inline constexpr std::string_view kErroAoPrepararModelo = "não consegui preparar o modelo de fala: ";
// The program runs on Linux: the Linux check comes first, then the other
// systems' as clinics know them.
inline constexpr std::string_view kMicrofoneEmSilencioAbsoluto =
    "O microfone está mandando silêncio absoluto. No Linux, confira em Configurações → Som → "
    "Entrada se o microfone certo está escolhido, com volume e sem estar mudo (ou no pavucontrol, "
    "na aba Dispositivos de entrada). No Mac, libere o Quorlane Tools em Ajustes do "
    "Sistema → Privacidade e Segurança → Microfone; no Windows, em Configurações → Privacidade → "
    "Microfone.";
inline constexpr std::string_view kAudioDoComputadorBloqueado =
    "O áudio do computador está bloqueado. No Mac, libere o Quorlane Tools em Ajustes do Sistema → "
    "Privacidade e Segurança → Gravação de áudio do sistema, e grave de novo.";

// "A gravação parou sozinha: 10 minutos sem ninguém falar. ..." for a limit
// in seconds (rounded to whole minutes), and the text of the unanswered
// still-recording question.
std::string texto_da_parada_por_silencio(double limite_em_segundos);
std::string texto_da_pergunta_sem_resposta();

// --- What the thread is given -----------------------------------------------------------

// The clock and the engine openers. An empty member is the real one.
struct AmbienteDaGravacao {
  RelogioMonotonico agora;
  std::function<Resultado<EstadoDoReconhecedor>(const ModeloCarregado&)> criar_estado;
  std::function<Resultado<DetectorDeFala>(const std::filesystem::path& pasta, const ModeloDoCatalogo&)>
      abrir_detector;
  std::function<Resultado<SeparadorDeVozes>(const std::filesystem::path& pasta, const ModeloDoCatalogo&)>
      abrir_separador;
  EstruturarSePreciso estruturar;
  std::function<void()> antes_de_decodificar;  // none: nothing (tests slow the decoder)
};

// One message from the thread to the waiting start: success or a text. The
// sender learns whether anybody still waits; the receiver learns when the
// sender went away without a word.
class CanalDePartida {
 public:
  // False when the receiver is gone (the message is not delivered).
  bool enviar(Resultado<void> mensagem);
  void remetente_saiu();
  // None: the sender left without a message.
  std::optional<Resultado<void>> receber();
  void receptor_saiu();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::optional<Resultado<void>> mensagem_;
  bool remetente_saiu_ = false;
  bool receptor_saiu_ = false;
};

struct ParametrosDaGravacao {
  Aplicativo* app = nullptr;
  std::shared_ptr<CanalDePartida> partida;
  std::filesystem::path pasta_dos_modelos;
  std::optional<std::filesystem::path> arquivo;  // none: no recording file
  std::shared_ptr<Travado<CacheDoModeloDeFala>> cache_do_modelo;
  std::shared_ptr<Travado<Conversa>> conversa;
  std::shared_ptr<ControleDaGravacao> controle;
  double limite_de_silencio = 600.0;  // seconds; 0: never
  bool modelo_leve = true;
  bool teleconsulta = false;
};

// The body of the thread "transcricao". Sends its start-up verdict once,
// always ends by setting `terminou` and emitting "transcricao-fim"; a fault
// inside also sets `falhou`.
void trabalhador_da_transcricao(ParametrosDaGravacao parametros);

// --- Start and stop -----------------------------------------------------------------------

// Starts a recording and waits for its verdict, holding the recording slot
// the whole time; succeeds without doing anything while one already runs.
[[nodiscard]] Resultado<void> ligar_gravacao(Aplicativo& app, bool continuar, bool teleconsulta);

// Sets the recording's stop flag and waits until its thread has ended; done
// at once when no recording runs. A marked lock of the recording slot answers
// "estado da gravação travado"; a thread that ended by a fault, "a
// transcrição terminou com erro".
[[nodiscard]] Resultado<void> parar_gravacao(Aplicativo& app);

// Takes a recording that ended by itself out of the slot and joins its
// thread (its fault is ignored); a running one stays.
void recolher_gravacao_terminada(std::optional<SessaoDeGravacao>& slot);

}  // namespace quorlane
