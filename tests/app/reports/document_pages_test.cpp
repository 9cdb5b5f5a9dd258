// Every page of every printed document holds text: the consultation report,
// the patient handout and the clinical form drawn over a sweep of lengths
// (plans of 0 to 1,000 words, 0 to 80 comorbidities, 0 to 70 measures, 0 to 3
// charts, a short and a long clinic header), each read back with poppler.
// A page break taken after the last line, or a page begun for nothing,
// fails here; so does a section title left alone at the foot of a page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reports/clinical_form_pdf.hpp"
#include "app/reports/consultation_report_pdf.hpp"
#include "app/reports/patient_guidance_pdf.hpp"
#include "core/common/text.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/record_store.hpp"
#include "tests/support/pdf_reading.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

constexpr Dia kAntes{2024, 9, 2}, kHoje{2025, 3, 5};

const ReportHeader kCabecalhoCurto{"", "", "Clínica Sul", "", "", std::nullopt};
const ReportHeader kCabecalhoLongo{
    "Dra. Ana Beatriz de Lima Figueiredo Santos",
    "CRM-SP 123456 · RQE 98765 · Cirurgia vascular e angiologia",
    "Clínica Vida Leve de Angiologia, Cirurgia Vascular e Linfologia Avançada",
    "Avenida Brigadeiro Faria Lima, 1234, conjunto 56, bloco B, Jardim Paulistano, São Paulo, "
    "SP, CEP 01452-000, ao lado da estação Faria Lima da linha amarela do metrô",
    "(11) 5555-0101 · (11) 98888-7777 · contato@vidaleve.example · vidaleve.example",
    std::nullopt};

struct Cabecalho {
  const char* nome;
  const ReportHeader* cabecalho;
};
const Cabecalho kCabecalhos[] = {{"curto", &kCabecalhoCurto}, {"longo", &kCabecalhoLongo}};

// Words of varied length, as a plan is written.
std::string plano(std::size_t palavras) {
  static const char* const kPalavras[] = {"Meia",      "de",       "compressão", "20–30",
                                          "mmHg",      "todos",    "os",         "dias,",
                                          "drenagem",  "linfática", "semanal",   "e",
                                          "caminhada", "leve;",    "retorno",    "combinado."};
  std::string s;
  for (std::size_t k = 0; k < palavras; ++k)
    s += (k ? " " : "") + std::string(kPalavras[k % std::size(kPalavras)]);
  return s;
}

std::vector<std::string> comorbidades(std::size_t n, bool longas) {
  std::vector<std::string> r;
  for (std::size_t k = 0; k < n; ++k)
    r.push_back(longas ? "Comorbidade crônica número " + std::to_string(k + 1) +
                             " em acompanhamento com especialista"
                       : "doença " + std::to_string(k + 1));
  return r;
}

std::string juntas(const std::vector<std::string>& partes) {
  std::string s;
  for (const auto& p : partes) s += (s.empty() ? "" : ", ") + p;
  return s;
}

// A history of two days: `graficos` metrics measured on both (each a chart
// and a measure with its change), `medidas` more on the last day only, the
// day's clinical record with its comorbidities, and the plan.
History historico(std::size_t graficos, std::size_t medidas, std::size_t palavras,
                  const std::vector<std::string>& doencas) {
  History h;
  Record antes = novo_registro("exame", RecordKind::bioimpedance, {kAntes, 9, 0, 0, 0});
  Record hoje = novo_registro("exame", RecordKind::bioimpedance, {kHoje, 9, 0, 0, 0});
  for (std::size_t k = 0; k < graficos; ++k) {
    const std::string chave = "grafico_" + std::to_string(k);
    antes.metrics.push_back(new_metric(chave, "Medida do gráfico " + std::to_string(k), 80.0 + k, "kg"));
    hoje.metrics.push_back(new_metric(chave, "Medida do gráfico " + std::to_string(k), 78.4 + k, "kg"));
  }
  Record fita = novo_registro("fita", RecordKind::tape, {kHoje, 10, 0, 0, 0});
  for (std::size_t k = 0; k < medidas; ++k)
    fita.metrics.push_back(
        new_metric("medida_" + std::to_string(k), "Circunferência no ponto " + std::to_string(k),
                   40.0 + static_cast<double>(k) / 3, "cm"));
  Record ficha = novo_registro("ficha", RecordKind::clinical, {kHoje, 11, 0, 0, 0});
  if (!doencas.empty()) ficha.details.push_back({"Comorbidades", juntas(doencas)});
  ficha.details.push_back({"Tipo", "Tipo II, do quadril aos joelhos"});
  if (!antes.metrics.empty()) h.records.push_back(antes);
  if (!hoje.metrics.empty()) h.records.push_back(hoje);
  if (!fita.metrics.empty()) h.records.push_back(fita);
  h.records.push_back(ficha);
  if (palavras > 0) h.plans[kHoje] = plano(palavras);
  sort_records_by_date(h.records);
  return h;
}

// The section titles of the three documents.
const std::vector<std::string> kTitulos = {
    "Evorix", "Sintomas nas últimas 4 semanas (0 a 10)", "Medidas", "Evolução",
    "Avaliação clínica", "Foto da consulta", "Conduta", "Origem dos dados", "Critérios clínicos",
    "Achados", "Atenção", "O que combinamos hoje", "Seu retorno",
    "O que trazer na próxima consulta", "Suas medidas de hoje", "O que você contou hoje, de 0 a 10"};
const std::vector<std::string> kInicios = {"Exames de sangue (", "Desde a consulta de referência (",
                                           "Observação · ", "Medidas (continuação)",
                                           "Achados (continuação)"};

class PaginasDosDocumentos : public ::testing::Test {
 protected:
  // Each page of the file has something to read, or the case is reported
  // with the blank pages' numbers.
  // `fecho`: the count of closing lines (the disclaimer and footer, the
  // handout's advice) that must share the last page.
  void conferir(const Resultado<fs::path>& arquivo, const std::string& caso, std::size_t fecho) {
    ++documentos_;
    ASSERT_TRUE(arquivo) << caso << ": " << arquivo.error();
    const auto lido = teste::ler_pdf(*arquivo);
    ASSERT_TRUE(lido) << caso;
    paginas_ += static_cast<std::size_t>(lido->paginas);
    for (int p = 0; p < lido->paginas; ++p)
      EXPECT_FALSE(so_espacos(lido->textos[static_cast<std::size_t>(p)]))
          << caso << ": a página " << p + 1 << " de " << lido->paginas << " está em branco";
    EXPECT_EQ(teste::paginas_com_titulo_no_pe(*lido, kTitulos, kInicios), std::vector<int>{})
        << caso << ": título sozinho no pé da página";
    ASSERT_GE(lido->linhas.size(), fecho) << caso;
    EXPECT_EQ(lido->linhas[lido->linhas.size() - fecho].pagina, lido->paginas - 1)
        << caso << ": o fecho partido entre páginas";
  }

  teste::PastaTemporaria pasta_;
  std::size_t documentos_ = 0, paginas_ = 0;
};

TEST_F(PaginasDosDocumentos, LaudoSemFolhaEmBranco) {
  const auto desenhar = [&](const Cabecalho& c, std::size_t graficos, std::size_t medidas,
                            std::size_t palavras, std::size_t doencas) {
    const History h = historico(graficos, medidas, palavras, comorbidades(doencas, true));
    const auto consultas = list_consultations(h);
    const std::string caso = std::string("laudo, cabeçalho ") + c.nome + ", " +
                             std::to_string(graficos) + " gráficos, " + std::to_string(medidas) +
                             " medidas, conduta de " + std::to_string(palavras) + " palavras, " +
                             std::to_string(doencas) + " comorbidades";
    ExtrasDoLaudo extras;
    extras.pendencias = "Este laudo não traz a foto da consulta.";
    conferir(escrever_laudo_pdf(*travar_pasta(pasta_.caminho()), "Conceição Araújo", *c.cabecalho,
                                consultas.front(), history_up_to(h, kHoje), std::nullopt, extras),
             caso, 3);
  };
  for (const auto& c : kCabecalhos) {
    for (std::size_t graficos = 0; graficos <= 3; ++graficos)
      for (std::size_t medidas = 0; medidas <= 70; ++medidas) desenhar(c, graficos, medidas, 0, 0);
    for (std::size_t palavras = 0; palavras <= 1000; palavras += 4) desenhar(c, 2, 20, palavras, 6);
    for (std::size_t doencas = 0; doencas <= 80; ++doencas) desenhar(c, 1, 10, 150, doencas);
  }
  EXPECT_EQ(documentos_, 2u * (4 * 71 + 251 + 81));
  EXPECT_GT(paginas_, documentos_);  // the sweep reaches second and third pages
}

TEST_F(PaginasDosDocumentos, OrientacoesSemFolhaEmBranco) {
  for (const auto& c : kCabecalhos)
    for (std::size_t palavras = 0; palavras <= 1000; palavras += 4) {
      OrientacoesDaConsulta o;
      o.dia = kHoje;
      if (palavras > 0) o.conduta = plano(palavras);
      o.retorno = RetornoCombinado{{2025, 9, 5}, prazo_em_meses(6), std::nullopt};
      o.trazer = {"Os exames de sangue pedidos hoje: a última coleta é de 02/09/2024.",
                  "Os exames que fizer neste período, mesmo os pedidos por outro médico.",
                  "Roupas leves ou shorts: a consulta tem pesagem, medidas e fotos."};
      o.medidas = {{"Peso", "78,4 kg"}, {"IMC", "28,7 kg/m²"}, {"Volume das pernas", "8450 cm³"}};
      o.sintomas = {{"Dor", "3 de 10"}, {"Inchaço no fim do dia", "5 de 10"}};
      conferir(escrever_orientacoes_pdf(*travar_pasta(pasta_.caminho()), "Conceição Araújo", *c.cabecalho, o),
               std::string("orientações, cabeçalho ") + c.nome + ", conduta de " +
                   std::to_string(palavras) + " palavras",
               2);
    }
  EXPECT_EQ(documentos_, 2u * 251);
  EXPECT_GT(paginas_, documentos_);
}

TEST_F(PaginasDosDocumentos, FichaSemFolhaEmBranco) {
  for (const auto& c : kCabecalhos)
    for (const bool longas : {false, true})
      for (std::size_t n = 0; n <= 80; ++n) {
        ClinicalInput ficha;
        ficha.quorlaneType = QuorlaneType::two;
        ficha.stage = Stage::three;
        ficha.findings.pain = true;
        ficha.findings.stemmerNegative = false;
        ficha.comorbidities = comorbidades(n, longas);
        conferir(escrever_ficha_pdf(pasta_.caminho(), *c.cabecalho, "Conceição Araújo", ficha, kHoje),
                 std::string("ficha, cabeçalho ") + c.nome + ", " + std::to_string(n) +
                     (longas ? " comorbidades longas" : " comorbidades curtas"),
                 3);
      }
  EXPECT_EQ(documentos_, 2u * 2 * 81);
  EXPECT_GT(paginas_, documentos_);
}

}  // namespace
}  // namespace quorlane
