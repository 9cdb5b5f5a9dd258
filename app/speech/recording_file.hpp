#pragma once
// The recording in progress, "em-andamento.wav" in the data folder's
// "gravacoes": opened (or continued) by the recording worker at its start,
// written block by block through an 8 KiB buffer and finalized at the end;
// copied into the patient folder when the transcript is saved. Also the
// event that carries the microphone level to the page.
//
// Only the worker thread touches a writer. The two sizes of the header are
// brought up to date after every flush of the buffer, so a copy taken while
// the recording goes on plays everything written so far.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/application.hpp"
#include "core/common/result.hpp"
#include "core/speech/recording_file.hpp"

namespace quorlane {

inline constexpr std::string_view kEventoDeNivel = "transcricao-nivel";
inline constexpr std::string_view kEventoDeErroDaTranscricao = "transcricao-erro";
inline constexpr std::string_view kAudioNaoVaiSerGuardado = "o áudio não vai ser guardado: ";
inline constexpr std::string_view kArquivoDaGravacao = "em-andamento.wav";
inline constexpr std::size_t kBufferDaGravacao = 8192;

// "gravacoes"/"em-andamento.wav" in the data folder; the folder is created,
// the file neither created nor tested.
[[nodiscard]] Resultado<std::filesystem::path> arquivo_da_gravacao(const Aplicativo& app);

class GravacaoWav {
 public:
  GravacaoWav(GravacaoWav&& o) noexcept;
  GravacaoWav& operator=(GravacaoWav&& o) noexcept;
  GravacaoWav(const GravacaoWav&) = delete;
  GravacaoWav& operator=(const GravacaoWav&) = delete;
  // Finalizes a recording that was not closed (an exception on the way out).
  ~GravacaoWav();

  // Written so far, those that were in the file when it was opened included.
  std::uint64_t bytes_de_dados() const { return no_disco_ + buffer_.size(); }

 private:
  GravacaoWav() = default;
  friend Resultado<GravacaoWav> abrir_arquivo_wav(const std::filesystem::path& caminho);
  friend void gravar_amostras_wav(std::optional<GravacaoWav>& gravacao,
                                  std::span<const float> amostras);
  friend Resultado<void> fechar_gravacao_wav(GravacaoWav& gravacao);

  [[nodiscard]] bool descarregar();
  [[nodiscard]] bool atualizar_tamanhos();

  std::filesystem::path caminho_;
  int fd_ = -1;
  DadosDaGravacao dados_;       // where the data-size field sits
  std::uint64_t no_disco_ = 0;  // data bytes already in the file
  std::uint64_t limite_ = 0;    // data bytes the two 32-bit sizes can count
  std::vector<std::byte> buffer_;
};

// Continues an existing regular file that this program could have written
// (PCM 16-bit mono 16 kHz with consistent sizes) after its last sample, or
// creates the file with a 44-byte header. The error describes why the file
// cannot be written; an existing file is then left as it was.
[[nodiscard]] Resultado<GravacaoWav> abrir_arquivo_wav(const std::filesystem::path& caminho);

// The same for the worker: a failure goes to the page as "transcricao-erro"
// ("o áudio não vai ser guardado: " and why), and the recording goes on
// without a file.
std::optional<GravacaoWav> abrir_gravacao_wav(const Aplicativo& app,
                                              const std::filesystem::path& caminho);

// Appends the samples as 16-bit PCM (nothing without a writer). A sample that
// cannot be written (the disk refused the buffer) is dropped and not counted.
void gravar_amostras_wav(std::optional<GravacaoWav>& gravacao, std::span<const float> amostras);

// Flushes, writes both sizes and closes. Fails when a write failed or the
// data are not a whole number of samples; the worker ignores it.
[[nodiscard]] Resultado<void> fechar_gravacao_wav(GravacaoWav& gravacao);

// "transcricao-nivel" with the level; a failed emission is ignored.
void emitir_nivel(const Aplicativo& app, float nivel);

}  // namespace quorlane
