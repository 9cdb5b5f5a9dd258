#include "core/imports/reference_ranges.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/imports/blood_catalogue.hpp"
#include "core/imports/blood_records.hpp"
#include "core/imports/lab_units.hpp"

namespace quorlane {

namespace {

// --- Reading a reference text ----------------------------------------------------------
//
// A reference is read as a physician reads it, and only as far as every
// part of it is understood. The text is cut into tokens (numbers, units,
// words and signs); the limits are found ("3,5 a 5,0", "< 200", "igual ou
// superior a 6,5", "30 ou mais"), each with the unit printed after it; what
// stands between them are the labels of the categories ("Homens:",
// "Desejável:", "Fase lútea:") and their conditions ("(acima de 18 anos)").
// Every word of a label must be one the reader knows; any number that is no
// limit, a unit it does not know or a word it has never seen leaves the text
// not understood, and nothing is rated against it.

constexpr std::string_view kMenos = "\u2212";
constexpr std::string_view kTravessao = "\u2013";
constexpr std::string_view kTravessaoLongo = "\u2014";
constexpr std::string_view kMenorOuIgual = "\u2264";
constexpr std::string_view kMaiorOuIgual = "\u2265";

enum class Tipo : std::uint8_t { numero, unidade, palavra, simbolo };

struct Token {
  Tipo tipo = Tipo::simbolo;
  std::string texto;  // a number's marks, a unit as written, a folded word, a sign
  std::size_t inicio = 0, fim = 0;  // bytes of the text it was read from
  bool negativo = false;            // a number written with its minus
  bool titulo = false;              // "1/80": the number is the dilution
  bool condicao = false;            // "18 anos", "8h": a condition, never a limit
  std::string palavra_da_condicao;  // what the condition stands for in a label
  bool usado = false;               // taken by a limit
};

bool digito(char c) { return c >= '0' && c <= '9'; }
bool letra_ascii(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool comeca_com(std::string_view t, std::size_t i, std::string_view s) { return t.substr(i, s.size()) == s; }

// A blank of the text, and its length: spaces, tabs, the no-break and the
// thin spaces PDF text often carries.
std::size_t branco_em(std::string_view t, std::size_t i) {
  if (i >= t.size()) return 0;
  if (t[i] == ' ' || t[i] == '\t' || t[i] == '\r') return 1;
  for (std::string_view b : {"\u00A0", "\u2009", "\u202F", "\u2007"})
    if (comeca_com(t, i, b)) return b.size();
  return 0;
}

std::size_t pular_brancos(std::string_view t, std::size_t i) {
  while (const std::size_t n = branco_em(t, i)) i += n;
  return i;
}

// A superscript digit or sign at `i`, and its length.
std::size_t sobrescrito_em(std::string_view t, std::size_t i) {
  for (std::string_view s : {"\u00B2", "\u00B3", "\u00B9"})
    if (comeca_com(t, i, s)) return 2;
  if (t.size() >= i + 3 && t[i] == '\xE2' && t[i + 1] == '\x81') {
    const auto c = static_cast<unsigned char>(t[i + 2]);
    if (c == 0xB0 || (c >= 0xB4 && c <= 0xBB)) return 3;
  }
  return 0;
}

// A sign that is a token of its own: its normal form and its length.
std::optional<std::pair<std::string, std::size_t>> sinal_em(std::string_view t, std::size_t i) {
  for (const auto& [escrito, forma] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"<=", kMenorOuIgual}, {"=<", kMenorOuIgual}, {">=", kMaiorOuIgual}, {"=>", kMaiorOuIgual},
           {kMenorOuIgual, kMenorOuIgual}, {kMaiorOuIgual, kMaiorOuIgual}, {kMenos, "-"}, {kTravessao, "-"},
           {kTravessaoLongo, "-"}})
    if (comeca_com(t, i, escrito)) return std::pair{std::string(forma), escrito.size()};
  static constexpr std::string_view kSimples = "<>:;|,/-+()[].=\n*";
  if (i < t.size() && kSimples.find(t[i]) != std::string_view::npos) return std::pair{std::string(1, t[i]), std::size_t{1}};
  return std::nullopt;
}

// A byte of a letter: ASCII or any character outside ASCII that is not one
// of the signs, blanks or superscripts read on their own.
bool comeca_letra(std::string_view t, std::size_t i) {
  if (i >= t.size()) return false;
  if (letra_ascii(t[i])) return true;
  if (static_cast<unsigned char>(t[i]) < 0x80) return false;
  if (branco_em(t, i) || sobrescrito_em(t, i) || sinal_em(t, i)) return false;
  for (std::string_view s : {"\u00D7", "\u00B7", "\u00B0"})
    if (comeca_com(t, i, s)) return false;
  return true;
}

// The length of the UTF-8 character at `i`.
std::size_t tamanho_do_caractere(std::string_view t, std::size_t i) {
  const auto c = static_cast<unsigned char>(t[i]);
  const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, t.size() - i);
}

// --- Units -------------------------------------------------------------------------------

// A character of a unit: letters, digits, "/", "%", "^", micro, superscripts,
// ordinals, and a mark between digits ("1,73").
std::size_t caractere_de_unidade(std::string_view t, std::size_t i) {
  if (i >= t.size()) return 0;
  const char c = t[i];
  if (letra_ascii(c) || digito(c) || c == '/' || c == '%' || c == '^') return 1;
  if ((c == ',' || c == '.') && i > 0 && digito(t[i - 1]) && i + 1 < t.size() && digito(t[i + 1])) return 1;
  if (const std::size_t n = sobrescrito_em(t, i)) return n;
  for (std::string_view s : {"\u00B5", "\u03BC", "\u00AA", "\u00BA", "\u00D7"})
    if (comeca_com(t, i, s)) return s.size();
  // A letter with an accent ("milhões", "cél").
  if (comeca_letra(t, i)) return tamanho_do_caractere(t, i);
  return 0;
}

std::size_t fim_da_corrida(std::string_view t, std::size_t i) {
  while (const std::size_t n = caractere_de_unidade(t, i)) i += n;
  return i;
}

// The unit printed at `i`, right after a number: its end, or none. A unit
// may hold one blank where laboratories put one ("x 10³/µL", "mL/min/1,73
// m²", "mm/1ª hora", "ng/mL FEU", "por campo").
std::optional<std::size_t> unidade_em(std::string_view t, std::size_t i,
                                      std::optional<std::string_view> do_resultado) {
  if (i >= t.size()) return std::nullopt;
  // The ESR's hour in words.
  for (std::string_view escrita : {"mm na 1\u00AA hora", "mm na 1a hora", "mm na primeira hora", "mm em 1 hora"})
    if (t.size() >= i + escrita.size() && fold_text(t.substr(i, escrita.size())) == escrita &&
        !(i + escrita.size() < t.size() && comeca_letra(t, i + escrita.size())))
      return i + escrita.size();
  const std::size_t fim = fim_da_corrida(t, i);
  if (fim == i) return std::nullopt;
  std::vector<std::size_t> fins{fim};
  // A ratio to the creatinine of the same urine: "mg/g de creatinina".
  for (std::string_view resto : {" de creatinina", " creatinina"})
    if (t.size() >= fim + resto.size() && fold_text(t.substr(fim, resto.size())) == resto &&
        !(fim + resto.size() < t.size() && comeca_letra(t, fim + resto.size())))
      fins.push_back(fim + resto.size());
  // Blanks around a unit's bar: "mg / dL", "mg /dL", "U/ L".
  {
    std::size_t barra = std::string_view::npos;
    if (t[fim - 1] == '/')
      barra = fim - 1;
    else if (const std::size_t b = pular_brancos(t, fim); b > fim && b < t.size() && t[b] == '/')
      barra = b;
    if (barra != std::string_view::npos && t.substr(i, barra - i).find('/') == std::string_view::npos) {
      const std::size_t resto = pular_brancos(t, barra + 1);
      const std::size_t fim2 = fim_da_corrida(t, resto);
      if (fim2 > resto && (resto > barra + 1 || barra >= fim)) fins.push_back(fim2);
    }
  }
  const std::size_t proximo = pular_brancos(t, fim);
  if (proximo > fim && proximo < t.size()) {
    const std::size_t fim2 = fim_da_corrida(t, proximo);
    const std::string primeira = fold_text(t.substr(i, fim - i));
    const std::string segunda = fold_text(t.substr(proximo, fim2 - proximo));
    const bool continua = (primeira == "x" || primeira == "\u00D7") || segunda == "feu" || segunda == "campo" ||
                          segunda == "hora" || segunda.starts_with("m") || segunda.starts_with("10");
    if (fim2 > proximo && continua) fins.insert(fins.begin(), fim2);
  }
  std::ranges::sort(fins, std::greater<>());
  for (const std::size_t f : fins)
    if (unidade_conhecida(t.substr(i, f - i), do_resultado)) return f;
  return std::nullopt;
}

// --- Tokens ------------------------------------------------------------------------------

// The number whose digits start at `i`: its end, with a blank between
// groups of three read as a thousands mark ("6 500", "4 000 000").
std::size_t fim_do_numero(std::string_view t, std::size_t i, std::string& marcas) {
  std::size_t fim = fim_dos_algarismos(t, i);
  marcas = std::string(t.substr(i, fim - i));
  if (marcas.find_first_of(",.") == std::string::npos && marcas.size() <= 3) {
    for (;;) {
      const std::size_t b = branco_em(t, fim);
      if (!b || fim + b + 3 > t.size()) break;
      const std::size_t g = fim + b;
      if (!(digito(t[g]) && digito(t[g + 1]) && digito(t[g + 2])) || (g + 3 < t.size() && digito(t[g + 3])))
        break;
      marcas += std::string(t.substr(g, 3));
      fim = g + 3;
    }
    if (fim < t.size() && (t[fim] == ',' || t[fim] == '.') && fim + 1 < t.size() && digito(t[fim + 1]) &&
        marcas.size() > 3) {
      const std::size_t resto = fim_dos_algarismos(t, fim + 1);
      marcas += std::string(t.substr(fim, resto - fim));
      fim = resto;
    }
  }
  return fim;
}

bool palavra_de_tempo(std::string_view p) {
  static constexpr std::string_view kPalavras[] = {"anos", "ano", "meses", "mes", "dias", "dia", "semanas", "semana"};
  return std::ranges::find(kPalavras, p) != std::end(kPalavras);
}

std::vector<Token> tokens_da_referencia(std::string_view t, std::optional<std::string_view> unidade_do_resultado) {
  std::vector<Token> tokens;
  int sinal = 0;  // a sign waiting for its digits
  std::size_t inicio_do_sinal = 0;
  const auto ultimo_e_numero = [&] {
    return !tokens.empty() && (tokens.back().tipo == Tipo::numero || tokens.back().tipo == Tipo::unidade);
  };
  std::size_t i = 0;
  while (i < t.size()) {
    if (const std::size_t b = branco_em(t, i)) {
      i += b;
      continue;
    }
    const char c = t[i];
    const bool marca_antes = (c == '.' || c == ',') && i + 1 < t.size() && digito(t[i + 1]) && !(i > 0 && digito(t[i - 1]));
    if (digito(c) || marca_antes) {
      Token n;
      n.tipo = Tipo::numero;
      n.inicio = sinal ? inicio_do_sinal : i;
      std::size_t fim = fim_do_numero(t, digito(c) ? i : i + 1, n.texto);
      if (marca_antes) n.texto = std::string(1, c) + n.texto;
      n.negativo = sinal < 0;
      sinal = 0;
      // "1/80", "1:160": a titre, read as its dilution.
      if (n.texto == "1") {
        std::size_t j = pular_brancos(t, fim);
        if (j < t.size() && (t[j] == '/' || t[j] == ':')) {
          j = pular_brancos(t, j + 1);
          if (j < t.size() && digito(t[j])) {
            const std::size_t f = fim_dos_algarismos(t, j);
            n.texto = std::string(t.substr(j, f - j));
            n.titulo = true;
            fim = f;
          }
        }
      }
      // An ordinal or a power right after the digits ("1º trimestre", "10³")
      // and a time of day ("8h"): conditions, or a unit's; never limits.
      if (!n.titulo && (comeca_com(t, fim, "\u00AA") || comeca_com(t, fim, "\u00BA") || sobrescrito_em(t, fim) ||
                        (fim < t.size() && t[fim] == '^'))) {
        n.condicao = true;
        n.palavra_da_condicao = "#ordinal";
        fim = fim_da_corrida(t, fim);
      } else if (!n.titulo && fim < t.size() && (t[fim] == 'h' || t[fim] == 'H') &&
                 !(fim + 1 < t.size() && letra_ascii(t[fim + 1]))) {
        n.condicao = true;
        n.palavra_da_condicao = "#hora";
        ++fim;
      }
      n.fim = fim;
      tokens.push_back(std::move(n));
      i = fim;
      if (tokens.back().condicao) continue;
      // The unit printed after the number.
      const std::size_t j = pular_brancos(t, i);
      if (const auto f = unidade_em(t, j, unidade_do_resultado)) {
        Token u;
        u.tipo = Tipo::unidade;
        u.texto = std::string(t.substr(j, *f - j));
        u.inicio = j;
        u.fim = *f;
        tokens.push_back(std::move(u));
        i = *f;
      }
      continue;
    }
    // "(µg/dL) 50 a 170": a unit in brackets, printed before the limits.
    if (c == '(') {
      const std::size_t fecha = t.find(')', i);
      if (fecha != std::string_view::npos && fecha - i <= 24) {
        const std::size_t de = pular_brancos(t, i + 1);
        std::size_t ate = fecha;
        while (ate > de && branco_em(t, ate - 1)) --ate;
        const std::string_view dentro = t.substr(de, ate - de);
        if (ate > de && !digito(t[de]) && unidade_em(t, de, unidade_do_resultado) == ate &&
            std::ranges::any_of(dentro, letra_ascii)) {
          Token abre, u, fechado;
          abre.texto = "(";
          abre.inicio = i;
          abre.fim = i + 1;
          u.tipo = Tipo::unidade;
          u.texto = std::string(dentro);
          u.inicio = de;
          u.fim = ate;
          fechado.texto = ")";
          fechado.inicio = fecha;
          fechado.fim = fecha + 1;
          tokens.push_back(std::move(abre));
          tokens.push_back(std::move(u));
          tokens.push_back(std::move(fechado));
          sinal = 0;
          i = fecha + 1;
          continue;
        }
      }
    }
    if (const auto s = sinal_em(t, i)) {
      // A sign before digits is the number's ("-2,0 a +2,0", "- 3,5"),
      // unless a number stands right before it ("3,5-5,0" is a range).
      if ((s->first == "-" || s->first == "+") && !ultimo_e_numero()) {
        const std::size_t j = pular_brancos(t, i + s->second);
        // Apart from its digits by a blank ("- 3 a + 3") only where no label
        // can stand before it: at the start, after "(" or a joining word.
        const bool colado = j == i + s->second;
        const bool pode_separar = tokens.empty() || tokens.back().texto == "(" || tokens.back().texto == "a" ||
                                  tokens.back().texto == "e" || tokens.back().texto == "ate";
        if (j < t.size() && digito(t[j]) && (colado || (j - (i + s->second) <= 1 && pode_separar))) {
          sinal = s->first == "-" ? -1 : 1;
          inicio_do_sinal = i;
          i = j;
          continue;
        }
      }
      Token simbolo;
      simbolo.texto = s->first;
      simbolo.inicio = i;
      simbolo.fim = i + s->second;
      tokens.push_back(std::move(simbolo));
      sinal = 0;
      i += s->second;
      continue;
    }
    if (comeca_letra(t, i)) {
      // "0,45a4,50": the joining "a" glued to the numbers on both sides.
      if ((c == 'a' || c == 'A') && i + 1 < t.size() && digito(t[i + 1]) && !tokens.empty() &&
          tokens.back().tipo == Tipo::numero && tokens.back().fim == i) {
        Token a;
        a.tipo = Tipo::palavra;
        a.texto = "a";
        a.inicio = i;
        a.fim = i + 1;
        tokens.push_back(std::move(a));
        sinal = 0;
        ++i;
        continue;
      }
      // A word: letters, then the digits of a name ("b12"); a hyphen between
      // letters ("pré-diabetes") cuts it into its words.
      std::size_t fim = i;
      while (fim < t.size() && (comeca_letra(t, fim) || digito(t[fim]))) fim += tamanho_do_caractere(t, fim);
      Token p;
      p.tipo = Tipo::palavra;
      p.texto = fold_text(t.substr(i, fim - i));
      p.inicio = i;
      p.fim = fim;
      tokens.push_back(std::move(p));
      sinal = 0;
      i = fim;
      if (i + 1 < t.size() && t[i] == '-' && comeca_letra(t, i + 1)) ++i;
      continue;
    }
    // Anything else (a degree sign, a stray mark) is a sign nobody reads.
    Token outro;
    outro.texto = std::string(t.substr(i, tamanho_do_caractere(t, i)));
    outro.inicio = i;
    outro.fim = i + outro.texto.size();
    tokens.push_back(std::move(outro));
    sinal = 0;
    i = outro.fim;
  }

  // "acima de 18 anos", "de 35 a 44 anos": conditions, not limits; so are
  // hours ("jejum de 8 horas"), which only a fasting's label may hold.
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].tipo != Tipo::numero || tokens[k].condicao) continue;
    if (k + 1 < tokens.size() && tokens[k + 1].tipo == Tipo::palavra &&
        (tokens[k + 1].texto == "horas" || tokens[k + 1].texto == "hora")) {
      tokens[k].condicao = true;
      tokens[k].palavra_da_condicao = "#hora";
      if (k >= 2 && tokens[k - 2].tipo == Tipo::numero && !tokens[k - 2].condicao && tokens[k - 1].texto == "a") {
        tokens[k - 2].condicao = true;
        tokens[k - 2].palavra_da_condicao = "#hora";
      }
      continue;
    }
    if (k + 1 < tokens.size() && tokens[k + 1].tipo == Tipo::palavra && palavra_de_tempo(tokens[k + 1].texto)) {
      tokens[k].condicao = true;
      tokens[k].palavra_da_condicao = "#idade:" + tokens[k].texto;
      if (k >= 2 && tokens[k - 2].tipo == Tipo::numero && !tokens[k - 2].condicao &&
          (tokens[k - 1].texto == "a" || tokens[k - 1].texto == "-" || tokens[k - 1].texto == "e")) {
        tokens[k - 2].condicao = true;
        tokens[k - 2].palavra_da_condicao = "#faixa_etaria:" + tokens[k].texto;
        tokens[k].palavra_da_condicao = "#faixa_etaria:" + tokens[k].texto;
      }
    }
  }
  return tokens;
}

// --- Limits ------------------------------------------------------------------------------

enum class Lado : std::uint8_t { maximo, minimo };

struct Marcador {
  std::initializer_list<std::string_view> palavras;
  Lado lado;
  bool estrito;
};

// How a laboratory writes one bound, the longest forms first where they share a start.
const Marcador kMarcadores[] = {
    {{"inferior", "ou", "igual", "a"}, Lado::maximo, false},
    {{"menor", "ou", "igual", "a"}, Lado::maximo, false},
    {{"igual", "ou", "inferior", "a"}, Lado::maximo, false},
    {{"igual", "ou", "menor", "que"}, Lado::maximo, false},
    {{"igual", "ou", "menor", "a"}, Lado::maximo, false},
    {{"valores", "inferiores", "a"}, Lado::maximo, true},
    {{"inferior", "a"}, Lado::maximo, true},
    {{"inferiores", "a"}, Lado::maximo, true},
    {{"menor", "do", "que"}, Lado::maximo, true},
    {{"menor", "que"}, Lado::maximo, true},
    {{"menores", "que"}, Lado::maximo, true},
    {{"menor", "de"}, Lado::maximo, true},
    {{"abaixo", "de"}, Lado::maximo, true},
    {{"maximo", "de"}, Lado::maximo, false},
    {{"maximo"}, Lado::maximo, false},
    {{"ate"}, Lado::maximo, false},
    {{"<"}, Lado::maximo, true},
    {{kMenorOuIgual}, Lado::maximo, false},
    {{"superior", "ou", "igual", "a"}, Lado::minimo, false},
    {{"maior", "ou", "igual", "a"}, Lado::minimo, false},
    {{"igual", "ou", "superior", "a"}, Lado::minimo, false},
    {{"igual", "ou", "maior", "que"}, Lado::minimo, false},
    {{"igual", "ou", "maior", "a"}, Lado::minimo, false},
    {{"valores", "superiores", "a"}, Lado::minimo, true},
    {{"superior", "a"}, Lado::minimo, true},
    {{"superiores", "a"}, Lado::minimo, true},
    {{"maior", "do", "que"}, Lado::minimo, true},
    {{"maior", "que"}, Lado::minimo, true},
    {{"maiores", "que"}, Lado::minimo, true},
    {{"maior", "de"}, Lado::minimo, true},
    {{"acima", "de"}, Lado::minimo, true},
    {{"a", "partir", "de"}, Lado::minimo, false},
    {{"minimo", "de"}, Lado::minimo, false},
    {{"minimo"}, Lado::minimo, false},
    {{">"}, Lado::minimo, true},
    {{kMaiorOuIgual}, Lado::minimo, false},
};

struct Limite {
  std::size_t token = 0;  // the number
  bool estrito = false;
};

// One category of the reference: its limits, the words of its label and
// conditions, and the unit its limits were printed in.
struct Categoria {
  std::optional<Limite> baixo, alto;
  std::size_t primeiro = 0, depois = 0;  // its limit's tokens
  std::vector<std::string> rotulo;
  std::optional<std::string> unidade;
  bool titulo = false;
};

bool e_numero_livre(const std::vector<Token>& ts, std::size_t k) {
  return k < ts.size() && ts[k].tipo == Tipo::numero && !ts[k].condicao;
}
bool e_palavra(const std::vector<Token>& ts, std::size_t k, std::string_view p) {
  return k < ts.size() && (ts[k].tipo == Tipo::palavra || ts[k].tipo == Tipo::simbolo) && ts[k].texto == p;
}

// The unit after the number at `k`, if any: it is taken.
std::size_t com_unidade(const std::vector<Token>& ts, std::size_t k, std::optional<std::string>& unidade,
                        bool& unidades_diferentes) {
  if (k < ts.size() && ts[k].tipo == Tipo::unidade) {
    if (unidade && chave_da_unidade(*unidade) != chave_da_unidade(ts[k].texto)) unidades_diferentes = true;
    unidade = ts[k].texto;
    return k + 1;
  }
  return k;
}

// A limit expression starting at `k`: its category (limits and unit) and the
// token after it.
std::optional<Categoria> limite_em(const std::vector<Token>& ts, std::size_t k, bool& unidades_diferentes) {
  Categoria c;
  c.primeiro = k;
  // "entre 30 e 60", "de 15 a 45", "3,5 a 5,0", "3,5-5,0", "70 até 99".
  {
    std::size_t j = k;
    const bool entre = e_palavra(ts, j, "entre");
    if (entre || e_palavra(ts, j, "de")) ++j;
    if (e_numero_livre(ts, j)) {
      const std::size_t a = j;
      std::optional<std::string> unidade;
      j = com_unidade(ts, j + 1, unidade, unidades_diferentes);
      const bool liga = entre ? (e_palavra(ts, j, "e") || e_palavra(ts, j, "a"))
                              : (e_palavra(ts, j, "a") || e_palavra(ts, j, "ate") || e_palavra(ts, j, "ao") ||
                                 e_palavra(ts, j, "-"));
      if (liga && e_numero_livre(ts, j + 1) && ts[a].titulo == ts[j + 1].titulo) {
        const std::size_t b = j + 1;
        j = com_unidade(ts, b + 1, unidade, unidades_diferentes);
        c.baixo = Limite{a, false};
        c.alto = Limite{b, false};
        c.depois = j;
        c.unidade = unidade;
        c.titulo = ts[a].titulo;
        return c;
      }
    }
  }
  // One bound by its own words or sign.
  for (const Marcador& m : kMarcadores) {
    std::size_t j = k;
    bool casa = true;
    for (std::string_view p : m.palavras) {
      if (!e_palavra(ts, j, p)) {
        casa = false;
        break;
      }
      ++j;
    }
    if (!casa || !e_numero_livre(ts, j)) continue;
    const std::size_t n = j;
    j = com_unidade(ts, n + 1, c.unidade, unidades_diferentes);
    (m.lado == Lado::maximo ? c.alto : c.baixo) = Limite{n, m.estrito};
    c.depois = j;
    c.titulo = ts[n].titulo;
    return c;
  }
  // "30 ou mais", "5,0 ou menos".
  if (e_numero_livre(ts, k)) {
    std::size_t j = com_unidade(ts, k + 1, c.unidade, unidades_diferentes);
    if (e_palavra(ts, j, "ou") && j + 1 < ts.size()) {
      const std::string& p = ts[j + 1].texto;
      if (p == "mais" || p == "superior" || p == "acima" || p == "maior") c.baixo = Limite{k, false};
      if (p == "menos" || p == "inferior" || p == "abaixo" || p == "menor") c.alto = Limite{k, false};
      if (c.baixo || c.alto) {
        c.depois = j + 2;
        c.titulo = ts[k].titulo;
        return c;
      }
    }
  }
  return std::nullopt;
}

// --- Labels ------------------------------------------------------------------------------

enum Classe : std::uint32_t {
  kNeutro = 0,
  kHomem = 1 << 0,
  kMulher = 1 << 1,
  kSaudavel = 1 << 2,
  kAlterado = 1 << 3,
  kJejum = 1 << 4,
  kSemJejum = 1 << 5,
  kCondicao = 1 << 6,    // a cycle phase, an age band, a time of day: cannot be chosen
  kRisco = 1 << 7,       // a table of risk targets: no healthy range
  kDeGrupo = 1 << 8,     // a target for a group of patients, beside the general one
  kLetraH = 1 << 9,
  kLetraM = 1 << 10,
  kLetraF = 1 << 11,
  kAdulto = 1 << 12,     // the adults' category: the clinic's patients
  kInfantil = 1 << 13,   // children's: never the patient's where the adults' is printed
  // "Reagente", "Não reagente" and their kin: which is the healthy one is
  // the analyte's to say (an immunity antibody is healthy when present).
  kReagente = 1 << 14,
  kNaoReagente = 1 << 15,
  kSemLado = 1 << 16,    // reagent words of an analyte whose healthy side is not known
  kAlto = 1 << 17,       // "Alto", "Elevado": outside, unless the analyte's high is desirable
  kCritico = 1 << 18,    // the laboratory's critical (panic) limits, beside the reference
  // The healthy side of a test whose reactive result may be immunity or an
  // infection now (IgG and IgM together): a value in it is not rated.
  kIncerto = 1 << 19,
  // A high the analyte's laboratories call desirable (HDL's "Alto"): the
  // healthy side is everything not named undesirable below it.
  kAltoDesejavel = 1 << 20,
};

struct Expressao {
  std::initializer_list<std::string_view> palavras;
  std::uint32_t classe;
};

// The words a label may hold, by what they say of the category.
const Expressao kExpressoes[] = {
    // The patient's sex.
    {{"sexo", "masculino"}, kHomem}, {{"sexo", "feminino"}, kMulher},
    {{"homens"}, kHomem}, {{"homem"}, kHomem}, {{"masculino"}, kHomem}, {{"masc"}, kHomem},
    {{"mulheres"}, kMulher}, {{"mulher"}, kMulher}, {{"feminino"}, kMulher}, {{"fem"}, kMulher},
    {{"h"}, kLetraH}, {{"m"}, kLetraM}, {{"f"}, kLetraF},
    // What applies to every adult patient.
    {{"adultos"}, kAdulto}, {{"adulto"}, kAdulto}, {{"adultas"}, kAdulto}, {{"adulta"}, kAdulto},
    {{"ambos", "os", "sexos"}, kHomem | kMulher}, {{"ambos", "sexos"}, kHomem | kMulher},
    {{"populacao", "geral"}, kNeutro},
    {{"valores", "de", "referencia"}, kNeutro}, {{"valor", "de", "referencia"}, kNeutro},
    {{"intervalo", "de", "referencia"}, kNeutro}, {{"referencia"}, kNeutro}, {{"vr"}, kNeutro},
    {{"nao", "gravidas"}, kNeutro}, {{"nao", "gestantes"}, kNeutro}, {{"nao", "gravida"}, kNeutro},
    {{"soro"}, kNeutro}, {{"plasma"}, kNeutro},
    {{"ver", "nota"}, kNeutro}, {{"vide", "nota"}, kNeutro}, {{"ver", "observacao"}, kNeutro},
    {{"nota"}, kNeutro}, {{"obs"}, kNeutro}, {{"observacao"}, kNeutro},
    {{"vide", "observacao"}, kNeutro}, {{"ver", "obs"}, kNeutro}, {{"vide", "obs"}, kNeutro},
    // Risk targets: no healthy range among them.
    {{"muito", "alto", "risco"}, kRisco}, {{"risco", "muito", "alto"}, kRisco}, {{"baixo", "risco"}, kRisco},
    {{"risco", "baixo"}, kRisco}, {{"risco", "intermediario"}, kRisco}, {{"risco", "moderado"}, kRisco},
    {{"alto", "risco"}, kRisco}, {{"risco", "alto"}, kRisco}, {{"meta"}, kRisco}, {{"metas"}, kRisco},
    {{"alvo"}, kRisco},
    // A group's own target.
    {{"recomendado", "para", "grupos", "de", "risco"}, kDeGrupo}, {{"grupos", "de", "risco"}, kDeGrupo},
    // The healthy category.
    {{"desejavel", "para", "populacao", "geral", "saudavel"}, kSaudavel},
    {{"populacao", "geral", "saudavel"}, kSaudavel}, {{"normal"}, kSaudavel}, {{"normais"}, kSaudavel},
    {{"otimo"}, kSaudavel}, {{"otima"}, kSaudavel}, {{"desejavel"}, kSaudavel}, {{"desejaveis"}, kSaudavel},
    {{"ideal"}, kSaudavel}, {{"adequado"}, kSaudavel}, {{"adequada"}, kSaudavel}, {{"suficiencia"}, kSaudavel},
    {{"suficiente"}, kSaudavel}, {{"ausente"}, kSaudavel}, {{"ausentes"}, kSaudavel},
    {{"imune"}, kSaudavel}, {{"imunes"}, kSaudavel}, {{"imunizado"}, kSaudavel}, {{"imunizada"}, kSaudavel},
    {{"protetor"}, kSaudavel}, {{"protetores"}, kSaudavel}, {{"protegido"}, kSaudavel},
    {{"nao", "imune"}, kAlterado}, {{"nao", "imunes"}, kAlterado}, {{"nao", "imunizado"}, kAlterado},
    {{"nao", "imunizada"}, kAlterado}, {{"nao", "protetor"}, kAlterado}, {{"nao", "protetores"}, kAlterado},
    {{"nao", "protegido"}, kAlterado}, {{"suscetivel"}, kAlterado}, {{"susceptivel"}, kAlterado},
    // Present or absent: the analyte says which is healthy.
    {{"nao", "reagente"}, kNaoReagente}, {{"nao", "reagentes"}, kNaoReagente}, {{"nao", "reativo"}, kNaoReagente},
    {{"nao", "reativos"}, kNaoReagente}, {{"negativo"}, kNaoReagente}, {{"negativa"}, kNaoReagente},
    {{"negativos"}, kNaoReagente}, {{"nao", "detectado"}, kNaoReagente}, {{"nao", "detectavel"}, kNaoReagente},
    {{"indetectavel"}, kNaoReagente}, {{"reagente"}, kReagente}, {{"reagentes"}, kReagente},
    {{"reativo"}, kReagente}, {{"reativos"}, kReagente}, {{"positivo"}, kReagente}, {{"positiva"}, kReagente},
    {{"positivos"}, kReagente}, {{"detectado"}, kReagente}, {{"detectavel"}, kReagente},
    {{"nao", "diabeticos"}, kSaudavel}, {{"nao", "diabetico"}, kSaudavel},
    // Categories outside it.
    {{"glicemia", "de", "jejum", "alterada"}, kAlterado}, {{"jejum", "alterada"}, kAlterado},
    {{"tolerancia", "diminuida"}, kAlterado}, {{"intolerancia", "a", "glicose"}, kAlterado},
    {{"proximo", "do", "otimo"}, kAlterado}, {{"proximo", "ao", "otimo"}, kAlterado},
    {{"risco", "de", "toxicidade", "e", "hipercalcemia"}, kAlterado}, {{"risco", "de", "toxicidade"}, kAlterado},
    {{"pre", "diabetes"}, kAlterado}, {{"prediabetes"}, kAlterado}, {{"diabetes"}, kAlterado},
    {{"diabetes", "mellitus"}, kAlterado},
    // A category that lumps the healthy with the harmless ("Normal ou alto" of a B12).
    {{"normal", "ou", "alto"}, kSaudavel}, {{"normal", "ou", "alta"}, kSaudavel},
    {{"normal", "ou", "elevado"}, kSaudavel}, {{"normal", "ou", "baixo"}, kSaudavel},
    {{"diabetico"}, kAlterado}, {{"diabeticos"}, kAlterado}, {{"alterado"}, kAlterado}, {{"alterada"}, kAlterado},
    {{"limitrofe"}, kAlterado}, {{"limitrofes"}, kAlterado}, {{"muito", "alto"}, kAlterado},
    {{"muito", "alta"}, kAlterado}, {{"muito", "baixo"}, kAlterado}, {{"muito", "baixa"}, kAlterado},
    {{"alto"}, kAlterado | kAlto}, {{"alta"}, kAlterado | kAlto}, {{"elevado"}, kAlterado | kAlto},
    {{"elevada"}, kAlterado | kAlto}, {{"aumentado"}, kAlterado | kAlto}, {{"aumentada"}, kAlterado | kAlto},
    {{"baixo"}, kAlterado}, {{"baixa"}, kAlterado},
    {{"deficiencia"}, kAlterado}, {{"deficiente"}, kAlterado}, {{"insuficiencia"}, kAlterado},
    {{"insuficiente"}, kAlterado}, {{"toxicidade"}, kAlterado}, {{"levemente", "diminuida"}, kAlterado},
    {{"moderadamente", "diminuida"}, kAlterado}, {{"gravemente", "diminuida"}, kAlterado},
    {{"diminuida"}, kAlterado}, {{"diminuido"}, kAlterado}, {{"indeterminado"}, kAlterado},
    {{"indeterminada"}, kAlterado}, {{"inconclusivo"}, kAlterado}, {{"zona", "cinzenta"}, kAlterado},
    {{"tolerancia", "a", "glicose", "diminuida"}, kAlterado}, {{"tolerancia", "diminuida", "a", "glicose"}, kAlterado},
    {{"risco", "aumentado"}, kAlterado}, {{"hipoglicemia"}, kAlterado}, {{"hiperglicemia"}, kAlterado},
    // The laboratory's critical limits: past them a result is called at once.
    {{"valores", "criticos"}, kCritico}, {{"valor", "critico"}, kCritico}, {{"criticos"}, kCritico},
    {{"critico"}, kCritico}, {{"valores", "de", "panico"}, kCritico}, {{"valor", "de", "panico"}, kCritico},
    {{"panico"}, kCritico}, {{"valores", "de", "alerta"}, kCritico}, {{"valor", "de", "alerta"}, kCritico},
    // Fasting or not.
    {{"jejum", "de", "#hora"}, kJejum}, {{"jejum", "de", "#hora", "a", "#hora"}, kJejum},
    {{"#hora", "de", "jejum"}, kJejum}, {{"#hora", "a", "#hora", "de", "jejum"}, kJejum},
    {{"sem", "jejum"}, kSemJejum}, {{"com", "jejum"}, kJejum}, {{"em", "jejum"}, kJejum}, {{"jejum"}, kJejum},
    // Conditions the program cannot choose between.
    {{"fase", "folicular"}, kCondicao}, {{"fase", "lutea"}, kCondicao}, {{"fase", "ovulatoria"}, kCondicao},
    {{"pico", "ovulatorio"}, kCondicao}, {{"meio", "do", "ciclo"}, kCondicao}, {{"pos", "menopausa"}, kCondicao},
    {{"pre", "menopausa"}, kCondicao}, {{"folicular"}, kCondicao}, {{"lutea"}, kCondicao},
    {{"ovulatoria"}, kCondicao}, {{"ovulatorio"}, kCondicao}, {{"menopausa"}, kCondicao},
    {{"posmenopausa"}, kCondicao}, {{"gestantes"}, kCondicao}, {{"gravidas"}, kCondicao},
    {{"gestacao"}, kCondicao}, {{"trimestre"}, kCondicao}, {{"criancas"}, kInfantil}, {{"crianca"}, kInfantil},
    {{"recem", "nascidos"}, kInfantil}, {{"lactentes"}, kInfantil}, {{"infantil"}, kInfantil}, {{"idosos"}, kCondicao}, {{"manha"}, kCondicao}, {{"tarde"}, kCondicao},
    {{"noite"}, kCondicao}, {{"fase"}, kCondicao}, {{"#ordinal"}, kCondicao}, {{"#hora"}, kCondicao},
    {{"apos", "sobrecarga"}, kCondicao}, {{"pos", "sobrecarga"}, kCondicao}, {{"apos", "refeicao"}, kCondicao},
};

// Words that join the others and say nothing of their own.
bool palavra_de_ligacao(std::string_view p) {
  static constexpr std::string_view kLigacao[] = {"de", "do", "da", "dos", "das", "e", "para", "em",
                                                  "com", "o", "a", "os", "as", "no", "na", "nos", "nas"};
  return std::ranges::find(kLigacao, p) != std::end(kLigacao);
}

// The names of the result's own analyte, as words, from its metric key
// ("sangue_vitamina_b12": "vitamina b12", its label and synonyms): a label
// that names it ("Vitamina B12: 211 a 911") says nothing more.
using NomesDoExame = std::vector<std::vector<std::string>>;
NomesDoExame nomes_do_exame(std::string_view chave) {
  NomesDoExame r;
  if (!chave.starts_with("sangue_")) return r;
  const auto palavras_de = [](std::string_view texto) { return palavras_ascii(fold_text(texto)); };
  if (const BloodItem* item = item_da_metrica(chave)) {
    r.push_back(palavras_de(item->label));
    for (std::string_view s : item->synonyms) r.push_back(palavras_de(s));
  } else {
    r.push_back(palavras_de(chave.substr(7)));
  }
  std::erase_if(r, [](const auto& ws) { return ws.empty(); });
  return r;
}

// What a label says: the classes of its words; none when a word is not known.
std::optional<std::uint32_t> classes_do_rotulo(const std::vector<std::string>& ws, const NomesDoExame& nomes) {
  std::uint32_t classes = 0;
  for (std::size_t i = 0; i < ws.size();) {
    if (i == 0) {
      bool nomeado = false;
      for (const auto& nome : nomes)
        if (nome.size() <= ws.size() && std::equal(nome.begin(), nome.end(), ws.begin())) {
          i = nome.size();
          nomeado = true;
          break;
        }
      if (nomeado) continue;
    }
    // An age from which the category applies: every adult of this clinic
    // when it is 21 or less ("acima de 18 anos"); a condition otherwise.
    if (ws[i] == "acima" || ws[i] == "maiores" || ws[i] == "maior" || ws[i] == "superior" ||
        (ws[i] == "a" && i + 1 < ws.size() && ws[i + 1] == "partir")) {
      std::size_t j = i + 1;
      while (j < ws.size() && (ws[j] == "partir" || ws[j] == "de" || ws[j] == "a")) ++j;
      if (j < ws.size() && ws[j].starts_with("#idade:")) {
        const auto anos = ler_numero_escrito(std::string_view(ws[j]).substr(7));
        if (!anos || *anos > 21) classes |= kCondicao;
        i = j + 1;
        continue;
      }
    }
    if (ws[i].starts_with("#idade:")) {
      classes |= kCondicao;
      ++i;
      continue;
    }
    // An age band: a child's up to 18, any other a condition.
    if (ws[i].starts_with("#faixa_etaria:")) {
      const auto ate = ler_numero_escrito(std::string_view(ws[i]).substr(14));
      classes |= ate && *ate < 18 ? kInfantil : kCondicao;
      ++i;
      continue;
    }
    std::size_t melhor = 0;
    std::uint32_t classe = 0;
    for (const Expressao& e : kExpressoes) {
      if (e.palavras.size() <= melhor || i + e.palavras.size() > ws.size()) continue;
      if (std::equal(e.palavras.begin(), e.palavras.end(), ws.begin() + static_cast<std::ptrdiff_t>(i))) {
        melhor = e.palavras.size();
        classe = e.classe;
      }
    }
    if (melhor) {
      classes |= classe;
      i += melhor;
      continue;
    }
    if (palavra_de_ligacao(ws[i])) {
      ++i;
      continue;
    }
    return std::nullopt;
  }
  return classes;
}

// What a label's reagent words and "Alto" mean for this analyte: the side
// its healthy state is on is the healthy category, the other one outside
// it; reagent words of an analyte whose healthy side is not known rate
// nothing.
std::uint32_t pelo_analito(std::uint32_t classes, std::string_view chave) {
  if (const std::uint32_t reagente = classes & (kReagente | kNaoReagente)) {
    classes &= ~static_cast<std::uint32_t>(kReagente | kNaoReagente);
    const auto lado = lado_saudavel_do_reagente(chave);
    if (!lado || reagente == (kReagente | kNaoReagente))
      classes |= kSemLado;
    else if (*lado == LadoSaudavel::so_ausencia_fora)
      classes |= reagente == kReagente ? kSaudavel | kIncerto : kAlterado;
    else
      classes |= (*lado == LadoSaudavel::reagente) == (reagente == kReagente) ? kSaudavel : kAlterado;
  }
  if ((classes & kAlto) && alto_e_desejavel(chave))
    classes = (classes & ~static_cast<std::uint32_t>(kAlterado)) | kSaudavel | kAltoDesejavel;
  return classes & ~static_cast<std::uint32_t>(kAlto);
}

// --- The reading of a whole text --------------------------------------------------------

struct CategoriaLida {
  Categoria c;
  std::uint32_t classes = 0;
};

struct Leitura {
  std::vector<Token> tokens;
  std::vector<CategoriaLida> categorias;
  std::optional<std::string> unidade;  // the one unit its limits are printed in
  bool so_negativo = false;            // no limit at all, only "Não reagente", "Negativo"…
  std::optional<std::size_t> unidade_a_frente;  // the token of a unit printed before the limits
};

bool separador_forte(const Token& t) {
  return t.tipo == Tipo::simbolo && (t.texto == ";" || t.texto == "|" || t.texto == "\n");
}
bool separador_fraco(const Token& t) {
  return (t.tipo == Tipo::simbolo && (t.texto == "," || t.texto == "/" || t.texto == "-" || t.texto == "." ||
                                      t.texto == "*")) ||
         (t.tipo == Tipo::palavra && (t.texto == "e" || t.texto == "ou"));
}
bool parentese(const Token& t) {
  return t.tipo == Tipo::simbolo && (t.texto == "(" || t.texto == ")" || t.texto == "[" || t.texto == "]");
}

// The words of a stretch between limits, for a label: separators at its
// ends dropped, the conditions' stand-in words kept; false when it holds a
// sign or a number that is no condition.
bool palavras_do_trecho(const std::vector<Token>& ts, std::size_t de, std::size_t ate, std::vector<std::string>& ws) {
  while (de < ate && (separador_fraco(ts[de]) || parentese(ts[de]) || ts[de].texto == ":")) ++de;
  while (ate > de && (separador_fraco(ts[ate - 1]) || parentese(ts[ate - 1]) || ts[ate - 1].texto == ":")) --ate;
  for (std::size_t k = de; k < ate; ++k) {
    const Token& t = ts[k];
    if (t.tipo == Tipo::palavra) {
      // "anos" of "acima de 18 anos" is the condition's own.
      if (palavra_de_tempo(t.texto) && k > de && ts[k - 1].condicao) continue;
      if ((t.texto == "horas" || t.texto == "hora") && k > de && ts[k - 1].palavra_da_condicao == "#hora") continue;
      ws.push_back(t.texto);
    } else if (t.tipo == Tipo::numero && t.condicao) {
      ws.push_back(t.palavra_da_condicao);
    } else if (t.tipo == Tipo::unidade && t.usado) {
      continue;  // the unit printed before the limits, theirs
    } else if (t.tipo == Tipo::simbolo && (t.texto == ":" || separador_fraco(t) || parentese(t))) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

// Where a stretch between two limits stops belonging to the first: after
// the brackets that close on it ("(acima de 20 anos)") and, after a ":",
// its words up to a separator ("Acima de 20: desejável, …"). Where the
// labels of the text lead their limits ("(H) 3,4 a 7,0 (M) 2,4 a 5,7"),
// brackets right before the next limit are that limit's.
std::size_t fim_do_que_segue(const std::vector<Token>& ts, std::size_t de, std::size_t ate, bool rotulos_antes) {
  std::size_t k = de;
  for (;;) {
    while (k < ate && ts[k].texto == ")") ++k;
    if (k < ate && ts[k].texto == "(") {
      std::size_t j = k + 1;
      while (j < ate && ts[j].texto != ")" && ts[j].texto != "(") ++j;
      if (rotulos_antes && j + 1 == ate) break;
      if (j < ate && ts[j].texto == ")") {
        k = j + 1;
        continue;
      }
    }
    break;
  }
  if (k < ate && ts[k].texto == ":") {
    ++k;
    while (k < ate && !separador_fraco(ts[k]) && !parentese(ts[k])) ++k;
  }
  return k;
}

std::vector<Categoria> limites_do_texto(std::vector<Token>& ts, bool& unidades_diferentes) {
  std::vector<Categoria> limites;
  for (std::size_t k = 0; k < ts.size();) {
    if (auto c = limite_em(ts, k, unidades_diferentes)) {
      for (std::size_t j = c->primeiro; j < c->depois; ++j) ts[j].usado = true;
      k = c->depois;
      limites.push_back(std::move(*c));
      continue;
    }
    ++k;
  }
  return limites;
}

// The tokens of the forms of a range printed twice, in two units, that are
// not to be read: a limit with its unit followed by "(", the same limit in
// another unit, ")".
std::vector<std::size_t> equivalentes_a_deixar(const std::vector<Token>& ts, const std::vector<Categoria>& limites,
                                               std::optional<std::string_view> unidade_do_resultado,
                                               std::string_view chave) {
  std::vector<std::pair<std::size_t, std::size_t>> pares;
  for (std::size_t i = 0; i + 1 < limites.size(); ++i) {
    const Categoria& a = limites[i];
    const Categoria& b = limites[i + 1];
    if (a.unidade && b.unidade && chave_da_unidade(*a.unidade) != chave_da_unidade(*b.unidade) &&
        e_palavra(ts, a.depois, "(") && b.primeiro == a.depois + 1 && e_palavra(ts, b.depois, ")")) {
      pares.emplace_back(i, i + 1);
      ++i;
    }
  }
  if (pares.empty()) return {};
  // The unit to keep: the result's own, else one the result's converts from.
  const auto unidade_de = [&](std::size_t i) { return *limites[i].unidade; };
  std::optional<std::string> mantida;
  if (unidade_do_resultado && !unidade_do_resultado->empty()) {
    const std::string alvo = chave_da_unidade(*unidade_do_resultado);
    for (const auto& [a, b] : pares)
      for (const std::size_t i : {a, b})
        if (!mantida && chave_da_unidade(unidade_de(i)) == alvo) mantida = unidade_de(i);
    for (const auto& [a, b] : pares)
      for (const std::size_t i : {a, b})
        if (!mantida && conversao_entre_unidades(chave, unidade_de(i), *unidade_do_resultado)) mantida = unidade_de(i);
  }
  if (!mantida) mantida = unidade_de(pares.front().first);
  std::vector<std::size_t> fora;
  for (const auto& [a, b] : pares) {
    const Categoria& pa = limites[a];
    const Categoria& pb = limites[b];
    const bool fica_a = chave_da_unidade(*pa.unidade) == chave_da_unidade(*mantida);
    const bool fica_b = chave_da_unidade(*pb.unidade) == chave_da_unidade(*mantida);
    if (fica_a == fica_b) return {};  // pairs that disagree on their units
    // The brackets always go; then the form not kept.
    fora.push_back(pa.depois);
    fora.push_back(pb.depois);
    const Categoria& deixado = fica_a ? pb : pa;
    for (std::size_t k = deixado.primeiro; k < deixado.depois; ++k) fora.push_back(k);
  }
  return fora;
}

// --- What a reference prints beside its range -------------------------------------------
//
// Footnote marks ("(*)", "(1)", "(Ref. 2)"), a note on a line of its own
// ("Nota: valores para adultos", "(1) Valores para adultos."), the equation
// or method ("(CKD-EPI 2021)") and the day a range holds from ("(valores
// válidos a partir de 01/03/2023)") say nothing of the range: they are left
// out where they hold no limit and name nothing that chooses one.

bool so_algarismos(std::string_view t) { return !t.empty() && std::ranges::all_of(t, digito); }

// "01/03/2023", "03/2023": a day, never a limit; one token "#data".
void juntar_datas(std::vector<Token>& ts) {
  const auto numero_de = [&](std::size_t k, std::size_t min, std::size_t max) {
    return k < ts.size() && ts[k].tipo == Tipo::numero && !ts[k].negativo && !ts[k].titulo &&
           so_algarismos(ts[k].texto) && ts[k].texto.size() >= min && ts[k].texto.size() <= max;
  };
  const auto barra = [&](std::size_t k) { return k < ts.size() && ts[k].tipo == Tipo::simbolo && ts[k].texto == "/"; };
  for (std::size_t k = 0; k < ts.size(); ++k) {
    std::size_t fim = 0;
    if (numero_de(k, 1, 2) && barra(k + 1) && numero_de(k + 2, 1, 2) && barra(k + 3) && numero_de(k + 4, 2, 4))
      fim = k + 5;
    else if (numero_de(k, 1, 2) && barra(k + 1) && numero_de(k + 2, 4, 4))
      fim = k + 3;
    if (!fim) continue;
    Token d;
    d.tipo = Tipo::palavra;
    d.texto = "#data";
    d.inicio = ts[k].inicio;
    d.fim = ts[fim - 1].fim;
    ts.erase(ts.begin() + static_cast<std::ptrdiff_t>(k), ts.begin() + static_cast<std::ptrdiff_t>(fim));
    ts.insert(ts.begin() + static_cast<std::ptrdiff_t>(k), std::move(d));
  }
}

// Words of a note, of a method or of the day a range holds from.
bool palavra_de_nota(std::string_view p) {
  static constexpr std::string_view kPalavras[] = {
      "#data", "ref", "referencia", "referencias", "nota", "notas", "obs", "ver", "vide", "ckd", "epi", "mdrd",
      "cockcroft", "gault", "formula", "equacao", "metodo", "calculado", "calculada", "calculo", "pela", "pelo",
      "segundo", "conforme", "valores", "valor", "valido", "valida", "validos", "validas", "a", "partir", "de",
      "desde", "vigente", "vigentes", "em", "atualizado", "atualizada", "atualizados", "atualizadas", "sbd", "ada",
      "sbc", "kdigo", "diretriz", "diretrizes", "consenso"};
  return std::ranges::find(kPalavras, p) != std::end(kPalavras);
}

// Whether the number at `k` is a footnote's: whole, with no sign written, small.
bool numero_de_nota(std::string_view texto, const Token& t) {
  return t.tipo == Tipo::numero && !t.negativo && !t.titulo && !t.condicao && so_algarismos(t.texto) &&
         t.texto.size() <= 2 && t.inicio < texto.size() && digito(texto[t.inicio]);
}

// Whether the tokens between two brackets are a note's: stars, a
// footnote's number, a method's name and year, the day a range holds from.
bool nota_entre_parenteses(std::string_view texto, const std::vector<Token>& ts, std::size_t de, std::size_t ate) {
  if (de >= ate) return false;
  if (ate - de == 1 && numero_de_nota(texto, ts[de])) return true;
  for (std::size_t k = de; k < ate; ++k) {
    const Token& t = ts[k];
    if (t.tipo == Tipo::simbolo && (t.texto == "*" || t.texto == "." || t.texto == "-" || t.texto == ":")) continue;
    if (t.tipo == Tipo::palavra && palavra_de_nota(t.texto)) continue;
    if (t.tipo == Tipo::numero && k > de && !t.condicao && !t.negativo && so_algarismos(t.texto) &&
        (t.texto.size() == 4 ? (t.texto >= "1900" && t.texto <= "2100") : numero_de_nota(texto, t)))
      continue;
    return false;
  }
  return true;
}

bool liga_limites(const Token& t) {
  return (t.tipo == Tipo::palavra && (t.texto == "a" || t.texto == "ate" || t.texto == "e")) ||
         (t.tipo == Tipo::simbolo && t.texto == "-");
}

// What the words of a note name that could choose a range (a sex, a
// condition, an age, a risk, a category): none of weight leaves it a note.
bool nota_sem_peso(const std::vector<Token>& ts, std::size_t de, std::size_t ate) {
  std::vector<std::string> ws;
  for (std::size_t k = de; k < ate; ++k) {
    if (ts[k].tipo == Tipo::numero && !ts[k].condicao) return false;
    if (ts[k].tipo == Tipo::unidade) return false;
    if (ts[k].tipo == Tipo::numero) ws.push_back(ts[k].palavra_da_condicao);
    if (ts[k].tipo == Tipo::palavra) ws.push_back(ts[k].texto);
  }
  for (std::size_t i = 0; i < ws.size();) {
    if (ws[i].starts_with("#idade") || ws[i].starts_with("#faixa_etaria") || ws[i] == "#hora" || ws[i] == "#ordinal")
      return false;
    std::size_t melhor = 0;
    std::uint32_t classe = 0;
    for (const Expressao& e : kExpressoes)
      if (e.palavras.size() > melhor && i + e.palavras.size() <= ws.size() &&
          std::equal(e.palavras.begin(), e.palavras.end(), ws.begin() + static_cast<std::ptrdiff_t>(i))) {
        melhor = e.palavras.size();
        classe = e.classe;
      }
    if (melhor && (classe & ~static_cast<std::uint32_t>(kAdulto))) return false;
    i += melhor ? melhor : 1;
  }
  return true;
}

void deixar_as_notas(std::string_view texto, std::vector<Token>& ts) {
  const auto apagar = [&](std::size_t de, std::size_t ate) {
    ts.erase(ts.begin() + static_cast<std::ptrdiff_t>(de), ts.begin() + static_cast<std::ptrdiff_t>(ate));
  };
  // A note on a line of its own: "Nota: …", "Obs.: …", "(1) …", "* …".
  for (std::size_t inicio = 0; inicio < ts.size();) {
    std::size_t fim = inicio;
    while (fim < ts.size() && ts[fim].texto != "\n") ++fim;
    std::size_t corpo = inicio;
    bool nota = false;
    if (corpo < fim && ts[corpo].tipo == Tipo::palavra &&
        (ts[corpo].texto == "nota" || ts[corpo].texto == "notas" || ts[corpo].texto == "obs" ||
         ts[corpo].texto == "observacao" || ts[corpo].texto == "observacoes")) {
      nota = true;
      ++corpo;
    }
    if (corpo + 2 < fim && ts[corpo].texto == "(" && ts[corpo + 2].texto == ")" && numero_de_nota(texto, ts[corpo + 1])) {
      nota = true;
      corpo += 3;
    } else if (corpo < fim && ts[corpo].texto == "*") {
      nota = true;
      while (corpo < fim && ts[corpo].texto == "*") ++corpo;
    }
    if (nota && inicio > 0 && nota_sem_peso(ts, corpo, fim)) {
      apagar(inicio, fim);
      continue;
    }
    // A note's head before a limit of its own ("Nota (1): … 100 a 125"):
    // its mark says nothing more.
    if (nota && corpo > inicio + 1 && ts[inicio].tipo == Tipo::palavra) {
      apagar(inicio + 1, corpo);
      fim -= corpo - inicio - 1;
    }
    inicio = fim + 1;
  }
  // Brackets that hold a note's words, beside the range or its label.
  for (std::size_t k = 0; k < ts.size(); ++k) {
    if (ts[k].texto != "(" || ts[k].tipo != Tipo::simbolo) continue;
    std::size_t j = k + 1;
    while (j < ts.size() && ts[j].texto != ")" && ts[j].texto != "(") ++j;
    if (j >= ts.size() || ts[j].texto != ")") continue;
    if ((k > 0 && liga_limites(ts[k - 1])) || (j + 1 < ts.size() && liga_limites(ts[j + 1]))) continue;
    if (nota_entre_parenteses(texto, ts, k + 1, j)) {
      apagar(k, j + 1);
      --k;
    }
  }
}

constexpr std::string_view kNotaDoLaudo = "(o laudo trazia ";
constexpr std::string_view kNotaSemUnidade = "(sem unidade no laudo; o resultado veio em ";

// What the program wrote after a reference: "(o laudo trazia …)", the
// laboratory's own text of a range it converted; "(sem unidade no laudo; o
// resultado veio em nmol/L)", the unit of the value it converted beside a
// range printed with no unit that may be in either. The text before it,
// and what the note says.
struct NotaDaReferencia {
  std::string_view impresso;                   // the reference before the note
  std::optional<std::string_view> do_laudo;    // the laboratory's own text
  std::optional<std::string_view> impresso_em; // the unit the value came in
};
NotaDaReferencia nota_da_referencia(std::string_view referencia) {
  NotaDaReferencia n{referencia, std::nullopt, std::nullopt};
  if (!referencia.ends_with(')')) return n;
  for (const std::string_view marca : {kNotaDoLaudo, kNotaSemUnidade}) {
    const auto p = referencia.rfind(marca);
    if (p == std::string_view::npos) continue;
    const std::size_t de = p + marca.size();
    const std::string_view dito = referencia.substr(de, referencia.size() - 1 - de);
    n.impresso = referencia.substr(0, p);
    while (!n.impresso.empty() && n.impresso.back() == ' ') n.impresso.remove_suffix(1);
    (marca == kNotaDoLaudo ? n.do_laudo : n.impresso_em) = dito;
    return n;
  }
  return n;
}

std::optional<Leitura> ler_referencia(std::string_view texto, std::optional<std::string_view> unidade_do_resultado,
                                      std::string_view chave = {}) {
  const NomesDoExame nomes = nomes_do_exame(chave);
  // What this program wrote after a range (the laboratory's own text, in
  // another unit; the unit the value came in) is no part of it.
  const std::string_view t = nota_da_referencia(texto).impresso;
  Leitura l;
  l.tokens = tokens_da_referencia(t, unidade_do_resultado);
  auto& ts = l.tokens;
  juntar_datas(ts);
  deixar_as_notas(t, ts);
  // "(-2) a (+2)": the brackets around a signed limit say nothing.
  for (std::size_t k = 1; k + 1 < ts.size(); ++k)
    if (ts[k].tipo == Tipo::numero && ts[k - 1].texto == "(" && ts[k + 1].texto == ")") {
      ts.erase(ts.begin() + static_cast<std::ptrdiff_t>(k + 1));
      ts.erase(ts.begin() + static_cast<std::ptrdiff_t>(k - 1));
      --k;
    }

  // The limits, left to right.
  bool unidades_diferentes = false;
  std::vector<Categoria> limites = limites_do_texto(ts, unidades_diferentes);
  if (unidades_diferentes) return std::nullopt;
  // "70 a 99 mg/dL (3,9 a 5,5 mmol/L)": one range printed in two units. The
  // one in the result's unit is read (else one the result's converts from,
  // else the first printed); the other, with its brackets, says nothing more.
  if (auto fora = equivalentes_a_deixar(ts, limites, unidade_do_resultado, chave); !fora.empty()) {
    std::ranges::sort(fora, std::greater<>());
    for (const std::size_t k : fora) ts.erase(ts.begin() + static_cast<std::ptrdiff_t>(k));
    for (Token& tk : ts) tk.usado = false;
    limites = limites_do_texto(ts, unidades_diferentes);
    if (unidades_diferentes) return std::nullopt;
  }
  // "(µg/dL) 50 a 170": the unit in brackets before the limits is theirs.
  for (std::size_t k = 1; k + 1 < ts.size(); ++k)
    if (ts[k].tipo == Tipo::unidade && !ts[k].usado && ts[k - 1].texto == "(" && ts[k + 1].texto == ")" &&
        !limites.empty() && k < limites.front().primeiro) {
      for (Categoria& c : limites)
        if (!c.unidade) c.unidade = ts[k].texto;
      ts[k].usado = true;
      l.unidade_a_frente = k;
      break;
    }
  // Limits printed in different units are no one reference.
  {
    std::optional<std::string> unidade;
    for (const Categoria& c : limites)
      if (c.unidade) {
        if (unidade && chave_da_unidade(*unidade) != chave_da_unidade(*c.unidade)) return std::nullopt;
        unidade = c.unidade;
      }
  }
  // A number or a unit that is no limit's leaves the text not understood.
  for (const Token& tk : ts)
    if (!tk.usado && (tk.tipo == Tipo::unidade || (tk.tipo == Tipo::numero && !tk.condicao))) return std::nullopt;

  if (limites.empty()) {
    // "Não reagente", "Negativo": a reference for a result that is no
    // number, or for a titre, and nothing else.
    std::vector<std::string> ws;
    if (!palavras_do_trecho(ts, 0, ts.size(), ws) || ws.empty()) return std::nullopt;
    const auto classes = classes_do_rotulo(ws, nomes);
    if (!classes || pelo_analito(*classes, chave) != kSaudavel) return std::nullopt;
    l.so_negativo = true;
    return l;
  }

  // The labels: a stretch before a limit is its label; after it, what
  // closes on it (brackets, ": label") and, past a ";", a line break or "|",
  // everything up to that mark.
  std::vector<std::vector<std::string>> rotulos(limites.size());
  // Labels lead their limits when the first has one and nothing but signs
  // follows the last.
  bool rotulos_antes = false;
  {
    std::vector<std::string> antes, depois;
    rotulos_antes = palavras_do_trecho(ts, 0, limites.front().primeiro, antes) && !antes.empty() &&
                    palavras_do_trecho(ts, limites.back().depois, ts.size(), depois) && depois.empty();
  }
  for (std::size_t i = 0; i <= limites.size(); ++i) {
    const std::size_t de = i == 0 ? 0 : limites[i - 1].depois;
    const std::size_t ate = i == limites.size() ? ts.size() : limites[i].primeiro;
    std::size_t corte = de;
    if (i > 0) {
      std::size_t forte = de;
      while (forte < ate && !separador_forte(ts[forte])) ++forte;
      corte = forte < ate ? forte : (i == limites.size() ? ate : fim_do_que_segue(ts, de, ate, rotulos_antes));
      if (!palavras_do_trecho(ts, de, corte, rotulos[i - 1])) return std::nullopt;
    }
    if (i < limites.size()) {
      std::size_t inicio = corte;
      // Past the last hard mark: a label of a line of its own before it
      // ("Adultos:\nHomens: …") heads the whole text.
      std::size_t ultimo_forte = ate;
      for (std::size_t k = corte; k < ate; ++k)
        if (separador_forte(ts[k])) ultimo_forte = k;
      if (ultimo_forte < ate) {
        // The lines before it, blank ones aside; one with words is either
        // the label of this limit, printed on the line above it
        // ("Homens:\n13,5 a 17,5"), or the whole text's heading.
        std::vector<std::vector<std::string>> linhas;
        for (std::size_t k = corte; k < ultimo_forte;) {
          std::size_t fim = k + (separador_forte(ts[k]) ? 1 : 0);
          while (fim < ultimo_forte && !separador_forte(ts[fim])) ++fim;
          std::vector<std::string> ws;
          if (!palavras_do_trecho(ts, separador_forte(ts[k]) ? k + 1 : k, fim, ws)) return std::nullopt;
          if (!ws.empty()) linhas.push_back(std::move(ws));
          k = fim;
        }
        inicio = ultimo_forte + 1;
        if (!palavras_do_trecho(ts, inicio, ate, rotulos[i])) return std::nullopt;
        if (linhas.size() > 1) return std::nullopt;
        if (linhas.size() == 1) {
          if (rotulos[i].empty())
            rotulos[i] = std::move(linhas.front());
          else if (i > 0)
            return std::nullopt;  // a label with no limit of its own
          else
            rotulos[0].insert(rotulos[0].begin(), linhas.front().begin(), linhas.front().end());
        }
        continue;
      }
      if (!palavras_do_trecho(ts, inicio, ate, rotulos[i])) return std::nullopt;
    } else if (corte < ate) {
      // After the last limit's own words: only separators may follow.
      std::vector<std::string> resto;
      for (std::size_t k = corte; k < ate; ++k)
        if (separador_forte(ts[k]) && !palavras_do_trecho(ts, k + 1, ate, resto)) return std::nullopt;
      if (!resto.empty()) return std::nullopt;
    }
  }

  // "H / M: 0,7 a 1,3 / 0,6 a 1,1": two labels named together, then their
  // two limits, in the same order and joined the same way.
  if (limites.size() == 2 && rotulos[1].empty() && limites[0].primeiro >= 3 && limites[0].primeiro <= 4 &&
      ts[0].tipo == Tipo::palavra && e_palavra(ts, 1, "/") && ts[2].tipo == Tipo::palavra &&
      (limites[0].primeiro == 3 || e_palavra(ts, 3, ":")) && limites[1].primeiro == limites[0].depois + 1 &&
      e_palavra(ts, limites[0].depois, "/"))
    rotulos = {{ts[0].texto}, {ts[2].texto}};

  for (std::size_t i = 0; i < limites.size(); ++i) {
    auto classes = classes_do_rotulo(rotulos[i], nomes);
    if (!classes) return std::nullopt;
    // "Valores críticos: < 2,5 ou > 6,5": the limits joined to a critical
    // one by "ou", "e" or a comma are critical too.
    if (rotulos[i].empty() && i > 0 && (l.categorias.back().classes & kCritico)) {
      bool so_ligacao = true;
      for (std::size_t k = limites[i - 1].depois; k < limites[i].primeiro; ++k)
        so_ligacao = so_ligacao && (e_palavra(ts, k, "ou") || e_palavra(ts, k, "e") || e_palavra(ts, k, ","));
      if (so_ligacao) classes = kCritico;
    }
    if (limites[i].unidade) l.unidade = limites[i].unidade;
    limites[i].rotulo = std::move(rotulos[i]);
    l.categorias.push_back({std::move(limites[i]), pelo_analito(*classes, chave)});
  }
  // The letters of a sex: "H: …; M: …" is men and women, "M: …; F: …" men
  // and women; "M" alone tells nothing.
  std::uint32_t letras = 0;
  for (const auto& c : l.categorias) letras |= c.classes & (kLetraH | kLetraM | kLetraF);
  if (letras) {
    if ((letras & kLetraH) && (letras & kLetraF)) return std::nullopt;
    if ((letras & kLetraM) && !(letras & (kLetraH | kLetraF))) return std::nullopt;
    for (auto& c : l.categorias) {
      if (c.classes & kLetraH) c.classes |= kHomem;
      if (c.classes & kLetraF) c.classes |= kMulher;
      if (c.classes & kLetraM) c.classes |= (letras & kLetraH) ? kMulher : kHomem;
      c.classes &= static_cast<std::uint32_t>(~(kLetraH | kLetraM | kLetraF));
    }
  }
  return l;
}

// --- Numbers of the limits ------------------------------------------------------------------

// The separator that some number of the text shows to be its decimal point:
// the later of two, a comma alone (always decimal), or points that cannot
// group thousands ('0.465', '12.5'). None when no number tells, or when the
// numbers disagree.
std::optional<char> separador_decimal(const std::vector<Token>& ts, bool& conflito) {
  std::optional<char> achado;
  conflito = false;
  for (const Token& t : ts) {
    if (t.tipo != Tipo::numero || t.condicao) continue;
    const std::size_t ultimo = t.texto.find_last_of(",.");
    if (ultimo == std::string::npos) continue;
    const bool pontos = std::count(t.texto.begin(), t.texto.end(), '.') > 1;
    if (t.texto[ultimo] == ',' || !pontos_agrupam_milhar(t.texto)) {
      if (achado && *achado != t.texto[ultimo]) conflito = true;
      achado = t.texto[ultimo];
    } else if (pontos) {
      // "1.000.000": points that only group.
      if (achado == '.') conflito = true;
      if (!achado) achado = ',';
    }
  }
  return achado;
}

bool tem_ponto(const std::vector<Token>& ts) {
  return std::ranges::any_of(ts, [](const Token& t) {
    return t.tipo == Tipo::numero && !t.condicao && t.texto.find('.') != std::string::npos;
  });
}

// A bound as a number line end: none is open to infinity.
struct Ponta {
  double v = 0;
  bool estrita = false;
  double passo = 0;  // the last printed decimal's worth: 1 for "59", 0,1 for "5,9"
};
struct Intervalo {
  std::optional<Ponta> de, ate;
};

// Whether `a` starts no earlier than `b` does (a lower end).
bool comeca_depois(const std::optional<Ponta>& a, const std::optional<Ponta>& b) {
  if (!b) return true;
  if (!a) return false;
  if (a->v != b->v) return a->v > b->v;
  return a->estrita || !b->estrita;
}
// Whether `a` ends no later than `b` does (an upper end).
bool termina_antes(const std::optional<Ponta>& a, const std::optional<Ponta>& b) {
  if (!b) return true;
  if (!a) return false;
  if (a->v != b->v) return a->v < b->v;
  return a->estrita || !b->estrita;
}
bool contido(const Intervalo& a, const Intervalo& b) { return comeca_depois(a.de, b.de) && termina_antes(a.ate, b.ate); }
bool se_tocam(const Intervalo& a, const Intervalo& b) {
  // Some value lies in both, or they meet at a value one of them holds.
  const auto fim_antes_do_inicio = [](const std::optional<Ponta>& fim, const std::optional<Ponta>& inicio) {
    if (!fim || !inicio) return false;
    if (fim->v != inicio->v) return fim->v < inicio->v;
    return fim->estrita || inicio->estrita;
  };
  return !fim_antes_do_inicio(a.ate, b.de) && !fim_antes_do_inicio(b.ate, a.de);
}

// One category's range, its limits read with `decimal` and brought into the
// result's unit by `converter`.
// What the last decimal a number is printed with is worth: 1 for "59" and
// "4.000" (points grouping thousands), 0,1 for "5,9".
double passo_impresso(std::string_view texto, std::optional<char> decimal) {
  std::size_t marca = std::string_view::npos;
  if (decimal) {
    marca = texto.rfind(*decimal);
  } else if (const std::size_t virgula = texto.rfind(','); virgula != std::string_view::npos) {
    marca = virgula;
  } else if (!pontos_agrupam_milhar(texto)) {
    marca = texto.rfind('.');
  }
  if (marca == std::string_view::npos) return 1;
  return std::pow(10.0, -static_cast<double>(texto.size() - marca - 1));
}

template <class Converter>
std::optional<Intervalo> intervalo_da_categoria(const Leitura& l, const Categoria& c, std::optional<char> decimal,
                                                const Converter& converter) {
  Intervalo r;
  const auto ponta = [&](const Limite& lim) -> std::optional<Ponta> {
    const Token& t = l.tokens[lim.token];
    auto v = ler_numero_escrito(t.texto, decimal);
    if (!v) return std::nullopt;
    const double lido = t.negativo ? -*v : *v;
    const auto convertido = converter(lido);
    if (!convertido || !std::isfinite(*convertido)) return std::nullopt;
    const auto adiante = converter(lido + passo_impresso(t.texto, decimal));
    return Ponta{*convertido, lim.estrito, adiante ? std::fabs(*adiante - *convertido) : 0};
  };
  if (c.baixo) {
    r.de = ponta(*c.baixo);
    if (!r.de) return std::nullopt;
  }
  if (c.alto) {
    r.ate = ponta(*c.alto);
    if (!r.ate) return std::nullopt;
  }
  if (r.de && r.ate && r.ate->v < r.de->v) return std::nullopt;
  return r;
}

// The healthy categories joined into one range (none when they leave a gap).
std::optional<Intervalo> juntar(std::vector<Intervalo> faixas) {
  if (faixas.empty()) return std::nullopt;
  // By their lower ends: open to minus infinity first, then by value, a
  // closed end before an open one.
  std::sort(faixas.begin(), faixas.end(), [](const Intervalo& a, const Intervalo& b) {
    if (!a.de || !b.de) return !a.de && b.de;
    if (a.de->v != b.de->v) return a.de->v < b.de->v;
    return !a.de->estrita && b.de->estrita;
  });
  Intervalo r = faixas.front();
  for (std::size_t k = 1; k < faixas.size(); ++k) {
    const Intervalo& f = faixas[k];
    // "< 100" and "100 a 129" meet at 100 and make one; "< 100" and "> 100"
    // leave 100 out of both. "40 a 59" and "≥ 60" meet too: nothing is
    // printed between them.
    const bool contiguos = r.ate && f.de && !r.ate->estrita && !f.de->estrita &&
                           f.de->v - r.ate->v <= std::max(r.ate->passo, f.de->passo) * (1 + 1e-9);
    if (r.ate && f.de && !contiguos &&
        (f.de->v > r.ate->v || (f.de->v == r.ate->v && f.de->estrita && r.ate->estrita)))
      return std::nullopt;
    if (!termina_antes(f.ate, r.ate)) r.ate = f.ate;
  }
  return r;
}

enum class PosicaoNaFaixa : std::uint8_t { abaixo, dentro, acima };

std::string_view nome_da_posicao(PosicaoNaFaixa p) {
  switch (p) {
    case PosicaoNaFaixa::abaixo:
      return "below";
    case PosicaoNaFaixa::acima:
      return "above";
    case PosicaoNaFaixa::dentro:
      break;
  }
  return "within";
}

// Where every value the result allows lies against the healthy range and
// the other categories named; none when they do not all lie on one side.
std::optional<PosicaoNaFaixa> posicao(const Intervalo& valor, const Intervalo& saudavel, const std::vector<Intervalo>& fora) {
  // Outside the healthy range, between it and a category the laboratory
  // names as undesirable but in none ("Desejável: < 150; Alto: ≥ 200" of a
  // 160): what the laboratory left out, not rated.
  // (A value beyond every category of its side is outside all the same.)
  const auto entre_categorias = [&](PosicaoNaFaixa lado) {
    if (std::ranges::any_of(fora, [&](const Intervalo& c) { return contido(valor, c); })) return false;
    return std::ranges::any_of(fora, [&](const Intervalo& c) {
      if (se_tocam(c, valor)) return false;
      return lado == PosicaoNaFaixa::acima ? c.de && valor.ate && comeca_depois(c.de, valor.ate)
                                           : c.ate && valor.de && termina_antes(c.ate, valor.de);
    });
  };
  if (saudavel.de) {
    const Intervalo abaixo{std::nullopt, Ponta{saudavel.de->v, !saudavel.de->estrita}};
    if (contido(valor, abaixo))
      return entre_categorias(PosicaoNaFaixa::abaixo) ? std::nullopt : std::optional(PosicaoNaFaixa::abaixo);
  }
  if (saudavel.ate) {
    const Intervalo acima{Ponta{saudavel.ate->v, !saudavel.ate->estrita}, std::nullopt};
    if (contido(valor, acima))
      return entre_categorias(PosicaoNaFaixa::acima) ? std::nullopt : std::optional(PosicaoNaFaixa::acima);
  }
  if (!contido(valor, saudavel)) return std::nullopt;
  // A value the laboratory places in another category is outside the
  // healthy one, on that category's side.
  for (const Intervalo& c : fora) {
    if (!se_tocam(valor, c)) continue;
    if (!contido(valor, c)) return std::nullopt;
    // Above: it starts past the healthy range's start and runs on at least
    // as far; below, the other way round.
    const bool acima = c.de && (!saudavel.de || c.de->v > saudavel.de->v) &&
                       (!c.ate || !saudavel.ate || c.ate->v > saudavel.ate->v);
    const bool abaixo = c.ate && (!saudavel.ate || c.ate->v < saudavel.ate->v) &&
                        (!c.de || !saudavel.de || c.de->v < saudavel.de->v);
    if (acima == abaixo) return std::nullopt;
    return acima ? PosicaoNaFaixa::acima : PosicaoNaFaixa::abaixo;
  }
  return PosicaoNaFaixa::dentro;
}

bool por_sexo(const Leitura& l) {
  return std::ranges::any_of(l.categorias, [](const CategoriaLida& c) { return (c.classes & (kHomem | kMulher)) != 0; });
}

// The categories that apply to the patient, by sex and condition; none when
// they cannot be chosen.
std::optional<std::vector<const CategoriaLida*>> categorias_do_paciente(const Leitura& l, std::optional<Sex> sexo) {
  bool por_sexo = false;
  for (const auto& c : l.categorias) por_sexo = por_sexo || (c.classes & (kHomem | kMulher));
  std::vector<const CategoriaLida*> r;
  std::uint32_t sexo_anterior = 0;
  // Adults' categories, by that name or by sex: a child's beside them is
  // no patient's of this clinic.
  bool de_adultos = false;
  for (const auto& c : l.categorias)
    de_adultos = de_adultos || (c.classes & kAdulto) || ((c.classes & (kHomem | kMulher)) && !(c.classes & kInfantil));
  for (const auto& c : l.categorias) {
    if (c.classes & kRisco) return std::nullopt;
    // Critical limits printed for no sex are everyone's.
    if ((c.classes & kCritico) && !(c.classes & (kHomem | kMulher))) {
      r.push_back(&c);
      continue;
    }
    // Children's ranges beside the adults' are not this clinic's patients'.
    if (c.classes & kInfantil) {
      if (de_adultos && !(c.classes & kAdulto)) continue;
      return std::nullopt;
    }
    std::uint32_t s = c.classes & (kHomem | kMulher);
    // "Mulheres - fase folicular: …; fase lútea: …": the phases that follow
    // are hers.
    if (!s && por_sexo) {
      if (!(c.classes & kCondicao) || !sexo_anterior) return std::nullopt;
      s = sexo_anterior;
    }
    if (s) sexo_anterior = s;
    if (por_sexo && s != (kHomem | kMulher)) {
      if (!sexo) return std::nullopt;
      if (!(s & (*sexo == Sex::female ? kMulher : kHomem))) continue;
    }
    r.push_back(&c);
  }
  if (std::ranges::all_of(r, [](const CategoriaLida* c) { return (c->classes & kCritico) != 0; }))
    return std::nullopt;
  for (const auto* c : r)
    if (c->classes & (kCondicao | kSemLado)) return std::nullopt;
  return r;
}

// The healthy range and the other categories of a set of categories, in
// the result's unit.
struct Faixas {
  Intervalo saudavel;
  std::vector<Intervalo> fora;
  std::vector<Intervalo> criticos;  // the laboratory's critical limits, each open on one side
  UnidadeDaReferencia unidade;      // the unit its limits were taken in
  bool incerto = false;             // a value in its healthy range is not rated
};

// Every limit of the categories, in the result's unit.
std::vector<double> limites_das_faixas(const Faixas& f) {
  std::vector<double> r;
  const auto juntar_pontas = [&](const Intervalo& i) {
    if (i.de) r.push_back(i.de->v);
    if (i.ate) r.push_back(i.ate->v);
  };
  juntar_pontas(f.saudavel);
  for (const auto& i : f.fora) juntar_pontas(i);
  for (const auto& i : f.criticos) juntar_pontas(i);
  return r;
}

bool mesmas_pontas(const std::optional<Ponta>& a, const std::optional<Ponta>& b) {
  return a.has_value() == b.has_value() && (!a || (a->v == b->v && a->estrita == b->estrita));
}
bool mesmo_intervalo(const Intervalo& a, const Intervalo& b) { return mesmas_pontas(a.de, b.de) && mesmas_pontas(a.ate, b.ate); }
bool mesmas_faixas(const Faixas& a, const Faixas& b) {
  const auto mesmos = [](const std::vector<Intervalo>& x, const std::vector<Intervalo>& y) {
    return std::ranges::equal(x, y, mesmo_intervalo);
  };
  return mesmo_intervalo(a.saudavel, b.saudavel) && mesmos(a.fora, b.fora) && mesmos(a.criticos, b.criticos);
}

template <class Converter>
std::optional<Faixas> faixas_de(const Leitura& l, const std::vector<const CategoriaLida*>& cs, std::optional<char> decimal,
                                const Converter& converter) {
  std::vector<Intervalo> saudaveis, sem_rotulo;
  Faixas f;
  bool so_altos_desejaveis = true;
  for (const auto* c : cs) {
    if (c->classes & kDeGrupo) continue;
    const auto i = intervalo_da_categoria(l, c->c, decimal, converter);
    if (!i) return std::nullopt;
    if (c->classes & kCritico) {
      // "Valor crítico: < 7,0": one side, never a range.
      if (i->de.has_value() == i->ate.has_value()) return std::nullopt;
      f.criticos.push_back(*i);
    } else if (c->classes & kAlterado) {
      if (c->classes & kSaudavel) return std::nullopt;
      f.fora.push_back(*i);
    } else if (c->classes & kSaudavel) {
      saudaveis.push_back(*i);
      f.incerto = f.incerto || (c->classes & kIncerto);
      so_altos_desejaveis = so_altos_desejaveis && (c->classes & kAltoDesejavel);
    } else {
      sem_rotulo.push_back(*i);
    }
  }
  // Unlabelled ranges are the reference itself, and all must agree; beside
  // a healthy category they are one more of it.
  if (saudaveis.empty() && sem_rotulo.size() > 1) {
    for (const auto& i : sem_rotulo)
      if (!contido(i, sem_rotulo.front()) || !contido(sem_rotulo.front(), i)) return std::nullopt;
    sem_rotulo.resize(1);
  }
  // Only undesirable categories, below and above ("Baixo: < 15; Alto: >
  // 150"): the healthy range is what lies between them.
  if (saudaveis.empty() && sem_rotulo.empty() && !f.fora.empty()) {
    std::optional<Ponta> topo, base;
    for (const Intervalo& i : f.fora) {
      if (i.de.has_value() == i.ate.has_value()) return std::nullopt;
      if (i.ate && (!topo || !termina_antes(i.ate, topo))) topo = i.ate;
      if (i.de && (!base || comeca_depois(base, i.de))) base = i.de;
    }
    if (!topo || !base || topo->v > base->v) return std::nullopt;
    saudaveis.push_back({Ponta{topo->v, !topo->estrita, topo->passo}, Ponta{base->v, !base->estrita, base->passo}});
  }
  const bool de_alto_desejavel = !saudaveis.empty() && so_altos_desejaveis && sem_rotulo.empty();
  saudaveis.insert(saudaveis.end(), sem_rotulo.begin(), sem_rotulo.end());
  auto s = juntar(saudaveis);
  if (!s) return std::nullopt;
  // A desirable high beside an undesirable low ("Baixo: < 40; Alto: ≥ 60"
  // of HDL): whatever is not low is healthy.
  if (de_alto_desejavel && s->de) {
    std::optional<Ponta> topo;
    for (const Intervalo& i : f.fora)
      if (i.ate && i.ate->v <= s->de->v && (!topo || !termina_antes(i.ate, topo))) topo = i.ate;
    if (topo) s->de = Ponta{topo->v, !topo->estrita, topo->passo};
  }
  f.saudavel = *s;
  // A critical limit lies beyond the healthy range, on its own side.
  for (const Intervalo& c : f.criticos)
    if (c.ate ? !(f.saudavel.de && c.ate->v <= f.saudavel.de->v) : !(f.saudavel.ate && c.de->v >= f.saudavel.ate->v))
      return std::nullopt;
  return f;
}

// Where a result lies, and whether past one of the laboratory's critical
// limits (the strongest "outside" there is).
struct Avaliacao {
  PosicaoNaFaixa posicao = PosicaoNaFaixa::dentro;
  bool critico = false;
  bool operator==(const Avaliacao&) const = default;
};

std::optional<Avaliacao> avaliacao(const Intervalo& valor, const Faixas& f) {
  const auto p = posicao(valor, f.saudavel, f.fora);
  if (!p || (*p == PosicaoNaFaixa::dentro && f.incerto)) return std::nullopt;
  Avaliacao a{*p, false};
  // Critical only when every value the result allows lies past the limit.
  for (const Intervalo& c : f.criticos)
    if (contido(valor, c)) {
      if (*p != (c.ate ? PosicaoNaFaixa::abaixo : PosicaoNaFaixa::acima)) return std::nullopt;
      a.critico = true;
    }
  return a;
}

// The result as an interval: a value, or what its bound's mark allows.
Intervalo intervalo_do_valor(double v, std::optional<std::string_view> q) {
  if (!q) return {Ponta{v, false}, Ponta{v, false}};
  if (*q == "<") return {std::nullopt, Ponta{v, true}};
  if (*q == kMenorOuIgual) return {std::nullopt, Ponta{v, false}};
  if (*q == ">") return {Ponta{v, true}, std::nullopt};
  return {Ponta{v, false}, std::nullopt};
}

// Whether the reading of a range is the one its result's size allows: the
// two readings of a point differ a thousandfold, and the value lies within
// about thirty times of the right one.
bool cabe_no_valor(const Intervalo& i, double valor, double vezes) {
  double m = 0;
  if (i.de && i.ate)
    m = std::max(std::fabs(i.de->v), std::fabs(i.ate->v));
  else
    m = std::fabs(i.de ? i.de->v : i.ate->v);
  if (m == 0 || valor == 0) return true;
  const double razao = std::fabs(valor) / m;
  return razao < vezes && razao > 1 / vezes;
}

// The marks a reading's points may be read with: the one some number shows
// to be decimal, else (a point no number settles) grouping thousands, as
// laboratories mostly print them, and a decimal one; none when the numbers
// disagree.
std::optional<std::vector<std::optional<char>>> leituras_do_ponto(const std::vector<Token>& ts) {
  bool conflito = false;
  const std::optional<char> mostrado = separador_decimal(ts, conflito);
  if (conflito) return std::nullopt;
  if (!mostrado && tem_ponto(ts)) return std::vector<std::optional<char>>{std::nullopt, '.'};
  return std::vector<std::optional<char>>{mostrado};
}

// The healthy range of a reading for the patient, among the categories
// given, in the result's unit, with the other categories it names: one for
// each way the reading may be taken (its points, the unit of limits printed
// with none), those the result's size rules out left out. Empty when the
// reading gives none.
//
// The unit is the laboratory units' to say (unidades_da_referencia):
// printed, the one printed, where it reaches the result's; not printed, the
// analyte's units where its limits are possible. A result whose unit the
// caller does not know rates only against a reference that names none.
std::vector<Faixas> faixas_da_leitura(const Leitura& l, const std::vector<const CategoriaLida*>& cs,
                                      std::optional<std::string_view> unidade, std::optional<double> valor,
                                      std::string_view chave, std::optional<std::string_view> impresso_em) {
  const GrandezaDeSangue grandeza = grandeza_da_metrica(chave);
  const bool contagem = unidade && unidade_de_contagem(*unidade);
  // Where a point could group thousands or be decimal, the result's size
  // tells which.
  const auto leituras = leituras_do_ponto(l.tokens);
  if (!leituras) return {};

  std::vector<Faixas> possiveis;
  for (const auto decimal : *leituras) {
    const auto como_impressas = faixas_de(l, cs, decimal, [](double b) -> std::optional<double> { return b; });
    if (!como_impressas) continue;
    std::vector<UnidadeDaReferencia> unidades;
    if (!unidade) {
      if (l.unidade) continue;
      unidades.push_back({});
    } else {
      const auto impressa = l.unidade ? std::optional<std::string_view>(*l.unidade) : std::nullopt;
      unidades = unidades_da_referencia(grandeza, limites_das_faixas(*como_impressas), impressa, *unidade, impresso_em);
    }
    for (const UnidadeDaReferencia& u : unidades) {
      const auto converter = [&](double b) -> std::optional<double> {
        return b * u.para_o_resultado.fator + u.para_o_resultado.deslocamento;
      };
      auto f = faixas_de(l, cs, decimal, converter);
      if (!f) continue;
      f->unidade = u;
      if (std::ranges::none_of(possiveis, [&](const Faixas& p) { return mesmas_faixas(p, *f); }))
        possiveis.push_back(std::move(*f));
    }
  }
  // Where several readings give a range, those the result's size allows.
  if (possiveis.size() > 1 && valor)
    std::erase_if(possiveis, [&](const Faixas& f) { return !cabe_no_valor(f.saudavel, *valor, 30); });
  // A count the catalogue does not know, its reference printing no unit:
  // its numbers must be of the result's scale (a count of 6500 beside
  // "4,0 a 11,0" is not).
  if (contagem && !grandeza.contagem && !l.unidade && valor)
    std::erase_if(possiveis, [&](const Faixas& f) { return !cabe_no_valor(f.saudavel, *valor, 100); });
  return possiveis;
}

// The categories of the patient without those of one condition.
std::vector<const CategoriaLida*> sem_a_condicao(const std::vector<const CategoriaLida*>& cs, std::uint32_t condicao) {
  std::vector<const CategoriaLida*> r;
  for (const auto* c : cs)
    if (!(c->classes & condicao)) r.push_back(c);
  return r;
}

bool dos_dois_jejuns(const std::vector<const CategoriaLida*>& cs) {
  std::uint32_t jejuns = 0;
  for (const auto* c : cs) jejuns |= c->classes & (kJejum | kSemJejum);
  return jejuns == (kJejum | kSemJejum);
}

// A reading of a reference, and the unit the value beside it came in where
// the program converted it.
struct Referencia {
  Leitura l;
  std::optional<std::string> impresso_em;
  bool do_laudo = false;  // the laboratory's own text: taken only where it reads one way
};

// The readings a result is rated against, in the order they are tried: the
// laboratory's own text where the program converted it (the limits as
// printed, not rounded), then the text as it stands.
std::vector<Referencia> leituras_para(std::string_view referencia, std::optional<std::string_view> unidade,
                                      std::string_view chave) {
  const NotaDaReferencia nota = nota_da_referencia(referencia);
  std::vector<Referencia> r;
  const std::optional<std::string> impresso_em =
      nota.impresso_em ? std::optional<std::string>(*nota.impresso_em) : std::nullopt;
  if (nota.do_laudo && unidade)
    if (auto l = ler_referencia(*nota.do_laudo, unidade, chave)) r.push_back({std::move(*l), std::nullopt, true});
  if (auto l = ler_referencia(nota.impresso, unidade, chave)) r.push_back({std::move(*l), impresso_em});
  return r;
}

// The ranges of the first reading that gives any, for these categories.
template <class Categorias>
std::vector<Faixas> faixas_para(const std::vector<Referencia>& rs, const Categorias& categorias,
                                std::optional<std::string_view> unidade, std::optional<double> valor,
                                std::string_view chave) {
  for (const Referencia& r : rs) {
    const auto cs = categorias(r.l);
    if (!cs) continue;
    const auto impresso_em = r.impresso_em ? std::optional<std::string_view>(*r.impresso_em) : std::nullopt;
    auto fs = faixas_da_leitura(r.l, *cs, unidade, valor, chave, impresso_em);
    // The program's own conversion stands where the laboratory's text,
    // printed with no unit, could be read in more ways than it was.
    if (r.do_laudo && fs.size() > 1) continue;
    if (!fs.empty()) return fs;
  }
  return {};
}

}  // namespace

std::optional<AvaliacaoDoResultado> avaliar_com_criticos(const ResultadoParaAvaliar& r, std::string_view referencia,
                                                         std::optional<Sex> sexo) {
  if (!std::isfinite(r.valor)) return std::nullopt;
  if (r.qualificador && *r.qualificador != "<" && *r.qualificador != ">" && *r.qualificador != kMenorOuIgual &&
      *r.qualificador != kMaiorOuIgual)
    return std::nullopt;
  const bool titulo = r.unidade && *r.unidade == kUnidadeDoTitulo;
  const std::vector<Referencia> rs = leituras_para(referencia, r.unidade, r.chave);
  if (rs.empty()) return std::nullopt;
  const Leitura& primeira = rs.front().l;
  // A titre the laboratory printed at all is a reactive one.
  if (primeira.so_negativo) {
    if (!titulo || r.qualificador) return std::nullopt;
    return AvaliacaoDoResultado{"above", false};
  }
  for (const auto& c : primeira.categorias)
    if (c.c.titulo != titulo) return std::nullopt;
  const Intervalo valor = intervalo_do_valor(r.valor, r.qualificador);
  const auto para_o_sexo = [&](std::optional<Sex> s) -> std::optional<Avaliacao> {
    // Fasting and non-fasting limits are each a rating of their own, and so
    // is every way the reference may be read: one only where all agree.
    std::optional<Avaliacao> comum;
    for (const bool em_jejum : {true, false}) {
      bool dois = false;
      const auto categorias = [&](const Leitura& l) -> std::optional<std::vector<const CategoriaLida*>> {
        auto cs = categorias_do_paciente(l, s);
        if (!cs) return cs;
        dois = dos_dois_jejuns(*cs);
        if (dois) cs = sem_a_condicao(*cs, em_jejum ? kSemJejum : kJejum);
        return cs;
      };
      const auto fs = faixas_para(rs, categorias, r.unidade, r.valor, r.chave);
      if (fs.empty()) return std::nullopt;
      for (const Faixas& f : fs) {
        const auto a = avaliacao(valor, f);
        if (!a || (comum && *comum != *a)) return std::nullopt;
        comum = a;
      }
      if (!dois) break;
    }
    return comum;
  };
  auto a = para_o_sexo(sexo);
  // The sex not known: a value on the same side of every sex's range
  // (below both, within both, above both) is rated all the same.
  if (!a && !sexo && por_sexo(primeira)) {
    const auto dela = para_o_sexo(Sex::female), dele = para_o_sexo(Sex::male);
    if (dela && dele && dela->posicao == dele->posicao) a = Avaliacao{dela->posicao, dela->critico && dele->critico};
  }
  if (!a) return std::nullopt;
  return AvaliacaoDoResultado{nome_da_posicao(a->posicao), a->critico};
}

std::optional<std::string_view> avaliar_resultado(const ResultadoParaAvaliar& r, std::string_view referencia,
                                                  std::optional<Sex> sexo) {
  const auto a = avaliar_com_criticos(r, referencia, sexo);
  if (!a) return std::nullopt;
  return a->posicao;
}

std::optional<std::string_view> nome_da_avaliacao(const std::optional<AvaliacaoDoResultado>& a) {
  if (!a) return std::nullopt;
  if (a->critico) return a->posicao == "below" ? "critical_below" : "critical_above";
  return a->posicao;
}

std::optional<ReferenceRange> faixa_para_o_resultado(std::string_view referencia, std::optional<std::string_view> unidade,
                                                     std::optional<Sex> sexo, std::optional<double> valor,
                                                     std::string_view chave) {
  const bool titulo = unidade && *unidade == kUnidadeDoTitulo;
  const std::vector<Referencia> rs = leituras_para(referencia, unidade, chave);
  if (rs.empty() || rs.front().l.so_negativo) return std::nullopt;
  for (const auto& c : rs.front().l.categorias)
    if (c.c.titulo != titulo) return std::nullopt;
  // Two conditions give two ranges: no one band.
  bool dois = false;
  const auto categorias = [&](const Leitura& l) -> std::optional<std::vector<const CategoriaLida*>> {
    auto cs = categorias_do_paciente(l, sexo);
    if (cs && dos_dois_jejuns(*cs)) dois = true;
    return cs;
  };
  const auto fs = faixas_para(rs, categorias, unidade, valor, chave);
  if (dois || fs.size() != 1) return std::nullopt;
  const Faixas& f = fs.front();
  ReferenceRange r;
  if (f.saudavel.de) {
    r.low = f.saudavel.de->v;
    r.lowStrict = f.saudavel.de->estrita;
  }
  if (f.saudavel.ate) {
    r.high = f.saudavel.ate->v;
    r.highStrict = f.saudavel.ate->estrita;
  }
  if (!r.low && !r.high) return std::nullopt;
  return r;
}

std::vector<UnidadeDaReferencia> unidades_da_referencia_do_texto(std::string_view referencia,
                                                                 std::string_view unidade, std::string_view chave,
                                                                 std::optional<double> valor,
                                                                 std::optional<std::string_view> impresso_em) {
  const auto l = ler_referencia(referencia, unidade, chave);
  if (!l || l->so_negativo) return {};
  // The unit is the text's, whoever the patient: the first sex it can be
  // read for tells it.
  for (const std::optional<Sex> sexo : {std::optional<Sex>(), std::optional<Sex>(Sex::female), std::optional<Sex>(Sex::male)}) {
    auto cs = categorias_do_paciente(*l, sexo);
    if (!cs) continue;
    if (dos_dois_jejuns(*cs)) cs = sem_a_condicao(*cs, kSemJejum);
    const auto fs = faixas_da_leitura(*l, *cs, unidade, valor, chave, impresso_em);
    if (fs.empty()) continue;
    std::vector<UnidadeDaReferencia> r;
    for (const Faixas& f : fs)
      if (std::ranges::none_of(r, [&](const UnidadeDaReferencia& u) { return u.para_o_resultado == f.unidade.para_o_resultado; }))
        r.push_back(f.unidade);
    return r;
  }
  return {};
}

namespace {

// Whether a reference is the reagent kind a result in words is read
// against: every part of it understood ("Não reagente", "Reagente",
// "Negativo", "Não reagente: < 1,0; Reagente: ≥ 1,0", "Imune: ≥ 10").
bool referencia_de_reagente(std::string_view referencia, std::string_view chave) {
  const std::string d = fold_text(referencia);
  static constexpr std::string_view kPalavras[] = {"reagente", "reativo", "positivo", "negativo",
                                                   "detectado", "detectavel", "imune", "protetor"};
  if (std::ranges::none_of(kPalavras, [&](std::string_view p) { return d.find(p) != std::string::npos; })) return false;
  if (ler_referencia(referencia, std::nullopt, chave)) return true;
  const std::vector<std::string> ws = palavras_ascii(d);
  if (ws.empty() || std::ranges::any_of(ws, [](const std::string& w) { return digito(w.front()); })) return false;
  const auto classes = classes_do_rotulo(ws, nomes_do_exame(chave));
  return classes && (*classes & (kReagente | kNaoReagente | kSaudavel | kAlterado));
}

}  // namespace

std::optional<std::string_view> avaliar_resultado_em_texto(std::string_view texto, std::string_view referencia,
                                                           std::string_view chave) {
  // The result's words, the numbers printed with them ("Não reagente
  // (índice 0,2)") aside.
  std::vector<std::string> ws = palavras_ascii(fold_text(texto));
  std::erase_if(ws, [](const std::string& w) { return std::ranges::all_of(w, digito); });
  const auto classes = ws.empty() ? std::nullopt : classes_do_rotulo(ws, nomes_do_exame(chave));
  // A result of another kind: crosses beside a negative reference are outside it.
  if (!classes || !(*classes & (kReagente | kNaoReagente | kSaudavel | kAlterado)))
    return texto_fora_da_referencia_negativa(texto, referencia) ? std::optional<std::string_view>("above") : std::nullopt;
  if (!referencia_de_reagente(referencia, chave)) return std::nullopt;
  const std::uint32_t reagente = *classes & (kReagente | kNaoReagente);
  const std::uint32_t imune = *classes & (kSaudavel | kAlterado);
  // One thing said, and nothing else of weight ("Reagente", "Não imune").
  if ((reagente != 0) == (imune != 0) || reagente == (kReagente | kNaoReagente) || imune == (kSaudavel | kAlterado) ||
      (*classes & ~static_cast<std::uint32_t>(kReagente | kNaoReagente | kSaudavel | kAlterado)))
    return std::nullopt;
  const auto lado = lado_saudavel_do_reagente(chave);
  if (!lado) return std::nullopt;
  // "Imune" and "Não imune" say the healthy side themselves.
  if (imune) {
    if (*lado == LadoSaudavel::nao_reagente) return std::nullopt;
    if (imune == kSaudavel) return *lado == LadoSaudavel::reagente ? std::optional<std::string_view>("within") : std::nullopt;
    return "below";
  }
  const bool reativo = reagente == kReagente;
  switch (*lado) {
    case LadoSaudavel::reagente:
      return reativo ? "within" : "below";
    case LadoSaudavel::nao_reagente:
      return reativo ? "above" : "within";
    case LadoSaudavel::so_ausencia_fora:
      return reativo ? std::nullopt : std::optional<std::string_view>("below");
  }
  return std::nullopt;
}

std::optional<ReferenceRange> parse_reference_range(std::string_view texto) {
  return faixa_para_o_resultado(texto, unidade_da_referencia(texto), std::nullopt);
}

std::optional<std::string_view> classificar_na_faixa(double valor, std::string_view referencia) {
  const auto u = unidade_da_referencia(referencia);
  return avaliar_resultado({valor, u ? std::optional<std::string_view>(*u) : std::optional<std::string_view>(""),
                            std::nullopt, {}},
                           referencia, std::nullopt);
}

std::optional<std::string> unidade_da_referencia(std::string_view texto) {
  const auto l = ler_referencia(texto, std::nullopt);
  if (!l) return std::nullopt;
  return l->unidade;
}

bool referencia_impressa_em(std::string_view texto, std::string_view unidade) {
  const auto l = ler_referencia(texto, unidade);
  return l && l->unidade && !unidade.empty() && chave_da_unidade(*l->unidade) == chave_da_unidade(unidade);
}

bool referencia_entendida(std::string_view texto) {
  return ler_referencia(texto, std::nullopt).has_value();
}

std::optional<double> ler_titulo(std::string_view texto) {
  // "Reagente 1/160", "Reagente: 1:160": the word the laboratory puts before it.
  std::string_view t = texto;
  const std::string dobrado = fold_text(t);
  for (std::string_view palavra : {"reagente", "reativo", "positivo"})
    if (dobrado.starts_with(palavra)) {
      std::size_t i = 0;
      while (i < t.size() && comeca_letra(t, i)) i += tamanho_do_caractere(t, i);
      t = t.substr(i);
      t = t.substr(pular_brancos(t, 0));
      if (t.starts_with(':')) t = t.substr(1);
      break;
    }
  t = t.substr(pular_brancos(t, 0));
  if (!t.starts_with('1')) return std::nullopt;
  std::size_t i = pular_brancos(t, 1);
  if (i >= t.size() || (t[i] != '/' && t[i] != ':')) return std::nullopt;
  i = pular_brancos(t, i + 1);
  if (i >= t.size() || !digito(t[i])) return std::nullopt;
  const std::size_t fim = fim_dos_algarismos(t, i);
  if (pular_brancos(t, fim) != t.size()) return std::nullopt;
  const auto d = ler_numero_escrito(t.substr(i, fim - i));
  if (!d || *d < 1 || *d != std::trunc(*d)) return std::nullopt;
  return d;
}

std::optional<char> ponto_da_referencia(std::string_view texto) {
  const auto l = ler_referencia(texto, std::nullopt);
  const std::vector<Token> tokens = l ? l->tokens : tokens_da_referencia(texto, std::nullopt);
  bool decimal = false, milhar = false;
  for (const Token& t : tokens) {
    if (t.tipo != Tipo::numero || t.condicao) continue;
    const bool com_virgula = t.texto.find(',') != std::string::npos;
    const bool com_ponto = t.texto.find('.') != std::string::npos;
    // A comma alone is this laboratory's decimal mark, so its point groups thousands.
    if (com_virgula && !com_ponto) milhar = true;
    if (!com_ponto) continue;
    // One point before three digits ("1.005", "4.000") tells nothing by itself.
    const bool um_ponto = std::count(t.texto.begin(), t.texto.end(), '.') == 1;
    if (com_virgula ? t.texto.rfind('.') < t.texto.rfind(',') : pontos_agrupam_milhar(t.texto)) {
      if (com_virgula || !um_ponto) milhar = true;
    } else {
      decimal = true;
    }
  }
  if (decimal == milhar) return std::nullopt;
  return decimal ? '.' : ',';
}

std::string format_range_number(double x) {
  const double absoluto = std::fabs(x);
  const int casas = absoluto >= 100 ? 0 : absoluto >= 10 ? 1 : 2;
  return numero_com_virgula(x, casas);
}

std::optional<std::string> convert_reference_text(std::string_view texto, std::string_view unidade_relatada,
                                                  double factor, double offset, std::string_view unidade_nova) {
  const std::string_view impresso = nota_da_referencia(texto).impresso;
  const auto l = ler_referencia(impresso, unidade_relatada);
  if (!l || l->so_negativo) return std::nullopt;
  bool conflito = false;
  const std::optional<char> decimal = separador_decimal(l->tokens, conflito);
  if (conflito) return std::nullopt;
  // Every limit and unit rewritten in place, everything else as printed.
  std::vector<std::size_t> a_reescrever;
  if (l->unidade_a_frente) a_reescrever.push_back(*l->unidade_a_frente);
  for (const auto& c : l->categorias)
    for (std::size_t k = c.c.primeiro; k < c.c.depois; ++k) a_reescrever.push_back(k);
  std::string saida;
  std::size_t ate_aqui = 0;
  for (const std::size_t k : a_reescrever) {
    const Token& t = l->tokens[k];
    if (t.tipo == Tipo::numero) {
      const auto v = ler_numero_escrito(t.texto, decimal);
      if (!v) return std::nullopt;
      saida += std::string(impresso.substr(ate_aqui, t.inicio - ate_aqui));
      saida += format_range_number((t.negativo ? -*v : *v) * factor + offset);
      ate_aqui = t.fim;
    } else if (t.tipo == Tipo::unidade && k == l->unidade_a_frente) {
      // In its brackets, where it was printed.
      saida += std::string(impresso.substr(ate_aqui, t.inicio - ate_aqui)) + std::string(unidade_nova);
      ate_aqui = t.fim;
    } else if (t.tipo == Tipo::unidade) {
      std::size_t de = t.inicio;
      while (de > ate_aqui && branco_em(impresso, de - 1)) --de;
      saida += std::string(impresso.substr(ate_aqui, de - ate_aqui));
      if (!unidade_nova.empty()) saida += " " + std::string(unidade_nova);
      ate_aqui = t.fim;
    }
  }
  saida += std::string(impresso.substr(ate_aqui));
  // The rewritten text must read as the printed one did, category for
  // category ("11 39 a 308" rewritten as "198 703 a 5549" would not).
  const auto relida = ler_referencia(saida, unidade_nova.empty() ? std::optional<std::string_view>() : unidade_nova);
  if (!relida || relida->categorias.size() != l->categorias.size()) return std::nullopt;
  for (std::size_t k = 0; k < l->categorias.size(); ++k)
    if (relida->categorias[k].c.baixo.has_value() != l->categorias[k].c.baixo.has_value() ||
        relida->categorias[k].c.alto.has_value() != l->categorias[k].c.alto.has_value())
      return std::nullopt;
  // The unit once: a printed range that already names one keeps its own.
  const std::string original = aparar(impresso);
  const std::string unidade = aparar(unidade_relatada);
  const bool ja_tem_unidade = l->unidade.has_value();
  return aparar(saida) + " (o laudo trazia " + original + (ja_tem_unidade || unidade.empty() ? "" : " " + unidade) + ")";
}

std::vector<std::vector<double>> limites_impressos(std::string_view referencia, std::string_view chave) {
  const auto l = ler_referencia(referencia, std::nullopt, chave);
  if (!l || l->so_negativo) return {};
  const auto leituras = leituras_do_ponto(l->tokens);
  if (!leituras) return {};
  std::vector<std::vector<double>> r;
  for (const auto decimal : *leituras) {
    std::vector<double> limites;
    bool lida = true;
    for (const auto& c : l->categorias) {
      if (c.c.titulo) return {};
      for (const auto& limite : {c.c.baixo, c.c.alto}) {
        if (!limite) continue;
        const Token& t = l->tokens[limite->token];
        const auto v = ler_numero_escrito(t.texto, decimal);
        if (!v) lida = false;
        else limites.push_back(t.negativo ? -*v : *v);
      }
    }
    if (lida && !limites.empty()) r.push_back(std::move(limites));
  }
  return r;
}

std::string nota_sem_unidade(std::string_view unidade) {
  return " " + std::string(kNotaSemUnidade) + std::string(aparar(unidade)) + ")";
}

Json para_json(const ReferenceRange& faixa) {
  Json o = Json::objeto();
  o.com("low", numero_ou_nulo(faixa.low)).com("high", numero_ou_nulo(faixa.high));
  return o;
}

}  // namespace quorlane
