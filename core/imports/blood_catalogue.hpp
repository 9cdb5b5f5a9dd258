#pragma once
// The blood-test catalogue: the analytes the program follows over time, the
// units their values are kept in, the unit conversions it knows, and the text
// operations that tie a laboratory report's names and units to the catalogue.
// Everything here is a pure function over read-only tables.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace quorlane {

// --- Tables ------------------------------------------------------------------------

// The name forms of one analyte, in order, already folded (at most four).
struct ListaDeSinonimos {
  std::array<std::string_view, 4> formas{};
  std::size_t quantidade = 0;

  constexpr ListaDeSinonimos(std::initializer_list<std::string_view> lista) {
    for (std::string_view forma : lista) formas[quantidade++] = forma;
  }
  constexpr const std::string_view* begin() const { return formas.data(); }
  constexpr const std::string_view* end() const { return formas.data() + quantidade; }
  constexpr std::size_t size() const { return quantidade; }
};

struct BloodItem {
  std::string_view key;    // a stored value's metric key is "sangue_" + key
  std::string_view label;  // for display, with accents
  ListaDeSinonimos synonyms;
  std::string_view unit;  // the unit every value of the analyte is kept in
};

// A value reported in `unit` (normalised) becomes value × factor + offset in
// the catalogue unit of the item `key`.
struct BloodUnitConversion {
  std::string_view key;
  std::string_view unit;
  double factor = 1;
  double offset = 0;
};

// Row order matters: it breaks ties in the name lookup.
extern const std::array<BloodItem, 35> BLOOD_ITEMS;
extern const std::array<BloodUnitConversion, 48> BLOOD_UNIT_CONVERSIONS;

// The row with this key; null when the key is not in the catalogue.
const BloodItem* procurar_item_de_sangue(std::string_view key);

// --- Text matching -----------------------------------------------------------------

// Comparison form: canonical decomposition, combining marks dropped, full
// lower-casing. "²" and "µ" stay as they are.
std::string fold_text(std::string_view texto);

// Comparison key of a unit: folded, micro sign and Greek mu as "u", then only
// ASCII letters, digits, "%" and "/" kept ('mL/min/1,73m²' → 'ml/min/173m').
std::string normalize_unit(std::string_view unidade);

// Whether a folded text contains a term (trimmed): a term of more than five
// characters as a substring, a shorter one only as a whole word, so 'hb'
// finds 'hb 13,2' but not 'hba1c'. An empty term matches nothing.
bool contains_term(std::string_view texto, std::string_view termo);

// The largest character count of the item's synonyms that the folded name
// contains; none when no synonym is contained.
std::optional<std::size_t> match_blood_synonym(std::string_view nome_dobrado,
                                               const BloodItem& item);

// The catalogue row a laboratory name denotes: the best-scoring row, the
// later one on a tie ('TGO e TGP' is tgp); null outside the catalogue.
const BloodItem* reconhecer_analito(std::string_view nome);

// The key under which two names of one analyte compare equal: folded, text
// in brackets dropped, filler words ("de", "soro", "sérico", ...) dropped,
// words joined by one blank. 'Ferritina sérica' → 'ferritina'.
std::string clean_analyte_name(std::string_view nome);

// --- Unit conversion ---------------------------------------------------------------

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

}  // namespace quorlane
