/*
 * Records from a PulseAudio server into the queue that the reader takes from. Opening a source
 * connects to the server, asks for the default devices, prepares a converter for the device's
 * format and only then connects a record stream. From there the library's loop thread drives
 * everything: each delivery is converted to 20 ms frames, passes through the mixer when two
 * streams are combined, and lands in the queue. The loop's lock guards the streams, converters and
 * mixer, and is let go only inside the library's waits, which is when callbacks can run during an
 * opening.
 */
#include "platform/audio/capture_pulse.hpp"

#include <pulse/pulseaudio.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace quorlane {

// A code without a case keeps its number in the text, so that the message can still be traced to
// its cause.
std::string texto_do_pulseaudio(int codigo) {
  switch (codigo) {
    case PA_OK: return "sem erro";
    case PA_ERR_ACCESS: return "acesso negado";
    case PA_ERR_COMMAND: return "comando desconhecido";
    case PA_ERR_INVALID: return "argumento inválido";
    case PA_ERR_EXIST: return "já existe";
    case PA_ERR_NOENTITY: return "não existe";
    case PA_ERR_CONNECTIONREFUSED: return "conexão recusada";
    case PA_ERR_PROTOCOL: return "erro de protocolo";
    case PA_ERR_TIMEOUT: return "o tempo se esgotou";
    case PA_ERR_AUTHKEY: return "falta a chave de autenticação";
    case PA_ERR_INTERNAL: return "erro interno";
    case PA_ERR_CONNECTIONTERMINATED: return "a conexão foi encerrada";
    case PA_ERR_KILLED: return "encerrado pelo servidor de som";
    case PA_ERR_INVALIDSERVER: return "servidor inválido";
    case PA_ERR_MODINITFAILED: return "um módulo do servidor de som não iniciou";
    case PA_ERR_BADSTATE: return "estado inválido";
    case PA_ERR_NODATA: return "sem dados";
    case PA_ERR_VERSION: return "versão de protocolo incompatível";
    case PA_ERR_TOOLARGE: return "grande demais";
    case PA_ERR_NOTSUPPORTED: return "não suportado";
    case PA_ERR_UNKNOWN: return "erro desconhecido";
    case PA_ERR_NOEXTENSION: return "extensão inexistente";
    case PA_ERR_OBSOLETE: return "função obsoleta";
    case PA_ERR_NOTIMPLEMENTED: return "função não implementada";
    case PA_ERR_FORKED: return "o programa se duplicou (fork)";
    case PA_ERR_IO: return "erro de entrada/saída";
    case PA_ERR_BUSY: return "dispositivo ou recurso ocupado";
    default: return "erro do servidor de som número " + std::to_string(codigo);
  }
}

namespace {

// --- Connection ---------------------------------------------------------------------

// One threaded main loop and one context. Every call into the library is
// made with the loop's lock held; callbacks run on the loop's thread.
class ConexaoPulse {
 public:
  // Returns only once the context is ready, or with the reason it failed. Any early return
  // destroys the half-built object, and the destructor copes with whichever parts exist.
  [[nodiscard]] static Resultado<std::unique_ptr<ConexaoPulse>> conectar() {
    std::unique_ptr<ConexaoPulse> c(new ConexaoPulse);
    c->loop_ = pa_threaded_mainloop_new();
    if (!c->loop_) return falha("sem memória para o PulseAudio");
    c->ctx_ = pa_context_new(pa_threaded_mainloop_get_api(c->loop_), "Quorlane Tools");
    if (!c->ctx_) return falha("sem memória para o PulseAudio");
    // Set before connecting, because this callback's signal is what wakes the wait below.
    pa_context_set_state_callback(c->ctx_, &ConexaoPulse::ao_mudar, c.get());
    if (pa_context_connect(c->ctx_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) return falha(c->erro());
    if (pa_threaded_mainloop_start(c->loop_) < 0) return falha("não consegui iniciar o laço do PulseAudio");
    c->iniciado_ = true;
    // Declared after `c`, so on a failure the lock is released before the destructor runs, which
    // takes it again and stops the loop.
    Trava t(*c);
    while (true) {
      // The state is read before each wait: the context may have become ready before the lock was
      // taken, and then no further signal would come.
      const pa_context_state_t e = pa_context_get_state(c->ctx_);
      if (e == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(e)) return falha(c->erro());
      // Releases the lock while it sleeps and takes it back before returning; otherwise the loop's
      // thread could not advance the connection.
      pa_threaded_mainloop_wait(c->loop_);
    }
    return c;
  }

  // The order matters: the callback is removed so that it cannot reach an object being destroyed,
  // the thread is stopped with the lock released because stopping waits for it to end, and the
  // loop is freed last, after the context that uses it.
  ~ConexaoPulse() {
    // Without a running thread there is nobody to lock out, and nothing to stop further down.
    if (iniciado_) pa_threaded_mainloop_lock(loop_);
    if (ctx_) {
      pa_context_set_state_callback(ctx_, nullptr, nullptr);
      pa_context_disconnect(ctx_);
    }
    if (iniciado_) {
      pa_threaded_mainloop_unlock(loop_);
      pa_threaded_mainloop_stop(loop_);
    }
    if (ctx_) pa_context_unref(ctx_);
    if (loop_) pa_threaded_mainloop_free(loop_);
  }

  // Holds the loop's lock for a scope. The library forbids taking it on the loop's own thread, so
  // callbacks work without a Trava: they already run under the lock.
  struct Trava {
    explicit Trava(ConexaoPulse& c) : c_(c) { pa_threaded_mainloop_lock(c_.loop_); }
    ~Trava() { pa_threaded_mainloop_unlock(c_.loop_); }
    ConexaoPulse& c_;
  };

  std::string erro() const { return texto_do_pulseaudio(pa_context_errno(ctx_)); }
  pa_context* contexto() const { return ctx_; }
  pa_threaded_mainloop* laco() const { return loop_; }

  // Waits (lock held) until the operation is done.
  void esperar(pa_operation* op) {
    // The library gives no operation when the request could not even be sent. The caller's result
    // then stays empty, as when the device is not found.
    if (!op) return;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop_);
    pa_operation_unref(op);
  }

  struct Padroes {
    std::string fonte, saida;
  };
  // Names of the default source and sink, empty when the server gives none or the query fails. The
  // callback writes into locals of this function, which is sound because esperar does not return
  // while the operation is running.
  Padroes padroes() {
    Padroes p;
    auto u = std::pair<ConexaoPulse*, Padroes*>(this, &p);
    esperar(pa_context_get_server_info(
        ctx_,
        [](pa_context*, const pa_server_info* i, void* u) {
          auto* par = static_cast<std::pair<ConexaoPulse*, Padroes*>*>(u);
          if (i) {
            if (i->default_source_name) par->second->fonte = i->default_source_name;
            if (i->default_sink_name) par->second->saida = i->default_sink_name;
          }
          // Signalled even without an answer, so that esperar wakes and looks at the operation's
          // state again.
          pa_threaded_mainloop_signal(par->first->loop_, 0);
        },
        &u));
    return p;
  }

  struct Fonte {
    pa_sample_spec spec{};
    bool monitor = false;
  };
  // Looks a source up by name; empty when it does not exist or the query fails. The caller must
  // hold the loop's lock.
  std::optional<Fonte> fonte(const std::string& nome) {
    std::optional<Fonte> f;
    auto u = std::pair<ConexaoPulse*, std::optional<Fonte>*>(this, &f);
    esperar(pa_context_get_source_info_by_name(
        ctx_, nome.c_str(),
        [](pa_context*, const pa_source_info* i, int fim, void* u) {
          auto* p = static_cast<std::pair<ConexaoPulse*, std::optional<Fonte>*>*>(u);
          // The callback comes once with the source and `fim` at 0, then once more with no data to
          // mark the end, or with a negative `fim` on error. Only the first kind carries something
          // to copy, and the copy is needed because the library's structure is gone after the
          // call.
          if (fim == 0 && i) *p->second = Fonte{i->sample_spec, i->monitor_of_sink != PA_INVALID_INDEX};
          pa_threaded_mainloop_signal(p->first->loop_, 0);
        },
        &u));
    return f;
  }

  struct Saida {
    pa_sample_spec spec{};
    std::string monitor;
  };
  // Works as fonte() does, for an output. An empty `monitor` means that what the output plays
  // cannot be recorded.
  std::optional<Saida> saida(const std::string& nome) {
    std::optional<Saida> s;
    auto u = std::pair<ConexaoPulse*, std::optional<Saida>*>(this, &s);
    esperar(pa_context_get_sink_info_by_name(
        ctx_, nome.c_str(),
        [](pa_context*, const pa_sink_info* i, int fim, void* u) {
          auto* p = static_cast<std::pair<ConexaoPulse*, std::optional<Saida>*>*>(u);
          if (fim == 0 && i) *p->second = Saida{i->sample_spec, i->monitor_source_name ? i->monitor_source_name : ""};
          pa_threaded_mainloop_signal(p->first->loop_, 0);
        },
        &u));
    return s;
  }

 private:
  ConexaoPulse() = default;
  // Runs at each change of the context's state, including a lost connection, and wakes whoever
  // waits in conectar or esperar.
  static void ao_mudar(pa_context*, void* u) {
    pa_threaded_mainloop_signal(static_cast<ConexaoPulse*>(u)->loop_, 0);
  }
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* ctx_ = nullptr;
  bool iniciado_ = false;
};

// --- One record stream ----------------------------------------------------------------

// Hands every delivery (whole samples) to `ao_receber` and a failure while
// running to `ao_falhar`, both on the loop's thread.
class FluxoDeGravacao {
 public:
  // Both must be set before ligar: deliveries can begin while it is still waiting for the stream
  // to become ready.
  std::function<void(std::span<const std::byte>)> ao_receber;
  std::function<void(const std::string&)> ao_falhar;

  // Lock held. The error is the library's text; `pronto` false means the
  // stream was built but never started.
  struct Erro {
    // False when the stream could not be created or the connect request was refused at once; true
    // when it failed later, before becoming ready. The microphone's opening chooses its message by
    // this.
    bool criado;
    std::string texto;
  };
  // Connects the stream and waits until it runs; an empty result means success. After an error the
  // stream may still exist, and desligar releases it.
  std::optional<Erro> ligar(ConexaoPulse& c, const char* nome, const pa_sample_spec& spec, const std::string& fonte) {
    conexao_ = &c;
    s_ = pa_stream_new(c.contexto(), nome, &spec, nullptr);
    if (!s_) return Erro{false, c.erro()};
    // The library keeps `this`, so the object must stay at the same address until desligar.
    pa_stream_set_state_callback(s_, &FluxoDeGravacao::ao_mudar, this);
    pa_stream_set_read_callback(s_, &FluxoDeGravacao::ao_ler, this);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
    // Asks for deliveries of about one frame: 20 ms of 48 kHz stereo in 16 bits are 960 × 4 = 3840
    // bytes. The fields set to -1 leave the choice to the server.
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(20000, &spec));
    if (pa_stream_connect_record(s_, fonte.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) < 0)
      return Erro{false, c.erro()};
    while (true) {
      const pa_stream_state_t e = pa_stream_get_state(s_);
      if (e == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(e)) return Erro{true, c.erro()};
      pa_threaded_mainloop_wait(c.laco());
    }
    // From here on a bad state goes to `ao_falhar`; until now it was returned by the loop above,
    // so one failure is not told twice.
    rodando_ = true;
    return std::nullopt;
  }

  // Lock held.
  void desligar() {
    rodando_ = false;
    if (!s_) return;
    pa_stream_set_state_callback(s_, nullptr, nullptr);
    pa_stream_set_read_callback(s_, nullptr, nullptr);
    pa_stream_disconnect(s_);
    pa_stream_unref(s_);
    s_ = nullptr;
  }

 private:
  static void ao_mudar(pa_stream* s, void* u) {
    auto* f = static_cast<FluxoDeGravacao*>(u);
    const pa_stream_state_t e = pa_stream_get_state(s);
    if (f->rodando_ && !PA_STREAM_IS_GOOD(e)) {
      // Cleared before telling, so that a stream reports its failure once.
      f->rodando_ = false;
      if (f->ao_falhar) f->ao_falhar(f->conexao_->erro());
    }
    pa_threaded_mainloop_signal(f->conexao_->laco(), 0);
  }

  static void ao_ler(pa_stream* s, std::size_t, void* u) {
    auto* f = static_cast<FluxoDeGravacao*>(u);
    const void* dados = nullptr;
    std::size_t n = 0;
    // One call may find several fragments waiting, so it reads until the buffer is empty, which
    // shows as a size of 0.
    while (pa_stream_peek(s, &dados, &n) == 0 && n > 0) {
      if (dados && f->ao_receber) f->ao_receber({static_cast<const std::byte*>(dados), n});  // no data: a hole
      // Needed after a hole too: peek returns the same fragment until it is dropped. An empty
      // buffer must not be dropped, and the loop has already ended by then.
      pa_stream_drop(s);
    }
  }

  ConexaoPulse* conexao_ = nullptr;
  pa_stream* s_ = nullptr;
  bool rodando_ = false;
};

// The device's format as the capture names it, and the format asked of the
// server (native byte order; the server converts companded 8-bit codes).
struct FormatoDoDispositivo {
  FormatoDeAmostra nome;
  pa_sample_format_t pedido;
};

// The two fields must describe the same bytes: the server delivers `pedido` and the converter
// reads them as `nome`. A-law, for example, is asked for as 16-bit integers and read as i16.
FormatoDoDispositivo formato_do_dispositivo(pa_sample_format_t f) {
  switch (f) {
    case PA_SAMPLE_S16LE:
    case PA_SAMPLE_S16BE:
    case PA_SAMPLE_ALAW:
    case PA_SAMPLE_ULAW: return {FormatoDeAmostra::i16, PA_SAMPLE_S16NE};
    case PA_SAMPLE_S32LE:
    case PA_SAMPLE_S32BE: return {FormatoDeAmostra::i32, PA_SAMPLE_S32NE};
    case PA_SAMPLE_FLOAT32LE:
    case PA_SAMPLE_FLOAT32BE: return {FormatoDeAmostra::f32, PA_SAMPLE_FLOAT32NE};
    case PA_SAMPLE_U8: return {FormatoDeAmostra::u8, f};
    default: return {FormatoDeAmostra::i24, f};  // S24 in 3 or 4 bytes
  }
}

// --- Sources --------------------------------------------------------------------------

// A capture: its connection, its streams, the queue the reader takes from.
// Destroyed with the streams first, under the loop's lock.
class FontePulse final : public FonteDeAudio {
 public:
  FontePulse(std::unique_ptr<ConexaoPulse> c, std::uint32_t taxa) : conexao_(std::move(c)), taxa_(taxa) {}
  // Named with its class because a destructor does not dispatch to derived classes. The connection
  // goes right after, ending the loop's thread while the queue and the stream objects still exist.
  ~FontePulse() override {
    FontePulse::parar();
    conexao_.reset();
  }

  // Called by the stop request itself (any thread), and again at the
  // recording's end.
  void parar() override {
    {
      ConexaoPulse::Trava t(*conexao_);
      for (auto& f : fluxos_) f->desligar();
      // No callback runs any more: what waited for the other side of the mix
      // was captured before the stop too.
      std::vector<Quadro> resto;
      // The order keeps the tail: streams off, then the mixer's leftovers into the queue, and the
      // queue closed last, so that the reader gets them before `fechado`.
      misturador.esvaziar(resto);
      for (auto& q : resto) fila_.por(std::move(q));
    }
    fila_.fechar();
  }

  Leitura ler_ate(std::chrono::steady_clock::time_point ate) override { return fila_.ler_ate(ate); }
  std::vector<Aviso> avisos() override { return fila_.avisos(); }
  std::uint32_t taxa_do_dispositivo() const override { return taxa_; }

  ConexaoPulse& conexao() { return *conexao_; }
  FilaDeQuadros& fila() { return fila_; }
  // Each stream has its own allocation, so the reference returned here, and the address the
  // library holds, survive the vector growing for a second stream.
  FluxoDeGravacao& novo_fluxo() { return *fluxos_.emplace_back(std::make_unique<FluxoDeGravacao>()); }
  void definir_taxa(std::uint32_t t) { taxa_ = t; }

  // Frames waiting for the mixer, touched with the loop's lock held only.
  Misturador misturador;
  // Empty until the device's format is known. Each must be filled before its stream is connected,
  // because the delivery callback uses it without checking.
  std::optional<ConversorDeEntrada> conversor_microfone, conversor_computador;

 private:
  std::unique_ptr<ConexaoPulse> conexao_;
  FilaDeQuadros fila_;
  std::uint32_t taxa_;
  std::vector<std::unique_ptr<FluxoDeGravacao>> fluxos_;
};

class PlataformaPulse final : public PlataformaDeAudio {
 public:
  [[nodiscard]] Resultado<std::unique_ptr<FonteDeAudio>> abrir_microfone() override {
    auto conexao = ConexaoPulse::conectar();
    if (!conexao) return falha(std::string(kErroAoLerMicrofone) + conexao.error());
    // The source owns the connection before any query is made; its rate is provisional until the
    // device's is known.
    auto fonte = std::make_unique<FontePulse>(std::move(*conexao), kTaxaDeCaptura);
    // Declared after `fonte`, so an early return unlocks first and only then destroys the source,
    // whose destructor takes the lock again.
    ConexaoPulse::Trava t(fonte->conexao());

    const std::string nome = fonte->conexao().padroes().fonte;
    if (nome.empty()) return falha(std::string(kNenhumMicrofone));
    const auto info = fonte->conexao().fonte(nome);
    // A monitor of an output is no microphone: it would record the speakers.
    if (!info || info->monitor) return falha(std::string(kNenhumMicrofone));

    const FormatoDoDispositivo formato = formato_do_dispositivo(info->spec.format);
    // The converter refuses the formats no microphone is taken in.
    auto conversor = ConversorDeEntrada::criar(formato.nome, info->spec.rate, info->spec.channels);
    if (!conversor) return falha(conversor.error());
    fonte->conversor_microfone.emplace(std::move(*conversor));
    fonte->definir_taxa(info->spec.rate);

    // The callbacks keep a plain pointer: the source lives on the heap and does not move when its
    // owner changes, and parar removes the callbacks before it is destroyed.
    FontePulse* f = fonte.get();
    FluxoDeGravacao& fluxo = fonte->novo_fluxo();
    fluxo.ao_receber = [f](std::span<const std::byte> bytes) {
      std::vector<Quadro> quadros;
      f->conversor_microfone->converter(bytes, quadros);
      for (auto& q : quadros) f->fila().por(std::move(q));
    };
    // Only told: the recording goes on (and ends by its silence limit when
    // nothing comes any more).
    fluxo.ao_falhar = [](const std::string& texto) { std::fprintf(stderr, "microfone: %s\n", texto.c_str()); };
    // Only the sample format may differ from the device's; rate and channels stay as the converter
    // was told above.
    pa_sample_spec spec = info->spec;
    spec.format = formato.pedido;
    if (auto e = fluxo.ligar(fonte->conexao(), "microfone", spec, nome))
      return falha(std::string(e->criado ? kErroAoLigarMicrofone : kErroAoAbrirMicrofone) + e->texto);
    return std::unique_ptr<FonteDeAudio>(std::move(fonte));
  }

  Resultado<std::unique_ptr<FonteDeAudio>> abrir_audio_do_computador(AudioDoComputador tipo) override {
    const std::string prefixo(kErroDoAudioDoComputador);
    auto conexao = ConexaoPulse::conectar();
    if (!conexao) return falha(prefixo + conexao.error());
    auto fonte = std::make_unique<FontePulse>(std::move(*conexao), kTaxaDeCaptura);
    ConexaoPulse::Trava t(fonte->conexao());

    const auto padroes = fonte->conexao().padroes();
    // An empty name is not looked up; it counts as having no output.
    const auto saida = padroes.saida.empty() ? std::nullopt : fonte->conexao().saida(padroes.saida);
    if (!saida || saida->monitor.empty()) return falha(prefixo + "não há saída de som padrão");
    fonte->definir_taxa(saida->spec.rate);
    FontePulse* f = fonte.get();
    const bool misturar = tipo == AudioDoComputador::misturado;

    // Everything the computer plays: the monitor, taken as floats.
    pa_sample_spec spec = saida->spec;
    // The server converts to float whatever the output uses, so the formats need no table here,
    // unlike the microphone alone.
    spec.format = PA_SAMPLE_FLOAT32NE;
    auto conversor = ConversorDeEntrada::criar(FormatoDeAmostra::f32, spec.rate, spec.channels);
    if (!conversor) return falha(prefixo + conversor.error());
    f->conversor_computador.emplace(std::move(*conversor));
    FluxoDeGravacao& computador = f->novo_fluxo();
    // In a mix, one delivery may put no frame in the queue, or several: the mixer decides when a
    // frame goes out. Without a mix each converted frame goes straight on.
    computador.ao_receber = [f, misturar](std::span<const std::byte> bytes) {
      std::vector<Quadro> quadros, saida_;
      f->conversor_computador->converter(bytes, quadros);
      for (auto& q : quadros) {
        if (misturar) {
          f->misturador.do_computador(std::move(q), saida_);
        } else {
          saida_.push_back(std::move(q));
        }
      }
      for (auto& q : saida_) f->fila().por(std::move(q));
    };
    // The notice goes in before the queue is closed, so a reader that sees `fechado` can already
    // find the reason.
    computador.ao_falhar = [f](const std::string& texto) {
      f->fila().avisar({Aviso::Tipo::interrompido, texto});
      f->fila().fechar();
    };
    if (auto e = computador.ligar(f->conexao(), "audio-do-computador", spec, saida->monitor))
      return falha(prefixo + e->texto);

    // The computer's stream is already running here, and its deliveries can reach the mixer during
    // the waits below, before the microphone has sent anything.
    if (misturar) {
      const std::string nome = padroes.fonte;
      const auto info = nome.empty() ? std::nullopt : f->conexao().fonte(nome);
      // A monitor taken as the microphone would put the computer's audio into the mix twice.
      if (!info || info->monitor) return falha(prefixo + std::string(kNenhumMicrofone));
      pa_sample_spec spec_m = info->spec;
      spec_m.format = PA_SAMPLE_FLOAT32NE;
      auto conversor_m = ConversorDeEntrada::criar(FormatoDeAmostra::f32, spec_m.rate, spec_m.channels);
      if (!conversor_m) return falha(prefixo + conversor_m.error());
      f->conversor_microfone.emplace(std::move(*conversor_m));
      FluxoDeGravacao& microfone = f->novo_fluxo();
      microfone.ao_receber = [f](std::span<const std::byte> bytes) {
        std::vector<Quadro> quadros, saida_;
        f->conversor_microfone->converter(bytes, quadros);
        for (auto& q : quadros) f->misturador.do_microfone(std::move(q), saida_);
        for (auto& q : saida_) f->fila().por(std::move(q));
      };
      // The failure of either side ends the whole mixed capture, where a microphone recorded alone
      // only logs it.
      microfone.ao_falhar = computador.ao_falhar;
      if (auto e = microfone.ligar(f->conexao(), "microfone-misturado", spec_m, nome))
        return falha(prefixo + e->texto);
    }
    return std::unique_ptr<FonteDeAudio>(std::move(fonte));
  }
};

}  // namespace

std::unique_ptr<PlataformaDeAudio> plataforma_pulse() { return std::make_unique<PlataformaPulse>(); }

}  // namespace quorlane
