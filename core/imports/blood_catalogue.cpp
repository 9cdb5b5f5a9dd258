#include "core/imports/blood_catalogue.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/common/text.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

// Defined constexpr so that a row with too many synonyms fails to compile.
constexpr std::array<BloodItem, 37> BLOOD_ITEMS{{
    {"hemoglobina", "Hemoglobina", {"hemoglobina", "hb "}, "g/dL"},
    {"hematocrito", "Hematócrito", {"hematocrito", "ht "}, "%"},
    {"ferritina", "Ferritina", {"ferritina"}, "ng/mL"},
    {"ferro", "Ferro sérico", {"ferro serico", "ferro "}, "µg/dL"},
    {"transferrina", "Transferrina", {"transferrina"}, "mg/dL"},
    {"saturacao_transferrina",
     "Saturação da transferrina",
     {"saturacao da transferrina", "saturacao de transferrina", "ist"},
     "%"},
    {"vitamina_b12", "Vitamina B12", {"vitamina b12", "cobalamina"}, "pg/mL"},
    {"vitamina_d", "Vitamina D", {"vitamina d", "25-hidroxi", "25 hidroxi"}, "ng/mL"},
    {"tsh", "TSH", {"tsh", "hormonio tireoestimulante"}, "µUI/mL"},
    {"t4_livre", "T4 livre", {"t4 livre", "tiroxina livre"}, "ng/dL"},
    {"glicose", "Glicose", {"glicose", "glicemia"}, "mg/dL"},
    {"hba1c", "Hemoglobina glicada", {"hemoglobina glicada", "hba1c", "a1c"}, "%"},
    {"insulina", "Insulina", {"insulina"}, "µUI/mL"},
    {"colesterol_total", "Colesterol total", {"colesterol total"}, "mg/dL"},
    {"hdl", "HDL", {"hdl"}, "mg/dL"},
    {"ldl", "LDL", {"ldl"}, "mg/dL"},
    {"triglicerides", "Triglicérides", {"triglicerides", "triglicerideos"}, "mg/dL"},
    {"pcr", "Proteína C reativa", {"proteina c reativa", "pcr"}, "mg/L"},
    // A cardiovascular-risk assay ("< 3 mg/L"), never one series with the
    // plain CRP; named as CRP plus its word (kEnsaiosProprios).
    {"pcr_ultrassensivel",
     "Proteína C reativa ultrassensível",
     {"pcr ultrassensivel", "pcr-us", "hs-pcr"},
     "mg/L"},
    {"creatinina", "Creatinina", {"creatinina"}, "mg/dL"},
    {"tfg", "Filtração glomerular", {"filtracao glomerular", "tfg", "egfr"}, "mL/min"},
    {"tgo", "TGO (AST)", {"tgo", "ast", "aspartato"}, "U/L"},
    {"tgp", "TGP (ALT)", {"tgp", "alt", "alanina"}, "U/L"},
    {"acido_urico", "Ácido úrico", {"acido urico"}, "mg/dL"},
    {"albumina", "Albumina", {"albumina"}, "g/dL"},
    {"calcio", "Cálcio", {"calcio total", "calcio"}, "mg/dL"},
    {"calcio_ionico", "Cálcio iônico", {"calcio ionico", "calcio ionizado"}, "mg/dL"},
    {"fosforo", "Fósforo", {"fosforo", "fosfato"}, "mg/dL"},
    {"magnesio", "Magnésio", {"magnesio"}, "mg/dL"},
    {"pth", "Paratormônio (PTH)", {"paratormonio", "paratormonio intacto", "pth"}, "pg/mL"},
    {"fosfatase_alcalina", "Fosfatase alcalina", {"fosfatase alcalina"}, "U/L"},
    {"ggt", "Gama GT", {"gama gt", "gama-gt", "gamaglutamil", "ggt"}, "U/L"},
    {"sodio", "Sódio", {"sodio"}, "mEq/L"},
    {"potassio", "Potássio", {"potassio"}, "mEq/L"},
    {"folato", "Folato", {"folato", "acido folico"}, "ng/mL"},
    {"homocisteina", "Homocisteína", {"homocisteina"}, "µmol/L"},
    // A ratio of densities: no unit.
    {"densidade_urinaria", "Densidade urinária", {"densidade urinaria", "densidade"}, ""},
}};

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

// Per mm³: what any patient's count can be, then where the largest limit of
// a reference lies.
constexpr std::array<ContagemDeSangue, 10> BLOOD_COUNTS{{
    {"leucocitos", {"leucocitos", "globulos brancos", "leucometria", "wbc"}, 50, 1e6, 2000, 1e5},
    {"plaquetas", {"plaquetas", "plaquetometria", "trombocitos", "plt"}, 1000, 5e6, 20000, 3e6},
    {"hemacias", {"hemacias", "eritrocitos", "globulos vermelhos", "rbc"}, 3e5, 1.2e7, 1e6, 2e7},
    {"neutrofilos", {"neutrofilos", "segmentados", "neutrofilos segmentados"}, 0, 5e5, 500, 50000},
    {"bastonetes", {"bastonetes", "bastoes", "neutrofilos bastonetes"}, 0, 1e5, 50, 5000},
    {"linfocitos", {"linfocitos", "linfocitos tipicos"}, 0, 1e6, 500, 50000},
    {"monocitos", {"monocitos"}, 0, 2e5, 100, 20000},
    {"eosinofilos", {"eosinofilos"}, 0, 2e5, 50, 10000},
    {"basofilos", {"basofilos"}, 0, 1e5, 10, 5000},
    {"reticulocitos", {"reticulocitos"}, 0, 2e6, 10000, 1e6},
}};

namespace {

// The values an analyte can take at all, in its catalogue unit, and where
// the largest limit of a laboratory's reference of it lies (0 and 0: no
// rule): wide enough for any patient and any laboratory, and no wider than
// tells a value or a reference in another unit of the analyte (a glucose in
// mmol/L, a cholesterol in mmol/L, a creatinine in µmol/L).
struct FaixaPlausivel {
  std::string_view key;
  double minimo;
  double maximo;
  double menor_limite = 0;
  double maior_limite = 0;
};
constexpr std::array<FaixaPlausivel, 37> kFaixasPlausiveis{{
    {"hemoglobina", 1, 30, 5, 25},
    {"hematocrito", 3, 85, 15, 75},
    {"ferritina", 0.1, 100000, 10, 5000},
    {"ferro", 1, 1500, 40, 700},
    {"transferrina", 10, 1200, 100, 1000},
    {"saturacao_transferrina", 0, 100, 10, 100},
    {"vitamina_b12", 10, 50000, 150, 5000},
    {"vitamina_d", 1, 400, 8, 160},
    {"tsh", 0.001, 500, 0.5, 30},
    {"t4_livre", 0.01, 15, 0.4, 6},
    {"glicose", 10, 3000, 40, 700},
    {"hba1c", 2, 25, 4, 15},
    {"insulina", 0.1, 5000, 3, 400},
    {"colesterol_total", 20, 2000, 100, 500},
    {"hdl", 3, 400, 20, 150},
    {"ldl", 1, 1500, 30, 400},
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

}  // namespace

namespace {

icu::UnicodeString unicode_de(std::string_view texto) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(texto.data(), static_cast<std::int32_t>(texto.size())));
}

// Letters and numbers of any script.
bool alfanumerico(UChar32 c) {
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// Maximal runs of letters and numbers; everything else separates.
std::vector<std::string_view> palavras(std::string_view texto) {
  std::vector<std::string_view> saida;
  const auto tamanho = static_cast<std::int32_t>(texto.size());
  std::int32_t inicio = -1;
  for (std::int32_t i = 0; i < tamanho;) {
    const std::int32_t aqui = i;
    UChar32 c;
    U8_NEXT(texto.data(), i, tamanho, c);
    const bool dentro = c >= 0 && alfanumerico(c);
    if (dentro && inicio < 0) inicio = aqui;
    if (!dentro && inicio >= 0) {
      saida.push_back(
          texto.substr(static_cast<std::size_t>(inicio), static_cast<std::size_t>(aqui - inicio)));
      inicio = -1;
    }
  }
  if (inicio >= 0) saida.push_back(texto.substr(static_cast<std::size_t>(inicio)));
  return saida;
}

bool palavra_de_enchimento(std::string_view palavra) {
  static constexpr std::string_view enchimento[] = {
      "de",        "do",        "da",      "dos",    "das",        "em",
      "no",        "na",        "soro",    "nivel",  "niveis",     "serico",
      "serica",    "sericos",   "sericas", "plasma", "plasmatico", "plasmatica",
      "sanguineo", "sanguinea", "sangue",  "dosagem"};
  return std::ranges::find(enchimento, palavra) != std::end(enchimento);
}

}  // namespace

const BloodItem* procurar_item_de_sangue(std::string_view key) {
  const auto it = std::ranges::find(BLOOD_ITEMS, key, &BloodItem::key);
  return it == BLOOD_ITEMS.end() ? nullptr : &*it;
}

std::string fold_text(std::string_view texto) {
  UErrorCode estado = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(estado);
  const icu::UnicodeString origem = unicode_de(texto);
  icu::UnicodeString decomposto = U_SUCCESS(estado) ? nfd->normalize(origem, estado) : origem;
  if (U_FAILURE(estado)) decomposto = origem;

  icu::UnicodeString sem_marcas;
  for (std::int32_t i = 0; i < decomposto.length();) {
    const UChar32 c = decomposto.char32At(i);
    i += U16_LENGTH(c);
    if (!(U_GET_GC_MASK(c) & U_GC_M_MASK)) sem_marcas.append(c);
  }
  std::string saida;
  sem_marcas.toUTF8String(saida);
  return minusculas(saida);
}

std::string normalize_unit(std::string_view unidade) {
  const icu::UnicodeString dobrada = unicode_de(fold_text(unidade));
  std::string chave;
  for (std::int32_t i = 0; i < dobrada.length();) {
    const UChar32 c = dobrada.char32At(i);
    i += U16_LENGTH(c);
    if (c == 0x00B5 || c == 0x03BC) {
      chave += 'u';
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '%' || c == '/') {
      chave += static_cast<char>(c);
    }
  }
  return chave;
}

bool contains_term(std::string_view texto, std::string_view termo) {
  const std::string aparado = aparar(termo);
  if (aparado.empty()) return false;
  if (contar_caracteres(aparado) > 5) return texto.find(aparado) != std::string_view::npos;
  const auto lista = palavras(texto);
  return std::ranges::find(lista, std::string_view(aparado)) != lista.end();
}

namespace {

bool digito_ascii(char c) {
  return c >= '0' && c <= '9';
}

// A word of a folded name and where it starts.
struct Palavra {
  std::string_view texto;
  std::size_t inicio = 0;
  std::size_t fim() const { return inicio + texto.size(); }
};

std::vector<Palavra> palavras_com_posicao(std::string_view t) {
  std::vector<Palavra> r;
  for (std::string_view p : palavras(t))
    r.push_back({p, static_cast<std::size_t>(p.data() - t.data())});
  return r;
}

// Minutes in one unit of time; 0 for a word that is none.
unsigned minutos_da_unidade(std::string_view u) {
  for (std::string_view m : {"min", "mins", "minuto", "minutos"})
    if (u == m) return 1;
  for (std::string_view h : {"h", "hs", "hr", "hrs", "hora", "horas"})
    if (u == h) return 60;
  return 0;
}

// A time written from word k on: "60 min", "120min", "2 horas", "30'", or
// a span "8 a 12 horas" (which only a fasting can last).
struct TempoEscrito {
  std::size_t ultima = 0;  // its last word
  std::size_t fim = 0;     // the byte after it
  unsigned minutos = 0;
  std::string escrito;  // "60 min", "2 h"
  bool em_horas = false;
  bool intervalo = false;
};

std::optional<TempoEscrito> tempo_escrito_em(std::string_view d, const std::vector<Palavra>& w,
                                             std::size_t k) {
  if (k >= w.size()) return std::nullopt;
  const Palavra& p = w[k];
  // "1,5 h" is no time of a curve.
  if (p.inicio > 0 && (d[p.inicio - 1] == ',' || d[p.inicio - 1] == '.')) return std::nullopt;
  std::size_t n = 0;
  while (n < p.texto.size() && digito_ascii(p.texto[n])) ++n;
  if (n == 0 || n > 4) return std::nullopt;
  unsigned numero = 0;
  for (char c : p.texto.substr(0, n)) numero = numero * 10 + static_cast<unsigned>(c - '0');
  const auto tempo = [&](std::size_t ultima, std::size_t fim, unsigned fator) {
    TempoEscrito t;
    t.ultima = ultima;
    t.fim = fim;
    t.minutos = numero * fator;
    t.escrito = std::to_string(numero) + (fator == 1 ? " min" : " h");
    t.em_horas = fator == 60;
    return t;
  };
  if (n < p.texto.size()) {  // "2h", "120min"
    const unsigned fator = minutos_da_unidade(p.texto.substr(n));
    if (fator == 0) return std::nullopt;
    return tempo(k, p.fim(), fator);
  }
  std::size_t j = p.fim();
  while (j < d.size() && d[j] == ' ') ++j;
  if (j < d.size() && d[j] == '\'') return tempo(k, j + 1, 1);
  if (k + 1 >= w.size()) return std::nullopt;
  if (w[k + 1].inicio == j)
    if (const unsigned fator = minutos_da_unidade(w[k + 1].texto))
      return tempo(k + 1, w[k + 1].fim(), fator);
  // "8 a 12 horas", "8-12 h": the span ends in a time of its own.
  const std::string_view entre = d.substr(p.fim(), w[k + 1].inicio - p.fim());
  std::size_t segundo = 0;
  if (aparar(entre) == "-")
    segundo = k + 1;
  else if (aparar(entre).empty() && (w[k + 1].texto == "a" || w[k + 1].texto == "ate"))
    segundo = k + 2;
  if (segundo == 0 || segundo >= w.size() || !std::ranges::all_of(w[segundo].texto, digito_ascii))
    return std::nullopt;
  auto fim_do_intervalo = tempo_escrito_em(d, w, segundo);
  if (!fim_do_intervalo || fim_do_intervalo->intervalo) return std::nullopt;
  fim_do_intervalo->intervalo = true;
  return fim_do_intervalo;
}

// The words between "jejum" and the fast's length: "de", "mínimo de",
// "de no mínimo", "de pelo menos".
bool liga_a_duracao_do_jejum(std::string_view p) {
  return p == "de" || p == "minimo" || p == "minima" || p == "no" || p == "pelo" || p == "menos";
}

// What the name says of the dosage's time, and the parts of the name that
// say it.
struct TemposDoNome {
  std::vector<std::pair<std::size_t, std::size_t>> trechos;  // [início, fim) in bytes
  std::optional<TempoDaDosagem> tempo;
  bool ambiguo = false;  // two times, or a span: nothing sure
};

TemposDoNome ler_tempos(std::string_view d) {
  TemposDoNome r;
  const std::vector<Palavra> w = palavras_com_posicao(d);
  const auto cobrir = [&](std::size_t de, std::size_t ate) { r.trechos.emplace_back(de, ate); };
  bool jejum = false, basal = false, sem_jejum = false, pos_prandial = false;
  std::optional<TempoEscrito> curva;
  for (std::size_t k = 0; k < w.size(); ++k) {
    const std::string_view t = w[k].texto;
    if (t == "sem" && k + 1 < w.size() && w[k + 1].texto == "jejum") {
      sem_jejum = true;
      cobrir(w[k].inicio, w[k + 1].fim());
      ++k;
      continue;
    }
    if (t == "jejum") {
      jejum = true;
      cobrir(w[k].inicio, w[k].fim());
      if (k > 0 && (w[k - 1].texto == "apos" || w[k - 1].texto == "com")) cobrir(w[k - 1].inicio, w[k].fim());
      std::size_t m = k + 1;
      while (m < w.size() && m < k + 4 && liga_a_duracao_do_jejum(w[m].texto)) ++m;
      // Hours beside "jejum" are how long the fast was ("jejum de 8
      // horas", "jejum mínimo de 8 horas", "12 h de jejum"): a fasting result.
      if (const auto duracao = tempo_escrito_em(d, w, m); duracao && duracao->em_horas) {
        cobrir(w[k].fim(), duracao->fim);
        k = duracao->ultima;
      }
      continue;
    }
    if (t == "basal" || t == "posprandial") {
      (t == "basal" ? basal : pos_prandial) = true;
      cobrir(w[k].inicio, w[k].fim());
      continue;
    }
    if (t == "pos" && k + 1 < w.size() && w[k + 1].texto == "prandial") {
      pos_prandial = true;
      cobrir(w[k].inicio, w[k + 1].fim());
      ++k;
      continue;
    }
    const auto escrito = tempo_escrito_em(d, w, k);
    if (!escrito) continue;
    std::size_t m = escrito->ultima + 1;
    if (m < w.size() && w[m].texto == "de") ++m;
    if (m < w.size() && w[m].texto == "jejum" && escrito->em_horas) {
      jejum = true;
      // "(no mínimo 8 horas de jejum)", "após pelo menos 12 h de jejum".
      std::size_t antes = k;
      while (antes > 0 && antes + 3 > k && (liga_a_duracao_do_jejum(w[antes - 1].texto) || w[antes - 1].texto == "apos"))
        --antes;
      cobrir(w[antes].inicio, w[m].fim());
      k = m;
      continue;
    }
    if (escrito->intervalo || (curva && curva->minutos != escrito->minutos)) r.ambiguo = true;
    curva = escrito;
    cobrir(w[k].inicio, escrito->fim);
    k = escrito->ultima;
  }
  if (curva && curva->minutos == 0 && !pos_prandial) {
    r.tempo = TempoDaDosagem{"jejum", ""};
  } else if (curva) {
    const std::string m = std::to_string(curva->minutos) + "_min";
    r.tempo = pos_prandial ? TempoDaDosagem{curva->escrito + " pós-prandial", "_pos_prandial_" + m}
                           : TempoDaDosagem{curva->escrito, "_" + m};
  } else if (pos_prandial) {
    r.tempo = TempoDaDosagem{"pós-prandial", "_pos_prandial"};
  } else if (sem_jejum) {
    r.tempo = TempoDaDosagem{"sem jejum", "_sem_jejum"};
  } else if (jejum) {
    r.tempo = TempoDaDosagem{"jejum", ""};
  } else if (basal) {
    r.tempo = TempoDaDosagem{"basal", ""};
  }
  return r;
}

// Words that only qualify one analyte's name, beside the synonyms: what a
// laboratory adds to say the same analyte (its symbol, a method that does
// not change it, "colesterol" beside HDL). Folded.
struct Qualificadores {
  std::string_view key;
  std::array<std::string_view, 9> palavras{};
};
constexpr Qualificadores kQualificadores[] = {
    {"hemoglobina", {"total"}},
    {"hematocrito", {"hct"}},
    {"ferro", {"fe"}},
    {"saturacao_transferrina", {"indice", "sat"}},
    {"vitamina_d", {"25", "oh", "hidroxi", "total"}},
    {"tsh", {"ultrassensivel", "ultra", "sensivel", "us", "3a", "3ª", "terceira", "geracao"}},
    {"t4_livre", {"t4l", "ft4"}},
    {"hba1c", {"hemoglobina", "hb"}},
    {"hdl", {"colesterol", "c", "fracao"}},
    {"ldl", {"colesterol", "c", "fracao", "calculado", "friedewald"}},
    {"pcr", {"quantitativa"}},
    {"tfg", {"estimada", "estimado", "taxa", "ritmo", "ckd", "epi", "mdrd", "2009", "2021"}},
    {"tgo", {"aminotransferase", "transaminase", "oxalacetica"}},
    {"tgp", {"aminotransferase", "transaminase", "piruvica"}},
    {"calcio", {"ca"}},
    {"calcio_ionico", {"ca"}},
    {"fosforo", {"p", "inorganico"}},
    {"magnesio", {"mg"}},
    {"pth", {"intacto", "intacta", "molecula"}},
    {"fosfatase_alcalina", {"fa"}},
    {"ggt", {"transferase"}},
    {"sodio", {"na"}},
    {"potassio", {"k"}},
    {"homocisteina", {"total"}},
    {"densidade_urinaria", {"urina", "urinaria"}},
};

// Whether a word of a name, beside a synonym of the item, leaves the
// analyte as it is: a filler or blood specimen word ("de", "sérico",
// "(soro)") or one of the item's own qualifiers.
bool so_qualifica(std::string_view key, std::string_view palavra) {
  if (palavra_de_enchimento(palavra)) return true;
  return std::ranges::any_of(kQualificadores, [&](const Qualificadores& q) {
    return q.key == key && std::ranges::find(q.palavras, palavra) != q.palavras.end();
  });
}

// An assay of its own that laboratories name as another analyte plus a
// word: "PCR ultrassensível" is the cardiovascular-risk assay, no plain
// CRP. A name is the assay when it is the analyte's name with one of those
// words in it; the analyte's own row never takes them.
struct EnsaioProprio {
  std::string_view key;
  std::string_view analito;  // the row whose names and qualifiers it shares
  std::array<std::string_view, 8> palavras{};
};
constexpr EnsaioProprio kEnsaiosProprios[] = {
    {"pcr_ultrassensivel", "pcr", {"ultrassensivel", "ultra", "sensivel", "us", "hs", "alta", "sensibilidade"}},
};

const EnsaioProprio* ensaio_proprio(std::string_view key) {
  const auto e = std::ranges::find(kEnsaiosProprios, key, &EnsaioProprio::key);
  return e == std::end(kEnsaiosProprios) ? nullptr : &*e;
}

}  // namespace

// The name is the item when a synonym is in it and every other word of it
// only qualifies it or gives the dosage's time; a word the rule does not
// know makes it some other analyte ("hemoglobina corpuscular media",
// "relacao tgo/tgp", "colesterol nao-hdl").
std::optional<std::size_t> match_blood_synonym(std::string_view nome_dobrado,
                                               const BloodItem& item) {
  // An assay of its own: its analyte's names and words, and one of its own words.
  const EnsaioProprio* ensaio = ensaio_proprio(item.key);
  const BloodItem* analito = ensaio ? procurar_item_de_sangue(ensaio->analito) : nullptr;
  if (ensaio && !std::ranges::any_of(palavras(nome_dobrado), [&](std::string_view p) {
        return std::ranges::find(ensaio->palavras, p) != ensaio->palavras.end();
      }))
    return std::nullopt;
  const auto qualifica = [&](std::string_view palavra) {
    if (so_qualifica(item.key, palavra)) return true;
    if (!ensaio) return false;
    return so_qualifica(ensaio->analito, palavra) ||
           std::ranges::find(ensaio->palavras, palavra) != ensaio->palavras.end();
  };
  std::vector<std::string_view> sinonimos(item.synonyms.begin(), item.synonyms.end());
  if (analito) sinonimos.insert(sinonimos.end(), analito->synonyms.begin(), analito->synonyms.end());

  std::vector<bool> coberto(nome_dobrado.size(), false);
  const auto cobrir = [&](std::size_t de, std::size_t ate) {
    std::fill(coberto.begin() + static_cast<std::ptrdiff_t>(de),
              coberto.begin() + static_cast<std::ptrdiff_t>(ate), true);
  };
  std::optional<std::size_t> pontos;
  for (std::string_view sinonimo : sinonimos) {
    const std::string termo = aparar(sinonimo);
    if (!contains_term(nome_dobrado, termo)) continue;
    pontos = std::max(pontos.value_or(0), contar_caracteres(termo));
    if (contar_caracteres(termo) > 5) {
      for (std::size_t p = nome_dobrado.find(termo); p != std::string_view::npos;
           p = nome_dobrado.find(termo, p + 1))
        cobrir(p, p + termo.size());
    } else {
      for (const Palavra& w : palavras_com_posicao(nome_dobrado))
        if (w.texto == termo) cobrir(w.inicio, w.fim());
    }
  }
  if (!pontos) return std::nullopt;
  const TemposDoNome tempos = ler_tempos(nome_dobrado);
  if (tempos.ambiguo) return std::nullopt;
  for (const auto& [de, ate] : tempos.trechos) cobrir(de, ate);

  // What no synonym or time covers, as words: each must only qualify.
  std::string resto(nome_dobrado);
  for (std::size_t i = 0; i < resto.size(); ++i)
    if (coberto[i]) resto[i] = ' ';
  for (std::string_view palavra : palavras(resto))
    if (!qualifica(palavra)) return std::nullopt;
  return pontos;
}

const BloodItem* reconhecer_analito(std::string_view nome) {
  const std::string dobrado = fold_text(nome);
  const BloodItem* melhor = nullptr;
  std::size_t melhores_pontos = 0;
  for (const BloodItem& item : BLOOD_ITEMS) {
    const auto pontos = match_blood_synonym(dobrado, item);
    // ">=" so that a later row wins a tie.
    if (pontos && *pontos >= melhores_pontos) {
      melhor = &item;
      melhores_pontos = *pontos;
    }
  }
  return melhor;
}

std::string clean_analyte_name(std::string_view nome) {
  const std::string dobrado = fold_text(nome);
  // One depth for both kinds of bracket; a stray closing one is just dropped.
  std::string fora_dos_parenteses;
  int profundidade = 0;
  for (char c : dobrado) {
    if (c == '(' || c == '[') {
      ++profundidade;
    } else if (c == ')' || c == ']') {
      profundidade = std::max(0, profundidade - 1);
    } else if (profundidade == 0) {
      fora_dos_parenteses += c;
    }
  }
  std::string chave;
  for (std::string_view palavra : palavras(fora_dos_parenteses)) {
    if (palavra_de_enchimento(palavra)) continue;
    if (!chave.empty()) chave += ' ';
    chave += palavra;
  }
  return chave;
}

std::optional<UnitConversion> convert_blood_unit(std::string_view key, double valor,
                                                 std::string_view unidade) {
  const BloodItem* item = procurar_item_de_sangue(key);
  if (!item) return std::nullopt;
  const std::string relatada = normalize_unit(unidade);
  if (relatada.empty() || relatada == normalize_unit(item->unit))
    return UnitConversion{std::string(item->unit), valor, 1, 0, false};
  for (const BloodUnitConversion& linha : BLOOD_UNIT_CONVERSIONS) {
    if (linha.key != key || linha.unit != relatada) continue;
    return UnitConversion{std::string(item->unit), valor * linha.factor + linha.offset,
                          linha.factor, linha.offset, linha.factor != 1 || linha.offset != 0};
  }
  return std::nullopt;
}

}  // namespace quorlane

// --- Dosage times, plausible values and counts ------------------------------------------

namespace quorlane {

std::optional<TempoDaDosagem> tempo_da_dosagem(std::string_view nome) {
  const TemposDoNome t = ler_tempos(fold_text(nome));
  if (t.ambiguo) return std::nullopt;
  return t.tempo;
}

const BloodItem* item_da_metrica(std::string_view chave) {
  constexpr std::string_view kPrefixo = "sangue_";
  if (!chave.starts_with(kPrefixo)) return nullptr;
  chave.remove_prefix(kPrefixo.size());
  if (const BloodItem* item = procurar_item_de_sangue(chave)) return item;
  // "glicose_60_min", "glicose_pos_prandial_120_min", "triglicerides_sem_jejum".
  const auto e_sufixo_de_tempo = [](std::string_view s) {
    if (s == "pos_prandial" || s == "sem_jejum") return true;
    if (s.starts_with("pos_prandial_")) s.remove_prefix(13);
    if (!s.ends_with("_min")) return false;
    s.remove_suffix(4);
    return !s.empty() && std::ranges::all_of(s, digito_ascii);
  };
  const BloodItem* melhor = nullptr;
  for (const BloodItem& item : BLOOD_ITEMS)
    if (chave.size() > item.key.size() + 1 && chave.starts_with(item.key) &&
        chave[item.key.size()] == '_' && e_sufixo_de_tempo(chave.substr(item.key.size() + 1)) &&
        (!melhor || item.key.size() > melhor->key.size()))
      melhor = &item;
  return melhor;
}

std::optional<std::pair<double, double>> faixa_plausivel_do_analito(std::string_view key) {
  for (const auto& f : kFaixasPlausiveis)
    if (f.key == key) return std::pair{f.minimo, f.maximo};
  return std::nullopt;
}

std::optional<UnidadeDeContagem> unidade_de_contagem(std::string_view unidade) {
  const icu::UnicodeString dobrada = unicode_de(fold_text(unidade));
  std::string chave;
  for (std::int32_t i = 0; i < dobrada.length();) {
    const UChar32 c = dobrada.char32At(i);
    i += U16_LENGTH(c);
    if (c == 0x00B5 || c == 0x03BC) chave += 'u';
    else if (c == 0x00B9) chave += '1';
    else if (c == 0x00B2) chave += '2';
    else if (c == 0x00B3) chave += '3';
    else if (c >= 0x2074 && c <= 0x2079) chave += static_cast<char>('0' + (c - 0x2070));
    else if (c == 0x2070) chave += '0';
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/') chave += static_cast<char>(c);
  }
  for (std::string_view prefixo : {"celulas", "cels", "cel", "x"})
    if (chave.starts_with(prefixo) && chave.size() > prefixo.size()) {
      chave.erase(0, prefixo.size());
      break;
    }
  if (chave.starts_with("x")) chave.erase(0, 1);
  static constexpr std::string_view kPorMm3[] = {"/mm3", "/ul", "pormm3", "/mcl"};
  static constexpr std::string_view kMil[] = {"mil/mm3", "mil/ul", "103/mm3", "103/ul", "10e3/ul",
                                              "10e3/mm3", "k/ul", "109/l", "10e9/l", "mil/mm"};
  static constexpr std::string_view kMilhoes[] = {"milhoes/mm3", "milhoes/ul", "106/mm3", "106/ul",
                                                  "10e6/ul", "10e6/mm3", "m/ul", "1012/l",
                                                  "10e12/l", "milhoes/mm"};
  if (std::ranges::find(kPorMm3, chave) != std::end(kPorMm3)) return UnidadeDeContagem{"/mm³", 1};
  if (std::ranges::find(kMil, chave) != std::end(kMil)) return UnidadeDeContagem{"/mm³", 1000};
  if (std::ranges::find(kMilhoes, chave) != std::end(kMilhoes))
    return UnidadeDeContagem{"milhões/mm³", 1};
  return std::nullopt;
}

std::optional<double> contagem_por_mm3(std::string_view unidade) {
  const auto c = unidade_de_contagem(unidade);
  if (!c) return std::nullopt;
  return c->fator * (c->unidade == "/mm³" ? 1 : 1e6);
}

ValorComparavel valor_comparavel(std::string_view chave_da_metrica, double valor,
                                 std::string_view unidade) {
  if (const BloodItem* item = item_da_metrica(chave_da_metrica)) {
    if (const auto c = convert_blood_unit(item->key, valor, unidade)) return {c->value, c->unit};
    return {valor, std::string(unidade)};
  }
  if (const auto c = unidade_de_contagem(unidade)) return {valor * c->fator, std::string(c->unidade)};
  return {valor, std::string(unidade)};
}

std::optional<double> converter_valor_de_sangue(std::string_view chave, double valor,
                                                std::string_view de, std::string_view para) {
  if (de == para) return valor;
  // A count at another scale: red cells per mm³ beside millions per mm³.
  if (const auto ed = contagem_por_mm3(de), ep = contagem_por_mm3(para); ed && ep) return valor * *ed / *ep;
  const ValorComparavel origem = valor_comparavel(chave, valor, de);
  // Every conversion is linear: the target unit's factor and offset from two points.
  const ValorComparavel zero = valor_comparavel(chave, 0, para);
  const ValorComparavel um = valor_comparavel(chave, 1, para);
  if (origem.unidade != zero.unidade || um.valor == zero.valor) return std::nullopt;
  return (origem.valor - zero.valor) / (um.valor - zero.valor);
}

std::optional<ConversaoEntreUnidades> conversao_entre_unidades(std::string_view chave, std::string_view de,
                                                               std::string_view para) {
  const auto zero = converter_valor_de_sangue(chave, 0, de, para);
  const auto um = converter_valor_de_sangue(chave, 1, de, para);
  if (!zero || !um) return std::nullopt;
  return ConversaoEntreUnidades{*um - *zero, *zero};
}

}  // namespace quorlane

// --- Counts and possible sizes ------------------------------------------------------------

namespace quorlane {

namespace {

// Words that only qualify a count's name: what it counts, how, where.
bool qualifica_contagem(std::string_view palavra) {
  static constexpr std::string_view kPalavras[] = {
      "totais", "total",    "contagem", "global", "absoluto", "absolutos", "absoluta", "absolutas", "abs",
      "numero", "valor",    "mil",      "milhoes", "sangue",  "periferico", "serie",   "branca",    "vermelha",
      "celulas", "hemograma"};
  return palavra_de_enchimento(palavra) || std::ranges::find(kPalavras, palavra) != std::end(kPalavras);
}

// The score of the count in a folded name: the length of the longest
// synonym it holds, when every other word qualifies a count; none otherwise.
std::optional<std::size_t> pontos_da_contagem(std::string_view dobrado, const ContagemDeSangue& c) {
  std::string resto(dobrado);
  std::optional<std::size_t> pontos;
  // The longer synonyms first, so that "neutrofilos bastonetes" covers both words.
  std::vector<std::string_view> sinonimos(c.synonyms.begin(), c.synonyms.end());
  std::ranges::sort(sinonimos, [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  for (std::string_view sinonimo : sinonimos) {
    if (!contains_term(resto, sinonimo)) continue;
    pontos = std::max(pontos.value_or(0), sinonimo.size());
    for (std::size_t p = resto.find(sinonimo); p != std::string::npos; p = resto.find(sinonimo, p + 1))
      std::fill(resto.begin() + static_cast<std::ptrdiff_t>(p),
                resto.begin() + static_cast<std::ptrdiff_t>(p + sinonimo.size()), ' ');
  }
  if (!pontos) return std::nullopt;
  for (std::string_view palavra : palavras(resto))
    if (!qualifica_contagem(palavra)) return std::nullopt;
  return pontos;
}

// A count in a count unit, per mm³.
std::optional<double> por_mm3(double valor, std::string_view unidade) {
  const auto fator = contagem_por_mm3(unidade);
  if (!fator) return std::nullopt;
  return valor * *fator;
}

// The value in the unit the catalogue knows the sizes in, and those sizes.
struct NaUnidadeDoCatalogo {
  double valor = 0;
  double minimo = 0, maximo = 0, menor_limite = 0, maior_limite = 0;
};
std::optional<NaUnidadeDoCatalogo> na_unidade_do_catalogo(const GrandezaDeSangue& g, double valor,
                                                          std::string_view unidade) {
  if (g.item) {
    const auto c = convert_blood_unit(g.item->key, valor, unidade);
    const auto f = std::ranges::find(kFaixasPlausiveis, g.item->key, &FaixaPlausivel::key);
    if (!c || f == kFaixasPlausiveis.end()) return std::nullopt;
    return NaUnidadeDoCatalogo{c->value, f->minimo, f->maximo, f->menor_limite, f->maior_limite};
  }
  if (g.contagem) {
    const auto v = por_mm3(valor, unidade);
    if (!v) return std::nullopt;
    return NaUnidadeDoCatalogo{*v, g.contagem->minimo, g.contagem->maximo, g.contagem->menor_limite,
                               g.contagem->maior_limite};
  }
  return std::nullopt;
}

}  // namespace

const ContagemDeSangue* reconhecer_contagem(std::string_view nome) {
  const std::string dobrado = fold_text(nome);
  const ContagemDeSangue* melhor = nullptr;
  std::size_t melhores_pontos = 0;
  bool empate = false;
  for (const ContagemDeSangue& c : BLOOD_COUNTS) {
    const auto pontos = pontos_da_contagem(dobrado, c);
    if (!pontos) continue;
    if (*pontos == melhores_pontos) empate = true;
    if (*pontos > melhores_pontos) {
      melhor = &c;
      melhores_pontos = *pontos;
      empate = false;
    }
  }
  return empate ? nullptr : melhor;
}

GrandezaDeSangue reconhecer_grandeza(std::string_view nome) {
  if (const BloodItem* item = reconhecer_analito(nome)) return {item, nullptr};
  return {nullptr, reconhecer_contagem(nome)};
}

GrandezaDeSangue grandeza_da_metrica(std::string_view chave) {
  if (const BloodItem* item = item_da_metrica(chave)) return {item, nullptr};
  constexpr std::string_view kPrefixo = "sangue_";
  if (!chave.starts_with(kPrefixo)) return {};
  std::string nome(chave.substr(kPrefixo.size()));
  std::replace(nome.begin(), nome.end(), '_', ' ');
  return {nullptr, reconhecer_contagem(nome)};
}

std::vector<std::string> unidades_da_grandeza(const GrandezaDeSangue& g) {
  std::vector<std::string> r;
  if (g.item) {
    r.emplace_back(g.item->unit);
    for (const BloodUnitConversion& c : BLOOD_UNIT_CONVERSIONS)
      if (c.key == g.item->key) r.emplace_back(c.unit);
  } else if (g.contagem) {
    r = {"/mm³", "mil/mm³", "milhões/mm³"};
  }
  return r;
}

bool valor_de_sangue_comparavel(std::string_view chave, double valor, std::string_view unidade) {
  return valor_possivel(grandeza_da_metrica(chave), valor, unidade) != false;
}

std::optional<bool> valor_possivel(const GrandezaDeSangue& g, double valor, std::string_view unidade) {
  const auto v = na_unidade_do_catalogo(g, valor, unidade);
  if (!v) return std::nullopt;
  if (!(v->valor >= v->minimo && v->valor <= v->maximo)) return false;
  // Whole cells: a count printed per mm³ has no decimals.
  if (g.contagem) {
    const auto c = unidade_de_contagem(unidade);
    if (c && c->fator == 1 && c->unidade == "/mm³" && valor != std::trunc(valor)) return false;
  }
  return true;
}

std::optional<bool> limites_possiveis(const GrandezaDeSangue& g, const std::vector<double>& limites,
                                      std::string_view unidade) {
  if (limites.empty()) return std::nullopt;
  double maior = 0;
  for (const double limite : limites) {
    const auto p = valor_possivel(g, std::fabs(limite), unidade);
    if (!p) return std::nullopt;
    if (!*p && limite != 0) return false;
    maior = std::max(maior, std::fabs(limite));
  }
  const auto v = na_unidade_do_catalogo(g, maior, unidade);
  if (!v) return std::nullopt;
  if (v->maior_limite > 0 && !(v->valor >= v->menor_limite && v->valor <= v->maior_limite)) return false;
  return true;
}

}  // namespace quorlane

// --- What an analyte's categories mean ---------------------------------------------

namespace quorlane {

namespace {

// The words of the name a metric key carries: "sangue_anti-hbs" → anti, hbs.
std::vector<std::string> palavras_da_metrica(std::string_view chave) {
  constexpr std::string_view kPrefixo = "sangue_";
  if (chave.starts_with(kPrefixo)) chave.remove_prefix(kPrefixo.size());
  std::string nome(chave);
  std::replace(nome.begin(), nome.end(), '_', ' ');
  const std::string dobrado = fold_text(nome);
  std::vector<std::string> r;
  for (std::string_view p : palavras(dobrado)) {
    // "Antimúsculo liso", "anti-HBs" and "antiHBs" alike.
    if (p.size() > 4 && p.starts_with("anti") && !p.starts_with("anticorpo") && !p.starts_with("antigeno")) {
      r.emplace_back("anti");
      p.remove_prefix(4);
    }
    r.emplace_back(p);
  }
  return r;
}

bool tem(const std::vector<std::string>& ws, std::string_view p) { return std::ranges::find(ws, p) != ws.end(); }

bool tem_seguidas(const std::vector<std::string>& ws, std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i + 1 < ws.size(); ++i)
    if (ws[i] == a && ws[i + 1] == b) return true;
  return false;
}

}  // namespace

std::optional<LadoSaudavel> lado_saudavel_do_reagente(std::string_view chave) {
  const std::vector<std::string> ws = palavras_da_metrica(chave);
  if (ws.empty()) return std::nullopt;
  const auto algum = [&](std::initializer_list<std::string_view> ps) {
    return std::ranges::any_of(ps, [&](std::string_view p) { return tem(ws, p); });
  };
  // An IgM, an antigen, a lasting infection's marker or an autoantibody is
  // healthy when absent, whatever else the name holds.
  const bool igm = algum({"igm"});
  const bool antigeno = algum({"hbsag", "hbeag", "antigeno", "ag", "ns1", "p24"}) &&
                        !(tem(ws, "anti") || algum({"anticorpo", "anticorpos"}));
  const bool infeccao_duradoura =
      algum({"hcv", "hiv", "htlv", "hbc", "hbcag", "vdrl", "fta", "sifilis", "treponema", "treponemico", "chagas",
             "cruzi"}) ||
      tem_seguidas(ws, "hepatite", "c");
  const bool autoanticorpo =
      algum({"fan", "nuclear", "nucleares", "nucleo", "mitocondria", "anca", "ccp", "endomisio",
             "transglutaminase", "gliadina", "reumatoide", "lupico", "cardiolipina"}) ||
      tem_seguidas(ws, "musculo", "liso") || (tem(ws, "anti") && algum({"dna", "sm", "ro", "la", "scl", "jo"}));
  const bool tireoide = tem(ws, "anti") && algum({"tpo", "tireoperoxidase", "tireoglobulina", "tg", "trab"});
  // Screens whose finding is the disease: in urine or faeces, an allergy's
  // IgE, a clot's or a heart muscle's marker.
  const bool triagem = algum({"microalbumina", "microalbuminuria", "urina", "urinaria", "oculto", "nitrito",
                              "cetonas", "cetona", "drogas", "ige", "dimero", "troponina"});
  if (igm || antigeno || infeccao_duradoura || autoanticorpo || tireoide || triagem) return LadoSaudavel::nao_reagente;
  if (algum({"avidez"})) return std::nullopt;
  // The antibodies of immunity: hepatitis B's surface antibody, and the
  // IgG of the infections that leave it (or whose vaccine does).
  const bool anti_hbs = (tem(ws, "anti") && tem(ws, "hbs")) || algum({"hbsab"}) ||
                        (tem(ws, "hbs") && tem(ws, "ab"));
  if (anti_hbs) return LadoSaudavel::reagente;
  const bool igg = algum({"igg"});
  const bool hepatite_a = tem_seguidas(ws, "hepatite", "a") || algum({"hav"});
  if (hepatite_a && (igg || algum({"total"}))) return LadoSaudavel::reagente;
  if (igg && algum({"rubeola", "sarampo", "caxumba", "varicela", "zoster", "toxoplasma", "toxoplasmose", "toxo"}))
    return LadoSaudavel::reagente;
  return std::nullopt;
}

bool alto_e_desejavel(std::string_view chave) {
  if (const BloodItem* item = item_da_metrica(chave)) return item->key == "hdl";
  return false;
}

}  // namespace quorlane
