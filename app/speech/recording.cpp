/*
 * Runs one recording on a worker thread, between a blocking start and a blocking stop. The start
 * checks the models, hands the thread a parameter block and waits on a one-message channel; a good
 * verdict puts the control block and thread handle in the session slot. The thread takes
 * microphone blocks into a voice detector, the level meter and the sample count, feeds computer
 * audio to a second detector, and passes ready segments on for transcription. Start, stop and
 * worker share the control block, which carries the flags, the time of the question and the list
 * of captures.
 */
#include "app/speech/recording.hpp"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "app/llm/live_structuring.hpp"
#include "app/records/preferences.hpp"
#include "app/speech/recording_file.hpp"
#include "app/speech/speech_models.hpp"
#include "core/common/system_reasons.hpp"

namespace quorlane {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// --- Texts ------------------------------------------------------------------------------

namespace {

constexpr std::string_view kRetomaAMesmaConversa = "\"Continuar gravando\" retoma a mesma conversa.";

// Rounds to the nearest minute, so 90 seconds gives 2 and 20 seconds gives 0. The negated test
// also sends NaN and negative input to 0, and the cap comes before the cast because converting an
// out-of-range double to an integer is undefined.
std::uint32_t minutos_inteiros(double segundos) {
  const double m = std::round(segundos / 60.0);
  if (!(m > 0)) return 0;
  return m >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(m);
}

}  // namespace

// A limit of 600 seconds reads "10 minutos" and one of 60 reads "1 minuto"; a result of 0 takes
// the plural.
std::string texto_da_parada_por_silencio(double limite_em_segundos) {
  const std::uint32_t m = minutos_inteiros(limite_em_segundos);
  return "A gravação parou sozinha: " + std::to_string(m) + (m == 1 ? " minuto" : " minutos") +
         " sem ninguém falar. " + std::string(kRetomaAMesmaConversa);
}

std::string texto_da_pergunta_sem_resposta() {
  return "A gravação parou sozinha: ninguém respondeu se a consulta continuava. " +
         std::string(kRetomaAMesmaConversa);
}

// --- The start-up channel ---------------------------------------------------------------

bool CanalDePartida::enviar(Resultado<void> mensagem) {
  {
    std::lock_guard t(m_);
    // The check and the store share one lock, so `receptor_saiu` cannot slip in between them: a
    // true answer means the receiver had not yet left when the message was stored.
    if (receptor_saiu_) return false;
    mensagem_ = std::move(mensagem);
  }
  cv_.notify_all();
  return true;
}

void CanalDePartida::remetente_saiu() {
  {
    std::lock_guard t(m_);
    remetente_saiu_ = true;
  }
  cv_.notify_all();
}

std::optional<Resultado<void>> CanalDePartida::receber() {
  std::unique_lock t(m_);
  // The predicate covers a message or a departure that came before the wait began, as well as
  // spurious wake-ups. When both are set the stored message is returned, so the sender may leave
  // right after sending.
  cv_.wait(t, [this] { return mensagem_.has_value() || remetente_saiu_; });
  return mensagem_;
}

void CanalDePartida::receptor_saiu() {
  std::lock_guard t(m_);
  receptor_saiu_ = true;
}

// --- The worker ---------------------------------------------------------------------------

namespace {

// Exceptions stop here. Inside the worker's try block one would mark the recording as failed; at
// the final event, sent outside that block, it would end the process.
void emitir_sem_falhar(const Aplicativo& app, std::string_view evento, const Json& dados) {
  try {
    app.emitir(evento, dados);
  } catch (...) {
    // A failed emission is ignored.
  }
}

// Works on a copy, so the shared environment keeps its empty members. A null pointer gives the
// real clock and openers throughout; `antes_de_decodificar` is not filled in and may stay empty.
AmbienteDaGravacao completar(const AmbienteDaGravacao* dado) {
  AmbienteDaGravacao a = dado ? *dado : AmbienteDaGravacao{};
  if (!a.agora) a.agora = [] { return std::chrono::steady_clock::now(); };
  if (!a.criar_estado) a.criar_estado = [](const ModeloCarregado& m) { return criar_estado(m); };
  if (!a.abrir_detector) a.abrir_detector = &abrir_detector_conferido;
  if (!a.abrir_separador) a.abrir_separador = &abrir_separador_conferido;
  if (!a.estruturar) a.estruturar = &estruturar_se_preciso;
  return a;
}

// The comparison is exact, so the faintest noise counts as signal. An empty block also answers
// true.
bool so_zeros(const Quadro& q) {
  return std::all_of(q.begin(), q.end(), [](float x) { return x == 0.0f; });
}

// One recording: everything the thread opened, released in reverse order
// when it goes.
class Gravacao {
 public:
  Gravacao(ParametrosDaGravacao& p, AmbienteDaGravacao ambiente)
      : p_(p), app_(*p.app), a_(std::move(ambiente)) {}

  // Start-up steps up to the verdict; the error of the first one that fails.
  [[nodiscard]] Resultado<void> abrir() {
    const Prefs prefs = carregar_preferencias_sem_chave(app_);
    termos_ = prefs.transcricao.terms;
    correcoes_ = prefs.transcricao.corrections;
    const CatalogoDeModelos& catalogo = app_.modelos_de_fala();

    // The recognition model is the last of the three. It is copied because the returned vector is
    // gone at the end of this statement.
    const ModeloDoCatalogo reconhecedor = speech_models(catalogo, p_.modelo_leve).back();
    QL_TENTAR(modelo_, carregar_modelo_de_fala(reconhecedor, p_.modelo_leve, p_.pasta_dos_modelos,
                                              *p_.cache_do_modelo));
    auto estado = a_.criar_estado(*modelo_);
    if (!estado) return falha(std::string(kErroAoPrepararModelo) + estado.error());
    estado_ = std::move(*estado);
    // Each source has its own detector, so the two streams are not mixed in one. The computer's
    // detector is opened even outside a teleconsultation, because the loop and the ending use it
    // without asking which kind of recording this is.
    QL_TENTAR(trechos_.detector_do_microfone, a_.abrir_detector(p_.pasta_dos_modelos, catalogo.deteccao_de_fala));
    QL_TENTAR(trechos_.detector_do_computador, a_.abrir_detector(p_.pasta_dos_modelos, catalogo.deteccao_de_fala));
    QL_TENTAR(separador_, a_.abrir_separador(p_.pasta_dos_modelos, catalogo.separacao_de_vozes));
    // The platform converts the device's rate to 16 kHz itself (a converter
    // that cannot be made fails the opening with its own text).
    QL_TENTAR(microfone_, app_.audio().abrir_microfone());
    p_.controle->capturas.incluir(*microfone_);
    if (p_.teleconsulta) {
      // In a teleconsultation this capture is required and its failure ends the start-up, while
      // the mixed capture below is optional.
      QL_TENTAR(computador_, app_.audio().abrir_audio_do_computador(AudioDoComputador::tudo));
      p_.controle->capturas.incluir(*computador_);
      // Without the mixed capture the file gets the microphone alone.
      if (auto m = app_.audio().abrir_audio_do_computador(AudioDoComputador::misturado)) {
        mistura_ = std::move(*m);
        p_.controle->capturas.incluir(*mistura_);
      }
      trechos_.fonte_do_microfone = kFonteMicrofoneNaTeleconsulta;
    }
    return {};
  }

  // The stop can no longer reach captures that are about to go.
  ~Gravacao() { p_.controle->capturas.esquecer(); }

  // After the verdict: the file, the context, the loop and the end.
  void gravar() {
    // Opened after the verdict, so a file that cannot be opened does not undo a start already
    // reported as good: `arquivo_` stays empty and the sample writes do nothing.
    if (p_.arquivo) arquivo_ = abrir_gravacao_wav(app_, *p_.arquivo);
    // The model, its state and the separator move into the context here; the members they came
    // from must not be used afterwards.
    contexto_ = montar_contexto_do_trecho(app_, std::move(modelo_), std::move(estado_), std::move(separador_),
                                          p_.conversa, termos_, correcoes_);
    contexto_.agora = a_.agora;
    contexto_.estruturar_se_preciso = a_.estruturar;
    contexto_.antes_de_decodificar = a_.antes_de_decodificar;

    const Instante agora = a_.agora();
    // All the time marks start at the same instant, after the models are loaded, so loading time
    // counts neither as silence nor towards the first tick.
    ultimo_nivel_ = trechos_.inicio = inicio_do_laco_ = ultimo_tique_ = ultima_fala_ = ultimo_controle_ = agora;
    // A stop can arrive before the first pass. The loop is then skipped, but `terminar` still
    // drains the captures and closes the file.
    if (!p_.controle->parar.load()) laco();
    terminar();
  }

 private:
  // Rounded, not truncated: at 16 kHz, 1,440,000 samples are 90 seconds and give 2.
  std::uint32_t minutos() const {
    return minutos_inteiros(static_cast<double>(amostras_) / kAmostrasPorSegundo);
  }

  void laco() {
    std::uint32_t minutos_agora = minutos();
    while (true) {
      // Speech in progress moves the silence mark before `controlar` reads it, so one long
      // utterance cannot trip the silence stop.
      if (trechos_.detector_do_microfone.detectando() || trechos_.detector_do_computador.detectando())
        ultima_fala_ = a_.agora();
      if (controlar(minutos_agora) == Fim::sim) return;

      if (const Instante agora = a_.agora(); agora - ultimo_tique_ > 5s) {
        ultimo_tique_ = agora;
        a_.estruturar(app_, false);
      }
      if (computador_) {
        // Takes whatever is waiting without blocking; the microphone read further down sets the
        // pace of the loop.
        for (Leitura l = computador_->tentar_ler(); l.tipo == Leitura::Tipo::quadro; l = computador_->tentar_ler())
          trechos_.detector_do_computador.aceitar(l.quadro);
        for (const Aviso& aviso : computador_->avisos()) {
          // The flag limits the blocked-audio message to one per recording, however often the
          // capture repeats the warning.
          if (aviso.tipo != Aviso::Tipo::bloqueado || bloqueio_avisado_) continue;
          bloqueio_avisado_ = true;
          emitir_sem_falhar(app_, kEventoDeErroDaTranscricao, Json(std::string(kAudioDoComputadorBloqueado)));
        }
      }
      if (mistura_) {
        for (Leitura l = mistura_->tentar_ler(); l.tipo == Leitura::Tipo::quadro; l = mistura_->tentar_ler())
          gravar_amostras_wav(arquivo_, l.quadro);
      }

      // The wait is bounded so that the stop flag, the silence check and the computer's audio are
      // still looked at when no microphone block arrives.
      Leitura l = microfone_->ler_ate(a_.agora() + 100ms);
      if (l.tipo == Leitura::Tipo::fechado) return;  // the microphone is gone: an orderly end
      if (l.tipo == Leitura::Tipo::nada) {
        // Needed without a new microphone block too, since the computer's audio read above may
        // have completed a segment.
        transcrever_trechos_prontos(contexto_, trechos_, false);
        if (p_.controle->parar.load()) return;
        continue;
      }
      receber_do_microfone(l.quadro);
      transcrever_trechos_prontos(contexto_, trechos_, false);
      if (p_.controle->parar.load()) return;
      minutos_agora = minutos();
    }
  }

  enum class Fim : bool { nao, sim };

  Fim controlar(std::uint32_t minutos_agora) {
    const Instante agora = a_.agora();
    // Limits the checks below to about one a second, although the loop may turn many times in that
    // span.
    if (agora - ultimo_controle_ <= 1s) return Fim::nao;
    ultimo_controle_ = agora;
    std::optional<Instante> perguntado;
    // The time is copied out and the lock released at the end of this statement, so it is not held
    // while events are sent.
    if (auto g = p_.controle->perguntado_em.travar()) perguntado = **g;
    // Read again at each check, so a value changed in the shared control block takes effect while
    // recording.
    const std::uint64_t perguntar_apos = p_.controle->perguntar_apos_segundos.load(std::memory_order_relaxed);
    const double silencio = std::chrono::duration<double>(agora - ultima_fala_).count();

    if (p_.limite_de_silencio > 0 && silencio >= p_.limite_de_silencio) {
      emitir_sem_falhar(app_, kEventoParouSozinha, Json(texto_da_parada_por_silencio(p_.limite_de_silencio)));
      return Fim::sim;
    }
    if (!perguntado) {
      // Measured in whole seconds of microphone audio received by this thread, not in clock time:
      // 3600 is reached at 57,600,000 samples. A continued recording starts again from 0, and a
      // setting of 0 turns the question off.
      if (perguntar_apos != 0 && amostras_ / kAmostrasPorSegundo >= perguntar_apos) {
        if (auto g = p_.controle->perguntado_em.travar()) **g = agora;
        emitir_sem_falhar(app_, kEventoAinda, Json(static_cast<std::uint64_t>(minutos_agora)));
      }
    } else if (agora - *perguntado >= 180s) {
      // Reached when the time of the question is still set 180 seconds later. Returning `sim`
      // leaves the loop, and `gravar` then runs the normal ending.
      emitir_sem_falhar(app_, kEventoParouSozinha, Json(texto_da_pergunta_sem_resposta()));
      return Fim::sim;
    }
    return Fim::nao;
  }

  void receber_do_microfone(const Quadro& bloco) {
    // With a mixed capture the loop writes that stream to the file instead. Writing these blocks
    // as well would put two streams one after the other and lengthen the recording.
    if (!mistura_) gravar_amostras_wav(arquivo_, bloco);
    amostras_ += bloco.size();
    medir_nivel(bloco);
    // This check is settled once: the first block with any non-zero sample disarms it for good,
    // and if there are only zeros for more than 3 seconds the user is told a single time.
    if (silencio_digital_armado_) {
      if (!so_zeros(bloco)) {
        silencio_digital_armado_ = false;
      } else if (a_.agora() - inicio_do_laco_ > 3s) {
        silencio_digital_armado_ = false;
        emitir_sem_falhar(app_, kEventoDeErroDaTranscricao, Json(std::string(kMicrofoneEmSilencioAbsoluto)));
      }
    }
    trechos_.detector_do_microfone.aceitar(bloco);
  }

  // Gathers the sum of squares over several blocks and reports its root mean square, so a steady
  // run of samples at 0.5 reports 0.5. Sum and count are reset together after each report.
  void medir_nivel(const Quadro& bloco) {
    float soma = 0.0f;
    for (const float x : bloco) soma += x * x;
    soma_dos_quadrados_ += soma;
    contagem_do_nivel_ += bloco.size();
    const Instante agora = a_.agora();
    // The count test keeps an interval of empty blocks from dividing by zero.
    if (agora - ultimo_nivel_ > 150ms && contagem_do_nivel_ > 0) {
      emitir_nivel(app_, std::sqrt(soma_dos_quadrados_ / static_cast<float>(contagem_do_nivel_)));
      ultimo_nivel_ = agora;
      soma_dos_quadrados_ = 0.0f;
      contagem_do_nivel_ = 0;
    }
  }

  // Everything captured before the stop still reaches the detectors and the
  // file, and is transcribed before the end is announced. A stop asked by
  // the page stopped the captures already (`parar_gravacao`); an end of the
  // worker's own (silence, no answer, the microphone gone) stops them here.
  void terminar() {
    // Captures are stopped before the draining below, so those loops work through a finite
    // backlog. They are then forgotten, because the resets that follow destroy them while the
    // control block may still be in use elsewhere.
    p_.controle->capturas.parar();
    p_.controle->capturas.esquecer();
    if (computador_) {
      for (Leitura l = computador_->tentar_ler(); l.tipo == Leitura::Tipo::quadro; l = computador_->tentar_ler())
        trechos_.detector_do_computador.aceitar(l.quadro);
      computador_.reset();
    }
    if (mistura_) {
      for (Leitura l = mistura_->tentar_ler(); l.tipo == Leitura::Tipo::quadro; l = mistura_->tentar_ler())
        gravar_amostras_wav(arquivo_, l.quadro);
      mistura_.reset();
    }
    for (Leitura l = microfone_->tentar_ler(); l.tipo == Leitura::Tipo::quadro; l = microfone_->tentar_ler()) {
      if (!p_.teleconsulta) gravar_amostras_wav(arquivo_, l.quadro);
      trechos_.detector_do_microfone.aceitar(l.quadro);
      // Drained blocks count too, so the duration stored below includes audio that was captured
      // but not yet read when the loop ended.
      amostras_ += l.quadro.size();
    }
    microfone_.reset();

    // The order matters: the detectors are emptied first, then the last segments are transcribed,
    // and the final structuring comes after that text.
    trechos_.detector_do_computador.esvaziar();
    trechos_.detector_do_microfone.esvaziar();
    transcrever_trechos_prontos(contexto_, trechos_, true);
    a_.estruturar(app_, true);

    if (arquivo_) (void)fechar_gravacao_wav(*arquivo_);
    arquivo_.reset();
    // Multiplying before dividing keeps the part of a second: 24,000 samples at 16 kHz add 1500 ms
    // to the context's offset. If the lock is refused, the stored duration stays as it was.
    if (auto g = p_.conversa->travar())
      (*g)->milissegundos_gravados = contexto_.deslocamento_ms + amostras_ * 1000 / kAmostrasPorSegundo;
  }

  // Refers to the worker's own parameter block, which is declared outside this object and outlives
  // it.
  ParametrosDaGravacao& p_;
  Aplicativo& app_;
  AmbienteDaGravacao a_;
  std::string termos_, correcoes_;

  // Declared in the order of opening, so that they are released in reverse.
  std::shared_ptr<ModeloCarregado> modelo_;
  EstadoDoReconhecedor estado_;
  TrechosDaGravacao trechos_;
  SeparadorDeVozes separador_;
  std::unique_ptr<FonteDeAudio> microfone_;
  std::unique_ptr<FonteDeAudio> computador_;
  std::unique_ptr<FonteDeAudio> mistura_;
  std::optional<GravacaoWav> arquivo_;
  ContextoDoTrecho contexto_;

  std::uint64_t amostras_ = 0;  // microphone samples at 16 kHz of this thread
  Instante ultima_fala_, ultimo_controle_, ultimo_tique_, ultimo_nivel_, inicio_do_laco_;
  bool silencio_digital_armado_ = true;
  bool bloqueio_avisado_ = false;
  float soma_dos_quadrados_ = 0.0f;
  std::uint64_t contagem_do_nivel_ = 0;
};

}  // namespace

// The parameters are taken by value, so the thread keeps its own shares of the channel,
// conversation and control block. The application is a plain pointer and must outlive the thread.
void trabalhador_da_transcricao(ParametrosDaGravacao p) {
  // Linux keeps 15 characters of a thread name.
  pthread_setname_np(pthread_self(), "transcricao");
  Aplicativo& app = *p.app;
  const AmbienteDaGravacao ambiente = completar(app.transcricao().ambiente.get());
  try {
    // Kept outside the inner scope so that a start-up error is sent after the recording object is
    // destroyed. When the start receives it, the microphone and engines opened so far have been
    // released.
    std::optional<std::string> erro_de_partida;
    {
      Gravacao g(p, ambiente);
      if (auto aberta = g.abrir(); !aberta) {
        erro_de_partida = aberta.error();
      } else {
        (void)p.partida->enviar({});
        g.gravar();
      }
    }  // everything opened is released here
    if (erro_de_partida && !p.partida->enviar(falha(*erro_de_partida)))
      emitir_sem_falhar(app, kEventoDeErroDaTranscricao, Json(*erro_de_partida));
  } catch (...) {
    // Set before `terminou`, so whoever sees the end can already read the fault. A fault before
    // the verdict leaves the channel without a message, which the start reports as a stop before
    // beginning.
    p.controle->falhou.store(true);
  }
  // A waiting start that got no message learns that the thread went away.
  p.partida->remetente_saiu();
  p.controle->terminou.store(true);
  emitir_sem_falhar(app, kEventoFim, Json());
}

// --- Start and stop -------------------------------------------------------------------

void recolher_gravacao_terminada(std::optional<SessaoDeGravacao>& slot) {
  // Once `terminou` is set the thread has just its last event left to send, so the join below is
  // short even with the slot locked.
  if (!slot || !slot->controle || !slot->controle->terminou.load()) return;
  if (slot->tarefa.joinable()) slot->tarefa.join();
  slot.reset();
}

Resultado<void> ligar_gravacao(Aplicativo& app, bool continuar, bool teleconsulta) {
  Transcricao& t = app.transcricao();
  // Held until the function returns, so two starts at once cannot both find the slot empty and
  // open a second recording.
  auto slot = t.sessao.travar();
  if (!slot) return falha(std::string(kEstadoDaGravacaoTravado));
  if (**slot) {
    recolher_gravacao_terminada(**slot);
    if (**slot) return {};  // still running: that recording goes on
  }

  const Prefs prefs = carregar_preferencias_sem_chave(app);
  // Any choice other than the precise model falls to the light one.
  const bool leve = prefs.transcricao.model != SpeechModelChoice::precise;
  fs::path pasta;
  QL_TENTAR(pasta, pasta_dos_modelos(app));
  for (const ModeloDoCatalogo& m : speech_models(app.modelos_de_fala(), leve)) {
    if (modelo_presente(pasta, m)) continue;
    // The warm-up may have found it damaged and deleted it a moment ago.
    if (auto defeito = defeito_do_modelo(pasta, m)) return falha(std::move(*defeito));
    return falha(std::string(kModelosNaoBaixados));
  }

  if (!continuar) {
    {
      auto conversa = t.conversa->travar();
      if (!conversa) return falha(std::string(kConversaTravada));
      **conversa = Conversa{};
    }
    if (auto arquivo = arquivo_da_gravacao(app)) {
      // A failed deletion, or a file that was not there, does not stop the start. The old file is
      // removed even when the new recording is not going to keep its audio.
      std::error_code ignorado;
      fs::remove(*arquivo, ignorado);
    }
  }

  ParametrosDaGravacao p;
  p.app = &app;
  p.partida = std::make_shared<CanalDePartida>();
  p.pasta_dos_modelos = pasta;
  if (!prefs.transcricao.discardAudio) {
    if (auto arquivo = arquivo_da_gravacao(app)) p.arquivo = std::move(*arquivo);
  }
  p.cache_do_modelo = t.cache_do_modelo;
  p.conversa = t.conversa;
  p.controle = std::make_shared<ControleDaGravacao>();
  // Minutes become seconds: 45 gives 2700, an unset preference gives one hour, and 0 disables the
  // question.
  p.controle->perguntar_apos_segundos.store(
      prefs.transcricao.maxMinutes ? std::uint64_t{*prefs.transcricao.maxMinutes} * 60 : 3600);
  // Also in seconds: 5 minutes gives 300, an unset preference gives 600, and 0 turns the silence
  // stop off.
  p.limite_de_silencio =
      prefs.transcricao.silenceStopMinutes ? *prefs.transcricao.silenceStopMinutes * 60.0 : 600.0;
  p.modelo_leve = leve;
  p.teleconsulta = teleconsulta;

  // Both shares are taken before `p` is moved into the thread, as they cannot be read from it
  // afterwards.
  auto partida = p.partida;
  auto controle = p.controle;
  std::thread tarefa;
  try {
    tarefa = std::thread(trabalhador_da_transcricao, std::move(p));
  } catch (const std::system_error& e) {
    return falha(std::string(kErroAoIniciarTranscricao) + texto_do_sistema(e.code()));
  }

  const std::optional<Resultado<void>> veredito = partida->receber();
  partida->receptor_saiu();
  if (veredito && *veredito) {
    **slot = SessaoDeGravacao{std::move(controle), std::move(tarefa)};
    return {};
  }
  // The thread must be joined before the handle goes: destroying a joinable `std::thread`
  // terminates the process.
  tarefa.join();
  if (!veredito) return falha(std::string(kParouAntesDeComecar));
  return falha(veredito->error());
}

Resultado<void> parar_gravacao(Aplicativo& app) {
  std::optional<SessaoDeGravacao> sessao;
  {
    auto slot = app.transcricao().sessao.travar();
    if (!slot) return falha(std::string(kEstadoDaGravacaoTravado));
    // Emptying the slot gives this call sole ownership of the session, so a second stop finds
    // nothing and does not join the same thread twice.
    sessao = std::exchange(**slot, std::nullopt);
  }
  // The slot is let go before waiting: a slow end never blocks the status.
  if (!sessao) return {};
  if (sessao->controle) {
    sessao->controle->parar.store(true);
    // The recording ends now, not when the worker's decoding lets it look:
    // what the captures hold is still written and transcribed, nothing more
    // comes in.
    sessao->controle->capturas.parar();
  }
  if (sessao->tarefa.joinable()) sessao->tarefa.join();
  // Read after the join, so a fault during the final draining or transcription is reported as
  // well.
  if (sessao->controle && sessao->controle->falhou.load()) return falha(std::string(kTranscricaoTerminouComErro));
  return {};
}

}  // namespace quorlane
