// What the segment pipeline adds to the decoding itself. A 60 s WAV of
// espeak-ng sentences (two voices) with pauses goes through the worker's
// path: 100 ms blocks into the voice-activity detector, the drain after each
// block, the flush at the end, so detection, speaker embeddings, decoding,
// clean-up and the conversation. Then the very segments the detector found
// are decoded alone, with the same model and threads. The counter "razao"
// is the pipeline's time over the decoding's (the goal is 1.10 at most).
//
// Uses the test models (tiny whisper, synthetic speaker, silero) made at
// start, and espeak-ng.

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/speech/segments.hpp"
#include "core/common/digest.hpp"
#include "platform/audio/capture_file.hpp"
#include "tests/support/audio_support.hpp"
#include "tools/test_models/test_models.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

struct Cenario {
  teste::PastaTemporaria pasta;
  std::vector<float> audio;
  std::shared_ptr<ModeloCarregado> modelo;
  ModeloDoCatalogo detector;
  std::string erro;
};

void preparar(Cenario& c) {
  const fs::path p = c.pasta.caminho();
  if (!gravar_modelo_whisper_minusculo(p / "ggml-minusculo.bin") ||
      !gravar_modelo_de_falante_minusculo(p / "campplus.onnx")) {
    c.erro = "não consegui gerar os modelos de teste";
    return;
  }
  fs::copy_file(QUORLANE_SILERO_VAD, p / "silero_vad.onnx");
  c.detector = {"silero_vad.onnx", "", *sha256_do_arquivo(p / "silero_vad.onnx"), "",
                fs::file_size(p / "silero_vad.onnx")};
  silenciar_log_do_reconhecedor();
  auto m = abrir_modelo_de_fala(p / "ggml-minusculo.bin");
  if (!m) {
    c.erro = m.error();
    return;
  }
  c.modelo = *m;

  const char* frases[] = {"Bom dia, doutora, as minhas pernas estão muito inchadas.",
                          "Desde quando a senhora sente esse inchaço?",
                          "Começou no verão passado e piora no fim da tarde.",
                          "Vamos medir a circunferência das pernas agora.",
                          "Tenho hematomas que aparecem sozinhos.",
                          "Vou pedir um ultrassom e uma bioimpedância."};
  std::vector<float> audio;
  for (std::size_t i = 0; audio.size() < 60u * kAmostrasPorSegundo; ++i) {
    auto f = teste::fala_16k(frases[i % std::size(frases)], i % 2 ? "pt-br+f3" : "pt-br");
    if (!f) {
      c.erro = f.error();
      return;
    }
    audio.insert(audio.end(), f->begin(), f->end());
    audio.insert(audio.end(), (10 + i % 3 * 5) * kAmostrasPorSegundo / 10,
                 0.0f);  // 1 to 2 s of pause
  }
  audio.resize(60u * kAmostrasPorSegundo);
  teste::gravar_wav_16k(p / "consulta.wav", audio);
  auto quadros = quadros_do_arquivo(p / "consulta.wav");
  if (!quadros) {
    c.erro = quadros.error();
    return;
  }
  for (const auto& q : *quadros) c.audio.insert(c.audio.end(), q.begin(), q.end());
}

Cenario& cenario() {
  static Cenario c;
  static const bool preparado = [] {
    preparar(c);
    return true;
  }();
  (void)preparado;
  return c;
}

// Every segment the detector finds in the audio fed in 100 ms blocks.
std::vector<std::vector<float>> achar_trechos(const Cenario& c) {
  auto d = abrir_detector_conferido(c.pasta.caminho(), c.detector);
  std::vector<std::vector<float>> trechos;
  auto recolher = [&] {
    while (auto t = d->primeiro()) {
      trechos.push_back(std::move(t->amostras));
      d->descartar_primeiro();
    }
  };
  for (std::size_t i = 0; i < c.audio.size(); i += 1600) {
    d->aceitar(std::span<const float>(c.audio).subspan(
        i, std::min<std::size_t>(1600, c.audio.size() - i)));
    recolher();
  }
  d->esvaziar();
  recolher();
  return trechos;
}

void BM_TrechosContraDecodificacao(benchmark::State& estado) {
  Cenario& c = cenario();
  if (!c.erro.empty()) {
    estado.SkipWithError(c.erro.c_str());
    return;
  }
  const std::vector<std::vector<float>> trechos = achar_trechos(c);
  OpcoesDoAplicativo o;
  o.pasta_de_dados = c.pasta.caminho() / "dados";
  o.trabalhadores = 1;
  Aplicativo app(std::move(o));
  double total_pipeline = 0, total_decodificacao = 0;
  std::size_t escritos = 0;

  for (auto _ : estado) {
    // What the worker sets up at its start is not timed.
    auto conversa = std::make_shared<Travado<Conversa>>();
    ContextoDoTrecho ctx = montar_contexto_do_trecho(
        app, c.modelo, std::move(*criar_estado(*c.modelo)),
        std::move(*abrir_separador_conferido(
            c.pasta.caminho(),
            {"campplus.onnx", "", *sha256_do_arquivo(c.pasta.caminho() / "campplus.onnx"), "", 0})),
        conversa, "", "");
    TrechosDaGravacao g;
    g.detector_do_microfone = std::move(*abrir_detector_conferido(c.pasta.caminho(), c.detector));
    g.detector_do_computador = std::move(*abrir_detector_conferido(c.pasta.caminho(), c.detector));
    g.inicio = std::chrono::steady_clock::now();

    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < c.audio.size(); i += 1600) {
      g.detector_do_microfone.aceitar(std::span<const float>(c.audio).subspan(
          i, std::min<std::size_t>(1600, c.audio.size() - i)));
      transcrever_trechos_prontos(ctx, g, false);
    }
    g.detector_do_computador.esvaziar();
    g.detector_do_microfone.esvaziar();
    transcrever_trechos_prontos(ctx, g, true);
    const auto t1 = std::chrono::steady_clock::now();

    auto so = criar_estado(*c.modelo);
    const int threads = static_cast<int>(std::min(ctx.processadores, 2u));
    const auto t2 = std::chrono::steady_clock::now();
    for (const auto& t : trechos)
      benchmark::DoNotOptimize(decodificar(*c.modelo, *so, t, threads, ctx.prompt_inicial));
    const auto t3 = std::chrono::steady_clock::now();

    const double pipeline = std::chrono::duration<double>(t1 - t0).count();
    total_pipeline += pipeline;
    total_decodificacao += std::chrono::duration<double>(t3 - t2).count();
    escritos = (*conversa->travar())->trechos.size();
    estado.SetIterationTime(pipeline);
  }
  estado.counters["trechos"] = static_cast<double>(trechos.size());
  estado.counters["escritos"] = static_cast<double>(escritos);
  estado.counters["so_whisper_s"] = total_decodificacao / static_cast<double>(estado.iterations());
  estado.counters["razao"] = total_pipeline / total_decodificacao;
}
BENCHMARK(BM_TrechosContraDecodificacao)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The parts the pipeline adds, alone: the detector over the 60 s, and the
// voice embeddings of the segments it found.
void BM_DetectorSobreSessentaSegundos(benchmark::State& estado) {
  Cenario& c = cenario();
  if (!c.erro.empty()) {
    estado.SkipWithError(c.erro.c_str());
    return;
  }
  for (auto _ : estado) benchmark::DoNotOptimize(achar_trechos(c));
}
BENCHMARK(BM_DetectorSobreSessentaSegundos)->Unit(benchmark::kMillisecond);

void BM_VozesDosTrechos(benchmark::State& estado) {
  Cenario& c = cenario();
  if (!c.erro.empty()) {
    estado.SkipWithError(c.erro.c_str());
    return;
  }
  const std::vector<std::vector<float>> trechos = achar_trechos(c);
  auto separador = abrir_separador_de_vozes(c.pasta.caminho() / "campplus.onnx");
  for (auto _ : estado)
    for (const auto& t : trechos) benchmark::DoNotOptimize(separador->vetor_da_voz(t));
  estado.counters["trechos"] = static_cast<double>(trechos.size());
}
BENCHMARK(BM_VozesDosTrechos)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorlane
