/*
 * Walks UTF-8 text with ICU's macros, which decode one character at a time and move a byte offset
 * past it. The offsets are signed 32-bit integers because the macros work with those, hence the
 * casts around each loop. A negative character marks an ill-formed sequence, and each function
 * decides what that means: trimming stops there, word splitting treats it as part of a word, and
 * conversions replace it with U+FFFD. Functions that return views point into the caller's text,
 * which must outlive them.
 */
#include "core/common/text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace quorlane {

namespace {

// Byte offset just past the leading white space.
std::size_t inicio_sem_espacos(std::string_view t) {
  std::int32_t i = 0;
  const auto n = static_cast<std::int32_t>(t.size());
  while (i < n) {
    // Decodes on a copy of the offset, so the first character that is not white space is left
    // unconsumed.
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
  // The lower bound is where the leading space ended. For a text of nothing but spaces both
  // offsets equal its size, the loop does not run, and the trimmed result is empty.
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
  // For two spaces, "ab" and one space, a is 2 and b is 4, so two bytes are copied from offset 2.
  return std::string(texto.substr(a, b - a));
}

std::string_view aparar_inicio(std::string_view texto) {
  return texto.substr(inicio_sem_espacos(texto));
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

std::string substituir_utf8_invalido(std::string_view bytes) {
  // Well-formed text, the common case, is copied whole without being rebuilt piece by piece.
  if (utf8_valido(bytes)) return std::string(bytes);
  std::string saida;
  std::int32_t i = 0;
  const auto n = static_cast<std::int32_t>(bytes.size());
  while (i < n) {
    const std::int32_t inicio = i;
    UChar32 c;
    U8_NEXT(bytes.data(), i, n, c);
    // The macro has already moved past the ill-formed part, so the loop goes on with the next
    // character. "a", a stray 0xFF and "b" become five bytes: the two letters around a three-byte
    // U+FFFD.
    if (c < 0) saida += "\xEF\xBF\xBD";
    else saida.append(bytes.substr(static_cast<std::size_t>(inicio), static_cast<std::size_t>(i - inicio)));
  }
  return saida;
}

std::string primeiros_caracteres(std::string_view texto, std::size_t n) {
  std::int32_t i = 0;
  const auto tamanho = static_cast<std::int32_t>(texto.size());
  // Counts characters but moves bytes: the first 2 characters of "ação" end at offset 3, because
  // "ç" takes two bytes.
  for (std::size_t k = 0; k < n && i < tamanho; ++k) U8_FWD_1(texto.data(), i, tamanho);
  return std::string(texto.substr(0, static_cast<std::size_t>(i)));
}

std::string citar_valor(std::string_view valor) {
  std::string r = primeiros_caracteres(valor, kCaracteresCitados);
  // A result shorter in bytes means something was cut: 200 characters come back unchanged, 201
  // come back as 200 plus the mark.
  if (r.size() < valor.size()) r += "…";
  return r;
}

std::vector<std::string_view> dividir_em_linhas(std::string_view texto) {
  std::vector<std::string_view> linhas;
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string_view::npos) break;
    linhas.push_back(texto.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
  // Runs even when nothing follows the last break, so the result is never empty: "a\nb\n" gives
  // "a", "b" and "".
  linhas.push_back(texto.substr(inicio));
  return linhas;
}

std::vector<std::string_view> dividir_em_palavras(std::string_view texto) {
  std::vector<std::string_view> palavras;
  const auto n = static_cast<std::int32_t>(texto.size());
  std::int32_t i = 0, inicio = -1;  // inicio: where the current word began
  while (i < n) {
    const std::int32_t aqui = i;
    UChar32 c;
    U8_NEXT(texto.data(), i, n, c);
    const bool espaco = c >= 0 && u_isUWhiteSpace(c);
    // A word is closed by the first space after it; further spaces find no open word and add
    // nothing.
    if (espaco && inicio >= 0) {
      palavras.push_back(
          texto.substr(static_cast<std::size_t>(inicio), static_cast<std::size_t>(aqui - inicio)));
      inicio = -1;
    } else if (!espaco && inicio < 0) {
      inicio = aqui;
    }
  }
  // A text that does not end in white space still has its last word open here.
  if (inicio >= 0) palavras.push_back(texto.substr(static_cast<std::size_t>(inicio)));
  return palavras;
}

std::size_t contar_caracteres(std::string_view texto) {
  std::int32_t i = 0;
  const auto tamanho = static_cast<std::int32_t>(texto.size());
  std::size_t n = 0;
  for (; i < tamanho; ++n) U8_FWD_1(texto.data(), i, tamanho);
  return n;
}

std::u32string para_caracteres(std::string_view texto) {
  std::u32string saida;
  // Each character takes at least one byte, so the byte count is enough room and no reallocation
  // occurs.
  saida.reserve(texto.size());
  std::int32_t i = 0;
  const auto tamanho = static_cast<std::int32_t>(texto.size());
  while (i < tamanho) {
    UChar32 c;
    U8_NEXT(texto.data(), i, tamanho, c);
    saida.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return saida;
}

std::string de_caracteres(std::u32string_view caracteres) {
  std::string saida;
  saida.reserve(caracteres.size());
  for (const char32_t c : caracteres) {
    char bytes[U8_MAX_LENGTH];
    std::int32_t n = 0;
    // Fresh for each character, since the macro sets it on failure but does not clear it on
    // success.
    UBool erro = false;
    U8_APPEND(bytes, n, U8_MAX_LENGTH, static_cast<UChar32>(c), erro);
    if (erro) {
      saida += "\xEF\xBF\xBD";  // U+FFFD in place of a surrogate or an out-of-range value
      continue;
    }
    saida.append(bytes, static_cast<std::size_t>(n));
  }
  return saida;
}

std::vector<std::string> palavras_ascii(std::string_view texto) {
  std::vector<std::string> palavras;
  std::string atual;
  for (const char c : texto) {
    // Explicit ranges keep the result independent of the C locale. Bytes of accented letters fall
    // outside them and split words: unfolded "ação" would give "a" and "o".
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      atual += c;
    } else if (!atual.empty()) {
      palavras.push_back(std::move(atual));
      // A moved-from string has unspecified contents; clearing it makes it a known empty start for
      // the next word.
      atual.clear();
    }
  }
  if (!atual.empty()) palavras.push_back(std::move(atual));
  return palavras;
}

std::string juntar_palavras(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (const auto palavra : dividir_em_palavras(texto)) {
    // Words are never empty, so an empty output means this is the first one and needs no
    // separator.
    if (!saida.empty()) saida += ' ';
    saida += palavra;
  }
  return saida;
}

std::string capitalizar(std::string_view texto) {
  if (texto.empty()) return {};
  const auto n = static_cast<std::int32_t>(texto.size());
  std::int32_t fim = 0;
  UChar32 c;
  U8_NEXT(texto.data(), fim, n, c);
  // An ill-formed start has no upper case; the text is returned untouched rather than repaired.
  if (c < 0) return std::string(texto);
  // Full case mapping needs the root locale's string form, not u_toupper.
  std::string saida;
  // The root locale keeps the result the same on any machine; under Turkish rules "i" would become
  // a dotted capital. The rest is appended from the end of the first character, offset 2 for "ß".
  icu::UnicodeString(c).toUpper(icu::Locale::getRoot()).toUTF8String(saida);
  saida.append(texto.substr(static_cast<std::size_t>(fim)));
  return saida;
}

bool letra_ou_digito(char32_t c) {
  const auto u = static_cast<UChar32>(c);
  // The Alphabetic property is wider than the letter categories, taking in many combining vowel
  // signs, so words in scripts that use them are not split.
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(u) & U_GC_N_MASK) != 0;
}

}  // namespace quorlane
