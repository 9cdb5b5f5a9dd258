/*
 * Checks the list of stored values that a new blood report would replace, written as "before →
 * after" lines. One record is stored once, and each case compares a new record with it without
 * storing that record, so the cases do not affect each other.
 */
#include "core/imports/blood_replacements.hpp"

#include <gtest/gtest.h>

#include "core/imports/blood_records.hpp"

namespace quorlane {
namespace {

// The time is fixed, so the same day means the same collection.
DataHora coleta(unsigned dia) { return {{2025, 3, dia}, 8, 0, 0, 0}; }

BloodResult numero(std::string key, std::string label, double valor, std::string unidade) {
  return {std::move(key), std::move(label), valor, std::move(unidade), std::nullopt};
}

// value stays 0 and the unit empty; the text is what the lines must show, as in "Nitrito: Negativo
// → Positivo".
BloodResult texto(std::string label, std::string escrito) {
  BloodResult r{"", std::move(label), 0, "", std::nullopt};
  r.text = std::move(escrito);
  return r;
}

// A second report of a stored collection names the stored values it
// replaces, before and after; the same values again, new results, or
// another collection replace nothing.
TEST(ValoresSubstituidos, OQueUmLaudoDoMesmoDiaTroca) {
  History h;
  // Glucose is stored twice on purpose: one new value replaces both, and the line names both, "88
  // mg/dL e 92 mg/dL → 95 mg/dL".
  guardar_exame_de_sangue(h, blood_metrics({numero("hemoglobina", "Hemoglobina", 11.8, "g/dL"),
                                            numero("ferritina", "Ferritina", 22, "ng/mL"),
                                            numero("glicose", "Glicose", 88, "mg/dL"),
                                            numero("glicose", "Glicose", 92, "mg/dL"), texto("Nitrito", "Negativo")},
                                           coleta(5)));
  // Hemoglobin in g/L still replaces the one in g/dL, because a unit does not make it another
  // analyte here.
  const struct {
    const char* caso;
    std::vector<BloodResult> novo;
    unsigned dia;
    std::vector<std::string> linhas;
  } casos[] = {
      {"retificado", {numero("hemoglobina", "Hemoglobina", 12.1, "g/dL")}, 5, {"Hemoglobina: 11,8 g/dL → 12,1 g/dL"}},
      {"o mesmo laudo de novo",
       {numero("hemoglobina", "Hemoglobina", 11.8, "g/dL"), numero("ferritina", "Ferritina", 22, "ng/mL")},
       5,
       {}},
      {"outro exame do dia", {numero("tsh", "TSH", 2.1, "µUI/mL")}, 5, {}},
      {"outro dia", {numero("hemoglobina", "Hemoglobina", 12.1, "g/dL")}, 6, {}},
      {"dois valores de uma vez",
       {numero("ferritina", "Ferritina", 25, "ng/mL"), numero("glicose", "Glicose", 95, "mg/dL"),
        texto("Nitrito", "Positivo")},
       5,
       {"Ferritina: 22 ng/mL → 25 ng/mL", "Glicose: 88 mg/dL e 92 mg/dL → 95 mg/dL", "Nitrito: Negativo → Positivo"}},
      {"outra unidade", {numero("hemoglobina", "Hemoglobina", 118, "g/L")}, 5, {"Hemoglobina: 11,8 g/dL → 118 g/L"}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(valores_substituidos(h, blood_metrics(c.novo, coleta(c.dia))), c.linhas) << c.caso;
  // With nothing stored there is nothing to replace.
  EXPECT_TRUE(valores_substituidos(History{}, blood_metrics(casos[0].novo, coleta(5))).empty());
}

}  // namespace
}  // namespace quorlane
