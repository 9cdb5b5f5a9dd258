#include "core/common/numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <span>

namespace quorlane {

bool utilizavel(double valor) {
  return valor > 0 && std::isfinite(valor);
}
bool utilizavel(const std::optional<double>& valor) {
  return valor && utilizavel(*valor);
}

void acrescentar_numero_json(std::string& saida, double valor) {
  if (!std::isfinite(valor)) {
    saida += "null";
    return;
  }
  if (std::signbit(valor)) saida += '-';
  valor = std::fabs(valor);
  if (valor == 0.0) {
    saida += "0.0";
    return;
  }
  // Scientific form gives the shortest round-trip digits: "d[.ddd]e±XX".
  char buf[64];
  auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(fim - buf));
  const auto e_pos = sci.find('e');
  std::string digitos;
  for (char c : sci.substr(0, e_pos))
    if (c != '.') digitos += c;
  const int expoente = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());

  if (expoente >= -5 && expoente <= 15) {
    if (expoente < 0) {
      saida += "0.";
      saida.append(static_cast<std::size_t>(-expoente - 1), '0');
      saida += digitos;
    } else if (digitos.size() > static_cast<std::size_t>(expoente) + 1) {
      saida.append(digitos, 0, static_cast<std::size_t>(expoente) + 1);
      saida += '.';
      saida.append(digitos, static_cast<std::size_t>(expoente) + 1);
    } else {
      saida += digitos;
      saida.append(static_cast<std::size_t>(expoente) + 1 - digitos.size(), '0');
      saida += ".0";
    }
    return;
  }
  saida += digitos[0];
  if (digitos.size() > 1) {
    saida += '.';
    saida.append(digitos, 1);
  }
  saida += 'e';
  saida += expoente < 0 ? '-' : '+';
  saida += std::to_string(std::abs(expoente));
}

std::string numero_json(double valor) {
  std::string s;
  acrescentar_numero_json(s, valor);
  return s;
}

std::string numero_decimal_curto(double valor) {
  if (!std::isfinite(valor)) return {};
  if (valor == 0.0) return "0";  // no "-0"
  char buf[400];
  auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed);
  return std::string(buf, ec == std::errc() ? fim : buf);
}

std::string numero_com_ponto(double valor, int casas) {
  char buf[400];
  auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed, casas);
  return std::string(buf, ec == std::errc() ? fim : buf);
}

std::string numero_com_virgula(double valor, int casas) {
  std::string s = numero_com_ponto(valor, casas);
  for (char& c : s)
    if (c == '.') c = ',';
  // A stored -0, or a fall too small to show, is no negative number.
  if (std::isfinite(valor) && s.starts_with('-') && s.find_first_of("123456789") == std::string::npos) s.erase(0, 1);
  return s;
}

namespace {

// Whether the marks `marca` of a number group thousands by the rule of the
// header: a whole part of one to three digits other than a lone 0, then
// groups of exactly three.
bool marcas_agrupam_milhar(std::string_view texto, char marca) {
  std::size_t i = texto.find(marca);
  if (i == std::string_view::npos) return false;
  std::string_view inteira = texto.substr(0, i);
  if (!inteira.empty() && inteira.front() == '-') inteira.remove_prefix(1);
  if (inteira.empty() || inteira.size() > 3 || inteira == "0") return false;
  while (i != std::string_view::npos) {
    const std::size_t proximo = texto.find(marca, i + 1);
    const std::size_t fim = proximo == std::string_view::npos ? texto.size() : proximo;
    if (fim - i - 1 != 3) return false;
    i = proximo;
  }
  return true;
}

// "-", digits and at most one ".", nothing else; none otherwise.
std::optional<double> ler_decimal(std::string_view s) {
  double v = 0;
  const auto [fim, erro] =
      std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (erro != std::errc{} || fim != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<double> ler_numero_escrito(std::string_view texto, std::optional<char> decimal) {
  std::string s(texto);
  const std::size_t virgula = s.rfind(',');
  const std::size_t ponto = s.rfind('.');
  if (virgula != std::string::npos && ponto != std::string::npos) {
    // The later separator is the decimal point.
    const char milhar = virgula < ponto ? ',' : '.';
    std::erase(s, milhar);
    std::replace(s.begin(), s.end(), ',', '.');
    return ler_decimal(s);
  }
  // A comma alone is always the decimal mark: a Brazilian report never
  // groups with it ("1,300" is 1.3, "2,350" is 2.35). Two or more can only
  // group thousands, as an English report writes them ("4,500,000").
  if (virgula != std::string::npos) {
    if (s.find(',') != virgula) {
      if (!marcas_agrupam_milhar(s, ',')) return std::nullopt;
      std::erase(s, ',');
      return ler_decimal(s);
    }
    std::replace(s.begin(), s.end(), ',', '.');
    return ler_decimal(s);
  }
  if (ponto == std::string::npos) return ler_decimal(s);
  if (decimal != '.' && pontos_agrupam_milhar(s)) std::erase(s, '.');
  return ler_decimal(s);
}

namespace {

bool digito(char c) { return c >= '0' && c <= '9'; }
bool letra_ascii(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr std::string_view kMenos = "\u2212";
constexpr std::string_view kTravessao = "\u2013";
constexpr std::string_view kVezes = "\u00D7";
constexpr std::string_view kPontoDoMeio = "\u00B7";

// The sign written right before position `i`: how many bytes it takes and
// whether it is a minus; none when there is none.
std::optional<std::pair<std::size_t, bool>> sinal_antes(std::string_view t, std::size_t i) {
  if (i >= 1 && (t[i - 1] == '-' || t[i - 1] == '+')) return std::pair{std::size_t{1}, t[i - 1] == '-'};
  for (std::string_view s : {kMenos, kTravessao})
    if (i >= s.size() && t.substr(i - s.size(), s.size()) == s) return std::pair{s.size(), true};
  return std::nullopt;
}

// A superscript digit at `i` ("⁰" to "⁹"): its value and its length.
std::optional<std::pair<int, std::size_t>> sobrescrito(std::string_view t, std::size_t i) {
  if (t.substr(i, 2) == "\u00B9") return std::pair{1, std::size_t{2}};
  if (t.substr(i, 2) == "\u00B2") return std::pair{2, std::size_t{2}};
  if (t.substr(i, 2) == "\u00B3") return std::pair{3, std::size_t{2}};
  if (t.size() >= i + 3 && t[i] == '\xE2' && t[i + 1] == '\x81') {
    const unsigned char c = static_cast<unsigned char>(t[i + 2]);
    if (c == 0xB0) return std::pair{0, std::size_t{3}};
    if (c >= 0xB4 && c <= 0xB9) return std::pair{static_cast<int>(c - 0xB0), std::size_t{3}};
  }
  return std::nullopt;
}

// The blank that ends right before `i` and its length: a space, a tab, or
// the no-break and thin spaces PDF text carries.
std::size_t branco_antes(std::string_view t, std::size_t i) {
  if (i >= 1 && (t[i - 1] == ' ' || t[i - 1] == '\t')) return 1;
  for (std::string_view b : {"\u00A0", "\u202F", "\u2009"})
    if (i >= b.size() && t.substr(i - b.size(), b.size()) == b) return b.size();
  return 0;
}

std::size_t pular_espacos(std::string_view t, std::size_t i) {
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  return i;
}

// Digits with an optional sign from `i` ("-3", "+12"), read as an exponent;
// `fim` is set past them. None without a digit or beyond any double's range.
std::optional<int> expoente_em(std::string_view t, std::size_t i, std::size_t& fim) {
  bool negativo = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negativo = t[i++] == '-';
  if (t.substr(i, kMenos.size()) == kMenos) {
    negativo = true;
    i += kMenos.size();
  }
  if (i >= t.size() || !digito(t[i])) return std::nullopt;
  int e = 0;
  for (; i < t.size() && digito(t[i]); ++i) {
    e = e * 10 + (t[i] - '0');
    if (e > 400) return std::nullopt;
  }
  fim = i;
  return negativo ? -e : e;
}

// Superscript digits from `i` ("³", "⁻²"), as an exponent.
std::optional<int> expoente_sobrescrito(std::string_view t, std::size_t i, std::size_t& fim) {
  bool negativo = false;
  if (t.substr(i, 3) == "\u207B") {
    negativo = true;
    i += 3;
  } else if (t.substr(i, 3) == "\u207A") {
    i += 3;
  }
  int e = 0;
  bool algum = false;
  while (const auto s = sobrescrito(t, i)) {
    e = e * 10 + s->first;
    if (e > 400) return std::nullopt;
    i += s->second;
    algum = true;
  }
  if (!algum) return std::nullopt;
  fim = i;
  return negativo ? -e : e;
}

// A thousand or a million written out after a times sign ("1000", "1.000",
// "1 000 000"), from `j`: its power of ten, `fim` set past it.
std::optional<int> milhar_por_extenso(std::string_view t, std::size_t j, std::size_t& fim) {
  static constexpr std::pair<std::string_view, int> kEscritos[] = {
      {"1.000.000", 6}, {"1 000 000", 6}, {"1000000", 6}, {"1.000", 3}, {"1 000", 3}, {"1000", 3}};
  for (const auto& [escrito, potencia] : kEscritos) {
    if (t.substr(j, escrito.size()) != escrito) continue;
    const std::size_t k = j + escrito.size();
    // "x 1000" and no more digits: "x 10000" or "x 1.000,5" is no thousand.
    if (k < t.size() && (digito(t[k]) || ((t[k] == '.' || t[k] == ',') && k + 1 < t.size() && digito(t[k + 1]))))
      return std::nullopt;
    fim = k;
    return potencia;
  }
  return std::nullopt;
}

// A power of ten written after a number from `i`: "e308" right after the
// digits, or "x 10^3", "x10³", "× 10⁶", "10^3" (the "10" needs its "^" or
// its superscript), or a thousand written out after a times sign ("x 1000",
// "x 1.000"). `fim` is set past it.
std::optional<int> potencia_de_dez(std::string_view t, std::size_t i, std::size_t& fim) {
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E'))
    if (const auto e = expoente_em(t, i + 1, fim)) return e;
  std::size_t j = pular_espacos(t, i);
  bool vezes = true;
  if (j < t.size() && (t[j] == 'x' || t[j] == 'X' || t[j] == '*')) {
    j = pular_espacos(t, j + 1);
  } else if (t.substr(j, kVezes.size()) == kVezes) {
    j = pular_espacos(t, j + kVezes.size());
  } else if (t.substr(j, kPontoDoMeio.size()) == kPontoDoMeio) {
    j = pular_espacos(t, j + kPontoDoMeio.size());
  } else {
    vezes = false;
  }
  if (vezes)
    if (const auto p = milhar_por_extenso(t, j, fim)) return p;
  if (t.substr(j, 2) != "10" || (j + 2 < t.size() && digito(t[j + 2]))) return std::nullopt;
  j += 2;
  if (j < t.size() && t[j] == '^') return expoente_em(t, pular_espacos(t, j + 1), fim);
  return expoente_sobrescrito(t, j, fim);
}

double vezes_potencia(double v, int potencia) {
  if (potencia == 0 || v == 0) return v;
  if (potencia > 400) return std::copysign(HUGE_VAL, v);
  if (potencia < -400) return std::copysign(0.0, v);
  return v * std::pow(10.0, potencia);
}

}  // namespace

std::size_t fim_dos_algarismos(std::string_view t, std::size_t i) {
  while (i < t.size()) {
    if (digito(t[i])) {
      ++i;
    } else if ((t[i] == '.' || t[i] == ',') && i + 1 < t.size() && digito(t[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
  return i;
}

std::optional<NumeroNoTexto> ler_numero_do_texto(std::string_view t, std::optional<char> decimal) {
  // The first digit that begins no word's tail ("B12", "T4" are names).
  std::size_t i = 0;
  for (;; ++i) {
    while (i < t.size() && !digito(t[i])) ++i;
    if (i >= t.size()) return std::nullopt;
    if (i == 0 || !letra_ascii(t[i - 1])) break;
    while (i < t.size() && digito(t[i])) ++i;
  }
  std::size_t inicio = i;
  // ".125": a mark before the first digit belongs to the number.
  if (inicio >= 1 && (t[inicio - 1] == '.' || t[inicio - 1] == ',') &&
      (inicio == 1 || !digito(t[inicio - 2])))
    --inicio;
  std::size_t fim = fim_dos_algarismos(t, i);
  NumeroNoTexto n;
  n.marcas = std::string(t.substr(inicio, fim - inicio));
  // "6 500", "12 300": a blank between groups of three is a thousands mark,
  // as PDF text often gives it (a space, or a no-break or thin one).
  if (n.marcas.size() <= 3 && n.marcas.find_first_of(",.") == std::string::npos) {
    for (;;) {
      std::size_t b = 0;
      for (std::string_view branco : {" ", "\u00A0", "\u202F", "\u2009"})
        if (t.substr(fim, branco.size()) == branco) b = branco.size();
      const std::size_t g = fim + b;
      if (!b || g + 3 > t.size() || !digito(t[g]) || !digito(t[g + 1]) || !digito(t[g + 2]) ||
          (g + 3 < t.size() && digito(t[g + 3])))
        break;
      n.marcas += std::string(t.substr(g, 3));
      fim = g + 3;
    }
    if (n.marcas.size() > 3 && fim + 1 < t.size() && (t[fim] == ',' || t[fim] == '.') && digito(t[fim + 1])) {
      const std::size_t resto = fim_dos_algarismos(t, fim + 1);
      n.marcas += std::string(t.substr(fim, resto - fim));
      fim = resto;
    }
  }
  auto sinal = sinal_antes(t, inicio);
  // "- 3,5", "− 1,8": a sign apart from its digits by blanks, at the start.
  if (!sinal) {
    std::size_t k = inicio;
    while (const std::size_t b = branco_antes(t, k)) k -= b;
    if (k < inicio)
      if (const auto s = sinal_antes(t, k); s && pular_espacos(t, 0) == k - s->first) sinal = s;
  }
  const bool negativo = sinal && sinal->second;
  std::size_t depois = fim;
  if (const auto p = potencia_de_dez(t, fim, depois)) {
    n.potencia = *p;
  } else if (fim + 1 < t.size() && (t[fim] == 'e' || t[fim] == 'E') &&
             (digito(t[fim + 1]) || ((t[fim + 1] == '+' || t[fim + 1] == '-') && fim + 2 < t.size() && digito(t[fim + 2])))) {
    // "1e999": an exponent beyond any double is no small number.
    std::size_t k = fim + 1;
    const bool negativo_no_expoente = t[k] == '-';
    if (t[k] == '+' || t[k] == '-') ++k;
    while (k < t.size() && digito(t[k])) ++k;
    n.potencia = negativo_no_expoente ? -10000 : 10000;
    depois = k;
  }
  n.fim = depois;
  // "3-4", "3 – 4": a range of values, not one.
  std::size_t j = pular_espacos(t, depois);
  if (j < t.size()) {
    std::size_t traco = 0;
    if (t[j] == '-') traco = 1;
    for (std::string_view s : {kMenos, kTravessao})
      if (t.substr(j, s.size()) == s) traco = s.size();
    if (traco && pular_espacos(t, j + traco) < t.size() && digito(t[pular_espacos(t, j + traco)]))
      return std::nullopt;
  }
  if (letra_entre_os_algarismos(t)) return std::nullopt;
  const auto lido = ler_numero_escrito(n.marcas, decimal);
  if (!lido) return std::nullopt;
  n.mantissa = negativo ? -*lido : *lido;
  n.valor = vezes_potencia(n.mantissa, n.potencia);
  if (!decimal && n.marcas.find(',') == std::string::npos &&
      std::count(n.marcas.begin(), n.marcas.end(), '.') == 1 && pontos_agrupam_milhar(n.marcas))
    if (const auto d = ler_numero_escrito(n.marcas, '.'))
      n.com_ponto_decimal = vezes_potencia(negativo ? -*d : *d, n.potencia);
  if (n.marcas.find('.') == std::string::npos && std::count(n.marcas.begin(), n.marcas.end(), ',') == 1 &&
      marcas_agrupam_milhar(n.marcas, ','))
    if (const auto m = ler_numero_escrito(std::string(n.marcas).erase(n.marcas.find(','), 1)))
      n.com_virgula_de_milhar = vezes_potencia(negativo ? -*m : *m, n.potencia);
  return n;
}

namespace {

// A letter at `i` and its length in bytes: an ASCII one, or one of the
// Latin, Greek or Cyrillic letters a scanned report's text can hold ("µ"
// included); 0 for anything else (digits, marks, signs, superscripts).
std::size_t letra_em(std::string_view t, std::size_t i) {
  const auto c = static_cast<unsigned char>(t[i]);
  if (c < 0x80) return letra_ascii(t[i]) ? 1 : 0;
  if (c < 0xC2 || c > 0xD3 || i + 1 >= t.size()) return 0;
  const char32_t cp = (static_cast<char32_t>(c & 0x1F) << 6) | (static_cast<unsigned char>(t[i + 1]) & 0x3F);
  const bool letra = cp == 0xB5 || (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) ||
                     (cp >= 0x370 && cp <= 0x4FF);
  return letra ? 2 : 0;
}

// Letters that stand for a digit in a scanned or photographed report: "O"
// for 0, "l" and "I" for 1, "Z" for 2, "S" for 5, "B" for 8, and the Greek
// and Cyrillic O.
bool parece_algarismo(std::string_view letras, bool antes_dos_algarismos) {
  static constexpr std::string_view kAntes[] = {"O", "o", "I", "l", "\u039F", "\u03BF", "\u041E", "\u043E"};
  static constexpr std::string_view kDepois[] = {"O", "o", "D", "Q", "I", "l", "Z", "S", "B",
                                                 "\u039F", "\u03BF", "\u041E", "\u043E"};
  const std::span<const std::string_view> conjunto =
      antes_dos_algarismos ? std::span<const std::string_view>(kAntes) : std::span<const std::string_view>(kDepois);
  for (std::size_t i = 0; i < letras.size();) {
    const auto igual = std::ranges::find_if(conjunto, [&](std::string_view l) { return letras.substr(i, l.size()) == l; });
    if (igual == conjunto.end()) return false;
    i += igual->size();
  }
  return !letras.empty();
}

bool marca(char c) { return c == '.' || c == ','; }

}  // namespace

bool letra_entre_os_algarismos(std::string_view t) {
  for (std::size_t i = 0; i < t.size();) {
    std::size_t fim = i;
    while (fim < t.size())
      if (const std::size_t n = letra_em(t, fim)) fim += n;
      else break;
    if (fim == i) {
      ++i;
      continue;
    }
    const std::string_view letras = t.substr(i, fim - i);
    const bool antes = i > 0 && (digito(t[i - 1]) || (marca(t[i - 1]) && i >= 2 && digito(t[i - 2])));
    const bool depois = fim < t.size() && (digito(t[fim]) || (marca(t[fim]) && fim + 1 < t.size() && digito(t[fim + 1])));
    if (antes && depois) {
      // "1e308", "10e3/µL": an exponent.
      if ((letras == "e" || letras == "E") && digito(t[fim])) {
      // "2x10^3", "6,5x1000": a power of ten.
      } else if ((letras == "x" || letras == "X") && t.substr(fim).starts_with("10")) {
      // "1,73m2", "mm3": the power of a unit of length.
      } else if ((letras == "m" || letras == "mm" || letras == "cm" || letras == "dm") &&
                 (t[fim] == '2' || t[fim] == '3') &&
                 (fim + 1 == t.size() || !(digito(t[fim + 1]) || marca(t[fim + 1]) || letra_em(t, fim + 1)))) {
      } else {
        return true;
      }
    } else if (antes ? parece_algarismo(letras, false) : depois && parece_algarismo(letras, true)) {
      return true;
    }
    i = fim;
  }
  return false;
}

bool virgula_decimal_no_texto(std::string_view t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!digito(t[i]) || (i > 0 && (digito(t[i - 1]) || marca(t[i - 1])))) continue;
    const std::size_t fim = fim_dos_algarismos(t, i);
    const std::string_view n = t.substr(i, fim - i);
    i = fim;
    const std::size_t virgula = n.rfind(',');
    if (virgula == std::string_view::npos) continue;
    if (n.find('.') != std::string_view::npos) {
      if (n.rfind('.') < virgula) return true;
    } else if (n.find(',') == virgula && n.size() - virgula - 1 != 3) {
      return true;
    }
  }
  return false;
}

bool pontos_agrupam_milhar(std::string_view texto) {
  if (texto.find(',') != std::string_view::npos) return false;
  return marcas_agrupam_milhar(texto, '.');
}

int casas_do_laboratorio(double valor) {
  if (!std::isfinite(valor)) return 0;
  const std::string curto = numero_decimal_curto(valor);
  const std::size_t ponto = curto.find('.');
  const std::size_t casas = ponto == std::string::npos ? 0 : curto.size() - ponto - 1;
  const double absoluto = std::fabs(valor);
  const std::size_t limite = absoluto < 10 ? 3 : absoluto < 100 ? 2 : 1;
  if (casas <= limite) return static_cast<int>(casas);
  return absoluto >= 100 ? 0 : absoluto >= 10 ? 1 : 2;
}

std::string numero_do_laboratorio(double valor) {
  return numero_com_virgula(valor, casas_do_laboratorio(valor));
}

namespace {

// A count per volume ("/mm³", "/µL", "células/mm³"): whole cells. The page
// tells them the same way.
bool unidade_de_celulas(std::string_view u) {
  for (std::string_view prefixo : {"células", "celulas", "cél.", "cél", "cel.", "cel"})
    if (u.starts_with(prefixo)) {
      u.remove_prefix(prefixo.size());
      break;
    }
  while (u.starts_with(' ')) u.remove_prefix(1);
  if (!u.starts_with('/')) return false;
  u.remove_prefix(1);
  while (u.starts_with(' ')) u.remove_prefix(1);
  for (std::string_view v : {"mm³", "mm3", "µL", "µl", "μL", "μl", "uL", "ul", "mL", "ml"})
    if (u == v) return true;
  return false;
}

}  // namespace

int casas_por_unidade(double valor, std::string_view unidade) {
  if (unidade == "g" || unidade == "cm³") return 0;
  if (unidade_de_celulas(unidade)) return (std::isfinite(valor) && valor == std::trunc(valor)) ? 0 : 1;
  if (unidade.empty()) return (std::isfinite(valor) && valor == std::trunc(valor)) ? 0 : 2;
  return 1;
}

std::string numero_com_virgula_longe_do_zero(double valor, int casas) {
  if (!std::isfinite(valor) || casas < 0 || casas > 15) return numero_com_virgula(valor, casas);
  // The shortest text that reads back as the value: the number as it was
  // typed, so 1.15 rounds as 1.15 and not as the binary 1.1499999….
  char buf[400];
  auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(valor), std::chars_format::fixed);
  if (ec != std::errc()) return numero_com_virgula(valor, casas);
  std::string digitos(buf, fim);
  std::size_t ponto = digitos.find('.');
  if (ponto == std::string::npos) {
    ponto = digitos.size();
    digitos += '.';
  }
  digitos.append(static_cast<std::size_t>(casas) + 1, '0');
  const bool subir = digitos[ponto + static_cast<std::size_t>(casas) + 1] >= '5';
  digitos.resize(ponto + static_cast<std::size_t>(casas) + (casas > 0 ? 1 : 0));
  if (subir) {
    std::size_t k = digitos.size();
    while (k > 0) {
      --k;
      if (digitos[k] == '.') continue;
      if (digitos[k] != '9') {
        ++digitos[k];
        break;
      }
      digitos[k] = '0';
      if (k == 0) digitos.insert(digitos.begin(), '1');
    }
  }
  const bool zero = digitos.find_first_not_of("0.") == std::string::npos;
  std::replace(digitos.begin(), digitos.end(), '.', ',');
  return (valor < 0 && !zero ? "-" : "") + digitos;
}

std::string valor_com_unidade(double valor, std::string_view unidade) {
  return numero_com_virgula(valor, casas_por_unidade(valor, unidade));
}

}  // namespace quorlane
