#pragma once
// Text helpers shared by every module: white space in the Unicode sense and
// UTF-8 checks.

#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

// Removes White_Space characters (Unicode property, so NBSP, NEL and the
// ideographic space too; not the zero-width space) from both ends.
std::string aparar(std::string_view texto);
// The same at the start only.
std::string_view aparar_inicio(std::string_view texto);

// True when the text holds only White_Space characters (or nothing).
bool so_espacos(std::string_view texto);

// True when the bytes are well-formed UTF-8.
bool utf8_valido(std::string_view bytes);

// The bytes as UTF-8 text: each maximal ill-formed part becomes U+FFFD (file
// names on disk are bytes, the replies are text).
std::string substituir_utf8_invalido(std::string_view bytes);

// The first n characters (Unicode scalar values, so none is split) of a UTF-8
// text; the whole text when it is that short.
std::string primeiros_caracteres(std::string_view texto, std::size_t n);

// A value from outside quoted in an error text: its first 200 characters,
// followed by "…" when it went on (a 10 MB name must not give a 10 MB
// message). Every message that repeats such a value goes through here.
inline constexpr std::size_t kCaracteresCitados = 200;
std::string citar_valor(std::string_view valor);

// The text cut at every "\n" (the pieces keep any "\r"); an empty text is
// one empty line, and a final "\n" leaves an empty last line.
std::vector<std::string_view> dividir_em_linhas(std::string_view texto);

// The words of a text: the pieces between runs of White_Space characters
// (line breaks included), empty pieces dropped.
std::vector<std::string_view> dividir_em_palavras(std::string_view texto);

// The runs of ASCII letters and digits of a text, everything else between
// them: the words of a text already folded to plain letters ("jejum de 8h"
// gives "jejum", "de", "8h").
std::vector<std::string> palavras_ascii(std::string_view texto);

// The number of characters (Unicode scalar values) of a UTF-8 text.
std::size_t contar_caracteres(std::string_view texto);

// The text as Unicode scalar values and back (an ill-formed byte becomes
// U+FFFD), for rules that work character by character.
std::u32string para_caracteres(std::string_view texto);
std::string de_caracteres(std::u32string_view caracteres);

// The pieces of the text between runs of White_Space characters, joined by
// one space: inner runs collapsed, both ends trimmed.
std::string juntar_palavras(std::string_view texto);

// The text with its first character upper-cased in full (one character may
// become several: "ß" gives "SS"), the rest as it stands.
std::string capitalizar(std::string_view texto);

// Letters and digits in the Unicode sense: the Alphabetic property or a
// number category (Nd, Nl, No). Everything else separates words.
bool letra_ou_digito(char32_t c);

}  // namespace quorlane
