/*
 * Recognises units of blood results, converts values between them and works out which unit a
 * printed value or reference range is in. Spellings are first reduced to plain keys, which are
 * looked up in the conversion table or, for cell counts, parsed into a factor per mm³. Values then
 * go to the catalogue unit, where the tables of plausible sizes can judge them, and the functions
 * on references try candidate units against those sizes. Many answers have three states: yes, no,
 * and none when the tables cannot tell, and callers must keep no and none apart.
 */
#include "core/imports/lab_units.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"

namespace quorlane {

// --- Tables ----------------------------------------------------------------------------

constexpr std::array<BloodUnitConversion, 52> BLOOD_UNIT_CONVERSIONS{{
    {"hemoglobina", "g/l", 0.1, 0},
    {"hemoglobina", "mmol/l", 1.611, 0},
    {"hematocrito", "l/l", 100, 0},
    {"ferritina", "ug/l", 1, 0},
    {"ferro", "umol/l", 5.587, 0},
    {"ferro", "ug/l", 0.1, 0},
    {"transferrina", "g/l", 100, 0},
    {"transferrina", "mg/l", 0.1, 0},
    {"vitamina_b12", "pmol/l", 1.355, 0},
    {"vitamina_b12", "ng/l", 1, 0},
    {"vitamina_d", "nmol/l", 0.4006, 0},
    {"vitamina_d", "ug/l", 1, 0},
    {"tsh", "miu/l", 1, 0},
    {"tsh", "uiu/ml", 1, 0},
    {"t4_livre", "pmol/l", 0.0777, 0},
    {"t4_livre", "ng/l", 0.1, 0},
    {"glicose", "mmol/l", 18.016, 0},
    {"hba1c", "mmol/mol", 0.09148, 2.152},
    {"insulina", "pmol/l", 0.1739, 0},
    {"insulina", "miu/l", 1, 0},
    {"insulina", "uiu/ml", 1, 0},
    {"colesterol_total", "mmol/l", 38.67, 0},
    {"hdl", "mmol/l", 38.67, 0},
    {"ldl", "mmol/l", 38.67, 0},
    {"triglicerides", "mmol/l", 88.57, 0},
    {"pcr", "mg/dl", 10, 0},
    {"pcr", "ng/ml", 0.001, 0},
    {"pcr_ultrassensivel", "mg/dl", 10, 0},
    {"pcr_ultrassensivel", "ng/ml", 0.001, 0},
    {"creatinina", "umol/l", 0.0113, 0},
    {"tfg", "ml/min/173m", 1, 0},
    {"tfg", "ml/min/173m2", 1, 0},
    {"tgo", "ui/l", 1, 0},
    {"tgp", "ui/l", 1, 0},
    {"acido_urico", "umol/l", 0.0168, 0},
    {"albumina", "g/l", 0.1, 0},
    {"tgo", "ukat/l", 60, 0},
    {"tgp", "ukat/l", 60, 0},
    {"calcio", "mmol/l", 4.008, 0},
    {"calcio_ionico", "mmol/l", 4.008, 0},
    {"fosforo", "mmol/l", 3.097, 0},
    {"magnesio", "mmol/l", 2.43, 0},
    {"magnesio", "mg/l", 0.1, 0},
    {"pth", "pmol/l", 9.43, 0},
    {"fosfatase_alcalina", "ui/l", 1, 0},
    {"fosfatase_alcalina", "ukat/l", 60, 0},
    {"ggt", "ui/l", 1, 0},
    {"sodio", "mmol/l", 1, 0},
    {"potassio", "mmol/l", 1, 0},
    {"folato", "nmol/l", 0.4413, 0},
    // mUI/L is µUI/mL, written the way Brazilian laboratories order it.
    {"tsh", "mui/l", 1, 0},
    {"insulina", "mui/l", 1, 0},
}};

namespace {

// The values an analyte can take at all, in its catalogue unit, and where
// the largest limit of a laboratory's reference of it lies (0 and 0: no
// rule): wide enough for any patient and any laboratory, and no wider than
// tells a value or a reference in another unit of the analyte (a glucose in
// mmol/L, a cholesterol in mmol/L, a creatinine in µmol/L, an HbA1c in
// mmol/mol, an insulin in pmol/L).
struct Tamanhos {
  std::string_view key;
  double minimo;
  double maximo;
  // Compared with the largest limit of a reference only, so a small lower limit such as 0 or 3
  // does not rule the range out. Both are in the same unit as minimo and maximo.
  double menor_limite = 0;
  double maior_limite = 0;
};
// The bounds are inclusive and belong to the catalogue unit of each key, so a row has to change
// together with that unit. A glucose of 5.5 fails the minimum of 10 as it stands, but passes as
// mmol/L, since 5.5 × 18.016 is about 99.
constexpr std::array<Tamanhos, 37> kTamanhosDosAnalitos{{
    {"hemoglobina", 2, 30, 5, 25},
    {"hematocrito", 3, 85, 15, 75},
    {"ferritina", 0.1, 100000, 10, 5000},
    {"ferro", 1, 1500, 40, 700},
    {"transferrina", 10, 1200, 100, 1000},
    {"saturacao_transferrina", 0, 100, 10, 100},
    {"vitamina_b12", 10, 50000, 150, 5000},
    {"vitamina_d", 1, 400, 8, 160},
    {"tsh", 0.001, 500, 0.5, 30},
    {"t4_livre", 0.01, 10, 0.4, 6},
    {"glicose", 10, 3000, 40, 700},
    {"hba1c", 3, 25, 4, 15},
    {"insulina", 0.1, 5000, 10, 400},
    {"colesterol_total", 20, 2000, 100, 500},
    {"hdl", 3, 400, 20, 150},
    {"ldl", 5, 1500, 30, 400},
    {"triglicerides", 5, 30000, 50, 2000},
    {"pcr", 0, 800, 0.3, 100},
    {"creatinina", 0.02, 40, 0.4, 5},
    {"tfg", 1, 300, 30, 200},
    {"tgo", 2, 50000, 10, 1000},
    {"tgp", 2, 50000, 10, 1000},
    {"acido_urico", 0.1, 40, 2, 15},
    {"albumina", 0.3, 8, 2, 8},
    {"calcio", 3, 30, 4, 20},
    {"calcio_ionico", 1.5, 15, 2.5, 10},
    {"fosforo", 0.2, 30, 2, 12},
    {"magnesio", 0.2, 15, 1.2, 6},
    {"pth", 0.5, 10000, 15, 600},
    {"fosfatase_alcalina", 3, 10000, 30, 2000},
    {"ggt", 1, 10000, 10, 1000},
    {"sodio", 80, 220, 100, 200},
    {"potassio", 0.8, 15, 2, 10},
    {"folato", 0.1, 1000, 1, 60},
    {"homocisteina", 0.5, 600, 3, 100},
    {"densidade_urinaria", 1, 1.08, 1, 1.08},
    {"pcr_ultrassensivel", 0, 800, 0.3, 100},
}};

// The same of the counts, per mm³; and whether a laboratory prints the
// count as a share of the white cells, in percent (the differential).
struct TamanhosDaContagem {
  std::string_view key;
  double minimo, maximo, menor_limite, maior_limite;
  // Where this is false, a value in "%" gets no judgement at all, instead of being held against
  // the sizes per mm³.
  bool em_percentual = false;
};
constexpr std::array<TamanhosDaContagem, 10> kTamanhosDasContagens{{
    {"leucocitos", 50, 1e6, 2000, 1e5},
    {"plaquetas", 1000, 5e6, 20000, 3e6},
    {"hemacias", 3e5, 1.2e7, 1e6, 2e7},
    {"neutrofilos", 0, 5e5, 500, 50000, true},
    {"bastonetes", 0, 1e5, 50, 5000, true},
    {"linfocitos", 0, 1e6, 500, 50000, true},
    {"monocitos", 0, 2e5, 100, 20000, true},
    {"eosinofilos", 0, 2e5, 50, 10000, true},
    {"basofilos", 0, 1e5, 10, 5000, true},
    {"reticulocitos", 0, 2e6, 10000, 1e6, true},
}};

// A share in percent: any value from none to all, and a reference whose
// largest limit says something.
constexpr Tamanhos kTamanhosDoPercentual{"%", 0, 100, 0.5, 100};

bool digito(char c) { return c >= '0' && c <= '9'; }
bool letra_ascii(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of the UTF-8 character at `i`.
std::size_t tamanho_do_caractere(std::string_view t, std::size_t i) {
  const auto c = static_cast<unsigned char>(t[i]);
  // The first byte tells the length. The minimum with what is left keeps a character cut off at
  // the end inside the text, and the result is at least 1 for an index within it, so the loops
  // that step by it move forward.
  const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, t.size() - i);
}

// The digit a superscript character stands for, and its length; none for
// any other character.
std::optional<std::pair<char, std::size_t>> sobrescrito(std::string_view t, std::size_t i) {
  const std::string_view r = t.substr(i);
  if (r.starts_with("\u00B2")) return std::pair{'2', std::size_t{2}};
  if (r.starts_with("\u00B3")) return std::pair{'3', std::size_t{2}};
  if (r.starts_with("\u00B9")) return std::pair{'1', std::size_t{2}};
  // Superscript 0 and 4 to 9 share these first two bytes, and the last byte minus 0xB0 is the
  // digit: 0xB6 gives '6'. Superscripts 1, 2 and 3 are encoded elsewhere in Unicode, hence the
  // separate tests above.
  if (r.size() >= 3 && r[0] == '\xE2' && r[1] == '\x81') {
    const auto c = static_cast<unsigned char>(r[2]);
    if (c == 0xB0 || (c >= 0xB4 && c <= 0xB9)) return std::pair{static_cast<char>('0' + (c - 0xB0)), std::size_t{3}};
  }
  return std::nullopt;
}

// Null means that there is no rule for the key, not that its values are wrong.
const Tamanhos* tamanhos_do_item(std::string_view key) {
  const auto f = std::ranges::find(kTamanhosDosAnalitos, key, &Tamanhos::key);
  return f == kTamanhosDosAnalitos.end() ? nullptr : &*f;
}

const TamanhosDaContagem* tamanhos_da_contagem(std::string_view key) {
  const auto f = std::ranges::find(kTamanhosDasContagens, key, &TamanhosDaContagem::key);
  return f == kTamanhosDasContagens.end() ? nullptr : &*f;
}

// The metric key of what a result measures, for the conversions.
std::string chave_da_grandeza(const GrandezaDeSangue& g) {
  // The functions that take a chave expect this prefixed form, while convert_blood_unit and the
  // tables take the bare catalogue key.
  if (g.item) return "sangue_" + std::string(g.item->key);
  if (g.contagem) return "sangue_" + std::string(g.contagem->key);
  return {};
}

}  // namespace

// --- Spelling ----------------------------------------------------------------------------

std::string normalize_unit(std::string_view unidade) {
  // This is the spelling used in BLOOD_UNIT_CONVERSIONS: only letters, digits, "%" and "/" stay,
  // with micro as "u". Commas, blanks and any superscript that gets this far are dropped, which is
  // why the table lists the filtration rate both as "ml/min/173m" and as "ml/min/173m2".
  const icu::UnicodeString dobrada = icu::UnicodeString::fromUTF8(fold_text(unidade));
  std::string chave;
  for (std::int32_t i = 0; i < dobrada.length();) {
    const UChar32 c = dobrada.char32At(i);
    i += U16_LENGTH(c);
    // Micro has two code points, the micro sign and the Greek letter mu, and reports may use
    // either.
    if (c == 0x00B5 || c == 0x03BC) {
      chave += 'u';
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '%' || c == '/') {
      chave += static_cast<char>(c);
    }
  }
  return chave;
}

std::string chave_da_unidade(std::string_view unidade) {
  // Unlike normalize_unit, this key keeps superscripts as digits and the ordinal signs as letters,
  // so "mm/1ª hora" becomes "mm/1ahora" and can be matched with the list below. The two keys are
  // not interchangeable: each table must be searched with the form it is written in.
  const std::string d = fold_text(unidade);
  std::string k;
  for (std::size_t i = 0; i < d.size();) {
    const std::string_view resto = std::string_view(d).substr(i);
    const std::size_t n = tamanho_do_caractere(d, i);
    if (resto.starts_with("\u00B5") || resto.starts_with("\u03BC")) k += 'u';
    else if (const auto s = sobrescrito(d, i)) k += s->first;
    else if (resto.starts_with("\u00AA")) k += 'a';
    else if (resto.starts_with("\u00BA")) k += 'o';
    else if (letra_ascii(d[i]) || digito(d[i]) || d[i] == '%' || d[i] == '/') k += d[i];
    i += n;
  }
  // The sign × was already dropped as a symbol, so a letter x has to go too: "×10³/mm³" and
  // "x10³/mm³" both give "103/mm3". It goes only before a digit, so a unit that merely begins with
  // x keeps it.
  if (k.size() > 1 && k[0] == 'x' && digito(k[1])) k.erase(0, 1);
  // The ESR's millimetres in the first hour, however written.
  for (std::string_view hora : {"mm", "mm/h", "mm/hora", "mm/1h", "mm/1ahora", "mm/1ohora", "mmna1ahora",
                                "mmnaprimeirahora", "mmem1hora"})
    if (k == hora) return "mm/h";
  return k;
}

std::string forma_da_unidade(std::string_view unidade) {
  static constexpr std::pair<std::string_view, std::string_view> kFormas[] = {
      {"g/l", "g/L"},         {"mmol/l", "mmol/L"},     {"l/l", "L/L"},           {"ug/l", "µg/L"},
      {"umol/l", "µmol/L"},   {"mg/l", "mg/L"},         {"pmol/l", "pmol/L"},     {"ng/l", "ng/L"},
      {"nmol/l", "nmol/L"},   {"miu/l", "mIU/L"},       {"uiu/ml", "µIU/mL"},     {"mmol/mol", "mmol/mol"},
      {"mg/dl", "mg/dL"},     {"ng/ml", "ng/mL"},       {"ml/min/173m", "mL/min/1,73m²"},
      {"ml/min/173m2", "mL/min/1,73m²"}, {"ui/l", "UI/L"}, {"ukat/l", "µkat/L"}, {"mui/l", "mUI/L"}};
  // The argument must already be in normalize_unit's form, because the match is exact; text not in
  // the list comes back as it was given.
  for (const auto& [chave, forma] : kFormas)
    if (unidade == chave) return std::string(forma);
  return std::string(unidade);
}

namespace {

// Units a reference prints that the catalogue does not list.
constexpr std::array<std::string_view, 45> kOutrasUnidades{
    "%",      "fl",      "pg",        "u/l",     "ui/l",    "u/ml",   "ui/ml",     "mui/ml",  "miu/ml",
    "uui/ml", "ng/dl",   "ug/dl",     "mg/l",    "ng/ml",   "pg/ml",  "mm/h",      "mm/1ahora",
    "mm/1h",  "mm",      "g/24h",     "mg/24h",  "mg/24horas", "g/24horas", "mg/g", "mg/mg",
    "ng/mlfeu", "ugfeu/ml", "mmol/mol", "meq/l", "mosm/kg", "s",     "seg",       "mg/dl",   "g/dl",
    "g/l",    "umol/l",  "nmol/l",    "pmol/l",  "mmol/l",  "ml/min", "ug/ml",     "ng/l",    "ug/l",
    "mui/l",  "mg/gdecreatinina"};

}  // namespace

bool unidade_conhecida(std::string_view unidade, std::optional<std::string_view> do_resultado) {
  const std::string k = chave_da_unidade(unidade);
  if (k.empty()) return false;
  // The result's own unit is accepted even when no table lists it, so a reference that repeats an
  // unusual unit is still recognised.
  if (do_resultado && !do_resultado->empty() && chave_da_unidade(*do_resultado) == k) return true;
  if (unidade_de_contagem(unidade)) return true;
  if (std::ranges::find(kOutrasUnidades, k) != kOutrasUnidades.end()) return true;
  // The catalogue and the conversion table are searched in normalize_unit's form, which drops the
  // superscripts that the key above keeps as digits.
  const std::string n = normalize_unit(unidade);
  for (const BloodItem& item : BLOOD_ITEMS)
    if (!item.unit.empty() && normalize_unit(item.unit) == n) return true;
  for (const BloodUnitConversion& c : BLOOD_UNIT_CONVERSIONS)
    if (c.unit == n) return true;
  return false;
}

// --- Conversions ---------------------------------------------------------------------------

std::optional<UnitConversion> convert_blood_unit(std::string_view key, double valor,
                                                 std::string_view unidade) {
  const BloodItem* item = procurar_item_de_sangue(key);
  if (!item) return std::nullopt;
  const std::string relatada = normalize_unit(unidade);
  // A result without a unit is taken to be in the catalogue unit already, and so is one whose unit
  // has nothing left after normalising.
  if (relatada.empty() || relatada == normalize_unit(item->unit))
    return UnitConversion{std::string(item->unit), valor, 1, 0, false};
  for (const BloodUnitConversion& linha : BLOOD_UNIT_CONVERSIONS) {
    if (linha.key != key || linha.unit != relatada) continue;
    // The offset is added after the factor: an HbA1c of 48 mmol/mol gives 48 × 0.09148 + 2.152,
    // about 6.54. The last field is false for rows of factor 1 and offset 0, where only the
    // spelling of the unit changes.
    return UnitConversion{std::string(item->unit), valor * linha.factor + linha.offset,
                          linha.factor, linha.offset, linha.factor != 1 || linha.offset != 0};
  }
  return std::nullopt;
}

std::optional<ConversaoEntreUnidades> conversao_entre_unidades(std::string_view chave, std::string_view de,
                                                               std::string_view para) {
  // Equal units are answered before the catalogue is asked, so this works for analytes it does not
  // list. Counts come next because their units are parsed and not listed: from millions per mm³ to
  // per mm³ the factor is 1000000.
  if (de == para || chave_da_unidade(de) == chave_da_unidade(para)) return ConversaoEntreUnidades{};
  // A count at another scale: red cells per mm³ beside millions per mm³.
  if (const auto ed = contagem_por_mm3(de), ep = contagem_por_mm3(para); ed && ep)
    return ConversaoEntreUnidades{*ed / *ep, 0};
  const BloodItem* item = item_da_metrica(chave);
  if (!item) return std::nullopt;
  // Both through the catalogue unit: x·fa + oa there, which is y·fb + ob.
  const auto a = convert_blood_unit(item->key, 0, de), b = convert_blood_unit(item->key, 0, para);
  // Converting 0 is only a way to fetch each unit's factor and offset. The second factor is a
  // divisor below, so zero has to be ruled out.
  if (!a || !b || b->factor == 0) return std::nullopt;
  // Solves x·fa + oa = y·fb + ob for y. For HbA1c from the catalogue unit to mmol/mol, the factor
  // is 1 / 0.09148, about 10.93, and the offset -2.152 / 0.09148, about -23.52, so 6.5 becomes
  // about 47.5.
  return ConversaoEntreUnidades{a->factor / b->factor, (a->offset - b->offset) / b->factor};
}

std::optional<double> converter_valor_de_sangue(std::string_view chave, double valor, std::string_view de,
                                                std::string_view para) {
  if (de == para) return valor;
  const auto c = conversao_entre_unidades(chave, de, para);
  // An unknown conversion gives none and not the unchanged value, so the caller cannot take one
  // unit for the other.
  if (!c) return std::nullopt;
  return valor * c->fator + c->deslocamento;
}

std::vector<std::string> unidades_da_grandeza(const GrandezaDeSangue& g) {
  std::vector<std::string> r;
  if (g.item) {
    // The catalogue unit comes first, and unidades_da_referencia relies on that when it keeps the
    // first of several equal conversions. The others are in the table's spelling, and some are the
    // same scale under two names.
    r.emplace_back(g.item->unit);
    for (const BloodUnitConversion& c : BLOOD_UNIT_CONVERSIONS)
      if (c.key == g.item->key) r.emplace_back(c.unit);
  } else if (g.contagem) {
    r = {"/mm³", "mil/mm³", "milhões/mm³"};
  }
  return r;
}

// --- Counts --------------------------------------------------------------------------------

std::optional<double> contagem_por_mm3(std::string_view unidade) {
  // The unit as ASCII: powers as "^n", marks only between digits.
  const std::string d = fold_text(unidade);
  // The text is first rewritten in ASCII and then consumed from the front: an "x", the scale, a
  // word for cells, the volume. "x10³ células/mm³" becomes "x10^3celulas/mm^3", which gives a
  // scale of 1000 and a volume of 1, so 1000 per mm³. Whatever does not fit this order makes the
  // answer none.
  std::string k;
  for (std::size_t i = 0; i < d.size();) {
    const std::string_view resto = std::string_view(d).substr(i);
    const std::size_t n = tamanho_do_caractere(d, i);
    if (resto.starts_with("\u00B5") || resto.starts_with("\u03BC")) {
      k += 'u';
    } else if (const auto s = sobrescrito(d, i)) {
      // One caret opens the exponent and its second digit adds none, so "10¹²" becomes "10^12" and
      // not "10^1^2".
      if (k.empty() || (k.back() != '^' && !(k.size() >= 2 && k[k.size() - 2] == '^' && digito(k.back()))))
        k += '^';
      k += s->first;
    } else if (resto.starts_with("\u00D7") || d[i] == '*') {
      k += 'x';
    } else if (letra_ascii(d[i]) || digito(d[i]) || d[i] == '/' || d[i] == '^') {
      k += d[i];
    } else if ((d[i] == '.' || d[i] == ',') && !k.empty() && digito(k.back()) && i + 1 < d.size() &&
               digito(d[i + 1])) {
      // "x 1.000/mm³": a thousands mark inside the scale.
    }
    i += n;
  }
  std::string_view s = k;
  if (s.starts_with('x')) s.remove_prefix(1);
  // The scale: a power of ten, a number, or its word.
  double escala = 1;
  bool com_escala = false;
  const auto potencia = [&](std::size_t expoente) {
    escala = std::pow(10.0, static_cast<double>(expoente));
    com_escala = true;
  };
  // Gives the exponent and how many digits it took, two at most, so that the caller can remove
  // exactly those.
  const auto ler_expoente = [&](std::string_view t) -> std::optional<std::pair<std::size_t, std::size_t>> {
    std::size_t n = 0;
    while (n < t.size() && n < 2 && digito(t[n])) ++n;
    if (n == 0) return std::nullopt;
    return std::pair{static_cast<std::size_t>(std::stoi(std::string(t.substr(0, n)))), n};
  };
  if (s.starts_with("10^") || s.starts_with("10e")) {
    const auto e = ler_expoente(s.substr(3));
    if (!e) return std::nullopt;
    potencia(e->first);
    s.remove_prefix(3 + e->second);
  } else if (!s.empty() && digito(s[0])) {
    std::size_t n = 0;
    while (n < s.size() && digito(s[n])) ++n;
    const std::string_view numero = s.substr(0, n);
    // "10³" written flat: "103/µL", "109/L", "1012/L".
    if (numero == "103" || numero == "106" || numero == "109" || numero == "1012") {
      // What follows the "10" is the exponent: "109" gives 9 and "1012" gives 12. These four have
      // to be tested before the rule for written-out powers, which would refuse them.
      potencia(static_cast<std::size_t>(std::stoi(std::string(numero.substr(2)))));
    } else {
      // "1000", "100000": a power of ten written out.
      if (numero.size() < 2 || numero[0] != '1' || numero.find_first_not_of('0', 1) != std::string_view::npos)
        return std::nullopt;
      // The zeros are the exponent: "1000" has four digits and gives 3.
      potencia(numero.size() - 1);
    }
    s.remove_prefix(n);
  } else if (s.starts_with("milhoes") || s.starts_with("milhao")) {
    // Tested before "mil", with which both words begin; otherwise "milhoes/mm3" would count as
    // thousands and leave "hoes/mm3" behind.
    potencia(6);
    s.remove_prefix(s.starts_with("milhoes") ? 7 : 6);
  } else if (s.starts_with("mil")) {
    potencia(3);
    s.remove_prefix(3);
  } else if (s.starts_with("k/")) {
    potencia(3);
    // Only the letter is removed. The slash stays for the volume below: "K/µL" leaves "/ul".
    s.remove_prefix(1);
  } else if (s.starts_with("m/")) {
    potencia(6);
    s.remove_prefix(1);
  }
  // The cells counted.
  for (std::string_view celulas : {"celulas", "cells", "cels", "cel"})
    if (s.starts_with(celulas)) {
      // The longer spellings come first in the list: taking "cel" from "cels/mm3" would leave an
      // "s" where the volume should start.
      s.remove_prefix(celulas.size());
      break;
    }
  // Per what volume.
  double volume = 1;
  if (s.empty()) {
    if (!com_escala) return std::nullopt;  // "mil", "x1000": per mm³, as laboratories print counts
  } else if (s == "pormm3" || s == "pormm^3") {
  } else {
    if (!s.starts_with('/')) return std::nullopt;
    s.remove_prefix(1);
    // A microlitre is one mm³, so a millilitre holds a thousand and a litre a million. The count
    // is divided accordingly: 10⁹/L is 1e9 × 1e-6, or 1000 per mm³.
    if (s == "mm3" || s == "mm^3" || s == "mm" || s == "ul" || s == "mcl" || s == "microl" || s == "microlitro")
      volume = 1;
    else if (s == "ml")
      volume = 1e-3;
    else if (s == "l")
      volume = 1e-6;
    else
      return std::nullopt;
  }
  // A written scale has to be between a thousand and a million million, so "100/mm³" is refused
  // although 100 is a power of ten.
  if (com_escala && (escala < 1e3 || escala > 1e12)) return std::nullopt;
  // The product may miss an exact power of ten by rounding, so the loop returns the listed
  // constant in its place. This is what lets other functions compare the result with 1.0 or 1e6 by
  // ==.
  const double por_mm3 = escala * volume;
  // Only the scales laboratories count at.
  for (const double e : {1.0, 1e3, 1e4, 1e5, 1e6})
    if (std::fabs(por_mm3 - e) < 1e-9 * e) return e;
  // Products outside the list end here: "/L" alone would be a millionth per mm³, and 10⁹/mm³ a
  // thousand million.
  return std::nullopt;
}

std::optional<UnidadeDeContagem> unidade_de_contagem(std::string_view unidade) {
  const auto f = contagem_por_mm3(unidade);
  if (!f) return std::nullopt;
  // Millions stay as a unit of their own, while the other scales are folded into "/mm³" with their
  // factor: 7.5 in "mil/mm³" is 7.5 × 1000, or 7500 per mm³.
  if (*f == 1e6) return UnidadeDeContagem{"milhões/mm³", 1};
  return UnidadeDeContagem{"/mm³", *f};
}

int potencia_da_unidade(std::string_view unidade) {
  // The 1 in front makes the unit readable as a number with a power. If the digits read are no
  // longer just that 1, the unit brought digits of its own and the answer is 0, the same as for no
  // power.
  const auto n = ler_numero_do_texto("1 " + std::string(unidade));
  return n && n->marcas == "1" ? n->potencia : 0;
}

bool tem_potencia_de_dez(std::string_view texto) {
  // The marks are searched for anywhere in the text, so a value may be passed together with its
  // unit.
  const std::string d = fold_text(texto);
  for (std::string_view marca : {"10^", "10\u00B3", "10\u2076", "10\u2079", "10\u00B9\u00B2", "x10", "\u00D710"})
    if (d.find(marca) != std::string::npos) return true;
  return false;
}

std::string unidade_da_potencia(int p) {
  switch (p) {
    case 3:
      return "x10\u00B3";
    case 6:
      return "x10\u2076";
    case 9:
      return "x10\u2079";
    default:
      // Powers without a superscript form here use the caret, which tem_potencia_de_dez recognises
      // as well.
      return "x10^" + std::to_string(p);
  }
}

namespace {

// What a count unit or a scale word counts per mm³ ("mil" a thousand).
std::optional<double> escala_de_contagem(std::string_view unidade) { return contagem_por_mm3(aparar(unidade)); }

}  // namespace

bool mesma_contagem(std::string_view no_valor, int potencia, std::string_view dada) {
  const auto ev = escala_de_contagem(no_valor), ed = escala_de_contagem(dada);
  // The power printed with the value belongs to its scale: "/mm³" with power 6 equals
  // "milhões/mm³", since 1 × 10⁶ is 1000000. The tolerance is relative to the given unit, and the
  // answer is false when either text is not a count unit.
  return ev && ed && std::fabs(*ev * std::pow(10.0, potencia) - *ed) < 1e-9 * *ed;
}

bool unidades_em_conflito(const GrandezaDeSangue& grandeza, std::string_view no_valor, int potencia,
                          std::string_view dada) {
  const std::string nv = normalize_unit(no_valor), nd = normalize_unit(dada);
  if (nv == nd) return false;
  const auto ev = escala_de_contagem(no_valor), ed = escala_de_contagem(dada);
  // A count unit beside one that is not a count ends here as a conflict, because mesma_contagem
  // needs both to be counts.
  if (ev || ed) return !mesma_contagem(no_valor, potencia, dada);
  if ((nv == "%") != (nd == "%")) return true;
  if (grandeza.item) {
    // The two units are compared by what 1 of each is worth in the catalogue unit. For ferritin,
    // "µg/L" and the catalogue unit both give 1 and agree; for glucose, "mmol/L" gives 18.016
    // against 1 and they conflict.
    const auto a = convert_blood_unit(grandeza.item->key, 1, no_valor);
    const auto b = convert_blood_unit(grandeza.item->key, 1, dada);
    if (a && b) return a->value != b->value;
  }
  // Units that cannot both be converted are not called a conflict: there is nothing to show that
  // they differ.
  return false;
}

// --- Sizes ---------------------------------------------------------------------------------

std::optional<std::pair<double, double>> faixa_plausivel_do_analito(std::string_view key) {
  // Covers the analytes only; a count key gets none here, although valor_possivel has sizes for
  // counts too.
  if (const Tamanhos* t = tamanhos_do_item(key)) return std::pair{t->minimo, t->maximo};
  return std::nullopt;
}

namespace {

// The value in the unit the catalogue knows the sizes in, and those sizes.
struct NaUnidadeDoCatalogo {
  double valor = 0;
  Tamanhos tamanhos;
};
std::optional<NaUnidadeDoCatalogo> na_unidade_do_catalogo(const GrandezaDeSangue& g, double valor,
                                                          std::string_view unidade) {
  if (g.item) {
    const auto c = convert_blood_unit(g.item->key, valor, unidade);
    const Tamanhos* t = tamanhos_do_item(g.item->key);
    // Without a conversion or a row of sizes there is nothing to judge by, and none is passed up
    // as "cannot tell".
    if (!c || !t) return std::nullopt;
    return NaUnidadeDoCatalogo{c->value, *t};
  }
  if (g.contagem) {
    const TamanhosDaContagem* t = tamanhos_da_contagem(g.contagem->key);
    if (!t) return std::nullopt;
    // A share of the white cells cannot be turned into a count without their total, so it is held
    // against the percent range and not against the row of its own key.
    if (normalize_unit(unidade) == "%") {
      if (!t->em_percentual) return std::nullopt;
      return NaUnidadeDoCatalogo{valor, kTamanhosDoPercentual};
    }
    const auto f = contagem_por_mm3(unidade);
    if (!f) return std::nullopt;
    // The row is in cells per mm³, so the value is brought there first: 4.5 in "milhões/mm³" is
    // compared as 4500000.
    return NaUnidadeDoCatalogo{valor * *f, {t->key, t->minimo, t->maximo, t->menor_limite, t->maior_limite}};
  }
  return std::nullopt;
}

}  // namespace

std::optional<bool> valor_possivel(const GrandezaDeSangue& g, double valor, std::string_view unidade) {
  const auto v = na_unidade_do_catalogo(g, valor, unidade);
  if (!v) return std::nullopt;
  // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
  if (!(v->valor >= v->tamanhos.minimo && v->valor <= v->tamanhos.maximo)) return false;
  // Whole cells: a count printed per mm³ has no decimals.
  if (g.contagem && contagem_por_mm3(unidade) == 1.0 && valor != std::trunc(valor)) return false;
  return true;
}

std::optional<bool> limites_possiveis(const GrandezaDeSangue& g, const std::vector<double>& limites,
                                      std::string_view unidade) {
  if (limites.empty()) return std::nullopt;
  double maior = 0;
  for (const double limite : limites) {
    const auto p = valor_possivel(g, std::fabs(limite), unidade);
    if (!p) return std::nullopt;
    // A limit of 0 is let through even where the analyte cannot be 0, because ranges are often
    // printed from zero, as in "0 a 200".
    if (!*p && limite != 0) return false;
    maior = std::max(maior, std::fabs(limite));
  }
  const auto v = na_unidade_do_catalogo(g, maior, unidade);
  if (!v) return std::nullopt;
  // Each limit may be a possible value and the range still be in another unit. Glucose limits of
  // 70 and 99 read as mmol/L become about 1261 and 1784, both under the maximum of 3000, but a
  // largest limit above 700 refuses them.
  if (v->tamanhos.maior_limite > 0 &&
      !(v->valor >= v->tamanhos.menor_limite && v->valor <= v->tamanhos.maior_limite))
    return false;
  return true;
}

bool valor_de_sangue_comparavel(std::string_view chave, double valor, std::string_view unidade) {
  // An empty optional also differs from false, so a value that the tables cannot judge counts as
  // comparable; only a definite "impossible" is turned away.
  return valor_possivel(grandeza_da_metrica(chave), valor, unidade) != false;
}

std::optional<int> casas_impressas(const GrandezaDeSangue& grandeza, std::string_view unidade) {
  // The answer is an upper bound on decimals, and none means no rule, not zero decimals. This test
  // comes before the general one for counts, which would allow two.
  if (contagem_por_mm3(unidade) == 1.0) return 0;
  // A count in thousands or millions: two at most ("4,38" millions).
  if (grandeza.contagem) return 2;
  const std::string u = normalize_unit(unidade);
  if (u == "u/l" || u == "ui/l") return 1;
  if (grandeza.item && (grandeza.item->key == "ferritina" || grandeza.item->key == "vitamina_b12")) return 1;
  return std::nullopt;
}

// --- In which unit is this -----------------------------------------------------------------

namespace {

bool mesma_conversao(const ConversaoEntreUnidades& a, const ConversaoEntreUnidades& b) {
  // The tolerance is relative for large numbers and absolute below 1, so that factors reached
  // through different divisions still match.
  const auto perto = [](double x, double y) { return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)}); };
  return perto(a.fator, b.fator) && perto(a.deslocamento, b.deslocamento);
}

}  // namespace

std::vector<UnidadeDaReferencia> unidades_da_referencia(const GrandezaDeSangue& g, const std::vector<double>& limites,
                                                        std::optional<std::string_view> impressa,
                                                        std::string_view do_resultado,
                                                        std::optional<std::string_view> impresso_em) {
  const std::string chave = chave_da_grandeza(g);
  if (impressa) {
    // A unit printed beside the limits settles the question: the answer is that unit or nothing,
    // and the guessing further down is not reached.
    const auto c = conversao_entre_unidades(chave, *impressa, do_resultado);
    if (!c) return {};
    // Limits the analyte cannot have in the unit printed beside them are
    // none of its references.
    if (limites_possiveis(g, limites, *impressa) == false) return {};
    return {{std::string(*impressa), true, *c}};
  }
  const UnidadeDaReferencia a_do_resultado{std::string(do_resultado), false, {}};
  // The catalogue knows nothing of it, or nothing of the unit it is kept in:
  // the reference is in the result's own.
  if (limites.empty() || (!g.item && !g.contagem) || !valor_possivel(g, 1, do_resultado).has_value())
    return {a_do_resultado};
  std::vector<std::string> candidatas = unidades_da_grandeza(g);
  // The fixed list for counts has three scales only, so the units actually used, such as "%" or a
  // power of ten, are added as candidates.
  if (g.contagem) {
    candidatas.emplace_back(do_resultado);
    if (impresso_em) candidatas.emplace_back(*impresso_em);
  }
  std::vector<UnidadeDaReferencia> r;
  for (const std::string& u : candidatas) {
    const auto c = conversao_entre_unidades(chave, u, do_resultado);
    // Only a definite yes keeps a guessed unit, whereas a printed one above is dropped only on a
    // definite no. For a glucose kept in mg/dL beside "3,9 a 5,5", mg/dL fails because 3.9 is
    // under 10, while mmol/L gives about 70 and 99 and stays.
    if (!c || limites_possiveis(g, limites, u) != true) continue;
    // Units that convert alike are one reading under several names, as "miu/l" and "uiu/ml" are
    // for TSH. Without this, one meaning would look like an ambiguity to unidade_do_valor, which
    // counts the readings.
    if (std::ranges::any_of(r, [&](const UnidadeDaReferencia& x) { return mesma_conversao(x.para_o_resultado, *c); }))
      continue;
    r.push_back({u, false, *c});
  }
  // Among the units its limits fit: the value's own, for the laboratory's
  // line is in one unit; beside it the analyte's own unit too, for a range
  // printed bare is mostly in it (a vitamin D of 60 nmol/L beside "30 a
  // 100" may be beside either: both are readings). Where the value's does
  // not fit, the analyte's own; else every one.
  const auto com_a_conversao = [&](std::string_view de) -> std::optional<UnidadeDaReferencia> {
    const auto c = conversao_entre_unidades(chave, de, do_resultado);
    if (!c) return std::nullopt;
    for (const UnidadeDaReferencia& u : r)
      if (mesma_conversao(u.para_o_resultado, *c)) return u;
    return std::nullopt;
  };
  // The unit printed with the value is preferred here; the unit the result is kept in stands in
  // when none was printed.
  const auto do_valor = com_a_conversao(impresso_em.value_or(do_resultado));
  const auto do_analito = g.item ? com_a_conversao(g.item->unit) : std::nullopt;
  // With two different readings the value's own comes first. A caller that takes only the front
  // would lose the second.
  if (do_valor && do_analito && !mesma_conversao(do_valor->para_o_resultado, do_analito->para_o_resultado))
    return {*do_valor, *do_analito};
  if (do_valor) return {*do_valor};
  if (do_analito) return {*do_analito};
  // Reached when neither preferred unit fits; the list may hold several units, or be empty when
  // the limits fit none.
  return r;
}

std::optional<std::string> unidade_do_valor(const GrandezaDeSangue& g, std::optional<std::string_view> impressa,
                                            const std::vector<UnidadeDaReferencia>& da_referencia) {
  if (impressa) return std::string(*impressa);
  // Only a single reading decides. In the glucose example of "3,9 a 5,5", a bare 5.2 is taken as
  // mmol/L; with two readings or none, the catalogue unit is used.
  if (da_referencia.size() == 1) return da_referencia.front().unidade;
  if (g.item) return std::string(g.item->unit);
  if (g.contagem) return std::string("/mm³");
  return std::nullopt;
}

bool valor_desmentido_pela_referencia(const GrandezaDeSangue& g, double valor, std::string_view unidade,
                                      const std::vector<std::vector<double>>& leituras) {
  // Zero is left out because it is the same in many units and would be a divisor below.
  if ((!g.item && !g.contagem) || valor == 0 || leituras.empty()) return false;
  // The unit is doubted only if every reading of the limits is definitely impossible in it; one
  // that fits, or cannot be judged, clears the value.
  for (const auto& limites : leituras)
    if (limites_possiveis(g, limites, unidade) != false) return false;
  const std::string chave = chave_da_grandeza(g);
  for (const auto& limites : leituras) {
    double maior = 0;
    for (const double l : limites) maior = std::max(maior, std::fabs(l));
    // The value must be of the same order as the largest limit, within a factor of 8 either way. A
    // glucose of 5.2 mmol/L beside 70 to 99 is not contradicted, since 99 / 5.2 is about 19.
    if (!(maior > 0 && std::fabs(valor) / maior <= 8 && maior / std::fabs(valor) <= 8)) continue;
    // Looks for another unit in which both the limits and the value are possible. A glucose of 95
    // given as mmol/L beside 70 to 99 finds mg/dL; converted to mmol/L the limits are about 3.9 to
    // 5.5, which leaves 95 outside, so the unit is contradicted.
    for (const std::string& outra : unidades_da_grandeza(g)) {
      if (normalize_unit(outra) == normalize_unit(unidade) || limites_possiveis(g, limites, outra) != true ||
          valor_possivel(g, valor, outra) != true)
        continue;
      // Read as printed, the value falls within the limits brought to its
      // unit: the laboratory printed both, each in its own unit.
      if (const auto c = conversao_entre_unidades(chave, outra, unidade); c && limites.size() >= 2) {
        const auto [menor, maior_limite] = std::ranges::minmax(limites);
        const double de = menor * c->fator + c->deslocamento, ate = maior_limite * c->fator + c->deslocamento;
        if (valor >= std::min(de, ate) && valor <= std::max(de, ate)) continue;
      }
      return true;
    }
  }
  return false;
}

ValorComparavel valor_comparavel(std::string_view chave, double valor, std::string_view unidade) {
  if (const BloodItem* item = item_da_metrica(chave)) {
    if (const auto c = convert_blood_unit(item->key, valor, unidade)) return {c->value, c->unit};
    // A unit without a conversion is kept as it is, so callers have to check that unidade matches
    // before they compare two values.
    return {valor, std::string(unidade)};
  }
  if (const auto c = unidade_de_contagem(unidade)) return {valor * c->fator, std::string(c->unidade)};
  return {valor, std::string(unidade)};
}

std::vector<ValorComparavel> valores_comparaveis(std::string_view chave,
                                                 const std::vector<std::pair<double, std::string>>& valores) {
  std::vector<ValorComparavel> r;
  r.reserve(valores.size());
  // Gathered over the whole list before anything is rescaled, because a value in millions may come
  // after values per mm³. With 4500000 per mm³ and 4.7 millions, the first becomes 4.5; order and
  // length stay those of the input.
  bool em_milhoes = false;
  for (const auto& [valor, unidade] : valores) {
    r.push_back(valor_comparavel(chave, valor, unidade));
    em_milhoes = em_milhoes || r.back().unidade == "milhões/mm³";
  }
  // A count printed in millions per mm³ on one day and per mm³ on another
  // (red cells) is compared in millions.
  if (em_milhoes)
    for (auto& v : r)
      if (v.unidade == "/mm³") v = {v.valor / 1e6, "milhões/mm³"};
  return r;
}

}  // namespace quorlane
