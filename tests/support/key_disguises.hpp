#pragma once
// The ways a server may echo an ASCII API key so that a plain search misses
// it: an accent on every few characters, full-width letters, a blank every
// few characters. Shared by the tests of the redaction and of the commands
// that show what a server said.

#include <string>
#include <string_view>

namespace quorlane::teste {

// `extra` after every `n`-th character (counted in code points, so a
// multi-byte character is never split); after the last one only when
// `no_fim`.
inline std::string intercalar_a_cada(std::string_view texto, std::size_t n, std::string_view extra, bool no_fim) {
  std::string r;
  std::size_t contados = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    r += texto[i];
    const bool fim_do_caractere =
        i + 1 == texto.size() || (static_cast<unsigned char>(texto[i + 1]) & 0xC0) != 0x80;
    if (!fim_do_caractere || ++contados % n != 0) continue;
    if (no_fim || i + 1 < texto.size()) r += extra;
  }
  return r;
}

// A combining acute accent (U+0301) after every `n`-th character.
inline std::string acentuar_a_cada(std::string_view texto, std::size_t n) {
  return intercalar_a_cada(texto, n, "\u0301", true);
}

// Every printable ASCII character as its full-width form (U+FF01…U+FF5E).
inline std::string alargar(std::string_view texto) {
  std::string r;
  for (const char c : texto) {
    if (c <= ' ' || c > '~') {  // a blank or a byte of a character beyond ASCII
      r += c;
      continue;
    }
    const char32_t l = U'\uFF01' + static_cast<char32_t>(c - '!');
    r += static_cast<char>(0xE0 | (l >> 12));
    r += static_cast<char>(0x80 | ((l >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (l & 0x3F));
  }
  return r;
}

// Every byte as "%XX" (upper-case hex), as a URL would carry it.
inline std::string porcento(std::string_view texto) {
  static constexpr char kHexa[] = "0123456789ABCDEF";
  std::string r;
  for (const char c : texto) {
    const auto b = static_cast<unsigned char>(c);
    r += '%';
    r += kHexa[b >> 4];
    r += kHexa[b & 15];
  }
  return r;
}

// Every character as an HTML character reference: decimal ("&#115;") or,
// with `hexa`, hexadecimal ("&#x73;"). ASCII only.
inline std::string referencias_html(std::string_view texto, bool hexa = false) {
  static constexpr char kHexa[] = "0123456789abcdef";
  std::string r;
  for (const char c : texto) {
    const auto b = static_cast<unsigned char>(c);
    r += hexa ? std::string("&#x") + kHexa[b >> 4] + kHexa[b & 15] : "&#" + std::to_string(b);
    r += ';';
  }
  return r;
}

// `espaco` after every `n`-th character (not after the last one).
inline std::string espacar_a_cada(std::string_view texto, std::size_t n, std::string_view espaco = " ") {
  return intercalar_a_cada(texto, n, espaco, false);
}

}  // namespace quorlane::teste
