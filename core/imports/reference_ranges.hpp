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

// The bounds a reference text gives. Two numbers are low and high (none when
// the second is smaller); a single number is a bound only with a marker
// ("<", "inferior", "menor", "até ", "abaixo" for the high one, which wins;
// ">", "superior", "maior", "acima" for the low one). A minus sign is never
// part of a number: '3,5-5,0' is 3.5 to 5.0. Numbers read as their values
// are read (ler_numero_escrito): '4.000 a 11.000' is 4000 to 11000, a comma
// is always decimal ('1,005 a 1,030'), and a point that the text shows to be
// decimal ('0.465 a 4.680') stays decimal.
std::optional<ReferenceRange> parse_reference_range(std::string_view texto);

// "below", "within" or "above" (a value on a bound is within); none when the
// text gives no range.
std::optional<std::string_view> classificar_na_faixa(double valor, std::string_view referencia);

// A bound for display: 0 decimals from 100 up, 1 from 10, else 2, chosen from
// the unrounded value; decimal comma (99.96 → '100,0', -0.5 → '-0,50').
std::string format_range_number(double x);

// The reference text in the catalogue unit, followed by what the report
// printed: '70,3 a 99,1 (o laudo trazia 3,9 a 5,5 mmol/L)'. None when the
// text gives no range.
std::optional<std::string> convert_reference_text(std::string_view texto,
                                                  std::string_view unidade_relatada, double factor,
                                                  double offset);

// {"low", "high"}, an absent bound as null.
Json para_json(const ReferenceRange& faixa);

}  // namespace quorlane
