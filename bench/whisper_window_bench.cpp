// The decoder's speed on the light model's shape, per processor variant.
// A synthetic model with the light model's dimensions (768 wide, 12 heads,
// 12 + 12 layers, q5_1, about 190 MB) is written at start; 30 s of espeak-ng
// speech are decoded as the recording decodes a segment (the program's own
// parameters: 2 threads, greedy, Portuguese, the factory vocabulary as the
// prompt), once with the processor variant the program picked and once
// with the baseline x64 one, in the same run. Then 4, 8 and 15 s segments
// with the picked one: each pays the encoder of a whole 30 s window.
//
// The model recognises nothing, so two things are held to what speech
// gives: the tokens are capped at kTokensPorSegundo per second of audio (120
// for the 30 s window, about what 30 s of Portuguese speech decodes to), and
// the library's temperature fallback is off (the model's random tokens are
// all improbable, which would make the library decode every window six times
// over, something clear speech does not do). Everything else is the
// program's own decoding.
//
// Counters: rtf (seconds per second of audio, picked variant), rtf_base
// (x64), razao (rtf_base / rtf), rtf_4s, rtf_8s, rtf_15s; the label names the
// picked variant. Goal on an AVX-512 machine: rtf <= 0.5 and razao >= 4.

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/speech/engine/cpu_backend.hpp"
#include "app/speech/engine/recognizer.hpp"
#include "core/speech/vocabulary.hpp"
#include "tests/support/audio_support.hpp"
#include "tools/test_models/test_models.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

constexpr int kTokensPorSegundo = 4;
constexpr int kThreads = 2;  // what the recording gives the decoder
constexpr std::size_t kJanela = 30 * 16000;

struct Janela {
  teste::PastaTemporaria pasta;
  fs::path modelo;
  std::vector<float> audio;  // 30 s at 16 kHz
  std::string prompt;
  std::string erro;
};

Janela& janela() {
  static Janela j;
  static const bool pronta = [] {
    j.modelo = j.pasta.caminho() / "ggml-leve-sintetico.bin";
    if (auto r = gravar_modelo_whisper_minusculo(j.modelo, opcoes_do_modelo_leve()); !r) {
      j.erro = r.error();
      return false;
    }
    const char* frases[] = {
        "Bom dia, doutora, as minhas pernas estão muito inchadas e doem no fim do dia.",
        "Desde quando a senhora sente esse inchaço e esses hematomas?",
        "Começou no verão passado, depois da segunda gravidez, e piora no calor.",
        "Vamos medir a circunferência das pernas e fazer a bioimpedância agora.",
        "A meia elástica ajudou um pouco, mas a dor ao toque continua."};
    for (std::size_t i = 0; j.audio.size() < kJanela; ++i) {
      auto f = teste::fala_16k(frases[i % std::size(frases)]);
      if (!f) {
        j.erro = f.error();
        return false;
      }
      j.audio.insert(j.audio.end(), f->begin(), f->end());
      j.audio.insert(j.audio.end(), 16000 / 2, 0.0f);
    }
    j.audio.resize(kJanela);
    j.prompt = initial_prompt(DEFAULT_TERMS).text;
    silenciar_log_do_reconhecedor();
    return true;
  }();
  (void)pronta;
  return j;
}

struct Medida {
  double segundos = 0;
  double codificador = 0;  // the encoder alone, on the same samples
  int tokens = 0;
  std::string erro;
};

// Loads the model (not timed), decodes `amostras` once, frees the model, so
// that the processor variant can be swapped afterwards.
Medida decodificar_uma_vez(const Janela& j, std::span<const float> amostras) {
  Medida m;
  auto modelo = abrir_modelo_de_fala(j.modelo);
  if (!modelo) {
    m.erro = modelo.error();
    return m;
  }
  auto estado = criar_estado(**modelo);
  if (!estado) {
    m.erro = estado.error();
    return m;
  }
  const auto c0 = std::chrono::steady_clock::now();
  if (whisper_pcm_to_mel_with_state((*modelo)->contexto, estado->get(), amostras.data(),
                                    static_cast<int>(amostras.size()), kThreads) != 0 ||
      whisper_encode_with_state((*modelo)->contexto, estado->get(), 0, kThreads) != 0) {
    m.erro = "o codificador falhou";
    return m;
  }
  m.codificador = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
  whisper_full_params p = parametros_de_decodificacao(kThreads, j.prompt.c_str());
  p.max_tokens = kTokensPorSegundo * static_cast<int>(amostras.size() / 16000);
  p.temperature_inc = 0.0f;
  const auto t0 = std::chrono::steady_clock::now();
  const int r = whisper_full_with_state((*modelo)->contexto, estado->get(), p, amostras.data(),
                                        static_cast<int>(amostras.size()));
  m.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (r != 0) m.erro = "a decodificação falhou";
  for (int i = 0; i < whisper_full_n_segments_from_state(estado->get()); ++i)
    m.tokens += whisper_full_n_tokens_from_state(estado->get(), i);
  return m;
}

void BM_WhisperJanela30s(benchmark::State& estado) {
  Janela& j = janela();
  if (!j.erro.empty()) {
    estado.SkipWithError(j.erro.c_str());
    return;
  }
  const auto escolhida = variante_da_cpu();
  if (!escolhida) {
    estado.SkipWithError(escolhida.error().c_str());
    return;
  }
  fs::path arquivo_escolhido, arquivo_base;
  for (const auto& p : avaliar_plugins_da_cpu(pasta_das_bibliotecas_de_fala())) {
    if (p.variante == *escolhida) arquivo_escolhido = p.arquivo;
    if (p.variante == "x64") arquivo_base = p.arquivo;
  }
  if (arquivo_base.empty()) {
    estado.SkipWithError("não há a variante x64 ao lado das bibliotecas de fala");
    return;
  }
  const std::span<const float> audio(j.audio);
  Medida escolha, base, s4, s8, s15;
  for (auto _ : estado) {
    escolha = decodificar_uma_vez(j, audio);
    s4 = decodificar_uma_vez(j, audio.first(4 * 16000));
    s8 = decodificar_uma_vez(j, audio.first(8 * 16000));
    s15 = decodificar_uma_vez(j, audio.first(15 * 16000));
    if (auto r = trocar_plugin_da_cpu(arquivo_base); !r) {
      estado.SkipWithError(r.error().c_str());
      return;
    }
    base = decodificar_uma_vez(j, audio);
    if (auto r = trocar_plugin_da_cpu(arquivo_escolhido); !r) {
      estado.SkipWithError(r.error().c_str());
      return;
    }
    for (const Medida* m : {&escolha, &base, &s4, &s8, &s15}) {
      if (!m->erro.empty()) {
        estado.SkipWithError(m->erro.c_str());
        return;
      }
    }
    estado.SetIterationTime(escolha.segundos);
  }
  estado.SetLabel("variante=" + *escolhida);
  estado.counters["rtf"] = escolha.segundos / 30.0;
  estado.counters["rtf_base"] = base.segundos / 30.0;
  estado.counters["razao"] = base.segundos / escolha.segundos;
  estado.counters["rtf_4s"] = s4.segundos / 4.0;
  estado.counters["rtf_8s"] = s8.segundos / 8.0;
  estado.counters["rtf_15s"] = s15.segundos / 15.0;
  estado.counters["codificador_s"] = escolha.codificador;
  estado.counters["codificador_base_s"] = base.codificador;
  estado.counters["tokens"] = escolha.tokens;
  estado.counters["tokens_base"] = base.tokens;
}
BENCHMARK(BM_WhisperJanela30s)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace quorlane
