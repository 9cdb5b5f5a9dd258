#pragma once
// The one reader of command arguments. Arguments are read by key, in the
// order the command lists them; the first that cannot be read ends the
// command with the shell's texts:
//   invalid args `{key}` for command `{command}`: {reason}
// where the reason for a missing key is
//   command {command} missing required key {key}
// and otherwise the JSON reader's message. Keys a command does not read are
// ignored; for an optional argument a missing key or null means absent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/common/json_readers.hpp"
#include "core/common/result.hpp"

namespace quorlane {

class Argumentos {
 public:
  Argumentos(std::string_view comando, const Json& valores) : comando_(comando), valores_(valores) {}

  std::string_view comando() const { return comando_; }

  Resultado<std::string> texto(std::string_view chave) const { return ler<quorlane::ler_texto>(chave); }
  [[nodiscard]] Resultado<std::optional<std::string>> texto_opcional(std::string_view chave) const {
    return ler_opcional<quorlane::ler_texto>(chave);
  }
  Resultado<bool> booleano(std::string_view chave) const { return ler<ler_booleano>(chave); }
  Resultado<double> numero(std::string_view chave) const { return ler<ler_f64>(chave); }
  [[nodiscard]] Resultado<std::optional<double>> numero_opcional(std::string_view chave) const {
    return ler_opcional<ler_f64>(chave);
  }
  // Whole numbers: JSON integers only (6.0 and -1 are refused).
  Resultado<std::uint32_t> inteiro_u32(std::string_view chave) const { return ler<ler_u32>(chave); }
  [[nodiscard]] Resultado<std::optional<std::uint32_t>> inteiro_u32_opcional(std::string_view chave) const {
    return ler_opcional<ler_u32>(chave);
  }
  Resultado<std::uint64_t> inteiro_usize(std::string_view chave) const { return ler<ler_usize>(chave); }
  [[nodiscard]] Resultado<std::optional<std::uint64_t>> inteiro_usize_opcional(std::string_view chave) const {
    return ler_opcional<ler_usize>(chave);
  }
  // Days and local date-times as the page sends them ("%Y-%m-%d",
  // "%Y-%m-%dT%H:%M:%S" with an optional fraction), with the date parser's
  // reasons. An optional day is none when the payload carries no object.
  Resultado<Dia> dia(std::string_view chave) const { return ler<ler_dia_do_argumento>(chave); }
  [[nodiscard]] Resultado<std::optional<Dia>> dia_opcional(std::string_view chave) const {
    if (!valores_.e_objeto()) return std::optional<Dia>{};
    return ler_opcional<ler_dia_do_argumento>(chave);
  }
  Resultado<DataHora> data_hora(std::string_view chave) const {
    return ler<ler_data_hora_do_argumento>(chave);
  }
  [[nodiscard]] Resultado<std::vector<std::string>> textos(std::string_view chave) const {
    return ler<ler_lista<quorlane::ler_texto>>(chave);
  }
  // Arrays of exactly two elements: [number, text] and [number, number].
  [[nodiscard]] Resultado<std::vector<std::pair<double, std::string>>> pares_numero_texto(std::string_view chave) const {
    return ler<ler_lista<ler_par_numero_texto>>(chave);
  }
  [[nodiscard]] Resultado<std::vector<std::pair<double, double>>> pares_de_numeros(std::string_view chave) const {
    return ler<ler_lista<ler_par_de_numeros>>(chave);
  }

  // Any value through a reader of core (a named type: ler_measurement, ...).
  template <auto Leitor>
  auto ler(std::string_view chave) const -> decltype(Leitor(std::declval<const Json&>())) {
    const Json* v = procurar(chave);
    if (!v) return falha(ausente(chave));
    auto r = Leitor(*v);
    if (!r) return falha(invalido(chave, r.error()));
    return r;
  }

  template <auto Leitor>
  auto ler_opcional(std::string_view chave) const
      -> Resultado<std::optional<typename decltype(Leitor(std::declval<const Json&>()))::value_type>> {
    using T = typename decltype(Leitor(std::declval<const Json&>()))::value_type;
    if (!valores_.e_objeto()) return falha(ausente(chave));
    const Json* v = procurar(chave);
    if (!v || v->nulo()) return std::optional<T>{};
    auto r = Leitor(*v);
    if (!r) return falha(invalido(chave, r.error()));
    return std::optional<T>{std::move(*r)};
  }

  // The value itself, for readers that take the raw JSON (null when missing).
  const Json* procurar(std::string_view chave) const;

  // The texts, for commands that check their arguments themselves.
  std::string ausente(std::string_view chave) const;
  std::string invalido(std::string_view chave, std::string_view motivo) const;

  [[nodiscard]] static Resultado<std::pair<double, std::string>> ler_par_numero_texto(const Json& v);
  [[nodiscard]] static Resultado<std::pair<double, double>> ler_par_de_numeros(const Json& v);

 private:
  std::string_view comando_;
  const Json& valores_;
};

}  // namespace quorlane
