#pragma once
// The blood-test catalogue: the analytes the program follows over time and
// the unit each is kept in, the counts of a blood count, what an analyte's
// categories mean, and the text operations that tie a laboratory report's
// names to the catalogue. Everything the program knows of units (their
// spellings, conversions, count scales and possible sizes) is the
// laboratory units' (lab_units.hpp). Everything here is a pure function over
// read-only tables.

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

// Row order matters: it breaks ties in the name lookup.
extern const std::array<BloodItem, 37> BLOOD_ITEMS;

// The row with this key; null when the key is not in the catalogue.
const BloodItem* procurar_item_de_sangue(std::string_view key);

// --- Text matching -----------------------------------------------------------------

// Comparison form: canonical decomposition, combining marks dropped, full
// lower-casing. "²" and "µ" stay as they are.
std::string fold_text(std::string_view texto);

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

// --- Counts --------------------------------------------------------------------------
//
// The cells a blood count gives per volume stay outside the catalogue: each
// result keeps its own name, key ("sangue_leucocitos") and label, as stored
// histories hold them. Their units, scales and sizes are the laboratory
// units' (lab_units.hpp), as the analytes' are.

struct ContagemDeSangue {
  std::string_view key;       // "leucocitos"
  ListaDeSinonimos synonyms;  // folded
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
// A test of IgG and IgM together of an infection a vaccine prevents
// ("Rubéola IgG/IgM", "Sarampo - anticorpos IgG e IgM") is healthy when
// reactive only as far as no antibodies at all is "not protected": a
// reactive one may be immunity or an infection now, and is not rated
// (so_ausencia_fora). The total antibodies of hepatitis A ("IgG + IgM",
// "total") are an immunity test.
enum class LadoSaudavel : std::uint8_t { reagente, nao_reagente, so_ausencia_fora };
std::optional<LadoSaudavel> lado_saudavel_do_reagente(std::string_view chave_da_metrica);

// Whether a category the laboratory calls high ("Alto: ≥ 60") is a
// desirable one for the analyte: HDL's.
bool alto_e_desejavel(std::string_view chave_da_metrica);

}  // namespace quorlane
