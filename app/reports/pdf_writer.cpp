#include "app/reports/pdf_writer.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "core/common/files.hpp"
#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

struct DocumentoPdf::Pdf {
  QPDF pdf;
  QPDFObjectHandle regular, negrito;
  // One entry per page, in order.
  std::vector<QPDFObjectHandle> paginas;
  std::vector<QPDFObjectHandle> camadas;  // each page's layer "Laudo"
  std::vector<std::string> conteudos;     // each page's drawing operators
  unsigned imagens = 0;
  // The cursor's page that the last page made stands for. The cursor may
  // move on to a further page; that page is made only when something is
  // drawn on it, so no document ends with, or holds, an empty sheet.
  std::uint32_t pagina_feita = 1;
};

DocumentoPdf::DocumentoPdf() = default;
DocumentoPdf::DocumentoPdf(DocumentoPdf&&) noexcept = default;
DocumentoPdf& DocumentoPdf::operator=(DocumentoPdf&&) noexcept = default;
DocumentoPdf::~DocumentoPdf() = default;

namespace {

constexpr std::string_view kRecursoDaCamada = "L0";

QPDFObjectHandle dicionario(std::string_view texto) {
  return QPDFObjectHandle::parse(std::string(texto));
}

// An A4 page with its own layer; it becomes the current page.
void acrescentar_pagina(DocumentoPdf::Pdf& d) {
  auto camada = d.pdf.makeIndirectObject(dicionario("<< /Type /OCG /Name (Laudo) >>"));
  auto fontes = QPDFObjectHandle::newDictionary();
  fontes.replaceKey("/" + std::string(kRecursoRegular), d.regular);
  fontes.replaceKey("/" + std::string(kRecursoNegrito), d.negrito);
  auto propriedades = QPDFObjectHandle::newDictionary();
  propriedades.replaceKey("/" + std::string(kRecursoDaCamada), camada);
  auto recursos = QPDFObjectHandle::newDictionary();
  recursos.replaceKey("/Font", fontes);
  recursos.replaceKey("/Properties", propriedades);
  recursos.replaceKey("/XObject", QPDFObjectHandle::newDictionary());

  auto pagina = d.pdf.makeIndirectObject(dicionario("<< /Type /Page >>"));
  pagina.replaceKey("/MediaBox",
                    QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                        QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                        QPDFObjectHandle::newReal(mm_para_pontos(kLarguraDaPaginaMm), 3),
                        QPDFObjectHandle::newReal(mm_para_pontos(kAlturaDaPaginaMm), 3)}));
  pagina.replaceKey("/Resources", recursos);
  pagina.replaceKey("/Contents", QPDFObjectHandle::newStream(&d.pdf, ""));
  QPDFPageDocumentHelper(d.pdf).addPage(QPDFPageObjectHelper(pagina), false);
  d.paginas.push_back(pagina);
  d.camadas.push_back(camada);
  d.conteudos.emplace_back();
}

// The operators of the cursor's page, made now when it is not yet.
std::string& conteudo_atual(DocumentoPdf& documento) {
  auto& d = *documento.pdf;
  if (d.pagina_feita != documento.cursor.paginas) {
    acrescentar_pagina(d);
    d.pagina_feita = documento.cursor.paginas;
  }
  return d.conteudos.back();
}

// "D:YYYYMMDDHHmmSS", local time without an offset.
std::string data_do_pdf(const DataHora& t) {
  return formatar_data_hora(t, "D:%Y%m%d%H%M%S");
}

// The catalog's list of layers, all shown, and each page's operators inside
// its layer.
void fechar_paginas(DocumentoPdf::Pdf& d) {
  auto camadas = QPDFObjectHandle::newArray(d.camadas);
  auto padrao = QPDFObjectHandle::newDictionary();
  padrao.replaceKey("/Order", QPDFObjectHandle::newArray(d.camadas));
  padrao.replaceKey("/ON", QPDFObjectHandle::newArray(d.camadas));
  auto propriedades = QPDFObjectHandle::newDictionary();
  propriedades.replaceKey("/OCGs", camadas);
  propriedades.replaceKey("/D", padrao);
  d.pdf.getRoot().replaceKey("/OCProperties", propriedades);
  for (std::size_t k = 0; k < d.paginas.size(); ++k)
    d.paginas[k]
        .getKey("/Contents")
        .replaceStreamData(
            "/OC /" + std::string(kRecursoDaCamada) + " BDC\n" + d.conteudos[k] + "EMC\n",
            QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

[[nodiscard]] Resultado<std::string> serializar(DocumentoPdf::Pdf& d) {
  try {
    fechar_paginas(d);
    QPDFWriter escritor(d.pdf);
    escritor.setOutputMemory();
    escritor.setObjectStreamMode(qpdf_o_generate);
    escritor.setDeterministicID(true);
    escritor.write();
    const auto buffer = escritor.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (const std::exception& e) {
    return falha(std::string(e.what()));
  }
}

}  // namespace

// --- Building ----------------------------------------------------------------------

Resultado<DocumentoPdf> novo_documento_pdf(std::string_view titulo) {
  DocumentoPdf documento;
  try {
    documento.pdf = std::make_unique<DocumentoPdf::Pdf>();
    auto& d = *documento.pdf;
    d.pdf.emptyPDF();
    d.regular = d.pdf.makeIndirectObject(dicionario(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    d.negrito = d.pdf.makeIndirectObject(dicionario(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>"));
    const std::string agora = data_do_pdf(relogio::agora());
    auto info = QPDFObjectHandle::newDictionary();
    // UTF-16 with its mark: every reader takes it, where some misread the
    // upper half of the PDF's own single-byte encoding.
    info.replaceKey("/Title",
                    QPDFObjectHandle::newString(QUtil::utf8_to_utf16(std::string(titulo))));
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(agora));
    info.replaceKey("/ModDate", QPDFObjectHandle::newString(agora));
    d.pdf.getTrailer().replaceKey("/Info", d.pdf.makeIndirectObject(info));
    acrescentar_pagina(d);
  } catch (const std::exception& e) {
    return falha(e.what());
  }
  return documento;
}

void escrever_cabecalho_do_pdf(DocumentoPdf& documento, const ReportHeader& cabecalho,
                               std::string_view titulo, std::string_view paciente, Dia dia) {
  for (const auto& linha : linhas_do_cabecalho(cabecalho, titulo, paciente, dia)) {
    bool primeira = true;
    for (const auto& parte : quebrar_na_largura(linha.texto, linha.fonte, linha.pontos,
                                                kLimiteDireitoMm - kMargemEsquerdaMm)) {
      if (!primeira) descer(documento, avanco_de_linha(linha.pontos));
      primeira = false;
      escrever_texto(documento, linha.fonte, linha.pontos, kMargemEsquerdaMm, documento.cursor.y,
                     parte);
    }
    descer(documento, linha.descida);
  }
}

void descer(DocumentoPdf& documento, double mm) {
  descer(documento.cursor, mm);
}

void garantir_espaco(DocumentoPdf& documento, double altura) {
  garantir_espaco(documento.cursor, altura);
}

void escrever_texto(DocumentoPdf& documento, FonteDoPdf fonte, double pontos, double x_mm,
                    double y_mm, std::string_view texto) {
  const std::string operador = operador_de_texto(fonte, pontos, x_mm, y_mm, texto);
  if (!operador.empty()) conteudo_atual(documento) += operador;
}

void quebrar_linhas(DocumentoPdf& documento, std::string_view texto, double pontos) {
  for (const auto& linha : quebrar_em_linhas(texto, pontos)) {
    escrever_texto(documento, FonteDoPdf::regular, pontos, kMargemEsquerdaMm, documento.cursor.y,
                   linha);
    descer(documento, avanco_de_linha(pontos));
  }
}

double altura_dos_paragrafos(
    std::initializer_list<std::pair<std::string_view, double>> paragrafos) {
  double altura = 0, ultimo = 0;
  for (const auto& [texto, pontos] : paragrafos) {
    ultimo = avanco_de_linha(pontos);
    altura += static_cast<double>(quebrar_em_linhas(texto, pontos).size()) * ultimo;
  }
  return altura - ultimo;
}

void tracar_linha(DocumentoPdf& documento, std::vector<PontoMm> pontos, double cinza,
                  double largura_pt) {
  const std::string operador = operador_de_linha(pontos, cinza, largura_pt);
  if (!operador.empty()) conteudo_atual(documento) += operador;
}

Resultado<void> desenhar_jpeg(DocumentoPdf& documento, std::string_view jpeg, double x_mm,
                              double y_mm, double largura_mm, double altura_mm) {
  CabecalhoJpeg c;
  QL_TENTAR(c, ler_cabecalho_jpeg(jpeg));
  std::string& conteudo = conteudo_atual(documento);
  auto& d = *documento.pdf;
  const char* cores = c.componentes == 1   ? "/DeviceGray"
                      : c.componentes == 3 ? "/DeviceRGB"
                                           : "/DeviceCMYK";
  auto imagem = QPDFObjectHandle::newStream(&d.pdf);
  auto dic = dicionario("<< /Type /XObject /Subtype /Image /BitsPerComponent 8 >>");
  dic.replaceKey("/Width", QPDFObjectHandle::newInteger(c.largura));
  dic.replaceKey("/Height", QPDFObjectHandle::newInteger(c.altura));
  dic.replaceKey("/ColorSpace", QPDFObjectHandle::newName(cores));
  // Adobe's CMYK JPEGs hold the inks inverted.
  if (c.componentes == 4 && c.adobe) dic.replaceKey("/Decode", dicionario("[1 0 1 0 1 0 1 0]"));
  imagem.replaceDict(dic);
  // Passed through as it is: the reader decodes it, we never re-encode.
  imagem.replaceStreamData(std::string(jpeg), QPDFObjectHandle::newName("/DCTDecode"),
                           QPDFObjectHandle::newNull());
  const std::string recurso = "Im" + std::to_string(++d.imagens);
  d.paginas.back().getKey("/Resources").getKey("/XObject").replaceKey("/" + recurso, imagem);
  conteudo += operador_de_imagem(recurso, x_mm, y_mm, largura_mm, altura_mm);
  return {};
}

// --- Layout shared by the documents --------------------------------------------------

void escrever_titulo_de_secao(DocumentoPdf& documento, std::string_view titulo, double seguinte) {
  // The title never stays alone at the foot of a page: it goes with what
  // follows it.
  garantir_espaco(documento, kAlturaDoTituloDeSecaoMm + seguinte);
  descer(documento, 3.0);
  escrever_texto(documento, FonteDoPdf::negrito, 9.0, kMargemEsquerdaMm, documento.cursor.y,
                 titulo);
  descer(documento, 5.38);
}

void escrever_cabecalho_de_tabela(DocumentoPdf& documento,
                                  std::span<const CelulaDaTabela> celulas) {
  for (const auto& c : celulas)
    escrever_texto(documento, FonteDoPdf::negrito, 8.5, c.x_mm, documento.cursor.y, c.texto);
  descer(documento, 5.5);
}

namespace {

constexpr double kPontosDaTabela = 9.5;
constexpr double kAlturaDoCabecalhoDeTabelaMm = 5.5;

// The lines of a row: those of its tallest cell, at least one.
std::size_t linhas_da_linha(const std::vector<std::vector<std::string>>& linhas) {
  std::size_t n = 1;
  for (const auto& l : linhas) n = std::max(n, l.size());
  return n;
}

// From a row's first baseline to its last (0 for a row of one line).
double altura_extra(const std::vector<std::vector<std::string>>& linhas) {
  return static_cast<double>(linhas_da_linha(linhas) - 1) * kEntrelinhaDaCelulaMm;
}

// The room a fresh page has for a row under `cabecalho` mm of the table's
// repeated heading.
double altura_livre_da_pagina(double cabecalho) {
  return kTopoDoTextoMm - kLimiteInferiorMm - cabecalho;
}

// A row's cells side by side, line after line. A row that fits on a fresh
// page is kept whole on one page; a taller one goes on, line by line, over
// as many pages as it needs, so every word of it is on the paper.
// `continuar` runs before each line: it writes the table's heading again
// when that line is the first on a new page.
void escrever_celulas(DocumentoPdf& documento, std::span<const CelulaDaTabela> celulas,
                      double cabecalho, const std::function<void()>& continuar) {
  const auto linhas = quebrar_celulas(celulas, FonteDoPdf::regular, kPontosDaTabela);
  const double extra = altura_extra(linhas);
  continuar();
  if (extra <= altura_livre_da_pagina(cabecalho) &&
      documento.cursor.y - extra < kLimiteInferiorMm) {
    garantir_espaco(documento, extra);
    continuar();
  }
  const std::size_t n = linhas_da_linha(linhas);
  for (std::size_t j = 0; j < n; ++j) {
    if (j > 0) {
      descer(documento, kEntrelinhaDaCelulaMm);
      continuar();
    }
    for (std::size_t k = 0; k < celulas.size(); ++k)
      if (j < linhas[k].size())
        escrever_texto(documento, FonteDoPdf::regular, kPontosDaTabela, celulas[k].x_mm,
                       documento.cursor.y, linhas[k][j]);
  }
  descer(documento, 5.2);
}

}  // namespace

void escrever_linha_de_tabela(DocumentoPdf& documento, std::span<const CelulaDaTabela> celulas) {
  escrever_celulas(documento, celulas, 0, [] {});
}

void escrever_tabela(DocumentoPdf& documento, const TabelaDoPdf& tabela) {
  const double cabecalho =
      kAlturaDoTituloDeSecaoMm + (tabela.colunas.empty() ? 0 : kAlturaDoCabecalhoDeTabelaMm);
  if (!tabela.linhas.empty()) {
    // The title, note and header go down with the first row: with all of it
    // when it fits on a page, else with its first line.
    double altura = cabecalho;
    if (tabela.nota)
      altura +=
          static_cast<double>(quebrar_em_linhas(*tabela.nota, 9.5).size()) * avanco_de_linha(9.5) +
          1.5;
    const double primeira =
        altura_extra(quebrar_celulas(tabela.linhas.front(), FonteDoPdf::regular, kPontosDaTabela));
    if (primeira <= altura_livre_da_pagina(cabecalho)) altura += primeira;
    garantir_espaco(documento, altura);
  }
  escrever_titulo_de_secao(documento, tabela.titulo);
  if (tabela.nota) {
    quebrar_linhas(documento, *tabela.nota, 9.5);
    descer(documento, 1.5);
  }
  if (!tabela.colunas.empty()) escrever_cabecalho_de_tabela(documento, tabela.colunas);
  // On every further page the table reaches, its title and header row first.
  std::uint32_t pagina = documento.cursor.paginas;
  const auto continuar = [&] {
    if (documento.cursor.paginas == pagina) return;
    escrever_titulo_de_secao(documento, tabela.titulo + " (continuação)");
    if (!tabela.colunas.empty()) escrever_cabecalho_de_tabela(documento, tabela.colunas);
    pagina = documento.cursor.paginas;
  };
  for (const auto& linha : tabela.linhas) escrever_celulas(documento, linha, cabecalho, continuar);
}

// --- Saving -----------------------------------------------------------------------

namespace {

// `lugar` names the file in the errors; `travar` gives the folder's lock once
// the document is serialised.
template <class Travar>
Resultado<void> gravar_pdf_em(DocumentoPdf documento, const std::filesystem::path& lugar, std::string_view nome,
                              Travar&& travar) {
  // Every failure names the file, so the physician knows which document is
  // missing and where it should have gone.
  const std::string nao_gravou = "não consegui gravar o PDF " + citar_caminho(lugar) + ": ";
  // Serialised before the file is touched: a failure here leaves the old one.
  auto bytes = serializar(*documento.pdf);
  documento = DocumentoPdf();
  if (!bytes) return falha(nao_gravou + bytes.error());
  return travar([&](const TravaDePasta& trava) {
    return gravar_arquivo_atomico(trava, nome, *bytes,
                                  PrefixosDoErro{"não consegui criar " + citar_caminho(lugar) + ": ", nao_gravou});
  });
}

}  // namespace

Resultado<void> gravar_pdf(DocumentoPdf documento, const std::filesystem::path& caminho) {
  return gravar_pdf_em(std::move(documento), caminho, caminho.filename().string(),
                       [&](const auto& gravar) -> Resultado<void> {
                         QL_VERIFICAR(conferir_caminho(caminho));
                         const auto pasta =
                             caminho.has_parent_path() ? caminho.parent_path() : std::filesystem::path(".");
                         TravaDePasta trava;
                         QL_TENTAR(trava, travar_pasta(pasta));
                         return gravar(trava);
                       });
}

Resultado<void> gravar_pdf(DocumentoPdf documento, const TravaDePasta& pasta, std::string_view nome) {
  return gravar_pdf_em(std::move(documento), pasta.pasta() / nome, nome,
                       [&](const auto& gravar) { return gravar(pasta); });
}

}  // namespace quorlane
