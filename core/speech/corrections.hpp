#pragma once
// The clinic's corrections: pairs of a wrong and a right form applied to every
// decoded segment ("monjaro" becomes "Mounjaro"). The text holds one
// correction per line, "wrong = right"; a line without "=" may use "→" or
// "->"; a line without a separator or with an empty side is ignored (and kept
// as it is when a correction is taught). A blank text means the factory list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"

namespace quorlane {

// The factory corrections, "wrong = right" one per line (22 lines, no line
// break after the last).
extern const std::string_view DEFAULT_CORRECTIONS;

struct Correction {
  std::string wrong;  // both non-empty and trimmed
  std::string right;
};

// --- Reading and applying ----------------------------------------------------------

// A line's two sides around its separator (the first "=", else the first "→",
// else the first "->"), untrimmed; none when the line has none.
struct LadosDaCorrecao {
  std::string_view antes;
  std::string_view depois;
};
std::optional<LadosDaCorrecao> separar_correcao(std::string_view linha);

// The corrections of the text (blank: the factory list) in line order, then
// stably sorted by the character count of the wrong form, longest first, so
// that a longer wrong form is replaced before a shorter one inside it.
std::vector<Correction> parse_corrections(std::string_view texto);

// Each correction in turn, on the result of the previous ones: every match of
// the wrong form that stands as a whole word (no letter or digit right before
// or after it) is replaced by the right form as written. Letters compare by
// their simple lower case, one character for one; accents are significant.
// Matches do not overlap and a replacement is not scanned again.
std::string apply_corrections(std::string_view texto, const std::vector<Correction>& correcoes);

// --- Teaching ------------------------------------------------------------------------

// The taught pair, trimmed, or the refusal: "escreva a palavra errada e a
// certa" for an empty side, "a correção não pode ter “=” nem quebra de linha"
// for a line break on either side or an "=" in the wrong form (an "=" in the
// right form belongs to it: the line splits at its first "=").
[[nodiscard]] Resultado<Correction> conferir_correcao_ensinada(std::string_view de,
                                                               std::string_view para);

// The corrections text after teaching the pair: the current text (blank: the
// factory list, which so becomes the clinic's own) without the corrections
// whose wrong form equals `wrong` in full lower case, then "wrong = right" as
// the last line. Lines without a separator (blank lines, notes) stay where
// they are.
std::string ensinar_no_texto_de_correcoes(std::string_view atual, const Correction& nova);

// The canonical line of a correction: wrong, " = ", right.
std::string linha_de_correcao(const Correction& c);

}  // namespace quorlane
