#pragma once
// Text helpers shared by every module: white space in the Unicode sense and
// UTF-8 checks.

#include <string>
#include <string_view>

namespace quorlane {

// Removes White_Space characters (Unicode property, so NBSP, NEL and the
// ideographic space too; not the zero-width space) from both ends.
std::string aparar(std::string_view texto);

// True when the text holds only White_Space characters (or nothing).
bool so_espacos(std::string_view texto);

// True when the bytes are well-formed UTF-8.
bool utf8_valido(std::string_view bytes);

// The bytes as text: each ill-formed sequence becomes U+FFFD (a file name
// from a foreign disk, say).
std::string utf8_com_substituicao(std::string_view bytes);

// The first n characters (Unicode scalar values, so none is split) of a UTF-8
// text; the whole text when it is that short.
std::string primeiros_caracteres(std::string_view texto, std::size_t n);

}  // namespace quorlane
