#pragma once
// What a typed text becomes on the printed documents. Their fonts (the base
// fonts Helvetica and Helvetica-Bold) draw the characters of one code page,
// WinAnsiEncoding: Latin letters with their accents, "·", "—", "•", "×",
// "±", "µ", "°", "½", "²", "³" and a few more. Every other character is
// written in a plain form that keeps its meaning, never as another sign:
//
//   Greek letters by name       "β-HCG" → "beta-HCG", "Δ peso" → "Delta peso"
//   Greek words as words        "Νίκος Παπαδόπουλος" → "Níkos Papadópoulos"
//   superscripts as a power     "10⁹/L" → "10^9/L" ("m²" stays)
//   subscripts as digits        "SpO₂" → "SpO2"
//   relations in words          "PA ≠ 140/90" → "PA diferente de 140/90",
//                               "≯" → "não maior que"; "≥" → ">="
//   fractions with a slash      "⅓" → "1/3", apart from a digit: "1⅓" → "1 1/3"
//   letters of other scripts    in Latin letters: "Иван" → "Ivan"
//   other letters               their base letter: "Ș" → "S", "Ł" → "L"
//
// Only what has no plain form (emoji, pictographs, invisible marks) is left
// out, and then so that no blank or glued piece stays behind: a word made
// only of such characters goes with its blank, an emptied pair of brackets
// or quotes goes (also one with blanks inside: "dor ( 😀 ) forte"), a sign
// left without its word joins the word before it (an opening one the word
// after it), and a dash or bullet left with nothing to stand between or
// before goes too.
//
// A Greek word is a run of three Greek letters or more; in a text that holds
// one, a shorter run standing apart (an initial, "ο") is Greek text too. A
// run glued to Latin letters, digits or a hyphen ("β-HCG", "TNF-α", "Aβ42")
// and a lone pair ("TCR αβ") keep the letters' names.

#include <string>
#include <string_view>

namespace quorlane {

// The text as the documents print it: made only of characters of the code
// page (and white space), as above. A text that needs none of it comes back
// exactly as typed.
std::string texto_do_papel(std::string_view texto);

// The text as bytes of the code page, after texto_do_papel; white space
// becomes a plain space.
std::string texto_em_winansi(std::string_view texto);

// Whether anything but blanks of the text reaches the paper.
bool desenha_algo(std::string_view texto);

}  // namespace quorlane
