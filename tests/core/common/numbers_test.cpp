#include "core/common/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
}

}  // namespace
}  // namespace quorlane
