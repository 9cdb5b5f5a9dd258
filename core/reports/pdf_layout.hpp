#pragma once
// The pure half of the printed documents: page geometry, the cursor that
// starts new pages, paragraph wrapping, the heading block's lines, the text
// of the base fonts' code page and the content-stream operators. The writer
// over the PDF library (app/reports/pdf_writer) only assembles pages from
// these, so every position and every byte drawn can be checked here.
//
// All positions are millimetres in PDF page space: x from the left edge,
// y from the bottom edge.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/result.hpp"
#include "core/records/preferences.hpp"
#include "core/reports/printed_text.hpp"

namespace quorlane {

// --- Geometry ------------------------------------------------------------------

inline constexpr double kLarguraDaPaginaMm = 210.0;  // A4 portrait
inline constexpr double kAlturaDaPaginaMm = 297.0;
inline constexpr double kTopoDoTextoMm = 279.0;    // first baseline of every page
inline constexpr double kLimiteInferiorMm = 20.0;  // no baseline below this
inline constexpr double kMargemEsquerdaMm = 18.0;
// No text runs past this: 5 mm inside the paper's right edge, where every
// printer still reaches.
inline constexpr double kLimiteDireitoMm = 205.0;
// The table columns of the documents.
inline constexpr double kColunasMm[] = {18.0, 105.0, 140.0, 172.0};
// A cell's text keeps this far from the next column.
inline constexpr double kEspacoEntreColunasMm = 2.0;
// The baselines of a table cell that takes more than one line (9.5 pt text).
inline constexpr double kEntrelinhaDaCelulaMm = 4.2;

double mm_para_pontos(double mm);

// A line of text of `pontos` points moves the cursor down 0.42 × size + 1.6 mm.
double avanco_de_linha(double pontos);

// --- Cursor --------------------------------------------------------------------

struct CursorDaPagina {
  double y = kTopoDoTextoMm;  // baseline of the next line
  std::uint32_t paginas = 1;
};

// y -= mm; below the bottom limit a new page begins (y back at the top).
// True when it began one. 0 mm only checks.
bool descer(CursorDaPagina& cursor, double mm);

// Before a block that must not be split: a new page when `altura` does not
// fit above the bottom limit; y is not moved otherwise. True when it began one.
bool garantir_espaco(CursorDaPagina& cursor, double altura);

// --- Text ----------------------------------------------------------------------

enum class FonteDoPdf : std::uint8_t { regular, negrito };  // Helvetica, Helvetica-Bold

// The width of a text as drawn (its code-page bytes, see texto_em_winansi)
// in the font at the size, from the base fonts' glyph widths, in mm.
double largura_do_texto(FonteDoPdf fonte, double pontos, std::string_view texto);

// The widest line of a paragraph, in characters: floor(174 / (0.19 × size)),
// at least 20.
std::size_t caracteres_por_linha(double pontos);

// Greedy wrapping at white space (the text's own line breaks are not kept).
// A line closes at the count of characters above (Unicode scalar values),
// or earlier when its next word would pass the right limit; a word longer
// than a line by count stands alone, and only one wider than the page is cut
// between characters; a number is never cut: one wider than the page is
// written as a power of ten. A text without words is one empty line. The
// text is first put in the form the paper shows (texto_do_papel).
std::vector<std::string> quebrar_em_linhas(std::string_view texto, double pontos);

// A text in lines no wider than `largura_mm`: the text as it stands when it
// fits on one line, else greedy at white space (a sign standing alone, such
// as "%)", stays with the word before it), a word wider than a line cut
// between characters, but a number ("1234567890123456,0", "(+12,5 %)")
// written as a power of ten instead ("1,23E+15"). Used for table cells and
// heading lines, so nothing
// runs into the next column or off the paper. The text is first put in the
// form the paper shows.
std::vector<std::string> quebrar_na_largura(std::string_view texto, FonteDoPdf fonte, double pontos,
                                            double largura_mm);

// One cell of a table row: its column's x and its text.
struct CelulaDaTabela {
  double x_mm = kMargemEsquerdaMm;
  std::string texto;
};

// The lines of each cell of a row (cells in column order), each within its
// column: up to the next cell's x less the gap, the last cell up to the
// right limit. A short cell is one line holding its text unchanged.
std::vector<std::vector<std::string>> quebrar_celulas(std::span<const CelulaDaTabela> celulas,
                                                      FonteDoPdf fonte, double pontos);

// A number as a power of ten with `casas` decimals and a decimal comma:
// "1,23E+15", "-1,80E+308"; never "-0".
std::string numero_em_potencia_de_dez(double valor, int casas);

// The text as it stands when it is no wider than `largura_mm`; else with
// its numbers, widest first, as powers of ten until it is ("1,80E+308 kg"),
// so a line that is never wrapped keeps its number whole and on the paper.
std::string numeros_que_cabem(std::string_view texto, FonteDoPdf fonte, double pontos,
                              double largura_mm);

// The number text of the consultation report: decimals by unit (see
// valor_com_unidade), decimal comma, then " " and the unit when there is one.
// A value that rounds to zero has no sign: "0,0 cm", never "-0,0 cm".
std::string formatar_valor(double valor, std::string_view unidade);

// A number text ("-0,00", "-0.0") without its minus when every digit is 0.
std::string sem_sinal_no_zero(std::string numero);

// Whether a number text shows a digit other than 0.
bool mostra_algarismo(std::string_view numero);

// The number text of a change with its sign as the rounded text shows it:
// "+" before a value above zero whose text shows a digit, and no minus on a
// text that rounds to zero ("+0,1", "0,0", "-0,1").
std::string com_sinal(double valor, std::string numero);


// --- Heading block ---------------------------------------------------------------

// One line of a fixed block: its text (none for a plain gap) written at the
// left margin on the cursor line, then the cursor moves down `descida` mm.
struct LinhaDoBloco {
  FonteDoPdf fonte = FonteDoPdf::regular;
  double pontos = 0;
  std::string texto;
  double descida = 0;
};

// The heading of the first page: the clinic, the clinician (with " · " and
// the credential), the address and the contact, each only when not empty;
// a gap; the title; the patient line (trimmed name, or "Paciente não
// informado" when none of it reaches the paper, " · ", the day as
// dd/mm/yyyy).
std::vector<LinhaDoBloco> linhas_do_cabecalho(const ReportHeader& cabecalho,
                                              std::string_view titulo, std::string_view paciente,
                                              Dia dia);

// --- Content-stream operators ------------------------------------------------------

// Resource names shared by the writer and the operators.
inline constexpr std::string_view kRecursoRegular = "F1";
inline constexpr std::string_view kRecursoNegrito = "F2";

// One string at (x, y): the text as a hex string of code-page bytes, so no
// character of it can end the string early. A text that draws nothing but
// blanks (empty, or only characters the fonts lack) gives no operator.
std::string operador_de_texto(FonteDoPdf fonte, double pontos, double x_mm, double y_mm,
                              std::string_view texto);

struct PontoMm {
  double x = 0;
  double y = 0;
};

// An open polyline stroked in grey (0 black, 1 white) at a width in points;
// fewer than two points draw nothing.
std::string operador_de_linha(std::span<const PontoMm> pontos, double cinza, double largura_pt);

// An image resource drawn with its lower-left corner at (x, y), scaled to
// largura × altura mm.
std::string operador_de_imagem(std::string_view recurso, double x_mm, double y_mm,
                               double largura_mm, double altura_mm);

// --- JPEG ------------------------------------------------------------------------

// What a page needs to place a JPEG without decoding it.
struct CabecalhoJpeg {
  std::uint32_t largura = 0;
  std::uint32_t altura = 0;
  std::uint32_t componentes = 0;  // 1 grey, 3 colour, 4 CMYK
  bool adobe = false;             // an Adobe marker: CMYK stored inverted
};

// The frame header of a JPEG. Error: "a imagem não é um JPEG legível".
[[nodiscard]] Resultado<CabecalhoJpeg> ler_cabecalho_jpeg(std::string_view bytes);

}  // namespace quorlane
