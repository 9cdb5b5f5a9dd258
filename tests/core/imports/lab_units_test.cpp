/*
 * Checks how blood results and their references, printed in many units, are brought to units that
 * can be compared. Unit spellings are first reduced to a key; analytes are then converted with a
 * factor and an offset, and cell counts are rescaled per mm³ or in millions. The later tests build
 * on this to ask whether a number is a possible size, which unit a reference or a bare value is
 * in, and how a whole series is put in one unit. Some calls take bare catalogue keys such as
 * "glicose", others stored keys with the prefix "sangue_", and others what reconhecer_grandeza
 * finds for a printed name.
 */
#include "core/imports/lab_units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quorlane {
namespace {

TEST(UnidadesDoLaboratorio, TabelasConsistentes) {
  // Holds each pair of analyte and unit already seen. An insert that is refused means two rows for
  // the same pair, which would leave it open which factor applies.
  std::set<std::pair<std::string_view, std::string_view>> linhas;
  for (const auto& c : BLOOD_UNIT_CONVERSIONS) {
    EXPECT_NE(procurar_item_de_sangue(c.key), nullptr) << c.key;
    // Rows must hold the unit already normalised. One written as "mmol/L" would become "mmol/l"
    // and fail here.
    EXPECT_EQ(normalize_unit(c.unit), c.unit) << c.key;
    EXPECT_TRUE(linhas.insert({c.key, c.unit}).second) << c.key << " " << c.unit;
  }
  // Every analyte and every count knows the sizes it can have.
  for (const auto& item : BLOOD_ITEMS) {
    // The range is dereferenced on the next line, so its absence has to stop the test.
    const auto faixa = faixa_plausivel_do_analito(item.key);
    ASSERT_TRUE(faixa) << item.key;
    EXPECT_LT(faixa->first, faixa->second) << item.key;
  }
  // Only asks that there is an answer, true or false; 1000 per mm³ need not be a possible size for
  // every count. The null pointer leaves the analyte out, so the count alone is judged.
  for (const auto& c : BLOOD_COUNTS) EXPECT_TRUE(valor_possivel({nullptr, &c}, 1000, "/mm³").has_value()) << c.key;
}

TEST(UnidadesDoLaboratorio, NormalizaUnidades) {
  // Letters become lower case, both micro signs become "u", and blanks, dots, commas and hyphens
  // go, while "/" and "%" stay. A superscript ² is dropped but a plain 2 is kept, so the two
  // spellings of the filtration rate give two keys. UI and IU are not merged either, so a lookup
  // has to know both.
  const std::pair<const char*, const char*> unidades[] = {
      {"µg/dL", "ug/dl"},
      {"mmol/L", "mmol/l"},
      {"mL/min/1,73m²", "ml/min/173m"},
      {"mL/min/1.73m2", "ml/min/173m2"},
      {"µUI/mL", "uui/ml"},
      {"µIU/mL", "uiu/ml"},
      {"\xCE\xBCg/L", "ug/l"},  // Greek mu
      {" mg / dL ", "mg/dl"},
      {"%", "%"},
      {"U-kat/l.", "ukat/l"},
      {"", ""},
  };
  for (const auto& [unidade, chave] : unidades)
    EXPECT_EQ(normalize_unit(unidade), chave) << unidade;
}

TEST(UnidadesDoLaboratorio, ConverteUnidades) {
  struct Caso {
    const char* chave;
    double valor;
    const char* unidade;
    double esperado;
    const char* unidade_final;
    double factor;
    double offset;
    // Tells whether the number was rescaled, not whether the unit's text changed: 80 µg/L of
    // ferritin is 80 ng/mL, so the unit is rewritten while this stays false.
    bool converted;
  };
  const Caso casos[] = {
      {"glicose", 5.5, "mmol/L", 5.5 * 18.016, "mg/dL", 18.016, 0, true},
      {"hba1c", 48, "mmol/mol", 48 * 0.09148 + 2.152, "%", 0.09148, 2.152, true},
      {"ferritina", 80, "µg/L", 80, "ng/mL", 1, 0, false},
      {"hemoglobina", 13.5, "g/dl", 13.5, "g/dL", 1, 0, false},
      {"glicose", 90, "mg / dL", 90, "mg/dL", 1, 0, false},
      {"glicose", 90, "", 90, "mg/dL", 1, 0, false},
      {"glicose", 90, "  ", 90, "mg/dL", 1, 0, false},
      {"tsh", 2, "µIU/mL", 2, "µUI/mL", 1, 0, false},
      {"tfg", 95, "mL/min/1,73m²", 95, "mL/min", 1, 0, false},
      {"tgp", 0.5, "µkat/L", 30, "U/L", 60, 0, true},
      {"tsh", 2, "mUI/L", 2, "µUI/mL", 1, 0, false},  // as Brazilian laboratories order it
      {"insulina", 8, "mUI/L", 8, "µUI/mL", 1, 0, false},
  };
  for (const auto& c : casos) {
    // The result is the value times the factor plus the offset: 48 mmol/mol of hba1c gives 48 ×
    // 0.09148 + 2.152 = 6.543 %, and 0.5 µkat/L gives 0.5 × 60 = 30 U/L. An empty or blank unit is
    // taken as the catalogue's own.
    const auto r = convert_blood_unit(c.chave, c.valor, c.unidade);
    ASSERT_TRUE(r) << c.chave << " " << c.unidade;
    EXPECT_DOUBLE_EQ(r->value, c.esperado) << c.chave;
    EXPECT_EQ(r->unit, c.unidade_final) << c.chave;
    // Factor and offset are compared exactly, so they must come back as written in the table and
    // not be recomputed.
    EXPECT_EQ(r->factor, c.factor) << c.chave;
    EXPECT_EQ(r->offset, c.offset) << c.chave;
    EXPECT_EQ(r->converted, c.converted) << c.chave;
  }
  // The loop repeats the formula with the same factors; these two lines check against plain
  // rounded results instead, 99.088 for 99.09 and 6.543 for 6.54.
  EXPECT_NEAR(convert_blood_unit("glicose", 5.5, "mmol/L")->value, 99.09, 0.005);
  EXPECT_NEAR(convert_blood_unit("hba1c", 48, "mmol/mol")->value, 6.54, 0.005);

  EXPECT_EQ(convert_blood_unit("tsh", 2, "mU/L"), std::nullopt);  // known analyte, no row
  EXPECT_EQ(convert_blood_unit("zinco", 90, "ug/dl"), std::nullopt);
}

TEST(UnidadesDoLaboratorio, UnidadesDeContagem) {
  const struct {
    const char* unidade;
    const char* comum;  // nullptr: no count
    // Multiplies the printed number to reach the common unit. A litre holds 10^6 mm³, so 10^9/L is
    // 1000 per mm³, and 10^12/L is a million per mm³, which is factor 1 in the unit of millions.
    double fator;
  } casos[] = {
      {"/mm3", "/mm³", 1},          {"/mm³", "/mm³", 1},          {"/µL", "/mm³", 1},
      {"cél/mm³", "/mm³", 1},       {"células/µL", "/mm³", 1},    {"mil/mm³", "/mm³", 1000},
      {"mil/mm3", "/mm³", 1000},    {"10³/µL", "/mm³", 1000},     {"x10³/mm³", "/mm³", 1000},
      {"x 10^3/uL", "/mm³", 1000},  {"10^9/L", "/mm³", 1000},     {"K/uL", "/mm³", 1000},
      {"milhões/mm³", "milhões/mm³", 1}, {"10⁶/µL", "milhões/mm³", 1}, {"x10^12/L", "milhões/mm³", 1},
      {"g/L", nullptr, 0},          {"mg/dL", nullptr, 0},        {"%", nullptr, 0},
      {"", nullptr, 0},             {"mm", nullptr, 0},
  };
  for (const auto& c : casos) {
    const auto r = unidade_de_contagem(c.unidade);
    ASSERT_EQ(r.has_value(), c.comum != nullptr) << c.unidade;
    if (!r) continue;
    EXPECT_EQ(r->unidade, c.comum) << c.unidade;
    EXPECT_EQ(r->fator, c.fator) << c.unidade;
  }
}

TEST(UnidadesDoLaboratorio, ValorComparavel) {
  const struct {
    const char* chave;
    double valor;
    const char* unidade;
    double esperado;
    const char* unidade_comum;
  } casos[] = {
      {"sangue_glicose", 5.5, "mmol/L", 5.5 * 18.016, "mg/dL"},
      {"sangue_glicose_120_min", 7.8, "mmol/L", 7.8 * 18.016, "mg/dL"},
      {"sangue_glicose", 99, "mg/dL", 99, "mg/dL"},
      {"sangue_ferritina", 180, "pmol/L", 180, "pmol/L"},  // no conversion known: kept apart
      {"sangue_ferritina", 80, "µg/L", 80, "ng/mL"},
      {"sangue_tsh", 2.1, "mUI/L", 2.1, "µUI/mL"},
      {"sangue_plaquetas", 280, "mil/mm³", 280000, "/mm³"},
      {"sangue_plaquetas", 250000, "/mm3", 250000, "/mm³"},
      {"sangue_zinco", 90, "µg/dL", 90, "µg/dL"},
  };
  for (const auto& c : casos) {
    // There is no empty result here: a value with no known conversion comes back unchanged in its
    // own unit, as ferritin in pmol/L does. A key with a suffix, such as glucose at 120 minutes,
    // converts like its analyte.
    const auto r = valor_comparavel(c.chave, c.valor, c.unidade);
    EXPECT_DOUBLE_EQ(r.valor, c.esperado) << c.chave << " " << c.unidade;
    EXPECT_EQ(r.unidade, c.unidade_comum) << c.chave << " " << c.unidade;
  }
}

// The sizes a result can have in the unit it is given in: none where the
// unit does not reach the catalogue's.
TEST(UnidadesDoLaboratorio, ValorPossivelNaSuaUnidade) {
  const struct {
    const char* nome;
    double valor;
    const char* unidade;
    // Three answers: possible, impossible, and empty when the unit cannot be related to the
    // catalogue's. A missing unit is read as the catalogue's for an analyte such as glucose, but
    // gives no answer for a count, whose scale could be any.
    std::optional<bool> possivel;
  } casos[] = {
      {"Leucócitos", 6500, "/mm³", true},     {"Leucócitos", 6.5, "/mm³", false},
      {"Leucócitos", 6.5, "mil/mm³", true},   {"Leucócitos", 6500, "mil/mm³", false},
      {"Leucócitos", 6.5, "10^9/L", true},    {"Leucócitos", 6.5, "", std::nullopt},
      {"Leucócitos", 65, "%", std::nullopt},  {"Leucócitos", 350, "/mm³", true},
      {"Plaquetas", 250, "/mm³", false},      {"Plaquetas", 250, "10³/µL", true},
      {"Plaquetas", 250000, "/µL", true},     {"Hemácias", 4.5, "milhões/mm³", true},
      {"Hemácias", 4.5, "/mm³", false},       {"Hemácias", 4500000, "/mm³", true},
      {"Eosinófilos", 0, "/mm³", true},       {"Eosinófilos", 0.3, "/mm³", false},
      {"Eosinófilos", 0.3, "mil/mm³", true},  {"Neutrófilos", -3, "/mm³", false},
      {"Glicose", 5.4, "mg/dL", false},       {"Glicose", 5.4, "mmol/L", true},
      {"Glicose", 90, "mg/dL", true},         {"Glicose", 90, "", true},
      {"Creatinina", 88, "mg/dL", false},     {"Creatinina", 88, "µmol/L", true},
      {"Cálcio", 2.35, "mg/dL", false},       {"Cálcio", 2.35, "mmol/L", true},
      {"Ferritina", 180, "pmol/L", std::nullopt}, {"Zinco", 90, "µg/dL", std::nullopt},
  };
  // The size is judged after conversion. 88 µmol/L of creatinine is about 88 × 0.0113 = 0.99 mg/dL
  // and possible, while 88 mg/dL is not; 0.3 mil/mm³ of eosinophils is 300 per mm³, while 0.3 per
  // mm³ is refused although 0 is accepted.
  for (const auto& c : casos)
    EXPECT_EQ(valor_possivel(reconhecer_grandeza(c.nome), c.valor, c.unidade), c.possivel)
        << c.nome << " " << c.valor << " " << c.unidade;
}

// Whether the limits of a reference can be the analyte's in a unit.
TEST(UnidadesDoLaboratorio, LimitesPossiveisNaUnidade) {
  const struct {
    const char* nome;
    // One limit is enough, as in {100}; with none there is nothing to judge and the answer is
    // empty. A zero limit fits any scale, so for {0, 0.2} per mm³ it is the upper limit that rules
    // the unit out.
    std::vector<double> limites;
    const char* unidade;
    std::optional<bool> possiveis;
  } casos[] = {
      {"Glicose", {3.9, 5.5}, "mg/dL", false},     {"Glicose", {3.9, 5.5}, "mmol/L", true},
      {"Glicose", {70, 99}, "mg/dL", true},        {"Glicose", {70, 99}, "mmol/L", false},
      {"Glicose", {100}, "mg/dL", true},           {"Leucócitos", {4, 11}, "/mm³", false},
      {"Leucócitos", {4000, 11000}, "/mm³", true}, {"Leucócitos", {4, 11}, "mil/mm³", true},
      {"Segmentados", {2, 7}, "/mm³", false},      {"Segmentados", {1600, 7000}, "/mm³", true},
      {"Basófilos", {0, 0.2}, "/mm³", false},      {"Basófilos", {0, 100}, "/mm³", true},
      {"Cálcio", {2.15, 2.55}, "mg/dL", false},    {"Cálcio", {2.15, 2.55}, "mmol/L", true},
      {"Vitamina D", {75, 250}, "ng/mL", false},   {"Vitamina D", {75, 250}, "nmol/L", true},
      {"Vitamina D", {30, 100}, "ng/mL", true},    {"Hemoglobina", {120, 160}, "g/dL", false},
      {"Hemoglobina", {120, 160}, "g/L", true},    {"Excesso de base", {-2, 2}, "mEq/L", std::nullopt},
      {"Glicose", {}, "mg/dL", std::nullopt},
  };
  // Limits of 3.9 and 5.5 mmol/L are about 70 and 99 mg/dL, so they fit. Read the other way, 70
  // and 99 mmol/L would be about 1261 and 1784 mg/dL, and that unit is refused.
  for (const auto& c : casos)
    EXPECT_EQ(limites_possiveis(reconhecer_grandeza(c.nome), c.limites, c.unidade), c.possiveis)
        << c.nome << " " << ::testing::PrintToString(c.limites) << " " << c.unidade;
}

// A stored value none of its analyte or count can have is compared with nothing.
TEST(UnidadesDoLaboratorio, ValorGuardadoComparavel) {
  EXPECT_FALSE(valor_de_sangue_comparavel("sangue_leucocitos", 6.5, "/mm³"));
  EXPECT_FALSE(valor_de_sangue_comparavel("sangue_leucocitos_totais", 6.5, "/mm³"));
  EXPECT_TRUE(valor_de_sangue_comparavel("sangue_leucocitos", 6400, "/mm³"));
  EXPECT_TRUE(valor_de_sangue_comparavel("sangue_plaquetas", 250, "mil/mm³"));
  EXPECT_FALSE(valor_de_sangue_comparavel("sangue_glicose", 5.4, "mg/dL"));
  EXPECT_TRUE(valor_de_sangue_comparavel("sangue_glicose", 5.4, "mmol/L"));
  // Only a value known to be impossible is held back. Where the size cannot be judged, as for zinc
  // or for a count with no unit, the value stays comparable.
  EXPECT_TRUE(valor_de_sangue_comparavel("sangue_zinco", 0.1, "µg/dL"));
  EXPECT_TRUE(valor_de_sangue_comparavel("sangue_leucocitos", 6.5, ""));
}


// However a laboratory writes a count's scale in its unit, it counts so many
// per mm³; a unit that counts nothing, or at no scale laboratories use, none.
TEST(UnidadesDoLaboratorio, EscalasDeContagem) {
  // The dot in "x1.000" separates thousands, and "10e3" is read as 10³, not as the 10000 it would
  // be in C. A power is needed before "/L", and 10 and 10² are refused although they are
  // well-formed numbers.
  const std::pair<const char*, std::optional<double>> casos[] = {
      {"/mm³", 1},           {"/mm3", 1},             {"/µL", 1},              {"cél/mm³", 1},
      {"células/µL", 1},     {"/mcL", 1},             {"x1000/mm³", 1e3},      {"x 1000/mm³", 1e3},
      {"x1.000/mm³", 1e3},   {"x 1000/µL", 1e3},      {"mil", 1e3},            {"mil/mm³", 1e3},
      {"x1000", 1e3},        {"x10^3 cél/µL", 1e3},   {"10³/µL", 1e3},         {"x10³/µL", 1e3},
      {"10^9/L", 1e3},       {"x10⁹/L", 1e3},         {"K/µL", 1e3},           {"10e3/uL", 1e3},
      {"x10^5/µL", 1e5},     {"x 10^6 cél/µL", 1e6},  {"milhões/mm³", 1e6},    {"10⁶/µL", 1e6},
      {"M/µL", 1e6},         {"x10^12/L", 1e6},       {"10¹²/L", 1e6},         {"%", std::nullopt},
      {"mg/dL", std::nullopt}, {"mL/min", std::nullopt}, {"/L", std::nullopt}, {"10/µL", std::nullopt},
      {"x10^2/µL", std::nullopt}, {"/campo", std::nullopt}, {"", std::nullopt}, {"mm", std::nullopt},
  };
  for (const auto& [unidade, fator] : casos) EXPECT_EQ(contagem_por_mm3(unidade), fator) << unidade;
  // Kept per mm³, or in millions where printed in millions.
  EXPECT_EQ(unidade_de_contagem("x10^5/µL")->unidade, "/mm³");
  EXPECT_EQ(unidade_de_contagem("x10^5/µL")->fator, 1e5);
  // The factor per mm³ and the unit kept are separate answers: this spelling is 10^6 per mm³ for
  // contagem_por_mm3, yet is kept in millions here, so 4.8 stays 4.8.
  EXPECT_EQ(unidade_de_contagem("x 10^6 cél/µL")->unidade, "milhões/mm³");
}

TEST(UnidadesDoLaboratorio, ConversaoEntreUnidades) {
  const struct {
    const char* chave;
    const char* de;
    const char* para;
    // Applied as value × fator + deslocamento. The default-built one is what equal units give,
    // even when spelled differently; an empty one means that no way between the two units is
    // known. Red cells go from /mm³ to millions by 1e-6, so 4500000 becomes 4.5.
    std::optional<ConversaoEntreUnidades> conversao;
  } casos[] = {
      {"sangue_vitamina_d", "nmol/L", "ng/mL", ConversaoEntreUnidades{0.4006, 0}},
      {"sangue_glicose", "mmol/L", "mg/dL", ConversaoEntreUnidades{18.016, 0}},
      {"sangue_glicose_120_min", "mmol/L", "mg/dL", ConversaoEntreUnidades{18.016, 0}},
      {"sangue_hba1c", "mmol/mol", "%", ConversaoEntreUnidades{0.09148, 2.152}},
      {"sangue_glicose", "mg / dL", "mg/dL", ConversaoEntreUnidades{}},
      {"sangue_plaquetas", "mil/mm³", "/mm³", ConversaoEntreUnidades{1000, 0}},
      {"sangue_plaquetas", "x10^5/µL", "/mm³", ConversaoEntreUnidades{1e5, 0}},
      {"sangue_hemacias", "/mm³", "milhões/mm³", ConversaoEntreUnidades{1e-6, 0}},
      {"sangue_ferritina", "pmol/L", "ng/mL", std::nullopt},
      {"sangue_zinco", "µmol/L", "µg/dL", std::nullopt},
  };
  for (const auto& c : casos) {
    const auto r = conversao_entre_unidades(c.chave, c.de, c.para);
    ASSERT_EQ(r.has_value(), c.conversao.has_value()) << c.chave << " " << c.de;
    if (!r) continue;
    EXPECT_NEAR(r->fator, c.conversao->fator, 1e-12) << c.chave << " " << c.de;
    EXPECT_NEAR(r->deslocamento, c.conversao->deslocamento, 1e-12) << c.chave << " " << c.de;
  }
  // Back and forth is the value itself.
  EXPECT_NEAR(*converter_valor_de_sangue("sangue_hba1c", *converter_valor_de_sangue("sangue_hba1c", 6.5, "%", "mmol/mol"),
                                         "mmol/mol", "%"),
              6.5, 1e-12);
}

// In which unit a reference printed with or without its unit is, beside a
// result kept in the catalogue's: each answer is the factor that takes its
// limits to the result's unit; several are several readings; none, none.
TEST(UnidadesDoLaboratorio, EmQueUnidadeEstaAReferencia) {
  const struct {
    const char* nome;
    std::vector<double> limites;
    // The unit printed with the reference. If its limits are not possible in it the answer is
    // empty: no other unit is tried in its place.
    std::optional<const char*> impressa;
    const char* do_resultado;
    // The unit the result was printed in before it was converted. It is one more candidate for a
    // reference without a unit, and is dropped where the limits do not fit: 70 to 99 in mmol/L of
    // glucose is impossible, so mg/dL remains.
    std::optional<const char*> impresso_em;
    // The order counts, since the factors are compared by position. For vitamin D at 30 to 100,
    // nmol/L would mean about 12 to 40 ng/mL, which is possible too, so both readings are
    // returned, the one in the value's printed unit first.
    std::vector<double> fatores;
  } casos[] = {
      // Printed: its own unit, where the limits fit it.
      {"Glicose", {3.9, 5.5}, "mmol/L", "mg/dL", std::nullopt, {18.016}},
      {"Glicose", {3.9, 5.5}, "mg/dL", "mg/dL", std::nullopt, {}},
      {"Ferritina", {15, 150}, "pmol/L", "ng/mL", std::nullopt, {}},
      // Not printed: where its limits are possible.
      {"Glicose", {70, 99}, std::nullopt, "mg/dL", "mmol/L", {1}},
      {"Glicose", {3.9, 5.5}, std::nullopt, "mg/dL", std::nullopt, {18.016}},
      {"Hemoglobina", {12, 16}, std::nullopt, "g/dL", "g/L", {1}},
      {"Creatinina", {0.6, 1.2}, std::nullopt, "mg/dL", "µmol/L", {1}},
      {"Creatinina", {53, 97}, std::nullopt, "mg/dL", std::nullopt, {0.0113}},
      {"Vitamina D", {75, 250}, std::nullopt, "ng/mL", std::nullopt, {0.4006}},
      {"Vitamina D", {30, 100}, std::nullopt, "ng/mL", std::nullopt, {1}},
      // Beside a value printed in another unit both fit: two readings.
      {"Vitamina D", {30, 100}, std::nullopt, "ng/mL", "nmol/L", {0.4006, 1}},
      {"T4 livre", {12, 22}, std::nullopt, "ng/dL", "pmol/L", {0.0777}},
      {"Vitamina B12", {200, 900}, std::nullopt, "pg/mL", std::nullopt, {1}},
      // A count at the scale its limits fit, or at the value's own.
      {"Leucócitos", {4, 11}, std::nullopt, "/mm³", std::nullopt, {1000}},
      {"Leucócitos", {4000, 11000}, std::nullopt, "/mm³", "mil/mm³", {1}},
      {"Plaquetas", {1.5, 4.5}, std::nullopt, "/mm³", "x10^5/µL", {1e5}},
      {"Neutrófilos", {40, 70}, std::nullopt, "%", std::nullopt, {1}},
      // What the catalogue does not know is in the result's own unit.
      {"Zinco", {70, 120}, std::nullopt, "µg/dL", std::nullopt, {1}},
      {"Glicose", {}, std::nullopt, "mg/dL", std::nullopt, {1}},
  };
  for (const auto& c : casos) {
    const auto impressa = c.impressa ? std::optional<std::string_view>(*c.impressa) : std::nullopt;
    const auto impresso_em = c.impresso_em ? std::optional<std::string_view>(*c.impresso_em) : std::nullopt;
    const auto r = unidades_da_referencia(reconhecer_grandeza(c.nome), c.limites, impressa, c.do_resultado, impresso_em);
    std::vector<double> fatores;
    // Only the factor is compared; the offset of each reading is not checked here.
    for (const auto& u : r) fatores.push_back(u.para_o_resultado.fator);
    // Must stop the test on a mismatch, as the loop below indexes both lists with the size of one.
    ASSERT_EQ(fatores.size(), c.fatores.size()) << c.nome << " " << ::testing::PrintToString(c.limites);
    for (std::size_t i = 0; i < fatores.size(); ++i)
      EXPECT_NEAR(fatores[i], c.fatores[i], 1e-12) << c.nome << " " << ::testing::PrintToString(c.limites);
  }
}

// A value printed with no unit is in the unit its reference is in.
TEST(UnidadesDoLaboratorio, EmQueUnidadeEstaOValor) {
  const GrandezaDeSangue glicose = reconhecer_grandeza("Glicose");
  // The printed unit comes first, then the reference's reading, then the catalogue's unit or /mm³
  // for a count. With two readings, one of them in mg/dL, glucose is taken in mg/dL; zinc has
  // nothing to fall back on and gets no unit.
  EXPECT_EQ(unidade_do_valor(glicose, "mmol/L", {}), "mmol/L");
  EXPECT_EQ(unidade_do_valor(glicose, std::nullopt, {}), "mg/dL");
  EXPECT_EQ(unidade_do_valor(glicose, std::nullopt, {{"mmol/l", false, {18.016, 0}}}), "mmol/l");
  EXPECT_EQ(unidade_do_valor(glicose, std::nullopt, {{"mmol/l", false, {18.016, 0}}, {"mg/dL", false, {}}}), "mg/dL");
  EXPECT_EQ(unidade_do_valor(reconhecer_grandeza("Plaquetas"), std::nullopt, {}), "/mm³");
  EXPECT_EQ(unidade_do_valor(reconhecer_grandeza("Zinco"), std::nullopt, {}), std::nullopt);
  // Turns a normalised key back into the form to show, "umol/l" into "µmol/L". Text it does not
  // recognise comes back as it was.
  EXPECT_EQ(forma_da_unidade("mmol/l"), "mmol/L");
  EXPECT_EQ(forma_da_unidade("umol/l"), "µmol/L");
  EXPECT_EQ(forma_da_unidade("mg/g de creatinina"), "mg/g de creatinina");
}

// A value whose number fits its reference in another unit than the one
// printed with it, where the printed one puts it outside, is no sure value.
TEST(UnidadesDoLaboratorio, ValorDesmentidoPelaReferencia) {
  const struct {
    const char* nome;
    double valor;
    const char* unidade;
    std::vector<double> limites;
    // True needs the number to lie within the limits in another unit and outside them as printed.
    // Iron at 15 µg/dL is about 2.7 µmol/L, below 9, while a plain 15 lies between 9 and 30. The
    // number must also be a possible size in that other unit, and zinc, which has no known
    // conversion, is never doubted.
    bool desmentido;
  } casos[] = {
      {"Ferro sérico", 15, "µg/dL", {9, 30}, true},       // 15 µmol/L, within, printed as µg/dL
      {"Ferro sérico", 83, "µg/dL", {9, 30}, false},      // 14,9 µmol/L as printed: within
      {"Insulina", 60, "pmol/L", {2.6, 24.9}, false},     // 10,4 µUI/mL as printed: within
      {"Cálcio", 9.4, "mg/dL", {2.15, 2.55}, false},      // no 9,4 mmol/L of calcium
      {"Glicose", 95, "mg/dL", {70, 99}, false},          // the reference fits the value's unit
      {"Ferro sérico", 15, "µg/dL", {500, 900}, false},   // far from any size of the limits
      {"Zinco", 15, "µg/dL", {9, 30}, false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(valor_desmentido_pela_referencia(reconhecer_grandeza(c.nome), c.valor, c.unidade, {c.limites}), c.desmentido)
        << c.nome << " " << c.valor << " " << c.unidade;
}

// A series compares its values in one unit: a count in any scale per mm³,
// red cells in millions once any is printed so, an analyte in the catalogue's.
TEST(UnidadesDoLaboratorio, ValoresDeUmaSerie) {
  // Results keep the order of the input. The three scales meet per mm³: 85 × 1000 = 85000, 260000
  // as it is, and 2.6 × 100000 = 260000.
  const auto plaquetas = valores_comparaveis("sangue_plaquetas", {{85, "mil"}, {260000, "/mm³"}, {2.6, "x10^5/µL"}});
  ASSERT_EQ(plaquetas.size(), 3u);
  EXPECT_DOUBLE_EQ(plaquetas[0].valor, 85000);
  EXPECT_DOUBLE_EQ(plaquetas[1].valor, 260000);
  EXPECT_DOUBLE_EQ(plaquetas[2].valor, 260000);
  for (const auto& v : plaquetas) EXPECT_EQ(v.unidade, "/mm³");
  // One value printed in millions decides for the whole series, so the first is divided by a
  // million, to 4.5, although it was printed per mm³.
  const auto hemacias = valores_comparaveis("sangue_hemacias", {{4500000, "/mm³"}, {4.8, "x 10^6 cél/µL"}});
  EXPECT_DOUBLE_EQ(hemacias[0].valor, 4.5);
  EXPECT_EQ(hemacias[0].unidade, "milhões/mm³");
  EXPECT_EQ(hemacias[1].unidade, "milhões/mm³");
  const auto glicose = valores_comparaveis("sangue_glicose", {{5.5, "mmol/L"}, {99, "mg/dL"}});
  EXPECT_DOUBLE_EQ(glicose[0].valor, 5.5 * 18.016);
  EXPECT_EQ(glicose[0].unidade, "mg/dL");
}

}  // namespace
}  // namespace quorlane
