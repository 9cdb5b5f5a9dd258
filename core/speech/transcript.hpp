#pragma once
// The transcript of a consultation as the recording builds it: segments of
// speech with their times and speaker, the text the Transcrição screen shows
// (runs of one speaker merged, blocks per speaker) and the saved transcript's
// file names and header.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// One transcript segment (milliseconds since the conversation's first recording).
struct Segment {
  std::uint64_t startMs = 0;
  std::uint64_t endMs = 0;
  std::uint32_t speaker = 0;
  std::string text;
};

// --- JSON ------------------------------------------------------------------------------

// {startMs, endMs, speaker, text}, all required; also [startMs, endMs, speaker, text].
[[nodiscard]] Resultado<Segment> ler_segment(const Json& v);
// The keys in that order (the payload of "transcricao-trecho").
Json para_json(const Segment& s);

// --- Text --------------------------------------------------------------------------------

// The trimmed name of speaker i, or "Pessoa {i + 1}" when it has no non-blank name.
std::string speaker_label(std::uint32_t i, std::span<const std::string> nomes);

// Consecutive segments of one speaker joined by a space, each run as
// "{label}: {text}", runs separated by a blank line; no segments, "".
std::string montar_texto_da_transcricao(std::span<const Segment> trechos,
                                        std::span<const std::string> nomes);

// --- Saved transcript -----------------------------------------------------------------------

inline constexpr std::string_view kPastaDeTranscricoes = "transcricoes";

// "transcricao 2024-05-03 14h05.txt" and "audio 2024-05-03 14h05.wav".
std::string transcript_file_name(const DataHora& inicio);
std::string audio_file_name(const DataHora& inicio);

// The three lines and the blank line above the text; the second line names
// the recording copy, or says that there is none.
std::string transcript_header(const DataHora& inicio, const std::optional<std::string>& audio);

// The whole file: header, the trimmed text, one line break.
std::string montar_arquivo_da_transcricao(const DataHora& inicio,
                                          const std::optional<std::string>& audio,
                                          std::string_view texto);

}  // namespace quorlane
