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
// the exact binary value, as every std::to_chars with a precision does. A
// result of zero has no sign ("0,0" for -0 and for -0.04). Callers keep
// values that are not finite out of it.
std::string numero_com_virgula(double valor, int casas);

// Fixed decimals with a decimal comma, rounding the value's shortest decimal
// text (the number as typed) with halves away from zero: 2.25 → "2,3",
// 1.15 → "1,2", -2.25 → "-2,3"; a result of zero has no sign.
std::string numero_com_virgula_longe_do_zero(double valor, int casas);

// A number as a report or a model writes it, already reduced to digits, "-",
// "," and ".", as a Brazilian laboratory prints it. A comma alone is always the
// decimal mark ("1,300" and "2,350" are fractions). Points alone group
// thousands when each group after the first holds exactly three digits and
// the first one to three ("6.500", "1.000.000"), except after a whole part of
// 0 or none ("0.465", ".125"), which no one groups; otherwise the point is the
// decimal one ("12.5"). With both marks the later one is the decimal point
// ("1.234,5", "1,234.5"). `decimal` == '.' says the surrounding text already
// showed the point to be decimal, and it then never groups. None when it
// does not read. Two or more commas alone only group thousands, as an
// English report writes them ("4,500,000"), by the same rule as points.
std::optional<double> ler_numero_escrito(std::string_view texto,
                                         std::optional<char> decimal = std::nullopt);

// The first number of a text as a laboratory or a model writes a value
// ("−3,5 mEq/L", "7,2 x 10³/µL", "6.500 /mm3", "85 mL/min/1,73m2"): a sign
// written right before its digits ("-", "−", "–", "+"), or apart from them
// by blanks at the start ("− 1,8"), its marks read by ler_numero_escrito,
// and a power of ten written after it ("x 10^3", "x10³", "× 10⁶", "1e308",
// "x 1000", "x 1.000"). Digits that belong to a word ("B12", "HbA1c") are no
// number, and what follows the number (its unit) is never part of it.
struct NumeroNoTexto {
  double valor = 0;     // with its sign and power of ten
  double mantissa = 0;  // with its sign, without the power of ten
  std::string marcas;   // the digits and marks as written, without sign ("6.500")
  int potencia = 0;     // the power of ten written after it; 0 when none
  std::size_t fim = 0;  // where the text after the number begins
  // A lone point that groups thousands by the rule could still be a decimal
  // one ("2.350"): the value read that way, when the caller gave no decimal
  // mark. None for every other number.
  std::optional<double> com_ponto_decimal;
  // A lone comma before three digits after a whole part of one to three
  // ("6,500", "250,000") is decimal by the rule, yet groups thousands as an
  // English report writes them: the value read that way, for the caller to
  // weigh against what else the line shows. None for every other number.
  std::optional<double> com_virgula_de_milhar;
};
// Where the digits from `de` and the marks between them end ("6.500" of
// "6.500 /mm3"; a mark with no digit after it is not the number's).
std::size_t fim_dos_algarismos(std::string_view texto, std::size_t de);

// None when the text holds no number, when it does not read ("1.23.456"),
// when the number is one end of a range of values ("3-4"), or when a letter
// stands among the digits (letra_entre_os_algarismos): "1O,5" is no 1.
std::optional<NumeroNoTexto> ler_numero_do_texto(std::string_view texto,
                                                 std::optional<char> decimal = std::nullopt);

// Whether a letter stands among the digits of a number, as a scanned or
// photographed report's text gives a digit read as a letter: letters between
// two digits ("1O,5", "0x1A", "1l,5"), or letters that look like digits right
// after the digits ("2O", "2,5O", "1S") or right before them ("O,5", "l4,2").
// An exponent ("1e308"), a power of ten ("2x10^3", "6,5x1000"), the power
// of a unit of length ("1,73m2", "mm3") and a unit after the digits
// ("14,2g/dL", "6.500/mm3") are no such letters; nor are those of a name
// ("B12", "HbA1c").
bool letra_entre_os_algarismos(std::string_view texto);

// Whether a text shows the comma to be its decimal mark: a number in it with
// a lone comma before other than three digits ("4,0", "0,70") or after a
// point ("1.234,5"). "4,000" shows nothing.
bool virgula_decimal_no_texto(std::string_view texto);

// Whether the points of a number written with points alone group thousands
// by the rule above ("6.500", "1.000.000"; not "0.465", "12.5", "1234.567").
bool pontos_agrupam_milhar(std::string_view texto);

// A laboratory value with the decimals it was written with: those of its
// shortest text (2.35 → "2,35", 1.015 → "1,015", 6500 → "6500"), up to three
// below 10, two below 100 and one from 100 up, as laboratories print them. A
// value with more is a computed one (a unit conversion: 5,5 mmol/L of
// glucose is 99.088 mg/dL), shown with 0 decimals from 100 up, 1 from 10,
// else 2 ("99,1").
int casas_do_laboratorio(double valor);
std::string numero_do_laboratorio(double valor);

// Decimals by unit: none for "g" and "cm³"; for a count per volume ("/mm³",
// "/µL", "células/mm³") none when whole, else one; one for any other unit;
// without a unit none when the value is whole, else two.
int casas_por_unidade(double valor, std::string_view unidade);
std::string valor_com_unidade(double valor, std::string_view unidade);

}  // namespace quorlane
