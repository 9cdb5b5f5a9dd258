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
      {"Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5", true, 13.5, 17.5},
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
      {"Homens: 4.500 a 11.000; crianças: 5,0 a 15,0", true, 4500, 11000},
      {"< 2,5.", true, nenhum, 2.5},  // trailing point removed
      {"< ,5", true, nenhum, 5},      // a leading comma is ignored
      {"< .", false, nenhum, nenhum},
      {"Negativo", false, nenhum, nenhum},
      {"", false, nenhum, nenhum},
      {"   ", false, nenhum, nenhum},
  };
  for (const auto& c : casos) {
    const auto r = parse_reference_range(c.texto);
    ASSERT_EQ(r.has_value(), c.faixa) << c.texto;
    if (!r) continue;
    EXPECT_EQ(r->low, c.low) << c.texto;
    EXPECT_EQ(r->high, c.high) << c.texto;
  }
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
}

TEST(FaixaDeReferencia, JsonComAsChavesEmOrdem) {
  EXPECT_EQ(escrever_compacto(para_json(ReferenceRange{3.5, 5.0})), R"({"low":3.5,"high":5.0})");
  EXPECT_EQ(escrever_compacto(para_json(ReferenceRange{nenhum, 200})),
            R"({"low":null,"high":200.0})");
}

}  // namespace
}  // namespace quorlane
