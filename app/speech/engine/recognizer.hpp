#pragma once
// Speech recognition with whisper.cpp: a model file loaded once and shared by
// reference, one decoding state per recording, and the full decoding of one
// speech segment (16 kHz mono samples) into its text.
//
// Every parameter the program relies on is set here explicitly: whisper.cpp
// 1.9.1's own defaults turn the GPU and flash attention on.

#include <whisper.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/result.hpp"

namespace quorlane {

// --- The model ---------------------------------------------------------------------

// A loaded recognition model: a whisper context created without a decoding
// state. Released when the last reference goes.
struct ModeloCarregado {
  whisper_context* contexto = nullptr;
  ModeloCarregado() = default;
  ModeloCarregado(const ModeloCarregado&) = delete;
  ModeloCarregado& operator=(const ModeloCarregado&) = delete;
  ~ModeloCarregado();
};

// CPU only, flash attention off, device 0, token-level timestamps off.
whisper_context_params parametros_do_modelo();

// Sends the library's own log output to a silent hook (once per process);
// the hook keeps the last error line of the calling thread as the
// description of a failed load.
void silenciar_log_do_reconhecedor();

// Loads a ggml model file. The error is the description of the failure
// (without the caller's prefix).
[[nodiscard]] Resultado<std::shared_ptr<ModeloCarregado>> abrir_modelo_de_fala(const std::filesystem::path& arquivo);

// --- Decoding ------------------------------------------------------------------------

// One recognizer state, used by one thread at a time.
class EstadoDoReconhecedor {
 public:
  EstadoDoReconhecedor() = default;
  explicit EstadoDoReconhecedor(whisper_state* s) : estado_(s) {}
  EstadoDoReconhecedor(EstadoDoReconhecedor&& o) noexcept : estado_(std::exchange(o.estado_, nullptr)) {}
  EstadoDoReconhecedor& operator=(EstadoDoReconhecedor&& o) noexcept;
  EstadoDoReconhecedor(const EstadoDoReconhecedor&) = delete;
  EstadoDoReconhecedor& operator=(const EstadoDoReconhecedor&) = delete;
  ~EstadoDoReconhecedor();
  whisper_state* get() const { return estado_; }

 private:
  whisper_state* estado_ = nullptr;
};

// The error is "Failed to create a new whisper context." (the library's
// failure has no text of its own).
[[nodiscard]] Resultado<EstadoDoReconhecedor> criar_estado(const ModeloCarregado& modelo);

// Greedy sampling with best-of 1, no carried-over context, a single output
// segment, Portuguese, nothing printed, the initial prompt given (may be
// empty); the library's defaults for everything else.
whisper_full_params parametros_de_decodificacao(int threads, const char* prompt_inicial);

// Decodes one speech segment and joins the texts of the decoded segments in
// order with nothing between them. Fails when the library reports failure.
[[nodiscard]] Resultado<std::string> decodificar(const ModeloCarregado& modelo, EstadoDoReconhecedor& estado,
                                   std::span<const float> amostras, int threads,
                                   const std::string& prompt_inicial);

}  // namespace quorlane
