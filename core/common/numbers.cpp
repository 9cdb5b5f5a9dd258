#include "core/common/numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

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
  // groups with it ("1,300" is 1.3, "2,350" is 2.35).
  if (virgula != std::string::npos) {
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

// A power of ten written after a number from `i`: "e308" right after the
// digits, or "x 10^3", "x10³", "× 10⁶", "10^3" (the "10" needs its "^" or
// its superscript). `fim` is set past it.
std::optional<int> potencia_de_dez(std::string_view t, std::size_t i, std::size_t& fim) {
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E'))
    if (const auto e = expoente_em(t, i + 1, fim)) return e;
  std::size_t j = pular_espacos(t, i);
  if (j < t.size() && (t[j] == 'x' || t[j] == 'X' || t[j] == '*')) {
    j = pular_espacos(t, j + 1);
  } else if (t.substr(j, kVezes.size()) == kVezes) {
    j = pular_espacos(t, j + kVezes.size());
  } else if (t.substr(j, kPontoDoMeio.size()) == kPontoDoMeio) {
    j = pular_espacos(t, j + kPontoDoMeio.size());
  }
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
  // as PDF text often gives it.
  if (n.marcas.size() <= 3 && n.marcas.find_first_of(",.") == std::string::npos) {
    while (fim + 4 <= t.size() && t[fim] == ' ' && digito(t[fim + 1]) && digito(t[fim + 2]) && digito(t[fim + 3]) &&
           (fim + 4 == t.size() || !digito(t[fim + 4]))) {
      n.marcas += std::string(t.substr(fim + 1, 3));
      fim += 4;
    }
    if (n.marcas.size() > 3 && fim + 1 < t.size() && (t[fim] == ',' || t[fim] == '.') && digito(t[fim + 1])) {
      const std::size_t resto = fim_dos_algarismos(t, fim + 1);
      n.marcas += std::string(t.substr(fim, resto - fim));
      fim = resto;
    }
  }
  auto sinal = sinal_antes(t, inicio);
  // "- 3,5": a sign apart from its digits by one blank, at the start.
  if (!sinal && inicio >= 2 && t[inicio - 1] == ' ' && pular_espacos(t, 0) == inicio - 2)
    sinal = sinal_antes(t, inicio - 1);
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
  const auto lido = ler_numero_escrito(n.marcas, decimal);
  if (!lido) return std::nullopt;
  n.mantissa = negativo ? -*lido : *lido;
  n.valor = vezes_potencia(n.mantissa, n.potencia);
  if (!decimal && n.marcas.find(',') == std::string::npos &&
      std::count(n.marcas.begin(), n.marcas.end(), '.') == 1 && pontos_agrupam_milhar(n.marcas))
    if (const auto d = ler_numero_escrito(n.marcas, '.'))
      n.com_ponto_decimal = vezes_potencia(negativo ? -*d : *d, n.potencia);
  return n;
}

bool pontos_agrupam_milhar(std::string_view texto) {
  std::size_t i = texto.find('.');
  if (i == std::string_view::npos || texto.find(',') != std::string_view::npos) return false;
  std::string_view inteira = texto.substr(0, i);
  if (!inteira.empty() && inteira.front() == '-') inteira.remove_prefix(1);
  if (inteira.empty() || inteira.size() > 3 || inteira == "0") return false;
  while (i != std::string_view::npos) {
    const std::size_t proximo = texto.find('.', i + 1);
    const std::size_t fim = proximo == std::string_view::npos ? texto.size() : proximo;
    if (fim - i - 1 != 3) return false;
    i = proximo;
  }
  return true;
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
