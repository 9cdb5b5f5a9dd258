#pragma once
// Number text: the JSON form of 64-bit floats shared by every document and
// reply, and the decimal-comma form shown to the user. Also the one test of
// whether a measured value can enter a formula.

#include <optional>
#include <string>
#include <string_view>

namespace quorlane {

// Greater than zero and finite: the rule for every measured value (weight,
// height, a mass, a thickness, a circumference). None is never usable.
bool utilizavel(double valor);
bool utilizavel(const std::optional<double>& valor);

// Shortest decimal text that reads back to the same double. Whole values keep
// ".0"; plain notation for exponents -5..15, else "1e+16" / "1.5e-7". A value
// that is not finite gives "null".
std::string numero_json(double valor);

// Appends numero_json(valor) to `saida`.
void acrescentar_numero_json(std::string& saida, double valor);

// Shortest decimal text that reads back to the same double, never with an
// exponent nor trailing zeros: 80, 72.5, 0.0000001. Not finite gives "".
std::string numero_decimal_curto(double valor);

// Fixed decimals with a point ("1.5"), rounded as numero_com_virgula.
std::string numero_com_ponto(double valor, int casas);

// Fixed decimals with a decimal comma ("1,5"); ties go to the even neighbour of
// the exact binary value, as every std::to_chars with a precision does.
std::string numero_com_virgula(double valor, int casas);

// Fixed decimals with a decimal comma, rounding the value's shortest decimal
// text (the number as typed) with halves away from zero: 2.25 → "2,3",
// 1.15 → "1,2", -2.25 → "-2,3"; a result of zero has no sign.
std::string numero_com_virgula_longe_do_zero(double valor, int casas);

// Decimals by unit: none for "g" and "cm³"; one for any other unit; without a
// unit none when the value is whole, else two.
int casas_por_unidade(double valor, std::string_view unidade);
std::string valor_com_unidade(double valor, std::string_view unidade);

}  // namespace quorlane
