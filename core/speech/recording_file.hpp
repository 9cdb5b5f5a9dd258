#pragma once
// The consultation's recording file and the microphone level meter, the
// parts that need no file or clock: the 44-byte header of a 16 kHz mono
// 16-bit PCM WAV file, the conversion of float samples, the reading of an
// existing file's header before appending, and the level (root mean square)
// reported to the page about every 150 ms.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// --- File format ---------------------------------------------------------------------

inline constexpr std::uint32_t kTaxaDaGravacao = 16000;
inline constexpr std::size_t kTamanhoDoCabecalhoWav = 44;
inline constexpr std::uint64_t kPosicaoDoTamanhoDosDados = 40;

// RIFF size 36 + data bytes at byte 4, data bytes at byte 40.
std::array<std::byte, kTamanhoDoCabecalhoWav> montar_cabecalho_wav(std::uint32_t bytes_de_dados);

// The two size fields of a file whose data-size field sits at
// `posicao_do_tamanho`: RIFF = posicao_do_tamanho + dados - 4.
std::uint32_t tamanho_riff(std::uint64_t posicao_do_tamanho, std::uint64_t bytes_de_dados);

// Clamped to -1..1, times 32767, truncated toward zero; NaN gives 0.
std::int16_t amostra_para_pcm16(float amostra);

// --- Appending -------------------------------------------------------------------------

// Where the samples of an existing recording end and the writer goes on.
struct DadosDaGravacao {
  std::uint64_t posicao_do_tamanho = kPosicaoDoTamanhoDosDados;  // of the "data" chunk's size field
  std::uint64_t bytes_de_dados = 0;
};

// Walks the chunks of an existing file ("RIFF", "WAVE", then chunk by chunk
// to "data", with "fmt " before it) given its first bytes and its length.
// Only a file this program could have written is continued: PCM 16-bit mono
// 16 kHz, the "data" chunk last, both sizes matching the file's length and a
// whole number of samples. Anything else is refused with a description, and
// the caller leaves the file as it is.
[[nodiscard]] Resultado<DadosDaGravacao> ler_cabecalho_da_gravacao(
    std::span<const std::byte> inicio, std::uint64_t tamanho_do_arquivo);

// --- Level meter ---------------------------------------------------------------------------

inline constexpr std::chrono::milliseconds kIntervaloDoNivel{150};

struct MedidorDeNivel {
  float soma = 0.0f;  // of the squares since the last report
  std::uint64_t contagem = 0;
  std::chrono::steady_clock::time_point ultimo_relato;  // the worker's start, at first
};

// Adds a block of microphone samples (16 kHz); when more than 150 ms have
// passed since the last report and some sample came in, gives the level
// sqrt(sum / count) and starts a new interval at `agora`.
std::optional<float> medir_nivel(MedidorDeNivel& medidor, std::span<const float> bloco,
                                 std::chrono::steady_clock::time_point agora);

// The level as the shortest decimal that reads back as the same float; a
// level that is not finite as null.
Json nivel_em_json(float nivel);

}  // namespace quorlane
