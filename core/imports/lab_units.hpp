#pragma once
// The units of the laboratory, in one place: how a unit is spelled, the
// conversions between each analyte's units, the scales a blood count is
// printed at, the decimals a laboratory prints in a unit, and the size a
// value and a reference's limit can have in each unit. The reading of a
// report, the reference reader, the series and the spreadsheets ask it one
// question, "in which unit is this?", and never decide it for themselves:
//
//   - a value printed with its unit is in that unit; printed with none, it
//     is in the unit its reference is in (unidade_do_valor);
//   - a reference printed with its unit is in that unit; printed with none,
//     it is in the unit of the analyte where limits of its size are possible
//     (unidades_da_referencia);
//   - a value its analyte cannot have in its unit, or whose printed unit its
//     reference contradicts, is not the number the physician reads
//     (valor_possivel, valor_desmentido_pela_referencia);
//   - a stored value is compared with the others in the one unit the
//     catalogue keeps its analyte or count in (valor_comparavel,
//     valores_comparaveis).
//
// Everything here is a pure function over read-only tables.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/imports/blood_catalogue.hpp"

namespace quorlane {

// --- Spelling ------------------------------------------------------------------------

// The catalogue's comparison key of a unit: folded, micro sign and Greek mu
// as "u", then only ASCII letters, digits, "%" and "/" kept ('mL/min/1,73m²'
// → 'ml/min/173m'). The conversion table is keyed by it.
std::string normalize_unit(std::string_view unidade);

// The key under which two spellings of one unit are equal: folded, micro as
// "u", superscripts as digits, ordinals as letters, only letters, digits,
// "%" and "/" kept, the "x" before a power of ten dropped ("x10³/µL" →
// "103/ul"), the ESR's millimetres in the first hour as "mm/h" however
// written.
std::string chave_da_unidade(std::string_view unidade);

// A unit as a laboratory prints it: one of the conversion table's keys
// ("mmol/l", "umol/l", "uiu/ml") in its printed form ("mmol/L", "µmol/L",
// "µIU/mL"); any other unit as it is.
std::string forma_da_unidade(std::string_view unidade);

// Whether a unit is one the reference reader knows: the catalogue's, a
// conversion's, a count's, one of the other units laboratories print
// ("fL", "mUI/mL", "mg/24h", "mg/g de creatinina"), or the result's own.
bool unidade_conhecida(std::string_view unidade, std::optional<std::string_view> do_resultado);

// --- Conversions ---------------------------------------------------------------------

// A value reported in `unit` (normalised) becomes value × factor + offset in
// the catalogue unit of the item `key`.
struct BloodUnitConversion {
  std::string_view key;
  std::string_view unit;
  double factor = 1;
  double offset = 0;
};
extern const std::array<BloodUnitConversion, 52> BLOOD_UNIT_CONVERSIONS;

struct UnitConversion {
  std::string unit;  // the catalogue unit, display form
  double value = 0;  // in the catalogue unit
  double factor = 1;
  double offset = 0;
  bool converted = false;  // factor ≠ 1 or offset ≠ 0
};

// A value reported in `unidade` expressed in the catalogue unit of `key`. An
// empty unit is the catalogue unit. None for a key outside the catalogue or a
// unit the analyte has no conversion for (the caller keeps the value as
// reported).
std::optional<UnitConversion> convert_blood_unit(std::string_view key, double valor,
                                                 std::string_view unidade);

// A value in `de` is value × fator + deslocamento in `para`.
struct ConversaoEntreUnidades {
  double fator = 1;
  double deslocamento = 0;
  bool operator==(const ConversaoEntreUnidades&) const = default;
};

// The line that takes a value of the metric key from `de` to `para`: the
// same unit in any spelling, a count at another scale (per mm³, thousands,
// millions, "x10⁵/µL"), or two units of the analyte the catalogue converts.
// None otherwise.
std::optional<ConversaoEntreUnidades> conversao_entre_unidades(std::string_view chave_da_metrica,
                                                               std::string_view de, std::string_view para);

// A stored blood value in another unit of the same analyte, by
// conversao_entre_unidades; a value already in `para` is itself.
std::optional<double> converter_valor_de_sangue(std::string_view chave_da_metrica, double valor,
                                                std::string_view de, std::string_view para);

// The units the catalogue knows a result of it in: an analyte's own and
// those it converts ("mg/dL", "mmol/l"), a count's per mm³, in thousands and
// in millions.
std::vector<std::string> unidades_da_grandeza(const GrandezaDeSangue& grandeza);

// --- Counts --------------------------------------------------------------------------

// What one of a count unit stands for per mm³, however a laboratory writes
// its scale: 1 for "/mm³", "/µL", "cél/mm³"; a thousand for "mil/mm³",
// "mil", "x1000/mm³", "x 1.000/µL", "10³/µL", "x10^3 cél/µL", "K/µL",
// "10^9/L"; a hundred thousand for "x10^5/µL"; a million for "milhões/mm³",
// "x 10^6 cél/µL", "M/µL", "10^12/L". None for a unit that counts nothing.
std::optional<double> contagem_por_mm3(std::string_view unidade);

// A count in the unit it is kept in: per mm³ (with what one of the printed
// unit stands for), or millions per mm³ for a count printed in millions.
struct UnidadeDeContagem {
  std::string_view unidade;  // "/mm³" or "milhões/mm³"
  double fator = 1;
};
std::optional<UnidadeDeContagem> unidade_de_contagem(std::string_view unidade);

// The power of ten a unit opens with ("x10³/µL", "10^3/uL"); 0 for none.
int potencia_da_unidade(std::string_view unidade);

// Whether a text prints a power of ten ("4,0 a 11,0 x10³/µL").
bool tem_potencia_de_dez(std::string_view texto);

// "x10³", "x10⁶", "x10⁹", else "x10^p": a power of ten as a unit's start.
std::string unidade_da_potencia(int potencia);

// Whether the count unit written in a value, with the value's power of ten,
// counts what the unit given beside it counts ("x 10³/µL" and "10^9/L",
// "/µL" and "/mm³").
bool mesma_contagem(std::string_view no_valor, int potencia, std::string_view dada);

// Whether the unit written in a value ("6,5 mil") says something other than
// the one given beside it ("/mm³"): a count against no count or at another
// scale, a percentage against another unit, or two units the catalogue
// converts differently. Units it cannot weigh against each other do not.
bool unidades_em_conflito(const GrandezaDeSangue& grandeza, std::string_view no_valor, int potencia,
                          std::string_view dada);

// --- Sizes ---------------------------------------------------------------------------

// The values a result of the analyte can take at all, in its catalogue
// unit, wide enough for any patient. None for a key outside the catalogue.
std::optional<std::pair<double, double>> faixa_plausivel_do_analito(std::string_view key);

// Whether a value in `unidade` is one the analyte or the count can take at
// all: in the catalogue's possible values once converted to its unit, a
// count within its size once brought to per mm³ and, printed per mm³,
// whole cells ("6,5 /mm³" is none); a differential in percent no more than
// a hundred. None when the unit does not reach the catalogue's (one it does
// not convert, a count in no count unit).
std::optional<bool> valor_possivel(const GrandezaDeSangue& grandeza, double valor, std::string_view unidade);

// Whether the limits a reference prints, taken in `unidade`, can be one of
// the analyte or the count: each a possible value, and the largest of them
// of the size its laboratories' references have ("3,9 a 5,5" is no glucose
// in mg/dL, "4,0 a 11,0" no white count per mm³). None as for
// valor_possivel, or without a limit.
std::optional<bool> limites_possiveis(const GrandezaDeSangue& grandeza, const std::vector<double>& limites,
                                      std::string_view unidade);

// Whether a stored blood value can be compared with others: false only
// where the catalogue knows the analyte or the count of its key and the
// value is none it can take in its unit (a white count of 6,5 per mm³ an
// older reading stored), so it is set beside no other value.
bool valor_de_sangue_comparavel(std::string_view chave_da_metrica, double valor, std::string_view unidade);

// The decimals a laboratory prints a result with at most, where that is
// sure: none for cells per mm³ (whole cells: "6.500 /mm³" is 6500), two for
// any other count, one for an enzyme in U/L and for analytes printed whole
// or with one decimal. None where it is not.
std::optional<int> casas_impressas(const GrandezaDeSangue& grandeza, std::string_view unidade);

// --- In which unit is this -----------------------------------------------------------

// A unit a reference's limits may be in, and the line that takes them to
// the result's unit.
struct UnidadeDaReferencia {
  std::string unidade;  // as printed; for a unit not printed, the catalogue's spelling
  bool impressa = false;
  ConversaoEntreUnidades para_o_resultado;
};

// The units a reference's limits (read in the numbers it prints) may be in,
// beside a result kept in `do_resultado`:
//   - printed with a unit: that one, where it reaches the result's and its
//     limits are possible in it ("3,9 a 5,5 mg/dL" is no glucose: none);
//   - printed with none: each unit of the analyte (each scale of the count,
//     and the one the value was printed at) where limits of that size are
//     possible, units that convert alike counted once. Beside a value
//     printed in the analyte's own unit, its own unit alone where the limits
//     fit it ("30 a 100" beside a vitamin D in ng/mL is in ng/mL). A result
//     the catalogue does not know, or kept in a unit it does not reach, has
//     its reference in its own unit.
// `impresso_em` is the unit the value was printed in, where the reading
// converted it; none where it is the result's. Several answers are several
// readings: a rating holds only where they all agree. None: no reading.
std::vector<UnidadeDaReferencia> unidades_da_referencia(const GrandezaDeSangue& grandeza,
                                                        const std::vector<double>& limites,
                                                        std::optional<std::string_view> impressa,
                                                        std::string_view do_resultado,
                                                        std::optional<std::string_view> impresso_em = {});

// The unit a value is in: the one printed with it; printed with none, the
// one its reference is in when that is one; else the catalogue's (the
// analyte's own unit, a count per mm³); else none.
std::optional<std::string> unidade_do_valor(const GrandezaDeSangue& grandeza,
                                            std::optional<std::string_view> impressa,
                                            const std::vector<UnidadeDaReferencia>& da_referencia);

// Whether the reference beside a value shows its printed unit to be wrong:
// the reference prints no unit and its limits (`limites`, in the numbers it
// prints) are not possible in the value's unit; in another unit of the
// analyte they are, and so is the value, of their size (within eight times
// of the largest); and the value, read in its printed unit, does not fall
// within those limits brought to it. "5,4" mg/dL of glucose beside "3,9 a
// 5,5" is a glucose in mmol/L; "83" µg/dL of iron beside "9 a 30" (µmol/L)
// is 14,9 µmol/L as printed and stays; "9,4" mg/dL of calcium beside
// "2,15 a 2,55" no 9,4 mmol/L.
bool valor_desmentido_pela_referencia(const GrandezaDeSangue& grandeza, double valor, std::string_view unidade,
                                      const std::vector<std::vector<double>>& limites);

// The unit the values of a metric key are compared, charted and tabled in:
// the catalogue unit where it converts them, a count per mm³ (or in
// millions when some of its values are printed so: red cells), else the
// unit as stored. `unidades` are the units its stored values are in.
struct ValorComparavel {
  double valor = 0;
  std::string unidade;
};
ValorComparavel valor_comparavel(std::string_view chave_da_metrica, double valor, std::string_view unidade);
// The same for a whole series: a count some of whose values are in millions
// per mm³ is compared in millions.
std::vector<ValorComparavel> valores_comparaveis(std::string_view chave_da_metrica,
                                                 const std::vector<std::pair<double, std::string>>& valores);

}  // namespace quorlane
