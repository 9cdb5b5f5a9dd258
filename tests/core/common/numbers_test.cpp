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
      {"4,500,000", sem, 4500000, "two commas only group, as an English report writes them"},
      {"1,000,000", ',', 1000000, ""},
      {"1,00,000", sem, std::nullopt, "groups of other sizes do not read"},
      {"0,500,000", sem, std::nullopt, "nor after a lone 0"},
      {"12,345,6", sem, std::nullopt, ""},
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
      {"65 100 g", 65100},   {"3 a 4", 3},          {"6\u00A0500", 6500},   {"4\u202F000\u202F000", 4000000},
      // A sign apart from its digits by blanks, whichever sign it is.
      {"\u2212 1,8", -1.8},  {"\u2013 1,8", -1.8},  {"- 1,8", -1.8},        {"+ 1,8", 1.8},
      {"\u2212  1,8", -1.8}, {"\u2212\u00A01,8", -1.8}, {"\u2212\u202F1,8", -1.8},
      {"BE \u2212 1,8", 1.8},  // a sign only at the start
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
      {"6,5 x 1000", 6500, 3, "", sem},  // a thousand written out after a times sign
      {"6,5 x 1.000 /mm\u00B3", 6500, 3, " /mm\u00B3", sem},
      {"6,5x1000/\u00B5L", 6500, 3, "/\u00B5L", sem},
      {"250 \u00D7 1 000", 250000, 3, "", sem},
      {"4,5 x 1.000.000", 4.5e6, 6, "", sem},
      {"6,5 x 10000", 6.5, 0, " x 10000", sem},  // no thousand
      {"6,5 1000", 6.5, 0, " 1000", sem},        // no times sign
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

// A lone comma before three digits is decimal by the rule; the reading
// that groups thousands, as an English report writes them, is given beside
// it for the caller to weigh.
TEST(NumeroNoTexto, VirgulaQuePodeAgruparMilhar) {
  const struct {
    const char* texto;
    double valor;
    std::optional<double> agrupando;
  } casos[] = {
      {"6,500", 6.5, 6500},           {"250,000 /mm3", 250, 250000}, {"10,200/\u00B5L", 10.2, 10200},
      {"2,350", 2.35, 2350},          {"-1,250", -1.25, -1250},      {"6,500 x 10^3", 6500, 6.5e6},
      {"0,465", 0.465, std::nullopt}, {"12,5", 12.5, std::nullopt},  {"1,2345", 1.2345, std::nullopt},
      {"1234,567", 1234.567, std::nullopt}, {"1.234,5", 1234.5, std::nullopt},
      {"4,500,000", 4500000, std::nullopt},  // no other reading
  };
  for (const auto& c : casos) {
    const auto n = ler_numero_do_texto(c.texto);
    ASSERT_TRUE(n) << c.texto;
    EXPECT_DOUBLE_EQ(n->valor, c.valor) << c.texto;
    EXPECT_EQ(n->com_virgula_de_milhar, c.agrupando) << c.texto;
    EXPECT_EQ(n->com_ponto_decimal, std::nullopt) << c.texto;
  }
}

// A digit a scan read as a letter: no number, never the digits before it.
TEST(NumeroNoTexto, LetraEntreOsAlgarismosNaoENumero) {
  const struct {
    const char* texto;
    bool letra;
  } casos[] = {
      {"1O,5", true},         {"2O", true},          {"9O", true},          {"3O,5", true},
      {"2,5O", true},         {"0x1A", true},        {"1l,5", true},        {"l4,2", true},
      {"O,5", true},          {"I00", true},         {"1S2", true},         {"4,S", true},
      {"3B", true},           {"25O.OOO", true},     {"6.5OO /mm3", true},  {"1 O,5", true},
      {"1\u041E,5", true},    {"2\u03BF", true},     {"1OO mg/dL", true},   {"12,3Z", true},
      {"14,2g/dL", false},    {"6.500/mm3", false},  {"85 mL/min/1,73m2", false},
      {"85 mL/min/1,73 m\u00B2", false},             {"7,2 x 10\u00B3/\u00B5L", false},
      {"7,2x10\u00B3/\u00B5L", false},               {"2x10^3", false},     {"6,5x1000", false},
      {"1e308", false},       {"1,5E+03", false},    {"10e3/uL", false},    {"1/160", false},
      {"450 pg/mL (1)", false}, {"HbA1c 5,2 %", false}, {"B12: 350", false}, {"Vitamina D3 45", false},
      {"140mEq/L", false},    {"12s", false},        {"2+/4+", false},      {"5 a 10 por campo", false},
      {"4,5 milh\u00F5es/mm\u00B3", false},          {"mil/mm3", false},    {"100 x", false},
      {"36,5\u00B0C", false}, {"2,5 \u00B5UI/mL", false}, {"2,5\u00B5UI/mL", false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(letra_entre_os_algarismos(c.texto), c.letra) << c.texto;
    if (c.letra) {
      EXPECT_EQ(ler_numero_do_texto(c.texto), std::nullopt) << c.texto;
    }
  }
}

// Whether a text shows its comma to be the decimal mark.
TEST(NumeroNoTexto, VirgulaDecimalNoTexto) {
  const std::pair<const char*, bool> casos[] = {
      {"4,0 a 11,0", true},        {"0,70 - 1,30 mg/dL", true}, {"1.234,5", true},      {"até 41,0", true},
      {"4,000 - 11,000", false},   {"150.000 a 450.000", false}, {"0,465 a 4,680", false}, {"70 a 99", false},
      {"4,500,000 a 5,900,000", false}, {"Inferior a 5,7%", true}, {"", false},
  };
  for (const auto& [texto, decimal] : casos) EXPECT_EQ(virgula_decimal_no_texto(texto), decimal) << texto;
}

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
