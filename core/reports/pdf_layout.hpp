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

namespace quorlane {

// --- Geometry ------------------------------------------------------------------

inline constexpr double kLarguraDaPaginaMm = 210.0;  // A4 portrait
inline constexpr double kAlturaDaPaginaMm = 297.0;
inline constexpr double kTopoDoTextoMm = 279.0;    // first baseline of every page
inline constexpr double kLimiteInferiorMm = 20.0;  // no baseline below this
inline constexpr double kMargemEsquerdaMm = 18.0;
// The table columns of the documents.
inline constexpr double kColunasMm[] = {18.0, 105.0, 140.0, 172.0};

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

// The widest line of a paragraph, in characters: floor(174 / (0.19 × size)),
// at least 20.
std::size_t caracteres_por_linha(double pontos);

// Greedy wrapping at white space (the text's own line breaks are not kept);
// a word longer than a line stands alone, unbroken. A text without words is
// one empty line. Lengths count Unicode scalar values.
std::vector<std::string> quebrar_em_linhas(std::string_view texto, double pontos);

// The number text of the consultation report: decimals by unit (see
// valor_com_unidade), decimal comma, then " " and the unit when there is one.
std::string formatar_valor(double valor, std::string_view unidade);

// UTF-8 text as bytes of the base fonts' code page (WinAnsiEncoding). A
// character the code page lacks is written as its base letter ("Ș" → "S",
// "Ł" → "L", "ﬁ" → "fi"), else as "?", so a name on a medical document stays
// recognisable; white space becomes a plain space and invisible marks and
// controls are left out.
std::string texto_em_winansi(std::string_view texto);

// --- Heading block ---------------------------------------------------------------

enum class FonteDoPdf : std::uint8_t { regular, negrito };  // Helvetica, Helvetica-Bold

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
// informado", " · ", the day as dd/mm/yyyy).
std::vector<LinhaDoBloco> linhas_do_cabecalho(const ReportHeader& cabecalho,
                                              std::string_view titulo, std::string_view paciente,
                                              Dia dia);

// --- Content-stream operators ------------------------------------------------------

// Resource names shared by the writer and the operators.
inline constexpr std::string_view kRecursoRegular = "F1";
inline constexpr std::string_view kRecursoNegrito = "F2";

// One string at (x, y): the text as a hex string of code-page bytes, so no
// character of it can end the string early. Empty text draws nothing.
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
