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

int casas_por_unidade(double valor, std::string_view unidade) {
  if (unidade == "g" || unidade == "cm³") return 0;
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
