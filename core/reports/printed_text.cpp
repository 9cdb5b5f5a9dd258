#include "core/reports/printed_text.hpp"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/common/text.hpp"

namespace quorlane {

namespace {

// Where a character stood that reaches the paper as nothing (no Unicode
// scalar value is this).
constexpr char32_t kPerdido = 0xFFFFFFFF;

// --- The code page ---------------------------------------------------------------

// The code page's bytes 0x80–0x9F; 0 where it has none.
constexpr char16_t kFaixa80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

// The byte of a character the code page holds, or 0.
unsigned char byte_winansi(char32_t c) {
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (unsigned k = 0; k < 32; ++k)
    if (kFaixa80[k] != 0 && static_cast<char32_t>(kFaixa80[k]) == c)
      return static_cast<unsigned char>(0x80 + k);
  return 0;
}

bool branco(char32_t c) {
  return c != kPerdido && u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::uint32_t categoria(char32_t c) {
  return c == kPerdido ? 0 : U_GET_GC_MASK(static_cast<UChar32>(c));
}

bool marca_ou_invisivel(char32_t c) {
  return (categoria(c) & (U_GC_M_MASK | U_GC_CC_MASK | U_GC_CF_MASK)) != 0;
}

// --- Plain forms -------------------------------------------------------------------

// A character the code page lacks and the form the paper gives it. A word
// form ("diferente de") stands apart from what it touches.
struct FormaSimples {
  char32_t de;
  std::string_view para;
  bool palavra = false;
};

// clang-format off
constexpr FormaSimples kFormas[] = {
    // Letters with no decomposition to a base letter.
    {U'Ł', "L"}, {U'ł', "l"}, {U'Đ', "D"}, {U'đ', "d"}, {U'Ħ', "H"}, {U'ħ', "h"}, {U'ı', "i"},
    {U'Ŀ', "L"}, {U'ŀ', "l"}, {U'Ŧ', "T"}, {U'ŧ', "t"}, {U'Ŋ', "N"}, {U'ŋ', "n"}, {U'ĸ', "k"},
    {U'ẞ', "ß"}, {U'Ɗ', "D"}, {U'ɗ', "d"}, {U'Ƙ', "K"}, {U'ƙ', "k"}, {U'Ɲ', "N"}, {U'ɲ', "n"},
    {U'Ƴ', "Y"}, {U'ƴ', "y"}, {U'Ə', "E"}, {U'ə', "e"},
    // Greek letters by their Portuguese names; the micro sign is in the code page.
    {U'α', "alfa"}, {U'β', "beta"}, {U'γ', "gama"}, {U'δ', "delta"}, {U'ε', "épsilon"},
    {U'ζ', "zeta"}, {U'η', "eta"}, {U'θ', "teta"}, {U'ι', "iota"}, {U'κ', "kappa"},
    {U'λ', "lambda"}, {U'μ', "µ"}, {U'ν', "ni"}, {U'ξ', "csi"}, {U'ο', "ômicron"}, {U'π', "pi"},
    {U'ρ', "rô"}, {U'ς', "sigma"}, {U'σ', "sigma"}, {U'τ', "tau"}, {U'υ', "ípsilon"},
    {U'φ', "fi"}, {U'χ', "qui"}, {U'ψ', "psi"}, {U'ω', "ômega"},
    {U'ϐ', "beta"}, {U'ϑ', "teta"}, {U'ϕ', "fi"}, {U'ϖ', "pi"}, {U'ϰ', "kappa"}, {U'ϱ', "rô"},
    {U'ϵ', "épsilon"},
    {U'Α', "Alfa"}, {U'Β', "Beta"}, {U'Γ', "Gama"}, {U'Δ', "Delta"}, {U'Ε', "Épsilon"},
    {U'Ζ', "Zeta"}, {U'Η', "Eta"}, {U'Θ', "Teta"}, {U'Ι', "Iota"}, {U'Κ', "Kappa"},
    {U'Λ', "Lambda"}, {U'Μ', "Mi"}, {U'Ν', "Ni"}, {U'Ξ', "Csi"}, {U'Ο', "Ômicron"}, {U'Π', "Pi"},
    {U'Ρ', "Rô"}, {U'Σ', "Sigma"}, {U'Τ', "Tau"}, {U'Υ', "Ípsilon"}, {U'Φ', "Fi"},
    {U'Χ', "Qui"}, {U'Ψ', "Psi"}, {U'Ω', "Ômega"}, {U'∆', "Delta"},
    // Relations: a negated one never loses its negation.
    {U'≠', "diferente de", true}, {U'≮', "não menor que", true}, {U'≯', "não maior que", true},
    {U'≰', "não menor ou igual a", true}, {U'≱', "não maior ou igual a", true},
    {U'≢', "não idêntico a", true}, {U'≡', "idêntico a", true},
    {U'≉', "não aproximadamente igual a", true}, {U'∉', "não pertence a", true},
    {U'∈', "pertence a", true}, {U'≥', ">="}, {U'≤', "<="}, {U'⩾', ">="}, {U'⩽', "<="},
    {U'≧', ">="}, {U'≦', "<="}, {U'≫', ">>"}, {U'≪', "<<"}, {U'≈', "~"}, {U'≃', "~"},
    {U'≅', "~"}, {U'∼', "~"}, {U'∓', "-/+"}, {U'√', "raiz de", true},
    {U'∞', "infinito", true}, {U'∝', "proporcional a", true}, {U'∴', "portanto", true},
    {U'∵', "porque", true}, {U'∑', "soma", true}, {U'∅', "Ø"},
    // Signs with a plain neighbour in the code page.
    {U'\u2044', "/"}, {U'\u2215', "/"}, {U'\u2217', "*"}, {U'\u22C5', "·"}, {U'\u2219', "·"},
    {U'\u2212', "-"}, {U'\u2010', "-"}, {U'\u2011', "-"}, {U'\u2012', "-"}, {U'\u2043', "-"},
    {U'\u2015', "—"}, {U'\u201B', "'"}, {U'\u201F', "\""}, {U'\u2032', "'"}, {U'\u2033', "\""},
    {U'\u2034', "'''"}, {U'→', "->"}, {U'←', "<-"}, {U'↔', "<->"}, {U'⇒', "=>"},
    {U'⇔', "<=>"}, {U'↑', "aumento", true}, {U'↓', "redução", true},
    {U'⬆', "aumento", true}, {U'⬇', "redução", true},
    {U'◦', "•"}, {U'‣', "•"}, {U'▪', "•"}, {U'●', "•"}, {U'■', "•"},
    // Marks with a meaning of their own.
    {U'✓', "ok", true}, {U'✔', "ok", true}, {U'☑', "ok", true}, {U'✅', "ok", true},
    {U'✗', "não", true}, {U'✘', "não", true}, {U'☒', "não", true}, {U'❌', "não", true},
    {U'♀', "feminino", true}, {U'♂', "masculino", true},
};
// clang-format on

const FormaSimples* forma_da_tabela(char32_t c) {
  for (const auto& f : kFormas)
    if (f.de == c) return &f;
  return nullptr;
}

const icu::Normalizer2& normalizador(bool nfc) {
  UErrorCode erro = U_ZERO_ERROR;
  const icu::Normalizer2* n =
      nfc ? icu::Normalizer2::getNFCInstance(erro) : icu::Normalizer2::getNFKDInstance(erro);
  return *n;  // ICU's own data, always present
}

// The text as characters in composed form (NFC), so that a letter sent as
// base + accent is one character.
std::u32string composto_de(std::string_view texto) {
  UErrorCode erro = U_ZERO_ERROR;
  const icu::UnicodeString u = normalizador(true).normalize(
      icu::UnicodeString::fromUTF8(
          icu::StringPiece(texto.data(), static_cast<int32_t>(texto.size()))),
      erro);
  std::u32string r;
  for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1))
    r += static_cast<char32_t>(u.char32At(i));
  return r;
}

std::u32string decomposto(char32_t c) {
  UErrorCode erro = U_ZERO_ERROR;
  const icu::UnicodeString u =
      normalizador(false).normalize(icu::UnicodeString(static_cast<UChar32>(c)), erro);
  std::u32string r;
  for (int32_t i = 0; U_SUCCESS(erro) && i < u.length(); i = u.moveIndex32(i, 1))
    r += static_cast<char32_t>(u.char32At(i));
  return r;
}

// A plain form (one character or a word form) of a single character.
struct Forma {
  std::u32string texto;
  bool palavra = false;
};

// The form of a character outside the code page from the table, its digit
// value or its compatibility decomposition (each part in its own form, the
// accents dropped: "Ș" → "S", "⅓" → "1/3", "ﬁ" → "fi"; a part struck
// through, as in "∦", reads "não" before it). Empty when there is none.
Forma forma_de(char32_t c) {
  Forma f;
  if (const unsigned char b = byte_winansi(c); b != 0) {
    f.texto = c;
    return f;
  }
  if (const FormaSimples* t = forma_da_tabela(c)) {
    f.texto = para_caracteres(t->para);
    f.palavra = t->palavra;
    return f;
  }
  if (u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER) {
    f.texto = static_cast<char32_t>(U'0' + u_charDigitValue(static_cast<UChar32>(c)));
    return f;
  }
  const std::u32string partes = decomposto(c);
  if (partes.size() == 1 && partes[0] == c) return f;
  bool negada = false;
  for (const char32_t p : partes) {
    if (p == U'\u0338' || p == U'\u20D2') {
      negada = true;
      continue;
    }
    if (marca_ou_invisivel(p)) continue;
    const Forma parte = forma_de(p);
    f.texto += parte.texto;
    f.palavra = f.palavra || parte.palavra;
  }
  if (negada && !f.texto.empty()) {
    f.texto = U"não " + f.texto;
    f.palavra = true;
  }
  return f;
}

// A superscript digit, sign or letter ("⁹", "⁻", "ⁿ", also "²").
bool expoente(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_DECOMPOSITION_TYPE) == U_DT_SUPER &&
         decomposto(c).size() == 1;
}

// One ICU transliterator for the process, made at first use; none when ICU
// lacks it. Its script caches are not for two threads at once.
struct Transliteracao {
  std::once_flag feito;
  std::unique_ptr<icu::Transliterator> instancia;
  std::mutex uso;
};

// The run in Latin letters by the transliterator `id`; the run as it came
// when the transliteration cannot be had.
std::u32string transliterado(const std::u32string& run, Transliteracao& t, const char* id) {
  std::call_once(t.feito, [&] {
    UErrorCode erro = U_ZERO_ERROR;
    t.instancia.reset(icu::Transliterator::createInstance(id, UTRANS_FORWARD, erro));
    if (U_FAILURE(erro)) t.instancia.reset();
  });
  if (!t.instancia) return run;
  icu::UnicodeString u;
  for (const char32_t c : run) u.append(static_cast<UChar32>(c));
  {
    const std::lock_guard trava(t.uso);
    t.instancia->transliterate(u);
  }
  std::u32string r;
  for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1))
    r += static_cast<char32_t>(u.char32At(i));
  return r;
}

// Letters of other scripts in Latin letters ("Иван" → "Ivan").
std::u32string em_letras_latinas(const std::u32string& run) {
  static Transliteracao latino;
  return transliterado(run, latino, "Any-Latin");
}

// A Greek word as modern Greek names are spelled in Latin letters
// ("Παπαδόπουλος" → "Papadópoulos", "Γιώργος" → "Giórgos"); the marks the
// romanisation adds under letters are dropped with the other marks.
std::u32string grego_em_letras_latinas(const std::u32string& run) {
  static Transliteracao grego;
  return transliterado(run, grego, "Greek-Latin/UNGEGN");
}

bool letra_grega(char32_t c) {
  if (c == kPerdido || !u_isalpha(static_cast<UChar32>(c))) return false;
  UErrorCode erro = U_ZERO_ERROR;
  return uscript_getScript(static_cast<UChar32>(c), &erro) == USCRIPT_GREEK;
}

// Which characters belong to Greek text, to be spelled as words: runs of
// three Greek letters or more, and, in a text that holds one, shorter runs
// standing apart from Latin letters, digits, hyphens and slashes (an
// initial, a one-letter word). Other Greek letters keep their names.
std::vector<bool> texto_grego(const std::u32string& c) {
  struct Trecho {
    std::size_t de, ate;
  };
  std::vector<Trecho> trechos;
  bool ha_palavra = false;
  for (std::size_t i = 0; i < c.size();) {
    if (!letra_grega(c[i])) {
      ++i;
      continue;
    }
    std::size_t fim = i;
    while (fim < c.size() && letra_grega(c[fim])) ++fim;
    trechos.push_back({i, fim});
    ha_palavra = ha_palavra || fim - i >= 3;
    i = fim;
  }
  const auto solto = [](char32_t vizinho) {
    return branco(vizinho) || (!letra_ou_digito(vizinho) && vizinho != U'-' && vizinho != U'/' &&
                               vizinho != U'\u2010' && vizinho != U'\u2011');
  };
  std::vector<bool> r(c.size());
  for (const auto& t : trechos) {
    const bool apartado =
        (t.de == 0 || solto(c[t.de - 1])) && (t.ate == c.size() || solto(c[t.ate]));
    if (t.ate - t.de >= 3 || (ha_palavra && apartado))
      for (std::size_t k = t.de; k < t.ate; ++k) r[k] = true;
  }
  return r;
}

// A vulgar fraction ("⅓", "⅛"): written "1/3", it must not run into a digit.
bool fracao(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_DECOMPOSITION_TYPE) == U_DT_FRACTION;
}

bool algarismo_ascii(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// The text with every character outside the code page in its plain form,
// kPerdido where a character has none.
struct Convertido {
  std::u32string texto;
  bool mudou = false;   // some character was written otherwise
  bool perdeu = false;  // some character has no form
};

Convertido converter(const std::u32string& c) {
  Convertido r;
  // A word form keeps apart from a letter or digit it touches ("PA≠140" →
  // "PA diferente de 140"), not from a sign ("(≠ 5)", "ok,").
  bool espaco_depois = false;
  const auto por = [&](char32_t x) {
    if (espaco_depois && x != kPerdido && letra_ou_digito(x)) r.texto += U' ';
    espaco_depois = false;
    r.texto += x;
  };
  const auto por_forma = [&](const Forma& f) {
    if (f.palavra && !r.texto.empty() && r.texto.back() != kPerdido &&
        letra_ou_digito(r.texto.back()))
      r.texto += U' ';
    for (const char32_t x : f.texto) por(x);
    espaco_depois = f.palavra;
  };
  const auto perder = [&] {
    por(kPerdido);
    r.perdeu = true;
  };
  const std::vector<bool> grego = texto_grego(c);
  for (std::size_t i = 0; i < c.size();) {
    const char32_t x = c[i];
    if (branco(x)) {
      por(x);
      ++i;
      continue;
    }
    if (grego[i]) {
      // Greek text in Latin letters, as words: "Νίκος" is "Níkos", not one
      // letter name after another.
      std::size_t fim = i;
      while (fim < c.size() && grego[fim]) ++fim;
      r.mudou = true;
      bool algo = false;
      for (const char32_t l : grego_em_letras_latinas(c.substr(i, fim - i))) {
        const Forma f = forma_de(l);
        for (const char32_t p : f.texto) por(p);
        algo = algo || !f.texto.empty();
      }
      if (!algo) perder();
      i = fim;
      continue;
    }
    if (expoente(x)) {
      // A run of superscripts the code page lacks in part ("10⁹", "10¹⁵")
      // is a power: "10^9", "10^15"; signs alone are plain signs ("Na⁺").
      std::size_t fim = i;
      bool fora = false, algarismo = false;
      for (; fim < c.size() && expoente(c[fim]); ++fim) {
        fora = fora || byte_winansi(c[fim]) == 0;
        algarismo = algarismo || u_isdigit(static_cast<UChar32>(decomposto(c[fim])[0]));
      }
      if (fora) {
        r.mudou = true;
        if (algarismo) por(U'^');
      }
      for (; i < fim; ++i) {
        if (!fora) {
          por(c[i]);
          continue;
        }
        for (const char32_t p : forma_de(decomposto(c[i])[0]).texto) por(p);
      }
      continue;
    }
    if (byte_winansi(x) != 0) {
      por(x);
      ++i;
      continue;
    }
    r.mudou = true;
    if (marca_ou_invisivel(x)) {
      perder();
      ++i;
      continue;
    }
    if (const Forma f = forma_de(x); !f.texto.empty()) {
      // "1⅓" is one and a third, never "11/3": the fraction stands apart
      // from a digit on either side.
      const bool e_fracao = fracao(x);
      if (e_fracao && !r.texto.empty() && algarismo_ascii(r.texto.back())) r.texto += U' ';
      por_forma(f);
      ++i;
      if (e_fracao && i < c.size() && u_isdigit(static_cast<UChar32>(c[i]))) r.texto += U' ';
      continue;
    }
    if (!letra_ou_digito(x)) {
      perder();
      ++i;
      continue;
    }
    // A run of letters with no form of their own, in Latin letters.
    std::size_t fim = i;
    while (fim < c.size() && letra_ou_digito(c[fim]) && byte_winansi(c[fim]) == 0 &&
           forma_de(c[fim]).texto.empty())
      ++fim;
    bool algo = false;
    for (const char32_t l : em_letras_latinas(c.substr(i, fim - i))) {
      if (branco(l)) {
        por(U' ');
        continue;
      }
      const Forma f = forma_de(l);
      for (const char32_t p : f.texto) por(p);
      algo = algo || !f.texto.empty();
    }
    if (!algo) perder();
    i = fim;
  }
  return r;
}

// --- What is left when characters have no form -----------------------------------------

bool so_sinais(std::u32string_view palavra) {
  for (const char32_t c : palavra)
    if (letra_ou_digito(c)) return false;
  return true;
}

bool aspa_reta(char32_t c) {
  return c == U'"' || c == U'\'';
}

bool abre(char32_t c) {
  return aspa_reta(c) || (categoria(c) & (U_GC_PS_MASK | U_GC_PI_MASK)) != 0;
}

bool fecha(char32_t c) {
  return aspa_reta(c) || (categoria(c) & (U_GC_PE_MASK | U_GC_PF_MASK)) != 0;
}

// A mark that opens an item of a list: it goes with the word after it.
bool marcador(char32_t c) {
  return c == U'•' || c == U'·' || c == U'*' || c == U'§' || c == U'¶' || c == U'#';
}

// A word that ends with a stop, comma, colon and the like.
bool termina_em_pontuacao(std::u32string_view palavra) {
  return !palavra.empty() && (categoria(palavra.back()) & U_GC_PO_MASK) != 0;
}

struct Palavra {
  std::u32string espaco_antes;  // the run of white space before it, as typed
  std::u32string texto;         // what of it reaches the paper
  bool perdeu_antes = false;    // something left out before its first character
  bool perdeu_depois = false;   // something left out after one
  bool perdeu = false;
};

// Brackets or quotes around nothing but what was left out go with it:
// "(😀)," → ",".
void tirar_pares_vazios(std::u32string& w) {
  for (bool mudou = true; mudou;) {
    mudou = false;
    for (std::size_t a = 0; a < w.size(); ++a) {
      if (w[a] == kPerdido || !abre(w[a])) continue;
      std::size_t k = a + 1;
      while (k < w.size() && w[k] == kPerdido) ++k;
      if (k > a + 1 && k < w.size() && fecha(w[k])) {
        w[a] = w[k] = kPerdido;
        mudou = true;
      }
    }
  }
}

Palavra palavra_de(std::u32string espaco_antes, std::u32string w) {
  Palavra p;
  p.espaco_antes = std::move(espaco_antes);
  if (w.find(kPerdido) != std::u32string::npos) tirar_pares_vazios(w);
  for (const char32_t c : w) {
    if (c != kPerdido) {
      p.texto += c;
      continue;
    }
    p.perdeu = true;
    (p.texto.empty() ? p.perdeu_antes : p.perdeu_depois) = true;
  }
  return p;
}

// A bracket or quote standing apart, the words up to its closing one all
// left out: the pair goes with them ("dor ( 😀 ) forte" → "dor forte"); what
// follows the closing sign in its word (", ") stays.
void tirar_pares_vazios_entre_palavras(std::vector<Palavra>& palavras) {
  const std::size_t n = palavras.size();
  for (std::size_t k = 0; k < n; ++k) {
    Palavra& a = palavras[k];
    if (a.texto.size() != 1 || !abre(a.texto[0])) continue;
    std::size_t j = k + 1;
    while (j < n && palavras[j].texto.empty()) ++j;
    if (j == n || !fecha(palavras[j].texto.front())) continue;
    Palavra& b = palavras[j];
    if (j == k + 1 && !a.perdeu_depois && !b.perdeu_antes) continue;  // "( )" as typed
    a.texto.clear();
    a.perdeu = true;
    b.texto.erase(0, 1);
    b.perdeu = b.perdeu_antes = true;
    k = j;
  }
}

// What a sign-only piece left beside a gap does: an opening sign goes with
// the word after it, a closing one with the word before it, a bullet needs
// a word after it, a dash or slash a word on each side; any other sign ("×",
// "±", "=", "°") means something by itself and stays as typed.
enum class PapelDoSinal : std::uint8_t { abre, fecha, marca, separa, fica };

PapelDoSinal papel_do_sinal(const Palavra& p) {
  const char32_t c = p.texto.front();
  if ((categoria(c) & (U_GC_PS_MASK | U_GC_PI_MASK)) != 0 ||
      (aspa_reta(c) && p.perdeu_depois && !p.perdeu_antes))
    return PapelDoSinal::abre;
  if (marcador(c)) return PapelDoSinal::marca;
  if (c == U'/' || c == U'\\' || c == U'&' || c == U'@' || c == U'|' ||
      (categoria(c) & (U_GC_PD_MASK | U_GC_PC_MASK)) != 0)
    return PapelDoSinal::separa;
  if (aspa_reta(c) || (categoria(c) & (U_GC_PE_MASK | U_GC_PF_MASK | U_GC_PO_MASK)) != 0)
    return PapelDoSinal::fecha;
  return PapelDoSinal::fica;
}

std::u32string sem_os_perdidos(const std::u32string& c) {
  std::vector<Palavra> palavras;
  std::u32string espaco, atual;  // the blank run being read (at the end: the text's last) and the word
  const auto fechar_palavra = [&] {
    palavras.push_back(palavra_de(espaco, atual));
    espaco.clear();
    atual.clear();
  };
  for (const char32_t x : c) {
    if (branco(x)) {
      if (!atual.empty()) fechar_palavra();
      espaco += x;
    } else {
      atual += x;
    }
  }
  if (!atual.empty()) fechar_palavra();
  tirar_pares_vazios_entre_palavras(palavras);

  // A piece beside a word that went is beside the gap too: "— 😀 —".
  const std::size_t n = palavras.size();
  std::vector<bool> no_vao(n);
  for (std::size_t k = 0; k < n; ++k) {
    no_vao[k] = no_vao[k] || palavras[k].perdeu;
    if (!palavras[k].texto.empty()) continue;
    if (k > 0) no_vao[k - 1] = true;
    if (k + 1 < n) no_vao[k + 1] = true;
  }
  const auto palavra_a_seguir = [&](std::size_t k) {
    for (std::size_t j = k + 1; j < n; ++j)
      if (!palavras[j].texto.empty()) return !so_sinais(palavras[j].texto);
    return false;
  };

  std::u32string saida, ultima, abertura;
  bool escrita = false, ultima_e_palavra = false;
  for (std::size_t k = 0; k < n; ++k) {
    const Palavra& p = palavras[k];
    if (p.texto.empty()) continue;  // nothing of it is drawn: it goes with its blank
    if (no_vao[k] && so_sinais(p.texto)) {
      switch (papel_do_sinal(p)) {
        case PapelDoSinal::abre:
          abertura += p.texto;
          continue;
        case PapelDoSinal::fecha:
          if (escrita && !termina_em_pontuacao(ultima)) {
            saida += p.texto;
            ultima += p.texto;
            continue;
          }
          // Typed as it stands, only beside the gap ("… 😀 fim"): it stays.
          if (escrita || p.perdeu) continue;
          break;
        case PapelDoSinal::marca:
          if (!palavra_a_seguir(k)) continue;
          break;
        case PapelDoSinal::separa:
          if (!ultima_e_palavra || !palavra_a_seguir(k)) continue;
          break;
        case PapelDoSinal::fica:
          break;
      }
    }
    if (escrita || k == 0) saida += p.espaco_antes;  // a dropped first word takes its blank
    ultima = abertura + p.texto;
    saida += ultima;
    abertura.clear();
    escrita = true;
    ultima_e_palavra = !so_sinais(p.texto);
  }
  if (escrita) saida += espaco;
  return saida;
}

bool so_ascii_visivel(std::string_view texto) {
  for (const unsigned char b : texto)
    if (b >= 0x7F || (b < 0x20 && b != '\n' && b != '\t' && b != '\r')) return false;
  return true;
}

}  // namespace

std::string texto_do_papel(std::string_view texto) {
  if (so_ascii_visivel(texto)) return std::string(texto);
  const Convertido c = converter(composto_de(texto));
  if (c.perdeu) return de_caracteres(sem_os_perdidos(c.texto));
  return c.mudou ? de_caracteres(c.texto) : std::string(texto);
}

std::string texto_em_winansi(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (const char32_t c : composto_de(texto_do_papel(texto))) {
    if (branco(c))
      saida += ' ';
    else if (const unsigned char b = byte_winansi(c); b != 0)
      saida += static_cast<char>(b);
  }
  return saida;
}

bool desenha_algo(std::string_view texto) {
  return texto_em_winansi(texto).find_first_not_of(" \xA0") != std::string::npos;
}

}  // namespace quorlane
