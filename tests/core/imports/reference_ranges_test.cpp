#include "core/imports/reference_ranges.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace quorlane {
namespace {

constexpr std::optional<double> nenhum = std::nullopt;

TEST(FaixaDeReferencia, LeOsLimitesDoTexto) {
  struct Caso {
    const char* texto;
    bool faixa;
    std::optional<double> low;
    std::optional<double> high;
  };
  const Caso casos[] = {
      {"3,5 a 5,0", true, 3.5, 5.0},
      {"3,5-5,0", true, 3.5, 5.0},           // a minus sign is never part of a number
      {"5,0 a 3,5", false, nenhum, nenhum},  // second smaller than the first
      {"4 a 4", true, 4, 4},
      {"Inferior a 200", true, nenhum, 200},
      {"Inferior a 200 mg/dL", true, nenhum, 200},
      {"< 200", true, nenhum, 200},
      {"Até 5,0", true, nenhum, 5.0},
      {"até5", false, nenhum, nenhum},  // the marker needs its blank
      {"Abaixo de 1", true, nenhum, 1},
      {"Acima de 30", true, 30, nenhum},
      {"> 30", true, 30, nenhum},
      {"Superior a 30", true, 30, nenhum},
      {"maior que 30", true, 30, nenhum},
      {"menor que 10, maior risco acima", true, nenhum, 10},  // the upper marker wins
      {"30 ng/mL", false, nenhum, nenhum},
      // Ranges for one sex or the other cannot be told apart without the
      // patient: no range rather than a wrong one.
      {"Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5", false, nenhum, nenhum},
      // Thousands as a Brazilian laboratory prints them, read as the value is.
      {"4.000 a 11.000", true, 4000, 11000},
      {"150.000 a 450.000 /mm³", true, 150000, 450000},
      {"4,000 a 11,000", true, 4, 11},  // a comma is always decimal
      {"1.000 a 2000", true, 1000, 2000},
      {"< 1.000", true, nenhum, 1000},
      {"1.000,50 a 2", false, nenhum, nenhum},  // 1000.5, then a smaller 2
      {"< 1.000,50", true, nenhum, 1000.5},
      {"1.000.000 a 2.500.000", true, 1000000, 2500000},
      {"1.000.5 a 3", false, nenhum, nenhum},  // the first does not read; 3 alone has no marker
      // A comma the text shows to be decimal stays decimal in every number.
      {"0,465 a 4,680", true, 0.465, 4.68},
      {"0.465 a 4.680", true, 0.465, 4.68},  // a point the text shows to be decimal
      {"até 1,300 mg/dL", true, nenhum, 1.3},
      {"Inferior a 5,700", true, nenhum, 5.7},
      {"1,005 a 1,030", true, 1.005, 1.03},
      {"1.234,5 a 2.000", true, 1234.5, 2000},
      {"3,5 a 5,000", true, 3.5, 5.0},
      {"Até 0,150", true, nenhum, 0.15},
      {"Homens: 4.500 a 11.000; crianças: 5,0 a 15,0", false, nenhum, nenhum},
      {"< 2,5.", true, nenhum, 2.5},  // trailing point removed
      {"< ,5", true, nenhum, 0.5},    // a number written without its 0
      {"< .", false, nenhum, nenhum},
      {"Negativo", false, nenhum, nenhum},
      {"", false, nenhum, nenhum},
      {"   ", false, nenhum, nenhum},
  };
  for (const auto& c : casos) {
    const auto r = parse_reference_range(c.texto);
    EXPECT_EQ(r.has_value(), c.faixa) << c.texto;
    if (!r || !c.faixa) continue;
    EXPECT_EQ(r->low, c.low) << c.texto;
    EXPECT_EQ(r->high, c.high) << c.texto;
  }
}

// References as Brazilian laboratories print them, each with a value a
// physician would rate by it: the limit a reader sees, never the digits of a
// unit, an ordinal or a condition; the category that applies; no range where
// a reader could not tell which one applies.
TEST(FaixaDeReferencia, ComoOsLaboratoriosImprimem) {
  struct Caso {
    const char* texto;
    bool faixa;
    std::optional<double> low;
    std::optional<double> high;
    double valor;
    std::optional<std::string_view> posicao;
  };
  const std::optional<std::string_view> sem;
  const Caso casos[] = {
      // Signed limits: a base excess.
      {"-2,0 a +2,0", true, -2.0, 2.0, 0, "within"},
      {"-2,0 a +2,0", true, -2.0, 2.0, -0.5, "within"},
      {"-2,0 a +2,0", true, -2.0, 2.0, -2.5, "below"},
      {"\u22123 a +3", true, -3, 3, -0.5, "within"},
      {"\u20133 a +3 mEq/L", true, -3, 3, 3.5, "above"},
      {"-2 - +2", true, -2, 2, 1, "within"},
      {"Excesso de base: -2,0 a 2,0 mmol/L", true, -2.0, 2.0, -1, "within"},
      {"3,5 - 5,0", true, 3.5, 5.0, 4, "within"},
      {"0.465 - 4.680", true, 0.465, 4.68, 2.35, "within"},
      // Signs of order.
      {"\u2265 40", true, 40, nenhum, 45, "within"},
      {"\u2264 5", true, nenhum, 5, 6, "above"},
      {"Desejável: \u2265 40 mg/dL", true, 40, nenhum, 35, "below"},
      {">= 60", true, 60, nenhum, 59, "below"},
      {"<= 1,2", true, nenhum, 1.2, 1.3, "above"},
      {"30 ou mais", true, 30, nenhum, 20, "below"},
      {"5,0 ou menos", true, nenhum, 5.0, 6, "above"},
      // The eGFR and the ESR: the digits of the unit are no limit.
      {"> 60 mL/min/1,73m\u00B2", true, 60, nenhum, 85, "within"},
      {"Superior a 60 mL/min/1,73 m2", true, 60, nenhum, 45, "below"},
      {"Maior que 90 mL/min/1.73 m2", true, 90, nenhum, 85, "below"},
      {"Até 20 mm/1ª hora", true, nenhum, 20, 12, "within"},
      {"Até 20 mm na 1ª hora", true, nenhum, 20, 25, "above"},
      {"4,0 a 11,0 x10\u00B3/\u00B5L", true, 4.0, 11.0, 7.2, "within"},
      {"150 a 450 10^3/uL", true, 150, 450, 460, "above"},
      {"Vitamina B12: 211 a 911 pg/mL", true, 211, 911, 300, "within"},
      // Categories: the normal, optimal or desirable one.
      {"Normal: inferior a 5,7%; Pré-diabetes: 5,7 a 6,4%; Diabetes: igual ou superior a 6,5%", true,
       nenhum, 5.7, 5.2, "within"},
      {"Normal: inferior a 5,7%; Pré-diabetes: 5,7 a 6,4%; Diabetes: igual ou superior a 6,5%", true,
       nenhum, 5.7, 6.0, "above"},
      {"Normal: < 5,7 %, Pré-diabetes: 5,7 a 6,4 %, Diabetes: >= 6,5 %", true, nenhum, 5.7, 5.2,
       "within"},
      {"Ótimo: < 100; Desejável: 100 a 129; Limítrofe: 130 a 159", true, nenhum, 129, 90, "within"},
      {"Ótimo: < 100; Desejável: 100 a 129; Limítrofe: 130 a 159", true, nenhum, 129, 140, "above"},
      {"Acima de 20 ng/mL: desejável para população geral saudável; Entre 30 e 60 ng/mL: "
       "recomendado para grupos de risco",
       true, 20, nenhum, 45, "within"},
      {"Com jejum: < 150 mg/dL; Sem jejum: < 175 mg/dL", true, nenhum, 150, 100, "within"},
      {"Com jejum: < 150 mg/dL; Sem jejum: < 175 mg/dL", true, nenhum, 150, 160, "above"},
      {"Desejável: < 190 mg/dL\nLimítrofe: 190 a 239 mg/dL\nAlto: > 240 mg/dL", true, nenhum, 190,
       180, "within"},
      {"Deficiência: < 20, Insuficiência: 20 a 29, Suficiência: 30 a 100", true, 30, 100, 25,
       "below"},
      {"Adultos: 0,5 a 1,2 mg/dL; Crianças (1 a 12 anos): 0,3 a 0,7 mg/dL", true, 0.5, 1.2, 0.8,
       "within"},
      {"Baixo risco: < 130; Alto risco: < 70", false, nenhum, nenhum, 90, sem},
      {"Fase folicular: 2,4 a 12,6; Fase lútea: 1,0 a 11,4", false, nenhum, nenhum, 5, sem},
      // A condition is no limit.
      {"Inferior a 5,0 mg/L (adultos acima de 18 anos)", true, nenhum, 5.0, 10, "above"},
      {"Inferior a 5,0 mg/L (adultos acima de 18 anos)", true, nenhum, 5.0, 3, "within"},
      {"Desejável: < 190 mg/dL (acima de 20 anos)", true, nenhum, 190, 200, "above"},
      {"Acima de 20 anos: inferior a 190", true, nenhum, 190, 150, "within"},
      {"De 1 a 10 anos: 0,3 a 0,7", true, 0.3, 0.7, 0.5, "within"},
      {"1º trimestre: 0,1 a 2,5", true, 0.1, 2.5, 3, "above"},
      // Titres: the dilution.
      {"Não reagente (< 1/80)", true, nenhum, 80, 160, "above"},
      {"Não reagente (< 1/80)", true, nenhum, 80, 40, "within"},
      {"Inferior a 1:40", true, nenhum, 40, 40, "within"},
      {"Não reagente", false, nenhum, nenhum, 40, sem},
      // A range this program converted is read before its note.
      {"até 1,30 (o laudo trazia < 115 µmol/L)", true, nenhum, 1.3, 1.50, "above"},
      {"até 1,30 (o laudo trazia < 115 µmol/L)", true, nenhum, 1.3, 0.68, "within"},
      {"até 6,54 (o laudo trazia < 48 mmol/mol mmol/mol)", true, nenhum, 6.54, 7.64, "above"},
      {"4000 a 11000 (o laudo trazia 4,0 a 11,0 mil/mm³)", true, 4000, 11000, 6500, "within"},
  };
  for (const auto& c : casos) {
    const auto r = parse_reference_range(c.texto);
    EXPECT_EQ(r.has_value(), c.faixa) << c.texto;
    if (r && c.faixa) {
      EXPECT_EQ(r->low, c.low) << c.texto;
      EXPECT_EQ(r->high, c.high) << c.texto;
    }
    EXPECT_EQ(classificar_na_faixa(c.valor, c.texto), c.posicao) << c.valor << " " << c.texto;
  }
}

TEST(FaixaDeReferencia, TituloComoOLaboratorioEscreve) {
  const std::pair<const char*, std::optional<double>> casos[] = {
      {"1/160", 160},     {"1:160", 160},   {" 1 / 80 ", 80}, {"Reagente 1/320", 320},
      {"1/1280", 1280},   {"1,5/2", std::nullopt}, {"2/80", std::nullopt},
      {"160", std::nullopt}, {"1/0", std::nullopt}, {"11/80", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [texto, titulo] : casos) EXPECT_EQ(ler_titulo(texto), titulo) << texto;
}

TEST(FaixaDeReferencia, ClassificaUmValorNoLimiteComoDentro) {
  struct Caso {
    double valor;
    const char* texto;
    std::optional<std::string_view> posicao;
  };
  const Caso casos[] = {
      {5.0, "3,5 a 5,0", "within"},     {3.5, "3,5 a 5,0", "within"},
      {5.01, "3,5 a 5,0", "above"},     {3.49, "3,5 a 5,0", "below"},
      {250, "inferior a 200", "above"}, {-3, "inferior a 200", "within"},
      {10, "acima de 30", "below"},     {1e9, "acima de 30", "within"},
      {10, "30 ng/mL", std::nullopt},
      {6500, "4.000 a 11.000", "within"},   {250000, "150.000 a 450.000", "within"},
      {3900, "4.000 a 11.000", "below"},    {460000, "150.000 a 450.000", "above"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(classificar_na_faixa(c.valor, c.texto), c.posicao) << c.valor << " " << c.texto;
}

TEST(FaixaDeReferencia, NumeroDoLimiteComCasasPeloValorSemArredondar) {
  const std::pair<double, const char*> casos[] = {
      {3.5, "3,50"},    {12.34, "12,3"}, {150.6, "151"},       {99.96, "100,0"},
      {9.996, "10,00"}, {-0.5, "-0,50"}, {-12.34, "-12,3"},    {100, "100"},
      {0, "0,00"},      {0.125, "0,12"}, {1000000, "1000000"},
  };
  for (const auto& [x, texto] : casos) EXPECT_EQ(format_range_number(x), texto) << x;
}

TEST(FaixaDeReferencia, ConverteOTextoParaAUnidadeDoCatalogo) {
  EXPECT_EQ(convert_reference_text("3,9 a 5,5", "mmol/L", 18.016, 0),
            "70,3 a 99,1 (o laudo trazia 3,9 a 5,5 mmol/L)");
  EXPECT_EQ(convert_reference_text("  Inferior a 42 ", "mmol/mol", 0.09148, 2.152),
            "até 5,99 (o laudo trazia Inferior a 42 mmol/mol)");
  EXPECT_EQ(convert_reference_text("Acima de 75", "nmol/L", 0.4006, 0),
            "acima de 30,0 (o laudo trazia Acima de 75 nmol/L)");
  EXPECT_EQ(convert_reference_text("30 nmol/L", "nmol/L", 0.4006, 0), std::nullopt);
  // One bound stays one bound, and the unit the text already names is not
  // written twice.
  EXPECT_EQ(convert_reference_text("< 115 µmol/L", "µmol/L", 0.0113, 0),
            "até 1,30 (o laudo trazia < 115 µmol/L)");
  EXPECT_EQ(convert_reference_text("< 48", "mmol/mol", 0.09148, 2.152),
            "até 6,54 (o laudo trazia < 48 mmol/mol)");
  EXPECT_EQ(convert_reference_text("4,0 a 11,0", "mil/mm³", 1000, 0),
            "4000 a 11000 (o laudo trazia 4,0 a 11,0 mil/mm³)");
}

TEST(FaixaDeReferencia, JsonComAsChavesEmOrdem) {
  EXPECT_EQ(escrever_compacto(para_json(ReferenceRange{3.5, 5.0})), R"({"low":3.5,"high":5.0})");
  EXPECT_EQ(escrever_compacto(para_json(ReferenceRange{nenhum, 200})),
            R"({"low":null,"high":200.0})");
}

}  // namespace
}  // namespace quorlane
