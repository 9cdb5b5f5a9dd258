#pragma once
// The blood-test catalogue: the analytes the program follows over time, the
// units their values are kept in, the unit conversions it knows, and the text
// operations that tie a laboratory report's names and units to the catalogue.
// Everything here is a pure function over read-only tables.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

// --- Tables ------------------------------------------------------------------------

// The unit of a titre ("1/160"): the value kept is the dilution, 160, and it
// is shown as the laboratory writes it.
inline constexpr std::string_view kUnidadeDoTitulo = "título";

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
extern const std::array<BloodItem, 37> BLOOD_ITEMS;
extern const std::array<BloodUnitConversion, 52> BLOOD_UNIT_CONVERSIONS;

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

// Whether a folded name is the item, scored: the name holds one of its
// synonyms and every other word only qualifies it (a filler or blood
// specimen word, "de", "sérico", "(soro)"; a word of the item's own, such
// as "ultrassensível" for TSH, "colesterol" for HDL, "25-OH" for vitamin D)
// or gives the dosage's time (tempo_da_dosagem). The score is the largest
// character count of a synonym it holds; none otherwise, so a longer name
// that merely contains the analyte's ("Hemoglobina Corpuscular Média",
// "Relação TGO/TGP", "Colesterol não-HDL") is not it. An assay of its own
// ("PCR ultrassensível") is its analyte's name with one of the assay's
// words in it, and the analyte's own row never takes those words.
std::optional<std::size_t> match_blood_synonym(std::string_view nome_dobrado,
                                               const BloodItem& item);

// The catalogue row a laboratory name denotes: the best-scoring row, the
// later one on a tie; null outside the catalogue (the result then keeps its
// own name).
const BloodItem* reconhecer_analito(std::string_view nome);

// The key under which two names of one analyte compare equal: folded, text
// in brackets dropped, filler words ("de", "soro", "sérico", ...) dropped,
// words joined by one blank. 'Ferritina sérica' → 'ferritina'.
std::string clean_analyte_name(std::string_view nome);

// The time of a dosage that its name gives ("Glicose 60 min", "Glicemia de
// jejum", "Insulina 2h", "Glicose pós-prandial"): the words shown after the
// analyte's label ("60 min", "jejum", "2 h", "pós-prandial") and the end of
// its metric key ("_60_min", "_120_min" for "2 h"; none for a fasting or
// basal dosage, which is the analyte's own result). Hours beside "jejum"
// are the fast's length ("Glicose (jejum de 8 horas)", "Glicose - jejum
// mínimo de 8 horas", "após pelo menos 8 h de jejum" are fasting). None
// when the name gives no time, or two, or a span of times outside a fast.
struct TempoDaDosagem {
  std::string rotulo;
  std::string sufixo_da_chave;
};
std::optional<TempoDaDosagem> tempo_da_dosagem(std::string_view nome);

// The catalogue row of a stored metric key: "sangue_" followed by a
// catalogue key, alone or with the end a dosage time gives
// ("sangue_glicose_60_min" is glicose); null otherwise.
const BloodItem* item_da_metrica(std::string_view chave_da_metrica);

// The values a result of the analyte can take at all, in its catalogue
// unit, wide enough for any patient: what tells "2.350" as a TSH of 2,35
// from one of 2350. None for a key outside the catalogue.
std::optional<std::pair<double, double>> faixa_plausivel_do_analito(std::string_view key);

// --- Counts and possible sizes --------------------------------------------------------
//
// The cells a blood count gives per volume stay outside the catalogue: each
// result keeps its own name, key ("sangue_leucocitos") and label, as stored
// histories hold them. What the catalogue knows of them is the size a count
// can have, as it knows an analyte's, so that a count read a thousand times
// off ("6,5" white cells per mm³) is never taken as sure.

struct ContagemDeSangue {
  std::string_view key;         // "leucocitos"
  ListaDeSinonimos synonyms;    // folded
  double minimo = 0, maximo = 0;  // per mm³, any patient
  // Where the largest limit of a laboratory's reference of it lies, per
  // mm³: what tells a reference printed in thousands ("4,0 a 11,0").
  double menor_limite = 0, maior_limite = 0;
};
extern const std::array<ContagemDeSangue, 10> BLOOD_COUNTS;

// The count a laboratory name denotes ("Leucócitos totais", "Contagem de
// plaquetas", "Segmentados", "Neutrófilos bastonetes"): its synonym, the
// longest one held, and only words that qualify a count ("totais",
// "absoluto", "contagem", "de"). None for any other name, a count of
// another specimen ("Leucócitos (urina)") or of two cells ("Relação
// neutrófilos/linfócitos") included.
const ContagemDeSangue* reconhecer_contagem(std::string_view nome);

// What a result measures, as far as the catalogue knows it: one of its
// analytes, a count outside it, or neither (both null).
struct GrandezaDeSangue {
  const BloodItem* item = nullptr;
  const ContagemDeSangue* contagem = nullptr;
};
// The analyte of reconhecer_analito; else the count of reconhecer_contagem.
GrandezaDeSangue reconhecer_grandeza(std::string_view nome);
// The same for a stored metric key: item_da_metrica; else the count its
// name gives ("sangue_leucocitos_totais").
GrandezaDeSangue grandeza_da_metrica(std::string_view chave_da_metrica);

// The units the catalogue knows a result of it in: an analyte's own and
// those it converts ("mg/dL", "mmol/l"), a count's per mm³, in thousands
// and in millions.
std::vector<std::string> unidades_da_grandeza(const GrandezaDeSangue& grandeza);

// Whether a value in `unidade` is one the analyte or the count can take at
// all: in the catalogue's possible values once converted to its unit, a
// count within its size once brought to per mm³ and, printed per mm³,
// whole cells ("6,5 /mm³" is none). None when the unit does not reach the
// catalogue's (one it does not convert, a count in no count unit).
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

// A count per volume in the unit it is followed in: per mm³ ("/mm³": "/mm3",
// "/µL", "cél/mm³"), thousands of them ("mil/mm³", "10³/µL", "x10³/mm³",
// "10^9/L") as so many per mm³, millions ("milhões/mm³", "10⁶/µL",
// "10^12/L") as "milhões/mm³". None for a unit that counts nothing.
struct UnidadeDeContagem {
  std::string_view unidade;  // "/mm³" or "milhões/mm³"
  double fator = 1;
};
std::optional<UnidadeDeContagem> unidade_de_contagem(std::string_view unidade);
// What one of a count unit stands for per mm³: 1 for "/mm³", a thousand
// for "mil/mm³" or "10³/µL", a million for "milhões/mm³"; none for a unit
// that counts nothing.
std::optional<double> contagem_por_mm3(std::string_view unidade);

// A stored blood value in the unit it is compared in: the catalogue unit of
// its analyte where the catalogue converts the unit, the count unit of a
// count; otherwise the value and unit as they are.
struct ValorComparavel {
  double valor = 0;
  std::string unidade;
};
ValorComparavel valor_comparavel(std::string_view chave_da_metrica, double valor,
                                 std::string_view unidade);

// A stored blood value in another unit of the same analyte (`para`), where
// both units reach one comparable unit, or both count at different scales
// (per mm³, thousands, millions); none otherwise. A value already in `para`
// is itself.
std::optional<double> converter_valor_de_sangue(std::string_view chave_da_metrica, double valor,
                                                std::string_view de, std::string_view para);

// The same as a line: a value in `de` is value × fator + deslocamento in `para`.
struct ConversaoEntreUnidades {
  double fator = 1;
  double deslocamento = 0;
};
std::optional<ConversaoEntreUnidades> conversao_entre_unidades(std::string_view chave_da_metrica,
                                                               std::string_view de, std::string_view para);

}  // namespace quorlane

// --- What an analyte's categories mean ---------------------------------------------

namespace quorlane {

// Which side of a reagent / non-reagent reference ("Não reagente: < 10;
// Reagente: ≥ 10") is the healthy one for the analyte a metric key names
// ("sangue_anti-hbs", "sangue_rubeola_igg", or a catalogue key): present
// for the antibodies of immunity and vaccine response (anti-HBs, the IgG of
// rubella, measles, mumps, varicella, toxoplasma, hepatitis A), absent for
// antigens, IgM, the markers of a lasting infection and autoantibodies.
// None where the program does not know, and the reference is then not rated.
enum class LadoSaudavel : std::uint8_t { reagente, nao_reagente };
std::optional<LadoSaudavel> lado_saudavel_do_reagente(std::string_view chave_da_metrica);

// Whether a category the laboratory calls high ("Alto: ≥ 60") is a
// desirable one for the analyte: HDL's.
bool alto_e_desejavel(std::string_view chave_da_metrica);

}  // namespace quorlane
