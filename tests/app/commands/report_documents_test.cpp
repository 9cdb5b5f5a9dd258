// salvar_laudo_pdf and salvar_orientacoes_pdf through the real dispatcher,
// on a patient folder with four consultation days, a photo and a blood test:
// the files checked with qpdf and read back with poppler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <tuple>

#include "core/common/json.hpp"
#include "core/common/text.hpp"
#include "core/patients/terms_of_use.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/record_store.hpp"
#include "core/reports/consultation_report.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/pdf_reading.hpp"
#include "tests/support/test_images.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using Linhas = std::vector<std::string>;

constexpr Dia kDia1{2024, 3, 1}, kDia2{2024, 9, 2}, kDia3{2025, 1, 10}, kDia4{2025, 3, 5};
const std::string kPasta = "Conceicao Araujo";

Record registro(std::string_view prefixo, RecordKind tipo, Dia dia, unsigned hora,
                std::vector<Metric> metricas) {
  Record r = novo_registro(prefixo, tipo, {dia, hora, 0, 0, 0});
  r.metrics = std::move(metricas);
  return r;
}

Record bio(Dia dia, double peso, double imc) {
  auto r = registro("exame", RecordKind::bioimpedance, dia, 9,
                    {new_metric("peso", "Peso", peso, "kg"), new_metric("imc", "IMC", imc, "kg/m²")});
  r.source = "InBody 270";
  return r;
}
Record fita(Dia dia, double cintura) {
  return registro("fita", RecordKind::tape, dia, 10,
                  {new_metric("cintura", "Cintura", cintura, "cm")});
}
Record sintomas(Dia dia, double dor, double inchaco) {
  return registro("sintomas", RecordKind::symptoms, dia, 11,
                  {new_metric("sintoma_dor", "Dor nas pernas (0 a 10)", dor, ""),
                   new_metric("sintoma_inchaco", "Inchaço no fim do dia (0 a 10)", inchaco, "")});
}
Record evorix(Dia dia, double total) {
  return registro("evorix", RecordKind::evorix, dia, 12,
                  {new_metric("evorix_total", "Evorix (0 a 150)", total, "")});
}

History historico_de_quatro_dias() {
  History h;
  h.reference = kDia1;
  h.records = {bio(kDia1, 82.0, 30.1), fita(kDia1, 95.0), sintomas(kDia1, 8, 7),
               evorix(kDia1, 95),      bio(kDia2, 80.5, 29.6), sintomas(kDia2, 6, 6),
               bio(kDia3, 79.0, 29.0), fita(kDia3, 92.5), evorix(kDia3, 80),
               bio(kDia4, 78.2, 28.7), fita(kDia4, 91.0), sintomas(kDia4, 3, 5),
               evorix(kDia4, 72)};
  Record sangue = registro("sangue", RecordKind::blood, kDia2, 7,
                           {new_metric("sangue_ferritina", "Ferritina", 22, "ng/mL"),
                            new_metric("sangue_hemoglobina", "Hemoglobina", 12.1, "g/dL")});
  sangue.details = {{"Ferritina (referência)", "15 a 150 ng/mL"}};
  sangue.source = "Laboratório Central";
  h.records.push_back(std::move(sangue));
  Record ficha = registro("ficha", RecordKind::clinical, kDia4, 13, {});
  ficha.details = {{"Tipo", "Tipo II, do quadril aos joelhos"},
                   {"Atenção", "estágio 3: maior risco de lipolinfedema"}};
  ficha.note = "Paciente relata melhora após meias de compressão.";
  h.records.push_back(std::move(ficha));
  h.plans[kDia4] = "  Meia de compressão 20–30 mmHg.\nDrenagem linfática semanal.  ";
  sort_records_by_date(h.records);
  return h;
}

Linhas textos(const teste::PdfLido& pdf) {
  Linhas r;
  for (const auto& l : pdf.linhas) r.push_back(l.texto);
  return r;
}

// The lines from `primeira` up to (not including) the next line in `fim`.
Linhas trecho(const Linhas& linhas, const std::string& primeira, const Linhas& fim) {
  auto de = std::find(linhas.begin(), linhas.end(), primeira);
  if (de == linhas.end()) return {};
  auto ate = std::find_first_of(de + 1, linhas.end(), fim.begin(), fim.end());
  return Linhas(de, ate);
}

bool contem(const Linhas& linhas, std::string_view texto) {
  return std::find(linhas.begin(), linhas.end(), texto) != linhas.end();
}

class DocumentosDaConsulta : public teste::ComPacientes {
 public:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(*ler_data_hora("2025-03-06T09:00:00"));
    pasta_do_paciente_ = pacientes_ / kPasta;
    fs::remove_all(pasta_do_paciente_);  // each case of a table starts afresh
    ASSERT_TRUE(gravar_historico(pasta_do_paciente_, historico_de_quatro_dias()));
    preferencias(true, std::nullopt);
  }
  void TearDown() override { relogio::fixar(std::nullopt); }

  void preferencias(bool foto, std::optional<std::uint32_t> meses) {
    Prefs p;
    p.patientsFolder = pacientes_.string();
    p.reportHeader = {"Dra. Ana Lima", "CRM-SP 123456", "Clínica Vida Leve", "", "", std::nullopt};
    p.photoInReport = foto;
    p.followUpMonths = meses;
    ASSERT_TRUE(gravar_preferencias(*app_, p));
  }
  void mudar_historico(const std::function<void(History&)>& mudar) {
    auto h = carregar_historico(pasta_do_paciente_);
    ASSERT_TRUE(h);
    mudar(*h);
    ASSERT_TRUE(gravar_historico(pasta_do_paciente_, *h));
  }
  // The answer must be the path of a sound PDF with every page in its layer.
  std::optional<teste::PdfLido> salvar(const std::string& comando, std::string_view argumentos,
                                       fs::path* caminho = nullptr) {
    const auto r = chamar(comando, argumentos);
    EXPECT_TRUE(r.sucesso) << r.json;
    const auto texto = ler_json(r.json);
    if (!r.sucesso || !texto || !texto->e_texto()) return std::nullopt;
    const fs::path arquivo = texto->texto();
    EXPECT_EQ(teste::executar_ferramenta({"qpdf", "--check", arquivo.string()}), 0);
    const auto camadas = teste::paginas_na_camada_laudo(arquivo);
    EXPECT_EQ(std::count(camadas.begin(), camadas.end(), false), 0);
    if (caminho) *caminho = arquivo;
    return teste::ler_pdf(arquivo);
  }
  // Every page as an image a person can look at.
  static void guardar_imagens(const fs::path& arquivo, const std::string& nome) {
    EXPECT_EQ(teste::guardar_paginas_como_imagens(arquivo, QUORLANE_ARTEFATOS, nome), 0);
  }
  void foto(const std::string& nome, int largura, int altura) {
    teste::escrever_arquivo(pasta_do_paciente_ / nome,
                            teste::bytes_da_imagem(
                                teste::imagem_de_cor(largura, altura, {40, 160, 90}), ".jpg"));
  }

  fs::path pasta_do_paciente_;
};

const Linhas kSecoes = {"Evorix",
                        "Sintomas nas últimas 4 semanas (0 a 10)",
                        "Medidas",
                        "Desde a consulta de referência (01/03/2024, 369 dias)",
                        "Evolução",
                        "Avaliação clínica",
                        "Observação · Ficha clínica",
                        "Foto da consulta",
                        "Exames de sangue (02/09/2024)",
                        "Conduta",
                        "Origem dos dados"};

TEST_F(DocumentosDaConsulta, LaudoCompleto) {
  foto("2025-03-05 frente.jpg", 1200, 1600);
  foto("2025-01-10 frente.jpg", 800, 600);
  fs::path arquivo;
  const auto lido =
      salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo","data":"2025-03-05"})", &arquivo);
  ASSERT_TRUE(lido);
  EXPECT_EQ(arquivo, pasta_do_paciente_ / "Laudo 2025-03-05.pdf");
  EXPECT_EQ(lido->titulo, "Laudo da consulta — Conceição Araújo");
  const Linhas l = textos(*lido);

  // Every section, in its order.
  Linhas secoes;
  for (const auto& t : l)
    if (contem(kSecoes, t)) secoes.push_back(t);
  EXPECT_EQ(secoes, kSecoes);

  EXPECT_EQ(trecho(l, "Evorix", kSecoes),
            (Linhas{"Evorix", "72 de 150 — antes 80, em 10/01/2025.",
                    "Evorix — questionário de sintomas de quorlane (2020); adaptado de questionário "
                    "de sintomas de 2011."}));
  EXPECT_EQ(trecho(l, "Sintomas nas últimas 4 semanas (0 a 10)", kSecoes),
            (Linhas{"Sintomas nas últimas 4 semanas (0 a 10)", "Sintoma Hoje Antes Leitura",
                    "Dor nas pernas (0 a 10) 3 6 em 02/09/2024 melhora de 3 pontos",
                    "Inchaço no fim do dia (0 a 10) 5 6 em 02/09/2024"}));
  EXPECT_EQ(trecho(l, "Medidas", kSecoes),
            (Linhas{"Medidas", "Medida Resultado Anterior Variação",
                    "Peso 78,2 kg 79,0 kg -0,8 kg (-1,0 %)",
                    "IMC 28,7 kg/m² 29,0 kg/m² -0,3 kg/m² (-1,0 %)",
                    "Cintura 91,0 cm 92,5 cm -1,5 cm (-1,6 %)"}));
  EXPECT_EQ(trecho(l, kSecoes[3], kSecoes),
            (Linhas{kSecoes[3], "Medida Referência Agora Variação",
                    "Peso 82,0 kg 78,2 kg -3,8 kg (-4,6 %)",
                    "IMC 30,1 kg/m² 28,7 kg/m² -1,4 kg/m² (-4,7 %)",
                    "Evorix (0 a 150) 95 72 -23 (-24,2 %)",
                    "Dor nas pernas (0 a 10) 8 3 -5 (-62,5 %)",
                    "Inchaço no fim do dia (0 a 10) 7 5 -2 (-28,6 %)",
                    "Cintura 95,0 cm 91,0 cm -4,0 cm (-4,2 %)"}));

  // Three charts, of the first series with two points or more (the
  // waist's is the fourth), each with its scale and its first and last day.
  const Linhas evolucao = trecho(l, "Evolução", kSecoes);
  Linhas graficos;
  for (const auto& t : evolucao)
    if (t != "Evolução" && !t.empty() && !std::isdigit(static_cast<unsigned char>(t[0])))
      graficos.push_back(t);
  EXPECT_EQ(graficos, (Linhas{"Peso (kg)", "IMC (kg/m²)", "Evorix (0 a 150)"}));
  EXPECT_EQ(std::count(evolucao.begin(), evolucao.end(), "01/03/24 05/03/25"), 3);
  EXPECT_TRUE(contem(evolucao, "109,25"));  // hi of the totals: 95 + 0.15 × 95

  EXPECT_EQ(trecho(l, "Avaliação clínica", kSecoes),
            (Linhas{"Avaliação clínica", "Tipo: Tipo II, do quadril aos joelhos",
                    "Atenção: estágio 3: maior risco de lipolinfedema"}));
  EXPECT_EQ(trecho(l, "Observação · Ficha clínica", kSecoes),
            (Linhas{"Observação · Ficha clínica",
                    "Paciente relata melhora após meias de compressão."}));
  // The photo of the day, 70 mm wide (1200 × 1600: 93.3 mm high), its
  // caption 3 mm under it.
  const auto titulo_da_foto =
      std::find_if(lido->linhas.begin(), lido->linhas.end(),
                   [](const auto& x) { return x.texto == "Foto da consulta"; });
  ASSERT_NE(titulo_da_foto, lido->linhas.end());
  const auto legenda = titulo_da_foto + 1;
  EXPECT_EQ(legenda->texto, "2025-03-05 frente.jpg");
  EXPECT_NEAR(titulo_da_foto->y_mm - legenda->y_mm, 5.38 + 70.0 * 1600 / 1200 + 3, 0.1);
  EXPECT_EQ(trecho(l, "Exames de sangue (02/09/2024)", kSecoes),
            (Linhas{"Exames de sangue (02/09/2024)",
                    "Exame de sangue vencido: última coleta em 02/09/2024, há 6 meses; o combinado "
                    "é reavaliar a cada",
                    "6 meses.",
                    "Exame Resultado Referência", "Ferritina 22 ng/mL 15 a 150 ng/mL",
                    "Hemoglobina 12,1 g/dL"}));
  EXPECT_EQ(trecho(l, "Conduta", kSecoes),
            (Linhas{"Conduta", "Meia de compressão 20–30 mmHg. Drenagem linfática semanal."}));
  const Linhas fim = {
      "Origem dos dados",
      "Bioimpedância · 05/03/2025 09:00 · InBody 270",
      "Fita métrica · 05/03/2025 10:00",
      "Sintomas · 05/03/2025 11:00",
      "Evorix · 05/03/2025 12:00",
      "Ficha clínica · 05/03/2025 13:00",
      "Valores de bioimpedância, ultrassom e volumes são estimativas e apoiam, mas não substituem, "
      "a avaliação clínica.",
      "Exames comparados ao longo do tempo devem ser feitos no mesmo aparelho e nas mesmas "
      "condições.",
      std::string(RODAPE)};
  EXPECT_EQ(Linhas(l.end() - static_cast<long>(fim.size()), l.end()), fim);
  guardar_imagens(arquivo, "laudo_da_consulta");
}

// The laboratory's own wording, as long as it comes.
const std::string kRotuloDaVitaminaD =
    "25-Hidroxivitamina D (25-OH vitamina D) por quimioluminescência";
const std::string kReferenciaDaVitaminaD =
    "Deficiência: inferior a 20 ng/mL; Insuficiência: 20 a 29 ng/mL; Suficiência: 30 a 100 ng/mL";

Record sangue_do_dia(Dia dia) {
  Record r = registro("sangue", RecordKind::blood, dia, 8,
                      {new_metric("sangue_vitamina_d", kRotuloDaVitaminaD, 18, "ng/mL"),
                       new_metric("sangue_ferritina", "Ferritina", 35, "ng/mL")});
  r.details = {{kRotuloDaVitaminaD + " (referência)", kReferenciaDaVitaminaD},
               {"Ferritina (referência)", "15 a 150 ng/mL"}};
  r.source = "Laboratório Central";
  return r;
}

// The words from the word `de` up to the word `ate` whose left edge lies in
// the column [x0, x1) mm, line after line (pages in order), joined by one
// space: what a column of a table holds.
std::string coluna(const teste::PalavrasDoPdf& pdf, std::string_view de, std::string_view ate,
                   double x0, double x1) {
  const auto& v = pdf.palavras;
  const auto inicio =
      std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.texto == de; });
  if (inicio == v.end()) return "(sem " + std::string(de) + ")";
  const auto fim = std::find_if(inicio, v.end(), [&](const auto& p) { return p.texto == ate; });
  std::vector<teste::PalavraDoPdf> dentro;
  for (auto p = inicio; p != fim; ++p)
    if (p->x0 >= x0 - 0.5 && p->x0 < x1 - 0.5) dentro.push_back(*p);
  std::stable_sort(dentro.begin(), dentro.end(), [](const auto& a, const auto& b) {
    if (a.pagina != b.pagina) return a.pagina < b.pagina;
    return std::abs(a.y0 - b.y0) > 0.5 ? a.y0 < b.y0 : a.x0 < b.x0;
  });
  std::string r;
  for (const auto& p : dentro) r += (r.empty() ? "" : " ") + p.texto;
  return r;
}

TEST_F(DocumentosDaConsulta, LaudoComTextosLongosCabeNoPapel) {
  mudar_historico([](History& h) {
    h.records.push_back(sangue_do_dia(kDia4));
    h.plans[kDia4] =
        "Meia de compressão ≥ 30 mmHg → reavaliar; PA ≤ 130/80; perda de −2 kg ≈ meta; B12 200 μg.";
    sort_records_by_date(h.records);
  });
  fs::path arquivo;
  const auto lido =
      salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo","data":"2025-03-05"})", &arquivo);
  ASSERT_TRUE(lido);
  guardar_imagens(arquivo, "laudo_textos_longos");

  // Every word on the paper, none on top of another (three charts included).
  const auto palavras = teste::palavras_do_pdf(arquivo);
  ASSERT_TRUE(palavras);
  EXPECT_EQ(teste::palavras_fora_ou_sobrepostas(*palavras), std::vector<std::string>{});

  // The blood table: each column holds its own text whole.
  const std::string secao = "Exames de sangue (05/03/2025)";
  const Linhas l = textos(*lido);
  ASSERT_TRUE(contem(l, secao));
  const auto coluna_do_sangue = [&](double x0, double x1) {
    return coluna(*palavras, "Exame", "Conduta", x0, x1);
  };
  EXPECT_EQ(coluna_do_sangue(18, 105), "Exame " + kRotuloDaVitaminaD + " Ferritina");
  EXPECT_EQ(coluna_do_sangue(105, 140), "Resultado 18 ng/mL (abaixo) 35 ng/mL");
  EXPECT_EQ(coluna_do_sangue(140, 210), "Referência " + kReferenciaDaVitaminaD + " 15 a 150 ng/mL");
  // The label in the measures table keeps to its column as well.
  EXPECT_EQ(
      coluna(*palavras, "Medida", "Desde", 18, 105).find(kRotuloDaVitaminaD) != std::string::npos,
      true);

  // The signs the fonts lack, in their plain forms; no question mark anywhere.
  EXPECT_EQ(
      trecho(l, "Conduta", kSecoes),
      (Linhas{
          "Conduta",
          "Meia de compressão >= 30 mmHg -> reavaliar; PA <= 130/80; perda de -2 kg ~ meta; B12 "
          "200 µg."}));
  for (const auto& t : l) EXPECT_EQ(t.find('?'), std::string::npos) << t;
}

TEST_F(DocumentosDaConsulta, DiaSoDeSangueListaCadaResultadoUmaVezPorSecao) {
  const Dia dia{2025, 4, 2};
  mudar_historico([&](History& h) {
    h.records.push_back(sangue_do_dia(dia));
    sort_records_by_date(h.records);
  });
  fs::path arquivo;
  const auto lido =
      salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo","data":"2025-04-02"})", &arquivo);
  ASSERT_TRUE(lido);
  guardar_imagens(arquivo, "laudo_dia_de_sangue");
  const Linhas l = textos(*lido);
  const Linhas secoes = {"Medidas", "Avaliação clínica", "Exames de sangue (02/04/2025)",
                         "Origem dos dados"};
  // The results with their change in the measures table, then with their
  // references in the blood table; the references are not repeated as findings.
  EXPECT_FALSE(contem(l, "Avaliação clínica"));
  const auto palavras = teste::palavras_do_pdf(arquivo);
  ASSERT_TRUE(palavras);
  EXPECT_EQ(coluna(*palavras, "Medida", "Evolução", 18, 105),
            "Medida Ferritina " + kRotuloDaVitaminaD);
  // The blood table goes on over the page, under its heading again.
  EXPECT_EQ(coluna(*palavras, "Exame", "Origem", 18, 105),
            "Exame " + kRotuloDaVitaminaD +
                " Exames de sangue (02/04/2025) (continuação) Exame Ferritina");
  std::string tudo;
  for (const auto& p : palavras->palavras) tudo += p.texto + " ";
  std::size_t vezes = 0;
  for (std::size_t i = 0; (i = tudo.find("quimioluminescência", i)) != std::string::npos; ++i)
    ++vezes;
  EXPECT_EQ(vezes, 2u);
  std::size_t referencias = 0;
  for (std::size_t i = 0; (i = tudo.find("Insuficiência:", i)) != std::string::npos; ++i)
    ++referencias;
  EXPECT_EQ(referencias, 1u);
  // A finding of another kind on that day is still printed.
  mudar_historico([&](History& h) {
    for (auto& r : h.records)
      if (r.kind == RecordKind::blood && r.measuredAt.dia == dia)
        r.details.push_back({"Jejum", "12 horas"});
  });
  const auto outro =
      salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo","data":"2025-04-02"})");
  ASSERT_TRUE(outro);
  EXPECT_EQ(trecho(textos(*outro), "Avaliação clínica", secoes),
            (Linhas{"Avaliação clínica", "Jejum: 12 horas"}));
}

TEST_F(DocumentosDaConsulta, SecoesDoLaudoPelosDados) {
  struct Caso {
    const char* porque;
    std::function<void(DocumentosDaConsulta&)> preparar;
    const char* argumentos;
    Linhas presentes, ausentes;
  };
  const auto historico = [](std::function<void(History&)> f) {
    return [f](DocumentosDaConsulta& t) { t.mudar_historico(f); };
  };
  const Linhas comparacao = {kSecoes[3]};
  const Caso casos[] = {
      {"without a day the newest consultation is printed", [](auto&) {}, R"({"nome":"Conceição Araújo"})",
       {"Conceição Araújo · 05/03/2025", "Evorix"}, {}},
      {"a day of symptoms alone has no measures table",
       historico([](History& h) { h.records.push_back(sintomas({2025, 4, 1}, 2, 2)); }),
       R"({"nome":"Conceição Araújo","data":"2025-04-01"})",
       {"Sintomas nas últimas 4 semanas (0 a 10)"}, {"Medidas", "Evorix", "Conduta"}},
      {"no row with a change: the two-column table",
       historico([](History& h) {
         h.records.push_back(registro("fita", RecordKind::tape, {2025, 4, 2}, 10,
                                      {new_metric("quadril", "Quadril", 104, "cm")}));
       }),
       R"({"nome":"Conceição Araújo","data":"2025-04-02"})",
       {"Medida Resultado", "Quadril 104,0 cm"}, {"Medida Resultado Anterior Variação"}},
      {"no reference day", historico([](History& h) { h.reference.reset(); }),
       R"({"nome":"Conceição Araújo"})", {}, comparacao},
      {"a reference day without records", historico([](History& h) { h.reference = Dia{2024, 5, 5}; }),
       R"({"nome":"Conceição Araújo"})", {}, comparacao},
      {"the reference day is the day printed", historico([](History& h) { h.reference = kDia4; }),
       R"({"nome":"Conceição Araújo"})", {}, comparacao},
      {"photos not asked for",
       [](DocumentosDaConsulta& t) {
         t.preferencias(false, std::nullopt);
         t.foto("2025-03-05 frente.jpg", 300, 400);
       },
       R"({"nome":"Conceição Araújo"})", {}, {"Foto da consulta", "2025-03-05 frente.jpg"}},
      {"a HEIC photo keeps the title alone",
       [](DocumentosDaConsulta& t) {
         teste::escrever_arquivo(t.pasta_do_paciente_ / "2025-03-05 frente.heic",
                                 std::string("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24));
       },
       R"({"nome":"Conceição Araújo"})", {"Origem dos dados"}, {"Foto da consulta", "2025-03-05 frente.heic"}},
      {"an unreadable photo leaves no title alone",
       [](DocumentosDaConsulta& t) {
         teste::escrever_arquivo(t.pasta_do_paciente_ / "2025-03-05 frente.jpg", "\xFF\xD8 quebrada");
       },
       R"({"nome":"Conceição Araújo"})", {"Origem dos dados"}, {"Foto da consulta", "2025-03-05 frente.jpg"}},
      {"a plan of only emoji has no plan section",
       historico([](History& h) { h.plans[kDia4] = "😀 🎉\n👍"; }), R"({"nome":"Conceição Araújo"})",
       {"Origem dos dados"}, {"Conduta"}},
      {"a note and findings of only emoji have no sections",
       historico([](History& h) {
         for (auto& r : h.records)
           if (r.kind == RecordKind::clinical) {
             r.note = "👍 👍";
             r.details = {{"😀", "🎉"}};
           }
       }),
       R"({"nome":"Conceição Araújo"})", {"Origem dos dados"},
       {"Observação · Ficha clínica", "Avaliação clínica", ":"}},
      {"a blood record without results has no section, not even its notice",
       historico([](History& h) {
         for (auto& r : h.records)
           if (r.kind == RecordKind::blood) r.metrics.clear();
       }),
       R"({"nome":"Conceição Araújo"})", {}, {"Exames de sangue (02/09/2024)", "Exame Resultado Referência"}},
      {"a plan of blanks has no plan section",
       historico([](History& h) { h.plans[kDia4] = " \n "; }), R"({"nome":"Conceição Araújo"})",
       {"Origem dos dados"}, {"Conduta"}},
      {"no plan: the report says what it lacks",
       historico([](History& h) { h.plans.erase(kDia4); }), R"({"nome":"Conceição Araújo"})",
       {"Este laudo não traz a conduta."}, {"Conduta"}},
  };
  for (const auto& c : casos) {
    SetUp();
    c.preparar(*this);
    const auto lido = salvar("salvar_laudo_pdf", c.argumentos);
    ASSERT_TRUE(lido) << c.porque;
    const Linhas l = textos(*lido);
    for (const auto& t : c.presentes) EXPECT_TRUE(contem(l, t)) << c.porque << ": " << t;
    for (const auto& t : c.ausentes) EXPECT_FALSE(contem(l, t)) << c.porque << ": " << t;
  }
}

TEST_F(DocumentosDaConsulta, LaudoRecusasESubstituicao) {
  EXPECT_EQ(chamar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo","data":"2025-03-04"})").json,
            texto_json("não há consulta guardada para esse dia"));
  EXPECT_EQ(chamar("salvar_laudo_pdf", R"({"nome":"Ninguém"})").json,
            texto_json("não há consulta guardada para esse dia"));
  EXPECT_FALSE(fs::exists(pacientes_ / "Ninguem"));

  // Printed twice, one file.
  fs::path primeiro, segundo;
  ASSERT_TRUE(salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo"})", &primeiro));
  mudar_historico([](History& h) { h.plans[kDia4] = "Nova conduta."; });
  const auto lido = salvar("salvar_laudo_pdf", R"({"nome":"conceição araújo","data":"2025-03-05"})",
                           &segundo);
  ASSERT_TRUE(lido);
  EXPECT_EQ(segundo, primeiro);
  EXPECT_TRUE(contem(textos(*lido), "Nova conduta."));
  std::size_t laudos = 0;
  for (const auto& e : fs::directory_iterator(pasta_do_paciente_))
    laudos += e.path().extension() == ".pdf";
  EXPECT_EQ(laudos, 1u);

  // A history that cannot be read is not printed as if it were empty.
  teste::escrever_arquivo(historico(kPasta), "{ quebrado");
  for (const char* comando : {"salvar_laudo_pdf", "salvar_orientacoes_pdf"}) {
    const auto r = chamar(comando, R"({"nome":"Conceição Araújo"})");
    EXPECT_FALSE(r.sucesso);
    EXPECT_NE(r.json.find("historico-quorlane.json está ilegível: "), std::string::npos)
        << comando << ": " << r.json;
  }
}

// A consultation on the last day of August, for the handout's numbers and
// its return date.
void dia_de_orientacoes(History& h) {
  const Dia dia{2025, 8, 31};
  h.records.push_back(registro("exame", RecordKind::bioimpedance, dia, 9,
                               {new_metric("peso", "Peso", 80, "kg"),
                                new_metric("imc", "IMC", 27.25, "kg/m²")}));
  h.records.push_back(registro("volume", RecordKind::legVolume, dia, 10,
                               {new_metric("volume_pernas", "Volume das pernas", 8450.4, "cm³")}));
  h.records.push_back(sintomas(dia, 7, 4));
  h.plans[dia] = "Meia de compressão 20–30 mmHg todos os dias.";
  sort_records_by_date(h.records);
}

TEST_F(DocumentosDaConsulta, OrientacoesCompletas) {
  mudar_historico(dia_de_orientacoes);
  fs::path arquivo;
  const auto lido =
      salvar("salvar_orientacoes_pdf", R"({"nome":"Conceição Araújo"})", &arquivo);
  ASSERT_TRUE(lido);
  EXPECT_EQ(arquivo, pasta_do_paciente_ / "Orientacoes 2025-08-31.pdf");
  EXPECT_EQ(lido->titulo, "Orientações — Conceição Araújo");
  EXPECT_EQ(textos(*lido),
            (Linhas{"Clínica Vida Leve", "Dra. Ana Lima · CRM-SP 123456", "Orientações da consulta",
                    "Conceição Araújo · 31/08/2025", "O que combinamos hoje",
                    "Meia de compressão 20–30 mmHg todos os dias.", "Seu retorno",
                    "Voltar em 28/02/2026 — 6 meses a partir de hoje.",
                    "O que trazer na próxima consulta",
                    "• Os exames de sangue pedidos hoje: a última coleta é de 02/09/2024.",
                    "• Os exames que fizer neste período, mesmo os pedidos por outro médico.",
                    "• Roupas leves ou shorts: a consulta tem pesagem, medidas e fotos.",
                    "Suas medidas de hoje", "Peso 80,0 kg", "IMC 27,3 kg/m²",
                    "Volume das pernas 8450 cm³", "O que você contou hoje, de 0 a 10", "Dor 7 de 10",
                    "Inchaço no fim do dia 4 de 10",
                    "Se aparecer dor forte, vermelhidão, febre ou inchaço de um lado só, procure "
                    "atendimento antes do",
                    "retorno."}));
  // The pairs in their two columns, 6 mm apart, in 11 pt.
  const auto& l = lido->linhas;
  const auto peso = std::find_if(l.begin(), l.end(), [](const auto& x) { return x.texto == "Peso 80,0 kg"; });
  ASSERT_NE(peso, l.end());
  EXPECT_NEAR(peso->x_mm, 18, 0.1);
  EXPECT_NEAR(peso->y_mm - (peso + 1)->y_mm, 6, 0.1);
  guardar_imagens(arquivo, "orientacoes_da_consulta");
}

TEST_F(DocumentosDaConsulta, OrientacoesRetornoERecusa) {
  // Interval of one month: "mês"; a plan of blanks still prints, with the return.
  mudar_historico([](History& h) {
    h.followUpMonths = 1;
    h.plans[kDia4] = "   ";
  });
  auto lido = salvar("salvar_orientacoes_pdf", R"({"nome":"Conceição Araújo","data":"2025-03-05"})");
  ASSERT_TRUE(lido);
  EXPECT_TRUE(contem(textos(*lido), "Voltar em 05/04/2025 — 1 mês a partir de hoje."));
  EXPECT_FALSE(contem(textos(*lido), "O que combinamos hoje"));
  // Made again on 10/04, after that day: a month from the day it is made.
  relogio::fixar(*ler_data_hora("2025-04-10T09:00:00"));
  lido = salvar("salvar_orientacoes_pdf", R"({"nome":"Conceição Araújo","data":"2025-03-05"})");
  ASSERT_TRUE(lido);
  EXPECT_TRUE(contem(textos(*lido), "Voltar em 10/05/2025 — 1 mês a partir de hoje."));
  EXPECT_TRUE(contem(textos(*lido), "Conceição Araújo · 05/03/2025"));

  // Interval 0 and no plan: refused, nothing written.
  fs::remove(pasta_do_paciente_ / "Orientacoes 2025-03-05.pdf");
  mudar_historico([](History& h) { h.followUpMonths = 0; });
  EXPECT_EQ(chamar("salvar_orientacoes_pdf", R"({"nome":"Conceição Araújo"})").json,
            texto_json("escreva a conduta ou combine o retorno antes de imprimir a folha"));
  EXPECT_FALSE(fs::exists(pasta_do_paciente_ / "Orientacoes 2025-03-05.pdf"));

  // Interval 0 with a plan: no return section.
  mudar_historico([](History& h) { h.plans[kDia4] = "Caminhada diária."; });
  lido = salvar("salvar_orientacoes_pdf", R"({"nome":"Conceição Araújo"})");
  ASSERT_TRUE(lido);
  EXPECT_TRUE(contem(textos(*lido), "Caminhada diária."));
  EXPECT_FALSE(contem(textos(*lido), "Seu retorno"));

  // An unknown patient: no consultation, and no folder made for it.
  EXPECT_EQ(chamar("salvar_orientacoes_pdf", R"({"nome":"Ninguém"})").json,
            texto_json("não há consulta guardada para esse dia"));
  EXPECT_FALSE(fs::exists(pacientes_ / "Ninguem"));
  Prefs sem_pasta;
  ASSERT_TRUE(gravar_preferencias(*app_, sem_pasta));
  EXPECT_EQ(chamar("salvar_orientacoes_pdf", R"({"nome":"Conceição Araújo"})").json,
            texto_json("informe a pasta de pacientes em Configurações e o nome do paciente"));
}

// A return the plan names counts where none was set for the patient, so the
// handout's "Seu retorno" agrees with its "O que combinamos hoje"; one set
// for the patient still decides (the page says so before printing).
TEST_F(DocumentosDaConsulta, OrientacoesComORetornoDaConduta) {
  mudar_historico([](History& h) { h.plans[kDia4] = "Meia de compressão. Retorno em 3 meses."; });
  auto lido = salvar("salvar_orientacoes_pdf", R"({"nome":"Conceição Araújo"})");
  ASSERT_TRUE(lido);
  EXPECT_TRUE(contem(textos(*lido), "Voltar em 05/06/2025 — 3 meses a partir de hoje."));
  // The consultation as the page reads it carries the plan's interval.
  const auto consultas = chamar("consultas", R"({"nome":"Conceição Araújo"})");
  ASSERT_TRUE(consultas.sucesso) << consultas.json;
  EXPECT_EQ(escrever_compacto(*ler_json(consultas.json)->elementos().front().membro("planReturnMonths")), "3");

  mudar_historico([](History& h) { h.followUpMonths = 12; });
  lido = salvar("salvar_orientacoes_pdf", R"({"nome":"Conceição Araújo"})");
  ASSERT_TRUE(lido);
  EXPECT_TRUE(contem(textos(*lido), "Voltar em 05/03/2026 — 12 meses a partir de hoje."));
  // Days, weeks, a span and no return, as the plan writes them: never the
  // settings' interval, and nothing to bring where there is no return.
  const struct {
    const char* conduta;
    const char* retorno;
    bool trazer;
  } planos[] = {
      {"Retorno em 15 dias.", "Voltar em 20/03/2025 — 15 dias a partir de hoje.", true},
      {"Retornar em 8 semanas.", "Voltar em 30/04/2025 — 8 semanas a partir de hoje.", true},
      {"Retorno em 3 a 4 meses.", "Voltar entre 05/06/2025 e 05/07/2025 — 3 a 4 meses a partir de hoje.", true},
      {"Sem necessidade de retorno.", "Sem necessidade de retorno.", false},
  };
  for (const auto& p : planos) {
    mudar_historico([&](History& h) {
      h.followUpMonths.reset();
      h.plans[kDia4] = p.conduta;
    });
    lido = salvar("salvar_orientacoes_pdf", R"({"nome":"Conceição Araújo"})");
    ASSERT_TRUE(lido);
    const auto linhas = textos(*lido);
    EXPECT_TRUE(contem(linhas, p.retorno)) << p.conduta;
    EXPECT_FALSE(contem(linhas, "Voltar em 05/09/2025 — 6 meses a partir de hoje.")) << p.conduta;
    EXPECT_EQ(contem(linhas, "O que trazer na próxima consulta"), p.trazer) << p.conduta;
  }
  const auto lidas = chamar("consultas", R"({"nome":"Conceição Araújo"})");
  ASSERT_TRUE(lidas.sucesso) << lidas.json;
  EXPECT_EQ(escrever_compacto(*ler_json(lidas.json)->elementos().front().membro("planReturn")),
            R"({"kind":"none","unit":null,"from":null,"to":null,"text":"sem necessidade de retorno"})");
}

// The words clinicians write for the return, each printed as the plan
// names it: another return word, an abbreviation, a day, a rhythm, a half,
// a count written out, a discharge (said plainly, with nothing to bring).
// The report judges the last blood test by the same return as the handout.
TEST_F(DocumentosDaConsulta, OrientacoesComAsPalavrasDosClinicos) {
  const struct {
    const char* conduta;
    const char* retorno;
    bool trazer;
  } planos[] = {
      {"Controle em 3 meses.", "Voltar em 05/06/2025 — 3 meses a partir de hoje.", true},
      {"Seguimento em 4 meses.", "Voltar em 05/07/2025 — 4 meses a partir de hoje.", true},
      {"Ret. 3m", "Voltar em 05/06/2025 — 3 meses a partir de hoje.", true},
      {"Retorno dia 15/03/2025.", "Voltar em 15/03/2025.", true},
      {"Retorno quinzenal.", "Voltar em 20/03/2025 — 15 dias a partir de hoje.", true},
      {"Retorno em 1 mês e meio.", "Voltar em 20/04/2025 — 1 mês e meio a partir de hoje.", true},
      {"Retorno em 3 (três) meses.", "Voltar em 05/06/2025 — 3 meses a partir de hoje.", true},
      {"Alta do acompanhamento.", "Alta do acompanhamento: não há retorno marcado.", false},
  };
  for (const auto& p : planos) {
    mudar_historico([&](History& h) { h.plans[kDia4] = p.conduta; });
    const auto lido = salvar("salvar_orientacoes_pdf", R"({"nome":"Conceição Araújo"})");
    ASSERT_TRUE(lido);
    const auto linhas = textos(*lido);
    EXPECT_TRUE(contem(linhas, p.retorno)) << p.conduta;
    EXPECT_FALSE(contem(linhas, "Voltar em 05/09/2025 — 6 meses a partir de hoje.")) << p.conduta;
    EXPECT_EQ(contem(linhas, "O que trazer na próxima consulta"), p.trazer) << p.conduta;
    std::string todo;
    for (const auto& l : linhas) todo += l + " ";
    EXPECT_EQ(todo.find("antes do retorno.") != std::string::npos, p.trazer) << p.conduta;
  }
  guardar_imagens(pasta_do_paciente_ / "Orientacoes 2025-03-05.pdf", "orientacoes_alta");

  // The blood test of 02/09/2024, six months and three days before, is due
  // for a plan of 3 months, not for one of 8.
  const auto aviso_do_sangue = [&] {
    const auto lido = salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo","data":"2025-03-05"})");
    const Linhas l = lido ? textos(*lido) : Linhas{};
    return trecho(l, "Exames de sangue (02/09/2024)", {"Exame Resultado Referência"});
  };
  mudar_historico([](History& h) { h.plans[kDia4] = "Controle em 3 meses."; });
  EXPECT_EQ(aviso_do_sangue(), (Linhas{"Exames de sangue (02/09/2024)",
                                       "Exame de sangue vencido: última coleta em 02/09/2024, há 6 meses; o combinado "
                                       "é reavaliar a cada",
                                       "3 meses."}));
  mudar_historico([](History& h) { h.plans[kDia4] = "Controle em 8 meses."; });
  EXPECT_EQ(aviso_do_sangue(), (Linhas{"Exames de sangue (02/09/2024)"}));
}

// Every word between the word `de` and the word `ate`, in reading order,
// joined by one space, less the words in `fora` (a table's repeated header).
std::string palavras_entre(const teste::PalavrasDoPdf& pdf, std::string_view de,
                           std::string_view ate, double x0, const Linhas& fora = {}) {
  std::string r;
  const std::string c = coluna(pdf, de, ate, x0, 210);
  std::size_t i = 0;
  for (const auto palavra : dividir_em_palavras(c)) {
    if (i++ == 0 || contem(fora, palavra)) continue;  // `de` itself, the header
    r += (r.empty() ? "" : " ") + std::string(palavra);
  }
  return r;
}

// A laboratory's reference of three hundred ranges: the cell goes on over
// the pages it needs, the table's title and header written again on each.
TEST_F(DocumentosDaConsulta, ReferenciaMaiorQueUmaPaginaContinuaNaSeguinte) {
  std::string referencia;
  for (int k = 1; k <= 300; ++k)
    referencia += (k > 1 ? "; " : "") + std::string("faixa ") + std::to_string(k) + ": " +
                  std::to_string(k) + ",5 a " + std::to_string(k + 1) + ",5 ng/mL";
  mudar_historico([&](History& h) {
    Record r = registro("sangue", RecordKind::blood, kDia4, 8,
                        {new_metric("sangue_ferritina", "Ferritina", 35, "ng/mL"),
                         new_metric("sangue_hemoglobina", "Hemoglobina", 12.8, "g/dL")});
    r.details = {{"Ferritina (referência)", referencia},
                 {"Hemoglobina (referência)", "12,0 a 16,0 g/dL"}};
    h.records.push_back(std::move(r));
    sort_records_by_date(h.records);
  });
  fs::path arquivo;
  const auto lido =
      salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo","data":"2025-03-05"})", &arquivo);
  ASSERT_TRUE(lido);
  guardar_imagens(arquivo, "laudo_referencia_de_300_faixas");
  const auto palavras = teste::palavras_do_pdf(arquivo);
  ASSERT_TRUE(palavras);
  EXPECT_EQ(teste::palavras_fora_das_margens(*palavras), Linhas{});
  EXPECT_EQ(teste::palavras_fora_ou_sobrepostas(*palavras), Linhas{});
  // Every range on the paper, in order, in the reference column.
  EXPECT_EQ(palavras_entre(*palavras, "Exame", "Conduta", 140, {"Referência"}),
            referencia + " 12,0 a 16,0 g/dL");
  // Each further page of the table opens with its title and header row.
  const Linhas l = textos(*lido);
  const std::string titulo = "Exames de sangue (05/03/2025)";
  int paginas_da_tabela = 0;
  for (std::size_t k = 0; k < lido->linhas.size(); ++k)
    if (lido->linhas[k].texto == titulo + " (continuação)") {
      ++paginas_da_tabela;
      EXPECT_EQ(lido->linhas.at(k + 1).texto, "Exame Resultado Referência");
      EXPECT_NEAR(lido->linhas[k].y_mm, 279 - 3, 0.1);
    }
  EXPECT_GE(paginas_da_tabela, 3);
  EXPECT_TRUE(contem(l, "Hemoglobina 12,8 g/dL 12,0 a 16,0 g/dL"));
}

// With her sex not known, the blood table's note says which results went
// unmarked for want of it; with the sex, they are marked and nothing is said.
TEST_F(DocumentosDaConsulta, SangueSemOSexoDizPorQueFicouSemMarca) {
  mudar_historico([&](History& h) {
    Record r = registro("sangue", RecordKind::blood, kDia4, 8,
                        {new_metric("sangue_hemoglobina", "Hemoglobina", 12.4, "g/dL"),
                         new_metric("sangue_glicose", "Glicose", 120, "mg/dL")});
    r.details = {{"Hemoglobina (referência)", "Homens: 13,5 a 17,5 g/dL; Mulheres: 12,0 a 15,5 g/dL"},
                 {"Glicose (referência)", "70 a 99 mg/dL"}};
    h.records.push_back(std::move(r));
    sort_records_by_date(h.records);
  });
  const std::string nota =
      "Sexo do paciente não informado: 1 resultado com referência por sexo não foi comparado à faixa.";
  const struct {
    const char* sexo;
    bool nota;
    const char* hemoglobina;
  } casos[] = {{"null", true, "Hemoglobina 12,4 g/dL Homens:"}, {R"("male")", false, "Hemoglobina 12,4 g/dL (abaixo)"}};
  for (const auto& c : casos) {
    const auto lido = salvar("salvar_laudo_pdf",
                             std::string(R"({"nome":"Conceição Araújo","data":"2025-03-05","sexo":)") + c.sexo + "}");
    ASSERT_TRUE(lido);
    const Linhas l = textos(*lido);
    std::string tudo;
    for (const auto& linha : l) tudo += linha + " ";
    EXPECT_EQ(tudo.find(nota) != std::string::npos, c.nota) << tudo;
    EXPECT_NE(tudo.find(c.hemoglobina), std::string::npos) << tudo;
    EXPECT_NE(tudo.find("Glicose 120 mg/dL (acima)"), std::string::npos) << tudo;
  }
}

// The handout with a plan of a thousand words and a word longer than a line.
TEST_F(DocumentosDaConsulta, OrientacoesLongasCabemNoPapel) {
  std::string plano = "Endereço: https://exemplo.org/" + std::string(300, 'x') + " fim.";
  for (int k = 0; k < 1000; ++k) plano += " palavra" + std::to_string(k);
  mudar_historico([&](History& h) {
    dia_de_orientacoes(h);
    h.plans[Dia{2025, 8, 31}] = plano;
  });
  fs::path arquivo;
  ASSERT_TRUE(salvar("salvar_orientacoes_pdf", R"({"nome":"Conceição Araújo"})", &arquivo));
  guardar_imagens(arquivo, "orientacoes_conduta_longa");
  const auto palavras = teste::palavras_do_pdf(arquivo);
  ASSERT_TRUE(palavras);
  EXPECT_EQ(teste::palavras_fora_das_margens(*palavras), Linhas{});
  // The plan whole: the long word cut between characters, nothing lost.
  std::string lido, esperado;
  const std::string no_papel = palavras_entre(*palavras, "hoje", "Seu", 18);
  for (const auto p : dividir_em_palavras(no_papel)) lido += p;
  for (const auto p : dividir_em_palavras(plano)) esperado += p;
  EXPECT_TRUE(lido == esperado) << lido.substr(0, 400);
}

// A section title never stays alone at the foot of a page: over plans of
// growing length, "Seu retorno" and "O que trazer na próxima consulta" each
// come to stand at the top of a page with their first line, never at the
// foot without it.
TEST_F(DocumentosDaConsulta, TituloDaOrientacaoVaiComSuaPrimeiraLinha) {
  const Linhas titulos = {"O que combinamos hoje", "Seu retorno", "O que trazer na próxima consulta",
                          "Suas medidas de hoje", "O que você contou hoje, de 0 a 10"};
  std::set<std::string> no_alto;
  for (int palavras = 350; palavras <= 440; palavras += 2) {
    std::string plano;
    for (int k = 0; k < palavras; ++k) plano += (k ? " " : "") + std::string(k % 3 ? "meia" : "drenagem");
    mudar_historico([&](History& h) {
      dia_de_orientacoes(h);
      h.plans[Dia{2025, 8, 31}] = plano;
    });
    fs::path arquivo;
    const auto lido = salvar("salvar_orientacoes_pdf", R"({"nome":"Conceição Araújo"})", &arquivo);
    ASSERT_TRUE(lido);
    EXPECT_EQ(teste::paginas_com_titulo_no_pe(*lido, titulos), std::vector<int>{}) << palavras;
    for (std::size_t k = 1; k < lido->linhas.size(); ++k) {
      if (lido->linhas[k].pagina != lido->linhas[k - 1].pagina && contem(titulos, lido->linhas[k].texto)) {
        // The first handout of each case, for a person to look at.
        if (no_alto.insert(lido->linhas[k].texto).second)
          guardar_imagens(arquivo, lido->linhas[k].texto == "Seu retorno"
                                       ? "orientacoes_retorno_no_alto"
                                       : "orientacoes_o_que_trazer_no_alto");
        EXPECT_EQ(lido->linhas.at(k + 1).pagina, lido->linhas[k].pagina) << palavras;
      }
    }
  }
  // The sweep does reach both cases of the fault.
  EXPECT_TRUE(no_alto.contains("Seu retorno"));
  EXPECT_TRUE(no_alto.contains("O que trazer na próxima consulta"));
}

// A photo far taller than wide: made smaller to fit a page, its title and
// caption with it.
TEST_F(DocumentosDaConsulta, FotoAltaCabeNaPaginaComSeuTitulo) {
  foto("2025-03-05 frente.jpg", 100, 400);
  fs::path arquivo;
  const auto lido =
      salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo","data":"2025-03-05"})", &arquivo);
  ASSERT_TRUE(lido);
  guardar_imagens(arquivo, "laudo_foto_alta");
  const auto imagens = teste::imagens_do_pdf(arquivo);
  ASSERT_EQ(imagens.size(), 1u);
  const auto& f = imagens[0];
  const double altura = 279 - 20 - 3 - 5.38 - 3;  // a page less the title and the caption's gap
  EXPECT_NEAR(f.altura, altura, 0.01);
  EXPECT_NEAR(f.largura, altura / 4, 0.01);  // its proportions kept
  EXPECT_NEAR(f.x, 18, 0.01);
  const auto titulo = std::find_if(lido->linhas.begin(), lido->linhas.end(),
                                   [](const auto& l) { return l.texto == "Foto da consulta"; });
  ASSERT_NE(titulo, lido->linhas.end());
  EXPECT_EQ(titulo->pagina, f.pagina);
  EXPECT_NEAR(titulo->y_mm - 5.38, f.y + f.altura, 0.01);
  const auto legenda = titulo + 1;
  EXPECT_EQ(legenda->texto, "2025-03-05 frente.jpg");
  EXPECT_EQ(legenda->pagina, f.pagina);
  EXPECT_NEAR(legenda->y_mm, f.y - 3, 0.01);
  EXPECT_GE(legenda->y_mm, 20);
}

// A tall photo whose caption (its file name) takes one, two or three lines:
// the title, the photo and every line of the caption on one page.
TEST_F(DocumentosDaConsulta, FotoAltaComLegendaLongaNumaSoPagina) {
  for (const std::size_t palavras : {1u, 14u, 24u, 34u}) {
    SetUp();
    std::string nome = "2025-03-05";
    for (std::size_t k = 1; k < palavras; ++k) nome += " frente";
    nome += ".jpg";
    foto(nome, 100, 400);
    fs::path arquivo;
    const auto lido = salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo"})", &arquivo);
    ASSERT_TRUE(lido);
    if (palavras == 34u) guardar_imagens(arquivo, "laudo_foto_alta_legenda_longa");
    const auto imagens = teste::imagens_do_pdf(arquivo);
    ASSERT_EQ(imagens.size(), 1u) << palavras;
    const auto titulo = std::find_if(lido->linhas.begin(), lido->linhas.end(),
                                     [](const auto& l) { return l.texto == "Foto da consulta"; });
    ASSERT_NE(titulo, lido->linhas.end());
    EXPECT_EQ(titulo->pagina, imagens[0].pagina) << palavras;
    std::string legenda;
    for (auto l = titulo + 1; l != lido->linhas.end() && !contem(kSecoes, l->texto); ++l) {
      EXPECT_EQ(l->pagina, imagens[0].pagina) << palavras << ": " << l->texto;
      EXPECT_GE(l->y_mm, 20 - 0.01) << palavras;
      legenda += (legenda.empty() ? "" : " ") + l->texto;
    }
    EXPECT_EQ(legenda, nome) << palavras;
  }
}

// Values and changes that round to zero are written as the screen writes
// them: "0,0 cm", "0,00", never with a sign.
TEST_F(DocumentosDaConsulta, ZeroArredondadoSemSinal) {
  mudar_historico([](History& h) {
    for (auto& r : h.records)
      if (r.kind == RecordKind::tape && r.measuredAt.dia == kDia4)
        r.metrics = {new_metric("cintura", "Cintura", 92.46, "cm"),
                     new_metric("razao", "Razão", 0.9, "")};
      else if (r.kind == RecordKind::tape)
        r.metrics.push_back(new_metric("razao", "Razão", 0.904, ""));
  });
  fs::path arquivo;
  const auto lido = salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo"})", &arquivo);
  ASSERT_TRUE(lido);
  const Linhas l = textos(*lido);
  EXPECT_TRUE(contem(l, "Cintura 92,5 cm 92,5 cm 0,0 cm (0,0 %)")) << ::testing::PrintToString(l);
  EXPECT_TRUE(contem(l, "Razão 0,90 0,90 0,00 (-0,4 %)")) << ::testing::PrintToString(l);
  for (const auto& t : teste::textos_desenhados(arquivo))
    for (const char* sinal : {"-0,0 ", "+0,0 ", "-0,00", "+0,00", "(-0,0 %)", "(+0,0 %)"})
      EXPECT_EQ(t.find(sinal), std::string::npos) << t;
}

// Two collections on one day: every result once in the blood table, each
// with its own reference, and no reference again among the findings.
TEST_F(DocumentosDaConsulta, DuasColetasNoMesmoDia) {
  mudar_historico([](History& h) {
    Record jejum = registro("sangue", RecordKind::blood, kDia4, 7,
                            {new_metric("sangue_glicose", "Glicose", 90, "mg/dL"),
                             new_metric("sangue_ferritina", "Ferritina", 20, "ng/mL")});
    jejum.details = {{"Glicose (referência)", "70 a 99 mg/dL"},
                     {"Ferritina (referência)", "15 a 150 ng/mL"}};
    Record depois = registro("sangue", RecordKind::blood, kDia4, 9,
                             {new_metric("sangue_glicose", "Glicose", 140, "mg/dL"),
                              new_metric("sangue_zinco", "Zinco", 90, "µg/dL")});
    depois.details = {{"Glicose (referência)", "até 140 mg/dL"}, {"Zinco (referência)", "70 a 120"}};
    depois.source = "Laboratório B";
    h.records.push_back(std::move(jejum));
    h.records.push_back(std::move(depois));
    sort_records_by_date(h.records);
  });
  const auto lido = salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo","data":"2025-03-05"})");
  ASSERT_TRUE(lido);
  const Linhas l = textos(*lido);
  EXPECT_EQ(trecho(l, "Avaliação clínica", kSecoes),
            (Linhas{"Avaliação clínica", "Tipo: Tipo II, do quadril aos joelhos",
                    "Atenção: estágio 3: maior risco de lipolinfedema"}));
  EXPECT_EQ(trecho(l, "Exames de sangue (05/03/2025)", kSecoes),
            (Linhas{"Exames de sangue (05/03/2025)", "Exame Resultado Referência",
                    "Glicose (07:00) 90 mg/dL 70 a 99 mg/dL", "Ferritina 20 ng/mL 15 a 150 ng/mL",
                    "Glicose (09:00) 140 mg/dL até 140 mg/dL", "Zinco 90 µg/dL 70 a 120"}));
  // Each result of the day is in the measures, the glucose of both
  // collections told apart as in the blood table.
  const Linhas medidas = trecho(l, "Medidas", kSecoes);
  for (const std::string analito : {"Glicose (07:00) 90 mg/dL", "Glicose (09:00) 140 mg/dL",
                                    "Ferritina 20 ng/mL", "Zinco 90 µg/dL"})
    EXPECT_EQ(std::count_if(medidas.begin(), medidas.end(),
                            [&](const auto& m) { return m.starts_with(analito); }),
              1)
        << analito;
  // The page's report is built from the same blood record.
  const auto sangue = ler_json(chamar("sangue_do_laudo", R"({"nome":"Conceição Araújo","data":"2025-03-05"})").json);
  ASSERT_TRUE(sangue);
  Linhas rotulos;
  for (const auto& m : sangue->membro("metrics")->elementos())
    rotulos.push_back(m.membro("label")->texto());
  EXPECT_EQ(rotulos, (Linhas{"Glicose (07:00)", "Ferritina", "Glicose (09:00)", "Zinco"}));
  EXPECT_EQ(sangue->membro("measuredAt")->texto(), "2025-03-05T09:00:00");
}

// A glucose curve on two days (fasting at 07:00, 120 min at 09:00) and two
// insulin results in one collection: in the measures each result stands
// beside the earlier day's result at its own place, never beside another.
TEST_F(DocumentosDaConsulta, CurvaGlicemicaDeDoisDias) {
  mudar_historico([](History& h) {
    const auto curva = [&](Dia dia, double jejum, std::vector<double> insulinas, double depois) {
      Record r7 = registro("sangue", RecordKind::blood, dia, 7,
                           {new_metric("sangue_glicose", "Glicose", jejum, "mg/dL")});
      for (const double i : insulinas)
        r7.metrics.push_back(new_metric("sangue_insulina", "Insulina", i, "µUI/mL"));
      r7.details = {{"Glicose (referência)", "70 a 99 mg/dL"},
                    {"Insulina (referência)", "2 a 25 µUI/mL"},
                    {"Insulina (referência)", ""}};
      Record r9 = registro("sangue", RecordKind::blood, dia, 9,
                           {new_metric("sangue_glicose", "Glicose", depois, "mg/dL")});
      r9.details = {{"Glicose (referência)", "até 140 mg/dL"}};
      h.records.push_back(std::move(r7));
      h.records.push_back(std::move(r9));
    };
    curva(kDia3, 100, {8, 40}, 160);
    curva(kDia4, 92, {6, 30}, 150);
    sort_records_by_date(h.records);
  });
  fs::path arquivo;
  const auto lido =
      salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo","data":"2025-03-05"})", &arquivo);
  ASSERT_TRUE(lido);
  guardar_imagens(arquivo, "laudo_curva_glicemica");
  const Linhas l = textos(*lido);
  const Linhas medidas = trecho(l, "Medidas", kSecoes);
  const auto linha_de = [&](const std::string& rotulo) {
    Linhas r;
    for (const auto& m : medidas)
      if (m.starts_with(rotulo + " ")) r.push_back(m);
    return r;
  };
  EXPECT_EQ(linha_de("Glicose (07:00)"),
            Linhas{"Glicose (07:00) 92 mg/dL 100 mg/dL -8 mg/dL (-8,0 %)"})
      << ::testing::PrintToString(medidas);
  // Above its own reference, marked as in the blood table.
  EXPECT_EQ(linha_de("Glicose (09:00)"),
            Linhas{"Glicose (09:00) 150 mg/dL (acima) 160 mg/dL -10 mg/dL (-6,2 %)"});
  EXPECT_EQ(linha_de("Insulina (1ª dosagem)"),
            Linhas{"Insulina (1ª dosagem) 6 µUI/mL 8 µUI/mL -2 µUI/mL (-25,0 %)"});
  EXPECT_EQ(linha_de("Insulina (2ª dosagem)"),
            Linhas{"Insulina (2ª dosagem) 30 µUI/mL 40 µUI/mL -10 µUI/mL (-25,0 %)"});
  // Each result with its own reference in the blood table.
  const Linhas sangue = trecho(l, "Exames de sangue (05/03/2025)", kSecoes);
  for (const char* esperado :
       {"Glicose (07:00) 92 mg/dL 70 a 99 mg/dL",
        "Insulina (1ª dosagem) 6 µUI/mL 2 a 25 µUI/mL", "Insulina (2ª dosagem) 30 µUI/mL",
        "Glicose (09:00) 150 mg/dL (acima) até 140 mg/dL"})
    EXPECT_TRUE(contem(sangue, esperado)) << esperado << "\n" << ::testing::PrintToString(sangue);

  // The earlier day with one glucose only: each of today's two beside it.
  mudar_historico([](History& h) {
    std::erase_if(h.records, [](const Record& r) {
      return r.kind == RecordKind::blood && r.measuredAt.dia == kDia3 && r.measuredAt.hora == 9;
    });
  });
  const auto sem_par =
      salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo","data":"2025-03-05"})");
  ASSERT_TRUE(sem_par);
  const Linhas medidas2 = trecho(textos(*sem_par), "Medidas", kSecoes);
  EXPECT_TRUE(contem(medidas2, "Glicose (07:00) 92 mg/dL 100 mg/dL -8 mg/dL (-8,0 %)"))
      << ::testing::PrintToString(medidas2);
  EXPECT_TRUE(contem(medidas2, "Glicose (09:00) 150 mg/dL (acima) 100 mg/dL +50 mg/dL (+50,0 %)"))
      << ::testing::PrintToString(medidas2);
}

// Characters the fonts lack leave no blank behind, nor a blank before a sign.
TEST_F(DocumentosDaConsulta, CaracteresSemDesenhoNaoDeixamEspacos) {
  mudar_historico([](History& h) {
    h.plans[kDia4] =
        "… ő ŝ 😀 🎉 fim. relata dor 7/10 😣; 🎉 👍; Ångström (😀), depois “😀”, "
        "dor — 😀 — melhor • 😀 • meia";
  });
  fs::path arquivo;
  const auto lido = salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo"})", &arquivo);
  ASSERT_TRUE(lido);
  EXPECT_EQ(trecho(textos(*lido), "Conduta", kSecoes),
            (Linhas{"Conduta",
                    "… o s fim. relata dor 7/10; Ångström, depois, dor — melhor • meia"}));
  for (const auto& t : teste::textos_desenhados(arquivo)) {
    EXPECT_EQ(t.find("  "), std::string::npos) << t;
    for (const char* sinal : {" ;", " ,", " .", " :"}) EXPECT_EQ(t.find(sinal), std::string::npos) << t;
  }
}

// Charts of extreme series: a unit of forty characters, values of sixteen
// digits, three thousand records. The scale stays left of the plot and the
// many points stay a line.
TEST_F(DocumentosDaConsulta, GraficosExtremosLegiveis) {
  mudar_historico([](History& h) {
    h.records.clear();
    h.plans.clear();
    h.reference.reset();
    const DataHora inicio{{2024, 11, 1}, 8, 0, 0, 0};
    for (int k = 0; k < 3000; ++k) {
      Record r = novo_registro("fita", RecordKind::tape,
                               data_hora_de_segundos(segundos_desde_epoca(inicio) + k * 2400));
      // A slow rise under the day's ups and downs.
      r.metrics = {new_metric("c_muitos_pontos", "Circunferência da coxa",
                              60 + k / 300.0 + (k * 7919 % 13) * 0.3, "cm")};
      h.records.push_back(std::move(r));
    }
    for (const auto& [dia, marcador, contagem] :
         {std::tuple{Dia{2024, 11, 1}, 96543.2, 1049382715604938.0},
          std::tuple{Dia{2025, 1, 23}, 113580.2, 1234567890123456.0}}) {
      Record r = registro("exame", RecordKind::bioimpedance, dia, 7,
                          {new_metric("a_marcador", "Marcador inflamatório", marcador,
                                      "unidades arbitrárias por mililitro de plasma"),
                           new_metric("b_contagem", "Contagem", contagem, "")});
      h.records.push_back(std::move(r));
    }
    sort_records_by_date(h.records);
  });
  fs::path arquivo;
  const auto lido = salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo"})", &arquivo);
  ASSERT_TRUE(lido);
  guardar_imagens(arquivo, "laudo_graficos_extremos");
  const Linhas l = textos(*lido);
  for (const char* titulo : {"Marcador inflamatório (unidades arbitrárias por mililitro de plasma)",
                             "Contagem", "Circunferência da coxa (cm)"})
    EXPECT_TRUE(contem(l, titulo)) << titulo;
  const auto palavras = teste::palavras_do_pdf(arquivo);
  ASSERT_TRUE(palavras);
  EXPECT_EQ(teste::palavras_fora_das_margens(*palavras), Linhas{});
  EXPECT_EQ(teste::palavras_fora_ou_sobrepostas(*palavras), Linhas{});
  // The scale labels, words on their baselines included, end left of the
  // plot; a unit too long is said only in the title.
  Linhas escala;
  const auto& v = palavras->palavras;
  for (const auto& p : v) {
    if (p.x0 < 17.9 || p.x0 > 18.1 || !std::isdigit(static_cast<unsigned char>(p.texto[0])))
      continue;
    std::string rotulo;
    for (const auto& q : v)
      if (q.pagina == p.pagina && std::abs(q.y1 - p.y1) < 0.3 && q.x0 < 32) {
        rotulo += (rotulo.empty() ? "" : " ") + q.texto;
        EXPECT_LT(q.x1, 32) << q.texto;
      }
    escala.push_back(rotulo);
  }
  EXPECT_EQ(escala, (Linhas{"130617,2", "105061,7", "79506,2", "1,42E+15", "1,14E+15",
                            "8,64E+14", "84,6 cm", "66,8 cm", "49,0 cm"}));
  // Three thousand points: a line through 200 means, no square around each
  // point (200 grey strokes of the spread, 9 grid lines, 2 lines with 4
  // squares).
  std::size_t tracos = 0;
  for (const auto& c : teste::conteudos_das_paginas(arquivo))
    for (std::size_t i = 0; (i = c.find(" S Q", i)) != std::string::npos; ++i) ++tracos;
  EXPECT_LE(tracos, 201u + 9 + 3 + 4);
}

// Blood results the laboratory printed as bounds, charted in the report: a
// ferritin "> 1000" between measured values and a CRP "< 2" twice. Each is a
// triangle at its bound pointing the way its value lies, no line runs to or
// across it, the note under its chart names it, and neither scale runs below
// zero (the old padding started them at -129,3 and -0,1).
TEST_F(DocumentosDaConsulta, ResultadoNoLimiteNoGrafico) {
  const Dia dias[] = {{2024, 9, 2}, {2024, 11, 4}, {2025, 1, 10}, kDia4};
  const std::tuple<double, const char*, double, const char*> resultados[] = {
      {18, nullptr, 14, nullptr},
      {240, nullptr, 2, "<"},
      {1000, ">", 6, nullptr},
      {320, nullptr, 2, "<"}};
  mudar_historico([&](History& h) {
    h.records.clear();
    h.plans.clear();
    h.reference.reset();
    for (std::size_t k = 0; k < 4; ++k) {
      const auto& [ferritina, marca_f, pcr, marca_p] = resultados[k];
      Record r = registro("sangue", RecordKind::blood, dias[k], 7,
                          {new_metric("sangue_ferritina", "Ferritina", ferritina, "ng/mL"),
                           new_metric("sangue_pcr", "Proteína C reativa", pcr, "mg/L")});
      if (marca_f) r.metrics[0].qualifier = marca_f;
      if (marca_p) r.metrics[1].qualifier = marca_p;
      r.details = {{"Ferritina (referência)", "15 a 150 ng/mL"},
                   {"Proteína C reativa (referência)", "inferior a 5 mg/L"}};
      r.source = "Laboratório Central";
      h.records.push_back(std::move(r));
    }
    sort_records_by_date(h.records);
  });
  fs::path arquivo;
  const auto lido = salvar("salvar_laudo_pdf", R"({"nome":"Conceição Araújo"})", &arquivo);
  ASSERT_TRUE(lido);
  guardar_imagens(arquivo, "laudo_resultado_no_limite");
  const Linhas l = textos(*lido);
  const Linhas evolucao = trecho(l, "Evolução", {"Exames de sangue (05/03/2025)"});
  EXPECT_EQ(
      evolucao,
      (Linhas{"Evolução", "Ferritina (ng/mL)", "1150,0", "575,0", "0,0", "02/09/24 05/03/25",
              "> 1000 ng/mL: acima do limite do método; não entra na linha",
              "Proteína C reativa (mg/L)", "16,1 mg/L", "8,1 mg/L", "0,0 mg/L", "02/09/24 05/03/25",
              "< 2 mg/L: abaixo do limite do método; não entra na linha"}));
  const auto palavras = teste::palavras_do_pdf(arquivo);
  ASSERT_TRUE(palavras);
  EXPECT_EQ(teste::palavras_fora_das_margens(*palavras), Linhas{});
  EXPECT_EQ(teste::palavras_fora_ou_sobrepostas(*palavras), Linhas{});

  // What is drawn, against the chart's geometry from the line under its title.
  History h;
  h.records = carregar_historico(pasta_do_paciente_)->records;
  const auto series = history_up_to(h, kDia4);
  const auto tracos = teste::tracos_do_pdf(arquivo);
  const auto perto = [](std::pair<double, double> a, PontoMm b) {
    return std::abs(a.first - b.x) < 0.01 && std::abs(a.second - b.y) < 0.01;
  };
  for (const auto& [chave, titulo, limites] :
       {std::tuple{"sangue_ferritina", "Ferritina (ng/mL)", std::size_t{1}},
        std::tuple{"sangue_pcr", "Proteína C reativa (mg/L)", std::size_t{2}}}) {
    const auto serie =
        std::find_if(series.begin(), series.end(), [&](const auto& s) { return s.key == chave; });
    ASSERT_NE(serie, series.end()) << chave;
    const auto linha_do_titulo = std::find_if(lido->linhas.begin(), lido->linhas.end(),
                                              [&](const auto& x) { return x.texto == titulo; });
    ASSERT_NE(linha_do_titulo, lido->linhas.end()) << titulo;
    const auto g = montar_grafico(*serie, linha_do_titulo->y_mm - 5.38);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->limites.size(), limites) << chave;
    // Each bound's triangle drawn once, black.
    for (const auto& limite : g->limites) {
      const auto triangulo = triangulo_do_limite(limite);
      const auto iguais = std::count_if(tracos.begin(), tracos.end(), [&](const auto& t) {
        if (t.pagina != linha_do_titulo->pagina || t.cinza != 0 ||
            t.pontos.size() != triangulo.size())
          return false;
        for (std::size_t k = 0; k < triangulo.size(); ++k)
          if (!perto(t.pontos[k], triangulo[k])) return false;
        return true;
      });
      EXPECT_EQ(iguais, 1) << chave << " " << limite.ponto.x;
    }
    // No black stroke inside the plot reaches from one side of a bound to the other.
    for (const auto& t : tracos) {
      if (t.pagina != linha_do_titulo->pagina || t.cinza != 0) continue;
      bool no_grafico = true;
      for (const auto& [x, y] : t.pontos)
        no_grafico = no_grafico && y > g->base - 2 && y < g->base + 42;
      if (!no_grafico) continue;
      for (std::size_t k = 1; k < t.pontos.size(); ++k)
        for (const auto& limite : g->limites) {
          const double de = std::min(t.pontos[k - 1].first, t.pontos[k].first);
          const double ate = std::max(t.pontos[k - 1].first, t.pontos[k].first);
          EXPECT_FALSE(de < limite.ponto.x - 1.01 && limite.ponto.x + 1.01 < ate)
              << chave << ": um traço passa pelo limite em x " << limite.ponto.x;
        }
    }
  }
}

}  // namespace
}  // namespace quorlane
