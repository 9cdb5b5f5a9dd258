// A platelet count printed in three scales by the patient's laboratories
// ("2,8" x10^5/µL, "260.000" /mm³, "85" x 1000/mm³) is one series of
// platelets per mm³: read over the fake model server (ler_exame_de_sangue)
// and stored as the page stores a reading (guardar_sangue), its fall from
// 260 000 to 85 000 is compared in the consultation report (beside the
// previous consultation and the reference one), drawn as one line through
// the three points in the report's chart, listed on one row of the blood
// spreadsheet, and so are counts an older version stored in their scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/common/json.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/record_store.hpp"
#include "core/reports/consultation_report.hpp"
#include "tests/support/lab_reading.hpp"
#include "tests/support/pdf_reading.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/tiny_pdf.hpp"

namespace quorlane {
namespace {

using Linhas = std::vector<std::string>;

constexpr const char* kPaciente = "Rosa Lima";

// One collection: its day, the count as printed and its reference.
struct Coleta {
  const char* dia;       // AAAA-MM-DD
  const char* dia_br;    // as the report prints it
  const char* valor;     // as printed
  const char* unidade;   // as printed
  const char* referencia;
  double por_mm3;        // the count per mm³
  const char* aviso;     // what the reading says of the scale; nullptr: nothing
  const char* guardada;  // the reference kept with it
  const char* avaliacao; // the rating the page receives for her
};

const Coleta kColetas[] = {
    {"2025-01-10", "10/01/2025", "2,8", "x10^5/µL", "1,5 a 4,5", 280000, "Plaquetas: convertido de x10^5/µL para /mm³.",
     "150000 a 450000 (o laudo trazia 1,5 a 4,5)", "within"},
    {"2025-02-14", "14/02/2025", "260.000", "/mm³", "150.000 a 450.000", 260000, nullptr, "150.000 a 450.000", "within"},
    {"2025-03-05", "05/03/2025", "85", "x 1000/mm³", "150 a 450", 85000, "Plaquetas: convertido de x 1000/mm³ para /mm³.",
     "150000 a 450000 (o laudo trazia 150 a 450)", "below"},
};

class PlaquetasEmTresEscalas : public teste::ComLaboratorio {
 protected:
  // The report of 05/03/2025 for her, its pages kept as images.
  teste::PdfLido laudo(const std::string& imagens, std::filesystem::path* arquivo) {
    const Resposta pdf = chamar("salvar_laudo_pdf", std::string(R"({"nome":")") + kPaciente +
                                                        R"(","data":"2025-03-05","sexo":"female"})");
    EXPECT_TRUE(pdf.sucesso) << pdf.json;
    if (!pdf.sucesso) return {};
    *arquivo = ler_json(pdf.json)->texto();
    EXPECT_EQ(teste::guardar_paginas_como_imagens(*arquivo, QUORLANE_ARTEFATOS, imagens), 0);
    const auto lido = teste::ler_pdf(*arquivo);
    EXPECT_TRUE(lido);
    return lido.value_or(teste::PdfLido{});
  }

  // The series `evolucao` answers for the page's chart.
  Json evolucao() {
    const Resposta r = chamar("evolucao", std::string(R"({"nome":")") + kPaciente + R"("})");
    EXPECT_TRUE(r.sucesso) << r.json;
    return r.sucesso ? *ler_json(r.json) : Json::lista();
  }

  std::string planilha() {
    const Resposta r = chamar("salvar_planilha_de_sangue", std::string(R"({"nome":")") + kPaciente + R"("})");
    EXPECT_TRUE(r.sucesso) << r.json;
    return r.sucesso ? teste::ler_arquivo(ler_json(r.json)->texto()) : "";
  }

  // Her platelet series, as the page and the report draw it: one, per mm³,
  // with the three counts oldest first.
  void uma_serie_por_mm3(const Json& series) {
    std::vector<const Json*> de_plaquetas;
    for (const Json& s : series.elementos())
      if (s.membro("key")->texto().starts_with("sangue_plaquetas")) de_plaquetas.push_back(&s);
    ASSERT_EQ(de_plaquetas.size(), 1u) << escrever_compacto(series);
    const Json& s = *de_plaquetas.front();
    EXPECT_EQ(s.membro("key")->texto(), "sangue_plaquetas");
    EXPECT_EQ(s.membro("unit")->texto(), "/mm³");
    std::vector<double> valores;
    for (const Json& p : s.membro("points")->elementos()) valores.push_back(p.membro("value")->numero().valor);
    EXPECT_EQ(valores, (std::vector<double>{280000, 260000, 85000}));
    EXPECT_EQ(s.membro("change")->numero().valor, -195000);
  }

  // The report's chart of the series: its title once, and one black line
  // drawn through the three points where the chart places them.
  void uma_linha_no_grafico(const teste::PdfLido& lido, const std::filesystem::path& arquivo) {
    const auto titulos = std::count_if(lido.linhas.begin(), lido.linhas.end(),
                                       [](const auto& l) { return l.texto.starts_with("Plaquetas ("); });
    EXPECT_EQ(titulos, 1);
    const auto titulo = std::find_if(lido.linhas.begin(), lido.linhas.end(),
                                     [](const auto& l) { return l.texto == "Plaquetas (/mm³)"; });
    ASSERT_NE(titulo, lido.linhas.end());
    const auto historico = carregar_historico(pacientes_ / kPaciente);
    ASSERT_TRUE(historico) << historico.error();
    const auto series = history_up_to(*historico, Dia{2025, 3, 5});
    const auto serie = std::find_if(series.begin(), series.end(), [](const auto& s) { return s.key == "sangue_plaquetas"; });
    ASSERT_NE(serie, series.end());
    const auto g = montar_grafico(*serie, titulo->y_mm - 5.38);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->trechos.size(), 1u);
    ASSERT_EQ(g->trechos.front().size(), 3u);
    const auto tracos = teste::tracos_do_pdf(arquivo);
    const auto desenhada = std::count_if(tracos.begin(), tracos.end(), [&](const teste::TracoDoPdf& t) {
      if (t.pagina != titulo->pagina || t.cinza != 0 || t.pontos.size() != 3) return false;
      for (std::size_t k = 0; k < 3; ++k)
        if (std::abs(t.pontos[k].first - g->trechos.front()[k].x) > 0.01 ||
            std::abs(t.pontos[k].second - g->trechos.front()[k].y) > 0.01)
          return false;
      return true;
    });
    EXPECT_EQ(desenhada, 1);
    // The fall is drawn as one: the newest point lowest, the oldest highest.
    EXPECT_LT(g->trechos.front()[2].y, g->trechos.front()[1].y);
    EXPECT_LT(g->trechos.front()[1].y, g->trechos.front()[0].y);
  }
};

// The lines of the report from `de` on, up to (not with) the first that
// begins with `ate`.
Linhas trecho(const teste::PdfLido& lido, const std::string& de, const std::string& ate) {
  Linhas r;
  bool dentro = false;
  for (const auto& l : lido.linhas) {
    if (l.texto.starts_with(de)) dentro = true;
    if (dentro && !r.empty() && l.texto.starts_with(ate)) break;
    if (dentro) r.push_back(l.texto);
  }
  return r;
}

TEST_F(PlaquetasEmTresEscalas, LidasDeTresLaudosUmaSerieComparada) {
  for (const Coleta& c : kColetas) {
    SCOPED_TRACE(c.dia);
    Json resultado = Json::objeto()
                         .com("name", "Plaquetas")
                         .com("value", c.valor)
                         .com("unit", c.unidade)
                         .com("reference", c.referencia);
    servidor_.roteiro({teste::resposta_do_chat(escrever_compacto(
        Json::objeto().com("collected_at", c.dia).com("results", Json::lista().acrescentar(std::move(resultado)))))});
    const auto arquivo = raiz_ / "laudo.pdf";
    teste::escrever_arquivo(arquivo, teste::pdf_com_texto({"LABORATÓRIO SÃO LUCAS - Análises Clínicas",
                                                           std::string("Paciente: ") + kPaciente +
                                                               "   Data da coleta: " + c.dia_br,
                                                           std::string("Plaquetas ") + c.valor + " " + c.unidade +
                                                               " " + c.referencia,
                                                           "Hemoglobina 12,4 g/dL 12,0 a 15,5",
                                                           "Responsável técnico: Dr. João Pereira CRM 12345"}));
    const Resposta lida = chamar(
        "ler_exame_de_sangue", escrever_compacto(Json::objeto().com("caminhos", Json::lista().acrescentar(arquivo.string()))));
    ASSERT_TRUE(lida.sucesso) << lida.json;
    const Json leitura = *ler_json(lida.json);
    const auto& lidos = leitura.membro("results")->elementos();
    ASSERT_EQ(lidos.size(), 1u) << lida.json;
    // Read per mm³, whatever the scale printed, its reference with it.
    EXPECT_EQ(lidos[0].membro("value")->numero().valor, c.por_mm3);
    EXPECT_EQ(lidos[0].membro("unit")->texto(), "/mm³");
    EXPECT_EQ(lidos[0].membro("reference")->texto(), c.guardada);
    Linhas avisos;
    for (const Json& a : leitura.membro("warnings")->elementos()) avisos.push_back(a.texto());
    EXPECT_EQ(avisos, c.aviso ? Linhas{c.aviso} : Linhas{});
    // Rated as the page asks for her.
    const Resposta nota = chamar("conferir_referencias",
                                 R"({"itens":[)" + escrever_compacto(teste::item_para_conferir(lidos[0])) +
                                     R"(],"sexo":"female"})");
    ASSERT_TRUE(nota.sucesso) << nota.json;
    EXPECT_EQ(nota.json, std::string("[\"") + c.avaliacao + "\"]");
    const Resposta guardado = chamar("guardar_sangue", escrever_compacto(Json::objeto()
                                                                          .com("nome", kPaciente)
                                                                          .com("resultados", *leitura.membro("results"))
                                                                          .com("data", std::string(c.dia) + "T08:00:00")));
    ASSERT_TRUE(guardado.sucesso) << guardado.json;
  }
  ASSERT_TRUE(chamar("marcar_referencia", std::string(R"({"nome":")") + kPaciente + R"(","data":"2025-01-10"})").sucesso);

  uma_serie_por_mm3(evolucao());

  std::filesystem::path arquivo;
  const auto lido = laudo("laudo_plaquetas_tres_escalas", &arquivo);
  // The fall beside the previous consultation and the reference one.
  EXPECT_EQ(trecho(lido, "Medidas", "Desde a consulta"),
            (Linhas{"Medidas", "Medida Resultado Anterior Variação",
                    "Plaquetas 85000 /mm³ (abaixo) 260000 /mm³ -175000 /mm³", "(-67,3 %)"}));
  EXPECT_EQ(trecho(lido, "Desde a consulta de referência", "Evolução"),
            (Linhas{"Desde a consulta de referência (10/01/2025, 54 dias)", "Medida Referência Agora Variação",
                    "Plaquetas 280000 /mm³ 85000 /mm³ -195000 /mm³", "(-69,6 %)"}));
  EXPECT_EQ(trecho(lido, "Evolução", "Exames de sangue"),
            (Linhas{"Evolução", "Plaquetas (/mm³)", "322000", "182500", "43000", "10/01/25 05/03/25"}));
  EXPECT_EQ(trecho(lido, "Exames de sangue (05/03/2025)", "Origem dos dados"),
            (Linhas{"Exames de sangue (05/03/2025)", "Exame Resultado Referência",
                    "Plaquetas 85000 /mm³ (abaixo) 150000 a 450000 (o laudo trazia 150 a", "450)"}));
  uma_linha_no_grafico(lido, arquivo);
  const auto palavras = teste::palavras_do_pdf(arquivo);
  ASSERT_TRUE(palavras);
  EXPECT_EQ(teste::palavras_fora_das_margens(*palavras), Linhas{});
  EXPECT_EQ(teste::palavras_fora_ou_sobrepostas(*palavras), Linhas{});

  EXPECT_EQ(planilha(),
            "\xEF\xBB\xBF"
            "Exame;Unidade;10/01/2025;14/02/2025;05/03/2025;Referência do laboratório\n"
            "Plaquetas;/mm³;280000;260000;85000;150000 a 450000 (o laudo trazia 150 a 450)\n");
}

// Counts an older version stored as the laboratory printed them, scale and
// all, join the same series and are compared all the same.
TEST_F(PlaquetasEmTresEscalas, GuardadasNaEscalaDoLaudoUmaSerieComparada) {
  const char* numeros[] = {"2.8", "260000", "85"};
  for (std::size_t k = 0; k < std::size(kColetas); ++k) {
    const Coleta& c = kColetas[k];
    const Json resultado = Json::objeto()
                               .com("key", "")
                               .com("label", "Plaquetas")
                               .com("value", *ler_json(numeros[k]))
                               .com("unit", c.unidade)
                               .com("reference", c.referencia)
                               .com("text", Json())
                               .com("qualifier", Json());
    const Resposta guardado =
        chamar("guardar_sangue", escrever_compacto(Json::objeto()
                                                       .com("nome", kPaciente)
                                                       .com("resultados", Json::lista().acrescentar(resultado))
                                                       .com("data", std::string(c.dia) + "T08:00:00")));
    ASSERT_TRUE(guardado.sucesso) << guardado.json;
  }

  uma_serie_por_mm3(evolucao());

  std::filesystem::path arquivo;
  const auto lido = laudo("laudo_plaquetas_guardadas_na_escala", &arquivo);
  // Compared in the scale of the day's count.
  EXPECT_EQ(trecho(lido, "Medidas", "Evolução"),
            (Linhas{"Medidas", "Medida Resultado Anterior Variação",
                    "Plaquetas 85 x 1000/mm³ 260 x 1000/mm³ -175 x 1000/mm³", "(abaixo) (-67,3 %)"}));
  EXPECT_EQ(trecho(lido, "Evolução", "Exames de sangue"),
            (Linhas{"Evolução", "Plaquetas (/mm³)", "322000", "182500", "43000", "10/01/25 05/03/25"}));
  uma_linha_no_grafico(lido, arquivo);

  const std::string csv = planilha();
  EXPECT_NE(csv.find("\nPlaquetas;/mm³;280000;260000;85000;"), std::string::npos) << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << csv;
}

}  // namespace
}  // namespace quorlane
