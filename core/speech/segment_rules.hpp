#pragma once
// The rules one speech segment goes through on its way into the transcript:
// the echo tests (a microphone segment that only repeats what the computer
// played, by time overlap before decoding and by words after it), the
// clean-up of the decoded text, the phrases the recognizer invents on
// silence or noise, and the segment's times in the conversation's clock.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/speech/corrections.hpp"

namespace quorlane {

inline constexpr std::uint32_t kAmostrasPorSegundo = 16000;

// Source numbers of a speech segment.
inline constexpr std::uint8_t kFonteMicrofone = 0;  // no computer audio captured
inline constexpr std::uint8_t kFonteMicrofoneNaTeleconsulta = 1;
inline constexpr std::uint8_t kFonteComputador = 2;

// --- Echo by overlap --------------------------------------------------------------------

// Start and end of one computer-audio speech segment, in seconds since the
// recording's start instant.
struct IntervaloDeFala {
  double inicio = 0;
  double fim = 0;
};

// A microphone segment covered this much by computer speech is its echo.
inline constexpr double kCoberturaDeEco = 0.65;

// The share of [inicio, fim] that the intervals cover, their overlaps with it
// added up and the share limited to 1; none when the span is not positive.
std::optional<double> medir_cobertura(double inicio, double fim,
                                      std::span<const IntervaloDeFala> intervalos);

// True when the share reaches kCoberturaDeEco (a span that is not positive
// is never an echo).
bool descartar_por_sobreposicao(double inicio, double fim,
                                std::span<const IntervaloDeFala> intervalos);

// --- Echo by words -----------------------------------------------------------------------

// True when, for one of the recent computer texts (oldest first), both have
// at least 3 significant words and at least 60 % of the shorter list (the
// segment's when equally long), repeats counted, is among the longer's words.
bool descartar_por_palavras(std::string_view texto, std::span<const std::string_view> recentes);

// --- Decoded text ---------------------------------------------------------------------------

// White space collapsed; bracketed ("(", "[" with one shared depth) and
// starred passages removed with their marks, an unclosed one up to the end;
// white space collapsed again.
std::string limpar_texto_decodificado(std::string_view texto);

// The invented phrases in comparison form (see chave_de_alucinacao).
extern const std::array<std::string_view, 9> FRASES_DE_ALUCINACAO;

// Name key, full lower case, only letters, digits and white space kept,
// white space collapsed and trimmed.
std::string chave_de_alucinacao(std::string_view texto);

// The whole text is one of FRASES_DE_ALUCINACAO, also when only letters "s"
// follow it.
bool reconhecer_alucinacao(std::string_view texto);

// The text a decoded segment contributes: cleaned, then none when it holds
// no letter or digit or is an invented phrase, else corrected.
std::optional<std::string> preparar_texto_do_trecho(std::string_view decodificado,
                                                    const std::vector<Correction>& correcoes);

// --- Times ---------------------------------------------------------------------------------

struct TemposDoTrecho {
  std::uint64_t startMs = 0;
  std::uint64_t endMs = 0;
};

// The offset plus the segment's first and past-the-last sample in whole
// milliseconds (remainder dropped), the samples counted by its detector.
TemposDoTrecho calcular_tempos_do_trecho(std::uint64_t deslocamento_ms,
                                         std::uint64_t amostra_inicial, std::uint64_t amostras);

}  // namespace quorlane
