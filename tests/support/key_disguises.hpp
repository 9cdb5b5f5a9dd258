#pragma once
// The ways a server may echo an ASCII API key so that a plain search misses
// it: an accent on every few characters, full-width letters, a blank every
// few characters, encoded for a URL, a form, HTML or a JSON string. Shared by
// the tests of the redaction and of the commands that show what a server
// said.

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"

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

// As a form body (application/x-www-form-urlencoded) carries the text with a
// blank after every `n`-th character: each blank as "+", letters, digits and
// "-._*" as they are, every other byte as "%XX". ASCII only.
inline std::string formulario(std::string_view texto, std::size_t n) {
  static constexpr char kHexa[] = "0123456789ABCDEF";
  std::string r;
  for (const char c : espacar_a_cada(texto, n)) {
    const auto b = static_cast<unsigned char>(c);
    if (c == ' ') {
      r += '+';
    } else if (std::isalnum(b) || c == '-' || c == '.' || c == '_' || c == '*') {
      r += c;
    } else {
      r += '%';
      r += kHexa[b >> 4];
      r += kHexa[b & 15];
    }
  }
  return r;
}

// The text inside a JSON string with every character as its "\uXXXX"
// escape; with `largura_total`, printable ASCII as its full-width form
// (U+FF01…U+FF5E). ASCII only.
inline std::string escapes_json(std::string_view texto, bool largura_total = false) {
  static constexpr char kHexa[] = "0123456789abcdef";
  std::string r;
  for (const char c : texto) {
    auto u = static_cast<unsigned>(static_cast<unsigned char>(c));
    if (largura_total && c > ' ' && c <= '~') u = 0xFF01 + (u - '!');
    r += "\\u";
    for (int k = 12; k >= 0; k -= 4) r += kHexa[(u >> k) & 15];
  }
  return r;
}

struct FormaDaChave {
  std::string nome;
  std::string em_json;  // as it stands between the quotes of a JSON string
};

// Every form above (and the key as sent) as a JSON text carries it: what a
// model's answer may hold where the program reads a text.
inline std::vector<FormaDaChave> formas_da_chave_em_json(std::string_view chave) {
  const auto em_json = [](const std::string& texto) {
    const std::string literal = escrever_compacto(Json(texto));
    return literal.substr(1, literal.size() - 2);
  };
  std::string maiuscula(chave);
  for (char& c : maiuscula) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string k(chave);
  const std::string invisivel = k.substr(0, 6) + "\u200b" + k.substr(6, 6) + "\u2060" + k.substr(12, 6) + "\u00ad" +
                                k.substr(18);
  std::vector<FormaDaChave> formas = {
      {"como foi enviada", em_json(k)},
      {"em maiúsculas", em_json(maiuscula)},
      {"com invisíveis dentro", em_json(invisivel)},
      {"acento a cada 3", em_json(acentuar_a_cada(k, 3))},
      {"em largura total", em_json(alargar(k))},
      {"espaço a cada 7", em_json(espacar_a_cada(k, 7))},
      {"quebra de linha a cada 5", em_json(espacar_a_cada(k, 5, "\n"))},
      {"espaço rígido a cada 6", em_json(espacar_a_cada(k, 6, "\u00a0"))},
      {"em porcento", em_json(porcento(k))},
      {"em referências HTML", em_json(referencias_html(k))},
      {"em referências HTML hexadecimais", em_json(referencias_html(k, true))},
      {"em formulário, '+' a cada 4", em_json(formulario(k, 4))},
      {"em formulário, '+' a cada 1", em_json(formulario(maiuscula, 1))},
      {"em escapes JSON", escapes_json(k)},
      {"em escapes JSON de largura total", escapes_json(k, true)},
      {"tudo junto", em_json(espacar_a_cada(alargar(acentuar_a_cada(k, 2)), 4, "\u00a0\u200b"))},
  };
  return formas;
}

}  // namespace quorlane::teste
