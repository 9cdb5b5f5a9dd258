#include "core/imports/reference_ranges.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/imports/blood_catalogue.hpp"

namespace quorlane {

namespace {

// A finished token: trailing separators removed, the comma read as a point.
// Two separators ('1.000,5') make it unreadable and it is dropped.
void fechar_numero(std::string& token, std::vector<double>& numeros) {
  while (!token.empty() && (token.back() == ',' || token.back() == '.')) token.pop_back();
  if (token.empty()) return;
  for (char& c : token)
    if (c == ',') c = '.';
  double valor = 0;
  const auto [fim, ec] =
      std::from_chars(token.data(), token.data() + token.size(), valor, std::chars_format::fixed);
  if (ec == std::errc() && fim == token.data() + token.size()) numeros.push_back(valor);
  token.clear();
}

// The numbers of a folded text, in order. Bytes above ASCII only ever end a
// token, so the scan need not decode UTF-8.
std::vector<double> numeros_do_texto(std::string_view dobrado) {
  std::vector<double> numeros;
  std::string token;
  for (char c : dobrado) {
    if (c >= '0' && c <= '9') {
      token += c;
    } else if (c == ',' || c == '.') {
      if (!token.empty()) token += c;
    } else {
      fechar_numero(token, numeros);
    }
  }
  fechar_numero(token, numeros);
  return numeros;
}

bool contem_algum(std::string_view texto, std::initializer_list<std::string_view> marcas) {
  for (std::string_view m : marcas)
    if (texto.find(m) != std::string_view::npos) return true;
  return false;
}

}  // namespace

std::optional<ReferenceRange> parse_reference_range(std::string_view texto) {
  const std::string dobrado = fold_text(texto);
  if (dobrado.empty()) return std::nullopt;
  const std::vector<double> numeros = numeros_do_texto(dobrado);
  if (numeros.size() >= 2) {
    if (numeros[1] < numeros[0]) return std::nullopt;
    return ReferenceRange{numeros[0], numeros[1]};
  }
  if (numeros.empty()) return std::nullopt;
  if (contem_algum(dobrado, {"<", "inferior", "menor", "ate ", "abaixo"}))
    return ReferenceRange{std::nullopt, numeros[0]};
  if (contem_algum(dobrado, {">", "superior", "maior", "acima"}))
    return ReferenceRange{numeros[0], std::nullopt};
  return std::nullopt;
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
  return saida + " (o laudo trazia " + aparar(texto) + " " + std::string(unidade_relatada) + ")";
}

Json para_json(const ReferenceRange& faixa) {
  Json o = Json::objeto();
  o.com("low", numero_ou_nulo(faixa.low)).com("high", numero_ou_nulo(faixa.high));
  return o;
}

}  // namespace quorlane
