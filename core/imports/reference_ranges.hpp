#pragma once
// Laboratory reference ranges: the free text a report prints beside a result
// ('3,5 a 5,0', 'Inferior a 200 mg/dL', 'Acima de 30') read into bounds, a
// value rated against them, and the text rewritten when a result is converted
// into the catalogue unit.

#include <optional>
#include <string>
#include <string_view>

#include "core/common/json.hpp"

namespace quorlane {

// At least one bound is present; no range at all is a separate outcome.
struct ReferenceRange {
  std::optional<double> low;
  std::optional<double> high;
};

// The bounds a reference text gives, read as a clinician reads it. Two
// limits joined ("3,5 a 5,0", "3,5-5,0", "-2,0 a +2,0", "entre 30 e 60") are
// low and high (none when the second is smaller); a single limit is a bound
// by its own marker ("<", "≤", "inferior", "menor", "até", "abaixo" for the
// high one, which wins; ">", "≥", "superior", "maior", "acima" for the low
// one). The digits of a unit ("mL/min/1,73m²", "mm/1ª hora", "x10³/µL"), of
// a name, an ordinal or a condition ("(acima de 18 anos)") are no limits; a
// titre ("< 1/80") is its dilution. Where the laboratory lists categories,
// the normal, optimal or desirable ones (joined), else the fasting or the
// adults' one decide; several others that differ ("Homens: …; Mulheres:
// …") give no range. Numbers read as values are (ler_numero_escrito):
// '4.000 a 11.000' is 4000 to 11000, a comma is always decimal, and a point
// that the text shows to be decimal ('0.465 a 4.680') stays decimal. What
// follows "(o laudo trazia" (written with a converted range) is not read.
std::optional<ReferenceRange> parse_reference_range(std::string_view texto);

// What the point means in the numbers of a reference, so that the value
// printed beside it is read the same way: '.' when they show it to be the
// decimal mark ("0.465 - 4.680"), ',' when they show it to group thousands
// ("4.000 a 11.000", "1.234,5"); none when they show neither, or both.
std::optional<char> ponto_da_referencia(std::string_view texto);

// A titre as a laboratory writes it ("1/160", "1:160"): the dilution, 160.
// None for any other text.
std::optional<double> ler_titulo(std::string_view texto);

// "below", "within" or "above" (a value on a bound is within); none when the
// text gives no range.
std::optional<std::string_view> classificar_na_faixa(double valor, std::string_view referencia);

// A bound for display: 0 decimals from 100 up, 1 from 10, else 2, chosen from
// the unrounded value; decimal comma (99.96 → '100,0', -0.5 → '-0,50').
std::string format_range_number(double x);

// The reference text in the catalogue unit, followed by what the report
// printed and its unit (once: '< 115 µmol/L' keeps its own): '70,3 a 99,1
// (o laudo trazia 3,9 a 5,5 mmol/L)'. None when the text gives no range.
std::optional<std::string> convert_reference_text(std::string_view texto,
                                                  std::string_view unidade_relatada, double factor,
                                                  double offset);

// {"low", "high"}, an absent bound as null.
Json para_json(const ReferenceRange& faixa);

}  // namespace quorlane
