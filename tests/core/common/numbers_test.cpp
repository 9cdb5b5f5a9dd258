#include "core/common/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace quorlane {
namespace {

TEST(NumeroJson, TextoMaisCurtoComAsRegrasDoDocumento) {
  struct Caso {
    double valor;
    const char* texto;
  };
  const Caso casos[] = {
      {72.0, "72.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {70.5, "70.5"},
      {-3.25, "-3.25"},
      {12.34, "12.34"},
      {0.001234, "0.001234"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {0.0000015, "1.5e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {1234567890123456.0, "1234567890123456.0"},
      {1e16, "1e+16"},
      {2.5e20, "2.5e+20"},
      {0.1 + 0.2, "0.30000000000000004"},
      {25.710514233241504, "25.710514233241504"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : casos) EXPECT_EQ(numero_json(c.valor), c.texto) << c.texto;
}

TEST(NumeroComVirgula, CasasPorUnidade) {
  struct Caso {
    double valor;
    const char* unidade;
    const char* texto;
  };
  const Caso casos[] = {
      {812.4, "cm³", "812"},   {1234.6, "g", "1235"},    {70.25, "kg", "70,2"},
      {70.35, "kg", "70,3"},   {33.0, "%", "33,0"},      {3.0, "", "3"},
      {3.14159, "", "3,14"},   {0.5, "", "0,50"},        {1250.0, "g", "1250"},
      {-1.26, "kg", "-1,3"},
  };
  for (const auto& c : casos) EXPECT_EQ(valor_com_unidade(c.valor, c.unidade), c.texto) << c.valor;
  EXPECT_EQ(numero_com_virgula(2.5, 0), "2");  // exact tie: to the even neighbour
  EXPECT_EQ(numero_com_virgula(3.5, 0), "4");
  EXPECT_EQ(numero_com_virgula(1.005, 2), "1,00");  // 1.005 is just below the tie in binary
  // A stored -0 and a fall too small to show have no minus; what is no
  // number keeps its sign for the caller that tells them apart.
  EXPECT_EQ(numero_com_virgula(-0.0, 1), "0,0");
  EXPECT_EQ(numero_com_virgula(-0.04, 1), "0,0");
  EXPECT_EQ(numero_com_virgula(-0.06, 1), "-0,1");
  EXPECT_EQ(numero_com_virgula(-INFINITY, 1), "-inf");
}

TEST(NumeroEscrito, MilharDecimalEOQueOTextoJaMostrou) {
  struct Caso {
    const char* texto;
    std::optional<char> decimal;
    std::optional<double> numero;
    const char* porque;
  };
  const std::optional<char> sem;
  const Caso casos[] = {
      {"6.500", sem, 6500, "a point before three digits groups thousands"},
      {"11,000", sem, 11, "a comma is always the decimal mark"},
      {"1,300", sem, 1.3, "creatinine up to 1,300 mg/dL"},
      {"5,700", sem, 5.7, ""},
      {"2,350", sem, 2.35, "a TSH printed with three decimals"},
      {"1,005", sem, 1.005, "a urine density"},
      {"1.000.000", sem, 1000000, "every group"},
      {"150.000", sem, 150000, ""},
      {"12.300", sem, 12300, "DEXA grams"},
      {"1234.567", sem, 1234.567, "a first group of four digits groups nothing"},
      {"1.23.456", sem, std::nullopt, "groups of other sizes do not read"},
      {"1.000.5", sem, std::nullopt, ""},
      {"12,5", sem, 12.5, ""},
      {"12.5", sem, 12.5, "a point before other than three digits is decimal"},
      {"1.234,5", sem, 1234.5, "with both, the later is decimal"},
      {"1,234.5", sem, 1234.5, ""},
      {"0,465", sem, 0.465, ""},
      {"0.465", sem, 0.465, "no one groups after a lone 0"},
      {"-0.125", sem, -0.125, ""},
      {".125", sem, 0.125, "nor after nothing"},
      {"-6.500", sem, -6500, ""},
      {"4,680", ',', 4.68, ""},
      {"4.680", ',', 4680, "a decimal comma in the text says nothing of the point"},
      {"4.680", '.', 4.68, "the text showed the point to be decimal"},
      {"1,2,5", sem, std::nullopt, "two decimal commas do not read"},
      {"3-4", sem, std::nullopt, ""},
      {"", sem, std::nullopt, ""},
      {"-", sem, std::nullopt, ""},
  };
  for (const auto& c : casos) EXPECT_EQ(ler_numero_escrito(c.texto, c.decimal), c.numero) << c.texto << " " << c.porque;
}

}  // namespace
}  // namespace quorlane
