/*
 * Turns detected speech into stored transcript lines and opens the voice engines after their model
 * files pass the digest check. The drain empties the computer's detector first, because its
 * intervals and texts are what microphone segments are compared with for echo. Each segment then
 * goes through transcrever_trecho, which tests overlap and decodes, and concluir_trecho, which
 * cleans the text, picks the speaker, appends and notifies. The conversation is locked briefly and
 * separately for the speaker and for the append, never during decoding.
 */
#include "app/speech/segments.hpp"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include "app/speech/speech_models.hpp"
#include "core/common/text.hpp"
#include "core/speech/speakers.hpp"
#include "core/speech/vocabulary.hpp"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

// Gives the pipeline one source of time, so a clock supplied in the context governs the queue's
// waiting and the expiry of both echo memories alike.
Instante ler_relogio(const ContextoDoTrecho& c) {
  return c.agora ? c.agora() : std::chrono::steady_clock::now();
}

double segundos_desde(Instante inicio, Instante agora) {
  return std::chrono::duration<double>(agora - inicio).count();
}

// The shared opening of both engines: presence, then digest, then `abrir` on the full path. The
// return type is taken from what `abrir` returns, so each caller gets its own engine's result
// type.
template <class Abertura>
auto abrir_conferido(const fs::path& pasta, const ModeloDoCatalogo& modelo, std::string_view erro,
                     Abertura abrir) -> decltype(abrir(pasta)) {
  const fs::path arquivo = pasta / modelo.file;
  std::error_code ec;
  // A file deleted as damaged earlier in this run is missing too, so the recorded defect is
  // preferred to the plain opening text.
  if (!fs::is_regular_file(arquivo, ec)) return falha(defeito_do_modelo(pasta, modelo).value_or(std::string(erro)));
  if (auto ok = conferir_antes_de_carregar(pasta, modelo); !ok)
    return falha(defeito_do_modelo(pasta, modelo).value_or(std::string(erro) + ": " + ok.error()));
  return abrir(arquivo);
}

// Called once the append is over, so an exception from the emission must not escape and stop the
// recording worker.
void emitir_trecho(const Aplicativo& app, const Segment& s) {
  try {
    app.emitir(kEventoDeTrecho, para_json(s));
  } catch (...) {
    // A failed emission is ignored.
  }
}

}  // namespace

// --- Opening the engines ------------------------------------------------------------

std::string caminho_do_separador_de_vozes(const fs::path& pasta) {
  return substituir_utf8_invalido((pasta / "campplus.onnx").string());
}

Resultado<DetectorDeFala> abrir_detector_conferido(const fs::path& pasta,
                                                   const ModeloDoCatalogo& modelo) {
  return abrir_conferido(pasta, modelo, kErroDoDetectorDeFala,
                         [](const fs::path& arquivo) { return abrir_detector_de_fala(arquivo); });
}

Resultado<SeparadorDeVozes> abrir_separador_conferido(const fs::path& pasta,
                                                      const ModeloDoCatalogo& modelo) {
  return abrir_conferido(pasta, modelo, kErroDoSeparadorDeVozes,
                         [](const fs::path& arquivo) { return abrir_separador_de_vozes(arquivo); });
}

// --- What a recording keeps ------------------------------------------------------------

unsigned contar_processadores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 2 : n;
}

ContextoDoTrecho montar_contexto_do_trecho(Aplicativo& app, std::shared_ptr<ModeloCarregado> modelo,
                                           EstadoDoReconhecedor estado, SeparadorDeVozes separador,
                                           std::shared_ptr<Travado<Conversa>> conversa,
                                           std::string_view termos, std::string_view correcoes) {
  ContextoDoTrecho c;
  c.modelo = std::move(modelo);
  c.estado = std::move(estado);
  c.processadores = contar_processadores();
  c.prompt_inicial = initial_prompt(termos).text;
  c.correcoes = parse_corrections(correcoes);
  // A negative dimension becomes 0 here; cast directly to an unsigned type it would turn into a
  // huge size. It has to be read before `separador` is moved away on the next step.
  c.dimensao = static_cast<std::size_t>(std::max<std::int32_t>(0, separador.dimensao()));
  c.separador = std::move(separador);
  // Read through `conversa` before the pointer is moved into the context.
  if (auto g = conversa->travar()) c.deslocamento_ms = (*g)->milissegundos_gravados;
  c.conversa = std::move(conversa);
  c.app = &app;
  return c;
}

// --- The pipeline -----------------------------------------------------------------------

void transcrever_trechos_prontos(ContextoDoTrecho& c, TrechosDaGravacao& g, bool flush) {
  while (!g.detector_do_computador.vazio()) {
    auto t = g.detector_do_computador.primeiro();
    if (!t) break;
    g.detector_do_computador.descartar_primeiro();
    // The detector gives no wall time, so the moment of taking out stands for the end of the
    // speech and the duration is subtracted for its start: 2 s of samples taken out at 10 s become
    // the interval 8 to 10.
    const double agora = segundos_desde(g.inicio, ler_relogio(c));
    const double duracao = static_cast<double>(t->amostras.size()) / kAmostrasPorSegundo;
    // Intervals that ended 60 s ago or more are forgotten, which keeps the list bounded: at 100 s,
    // one that ended at 40 goes and one that ended at 40.5 stays.
    std::erase_if(g.intervalos, [&](const IntervaloDeFala& i) {
      return !(agora - i.fim < std::chrono::duration<double>(kMemoriaDosIntervalos).count());
    });
    // Recorded before decoding, so the interval counts for the overlap test even when the decoding
    // fails or its text is dropped.
    g.intervalos.push_back({agora - duracao, agora});
    transcrever_trecho(c, kFonteComputador, t->amostras,
                       static_cast<std::uint32_t>(std::max(0, t->inicio)), agora - duracao, agora,
                       g.falas_recentes, g.intervalos);
  }

  while (!g.detector_do_microfone.vazio()) {
    auto t = g.detector_do_microfone.primeiro();
    if (!t) break;
    g.detector_do_microfone.descartar_primeiro();
    // One reading serves both the waiting time and the segment's end, so the two agree.
    const Instante instante = ler_relogio(c);
    const double agora = segundos_desde(g.inicio, instante);
    const double duracao = static_cast<double>(t->amostras.size()) / kAmostrasPorSegundo;
    // A negative start sample is raised to 0 first, since converting it to unsigned would place
    // the segment far in the future.
    g.pendentes.push_back({std::move(t->amostras), instante, agora - duracao, agora,
                           static_cast<std::uint32_t>(std::max(0, t->inicio))});
  }

  while (!g.pendentes.empty()) {
    // Stopping at the first young segment is enough, because the queue is in the order of taking
    // out and those behind it are no older. One taken out at 10.0 s still waits at 11.4 and goes
    // at 11.5. An age below zero counts as zero.
    if (!flush && g.fonte_do_microfone == kFonteMicrofoneNaTeleconsulta) {
      const auto idade =
          std::max(Instante::duration::zero(), ler_relogio(c) - g.pendentes.front().tirado_em);
      if (idade < kEsperaDoMicrofone) break;
    }
    // Moved out before the pop, which destroys the front element.
    TrechoPendente p = std::move(g.pendentes.front());
    g.pendentes.pop_front();
    transcrever_trecho(c, g.fonte_do_microfone, p.amostras, p.amostra_inicial, p.inicio, p.fim,
                       g.falas_recentes, g.intervalos);
  }
}

void transcrever_trecho(ContextoDoTrecho& c, std::uint8_t fonte, std::span<const float> amostras,
                        std::uint32_t amostra_inicial, double inicio, double fim,
                        std::vector<FalaRecenteDoComputador>& recentes,
                        std::span<const IntervaloDeFala> intervalos) {
  // Before decoding, so that an echo costs nothing.
  if (fonte == kFonteMicrofoneNaTeleconsulta && descartar_por_sobreposicao(inicio, fim, intervalos))
    return;
  if (amostras.empty() || !c.modelo) return;
  // Keeps the thread count between 1 and 2: a count of 0 gives 1, and 8 gives 2.
  const int threads = static_cast<int>(std::clamp(c.processadores, 1u, 2u));
  if (c.antes_de_decodificar) c.antes_de_decodificar();
  auto decodificado = decodificar(*c.modelo, c.estado, amostras, threads, c.prompt_inicial);
  // A failed decoding drops this segment silently and the recording goes on with the next one.
  if (!decodificado) return;
  concluir_trecho(c, fonte, amostras, amostra_inicial, *decodificado, recentes);
}

// Works on the corrected text throughout, so the word comparison sets corrected microphone text
// against corrected computer text. Both early returns come before the speaker is decided, so a
// dropped segment does not alter the speaker sets.
void concluir_trecho(ContextoDoTrecho& c, std::uint8_t fonte, std::span<const float> amostras,
                     std::uint32_t amostra_inicial, std::string_view decodificado,
                     std::vector<FalaRecenteDoComputador>& recentes) {
  std::optional<std::string> texto = preparar_texto_do_trecho(decodificado, c.correcoes);
  if (!texto) return;
  const Instante agora = ler_relogio(c);
  if (fonte == kFonteMicrofoneNaTeleconsulta) {
    // These views point into the strings of `recentes`, which must not change until the comparison
    // is done. Texts written 30 s ago or more are passed over here but not erased.
    std::vector<std::string_view> ainda_valem;
    for (const auto& r : recentes)
      if (agora - r.escrita_em < kMemoriaDasFalasRecentes) ainda_valem.push_back(r.texto);
    if (descartar_por_palavras(*texto, ainda_valem)) return;
  }
  if (fonte == kFonteComputador) {
    std::erase_if(recentes, [&](const FalaRecenteDoComputador& r) {
      return agora - r.escrita_em >= kMemoriaDasFalasRecentes;
    });
    // Stored as a copy, because `texto` is moved into the segment further down.
    recentes.push_back({agora, *texto});
  }

  Segment s;
  // Decided before the append takes its lock, since decidir_falante locks the conversation itself.
  s.speaker = decidir_falante(c, fonte, amostras);
  // The sample position counts from this recording's start; the offset places it after what the
  // conversation had already recorded.
  const TemposDoTrecho tempos =
      calcular_tempos_do_trecho(c.deslocamento_ms, amostra_inicial, amostras.size());
  s.startMs = tempos.startMs;
  s.endMs = tempos.endMs;
  s.text = std::move(*texto);
  if (c.conversa) {
    // The guard ends with this statement, so the event and the trigger run without the
    // conversation locked.
    if (auto g = c.conversa->travar()) (*g)->trechos.push_back(s);
  }
  if (!c.app) return;
  emitir_trecho(*c.app, s);
  if (c.estruturar_se_preciso) c.estruturar_se_preciso(*c.app, false);
}

// Microphone speech in a teleconsultation is fixed at 0 and computer voices start at 1, so the two
// sources cannot share a number there.
std::uint32_t decidir_falante(ContextoDoTrecho& c, std::uint8_t fonte,
                              std::span<const float> amostras) {
  if (fonte == kFonteMicrofoneNaTeleconsulta) return 0;
  const bool do_computador = fonte == kFonteComputador;
  const std::uint32_t reserva = do_computador ? 1 : 0;
  // The embedding is computed before the lock is taken, so other users of the conversation do not
  // wait for it.
  auto vetor = c.separador.vetor_da_voz(amostras);
  if (!vetor || !embedding_utilizavel(*vetor, c.dimensao) || !c.conversa) return reserva;
  auto g = c.conversa->travar();
  if (!g) return reserva;
  SpeakerSet& falantes = do_computador ? (*g)->falantes_do_computador : (*g)->falantes_do_microfone;
  const float duracao =
      static_cast<float>(amostras.size()) / static_cast<float>(kAmostrasPorSegundo);
  const std::uint32_t posicao = assign_speaker(falantes, *vetor, duracao);
  // The set's positions start at 0: the computer's first voice gets 1 and its second 2, while the
  // microphone's first gets 0.
  return do_computador ? 1 + posicao : posicao;
}

}  // namespace quorlane
