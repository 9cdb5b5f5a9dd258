#include "core/imports/reference_ranges.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/imports/blood_catalogue.hpp"

namespace quorlane {

namespace {

// --- Reading a reference text ----------------------------------------------------------
//
// A reference is read as a clinician reads it: cut into the categories the
// laboratory lists (";", a new line, or ", Label:"), each category's text into
// numbers, words and signs. A number is a limit only when it is one: the
// digits of a unit ("mL/min/1,73m²", "mm/1ª hora", "x10³/µL"), of a name
// ("B12"), of an ordinal ("1º trimestre") and of a condition ("acima de 18
// anos") are none. A sign before digits is the number's own ("-2,0 a +2,0")
// unless a number stands right before it ("3,5-5,0" is a range).

constexpr std::string_view kMenos = "\u2212";
constexpr std::string_view kTravessao = "\u2013";
constexpr std::string_view kMenorOuIgual = "\u2264";
constexpr std::string_view kMaiorOuIgual = "\u2265";

enum class TipoDoToken : std::uint8_t { numero, palavra, simbolo };

struct Token {
  TipoDoToken tipo = TipoDoToken::simbolo;
  std::string texto;      // a word, a sign ("<", "≥", "-", ":"), or a number's marks
  bool negativo = false;  // a number written with its minus
  bool titulo = false;    // "1/80": the number is the 80
  bool condicao = false;  // an age or another condition, never a limit
  std::optional<double> valor;
};

bool digito(char c) { return c >= '0' && c <= '9'; }
bool letra(char c) { return c >= 'a' && c <= 'z'; }
// A byte of a character outside ASCII: inside a folded text, a letter of a
// word or of a unit ("µ", "ç" cannot be left after folding, "²").
bool fora_do_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

bool comeca_com(std::string_view t, std::size_t i, std::string_view s) {
  return t.substr(i, s.size()) == s;
}

std::size_t pular_espacos(std::string_view t, std::size_t i) {
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r')) ++i;
  return i;
}

// A unit's tail from `i`: letters, digits, marks and characters outside
// ASCII ("1,73m²", "1ª").
std::size_t fim_da_unidade(std::string_view t, std::size_t i) {
  while (i < t.size() && (digito(t[i]) || letra(t[i]) || fora_do_ascii(t[i]) || t[i] == ',' ||
                          t[i] == '.'))
    ++i;
  return i;
}

// An ordinal mark or a superscript right after digits ("1ª", "10³").
bool ordinal_ou_expoente_em(std::string_view t, std::size_t i) {
  return comeca_com(t, i, "\u00AA") || comeca_com(t, i, "\u00BA") || comeca_com(t, i, "\u00B2") ||
         comeca_com(t, i, "\u00B3") || comeca_com(t, i, "\u00B9") ||
         (t.size() >= i + 3 && t[i] == '\xE2' && t[i + 1] == '\x81');
}

Token simbolo(std::string texto) {
  Token t;
  t.texto = std::move(texto);
  return t;
}

Token palavra(std::string texto) {
  Token t;
  t.tipo = TipoDoToken::palavra;
  t.texto = std::move(texto);
  return t;
}

const Token* ultimo_nao_vazio(const std::vector<Token>& tokens) {
  return tokens.empty() ? nullptr : &tokens.back();
}

bool palavra_de_condicao(std::string_view p) {
  static constexpr std::string_view kPalavras[] = {"anos", "ano", "meses", "mes",
                                                   "dias", "dia", "semanas", "semana"};
  return std::ranges::find(kPalavras, p) != std::end(kPalavras);
}

std::vector<Token> tokens_da_referencia(std::string_view t) {
  std::vector<Token> tokens;
  int sinal = 0;  // a sign waiting for its digits: -1 for a minus, +1 for a plus
  std::size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    const bool marca_antes_do_digito =
        (c == '.' || c == ',') && i + 1 < t.size() && digito(t[i + 1]) &&
        !(i > 0 && digito(t[i - 1]));
    if (digito(c) || marca_antes_do_digito) {
      const std::size_t fim = fim_dos_algarismos(t, digito(c) ? i : i + 1);
      const std::size_t antes = i;
      i = fim;
      // A unit's digits ("/1,73m²", "/1ª hora") are the unit's.
      std::size_t k = antes;
      while (k > 0 && t[k - 1] == ' ') --k;
      if (k > 0 && t[k - 1] == '/') {
        i = fim_da_unidade(t, fim);
        sinal = 0;
        continue;
      }
      // "1ª", "1º trimestre", "10³/µL": an ordinal or a power, no limit.
      if (ordinal_ou_expoente_em(t, fim) || (t.substr(antes, fim - antes) == "10" && fim < t.size() && t[fim] == '^')) {
        if (fim < t.size() && t[fim] == '^') {
          i = fim + 1;
          while (i < t.size() && (digito(t[i]) || t[i] == '-' || t[i] == '+')) ++i;
        } else {
          i = fim_da_unidade(t, fim);
        }
        sinal = 0;
        continue;
      }
      Token n;
      n.tipo = TipoDoToken::numero;
      n.texto = std::string(t.substr(antes, fim - antes));
      n.negativo = sinal < 0;
      sinal = 0;
      // "1/80", "1:160": a titre, read as its dilution.
      if (n.texto == "1") {
        std::size_t j = pular_espacos(t, fim);
        if (j < t.size() && (t[j] == '/' || t[j] == ':')) {
          j = pular_espacos(t, j + 1);
          if (j < t.size() && digito(t[j])) {
            const std::size_t fim_do_titulo = fim_dos_algarismos(t, j);
            n.texto = std::string(t.substr(j, fim_do_titulo - j));
            n.titulo = true;
            i = fim_do_titulo;
          }
        }
      }
      tokens.push_back(std::move(n));
      continue;
    }
    if (comeca_com(t, i, kMenorOuIgual) || comeca_com(t, i, kMaiorOuIgual)) {
      tokens.push_back(simbolo(std::string(t.substr(i, 3))));
      i += 3;
      continue;
    }
    if (comeca_com(t, i, kMenos) || comeca_com(t, i, kTravessao)) {
      // Both take three bytes, and both are a minus or a dash as "-" is.
      const std::size_t depois = i + 3;
      const Token* u = ultimo_nao_vazio(tokens);
      if (depois < t.size() && digito(t[depois]) && !(u && u->tipo == TipoDoToken::numero))
        sinal = -1;
      else
        tokens.push_back(simbolo("-"));
      i = depois;
      continue;
    }
    if (letra(c) || fora_do_ascii(c)) {
      // A word: letters, then the digits of a name or unit ("b12", "mm3", "m²").
      std::size_t fim = i;
      while (fim < t.size() && (letra(t[fim]) || digito(t[fim]) || fora_do_ascii(t[fim])) &&
             !comeca_com(t, fim, kMenorOuIgual) && !comeca_com(t, fim, kMaiorOuIgual) &&
             !comeca_com(t, fim, kMenos) && !comeca_com(t, fim, kTravessao))
        ++fim;
      tokens.push_back(palavra(std::string(t.substr(i, fim - i))));
      sinal = 0;
      i = fim;
      continue;
    }
    if ((c == '-' || c == '+') && i + 1 < t.size() && digito(t[i + 1])) {
      const Token* u = ultimo_nao_vazio(tokens);
      if (!(u && u->tipo == TipoDoToken::numero)) {
        sinal = c == '-' ? -1 : 1;
        ++i;
        continue;
      }
    }
    tokens.push_back(simbolo(std::string(1, c)));
    sinal = 0;
    ++i;
  }

  // "acima de 18 anos", "de 1 a 10 anos": conditions, not limits.
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].tipo != TipoDoToken::numero) continue;
    if (k + 1 < tokens.size() && tokens[k + 1].tipo == TipoDoToken::palavra &&
        palavra_de_condicao(tokens[k + 1].texto))
      tokens[k].condicao = true;
  }
  for (std::size_t k = tokens.size(); k-- > 0;) {
    if (tokens[k].tipo != TipoDoToken::numero || tokens[k].condicao) continue;
    if (k + 2 < tokens.size() && tokens[k + 2].tipo == TipoDoToken::numero && tokens[k + 2].condicao &&
        (tokens[k + 1].texto == "a" || tokens[k + 1].texto == "-" || tokens[k + 1].texto == "e"))
      tokens[k].condicao = true;
  }
  return tokens;
}

// The separator that some number of the text shows to be its decimal point:
// the later of two, a comma alone (always decimal), or points that cannot
// group thousands ('0.465', '12.5'). None when no number tells, or when the
// numbers disagree.
std::optional<char> separador_decimal_dos_numeros(const std::vector<std::string>& numeros) {
  std::optional<char> achado;
  bool conflito = false;
  for (const std::string& t : numeros) {
    const std::size_t ultimo = t.find_last_of(",.");
    if (ultimo == std::string::npos) continue;
    if (t[ultimo] == ',' || !pontos_agrupam_milhar(t)) {
      if (achado && *achado != t[ultimo]) conflito = true;
      achado = t[ultimo];
    }
  }
  if (conflito) return std::nullopt;
  return achado;
}

// The pieces of a folded reference a laboratory prints as categories: at
// ";", "|" and line breaks, and at ", " or ". " before a label and its ":"
// ("Normal: < 5,7, Pré-diabetes: 5,7 a 6,4").
std::vector<std::string_view> categorias(std::string_view t) {
  std::vector<std::string_view> partes;
  std::size_t inicio = 0;
  const auto cortar = [&](std::size_t fim, std::size_t proximo) {
    partes.push_back(t.substr(inicio, fim - inicio));
    inicio = proximo;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == ';' || t[i] == '|' || t[i] == '\n') {
      cortar(i, i + 1);
      continue;
    }
    if ((t[i] == ',' || t[i] == '.') && i + 1 < t.size() && t[i + 1] == ' ') {
      // A label: words of letters, blanks and hyphens, then ":".
      std::size_t j = i + 1;
      while (j < t.size() && (t[j] == ' ' || t[j] == '-' || letra(t[j]) || fora_do_ascii(t[j]))) ++j;
      if (j < t.size() && t[j] == ':' && j > pular_espacos(t, i + 1)) cortar(i, i + 1);
    }
  }
  partes.push_back(t.substr(inicio));
  return partes;
}

bool marca_de_maximo(const Token& t) {
  static constexpr std::string_view kPalavras[] = {"inferior", "inferiores", "menor", "menores",
                                                   "ate",      "abaixo",     "maximo", "max"};
  if (t.tipo == TipoDoToken::simbolo) return t.texto == "<" || t.texto == kMenorOuIgual;
  return t.tipo == TipoDoToken::palavra && std::ranges::find(kPalavras, t.texto) != std::end(kPalavras);
}

bool marca_de_minimo(const Token& t) {
  static constexpr std::string_view kPalavras[] = {"superior", "superiores", "maior", "maiores",
                                                   "acima",    "minimo",     "partir"};
  if (t.tipo == TipoDoToken::simbolo) return t.texto == ">" || t.texto == kMaiorOuIgual;
  return t.tipo == TipoDoToken::palavra && std::ranges::find(kPalavras, t.texto) != std::end(kPalavras);
}

bool liga_dois_limites(const Token& t) {
  if (t.tipo == TipoDoToken::simbolo) return t.texto == "-";
  return t.tipo == TipoDoToken::palavra && (t.texto == "a" || t.texto == "e" || t.texto == "ate" || t.texto == "ao");
}

// The range of one category: two limits joined ("3,5 a 5,0", "-2 a +2",
// "entre 30 e 60") or one limit with its own marker ("< 200", "igual ou
// superior a 6,5"); none otherwise.
std::optional<ReferenceRange> faixa_da_categoria(const std::vector<Token>& tokens) {
  std::vector<std::size_t> limites;
  for (std::size_t k = 0; k < tokens.size(); ++k)
    if (tokens[k].tipo == TipoDoToken::numero && !tokens[k].condicao && tokens[k].valor)
      limites.push_back(k);
  if (limites.empty()) return std::nullopt;
  const auto valor = [&](std::size_t k) {
    return tokens[k].negativo ? -*tokens[k].valor : *tokens[k].valor;
  };
  // The words and signs since the number before (or the category's start).
  const auto marcas_antes = [&](std::size_t n, bool& maximo, bool& minimo) {
    const std::size_t de = n == 0 ? 0 : limites[n - 1] + 1;
    for (std::size_t k = de; k < limites[n]; ++k) {
      maximo = maximo || marca_de_maximo(tokens[k]);
      minimo = minimo || marca_de_minimo(tokens[k]);
    }
  };
  if (limites.size() >= 2) {
    bool ligados = false, novo_rotulo = false, marcado = false;
    for (std::size_t k = limites[0] + 1; k < limites[1]; ++k) {
      ligados = ligados || liga_dois_limites(tokens[k]);
      novo_rotulo = novo_rotulo || tokens[k].texto == ":";
      marcado = marcado || ((marca_de_maximo(tokens[k]) && tokens[k].texto != "ate") ||
                            marca_de_minimo(tokens[k]));
    }
    if (ligados && !novo_rotulo && !marcado) {
      const double a = valor(limites[0]), b = valor(limites[1]);
      if (b < a) return std::nullopt;
      return ReferenceRange{a, b};
    }
  }
  bool maximo = false, minimo = false;
  marcas_antes(0, maximo, minimo);
  // "5,0 ou menos", "30 ou mais".
  if (const std::size_t k = limites[0]; k + 2 < tokens.size() && tokens[k + 1].texto == "ou") {
    maximo = maximo || tokens[k + 2].texto == "menos";
    minimo = minimo || tokens[k + 2].texto == "mais";
  }
  if (maximo) return ReferenceRange{std::nullopt, valor(limites[0])};
  if (minimo) return ReferenceRange{valor(limites[0]), std::nullopt};
  return std::nullopt;
}

bool tem_palavra(const std::vector<Token>& tokens, std::initializer_list<std::string_view> palavras) {
  for (const Token& t : tokens)
    if (t.tipo == TipoDoToken::palavra && std::ranges::find(palavras, t.texto) != palavras.end())
      return true;
  return false;
}

bool sem_jejum(const std::vector<Token>& tokens) {
  for (std::size_t k = 0; k + 1 < tokens.size(); ++k)
    if (tokens[k].texto == "sem" && tokens[k + 1].texto == "jejum") return true;
  return false;
}

// How a category's words say it is the one that applies: 2 for the normal,
// optimal, desirable or fasting one, 1 for the adults', 0 for any other.
int preferencia_da_categoria(const std::vector<Token>& tokens) {
  if (tem_palavra(tokens, {"normal", "normais", "otimo", "otima", "desejavel", "desejaveis", "ideal",
                           "adequado", "adequada", "suficiencia", "suficiente", "referencia"}))
    return 2;
  if (tem_palavra(tokens, {"jejum"}) && !sem_jejum(tokens)) return 2;
  if (tem_palavra(tokens, {"adulto", "adultos", "adulta", "adultas"})) return 1;
  return 0;
}

// Categories that all apply ("Ótimo: < 100; Desejável: 100 a 129") as one
// range from the lowest low to the highest high; a bound any of them leaves
// open stays open.
std::optional<ReferenceRange> juntar_faixas(const std::vector<ReferenceRange>& faixas) {
  ReferenceRange r = faixas.front();
  for (const auto& f : faixas) {
    r.low = r.low && f.low ? std::optional(std::min(*r.low, *f.low)) : std::nullopt;
    r.high = r.high && f.high ? std::optional(std::max(*r.high, *f.high)) : std::nullopt;
  }
  if (!r.low && !r.high) return std::nullopt;
  return r;
}

}  // namespace

std::optional<double> ler_titulo(std::string_view texto) {
  const auto n = ler_numero_do_texto(texto);
  if (!n || n->marcas != "1" || n->potencia != 0 || n->valor != 1) return std::nullopt;
  std::size_t i = pular_espacos(texto, n->fim);
  if (i >= texto.size() || (texto[i] != '/' && texto[i] != ':')) return std::nullopt;
  i = pular_espacos(texto, i + 1);
  if (i >= texto.size() || !digito(texto[i])) return std::nullopt;
  const std::size_t fim = fim_dos_algarismos(texto, i);
  const auto d = ler_numero_escrito(texto.substr(i, fim - i));
  if (!d || *d < 1 || *d != std::trunc(*d)) return std::nullopt;
  return d;
}

std::optional<char> ponto_da_referencia(std::string_view texto) {
  std::string dobrado = fold_text(texto);
  if (const auto nota = dobrado.find("(o laudo trazia"); nota != std::string::npos) dobrado.resize(nota);
  bool decimal = false, milhar = false;
  for (std::string_view parte : categorias(dobrado))
    for (const Token& t : tokens_da_referencia(parte)) {
      if (t.tipo != TipoDoToken::numero || t.condicao || t.texto.find('.') == std::string::npos) continue;
      const bool com_virgula = t.texto.find(',') != std::string::npos;
      if (com_virgula ? t.texto.rfind('.') < t.texto.rfind(',') : pontos_agrupam_milhar(t.texto))
        milhar = true;
      else
        decimal = true;
    }
  if (decimal == milhar) return std::nullopt;
  return decimal ? '.' : ',';
}

std::optional<ReferenceRange> parse_reference_range(std::string_view texto) {
  std::string dobrado = fold_text(texto);
  // What this program wrote after a converted range is the laboratory's own
  // text, in the other unit: only the range before it counts.
  if (const auto nota = dobrado.find("(o laudo trazia"); nota != std::string::npos) dobrado.resize(nota);
  if (so_espacos(dobrado)) return std::nullopt;

  std::vector<std::vector<Token>> partes;
  std::vector<std::string> marcas;
  for (std::string_view parte : categorias(dobrado)) {
    partes.push_back(tokens_da_referencia(parte));
    for (const Token& t : partes.back())
      if (t.tipo == TipoDoToken::numero && !t.condicao) marcas.push_back(t.texto);
  }
  // Every number read with the marks the text shows ('0.465 a 4.680').
  const std::optional<char> decimal = separador_decimal_dos_numeros(marcas);
  for (auto& parte : partes)
    for (Token& t : parte)
      if (t.tipo == TipoDoToken::numero) t.valor = ler_numero_escrito(t.texto, decimal);

  struct Categoria {
    ReferenceRange faixa;
    int preferencia;
  };
  std::vector<Categoria> com_faixa;
  for (const auto& parte : partes)
    if (const auto f = faixa_da_categoria(parte)) com_faixa.push_back({*f, preferencia_da_categoria(parte)});
  if (com_faixa.empty()) return std::nullopt;
  if (com_faixa.size() == 1) return com_faixa.front().faixa;
  // Several categories: the one a clinician reads the result by, else none
  // ("Homens: …; Mulheres: …" cannot be told without the patient).
  for (const int preferencia : {2, 1}) {
    std::vector<ReferenceRange> escolhidas;
    for (const auto& c : com_faixa)
      if (c.preferencia == preferencia) escolhidas.push_back(c.faixa);
    if (!escolhidas.empty()) return juntar_faixas(escolhidas);
  }
  const auto& primeira = com_faixa.front().faixa;
  for (const auto& c : com_faixa)
    if (c.faixa.low != primeira.low || c.faixa.high != primeira.high) return std::nullopt;
  return primeira;
}

std::optional<std::string_view> classificar_na_faixa(double valor, std::string_view referencia) {
  const auto faixa = parse_reference_range(referencia);
  if (!faixa) return std::nullopt;
  if (faixa->low && valor < *faixa->low) return "below";
  if (faixa->high && valor > *faixa->high) return "above";
  return "within";
}

std::string format_range_number(double x) {
  const double absoluto = std::fabs(x);
  const int casas = absoluto >= 100 ? 0 : absoluto >= 10 ? 1 : 2;
  return numero_com_virgula(x, casas);
}

std::optional<std::string> convert_reference_text(std::string_view texto,
                                                  std::string_view unidade_relatada, double factor,
                                                  double offset) {
  const auto faixa = parse_reference_range(texto);
  if (!faixa) return std::nullopt;
  const auto converter = [&](double b) { return format_range_number(b * factor + offset); };
  std::string saida;
  if (faixa->low && faixa->high) {
    saida = converter(*faixa->low) + " a " + converter(*faixa->high);
  } else if (faixa->low) {
    saida = "acima de " + converter(*faixa->low);
  } else {
    saida = "até " + converter(*faixa->high);
  }
  // The unit once: a printed range that already names it keeps its own.
  const std::string impresso = aparar(texto);
  const std::string unidade = aparar(unidade_relatada);
  const bool ja_tem_unidade =
      !unidade.empty() && fold_text(impresso).find(fold_text(unidade)) != std::string::npos;
  return saida + " (o laudo trazia " + impresso + (ja_tem_unidade || unidade.empty() ? "" : " " + unidade) +
         ")";
}

Json para_json(const ReferenceRange& faixa) {
  Json o = Json::objeto();
  o.com("low", numero_ou_nulo(faixa.low)).com("high", numero_ou_nulo(faixa.high));
  return o;
}

}  // namespace quorlane
