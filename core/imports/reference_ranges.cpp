#include "core/imports/reference_ranges.hpp"

#include <cmath>
#include <vector>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/imports/blood_catalogue.hpp"

namespace quorlane {

namespace {

// The tokens of a folded text, in order: digits with the commas and points
// between and after them, trailing separators removed. Bytes above ASCII only
// ever end a token, so the scan need not decode UTF-8.
std::vector<std::string> tokens_do_texto(std::string_view dobrado) {
  std::vector<std::string> tokens;
  std::string token;
  const auto fechar = [&] {
    while (!token.empty() && (token.back() == ',' || token.back() == '.')) token.pop_back();
    if (!token.empty()) tokens.push_back(std::move(token));
    token.clear();
  };
  for (char c : dobrado) {
    if (c >= '0' && c <= '9') {
      token += c;
    } else if (c == ',' || c == '.') {
      if (!token.empty()) token += c;
    } else {
      fechar();
    }
  }
  fechar();
  return tokens;
}

// The separator that some number of the text shows to be its decimal point:
// the later of two, a comma alone (always decimal), or points that cannot
// group thousands ('0.465', '12.5'). None when no number tells, or when the
// numbers disagree.
std::optional<char> separador_decimal_do_texto(const std::vector<std::string>& tokens) {
  std::optional<char> achado;
  bool conflito = false;
  const auto anotar = [&](char c) {
    if (achado && *achado != c) conflito = true;
    achado = c;
  };
  for (const std::string& t : tokens) {
    const std::size_t ultimo = t.find_last_of(",.");
    if (ultimo == std::string::npos) continue;
    if (t[ultimo] == ',' || !pontos_agrupam_milhar(t))
      anotar(t[ultimo]);
  }
  if (conflito) return std::nullopt;
  return achado;
}

// The numbers of a folded text, in order, each read as the report wrote it;
// a token that does not read ('1.000.5') is dropped.
std::vector<double> numeros_do_texto(std::string_view dobrado) {
  const std::vector<std::string> tokens = tokens_do_texto(dobrado);
  const std::optional<char> decimal = separador_decimal_do_texto(tokens);
  std::vector<double> numeros;
  for (const std::string& t : tokens)
    if (const auto n = ler_numero_escrito(t, decimal)) numeros.push_back(*n);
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
