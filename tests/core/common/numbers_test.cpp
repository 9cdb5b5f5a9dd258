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
      // Counts per volume are whole cells.
      {7475.0, "/mm³", "7475"}, {6900, "células/mm³", "6900"}, {4.5, "/µL", "4,5"},
      {250, "mil/mm³", "250,0"},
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

namespace quorlane {
namespace {

// The first number of a value as a laboratory or a model writes it: the
// number written, never the digits of its unit, titre or notation.
// What PDF text gives: a blank for the thousands mark ("6 500", a DEXA's
// "12 300" g), a blank after the minus at the start ("- 3,5"), an exponent
// no double holds ("1e999": no small number).
TEST(NumeroNoTexto, BrancosEExpoentesComoOPdfDa) {
  struct Caso {
    const char* texto;
    double valor;
  };
  const Caso casos[] = {
      {"6 500", 6500},       {"12 300 g", 12300},    {"4 000 000", 4000000}, {"6 500,5", 6500.5},
      {"- 3,5", -3.5},       {"+ 2", 2},             {"12 30", 12},          {"1234 567", 1234},
      {"65 100 g", 65100},   {"3 a 4", 3},
  };
  for (const auto& c : casos) {
    const auto n = ler_numero_do_texto(c.texto);
    ASSERT_TRUE(n) << c.texto;
    EXPECT_EQ(n->valor, c.valor) << c.texto;
  }
  const auto enorme = ler_numero_do_texto("1e999");
  ASSERT_TRUE(enorme);
  EXPECT_TRUE(std::isinf(enorme->valor));
  EXPECT_EQ(enorme->fim, 5u);
  EXPECT_EQ(ler_numero_do_texto("1e-999")->valor, 0);
}

TEST(NumeroNoTexto, ONumeroEscritoSemAUnidade) {
  struct Caso {
    const char* texto;
    std::optional<double> valor;
    int potencia;
    const char* depois;  // the text after the number
    std::optional<double> com_ponto_decimal;
  };
  const std::optional<double> sem;
  const Caso casos[] = {
      {"6.500 /mm3", 6500, 0, " /mm3", 6.5},
      {"250.000/mm3", 250000, 0, "/mm3", 250},
      {"85 mL/min/1,73m2", 85, 0, " mL/min/1,73m2", sem},
      {"450 pg/mL (1)", 450, 0, " pg/mL (1)", sem},
      {"2 x 10^3", 2000, 3, "", sem},
      {"7,2 x 10\u00B3/\u00B5L", 7200, 3, "/\u00B5L", sem},
      {"7,2x10\u00B3/\u00B5L", 7200, 3, "/\u00B5L", sem},
      {"5,0 x 10^6", 5e6, 6, "", sem},
      {"4,5 \u00D7 10\u2076/\u00B5L", 4.5e6, 6, "/\u00B5L", sem},
      {"3,2 10^-2", 0.032, -2, "", sem},
      {"1e308", 1e308, 308, "", sem},
      {"1,5E+03", 1500, 3, "", sem},
      {"\u22123,5", -3.5, 0, "", sem},
      {"\u20133,5 mEq/L", -3.5, 0, " mEq/L", sem},
      {"-3,2", -3.2, 0, "", sem},
      {"+2,0", 2.0, 0, "", sem},
      {"2.350", 2350, 0, "", 2.35},
      {"1.000.000", 1000000, 0, "", sem},  // more than one point groups, never decimal
      {"0.465", 0.465, 0, "", sem},
      {".125", 0.125, 0, "", sem},
      {"HbA1c 5,2 %", 5.2, 0, " %", sem},  // the digit of a name is no number
      {"B12: 350", 350, 0, "", sem},
      {"10 mg", 10, 0, " mg", sem},
      {"100 x", 100, 0, " x", sem},
      {"3-4", sem, 0, "", sem},   // a range of values is no value
      {"3 \u2013 4", sem, 0, "", sem},
      {"1.23.456", sem, 0, "", sem},
      {"positivo", sem, 0, "", sem},
      {"", sem, 0, "", sem},
  };
  for (const auto& c : casos) {
    const auto n = ler_numero_do_texto(c.texto);
    ASSERT_EQ(n.has_value(), c.valor.has_value()) << c.texto;
    if (!n) continue;
    EXPECT_DOUBLE_EQ(n->valor, *c.valor) << c.texto;
    EXPECT_EQ(n->potencia, c.potencia) << c.texto;
    EXPECT_EQ(std::string_view(c.texto).substr(n->fim), c.depois) << c.texto;
    EXPECT_EQ(n->com_ponto_decimal.has_value(), c.com_ponto_decimal.has_value()) << c.texto;
    if (n->com_ponto_decimal && c.com_ponto_decimal) {
      EXPECT_DOUBLE_EQ(*n->com_ponto_decimal, *c.com_ponto_decimal);
    }
  }
  // The point as the text around the number showed it.
  EXPECT_EQ(ler_numero_do_texto("2.350", '.')->valor, 2.35);
  EXPECT_EQ(ler_numero_do_texto("2.350", '.')->com_ponto_decimal, std::nullopt);
  EXPECT_EQ(ler_numero_do_texto("2.350", ',')->valor, 2350);
}

}  // namespace
}  // namespace quorlane

namespace quorlane {
namespace {

// A laboratory value with the decimals it was written with; a computed one
// (a unit conversion) with those of its size.
TEST(NumeroDoLaboratorio, AsCasasDoLaudo) {
  const std::pair<double, const char*> casos[] = {
      {2.35, "2,35"},      {1.015, "1,015"},  {0.465, "0,465"},  {6500, "6500"},
      {250000, "250000"},  {13.5, "13,5"},    {5.0, "5"},        {41.25, "41,25"},
      {152.5, "152,5"},    {-3.5, "-3,5"},    {0, "0"},          {-0.0, "0"},
      {5.5 * 18.016, "99,1"},   // converted from mmol/L
      {133 * 0.0113, "1,50"},   // converted from µmol/L
      {48 * 0.09148 + 2.152, "6,54"},
      {1234.56, "1235"},   {0.0025, "0,00"},
  };
  for (const auto& [valor, texto] : casos) EXPECT_EQ(numero_do_laboratorio(valor), texto) << valor;
}

}  // namespace
}  // namespace quorlane
