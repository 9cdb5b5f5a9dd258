/*
 * Runs whisper.cpp over speech samples and returns their text. A model is opened only once a
 * processor plug-in is in place; a state is then made from it, and decoding passes both to the
 * library with one set of parameters. The model and the state are raw library handles, each freed
 * by the wrapper that owns it. The model must stay alive while its states are being decoded with.
 */
#include "app/speech/engine/recognizer.hpp"

#include "app/speech/engine/cpu_backend.hpp"
#include "app/speech/engine/versions.hpp"

#include <mutex>
#include <utility>

namespace quorlane {
namespace {

// One per thread, so loads running on two threads don't report each other's errors; the load reads
// it on the thread that called the library.
thread_local std::string ultimo_erro_do_log;

// Whatever is below or beside the error level is dropped. "failed\n" is kept as "failed", while a
// lone "\n" trims to nothing and leaves the earlier message in place.
void gancho_silencioso(ggml_log_level nivel, const char* texto, void*) {
  if (nivel != GGML_LOG_LEVEL_ERROR || !texto) return;
  std::string linha(texto);
  while (!linha.empty() && (linha.back() == '\n' || linha.back() == ' ')) linha.pop_back();
  if (!linha.empty()) ultimo_erro_do_log = std::move(linha);
}

}  // namespace

ModeloCarregado::~ModeloCarregado() {
  if (contexto) whisper_free(contexto);
}

whisper_context_params parametros_do_modelo() {
  whisper_context_params p = whisper_context_default_params();
  p.use_gpu = false;
  p.flash_attn = false;
  p.gpu_device = 0;
  p.dtw_token_timestamps = false;
  return p;
}

// Until this has run, the hook keeps nothing, and a failed load can only give the general message
// that names the path.
void silenciar_log_do_reconhecedor() {
  static std::once_flag uma_vez;
  std::call_once(uma_vez, [] { whisper_log_set(gancho_silencioso, nullptr); });
}

Resultado<std::shared_ptr<ModeloCarregado>> abrir_modelo_de_fala(const std::filesystem::path& arquivo) {
  const std::string caminho = arquivo.string();
  // c_str() would end at the NUL, and the library would open another, shorter path: "a\0b" would
  // open "a".
  if (caminho.find('\0') != std::string::npos) return falha("o caminho do modelo tem um caractere nulo");
  // No processor kernels: the library would abort inside the load.
  if (auto cpu = carregar_plugin_da_cpu(); !cpu) return falha(cpu.error());
  // Otherwise an earlier failure on this thread could be given as the reason for this one.
  ultimo_erro_do_log.clear();
  whisper_context* ctx = whisper_init_from_file_with_params_no_state(caminho.c_str(), parametros_do_modelo());
  if (!ctx) {
    return falha(ultimo_erro_do_log.empty() ? "o arquivo " + caminho + " não é um modelo que a biblioteca leia"
                                            : ultimo_erro_do_log);
  }
  auto modelo = std::make_shared<ModeloCarregado>();
  modelo->contexto = ctx;
  return modelo;
}

EstadoDoReconhecedor& EstadoDoReconhecedor::operator=(EstadoDoReconhecedor&& o) noexcept {
  if (this != &o) {
    // The state held so far is freed before the new one is taken; `o` is left null, so its
    // destructor frees nothing.
    if (estado_) whisper_free_state(estado_);
    estado_ = std::exchange(o.estado_, nullptr);
  }
  return *this;
}

EstadoDoReconhecedor::~EstadoDoReconhecedor() {
  if (estado_) whisper_free_state(estado_);
}

Resultado<EstadoDoReconhecedor> criar_estado(const ModeloCarregado& modelo) {
  whisper_state* s = modelo.contexto ? whisper_init_state(modelo.contexto) : nullptr;
  if (!s) return falha("Failed to create a new whisper context.");
  return EstadoDoReconhecedor(s);
}

// The result keeps the pointer `prompt_inicial`, not a copy: the text must live until decoding
// with these parameters ends.
whisper_full_params parametros_de_decodificacao(int threads, const char* prompt_inicial) {
  whisper_full_params p = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  p.greedy.best_of = 1;
  p.n_threads = threads;
  // A state can decode several segments in turn; the text of an earlier one must not become the
  // prompt of the next.
  p.no_context = true;
  p.single_segment = true;
  p.print_special = false;
  p.print_progress = false;
  p.print_realtime = false;
  p.print_timestamps = false;
  p.initial_prompt = prompt_inicial;
  p.language = "pt";
  return p;
}

Resultado<std::string> decodificar(const ModeloCarregado& modelo, EstadoDoReconhecedor& estado,
                                   std::span<const float> amostras, int threads,
                                   const std::string& prompt_inicial) {
  if (!modelo.contexto || !estado.get()) return falha("reconhecedor não preparado");
  // The library reads the prompt up to its first NUL: a NUL inside the terms
  // is dropped rather than cutting the prompt short.
  std::string prompt = prompt_inicial;
  std::erase(prompt, '\0');
  const whisper_full_params p = parametros_de_decodificacao(threads, prompt.c_str());
  if (whisper_full_with_state(modelo.contexto, estado.get(), p, amostras.data(),
                              static_cast<int>(amostras.size())) != 0) {
    return falha("a decodificação falhou");
  }
  std::string texto;
  const int n = whisper_full_n_segments_from_state(estado.get());
  // With no segments the answer is an empty text, not a failure; a null segment text is skipped.
  for (int i = 0; i < n; ++i) {
    if (const char* t = whisper_full_get_segment_text_from_state(estado.get(), i)) texto += t;
  }
  return texto;
}

std::string_view versao_do_whisper() { return whisper_version(); }

}  // namespace quorlane
