#include "core/common/text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace quorlane {

namespace {

// Byte offset just past the leading white space.
std::size_t inicio_sem_espacos(std::string_view t) {
  std::int32_t i = 0;
  const auto n = static_cast<std::int32_t>(t.size());
  while (i < n) {
    std::int32_t proximo = i;
    UChar32 c;
    U8_NEXT(t.data(), proximo, n, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    i = proximo;
  }
  return static_cast<std::size_t>(i);
}

// Byte offset where the trailing white space begins.
std::size_t fim_sem_espacos(std::string_view t, std::size_t inicio) {
  auto fim = static_cast<std::int32_t>(t.size());
  const auto base = static_cast<std::int32_t>(inicio);
  while (fim > base) {
    std::int32_t anterior = fim;
    UChar32 c;
    U8_PREV(t.data(), base, anterior, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    fim = anterior;
  }
  return static_cast<std::size_t>(fim);
}

}  // namespace

std::string aparar(std::string_view texto) {
  const std::size_t a = inicio_sem_espacos(texto);
  const std::size_t b = fim_sem_espacos(texto, a);
  return std::string(texto.substr(a, b - a));
}

bool so_espacos(std::string_view texto) { return inicio_sem_espacos(texto) == texto.size(); }

bool utf8_valido(std::string_view bytes) {
  std::int32_t i = 0;
  const auto n = static_cast<std::int32_t>(bytes.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(bytes.data(), i, n, c);
    if (c < 0) return false;
  }
  return true;
}

std::string utf8_com_substituicao(std::string_view bytes) {
  if (utf8_valido(bytes)) return std::string(bytes);
  std::string texto;
  std::int32_t i = 0;
  const auto n = static_cast<std::int32_t>(bytes.size());
  while (i < n) {
    const std::int32_t inicio = i;
    UChar32 c;
    U8_NEXT(bytes.data(), i, n, c);
    if (c < 0) {
      texto += "\xEF\xBF\xBD";
    } else {
      texto.append(bytes.data() + inicio, static_cast<std::size_t>(i - inicio));
    }
  }
  return texto;
}

std::string primeiros_caracteres(std::string_view texto, std::size_t n) {
  std::int32_t i = 0;
  const auto tamanho = static_cast<std::int32_t>(texto.size());
  for (std::size_t k = 0; k < n && i < tamanho; ++k) U8_FWD_1(texto.data(), i, tamanho);
  return std::string(texto.substr(0, static_cast<std::size_t>(i)));
}

}  // namespace quorlane
