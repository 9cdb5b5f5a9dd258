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
      {"menor que 10, maior risco acima", false, nenhum, nenhum},  // words it does not know: no range
      {"30 ng/mL", false, nenhum, nenhum},
      // Ranges for one sex or the other cannot be told apart without the
      // patient: no range rather than a wrong one.
      {"Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5", false, nenhum, nenhum},
      // One point before three digits may group thousands or be decimal: the
      // text alone does not tell (the result's size does, below).
      {"4.000 a 11.000", false, nenhum, nenhum},
      {"150.000 a 450.000 /mm³", false, nenhum, nenhum},
      {"4,000 a 11,000", true, 4, 11},  // a comma is always decimal
      {"1.000 a 2000", false, nenhum, nenhum},
      {"< 1.000", false, nenhum, nenhum},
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
      {"- 3 a + 3", true, -3, 3},                 // a sign apart from its digits
      {"4 000 a 11 000", true, 4000, 11000},      // a blank as the thousands mark
      {"(-2) a (+2)", true, -2, 2},
      {"12,0 à 16,0", true, 12, 16},
      {"De 15 a 45", true, 15, 45},
      {"8,6 até 10,3", true, 8.6, 10.3},
      {"Até 41 U/L (1)", true, nenhum, 41},        // a footnote's mark
      {"Até 41 U/L 2", false, nenhum, nenhum},     // a number that is no limit
      {"Até 41 U/L (-1)", false, nenhum, nenhum},  // a signed one is no footnote's
      {"Até 41 U/L (150)", false, nenhum, nenhum},
      {"ver observação", false, nenhum, nenhum},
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
// a reader could not tell which one applies. The result's unit and key are
// those the reading stores.
TEST(FaixaDeReferencia, ComoOsLaboratoriosImprimem) {
  struct Caso {
    const char* texto;
    bool faixa;
    std::optional<double> low;
    std::optional<double> high;
    double valor;
    std::optional<std::string_view> posicao;
    const char* unidade = "";
    const char* chave = "";
  };
  const std::optional<std::string_view> sem;
  const Caso casos[] = {
      // Signed limits: a base excess.
      {"-2,0 a +2,0", true, -2.0, 2.0, 0, "within"},
      {"-2,0 a +2,0", true, -2.0, 2.0, -0.5, "within"},
      {"-2,0 a +2,0", true, -2.0, 2.0, -2.5, "below"},
      {"\u22123 a +3", true, -3, 3, -0.5, "within"},
      {"\u20133 a +3 mEq/L", true, -3, 3, 3.5, "above", "mEq/L"},
      {"-2 - +2", true, -2, 2, 1, "within"},
      {"- 3 a + 3", true, -3, 3, -3.5, "below"},
      {"(-2) a (+2)", true, -2, 2, -0.4, "within", "mmol/L"},
      // A label that names the result's own analyte says nothing more.
      {"Excesso de base: -2,0 a 2,0 mmol/L", true, -2.0, 2.0, -1, "within", "mmol/L", "sangue_excesso_de_base"},
      {"Vitamina B12: 211 a 911 pg/mL", true, 211, 911, 300, "within", "pg/mL", "sangue_vitamina_b12"},
      {"Excesso de base: -2,0 a 2,0 mmol/L", false, nenhum, nenhum, -1, sem, "mmol/L"},  // whose name?
      {"3,5 - 5,0", true, 3.5, 5.0, 4, "within"},
      {"0.465 - 4.680", true, 0.465, 4.68, 2.35, "within"},
      // Signs of order.
      {"\u2265 40", true, 40, nenhum, 45, "within"},
      {"\u2264 5", true, nenhum, 5, 6, "above"},
      {"Desejável: \u2265 40 mg/dL", true, 40, nenhum, 35, "below", "mg/dL"},
      {">= 60", true, 60, nenhum, 59, "below"},
      {"<= 1,2", true, nenhum, 1.2, 1.3, "above"},
      {"30 ou mais", true, 30, nenhum, 20, "below"},
      {"5,0 ou menos", true, nenhum, 5.0, 6, "above"},
      // The eGFR and the ESR: the digits of the unit are no limit.
      {"> 60 mL/min/1,73m\u00B2", true, 60, nenhum, 85, "within", "mL/min", "sangue_tfg"},
      {"Superior a 60 mL/min/1,73 m2", true, 60, nenhum, 45, "below", "mL/min", "sangue_tfg"},
      {"Maior que 90 mL/min/1.73 m2", true, 90, nenhum, 85, "below", "mL/min", "sangue_tfg"},
      {"Até 20 mm/1ª hora", true, nenhum, 20, 12, "within", "mm/1ª hora"},
      {"Até 20 mm na 1ª hora", true, nenhum, 20, 25, "above", "mm"},
      {"4,0 a 11,0 x10\u00B3/\u00B5L", true, 4.0, 11.0, 7.2, "within", "x10\u00B3/\u00B5L"},
      {"150 a 450 10^3/uL", true, 150, 450, 460, "above", "10^3/uL"},
      // Categories: the normal, optimal or desirable one; a value in any
      // other category the laboratory names is outside it.
      {"Normal: inferior a 5,7%; Pré-diabetes: 5,7 a 6,4%; Diabetes: igual ou superior a 6,5%", true,
       nenhum, 5.7, 5.2, "within", "%"},
      {"Normal: inferior a 5,7%; Pré-diabetes: 5,7 a 6,4%; Diabetes: igual ou superior a 6,5%", true,
       nenhum, 5.7, 6.0, "above", "%"},
      {"Normal: < 5,7 %, Pré-diabetes: 5,7 a 6,4 %, Diabetes: >= 6,5 %", true, nenhum, 5.7, 5.2,
       "within", "%"},
      {"Ótimo: < 100; Desejável: 100 a 129; Limítrofe: 130 a 159", true, nenhum, 129, 90, "within"},
      {"Ótimo: < 100; Desejável: 100 a 129; Limítrofe: 130 a 159", true, nenhum, 129, 140, "above"},
      {"Ótimo: < 100; Próximo do ótimo: 100 a 129; Limítrofe: 130 a 159", true, nenhum, 100, 110, "above"},
      {"Acima de 20 ng/mL: desejável para população geral saudável; Entre 30 e 60 ng/mL: "
       "recomendado para grupos de risco",
       true, 20, nenhum, 45, "within", "ng/mL"},
      {"Acima de 20 ng/mL: desejável para população geral saudável; 30 a 60 ng/mL: recomendado para grupos de "
       "risco; Acima de 100 ng/mL: risco de toxicidade e hipercalcemia",
       true, 20, nenhum, 118, "above", "ng/mL"},
      {"Normal: < 100 mg/dL; Glicemia de jejum alterada: 100 a 125 mg/dL; Diabetes: ≥ 126 mg/dL", true, nenhum, 100,
       118, "above", "mg/dL"},
      {"Normal: < 100 mg/dL; Glicemia de jejum alterada: 100 a 125 mg/dL; Diabetes: ≥ 126 mg/dL", true, nenhum, 100,
       87, "within", "mg/dL"},
      {"Desejável: < 190 mg/dL\nLimítrofe: 190 a 239 mg/dL\nAlto: > 240 mg/dL", true, nenhum, 190,
       180, "within", "mg/dL"},
      {"Deficiência: < 20, Insuficiência: 20 a 29, Suficiência: 30 a 100", true, 30, 100, 25,
       "below"},
      {"Normal: ≥ 90; Levemente diminuída: 60 a 89", true, 90, nenhum, 71, "below"},
      {"Negativo: < 1,0 ; Positivo: >= 1,0", true, nenhum, 1.0, 0.4, "within", "", "sangue_microalbuminuria"},
      // Which side is healthy is the analyte's to say: none known, none rated.
      {"Negativo: < 1,0 ; Positivo: >= 1,0", false, nenhum, nenhum, 0.4, sem},
      {"Adultos: 0,5 a 1,2 mg/dL; Crianças (1 a 12 anos): 0,3 a 0,7 mg/dL", true, 0.5, 1.2, 0.8,
       "within", "mg/dL"},
      {"Não diabéticos: 4,0 a 5,6%", true, 4.0, 5.6, 7.8, "above", "%"},
      // Fasting and not: rated only where both give one answer; no one band.
      {"Com jejum: < 150 mg/dL; Sem jejum: < 175 mg/dL", false, nenhum, nenhum, 100, "within", "mg/dL"},
      {"Com jejum: < 150 mg/dL; Sem jejum: < 175 mg/dL", false, nenhum, nenhum, 180, "above", "mg/dL"},
      {"Com jejum: < 150 mg/dL; Sem jejum: < 175 mg/dL", false, nenhum, nenhum, 160, sem, "mg/dL"},
      // The fast's length is part of its label; hours of a curve are a condition.
      {"70 a 99 mg/dL (jejum de 8 horas)", true, 70, 99, 95, "within", "mg/dL"},
      {"Jejum de 8 a 12 horas: 70 a 99 mg/dL", true, 70, 99, 101, "above", "mg/dL"},
      {"12 h de jejum: < 150; Sem jejum: < 175", false, nenhum, nenhum, 160, sem, "mg/dL"},
      {"Após 2 horas: < 140", false, nenhum, nenhum, 95, sem, "mg/dL"},
      // Tables the program cannot choose in: risk targets, cycle phases, ages,
      // pregnancy, times of day, children only.
      {"Baixo risco: < 130; Alto risco: < 70", false, nenhum, nenhum, 90, sem},
      {"Fase folicular: 2,4 a 12,6; Fase lútea: 1,0 a 11,4", false, nenhum, nenhum, 5, sem},
      {"Fase folicular: 3,5 a 12,5 / Fase ovulatória: 4,7 a 21,5 / Fase lútea: 1,7 a 7,7 / Pós-menopausa: 25,8 a 134,8",
       false, nenhum, nenhum, 68.4, sem},
      {"Mulheres 35 a 44 anos: 60,9 a 337; 45 a 54 anos: 35,4 a 256", false, nenhum, nenhum, 180, sem},
      {"Manhã (8h): 6,2 a 19,4; Tarde (16h): 2,3 a 11,9", false, nenhum, nenhum, 14.3, sem},
      {"1º trimestre: 0,1 a 2,5", false, nenhum, nenhum, 3, sem},
      {"De 1 a 10 anos: 0,3 a 0,7", false, nenhum, nenhum, 0.5, sem},
      // A condition every adult meets is no limit.
      {"Inferior a 5,0 mg/L (adultos acima de 18 anos)", true, nenhum, 5.0, 10, "above", "mg/L"},
      {"Inferior a 5,0 mg/L (adultos acima de 18 anos)", true, nenhum, 5.0, 3, "within", "mg/L"},
      {"Desejável: < 190 mg/dL (acima de 20 anos)", true, nenhum, 190, 200, "above", "mg/dL"},
      {"Acima de 20 anos: inferior a 190", true, nenhum, 190, 150, "within"},
      {"Acima de 60 anos: inferior a 190", false, nenhum, nenhum, 150, sem},
      // Titres: the dilution.
      {"Não reagente (< 1/80)", true, nenhum, 80, 160, "above", "título", "sangue_fan"},
      {"Não reagente (< 1/80)", true, nenhum, 80, 40, "within", "título", "sangue_fan"},
      {"Não reagente: < 1/80", true, nenhum, 80, 80, "above", "título", "sangue_fan"},  // a strict limit
      {"Não reagente (< 1/80)", false, nenhum, nenhum, 160, sem, "título"},  // whose antibody?
      {"Inferior a 1:40", true, nenhum, 40, 40, "above", "título"},
      {"Não reagente", false, nenhum, nenhum, 40, "above", "título", "sangue_vdrl"},  // a titre printed at all
      {"Não reagente", false, nenhum, nenhum, 40, sem, "título"},
      {"Não reagente", false, nenhum, nenhum, 40, sem, "", "sangue_vdrl"},
      {"< 1/80", false, nenhum, nenhum, 40, sem},  // a titre limit for a number that is none
      // A range this program converted: the laboratory's own text where the
      // program can bring it to the result's unit, else the one before it.
      {"até 1,30 (o laudo trazia < 115 µmol/L)", true, nenhum, 115 * 0.0113, 1.50, "above", "mg/dL", "sangue_creatinina"},
      {"até 1,30 (o laudo trazia < 115 µmol/L)", true, nenhum, 115 * 0.0113, 0.68, "within", "mg/dL", "sangue_creatinina"},
      {"até 1,30 (o laudo trazia < 115 µmol/L)", true, nenhum, 115 * 0.0113, 115 * 0.0113, "above", "mg/dL", "sangue_creatinina"},
      {"até 1,30 (o laudo trazia < 115 µmol/L)", true, nenhum, 1.3, 1.50, "above", "mg/dL"},
      {"4000 a 11000 (o laudo trazia 4,0 a 11,0 mil/mm³)", true, 4000, 11000, 6500, "within", "/mm³"},
  };
  for (const auto& c : casos) {
    const std::string_view unidade = c.unidade;
    const auto r = faixa_para_o_resultado(c.texto, unidade, std::nullopt, c.valor, c.chave);
    EXPECT_EQ(r.has_value(), c.faixa) << c.texto;
    if (r && c.faixa) {
      EXPECT_EQ(r->low, c.low) << c.texto;
      EXPECT_EQ(r->high, c.high) << c.texto;
    }
    EXPECT_EQ(avaliar_resultado({c.valor, unidade, std::nullopt, c.chave}, c.texto, std::nullopt), c.posicao)
        << c.valor << " " << c.texto;
  }
}

// Ranges printed per sex, whatever joins them: rated against the patient's
// own, and with her sex unknown, not at all.
TEST(FaixaDeReferencia, PeloSexoDoPaciente) {
  const char* const textos[] = {
      "Homens: 13,5 a 17,5 g/dL; Mulheres: 12,0 a 15,5 g/dL",
      "Homens: 13,5 a 17,5 g/dL / Mulheres: 12,0 a 15,5 g/dL",
      "Homens: 13,5 a 17,5 g/dL\nMulheres: 12,0 a 15,5 g/dL",
      "Homens: 13,5 a 17,5 g/dL Mulheres: 12,0 a 15,5 g/dL",
      "Masculino: 13,5 a 17,5 - Feminino: 12,0 a 15,5",
      "H: 13,5 a 17,5 M: 12,0 a 15,5",
      "M: 13,5 a 17,5; F: 12,0 a 15,5",
      "Homens: 13,5 a 17,5, Mulheres: 12,0 a 15,5",
      "Mulheres: 12,0 a 15,5 / Homens: 13,5 a 17,5",
      "Homem 13,5 a 17,5 | Mulher 12,0 a 15,5",
      "Homens: 13,5 a 17,5 g/dL (Mulheres: 12,0 a 15,5 g/dL)",
      "Sexo masculino: 13,5 a 17,5; Sexo feminino: 12,0 a 15,5",
      "Adultos - Homens: 13,5 a 17,5 Mulheres: 12,0 a 15,5",
      "Homens 13,5 a 17,5 ou Mulheres 12,0 a 15,5",
      "Homens: 13,5 a 17,5 e Mulheres: 12,0 a 15,5",
      "Homem: 13,5 a 17,5 - Mulher: 12,0 a 15,5",
  };
  struct Caso {
    double valor;
    std::optional<Sex> sexo;
    std::optional<std::string_view> posicao;
  };
  const Caso casos[] = {
      {12.4, Sex::female, "within"}, {11.9, Sex::female, "below"}, {15.6, Sex::female, "above"},
      {12.4, Sex::male, "below"},    {17.0, Sex::male, "within"},  {17.6, Sex::male, "above"},
      // The sex not known: rated only where both ranges give one answer.
      {12.4, std::nullopt, std::nullopt}, {14.0, std::nullopt, "within"}, {11.8, std::nullopt, "below"},
      {17.6, std::nullopt, "above"}, {16.0, std::nullopt, std::nullopt},
  };
  for (const char* texto : textos)
    for (const auto& c : casos)
      EXPECT_EQ(avaliar_resultado({c.valor, "g/dL", std::nullopt, "sangue_hemoglobina"}, texto, c.sexo), c.posicao)
          << texto << " · " << c.valor << " · " << (c.sexo ? nome_do_sexo(*c.sexo) : "?");
  // "M" alone could be either.
  EXPECT_EQ(avaliar_resultado({12.4, "g/dL", std::nullopt, {}}, "M: 12,0 a 15,5", Sex::female), std::nullopt);
  // Phases of the cycle are hers: the man's range rates him, hers cannot be chosen.
  const char* lh = "Homens: 1,7 a 8,6; Mulheres - fase folicular: 2,4 a 12,6; fase ovulatória: 14,0 a 95,6; "
                   "fase lútea: 1,0 a 11,4; pós-menopausa: 7,7 a 58,5";
  EXPECT_EQ(avaliar_resultado({5.1, "mUI/mL", std::nullopt, {}}, lh, Sex::male), "within");
  EXPECT_EQ(avaliar_resultado({5.1, "mUI/mL", std::nullopt, {}}, lh, Sex::female), std::nullopt);
  // Only the other sex's range printed.
  EXPECT_EQ(avaliar_resultado({5.1, "", std::nullopt, {}}, "Homens: 1,7 a 8,6", Sex::female), std::nullopt);
  EXPECT_EQ(avaliar_resultado({14.2, "ng/mL", std::nullopt, {}}, "Mulheres não grávidas: 4,8 a 23,3; Homens: 4,0 a 15,2",
                              Sex::female),
            "within");
  // The band of the chart follows her too.
  const auto faixa = faixa_para_o_resultado(textos[1], "g/dL", Sex::female, 12.4);
  ASSERT_TRUE(faixa);
  EXPECT_EQ(faixa->low, 12.0);
  EXPECT_EQ(faixa->high, 15.5);
  EXPECT_FALSE(faixa_para_o_resultado(textos[1], "g/dL", std::nullopt, 12.4));
}

// A strict limit leaves its value out; "até", "≤" and a range's ends hold theirs.
TEST(FaixaDeReferencia, LimiteEstritoDeixaOValorDeFora) {
  struct Caso {
    double valor;
    const char* texto;
    std::optional<std::string_view> posicao;
  };
  const Caso casos[] = {
      {100, "< 100", "above"},         {99.9, "< 100", "within"},        {5.7, "Inferior a 5,7", "above"},
      {5.7, "< 5,7 %", "above"},       {100, "Até 100", "within"},       {100, "≤ 100", "within"},
      {99, "70 a 99", "within"},       {70, "70 a 99", "within"},        {40, "> 40", "below"},
      {40, "≥ 40", "within"},          {40, "Acima de 40", "below"},     {40, "Superior a 40", "below"},
      {40, "igual ou superior a 40", "within"}, {60, "a partir de 60", "within"},
      {190, "< 190", "above"},         {500, "Inferior a 500", "above"}, {1.3, "até 1,3", "within"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(classificar_na_faixa(c.valor, c.texto), c.posicao) << c.valor << " " << c.texto;
}

// A reference printed in another unit than its result is brought to the
// result's by the catalogue, or by the scale of a count; one whose unit
// cannot be known or converted rates nothing.
TEST(FaixaDeReferencia, ReferenciaEmOutraUnidade) {
  struct Caso {
    double valor;
    const char* unidade;
    const char* chave;
    const char* texto;
    std::optional<std::string_view> posicao;
  };
  const std::optional<std::string_view> sem;
  const Caso casos[] = {
      {13.1, "g/dL", "sangue_hemoglobina", "120 a 155 g/L", "within"},
      {11.9, "g/dL", "sangue_hemoglobina", "120 a 155 g/L", "below"},
      {88 * 0.0113, "mg/dL", "sangue_creatinina", "0,6 a 1,1 mg/dL", "within"},
      {0.9944, "mg/dL", "sangue_creatinina", "62 a 106 µmol/L", "within"},
      {5.4 * 18.016, "mg/dL", "sangue_glicose", "70 a 99 mg/dL", "within"},
      {5.4 * 18.016, "mg/dL", "sangue_glicose", "3,9 a 5,5 mmol/L", "within"},
      {2.35 * 4.008, "mg/dL", "sangue_calcio", "8,6 a 10,3 mg/dL", "within"},
      {3.2, "µUI/mL", "sangue_tsh", "0,45 a 4,5 mUI/L", "within"},
      {13.1, "g/dL", "", "120 a 155 g/L", sem},                  // no key: no conversion known
      {13.1, "g/dL", "sangue_hemoglobina", "120 a 155 mg/L", sem},  // a unit the analyte has not
      {13.1, "g/dL", "sangue_hemoglobina", "120 a 155 xyz/L", sem},
      // Counts: the scale of each unit.
      {6100, "/mm³", "", "3,6 a 11,0 mil/mm³", "within"},
      {7900, "/mm³", "", "3.600 a 11.000 /mm³", "within"},
      {4.9e6, "/mm³", "", "4,3 a 5,7 milhões/mm³", "within"},
      {4.9, "milhões/mm³", "", "4.300.000 a 5.700.000 /mm³", "within"},
      {3100, "/mm³", "", "4,0 a 10,0 x10³/µL", "below"},
      {512000, "/mm³", "", "150 a 400 10^9/L", "above"},
      // A count beside a reference without a unit: of its own scale only.
      {6500, "/mm³", "", "4.000 a 11.000", "within"},
      {6500, "/mm³", "", "4,0 a 11,0", sem},
      {3.1, "x10³/µL", "", "4,0 a 10,0", "below"},
      // A point that may be decimal or group thousands: the value's size tells.
      {1.025, "", "", "1.005 a 1.030", "within"},
      {1.032, "", "", "1.005 - 1.030", "above"},
      {1250, "ng/mL", "", "Até 1.000 ng/mL", "above"},
      {6500, "/mm³", "", "4.000 a 11.000", "within"},
      {60, "", "", "1.000 a 2.000", sem},  // neither fits
  };
  for (const auto& c : casos)
    EXPECT_EQ(avaliar_resultado({c.valor, std::string_view(c.unidade), std::nullopt, c.chave}, c.texto, std::nullopt),
              c.posicao)
        << c.valor << " " << c.unidade << " · " << c.texto;
  // Without the result's unit, a reference that names one rates nothing.
  EXPECT_EQ(avaliar_resultado({13.1, std::nullopt, std::nullopt, {}}, "12,0 a 15,5 g/dL", std::nullopt), std::nullopt);
  EXPECT_EQ(avaliar_resultado({13.1, std::nullopt, std::nullopt, {}}, "12,0 a 15,5", std::nullopt), "within");
}

// A result printed as a bound is rated only where its mark decides.
TEST(FaixaDeReferencia, ResultadoComMarca) {
  struct Caso {
    const char* marca;
    double valor;
    const char* texto;
    std::optional<std::string_view> posicao;
  };
  const std::optional<std::string_view> sem;
  const Caso casos[] = {
      {"<", 0.5, "até 1,0", "within"},       {"<", 2.0, "2,0 a 25,0", "below"},  {"<", 5, "Inferior a 5,0", "within"},
      {"<", 0.5, "Inferior a 5,0", "within"}, {"<", 3, "2,0 a 25,0", sem},       {"<", 0.01, "0,4 a 4,0", "below"},
      {">", 2000, "197 a 771", "above"},      {">", 60, "> 60", "within"},         {">", 60, "≥ 60", "within"},
      {">", 500, "197 a 771", sem},           {">", 1000, "Até 37", "above"},      {"≤", 0.4, "0,4 a 4,0", sem},
      {"≥", 4.0, "0,4 a 4,0", sem},           {"≥", 771, "197 a 771", sem},        {"<", 1, "0,5 a 1,0", sem},
      {"x", 1, "0,4 a 4,0", sem},
  };
  for (const auto& c : casos)
    EXPECT_EQ(avaliar_resultado({c.valor, "", std::string_view(c.marca), {}}, c.texto, std::nullopt), c.posicao)
        << c.marca << " " << c.valor << " · " << c.texto;
  EXPECT_EQ(avaliar_resultado({1, "", "<", "sangue_microalbuminuria"}, "Negativo: < 1,0 ; Positivo: >= 1,0", std::nullopt),
            "within");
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
      {7, "4.000 a 11.000", "within"},        // the decimal reading is the one of its size
      {350, "4.000 a 11.000", std::nullopt},  // of neither reading's size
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
  // The bound's own words and strictness stay.
  EXPECT_EQ(convert_reference_text("  Inferior a 42 ", "mmol/mol", 0.09148, 2.152),
            "Inferior a 5,99 (o laudo trazia Inferior a 42 mmol/mol)");
  EXPECT_EQ(convert_reference_text("Acima de 75", "nmol/L", 0.4006, 0),
            "Acima de 30,0 (o laudo trazia Acima de 75 nmol/L)");
  EXPECT_EQ(convert_reference_text("30 nmol/L", "nmol/L", 0.4006, 0), std::nullopt);
  // The unit printed is replaced by the new one, and not written twice in the note.
  EXPECT_EQ(convert_reference_text("< 115 µmol/L", "µmol/L", 0.0113, 0, "mg/dL"),
            "< 1,30 mg/dL (o laudo trazia < 115 µmol/L)");
  EXPECT_EQ(convert_reference_text("< 48", "mmol/mol", 0.09148, 2.152),
            "< 6,54 (o laudo trazia < 48 mmol/mol)");
  EXPECT_EQ(convert_reference_text("4,0 a 11,0", "mil/mm³", 1000, 0),
            "4000 a 11000 (o laudo trazia 4,0 a 11,0 mil/mm³)");
  // Labels stay as printed: a reference per sex is still one per sex.
  EXPECT_EQ(convert_reference_text("Homens: 62 a 106; Mulheres: 44 a 80 µmol/L", "µmol/L", 0.0113, 0, "mg/dL"),
            "Homens: 0,70 a 1,20; Mulheres: 0,50 a 0,90 mg/dL (o laudo trazia Homens: 62 a 106; Mulheres: 44 a 80 "
            "µmol/L)");
  EXPECT_EQ(convert_reference_text("ver observação", "µmol/L", 0.0113, 0), std::nullopt);
}

TEST(FaixaDeReferencia, JsonComAsChavesEmOrdem) {
  EXPECT_EQ(escrever_compacto(para_json(ReferenceRange{3.5, 5.0})), R"({"low":3.5,"high":5.0})");
  EXPECT_EQ(escrever_compacto(para_json(ReferenceRange{nenhum, 200})),
            R"({"low":null,"high":200.0})");
}

// What a physician reads at a glance: a label on the line above its range,
// blanks inside a unit, a note or the critical limits after the range, the
// words laboratories give their categories; and what still says nothing sure.
TEST(FaixaDeReferencia, OQueSeLeDeUmOlhar) {
  struct Caso {
    double valor;
    const char* texto;
    const char* unidade;
    const char* chave;
    std::optional<Sex> sexo;
    std::optional<std::string_view> posicao;
    bool critico = false;
  };
  const std::optional<std::string_view> sem;
  const std::optional<Sex> ela = Sex::female, ninguem;
  const Caso casos[] = {
      {13, "Homens:\n13,5 a 17,5\nMulheres:\n12,0 a 15,5", "g/dL", "sangue_hemoglobina", ela, "within"},
      {13, "Homens:\n\n13,5 a 17,5\n\nMulheres:\n\n12,0 a 15,5", "g/dL", "sangue_hemoglobina", ela, "within"},
      {13, "Adultos:\nHomens: 13,5 a 17,5\nMulheres: 12,0 a 15,5", "g/dL", "sangue_hemoglobina", ela, "within"},
      {13, "Homens:\nAdultos:\n13,5 a 17,5", "g/dL", "sangue_hemoglobina", ela, sem},  // two labels, one range
      {100, "70 a 99 mg / dL", "mg/dL", "sangue_glicose", ninguem, "above"},
      {100, "70 a 99 mg /dL", "mg/dL", "sangue_glicose", ninguem, "above"},
      {30, "até 41 U/ L", "U/L", "sangue_tgp", ninguem, "within"},
      {4, "3,5 a 5,1 (ver nota)", "mEq/L", "sangue_potassio", ninguem, "within"},
      {2.4, "3,5 a 5,1 (valores críticos: < 2,5 ou > 6,5)", "mEq/L", "sangue_potassio", ninguem, "below", true},
      {2.5, "3,5 a 5,1 (valores críticos: < 2,5 ou > 6,5)", "mEq/L", "sangue_potassio", ninguem, "below"},
      {6.6, "3,5 a 5,1 (valores críticos: < 2,5 ou > 6,5)", "mEq/L", "sangue_potassio", ninguem, "above", true},
      {6.9, "12,0 a 16,0 - Valor crítico: < 7,0", "g/dL", "sangue_hemoglobina", ninguem, "below", true},
      {6.9, "Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5; Valor crítico: < 7,0", "g/dL", "sangue_hemoglobina", ela,
       "below", true},
      // A critical limit inside the healthy range is no one's reading.
      {4, "3,5 a 5,1 (valor crítico: < 4,0)", "mEq/L", "sangue_potassio", ninguem, sem},
      {1.1, "H / M: 0,7 a 1,3 / 0,6 a 1,1", "mg/dL", "sangue_creatinina", Sex::male, "within"},
      {1.2, "H/M: 0,7 a 1,3 / 0,6 a 1,1", "mg/dL", "sangue_creatinina", ela, "above"},
      {6.5, "(H) 3,4 a 7,0 (M) 2,4 a 5,7", "mg/dL", "sangue_acido_urico", ela, "above"},
      {6.5, "3,4 a 7,0 (H) 2,4 a 5,7 (M)", "mg/dL", "sangue_acido_urico", ela, "above"},
      {150, "Normal: < 140; Tolerância à glicose diminuída: 140 a 199; Diabetes: ≥ 200", "mg/dL", "sangue_glicose_120_min",
       ninguem, "above"},
      {60, "Hipoglicemia: < 70; Normal: 70 a 99", "mg/dL", "sangue_glicose", ninguem, "below"},
      {5, "Normal: < 3; Risco aumentado: > 3", "mg/L", "sangue_pcr", ninguem, "above"},
      {1.0, "Não reagente: < 0,9; Zona cinzenta: 0,9 a 1,1; Reagente: > 1,1", "", "sangue_hbsag", ninguem, "above"},
      {4, "Ambos os sexos: 3,5 a 5,0", "mEq/L", "sangue_potassio", ninguem, "within"},
      {180, "População geral: < 190", "mg/dL", "sangue_colesterol_total", ninguem, "within"},
      // Ranges in two units that are not one range printed twice.
      {1.0, "Homens: 0,7 a 1,3 mg/dL; Mulheres: 53 a 97 µmol/L", "mg/dL", "sangue_creatinina", ela, sem},
      {100, "70 a 99 mg/dL (3,9 a 5,5 mmol/L)", "mg/dL", "sangue_glicose", ninguem, "above"},
      {5.2, "70 a 99 mg/dL (3,9 a 5,5 mmol/L)", "mmol/L", "sangue_glicose", ninguem, "within"},
      // The categories of a desirable high, read for the analyte only.
      {65, "Baixo: < 40; Normal: 40 a 59; Alto: ≥ 60", "mg/dL", "sangue_hdl", ninguem, "within"},
      {65, "Baixo: < 40; Normal: 40 a 59; Alto: ≥ 60", "mg/dL", "sangue_ldl", ninguem, "above"},
  };
  for (const auto& c : casos) {
    const auto a = avaliar_com_criticos({c.valor, std::string_view(c.unidade), std::nullopt, c.chave}, c.texto, c.sexo);
    EXPECT_EQ(a ? std::optional<std::string_view>(a->posicao) : std::nullopt, c.posicao) << c.valor << " · " << c.texto;
    EXPECT_EQ(a && a->critico, c.critico) << c.valor << " · " << c.texto;
  }
}


// A value in no category the laboratory names as undesirable is not outside
// its reference: between an undesirable low and a desirable high it is
// within; between the healthy range and an undesirable category it is what
// the laboratory left out, unrated; beyond every category of its side it is
// outside.
TEST(FaixaDeReferencia, EntreAsCategorias) {
  const std::optional<std::string_view> sem;
  const struct {
    double valor;
    const char* texto;
    const char* chave;
    std::optional<std::string_view> posicao;
  } casos[] = {
      {45, "Baixo: < 40; Alto: ≥ 60", "sangue_hdl", "within"},
      {40, "Baixo: < 40; Alto: ≥ 60", "sangue_hdl", "within"},
      {39, "Baixo: < 40; Alto: ≥ 60", "sangue_hdl", "below"},
      {52, "Baixo: < 40; Alto (protetor): > 60", "sangue_hdl", "within"},
      {55, "Menor que 40: baixo; Maior que 60: alto", "sangue_hdl", "within"},
      {80, "Baixo: < 15; Alto: > 150", "sangue_ferritina", "within"},
      {150, "Baixo: < 15; Alto: > 150", "sangue_ferritina", "within"},
      {151, "Baixo: < 15; Alto: > 150", "sangue_ferritina", "above"},
      {10, "Baixo: < 15; Alto: > 150", "sangue_ferritina", "below"},
      {160, "Desejável: < 150; Alto: ≥ 200", "sangue_triglicerides", sem},
      {250, "Desejável: < 150; Alto: ≥ 200", "sangue_triglicerides", "above"},
      {120, "Desejável: < 150; Alto: ≥ 200", "sangue_triglicerides", "within"},
      {250, "Desejável: < 150; Limítrofe: 150 a 199", "sangue_triglicerides", "above"},
      {170, "Ótimo: < 100; Limítrofe: 130 a 159; Muito alto: ≥ 190", "sangue_ldl", sem},
      {140, "Ótimo: < 100; Limítrofe: 130 a 159; Muito alto: ≥ 190", "sangue_ldl", "above"},
      {250, "Desejável: < 200", "sangue_colesterol_total", "above"},
      // An undesirable category on one side only tells no healthy range.
      {25, "Deficiência: < 20", "sangue_vitamina_d", sem},
  };
  for (const auto& c : casos) {
    const auto a = avaliar_resultado({c.valor, std::string_view("mg/dL"), std::nullopt, c.chave}, c.texto, std::nullopt);
    EXPECT_EQ(a, c.posicao) << c.valor << " · " << c.texto;
  }
}

// A result printed in words is rated as its number would be, for the
// analyte its key names, against a reagent reference it understands.
TEST(FaixaDeReferencia, ResultadoEmPalavras) {
  const std::optional<std::string_view> sem;
  const struct {
    const char* texto;
    const char* referencia;
    const char* chave;
    std::optional<std::string_view> posicao;
  } casos[] = {
      {"Não reagente", "Reagente", "sangue_Anti-HBs", "below"},
      {"Reagente", "Reagente", "sangue_Anti-HBs", "within"},
      {"Não reagente", "Não reagente: < 10 mUI/mL; Reagente: ≥ 10 mUI/mL", "sangue_Anti-HBs", "below"},
      {"Não imune", "Imune: ≥ 10", "sangue_Anti-HBs", "below"},
      {"Reagente", "Não reagente", "sangue_HBsAg", "above"},
      {"Não reagente", "Não reagente", "sangue_HBsAg", "within"},
      {"Reagente", "Não reagente", "sangue_Anti-HCV", "above"},
      {"Positivo", "Negativo", "sangue_Anti-HIV 1 e 2", "above"},
      {"Reagente", "Não reagente", "sangue_Citomegalovírus IgG", sem},
      {"Não reagente", "Reagente", "sangue_Citomegalovírus IgG", sem},
      {"Reagente", "Não reagente", "sangue_Toxoplasmose IgG", "within"},
      {"Reagente", "Reagente", "sangue_Rubéola IgG", "within"},
      {"Reagente", "Não reagente: < 1,0; Reagente: ≥ 1,0", "sangue_Rubéola IgG/IgM", sem},
      {"Não reagente", "Não reagente: < 1,0; Reagente: ≥ 1,0", "sangue_Rubéola IgG/IgM", "below"},
      {"Não reagente (0,2)", "Não reagente", "sangue_HBsAg", "within"},
      {"Não reagente (índice 0,2)", "Não reagente", "sangue_HBsAg", sem},  // a word it does not know
      // Crosses and positives beside a negative reference: outside it.
      {"++", "Negativo", "sangue_Urina - proteínas", "above"},
      {"Negativa", "Negativo", "sangue_Urina - proteínas", "within"},
      {"Reagente fraco", "Não reagente", "sangue_HBsAg", "above"},
      // Words that say nothing of weight, or a reference not read.
      {"Indeterminado", "Não reagente", "sangue_HBsAg", sem},
      {"Reagente", "ver laudo", "sangue_HBsAg", sem},
      {"Reagente", "", "sangue_HBsAg", sem},
  };
  for (const auto& c : casos)
    EXPECT_EQ(avaliar_resultado_em_texto(c.texto, c.referencia, c.chave), c.posicao)
        << c.texto << " · " << c.referencia << " · " << c.chave;
}

// What a reference prints beside its range that a physician reads past:
// footnote marks, notes, an equation's name, the day it holds from, a unit
// in brackets before it; and what is not past (a note that gives a range or
// names a condition).
TEST(FaixaDeReferencia, NotasAoLadoDaFaixa) {
  const std::optional<std::string_view> sem;
  const std::optional<Sex> ela = Sex::female;
  const struct {
    double valor;
    const char* texto;
    const char* unidade;
    const char* chave;
    std::optional<std::string_view> posicao;
  } casos[] = {
      {100, "70 a 99 (*)", "mg/dL", "sangue_glicose", "above"},
      {180, "Desejável: < 190 (1)", "mg/dL", "sangue_colesterol_total", "within"},
      {2.1, "0,27 a 4,20 (Ref. 2)", "µUI/mL", "sangue_tsh", "within"},
      {1.2, "0,5 a 1,1\nNota: valores de referência para adultos", "mg/dL", "sangue_creatinina", "above"},
      {55, "> 60 (CKD-EPI 2021)", "mL/min", "sangue_tfg", "below"},
      {5.7, "4,0 a 5,6 (valores válidos a partir de 01/03/2023)", "%", "sangue_hba1c", "above"},
      {40, "(µg/dL) 50 a 170", "µg/dL", "sangue_ferro", "below"},
      {15, "(µmol/L) 9 a 30", "µmol/L", "sangue_ferro", "within"},
      {5.0, "0,45a4,50", "µUI/mL", "sangue_tsh", "above"},
      {12, "Inferior a 30 mg/g de creatinina", "mg/g de creatinina", "sangue_relacao_albumina_creatinina", "within"},
      {11, "Crianças: 11,5 a 15,5; Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5", "g/dL", "sangue_hemoglobina", "below"},
      {130, "Normal: 70 a 99; Pré-diabetes: 100 a 125; Diabetes Mellitus: ≥ 126", "mg/dL", "sangue_glicose", "above"},
      {180, "Deficiente: < 200; Limítrofe: 200 a 300; Normal ou alto: > 300", "pg/mL", "sangue_vitamina_b12", "below"},
      {4.1, "3,5 a 5,1 (1)\n(1) Valores para adultos.", "mEq/L", "sangue_potassio", "within"},
      {99, "70 a 99\nNota: resultado confirmado em nova dosagem.", "mg/dL", "sangue_glicose", "within"},
      {110, "70 a 99 (1)\nNota (1): Glicemia de jejum alterada: 100 a 125", "mg/dL", "sangue_glicose", "above"},
      // A note that gives another range or names a condition is read, and
      // what it leaves undecided stays unrated.
      {10.5, "Mulheres: 12,0 a 15,5\nNota: para gestantes, 11,0 a 14,0", "g/dL", "sangue_hemoglobina", sem},
      {13, "12,0 a 15,5\nNota: não se aplica a gestantes", "g/dL", "sangue_hemoglobina", sem},
      {13, "12,0 a 15,5 (para homens)", "g/dL", "sangue_hemoglobina", sem},
      // A number in brackets that is a limit, or a unit that is not the limits'.
      {4, "3,5 a 5,1 (2,5)", "mEq/L", "sangue_potassio", sem},
      {40, "(µg/dL) 50 a 170 µmol/L", "µg/dL", "sangue_ferro", sem},
  };
  for (const auto& c : casos) {
    const auto a = avaliar_resultado({c.valor, std::string_view(c.unidade), std::nullopt, c.chave}, c.texto, ela);
    EXPECT_EQ(a, c.posicao) << c.valor << " · " << c.texto;
  }
  // A unit in brackets before the range is rewritten where it was printed.
  EXPECT_EQ(convert_reference_text("(µmol/L) 9 a 30", "µmol/L", 5.587, 0, "µg/dL"),
            "(µg/dL) 50,3 a 168 (o laudo trazia (µmol/L) 9 a 30)");
}

}  // namespace
}  // namespace quorlane
