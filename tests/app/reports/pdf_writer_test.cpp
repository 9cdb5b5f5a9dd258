#include "app/reports/pdf_writer.hpp"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/pdf_reading.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

using teste::LinhaDoPdf;

std::string repetir(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

class PaginaPdf : public ::testing::Test {
 protected:
  std::filesystem::path salvar(DocumentoPdf doc, std::string nome = "teste.pdf") {
    const auto arquivo = pasta_.caminho() / nome;
    const auto r = gravar_pdf(std::move(doc), arquivo);
    EXPECT_TRUE(r) << r.error();
    EXPECT_EQ(teste::executar_ferramenta({"qpdf", "--check", arquivo.string()}), 0);
    return arquivo;
  }
  static DocumentoPdf novo(std::string_view titulo = "Teste") {
    auto d = novo_documento_pdf(titulo);
    EXPECT_TRUE(d) << d.error();
    return std::move(*d);
  }
  // The lines read back must be these (page, x, baseline y, text), to 0.1 mm.
  static void conferir_linhas(const std::vector<LinhaDoPdf>& lidas,
                              const std::vector<LinhaDoPdf>& esperadas) {
    ASSERT_EQ(lidas.size(), esperadas.size());
    for (std::size_t k = 0; k < lidas.size(); ++k) {
      EXPECT_EQ(lidas[k].texto, esperadas[k].texto) << k;
      EXPECT_EQ(lidas[k].pagina, esperadas[k].pagina) << esperadas[k].texto;
      EXPECT_NEAR(lidas[k].x_mm, esperadas[k].x_mm, 0.1) << esperadas[k].texto;
      EXPECT_NEAR(lidas[k].y_mm, esperadas[k].y_mm, 0.1) << esperadas[k].texto;
    }
  }
  teste::PastaTemporaria pasta_;
};

TEST_F(PaginaPdf, QuebraDeLinhasLidaDeVolta) {
  const std::string a47 = repetir('a', 47), b48 = repetir('b', 48), b49 = repetir('b', 49);
  const std::string x97 = repetir('x', 97);
  auto doc = novo();
  quebrar_linhas(doc, a47 + " " + b48, 9.5);  // 96 characters: one line
  quebrar_linhas(doc, a47 + " " + b49, 9.5);  // 97: the last word moves down
  quebrar_linhas(doc, "ab " + x97 + " cd", 9.5);
  quebrar_linhas(doc, "", 9.5);  // an empty line still takes its advance
  quebrar_linhas(doc, "fim", 8);
  const auto lido = teste::ler_pdf(salvar(std::move(doc)));
  ASSERT_TRUE(lido);
  const double p = 5.59;  // the advance at 9.5 pt
  conferir_linhas(lido->linhas, {{0, 18, 279, a47 + " " + b48},
                                 {0, 18, 279 - p, a47},
                                 {0, 18, 279 - 2 * p, b49},
                                 {0, 18, 279 - 3 * p, "ab"},
                                 {0, 18, 279 - 4 * p, x97},
                                 {0, 18, 279 - 5 * p, "cd"},
                                 {0, 18, 279 - 7 * p, "fim"}});
}

TEST_F(PaginaPdf, QuebraDePaginaNasBordas) {
  struct Caso {
    const char* porque;
    bool garantir;  // garantir_espaco instead of descer
    double y, mm;
    int pagina;
    double y_depois;
  };
  const Caso casos[] = {
      {"descer below 20 begins a page", false, 24, 5.2, 1, 279},
      {"descer to exactly 20 stays", false, 25.2, 5.2, 0, 20},
      {"a block that fits stays", true, 72, 52, 0, 72},
      {"a block that does not fit moves", true, 71.9, 52, 1, 279},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.porque);
    auto doc = novo();
    doc.cursor.y = c.y;
    escrever_texto(doc, FonteDoPdf::regular, 9.5, 18, doc.cursor.y, "antes");
    if (c.garantir)
      garantir_espaco(doc, c.mm);
    else
      descer(doc, c.mm);
    escrever_texto(doc, FonteDoPdf::regular, 9.5, 105, doc.cursor.y, "depois");
    const auto arquivo = salvar(std::move(doc));
    const auto lido = teste::ler_pdf(arquivo);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->paginas, c.pagina + 1);
    conferir_linhas(lido->linhas,
                    c.pagina == 0 && c.y == c.y_depois
                        ? std::vector<LinhaDoPdf>{{0, 18, c.y, "antes depois"}}
                        : std::vector<LinhaDoPdf>{{0, 18, c.y, "antes"},
                                                  {c.pagina, 105, c.y_depois, "depois"}});
    EXPECT_EQ(teste::paginas_na_camada_laudo(arquivo),
              std::vector<bool>(static_cast<std::size_t>(c.pagina + 1), true));
  }
}

TEST_F(PaginaPdf, CabecalhoVazioComecaPeloTitulo) {
  auto doc = novo("Ficha clínica — Conceição");
  escrever_cabecalho_do_pdf(doc, ReportHeader{}, "Ficha clínica", "  ", Dia{2025, 3, 5});
  escrever_titulo_de_secao(doc, "Achados");
  const CelulaDaTabela celulas[] = {{18, "Cacifo (persistente)\\"}, {105, "sim"}};
  escrever_linha_de_tabela(doc, celulas);
  const auto lido = teste::ler_pdf(salvar(std::move(doc)));
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->titulo, "Ficha clínica — Conceição");
  const double titulo = 279 - 4, paciente = titulo - 8.32, secao = paciente - 6.01 - 3;
  conferir_linhas(lido->linhas, {{0, 18, titulo, "Ficha clínica"},
                                 {0, 18, paciente, "Paciente não informado · 05/03/2025"},
                                 {0, 18, secao, "Achados"},
                                 {0, 18, secao - 5.38, "Cacifo (persistente)\\ sim"}});
}

TEST_F(PaginaPdf, CelulaLongaQuebraNaPropriaColuna) {
  const std::string rotulo = "25-Hidroxivitamina D (25-OH vitamina D) por quimioluminescência";
  const std::string referencia =
      "Deficiência: inferior a 20 ng/mL; Insuficiência: 20 a 29 ng/mL; Suficiência: 30 a 100 ng/mL";
  auto doc = novo();
  const CelulaDaTabela longa[] = {{18, rotulo}, {105, "18,0 ng/mL"}, {140, referencia}};
  const CelulaDaTabela curta[] = {{18, "Ferritina"}, {105, "22,0 ng/mL"}, {140, ""}};
  escrever_linha_de_tabela(doc, longa);
  escrever_linha_de_tabela(doc, curta);
  // Near the bottom: a one-line row stays, then a row of three lines does not
  // fit above 20 mm and moves whole to the next page.
  doc.cursor.y = 30;
  escrever_linha_de_tabela(doc, curta);
  escrever_linha_de_tabela(doc, longa);
  const auto lido = teste::ler_pdf(salvar(std::move(doc)));
  ASSERT_TRUE(lido);
  const double e = kEntrelinhaDaCelulaMm, curta_y = 279 - 5.2 - 2 * e;
  conferir_linhas(
      lido->linhas,
      {{0, 18, 279,
        "25-Hidroxivitamina D (25-OH vitamina D) por 18,0 ng/mL Deficiência: inferior a 20 ng/mL;"},
       {0, 18, 279 - e, "quimioluminescência Insuficiência: 20 a 29 ng/mL; Suficiência:"},
       {0, 140, 279 - 2 * e, "30 a 100 ng/mL"},
       {0, 18, curta_y, "Ferritina 22,0 ng/mL"},
       {0, 18, 30, "Ferritina 22,0 ng/mL"},
       {1, 18, 279,
        "25-Hidroxivitamina D (25-OH vitamina D) por 18,0 ng/mL Deficiência: inferior a 20 ng/mL;"},
       {1, 18, 279 - e, "quimioluminescência Insuficiência: 20 a 29 ng/mL; Suficiência:"},
       {1, 140, 279 - 2 * e, "30 a 100 ng/mL"}});
}

TEST_F(PaginaPdf, LinhaMaiorQueUmaPaginaContinuaComOCabecalho) {
  // A cell of 70 lines (4.2 mm apart: more than a page) starts where it is
  // and goes on over the next page, under the table's title and header again.
  std::string longa;
  for (int k = 1; k <= 70; ++k) longa += (k > 1 ? " " : "") + std::string("faixa") + repetir('x', 20) + std::to_string(k);
  TabelaDoPdf t{"Exames de sangue (05/03/2025)",
                std::nullopt,
                {{18, "Exame"}, {105, "Resultado"}, {140, "Referência"}},
                {{{18, "Ferritina"}, {105, "35,0 ng/mL"}, {140, longa}},
                 {{18, "Zinco"}, {105, "90,0 µg/dL"}, {140, ""}}}};
  auto doc = novo();
  doc.cursor.y = 100;
  escrever_tabela(doc, t);
  const auto arquivo = salvar(std::move(doc));
  const auto lido = teste::ler_pdf(arquivo);
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->paginas, 2);
  const double e = kEntrelinhaDaCelulaMm, topo = 100 - 3 - 5.38 - 5.5;
  // How many lines the first page holds above 20 mm.
  const int na_primeira = static_cast<int>((topo - 20) / e) + 1;
  std::vector<LinhaDoPdf> esperadas = {{0, 18, 100 - 3, "Exames de sangue (05/03/2025)"},
                                       {0, 18, 100 - 3 - 5.38, "Exame Resultado Referência"},
                                       {0, 18, topo, "Ferritina 35,0 ng/mL faixa" + repetir('x', 20) + "1"}};
  for (int k = 2; k <= na_primeira; ++k)
    esperadas.push_back({0, 140, topo - (k - 1) * e, "faixa" + repetir('x', 20) + std::to_string(k)});
  esperadas.push_back({1, 18, 279 - 3, "Exames de sangue (05/03/2025) (continuação)"});
  esperadas.push_back({1, 18, 279 - 3 - 5.38, "Exame Resultado Referência"});
  const double continua = 279 - 3 - 5.38 - 5.5;
  for (int k = na_primeira + 1; k <= 70; ++k)
    esperadas.push_back(
        {1, 140, continua - (k - na_primeira - 1) * e, "faixa" + repetir('x', 20) + std::to_string(k)});
  esperadas.push_back({1, 18, continua - (70 - na_primeira - 1) * e - 5.2, "Zinco 90,0 µg/dL"});
  conferir_linhas(lido->linhas, esperadas);
}

TEST_F(PaginaPdf, CabecalhoLongoQuebraDentroDaPagina) {
  ReportHeader cabecalho;
  cabecalho.address =
      "Avenida Brigadeiro Faria Lima, 1234, conjunto 56, bloco B, Jardim Paulistano, "
      "São Paulo, SP, CEP 01452-000, ao lado da estação Faria Lima da linha amarela do "
      "metrô";
  auto doc = novo();
  escrever_cabecalho_do_pdf(doc, cabecalho, "Laudo", "Bia", Dia{2025, 3, 5});
  const auto arquivo = salvar(std::move(doc));
  const auto lido = teste::ler_pdf(arquivo);
  ASSERT_TRUE(lido);
  ASSERT_EQ(lido->linhas.size(), 4u);
  // The address's second line one 8.5 pt advance down, then the usual gap.
  EXPECT_NEAR(lido->linhas[0].y_mm - lido->linhas[1].y_mm, 5.17, 0.1);
  EXPECT_NEAR(lido->linhas[1].y_mm - lido->linhas[2].y_mm, 5.17 + 4, 0.1);
  EXPECT_EQ(lido->linhas[0].texto + " " + lido->linhas[1].texto, cabecalho.address);
  const auto palavras = teste::palavras_do_pdf(arquivo);
  ASSERT_TRUE(palavras);
  EXPECT_EQ(teste::palavras_fora_ou_sobrepostas(*palavras), std::vector<std::string>{});
}

TEST_F(PaginaPdf, JpegELinhasDesenhados) {
  const std::string jpeg = teste::ler_arquivo(QUORLANE_FIXTURES "/images/red_blue.jpg");
  auto doc = novo();
  // 24 × 16 mm with its top at y = 216: the left half red, the right blue.
  ASSERT_TRUE(desenhar_jpeg(doc, jpeg, 18, 200, 24, 16));
  tracar_linha(doc, {{18, 190}, {100, 190}, {100, 150}}, 0, 2);
  EXPECT_EQ(desenhar_jpeg(doc, "não é jpeg", 18, 100, 10, 10).error(),
            "a imagem não é um JPEG legível");
  const auto arquivo = salvar(std::move(doc));
  const auto prefixo = pasta_.caminho() / "pagina";
  ASSERT_EQ(teste::executar_ferramenta({"pdftoppm", "-scale-to-x", "595", "-scale-to-y", "842",
                                        "-singlefile", arquivo.string(), prefixo.string()}),
            0);
  const std::string ppm = teste::ler_arquivo(prefixo.string() + ".ppm");
  ASSERT_TRUE(ppm.starts_with("P6\n595 842\n255\n"));
  const std::size_t dados = std::string_view("P6\n595 842\n255\n").size();
  // The colour at (x, y) mm, y from the bottom edge; one pixel is about one point.
  const auto cor = [&](double x, double y) {
    const auto px = static_cast<std::size_t>(x * 72 / 25.4),
               py = static_cast<std::size_t>((297 - y) * 72 / 25.4);
    const std::size_t i = dados + 3 * (py * 595 + px);
    return std::array<int, 3>{static_cast<unsigned char>(ppm[i]),
                              static_cast<unsigned char>(ppm[i + 1]),
                              static_cast<unsigned char>(ppm[i + 2])};
  };
  const auto vermelho = cor(24, 208), azul = cor(36, 208), linha = cor(60, 190),
             branco = cor(60, 170);
  EXPECT_TRUE(vermelho[0] > 200 && vermelho[1] < 60 && vermelho[2] < 60)
      << vermelho[0] << "," << vermelho[1];
  EXPECT_TRUE(azul[0] < 60 && azul[1] < 60 && azul[2] > 200) << azul[0] << "," << azul[2];
  EXPECT_LT(linha[0], 60);
  EXPECT_EQ(branco[0], 255);
}

TEST_F(PaginaPdf, GravarSubstituiONomeExistente) {
  const auto arquivo = pasta_.caminho() / "Laudo 2025-03-05.pdf";
  teste::escrever_arquivo(arquivo, "antigo");
  auto doc = novo();
  quebrar_linhas(doc, "novo", 9.5);
  ASSERT_TRUE(gravar_pdf(std::move(doc), arquivo));
  EXPECT_EQ(teste::ler_pdf(arquivo)->linhas.at(0).texto, "novo");
  EXPECT_FALSE(std::filesystem::exists(arquivo.string() + ".novo"));
}

TEST_F(PaginaPdf, FalhaAoGravarMantemODiaAnterior) {
  const auto arquivo = pasta_.caminho() / "Ficha clinica 2025-03-05.pdf";
  teste::escrever_arquivo(arquivo, "o PDF da manhã");
  // The temporary file cannot be made: a folder holds its name.
  std::filesystem::create_directories(arquivo.string() + ".novo/x");
  EXPECT_EQ(gravar_pdf(novo(), arquivo).error(),
            "não consegui criar " + arquivo.string() + ": é uma pasta");
  EXPECT_EQ(teste::ler_arquivo(arquivo), "o PDF da manhã");
  // The rename cannot happen: a folder holds the document's name.
  std::filesystem::remove_all(arquivo.string() + ".novo");
  const auto outro = pasta_.caminho() / "Laudo 2025-03-05.pdf";
  std::filesystem::create_directories(outro / "x");
  EXPECT_EQ(gravar_pdf(novo(), outro).error(),
            "não consegui gravar o PDF " + outro.string() + ": é uma pasta");
  EXPECT_FALSE(std::filesystem::exists(outro.string() + ".novo"));
  EXPECT_EQ(teste::ler_arquivo(arquivo), "o PDF da manhã");
}

}  // namespace
}  // namespace quorlane
