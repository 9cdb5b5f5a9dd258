#pragma once
// Test helpers: a PDF read back with poppler-cpp, as lines of text with their
// page and position in millimetres (x from the left edge, baseline y from
// the bottom edge), the way the page writer placed them; its layers, read with
// qpdf; and the command-line tools run on it. Header-only; the test program links poppler-cpp and
// qpdf.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/process/process.hpp"

namespace quorlane::teste {

struct LinhaDoPdf {
  int pagina = 0;  // from 0
  double x_mm = 0;
  double y_mm = 0;  // baseline
  std::string texto;
};

struct PdfLido {
  std::string titulo;
  int paginas = 0;
  std::vector<std::string> textos;  // each page's text, in drawing order
  std::vector<LinhaDoPdf> linhas;   // in page order, top to bottom
};

// Exit status of a checking tool (qpdf, pdftoppm) run on a file; -1 when it
// could not run or was killed.
inline int executar_ferramenta(const std::vector<std::string>& argumentos) {
  auto fim = executar_programa(argumentos, std::chrono::seconds(60));
  return fim && fim->status ? *fim->status : -1;
}

inline std::string utf8_de(const poppler::ustring& u) {
  const auto b = u.to_utf8();
  return std::string(b.begin(), b.end());
}

// Words on one baseline (within 0.2 mm) make one line, joined by one space.
inline std::optional<PdfLido> ler_pdf(const std::filesystem::path& arquivo) {
  poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(arquivo.string()));
  if (!doc || doc->is_locked()) return std::nullopt;
  PdfLido lido;
  lido.titulo = utf8_de(doc->get_title());
  lido.paginas = doc->pages();
  constexpr double kMmPorPonto = 25.4 / 72.0;
  for (int p = 0; p < doc->pages(); ++p) {
    std::unique_ptr<poppler::page> pagina(doc->create_page(p));
    lido.textos.push_back(utf8_de(pagina->text(poppler::rectf(), poppler::page::raw_order_layout)));
    const double altura = pagina->page_rect().height();
    // Each line's words with their x, joined once the page is read.
    std::vector<std::pair<LinhaDoPdf, std::vector<std::pair<double, std::string>>>> linhas;
    for (const auto& caixa : pagina->text_list(poppler::page::text_list_include_font)) {
      // poppler's box runs from the baseline minus the font's descent (0.207
      // of the size for the base Helvetica) up to its ascent.
      const double base =
          (altura - caixa.bbox().bottom() + 0.207 * caixa.get_font_size()) * kMmPorPonto;
      const double x = caixa.bbox().left() * kMmPorPonto;
      auto mesma = std::find_if(linhas.begin(), linhas.end(),
                                [&](const auto& l) { return std::abs(l.first.y_mm - base) < 0.2; });
      if (mesma == linhas.end())
        mesma = linhas.insert(linhas.end(), {LinhaDoPdf{p, x, base, ""}, {}});
      mesma->first.x_mm = std::min(mesma->first.x_mm, x);
      mesma->second.emplace_back(x, utf8_de(caixa.text()));
    }
    std::vector<LinhaDoPdf> prontas;
    for (auto& [linha, palavras] : linhas) {
      std::stable_sort(palavras.begin(), palavras.end());
      for (const auto& [x, texto] : palavras)
        linha.texto += (linha.texto.empty() ? "" : " ") + texto;
      prontas.push_back(linha);
    }
    std::stable_sort(prontas.begin(), prontas.end(),
                     [](const auto& a, const auto& b) { return a.y_mm > b.y_mm; });
    lido.linhas.insert(lido.linhas.end(), prontas.begin(), prontas.end());
  }
  return lido;
}

// For each page, whether all it draws lies inside its layer "Laudo", a layer
// that the catalog lists.
inline std::vector<bool> paginas_na_camada_laudo(const std::filesystem::path& arquivo) {
  QPDF pdf;
  pdf.processFile(arquivo.c_str());
  auto listadas = pdf.getRoot().getKey("/OCProperties").getKey("/OCGs");
  std::vector<bool> r;
  for (auto& pagina : QPDFPageDocumentHelper(pdf).getAllPages()) {
    auto camada = pagina.getObjectHandle().getKey("/Resources").getKey("/Properties").getKey("/L0");
    bool listada = false;
    for (int k = 0; listadas.isArray() && k < listadas.getArrayNItems(); ++k)
      listada = listada || listadas.getArrayItem(k).getObjGen() == camada.getObjGen();
    const auto dados =
        pagina.getObjectHandle().getKey("/Contents").getStreamData(qpdf_dl_generalized);
    const std::string conteudo(reinterpret_cast<const char*>(dados->getBuffer()), dados->getSize());
    r.push_back(listada && camada.isDictionary() &&
                camada.getKey("/Type").isNameAndEquals("/OCG") &&
                camada.getKey("/Name").getUTF8Value() == "Laudo" &&
                conteudo.starts_with("/OC /L0 BDC\n") && conteudo.ends_with("EMC\n"));
  }
  return r;
}

}  // namespace quorlane::teste
