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

// What is outside the text area of the documents: one text per word that
// starts left of the left margin (18 mm), ends right of the right limit
// (205 mm), or rises above the first baseline's line (18 mm from the top, its
// letters' height allowed) or sinks below the last (20 mm from the bottom,
// descenders allowed). Empty when every word is inside the margins.
inline std::vector<std::string> palavras_fora_das_margens(const PalavrasDoPdf& pdf) {
  constexpr double kEsquerda = 18.0, kDireita = 205.0, kFolga = 0.1;
  constexpr double kAlto = 297.0 - 279.0 - 4.5, kBaixo = 297.0 - 20.0 + 1.5;  // from the top
  std::vector<std::string> fora;
  for (const auto& p : pdf.palavras)
    if (p.x0 < kEsquerda - kFolga || p.x1 > kDireita + kFolga || p.y0 < kAlto || p.y1 > kBaixo)
      fora.push_back("\"" + p.texto + "\" (página " + std::to_string(p.pagina + 1) + ", x " +
                     std::to_string(p.x0) + "–" + std::to_string(p.x1) + ", y " +
                     std::to_string(p.y0) + "–" + std::to_string(p.y1) + " mm do alto)");
  return fora;
}

// The pages (from 1) whose last line is one of `titulos`, or begins with one
// of `inicios`: a section title left alone at the foot of a page.
inline std::vector<int> paginas_com_titulo_no_pe(const PdfLido& pdf,
                                                 const std::vector<std::string>& titulos,
                                                 const std::vector<std::string>& inicios = {}) {
  std::vector<int> r;
  for (std::size_t k = 0; k < pdf.linhas.size(); ++k) {
    const auto& l = pdf.linhas[k];
    const bool ultima = k + 1 == pdf.linhas.size() || pdf.linhas[k + 1].pagina != l.pagina;
    if (!ultima) continue;
    bool titulo = std::find(titulos.begin(), titulos.end(), l.texto) != titulos.end();
    for (const auto& i : inicios) titulo = titulo || l.texto.starts_with(i);
    if (titulo) r.push_back(l.pagina + 1);
  }
  return r;
}

// Each page's drawing operators, as the file holds them (decoded).
inline std::vector<std::string> conteudos_das_paginas(const std::filesystem::path& arquivo) {
  QPDF pdf;
  pdf.processFile(arquivo.c_str());
  std::vector<std::string> r;
  for (auto& pagina : QPDFPageDocumentHelper(pdf).getAllPages()) {
    const auto dados =
        pagina.getObjectHandle().getKey("/Contents").getStreamData(qpdf_dl_generalized);
    r.emplace_back(reinterpret_cast<const char*>(dados->getBuffer()), dados->getSize());
  }
  return r;
}

// One stroked polyline as the page writer draws it ("q g G w w x y m x y l
// … S Q"): its page, grey level, width in points and points in millimetres.
struct TracoDoPdf {
  int pagina = 0;  // from 0
  double cinza = 0;
  double largura_pt = 0;
  std::vector<std::pair<double, double>> pontos;  // (x, y) mm from the lower-left corner
};

// Every stroked polyline of the pages, in drawing order.
inline std::vector<TracoDoPdf> tracos_do_pdf(const std::filesystem::path& arquivo) {
  constexpr double kMmPorPonto = 25.4 / 72.0;
  std::vector<TracoDoPdf> r;
  const auto conteudos = conteudos_das_paginas(arquivo);
  for (std::size_t p = 0; p < conteudos.size(); ++p) {
    const std::string& c = conteudos[p];
    for (std::size_t i = 0; i < c.size();) {
      std::size_t fim = c.find('\n', i);
      if (fim == std::string::npos) fim = c.size();
      const std::string linha = c.substr(i, fim - i);
      i = fim + 1;
      if (!linha.starts_with("q ") || !linha.ends_with(" S Q")) continue;
      std::vector<std::string> palavras;
      for (std::size_t k = 0; k < linha.size();) {
        const std::size_t e = linha.find(' ', k);
        palavras.push_back(linha.substr(k, e == std::string::npos ? std::string::npos : e - k));
        k = e == std::string::npos ? linha.size() : e + 1;
      }
      if (palavras.size() < 5 || palavras[2] != "G" || palavras[4] != "w") continue;
      TracoDoPdf t{static_cast<int>(p), std::stod(palavras[1]), std::stod(palavras[3]), {}};
      for (std::size_t k = 5; k + 2 < palavras.size(); k += 3)
        t.pontos.push_back(
            {std::stod(palavras[k]) * kMmPorPonto, std::stod(palavras[k + 1]) * kMmPorPonto});
      r.push_back(std::move(t));
    }
  }
  return r;
}

// Every string the pages draw, as the code-page bytes of its text operator
// ("<hex> Tj"), page after page: what reaches the paper, blanks included.
inline std::vector<std::string> textos_desenhados(const std::filesystem::path& arquivo) {
  std::vector<std::string> r;
  for (const auto& c : conteudos_das_paginas(arquivo))
    for (std::size_t fim = 0; (fim = c.find("> Tj", fim)) != std::string::npos; ++fim) {
      const std::size_t inicio = c.rfind('<', fim) + 1;
      std::string bytes;
      for (std::size_t i = inicio; i + 1 < fim; i += 2)
        bytes += static_cast<char>(std::stoi(c.substr(i, 2), nullptr, 16));
      r.push_back(std::move(bytes));
    }
  return r;
}

// An image as placed on a page: its lower-left corner and size in mm.
struct ImagemDoPdf {
  int pagina = 0;  // from 0
  double x = 0, y = 0, largura = 0, altura = 0;
};

// The images the pages place ("q w 0 0 h x y cm /ImN Do Q", as the page
// writer draws them).
inline std::vector<ImagemDoPdf> imagens_do_pdf(const std::filesystem::path& arquivo) {
  constexpr double kMmPorPonto = 25.4 / 72.0;
  std::vector<ImagemDoPdf> r;
  const auto conteudos = conteudos_das_paginas(arquivo);
  for (std::size_t p = 0; p < conteudos.size(); ++p) {
    const std::string& c = conteudos[p];
    for (std::size_t fim = 0; (fim = c.find(" cm /Im", fim)) != std::string::npos; ++fim) {
      const std::size_t inicio = c.rfind("q ", fim);
      double w = 0, zero1 = 0, zero2 = 0, h = 0, x = 0, y = 0;
      if (std::sscanf(c.c_str() + inicio, "q %lf %lf %lf %lf %lf %lf", &w, &zero1, &zero2, &h, &x,
                      &y) == 6)
        r.push_back({static_cast<int>(p), x * kMmPorPonto, y * kMmPorPonto, w * kMmPorPonto,
                     h * kMmPorPonto});
    }
  }
  return r;
}

// The file's pages drawn as "<nome>-<page>.png" in `pasta` at 80 dpi, for a
// person to look at; the pages of an earlier drawing of that name go first,
// so none of them is taken for this one's. The tool's exit status.
inline int guardar_paginas_como_imagens(const std::filesystem::path& arquivo,
                                        const std::filesystem::path& pasta,
                                        const std::string& nome) {
  std::filesystem::create_directories(pasta);
  for (const auto& e : std::filesystem::directory_iterator(pasta)) {
    const std::string n = e.path().filename().string();
    if (n.starts_with(nome + "-") && n.ends_with(".png") &&
        n.find_first_not_of("0123456789", nome.size() + 1) == n.size() - 4)
      std::filesystem::remove(e.path());
  }
  return executar_ferramenta(
      {"pdftoppm", "-png", "-r", "80", arquivo.string(), (pasta / nome).string()});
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
