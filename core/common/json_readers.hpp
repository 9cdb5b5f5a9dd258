#pragma once
// Typed reading of JSON values: the one set of readers behind documents and
// command arguments alike. Messages name the fault, the key or value and, for
// values read from text, end with the line and column.
//
// Records are read by ler_estrutura from a table of fields. Like the documents'
// reader always did, a record may come as an object (keys in any order,
// unknown keys skipped, a repeated key refused, missing required keys named in
// table order) or as an array of its field values in table order.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// --- Messages --------------------------------------------------------------

// How a message names a value: null, boolean `true`, integer `5`,
// floating point `1.5`, string "x", sequence, map.
std::string descrever_valor(const Json& v);

std::unexpected<std::string> erro_de_tipo(const Json& v, std::string_view esperado);
std::unexpected<std::string> erro_de_valor(const Json& v, std::string_view esperado);
// "unknown variant `x`, expected `a` or `b`" / "expected one of `a`, `b`, `c`".
std::unexpected<std::string> erro_de_variante(const Json& v, std::string_view texto,
                                              std::span<const std::string_view> nomes);
std::unexpected<std::string> erro_de_comprimento(const Json& v, std::size_t achado,
                                                 std::string_view esperado);
std::unexpected<std::string> erro_de_campo_ausente(const Json& objeto, std::string_view chave);
std::unexpected<std::string> erro_de_campo_duplicado(const Membro& m);

// --- Plain values ----------------------------------------------------------

[[nodiscard]] Resultado<std::string> ler_texto(const Json& v);
[[nodiscard]] Resultado<bool> ler_booleano(const Json& v);
// Any JSON number, as a double.
[[nodiscard]] Resultado<double> ler_f64(const Json& v);
// Integer literals only, within the width.
[[nodiscard]] Resultado<std::uint8_t> ler_u8(const Json& v);
[[nodiscard]] Resultado<std::uint32_t> ler_u32(const Json& v);
[[nodiscard]] Resultado<std::uint64_t> ler_u64(const Json& v);
// The same range as ler_u64, named "usize" in messages (indices and counts).
[[nodiscard]] Resultado<std::uint64_t> ler_usize(const Json& v);
// A day "YYYY-MM-DD" and a local date-time, as JSON strings.
[[nodiscard]] Resultado<Dia> ler_dia_json(const Json& v);
[[nodiscard]] Resultado<DataHora> ler_data_hora_json(const Json& v);
// The same as command arguments, read leniently (analisar_dia and
// analisar_data_hora): a wrong type names "a formatted date string" or "a
// formatted date and time string"; a bad text gives the parser's reason alone.
[[nodiscard]] Resultado<Dia> ler_dia_do_argumento(const Json& v);
[[nodiscard]] Resultado<DataHora> ler_data_hora_do_argumento(const Json& v);

// An enumerated value by its spelling (exact, letter case included); also the
// one-member object form {"spelling": null}. Gives the index into `nomes`.
[[nodiscard]] Resultado<std::size_t> ler_variante(const Json& v, std::string_view tipo,
                                    std::span<const std::string_view> nomes);

// null (or, for a member, an absent key) is none; anything else goes to Leitor.
template <auto Leitor>
auto ler_opcional(const Json& v) -> Resultado<std::optional<typename decltype(Leitor(v))::value_type>> {
  using T = typename decltype(Leitor(v))::value_type;
  if (v.nulo()) return std::optional<T>{};
  auto r = Leitor(v);
  if (!r) return falha(std::move(r).error());
  return std::optional<T>{std::move(*r)};
}

// A JSON array, each element read by Leitor.
template <auto Leitor>
auto ler_lista(const Json& v) -> Resultado<std::vector<typename decltype(Leitor(v))::value_type>> {
  using T = typename decltype(Leitor(v))::value_type;
  if (!v.e_lista()) return erro_de_tipo(v, "a sequence");
  std::vector<T> saida;
  saida.reserve(v.elementos().size());
  for (const Json& e : v.elementos()) {
    auto r = Leitor(e);
    if (!r) return falha(std::move(r).error());
    saida.push_back(std::move(*r));
  }
  return saida;
}

// --- Records -----------------------------------------------------------------

enum class Presenca : std::uint8_t {
  obrigatorio,  // must be there, in both forms
  opcional,     // an absent key or null is none; in the array form the element must be there
  padrao,       // an absent key (or a short array) takes the default; null is the reader's call
};

template <class T>
struct Campo {
  std::string_view chave;
  Presenca presenca;
  Resultado<void> (*ler)(const Json&, T&);
  std::string_view apelido = {};  // another key read as this same field
};

// Field reader from a member pointer and a value reader:
//   Campo<Record>{"id", Presenca::obrigatorio, &ler_membro<&Record::id, ler_texto>}
template <auto Ponteiro, auto Leitor, class T>
[[nodiscard]] Resultado<void> ler_membro(const Json& v, T& objeto) {
  auto r = Leitor(v);
  if (!r) return falha(std::move(r).error());
  objeto.*Ponteiro = std::move(*r);
  return {};
}

namespace detalhe {
std::string esperado_estrutura(std::string_view nome, std::size_t n);
}

template <class T>
[[nodiscard]] Resultado<T> ler_estrutura(const Json& v, std::string_view nome, std::span<const Campo<T>> campos) {
  T saida{};
  if (v.e_objeto()) {
    std::vector<bool> visto(campos.size(), false);
    for (const Membro& m : v.membros()) {
      std::size_t k = 0;
      while (k < campos.size() && campos[k].chave != m.chave &&
             (campos[k].apelido.empty() || campos[k].apelido != m.chave))
        ++k;
      if (k == campos.size()) continue;
      if (visto[k]) return erro_de_campo_duplicado(m);
      visto[k] = true;
      QL_VERIFICAR(campos[k].ler(m.valor, saida));
    }
    for (std::size_t k = 0; k < campos.size(); ++k)
      if (!visto[k] && campos[k].presenca == Presenca::obrigatorio)
        return erro_de_campo_ausente(v, campos[k].chave);
    return saida;
  }
  if (v.e_lista()) {
    const auto& es = v.elementos();
    for (std::size_t k = 0; k < campos.size(); ++k) {
      if (k >= es.size()) {
        if (campos[k].presenca == Presenca::padrao) continue;
        return erro_de_comprimento(v, es.size(), detalhe::esperado_estrutura(nome, campos.size()));
      }
      QL_VERIFICAR(campos[k].ler(es[k], saida));
    }
    if (es.size() > campos.size())
      return erro_de_comprimento(v, es.size(), "fewer elements in array");
    return saida;
  }
  return erro_de_tipo(v, "struct " + std::string(nome));
}

// A JSON object of day -> text; a day given twice keeps the later text.
[[nodiscard]] Resultado<std::map<Dia, std::string>> ler_mapa_de_dias(const Json& v);

}  // namespace quorlane
