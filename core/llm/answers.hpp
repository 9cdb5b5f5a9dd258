#pragma once
// Reading the language model's answers. A model asked for a JSON object often
// wraps it in a code fence or a sentence of prose, and writes numbers the
// Brazilian way; these rules cut the object out, read texts, numbers, masses
// and the ultrasound grade from it, and hold the value rules of the
// structured note. None of them fails: each gives an empty text, an absent
// value or a warning, and the caller decides what the user sees. Also the
// type of a report file by its first bytes.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"
#include "core/evaluations/ultrasound.hpp"

namespace quorlane {

// --- The JSON object of an answer ------------------------------------------------------

// The text that should hold the object: the answer trimmed, a ```json or ```
// fence around it taken off (an unclosed fence is left for the brace rule),
// then the span from the first "{" to the last "}" when both are there in
// that order.
std::string strip_code_fence(std::string_view resposta);

// The answer's JSON value, fence and prose cut off (strip_code_fence); fails
// with "a resposta não veio em JSON: " and the reader's description.
[[nodiscard]] Resultado<Json> ler_json_da_resposta(std::string_view resposta);

// The keys under which a model may give one value, in order of preference.
using Sinonimos = std::span<const std::string_view>;

// The first synonym the object holds, whatever its value, as text: null is
// empty, a string trimmed, a list of strings "- item" lines, anything else its
// compact JSON. Not an object, or no synonym present: empty.
std::string answer_text(const Json& resposta, Sinonimos chaves);
inline std::string answer_text(const Json& resposta,
                               std::initializer_list<std::string_view> chaves) {
  return answer_text(resposta, Sinonimos(chaves.begin(), chaves.size()));
}

// The trimmed text of the first synonym whose value is a string neither blank
// nor "null" in any letter case; other values are passed over.
std::optional<std::string> answer_first_text(const Json& resposta, Sinonimos chaves);
inline std::optional<std::string> answer_first_text(
    const Json& resposta, std::initializer_list<std::string_view> chaves) {
  return answer_first_text(resposta, Sinonimos(chaves.begin(), chaves.size()));
}

// A number, or a text holding one: its first number with its sign and any
// power of ten written after it, the unit after it left out
// (ler_numero_do_texto: "1.234" gives 1234, "12,5" and "0.125" stay
// fractions, "85 mL/min/1,73m2" is 85, "7,2 x 10³/µL" is 7200).
std::optional<double> answer_number(const Json& valor);

// --- Report fields -----------------------------------------------------------------------

// What the DEXA report reading has filled and warned so far.
struct ContextoDasMassas {
  bool quilogramas = false;  // the report's masses are in kilograms
  std::vector<std::string> preenchidos;
  std::vector<std::string> avisos;
};

// A regional fat mass in grams, within the tissue-mass range, and its label
// added to the filled ones; out of the range, none and the warning
// "{label}: {grams} g está fora do esperado e não foi preenchido".
std::optional<double> report_mass_g(ContextoDasMassas& contexto, std::string_view rotulo,
                                    std::optional<double> valor);

// "normal" anywhere gives normal; otherwise the first digit, 1 to 4, gives the
// grade; anything else none.
std::optional<UltrasoundGrade> ultrasound_grade_from_text(std::string_view texto);

// --- Words ---------------------------------------------------------------------------------

// The comparable words of a text: the name key (accents gone), lower-cased,
// split at everything that is not a letter or a digit, pieces of three or
// more characters, repeats included.
std::vector<std::string> significant_words(std::string_view texto);

// --- Structured-note values -------------------------------------------------------------

// "F3", "f3", "3" or "+3" names field position 2 when there are at least three
// fields; anything else none.
std::optional<std::size_t> field_index(std::string_view chave, std::size_t campos);

// null "", true "sim", false "não", a string trimmed, anything else compact JSON.
std::string value_text(const Json& valor);

// Two list items are one when their name keys, lower-cased, are equal.
bool same_item(std::string_view a, std::string_view b);
void remove_item(std::vector<std::string>& lista, std::string_view item);

// At most three quotes per field, none blank or repeated.
inline constexpr std::size_t kCitacoesPorCampo = 3;
void add_evidence(std::vector<std::string>& citacoes, std::string_view citacao);

// --- Report files --------------------------------------------------------------------------

enum class ReportFileType : std::uint8_t {
  Pdf,
  Jpeg,
  Png,
  Webp,
  Gif,
  Bmp,
  Tiff,
  Heic,
  Avif,
  Unknown
};

// By the first bytes (an HEIC photo named ".jpg" is Heic), then by the name's
// extension in any letter case.
ReportFileType detect_file_type(std::string_view bytes, std::string_view nome);

}  // namespace quorlane
