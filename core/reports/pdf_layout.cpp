/*
 * Breaks text into lines that fit a width in millimetres, formats numbers for print, writes PDF
 * content-stream operators and reads the size of a JPEG. Measuring and drawing both convert the
 * text with texto_em_winansi, so a width is that of the very bytes drawn. The wrapping functions
 * first pass the text through texto_do_papel, then fill lines word by word, shortening or cutting
 * a word that is too wide alone. Positions are in millimetres with y growing upwards, and become
 * points only when an operator is written. The page cursor belongs to the caller, which must act
 * on the page turns it is told of.
 */
#include "core/reports/pdf_layout.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"

namespace quorlane {

// An inch is 25.4 mm and 72 points, so 25.4 mm gives 72.
double mm_para_pontos(double mm) {
  return mm * 72.0 / 25.4;
}

// Takes a font size in points and gives the line's height in millimetres: size 10 gives 0.42 × 10
// + 1.6 = 5.8 mm.
double avanco_de_linha(double pontos) {
  return 0.42 * pontos + 1.6;
}

// --- Cursor --------------------------------------------------------------------

namespace {

// Sums of millimetres land a hair off the limit ("20" as 19.999999999999996):
// a line that ends exactly on it is on the page.
constexpr double kFolgaMm = 1e-6;

}  // namespace

// Moves first and tests afterwards. When the page turns, the cursor starts at the top and what was
// left of `mm` is not carried over. True tells the caller that a new page has begun.
bool descer(CursorDaPagina& cursor, double mm) {
  cursor.y -= mm;
  if (cursor.y >= kLimiteInferiorMm - kFolgaMm) return false;
  cursor.y = kTopoDoTextoMm;
  ++cursor.paginas;
  return true;
}

// Asks whether a block of this height fits before anything is drawn, and leaves the cursor where
// it is if so. It never takes the height off: the caller still has to move down by what it draws.
bool garantir_espaco(CursorDaPagina& cursor, double altura) {
  if (cursor.y - altura >= kLimiteInferiorMm - kFolgaMm) return false;
  cursor.y = kTopoDoTextoMm;
  ++cursor.paginas;
  return true;
}

// --- Text ----------------------------------------------------------------------

namespace {

// Glyph widths of the code page's bytes in thousandths of the size, as the
// base fonts' metrics give them (0 where the code page has no character).
// clang-format off
constexpr std::uint16_t kLargurasRegular[256] = {
       0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,  // 00
       0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,  // 10
     278,  278,  355,  556,  556,  889,  667,  191,  333,  333,  389,  584,  278,  333,  278,  278,  // 20
     556,  556,  556,  556,  556,  556,  556,  556,  556,  556,  278,  278,  584,  584,  584,  556,  // 30
    1015,  667,  667,  722,  722,  667,  611,  778,  722,  278,  500,  667,  556,  833,  722,  778,  // 40
     667,  778,  722,  667,  611,  722,  667,  944,  667,  667,  611,  278,  278,  278,  469,  556,  // 50
     333,  556,  556,  500,  556,  556,  278,  556,  556,  222,  222,  500,  222,  833,  556,  556,  // 60
     556,  556,  333,  500,  278,  556,  500,  722,  500,  500,  500,  334,  260,  334,  584,    0,  // 70
     556,    0,  222,  556,  333, 1000,  556,  556,  333, 1000,  667,  333, 1000,    0,  611,    0,  // 80
       0,  222,  222,  333,  333,  350,  556, 1000,  333, 1000,  500,  333,  944,    0,  500,  667,  // 90
     278,  333,  556,  556,  556,  556,  260,  556,  333,  737,  370,  556,  584,  333,  737,  333,  // A0
     400,  584,  333,  333,  333,  556,  537,  278,  333,  333,  365,  556,  834,  834,  834,  611,  // B0
     667,  667,  667,  667,  667,  667, 1000,  722,  667,  667,  667,  667,  278,  278,  278,  278,  // C0
     722,  722,  778,  778,  778,  778,  778,  584,  778,  722,  722,  722,  722,  667,  667,  611,  // D0
     556,  556,  556,  556,  556,  556,  889,  500,  556,  556,  556,  556,  278,  278,  278,  278,  // E0
     556,  556,  556,  556,  556,  556,  556,  584,  611,  556,  556,  556,  556,  500,  556,  500,  // F0
};
constexpr std::uint16_t kLargurasNegrito[256] = {
       0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,  // 00
       0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,  // 10
     278,  333,  474,  556,  556,  889,  722,  238,  333,  333,  389,  584,  278,  333,  278,  278,  // 20
     556,  556,  556,  556,  556,  556,  556,  556,  556,  556,  333,  333,  584,  584,  584,  611,  // 30
     975,  722,  722,  722,  722,  667,  611,  778,  722,  278,  556,  722,  611,  833,  722,  778,  // 40
     667,  778,  722,  667,  611,  722,  667,  944,  667,  667,  611,  333,  278,  333,  584,  556,  // 50
     333,  556,  611,  556,  611,  556,  333,  611,  611,  278,  278,  556,  278,  889,  611,  611,  // 60
     611,  611,  389,  556,  333,  611,  556,  778,  556,  556,  500,  389,  280,  389,  584,    0,  // 70
     556,    0,  278,  556,  500, 1000,  556,  556,  333, 1000,  667,  333, 1000,    0,  611,    0,  // 80
       0,  278,  278,  500,  500,  350,  556, 1000,  333, 1000,  556,  333,  944,    0,  500,  667,  // 90
     278,  333,  556,  556,  556,  556,  280,  556,  333,  737,  370,  556,  584,  333,  737,  333,  // A0
     400,  584,  333,  333,  333,  611,  556,  278,  333,  333,  365,  556,  834,  834,  834,  611,  // B0
     722,  722,  722,  722,  722,  722, 1000,  722,  667,  667,  667,  667,  278,  278,  278,  278,  // C0
     722,  722,  778,  778,  778,  778,  778,  584,  778,  722,  722,  722,  722,  667,  667,  611,  // D0
     556,  556,  556,  556,  556,  556,  889,  556,  556,  556,  556,  556,  278,  278,  278,  278,  // E0
     611,  611,  611,  611,  611,  611,  611,  584,  611,  611,  611,  611,  611,  556,  611,  556,  // F0
};
// clang-format on

// Width in mm of code-page bytes.
double largura_dos_bytes(FonteDoPdf fonte, double pontos, std::string_view bytes) {
  // The regular and bold tables differ, so a text must be measured in the font it will be drawn
  // in. The sum stays in whole thousandths until the end: 1000 of them at 72 points make 25.4 mm.
  const std::uint16_t* larguras =
      fonte == FonteDoPdf::negrito ? kLargurasNegrito : kLargurasRegular;
  std::uint32_t milesimos = 0;
  // The bytes are read as unsigned because those above 0x7F could be negative as plain char and
  // index outside the table.
  for (const unsigned char b : bytes) milesimos += larguras[b];
  return milesimos / 1000.0 * pontos * 25.4 / 72.0;
}

// A word wider than `largura_mm` in pieces that fit, cut between characters
// (never before a combining mark, which belongs to the letter before it);
// each piece holds at least one character.
std::vector<std::string> cortar_palavra(std::string_view palavra, FonteDoPdf fonte, double pontos,
                                        double largura_mm) {
  std::vector<std::string> pedacos;
  std::string pedaco;
  const auto n = static_cast<std::int32_t>(palavra.size());
  std::int32_t i = 0;
  while (i < n) {
    const std::int32_t inicio = i;
    UChar32 c;
    // U8_NEXT moves `i` past one whole character and gives a negative `c` for malformed UTF-8. The
    // bytes between `inicio` and `i` are kept either way, so the pieces joined again make the
    // original word.
    U8_NEXT(palavra.data(), i, n, c);
    const std::string_view caractere =
        palavra.substr(static_cast<std::size_t>(inicio), static_cast<std::size_t>(i - inicio));
    const bool marca = c >= 0 && (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
    // The test for an empty piece lets a first character in even when it alone is too wide;
    // otherwise the cut could yield empty pieces. A mark stays with its letter even if that takes
    // the piece past the width.
    if (!pedaco.empty() && !marca &&
        largura_do_texto(fonte, pontos, pedaco + std::string(caractere)) > largura_mm)
      pedacos.push_back(std::move(pedaco)), pedaco.clear();
    pedaco += caractere;
  }
  if (!pedaco.empty()) pedacos.push_back(std::move(pedaco));
  return pedacos;
}

// The words of a cell, each sign standing alone ("%)", "—") joined to the
// word before it, so that "(+59,1 %)" never ends a line at "(+59,1".
std::vector<std::string> palavras_da_celula(std::string_view texto) {
  std::vector<std::string> unidades;
  for (const auto palavra : dividir_em_palavras(texto)) {
    bool so_sinais = true;
    for (const char32_t c : para_caracteres(palavra)) so_sinais = so_sinais && !letra_ou_digito(c);
    // A sign at the very start of the cell has no word before it and stands as its own unit.
    // Otherwise "(+59,1" and "%)" become one unit with a space inside, which numero_na_largura
    // must accept.
    if (so_sinais && !unidades.empty())
      unidades.back() += " " + std::string(palavra);
    else
      unidades.emplace_back(palavra);
  }
  return unidades;
}

// A number word wider than the room, as a power of ten with the most
// decimals (two at most) that fit: "1234567890123456,0" → "1,23E+15",
// "(+12345678901234567,5 %)" → "(+1,23E+16 %)". Its opening bracket and
// sign stay before it, its closing signs after it. None for a word that is
// not a number.
std::optional<std::string> numero_na_largura(std::string_view palavra, FonteDoPdf fonte,
                                             double pontos, double largura_mm) {
  std::size_t i = 0;
  while (i < palavra.size() && (palavra[i] == '(' || palavra[i] == '+' || palavra[i] == '-')) ++i;
  std::size_t j = i;
  // Moves `j` over a run of digits and tells whether there was at least one.
  const auto algarismos = [&] {
    const std::size_t de = j;
    while (j < palavra.size() && palavra[j] >= '0' && palavra[j] <= '9') ++j;
    return j > de;
  };
  if (!algarismos()) return std::nullopt;
  // A separator belongs to the number only when digits follow it. In "12," the position goes back
  // to the comma, which then counts as a closing sign.
  if (j + 1 < palavra.size() && (palavra[j] == ',' || palavra[j] == '.')) {
    const std::size_t ponto = j++;
    if (!algarismos()) j = ponto;
  }
  const std::string_view resto = palavra.substr(j);
  // Only closing signs may follow, and the space is among them for units such as "(+59,1 %)".
  // Dates, "12kg" and "1.234,5" are refused: the last reads as 1.234 and leaves ",5", which holds
  // a digit.
  if (resto.find_first_not_of(")%,;:. ") != std::string_view::npos) return std::nullopt;
  std::string numero(palavra.substr(i, j - i));
  // from_chars reads only a point as the decimal separator. A number beyond the range of double is
  // refused just below.
  std::replace(numero.begin(), numero.end(), ',', '.');
  double valor = 0;
  if (std::from_chars(numero.data(), numero.data() + numero.size(), valor).ec != std::errc())
    return std::nullopt;
  std::string forma;
  // Tries two decimals, then one, then none. If even the last is too wide it is returned all the
  // same, so a number always gets an answer; numeros_que_cabem relies on this.
  for (int casas = 2; casas >= 0; --casas) {
    forma = std::string(palavra.substr(0, i)) + numero_em_potencia_de_dez(valor, casas) +
            std::string(resto);
    if (largura_do_texto(fonte, pontos, forma) <= largura_mm) break;
  }
  return forma;
}

// Greedy filling: a word joins the open line after one space while the line
// stays within `maximo` characters and `largura_mm`.
template <class Palavras>
std::vector<std::string> encher_linhas(const Palavras& palavras, FonteDoPdf fonte, double pontos,
                                       double largura_mm, std::size_t maximo) {
  // A line's width is the plain sum of its bytes' widths, so adding the space and the word gives
  // the same measure as the whole line without measuring it again.
  const double espaco = largura_do_texto(fonte, pontos, " ");
  std::vector<std::string> linhas;
  std::string linha;
  std::size_t tamanho = 0;  // characters of `linha`
  double largura = 0;       // its width
  for (const std::string_view palavra : palavras) {
    const std::size_t n = contar_caracteres(palavra);
    const double w = largura_do_texto(fonte, pontos, palavra);
    // `maximo` only limits what may join an open line. A single word with more characters than
    // that still takes a line of its own, provided it fits the width.
    if (tamanho > 0 && tamanho + 1 + n <= maximo && largura + espaco + w <= largura_mm) {
      linha += ' ';
      linha += palavra;
      tamanho += 1 + n;
      largura += espaco + w;
      continue;
    }
    if (tamanho > 0) linhas.push_back(std::move(linha));
    linha = std::string(palavra);
    tamanho = n;
    largura = w;
    if (w > largura_mm) {
      // A number is tried before cutting, since digits split over two lines would read as two
      // numbers. The short form stays as the open line, so the next word may still join it.
      if (auto numero = numero_na_largura(palavra, fonte, pontos, largura_mm)) {
        linha = std::move(*numero);
        tamanho = contar_caracteres(linha);
        largura = largura_do_texto(fonte, pontos, linha);
        continue;
      }
      // A non-empty word gives at least one piece, which back() needs. The last piece becomes the
      // open line, and those before it are closed in order.
      auto pedacos = cortar_palavra(palavra, fonte, pontos, largura_mm);
      linha = std::move(pedacos.back());
      pedacos.pop_back();
      for (auto& p : pedacos) linhas.push_back(std::move(p));
      tamanho = contar_caracteres(linha);
      largura = largura_do_texto(fonte, pontos, linha);
    }
  }
  // A text without words still gives one empty line, so the result is never empty.
  if (tamanho > 0 || linhas.empty()) linhas.push_back(std::move(linha));
  return linhas;
}

}  // namespace

double largura_do_texto(FonteDoPdf fonte, double pontos, std::string_view texto) {
  return largura_dos_bytes(fonte, pontos, texto_em_winansi(texto));
}

std::size_t caracteres_por_linha(double pontos) {
  // Size 10 gives 174 / 1.9 = 91.6, so 91 characters; size 50 would give 18 and is raised to 20.
  const double n = std::floor(174.0 / (0.19 * pontos));
  return n >= 20.0 ? static_cast<std::size_t>(n) : 20;
}

std::vector<std::string> quebrar_em_linhas(std::string_view original, double pontos) {
  const std::string texto = texto_do_papel(original);
  // Both limits hold here: the character count for the size and the measured width between the
  // margins.
  return encher_linhas(dividir_em_palavras(texto), FonteDoPdf::regular, pontos,
                       kLimiteDireitoMm - kMargemEsquerdaMm, caracteres_por_linha(pontos));
}

std::vector<std::string> quebrar_na_largura(std::string_view original, FonteDoPdf fonte,
                                            double pontos, double largura_mm) {
  const std::string texto = texto_do_papel(original);
  // A single line that fits is returned as it is, inner spacing included. A text with line breaks
  // goes through the words even when narrow, as a line break must not reach a drawn line.
  const bool uma_linha = texto.find_first_of("\n\r") == std::string_view::npos;
  if (uma_linha && largura_do_texto(fonte, pontos, texto) <= largura_mm)
    return {std::string(texto)};
  return encher_linhas(palavras_da_celula(texto), fonte, pontos, largura_mm,
                       std::numeric_limits<std::size_t>::max());
}

std::vector<std::vector<std::string>> quebrar_celulas(std::span<const CelulaDaTabela> celulas,
                                                      FonteDoPdf fonte, double pontos) {
  std::vector<std::vector<std::string>> linhas;
  for (std::size_t k = 0; k < celulas.size(); ++k) {
    // A column's room ends a fixed gap before the next one starts, and the last runs to the right
    // margin. The cells must therefore come in rising order of x_mm, or the room would be
    // negative.
    const double fim =
        k + 1 < celulas.size() ? celulas[k + 1].x_mm - kEspacoEntreColunasMm : kLimiteDireitoMm;
    linhas.push_back(quebrar_na_largura(celulas[k].texto, fonte, pontos, fim - celulas[k].x_mm));
  }
  return linhas;
}

std::string numero_em_potencia_de_dez(double valor, int casas) {
  char buf[64];
  // 1234.5 with two decimals comes out as "1.23e+03" and is turned into "1,23E+03" below. If the
  // number does not fit the buffer the text is empty.
  const auto [fim, ec] =
      std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific, casas);
  std::string s(buf, ec == std::errc() ? fim : buf);
  for (char& c : s) c = c == 'e' ? 'E' : c == '.' ? ',' : c;
  // Among finite values only negative zero has no digit from 1 to 9 before the E: "-0,00E+00"
  // loses its sign.
  if (s.starts_with('-') && s.substr(0, s.find('E')).find_first_of("123456789") == std::string::npos)
    s.erase(0, 1);
  return s;
}

std::string numeros_que_cabem(std::string_view original, FonteDoPdf fonte, double pontos,
                              double largura_mm) {
  std::string texto = texto_do_papel(original);
  std::vector<std::string> palavras;
  for (const auto p : dividir_em_palavras(texto)) palavras.emplace_back(p);
  const auto juntas = [&] {
    std::string s;
    for (const auto& p : palavras) s += (s.empty() ? "" : " ") + p;
    return s;
  };
  if (largura_do_texto(fonte, pontos, texto) <= largura_mm) return texto;
  // The widest number first, until the text fits.
  for (;;) {
    std::size_t maior = palavras.size();
    double largura_maior = 0;
    for (std::size_t k = 0; k < palavras.size(); ++k) {
      const double w = largura_do_texto(fonte, pontos, palavras[k]);
      // The width of 0 only asks whether the word is a number, since that answer does not depend
      // on the width. A word already shortened holds an "E" and is refused, so each number is
      // chosen at most once and the loop ends.
      if (w > largura_maior && numero_na_largura(palavras[k], fonte, pontos, 0)) {
        maior = k;
        largura_maior = w;
      }
    }
    // With no number left to shorten the text is returned even if still too wide, so the caller
    // cannot take the width for granted.
    if (maior == palavras.size()) return juntas();
    // What the other words and spaces take up. The chosen number gets the remaining room, which
    // may be negative; it then takes its shortest form.
    const double resto = largura_do_texto(fonte, pontos, juntas()) - largura_maior;
    palavras[maior] = *numero_na_largura(palavras[maior], fonte, pontos, largura_mm - resto);
    if (largura_do_texto(fonte, pontos, juntas()) <= largura_mm) return juntas();
  }
}

bool mostra_algarismo(std::string_view numero) {
  return numero.find_first_of("123456789") != std::string_view::npos;
}

std::string sem_sinal_no_zero(std::string numero) {
  // Judged by the digits printed, not by the value: -0.04 rounded to "-0,0" becomes "0,0", while
  // "-0,1" keeps its sign.
  if (numero.starts_with('-') && !mostra_algarismo(numero)) numero.erase(0, 1);
  return numero;
}

std::string com_sinal(double valor, std::string numero) {
  numero = sem_sinal_no_zero(std::move(numero));
  // 2.5 with "2,5" gives "+2,5", but 0.04 with "0,0" stays "0,0", as a plus on a printed zero
  // would claim a rise nobody can see. A negative number brings its own minus.
  return (valor > 0 && mostra_algarismo(numero) ? "+" : "") + numero;
}

std::string formatar_valor(double valor, std::string_view unidade) {
  // The sign is settled before the unit is added, because a digit in the unit would pass for a
  // digit of the number.
  std::string texto = sem_sinal_no_zero(valor_com_unidade(valor, unidade));
  if (!unidade.empty()) {
    texto += ' ';
    texto += unidade;
  }
  return texto;
}

// --- Heading block ---------------------------------------------------------------

std::vector<LinhaDoBloco> linhas_do_cabecalho(const ReportHeader& cabecalho,
                                              std::string_view titulo, std::string_view paciente,
                                              Dia dia) {
  using F = FonteDoPdf;
  // Each line holds its font, size, text and height in millimetres, the height being what
  // avanco_de_linha gives for the size: 13 points, 7.06 mm. An empty field adds no line and so
  // takes no room, and the credential appears only beside a clinician's name.
  std::vector<LinhaDoBloco> linhas;
  if (!cabecalho.clinic.empty()) linhas.push_back({F::negrito, 13.0, cabecalho.clinic, 7.06});
  if (!cabecalho.clinician.empty()) {
    std::string linha = cabecalho.clinician;
    if (!cabecalho.credential.empty()) linha += " · " + cabecalho.credential;
    linhas.push_back({F::regular, 9.5, std::move(linha), 5.59});
  }
  if (!cabecalho.address.empty()) linhas.push_back({F::regular, 8.5, cabecalho.address, 5.17});
  if (!cabecalho.contact.empty()) linhas.push_back({F::regular, 8.5, cabecalho.contact, 5.17});
  // A gap of 4 mm before the title: no text, only height.
  linhas.push_back({F::regular, 0.0, "", 4.0});
  linhas.push_back({F::negrito, 16.0, std::string(titulo), 8.32});
  std::string nome = aparar(paciente);
  // A name the fonts cannot draw at all (only emoji) names no one on paper.
  if (!desenha_algo(nome)) nome = "Paciente não informado";
  linhas.push_back({F::regular, 10.5, nome + " · " + formatar_dia(dia, "%d/%m/%Y"), 6.01});
  return linhas;
}

// --- Content-stream operators ------------------------------------------------------

namespace {

std::string numero(double v) {
  // PDF numbers need a decimal point and allow no exponent, so every coordinate and size goes
  // through this fixed form.
  return numero_com_ponto(v, 3);
}

std::string pontos_de(double mm) {
  return numero(mm_para_pontos(mm));
}

}  // namespace

std::string operador_de_texto(FonteDoPdf fonte, double pontos, double x_mm, double y_mm,
                              std::string_view texto) {
  if (!std::isfinite(x_mm) || !std::isfinite(y_mm) || !std::isfinite(pontos)) return {};
  const std::string bytes = texto_em_winansi(texto);
  // 0xA0 is the no-break space in the code page. Text of spaces alone draws nothing, so it gives
  // an empty string that the caller can append as it is.
  if (bytes.find_first_not_of(" \xA0") == std::string::npos) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * bytes.size());
  // Written in hexadecimal, "A" (0x41) becomes "41", and brackets or backslashes in the text need
  // no escaping.
  for (const unsigned char b : bytes) {
    hex += kHex[b >> 4];
    hex += kHex[b & 0xF];
  }
  const std::string_view recurso = fonte == FonteDoPdf::negrito ? kRecursoNegrito : kRecursoRegular;
  // BT resets the text position, so the Td coordinates count from the page's origin and not from
  // the text drawn before.
  return "BT /" + std::string(recurso) + " " + numero(pontos) + " Tf " + pontos_de(x_mm) + " " +
         pontos_de(y_mm) + " Td <" + hex + "> Tj ET\n";
}

std::string operador_de_linha(std::span<const PontoMm> pontos, double cinza, double largura_pt) {
  // A line needs two points: the first is the "m" that starts the path, each later one an "l"
  // drawn to it.
  if (pontos.size() < 2) return {};
  // A point that is not a number would put "nan" into the page.
  for (const auto& p : pontos)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
  // q and Q enclose the grey and the line width, so they do not carry over to what is drawn next.
  // Grey runs from 0 (black) to 1 (white).
  std::string s = "q " + numero(std::clamp(cinza, 0.0, 1.0)) + " G " + numero(largura_pt) + " w";
  for (std::size_t k = 0; k < pontos.size(); ++k)
    s += " " + pontos_de(pontos[k].x) + " " + pontos_de(pontos[k].y) + (k == 0 ? " m" : " l");
  return s + " S Q\n";
}

std::string operador_de_imagem(std::string_view recurso, double x_mm, double y_mm,
                               double largura_mm, double altura_mm) {
  // PDF draws an image into a unit square, which "cm" stretches to the given size with its lower
  // left corner at x, y. Without the closing Q everything after it would be stretched too.
  // `recurso` must be a name in the page's resources.
  return "q " + pontos_de(largura_mm) + " 0 0 " + pontos_de(altura_mm) + " " + pontos_de(x_mm) +
         " " + pontos_de(y_mm) + " cm /" + std::string(recurso) + " Do Q\n";
}

// --- JPEG ------------------------------------------------------------------------

Resultado<CabecalhoJpeg> ler_cabecalho_jpeg(std::string_view bytes) {
  // Walks the JPEG's segments from the start up to the first frame header, which holds the size
  // and the number of components. Nothing is decoded, and the image data after that header is not
  // looked at.
  const auto recusar = [] { return falha("a imagem não é um JPEG legível"); };
  const auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const auto u16 = [&](std::size_t i) {
    // JPEG stores the high byte first: 0x01 0x2C is 300.
    return static_cast<std::uint32_t>(u8(i) << 8 | u8(i + 1));
  };
  if (bytes.size() < 4 || u8(0) != 0xFF || u8(1) != 0xD8) return recusar();
  CabecalhoJpeg c;
  std::size_t i = 2;
  // Four bytes, the marker and its length, must be there before any of them is read.
  while (i + 4 <= bytes.size()) {
    if (u8(i) != 0xFF) return recusar();
    const unsigned marcador = u8(i + 1);
    if (marcador == 0xFF) {  // fill byte
      // One step only, so that the next 0xFF is tried as the start of the marker.
      ++i;
      continue;
    }
    if (marcador == 0x01 || (marcador >= 0xD0 && marcador <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    const std::size_t tamanho = u16(i + 2);
    // The length counts its own two bytes but not the marker's. Once the segment is known to end
    // inside the data, reads within its length need no further test.
    if (tamanho < 2 || i + 2 + tamanho > bytes.size()) return recusar();
    const std::size_t dados = i + 4;
    // Seven is the length field plus the five letters. The flag is set only when this segment
    // comes before the frame, where the reading stops.
    if (marcador == 0xEE && tamanho >= 7 && bytes.substr(dados, 5) == "Adobe") c.adobe = true;
    // The three codes left out lie in the same range but are not frames: 0xC4 and 0xCC define
    // coding tables and 0xC8 is reserved.
    const bool quadro = marcador >= 0xC0 && marcador <= 0xCF && marcador != 0xC4 &&
                        marcador != 0xC8 && marcador != 0xCC;
    if (quadro) {
      // Eight bytes cover the length, the sample precision, the height, the width and the
      // component count, which are read below in that order.
      if (tamanho < 8 || u8(dados) != 8) return recusar();  // 8 bits per sample only
      c.altura = u16(dados + 1);
      c.largura = u16(dados + 3);
      c.componentes = u8(dados + 5);
      if (c.largura == 0 || c.altura == 0 ||
          (c.componentes != 1 && c.componentes != 3 && c.componentes != 4))
        return recusar();
      return c;
    }
    if (marcador == 0xDA || marcador == 0xD9) return recusar();  // image data before any frame
    // Two bytes of marker plus the length lead to the next marker.
    i += 2 + tamanho;
  }
  return recusar();
}

}  // namespace quorlane
