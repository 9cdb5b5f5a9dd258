#pragma once
// Test helpers: a PDF read back with poppler-cpp, as lines of text with their
// page and position in millimetres (x from the left edge, baseline y from
// the bottom edge), the way the page writer placed them; its words and their
// boxes as `pdftotext -bbox` finds them; its layers, read with qpdf; and the
// command-line tools run on it. Header-only; the test program links poppler-cpp and
// qpdf.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// One word as `pdftotext -bbox` finds it: its page and box in millimetres,
// x from the left edge and y from the TOP edge (as the tool gives them).
struct PalavraDoPdf {
  int pagina = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string texto;
};

struct PalavrasDoPdf {
  double largura_mm = 0, altura_mm = 0;  // of the first page (all are A4)
  std::vector<PalavraDoPdf> palavras;    // page by page, in the tool's order
};

// Runs `pdftotext -bbox` on the file and reads its words back; none when the
// tool fails.
inline std::optional<PalavrasDoPdf> palavras_do_pdf(const std::filesystem::path& arquivo) {
  const auto html = arquivo.parent_path() / (arquivo.stem().string() + ".bbox.html");
  if (executar_ferramenta({"pdftotext", "-bbox", arquivo.string(), html.string()}) != 0)
    return std::nullopt;
  std::string texto;
  {
    std::FILE* f = std::fopen(html.c_str(), "rb");
    if (!f) return std::nullopt;
    char bloco[4096];
    for (std::size_t n; (n = std::fread(bloco, 1, sizeof bloco, f)) > 0;) texto.append(bloco, n);
    std::fclose(f);
  }
  std::filesystem::remove(html);
  constexpr double kMmPorPonto = 25.4 / 72.0;
  const auto atributo = [&](std::size_t de, std::string_view nome) {
    const std::size_t i = texto.find(std::string(nome) + "=\"", de);
    return std::stod(texto.substr(i + nome.size() + 2));
  };
  const auto sem_entidades = [](std::string t) {
    const std::pair<std::string_view, std::string_view> entidades[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [de, para] : entidades)
      for (std::size_t i; (i = t.find(de)) != std::string::npos;) t.replace(i, de.size(), para);
    return t;
  };
  PalavrasDoPdf r;
  int pagina = -1;
  for (std::size_t i = 0; (i = texto.find('<', i)) != std::string::npos; ++i) {
    if (texto.compare(i, 6, "<page ") == 0) {
      if (++pagina == 0) {
        r.largura_mm = atributo(i, "width") * kMmPorPonto;
        r.altura_mm = atributo(i, "height") * kMmPorPonto;
      }
    } else if (texto.compare(i, 6, "<word ") == 0) {
      const std::size_t inicio = texto.find('>', i) + 1, fim = texto.find("</word>", inicio);
      r.palavras.push_back({pagina, atributo(i, "xMin") * kMmPorPonto,
                            atributo(i, "yMin") * kMmPorPonto, atributo(i, "xMax") * kMmPorPonto,
                            atributo(i, "yMax") * kMmPorPonto,
                            sem_entidades(texto.substr(inicio, fim - inicio))});
    }
  }
  return r;
}

// What is wrong with the words' places: one text per word that passes the
// page's printable area (5 mm inside every edge) and per pair of words whose
// boxes overlap. Empty when every word is on the paper and none covers another.
inline std::vector<std::string> palavras_fora_ou_sobrepostas(const PalavrasDoPdf& pdf) {
  constexpr double kBorda = 5.0, kFolga = 0.05;  // mm
  std::vector<std::string> problemas;
  const auto nome = [](const PalavraDoPdf& p) {
    return "\"" + p.texto + "\" (página " + std::to_string(p.pagina + 1) + ", x " +
           std::to_string(p.x0) + "–" + std::to_string(p.x1) + ", y " + std::to_string(p.y0) + "–" +
           std::to_string(p.y1) + " mm)";
  };
  const auto& v = pdf.palavras;
  for (std::size_t a = 0; a < v.size(); ++a) {
    if (v[a].x0 < kBorda || v[a].y0 < kBorda || v[a].x1 > pdf.largura_mm - kBorda ||
        v[a].y1 > pdf.altura_mm - kBorda)
      problemas.push_back("fora da área impressa: " + nome(v[a]));
    for (std::size_t b = a + 1; b < v.size(); ++b) {
      if (v[a].pagina != v[b].pagina) continue;
      const double x = std::min(v[a].x1, v[b].x1) - std::max(v[a].x0, v[b].x0);
      const double y = std::min(v[a].y1, v[b].y1) - std::max(v[a].y0, v[b].y0);
      if (x > kFolga && y > kFolga)
        problemas.push_back("sobrepostas: " + nome(v[a]) + " e " + nome(v[b]));
    }
  }
  return problemas;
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
