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

constexpr std::array<ContagemDeSangue, 10> BLOOD_COUNTS{{
    {"leucocitos", {"leucocitos", "globulos brancos", "leucometria", "wbc"}},
    {"plaquetas", {"plaquetas", "plaquetometria", "trombocitos", "plt"}},
    {"hemacias", {"hemacias", "eritrocitos", "globulos vermelhos", "rbc"}},
    {"neutrofilos", {"neutrofilos", "segmentados", "neutrofilos segmentados"}},
    {"bastonetes", {"bastonetes", "bastoes", "neutrofilos bastonetes"}},
    {"linfocitos", {"linfocitos", "linfocitos tipicos"}},
    {"monocitos", {"monocitos"}},
    {"eosinofilos", {"eosinofilos"}},
    {"basofilos", {"basofilos"}},
    {"reticulocitos", {"reticulocitos"}},
}};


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
  // healthy when absent, whatever else the name holds; an IgM named with
  // the IgG is a test of both (below).
  const bool com_igg = algum({"igg"});
  const bool igm = algum({"igm"}) && !com_igg;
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
  const bool com_igm = algum({"igm"});
  const bool hepatite_a = tem_seguidas(ws, "hepatite", "a") || algum({"hav"});
  // Hepatitis A's antibodies, IgG or total (IgG and IgM): immunity.
  if (hepatite_a && (igg || algum({"total", "totais"}))) return LadoSaudavel::reagente;
  const bool vacina = algum({"rubeola", "sarampo", "caxumba", "varicela", "zoster"});
  if (igg && com_igm) return vacina ? std::optional(LadoSaudavel::so_ausencia_fora) : std::nullopt;
  if (igg && (vacina || algum({"toxoplasma", "toxoplasmose", "toxo"}))) return LadoSaudavel::reagente;
  return std::nullopt;
}

bool alto_e_desejavel(std::string_view chave) {
  if (const BloodItem* item = item_da_metrica(chave)) return item->key == "hdl";
  return false;
}

}  // namespace quorlane
