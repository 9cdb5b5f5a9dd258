#pragma once
// Result of every fallible operation: the value, or the user-facing Portuguese
// message exactly as the page shows it. No error codes anywhere.

#include <expected>
#include <string>
#include <utility>

namespace quorlane {

template <class T>
using Resultado = std::expected<T, std::string>;

// The failing side of a Resultado, for `return falha("...")`.
inline std::unexpected<std::string> falha(std::string mensagem) {
  return std::unexpected<std::string>(std::move(mensagem));
}

}  // namespace quorlane

// Unwraps a Resultado into `destino`, or returns its error from the enclosing
// function (which must itself return some Resultado).
#define QL_TENTAR(destino, expressao)                                   \
  do {                                                                  \
    auto ql_tentar_r_ = (expressao);                                    \
    if (!ql_tentar_r_) return ::quorlane::falha(std::move(ql_tentar_r_).error()); \
    destino = std::move(*ql_tentar_r_);                                 \
  } while (0)

// Runs a Resultado<void> step, returning its error from the enclosing function.
#define QL_VERIFICAR(expressao)                                         \
  do {                                                                  \
    auto ql_verificar_r_ = (expressao);                                 \
    if (!ql_verificar_r_) return ::quorlane::falha(std::move(ql_verificar_r_).error()); \
  } while (0)
