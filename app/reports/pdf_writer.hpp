#pragma once
// The page writer of the printed documents (consultation report, clinical
// form, patient handout): A4 pages, each with its drawing layer "Laudo", the
// base fonts Helvetica and Helvetica-Bold, a cursor that starts new pages by
// itself, the heading block of the first page, wrapped paragraphs, table
// rows, polylines and JPEG images, and the save to a file.
//
// There is no flowing layout: every text goes at an explicit x on a given
// baseline, and the caller moves the cursor down after each line. The
// geometry, wrapping and code-page rules live in core/reports/pdf_layout; the
// PDF library stays behind this header.

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/files.hpp"
#include "core/common/result.hpp"
#include "core/records/preferences.hpp"
#include "core/reports/pdf_layout.hpp"

namespace quorlane {

// One document being drawn, for the length of one command. Move-only.
struct DocumentoPdf {
  DocumentoPdf();
  DocumentoPdf(DocumentoPdf&&) noexcept;
  DocumentoPdf& operator=(DocumentoPdf&&) noexcept;
  ~DocumentoPdf();

  CursorDaPagina cursor;  // the next baseline (mm) and the page count

  // The PDF library's document: fonts, pages, their layers and contents.
  struct Pdf;
  std::unique_ptr<Pdf> pdf;
};

// --- Building ----------------------------------------------------------------------

// One A4 page with its layer, the two fonts, the title in the document
// information and the current time as its creation and change time. Error:
// the PDF library's text.
[[nodiscard]] Resultado<DocumentoPdf> novo_documento_pdf(std::string_view titulo);

// The heading block (linhas_do_cabecalho) from the cursor, on the first page;
// a line too wide for the page goes on in further lines of its size.
void escrever_cabecalho_do_pdf(DocumentoPdf& documento, const ReportHeader& cabecalho,
                               std::string_view titulo, std::string_view paciente, Dia dia);

// The cursor moved down, on to a new page below the bottom limit; 0 mm only
// checks. A page (with its layer) is made only once something is drawn on
// it, so a document never ends with, nor holds, a sheet without text.
void descer(DocumentoPdf& documento, double mm);

// A new page when `altura` mm does not fit above the bottom limit.
void garantir_espaco(DocumentoPdf& documento, double altura);

// One string at (x, y) on the current page; the cursor does not move.
void escrever_texto(DocumentoPdf& documento, FonteDoPdf fonte, double pontos, double x_mm,
                    double y_mm, std::string_view texto);

// A paragraph wrapped at `pontos`, each line at the left margin followed by
// its line advance; a text without words still takes one line.
void quebrar_linhas(DocumentoPdf& documento, std::string_view texto, double pontos);

// From the cursor's line down to the last line of these paragraphs (each a
// text and its size), written one after the other by quebrar_linhas: what
// garantir_espaco needs to keep a closing note whole on one page.
double altura_dos_paragrafos(
    std::initializer_list<std::pair<std::string_view, double>> paragrafos);

// An open polyline on the current page (grey 0 black .. 1 white).
void tracar_linha(DocumentoPdf& documento, std::vector<PontoMm> pontos, double cinza,
                  double largura_pt);

// A JPEG (passed through undecoded) with its lower-left corner at (x, y),
// largura × altura mm. Error: "a imagem não é um JPEG legível".
[[nodiscard]] Resultado<void> desenhar_jpeg(DocumentoPdf& documento, std::string_view jpeg,
                                            double x_mm, double y_mm, double largura_mm,
                                            double altura_mm);

// --- Layout shared by the documents --------------------------------------------------

// From the cursor to the line under a section title.
inline constexpr double kAlturaDoTituloDeSecaoMm = 3.0 + 5.38;

// 3 mm of space, the title in bold 9 pt at the margin, then 5.38 mm. The
// title goes to the next page rather than stay alone at the foot of one: it
// keeps the line under it and `seguinte` mm below that line (a chart, a
// photo) on its page.
void escrever_titulo_de_secao(DocumentoPdf& documento, std::string_view titulo,
                              double seguinte = 0);

// Column titles in bold 8.5 pt on the cursor line, then 5.5 mm.
void escrever_cabecalho_de_tabela(DocumentoPdf& documento, std::span<const CelulaDaTabela> celulas);

// Cells in regular 9.5 pt, then 5.2 mm. A cell too wide for its column
// (quebrar_celulas) goes on in lines kEntrelinhaDaCelulaMm apart and the row
// grows by them; such a row is kept whole on one page when a page can hold
// it, else it goes on over the pages it needs. Give every column of the
// table a cell (an empty text draws nothing) so that each cell ends at its
// own column.
void escrever_linha_de_tabela(DocumentoPdf& documento, std::span<const CelulaDaTabela> celulas);

// A table section: the section title, an optional note under it (wrapped at
// 9.5 pt, then 1.5 mm), the header row (none when `colunas` is empty) and
// the rows. The title, note and header go to the next page together with the
// first row rather than stay alone at the foot of a page. On each further
// page the table reaches, the title followed by " (continuação)" and the
// header row are written again before its rows go on.
struct TabelaDoPdf {
  std::string titulo;
  std::optional<std::string> nota;
  std::vector<CelulaDaTabela> colunas;
  std::vector<std::vector<CelulaDaTabela>> linhas;
};
void escrever_tabela(DocumentoPdf& documento, const TabelaDoPdf& tabela);

// --- Saving -----------------------------------------------------------------------

// Serialises the document and puts it at `caminho` through a temporary file
// in the same folder, flushed and renamed over the old one, so a failed save
// never destroys an earlier document of that name. Errors: "não consegui
// criar {path}: {system text}" when the file cannot be created, "não consegui
// gravar o PDF {path}: {text}" when serialising, writing or renaming fails,
// or the folder lock's text. The document is consumed either way.
[[nodiscard]] Resultado<void> gravar_pdf(DocumentoPdf documento,
                                         const std::filesystem::path& caminho);

// The same as `nome` in the locked folder, through its descriptor, for a
// document made from what that folder holds.
[[nodiscard]] Resultado<void> gravar_pdf(DocumentoPdf documento, const TravaDePasta& pasta,
                                         std::string_view nome);

}  // namespace quorlane
