/*
 * Checks how each kind of measurement, from scale, DEXA, tape, ultrasound and clinical form, is
 * turned into a Record. The builders derive the id from a prefix and the time of measurement, and
 * write one metric row per usable value plus the figures calculated from them. conferir_linhas
 * compares those rows by position, so a change of order fails as surely as a change of value.
 * Partial inputs then show which rows disappear when something they depend on is absent.
 */
#include "core/reports/measurement_records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/evaluations/clinical.hpp"

namespace quorlane {
namespace {

// The last field is deliberately not zero: ids stop at whole seconds, so this time ends up as
// 20250510T143000 in each of them.
const DataHora kQuando{{2025, 5, 10}, 14, 30, 0, 250000000};

struct Linha {
  std::string key, label, unit;
  double value;
};

// Keys, labels, units and values in stored order; values to 1e-9.
void conferir_linhas(const Record& r, const std::vector<Linha>& esperado, const char* caso) {
  // ASSERT leaves only this helper, not the calling test, and keeps the loop from indexing past
  // the end of a shorter list.
  ASSERT_EQ(r.metrics.size(), esperado.size()) << caso;
  for (std::size_t k = 0; k < esperado.size(); ++k) {
    const auto& m = r.metrics[k];
    EXPECT_EQ(m.key, esperado[k].key) << caso << " #" << k;
    EXPECT_EQ(m.label, esperado[k].label) << caso << " #" << k;
    EXPECT_EQ(m.unit, esperado[k].unit) << caso << " #" << k;
    EXPECT_NEAR(m.value, esperado[k].value, 1e-9) << caso << " " << m.key;
  }
}

std::vector<std::string> chaves(const Record& r) {
  std::vector<std::string> v;
  for (const auto& m : r.metrics) v.push_back(m.key);
  return v;
}

// With only weight and height among the body values, this gives just the weight and BMI rows.
// Tests add the fields whose effect they want to see.
Measurement pesagem_basica() {
  Measurement m;
  m.id = 7;
  m.slot = 2;
  m.measuredAt = {{2025, 3, 5}, 8, 15, 42, 0};
  m.ageYears = 40;
  m.heightCm = 165;
  m.weightKg = 70;
  return m;
}

// One leg's volume from its segment: muscle M kg, fat p % (cm³).
double volume_da_perna(double m, double p) {
  // Fat is p % of muscle plus fat together, so f = p·m / (100 − p), which needs p below 100. For 8
  // kg and 35 %, f = 280 / 65 ≈ 4.31 kg and the volume is about 12231 cm³.
  const double f = p * m / (100 - p);
  return (m / 1.06 + f / 0.9196) * 1000;
}

TEST(RegistrosDeMedidas, PesagemCompleta) {
  Measurement m = pesagem_basica();
  m.model = "BC-601";
  m.bodyFatPercent = 32;
  m.muscleKg = 45;
  m.bodyWaterPercent = 50;
  m.visceralFatRating = 5;
  m.boneKg = 2.4;
  m.armRightFatPercent = 33;
  m.armLeftFatPercent = 34;
  m.legRightFatPercent = 35;
  m.legLeftFatPercent = 36;
  m.trunkFatPercent = 30;
  m.legRightMuscleKg = 8;
  m.legLeftMuscleKg = 7.5;
  const Record r = bioimpedance_record(m);
  EXPECT_EQ(r.id, "bioimpedancia-20250305T081542");
  EXPECT_EQ(r.kind, RecordKind::bioimpedance);
  EXPECT_EQ(r.measuredAt, m.measuredAt);
  EXPECT_EQ(r.source, "Tanita BC-601, slot 2");
  EXPECT_FALSE(r.note || r.clinicalInput || r.legVolumeInput);
  EXPECT_TRUE(r.details.empty());
  ASSERT_TRUE(r.measurement);
  // The whole weighing travels inside the record. Comparing the JSON text covers every field that
  // gets written, without listing them here.
  EXPECT_EQ(escrever_compacto(para_json(*r.measurement)), escrever_compacto(para_json(m)));
  // Fat mass is 32 % of 70 kg = 22.4 kg, and leg fat is the mean of 35 and 36. Leg muscle has no
  // row of its own but feeds the volumes, while the arm percentages set above yield no row at all.
  const double direita = volume_da_perna(8, 35), esquerda = volume_da_perna(7.5, 36);
  conferir_linhas(r,
                  {{"peso", "Peso", "kg", 70},
                   {"imc", "IMC", "kg/m²", 70 / (1.65 * 1.65)},
                   {"gordura", "Gordura corporal", "%", 32},
                   {"gordura_kg", "Massa de gordura", "kg", 22.4},
                   {"musculo", "Massa muscular", "kg", 45},
                   {"agua", "Água corporal", "%", 50},
                   {"visceral", "Gordura visceral", "", 5},
                   {"osso", "Massa óssea", "kg", 2.4},
                   {"gordura_pernas", "Gordura das pernas", "%", 35.5},
                   {"gordura_tronco", "Gordura do tronco", "%", 30},
                   {"razao_pernas_tronco", "Razão pernas/tronco", "", 35.5 / 30},
                   {"volume_perna_dir", "Volume da perna direita", "cm³", direita},
                   {"volume_perna_esq", "Volume da perna esquerda", "cm³", esquerda},
                   {"volume_pernas", "Volume das pernas", "cm³", direita + esquerda}},
                  "completa");
}

TEST(RegistrosDeMedidas, PesagemIncompleta) {
  Measurement m = pesagem_basica();
  m.bmi = 24.5;  // the scale's own value wins
  m.legRightFatPercent = 35;
  m.trunkFatPercent = 30;
  Record r = bioimpedance_record(m);
  // The slot alone does not make a source; the model is missing here.
  EXPECT_FALSE(r.source);
  // With fat known for one leg only there is no mean for the legs, and so no legs/trunk ratio
  // either, although the trunk is present.
  EXPECT_EQ(chaves(r), (std::vector<std::string>{"peso", "imc", "gordura_tronco"}));
  // Compared exactly, because the value is taken over as it came. Calculated from 70 kg and 165 cm
  // it would be about 25.71.
  EXPECT_EQ(r.metrics[1].value, 24.5);

  // Without a usable height the BMI row is still there, at 0.
  m = pesagem_basica();
  m.heightCm = 0;
  r = bioimpedance_record(m);
  conferir_linhas(r, {{"peso", "Peso", "kg", 70}, {"imc", "IMC", "kg/m²", 0}}, "sem altura");
}

TEST(RegistrosDeMedidas, Dexa) {
  DexaInput e;
  e.bmi = 30;
  e.device = DexaDevice::geLunar;
  // Grams, in the order total, legs, arms, trunk, android, gynoid.
  e.fat = {30000, 12000, 4000, 11000, 2000, 5000};
  Record r = dexa_record(e, kQuando, "Laudo da Clínica X");
  EXPECT_EQ(r.id, "dexa-20250510T143000");
  EXPECT_EQ(r.kind, RecordKind::dexa);
  EXPECT_EQ(r.measuredAt, kQuando);
  EXPECT_EQ(r.source, "Laudo da Clínica X");
  // The first three indices divide grams by grams. D1 and D2 take the mass in kilograms before
  // dividing by BMI, so 12000 g gives 12 / 30 = 0.4. D3 and D4 divide a ratio of two masses by
  // BMI: 2000 / 5000 / 30 ≈ 0.0133.
  conferir_linhas(r,
                  {{"dexa_b1", "Pernas+braços / total", "", 16000.0 / 30000},
                   {"dexa_b2", "Pernas / total", "", 12000.0 / 30000},
                   {"dexa_b3", "Tronco / pernas", "", 11000.0 / 12000},
                   {"dexa_d1", "Gordura das pernas / IMC", "", 12.0 / 30},
                   {"dexa_d2", "Gordura ginoide / IMC", "", 5.0 / 30},
                   {"dexa_d3", "Pernas-tronco / IMC", "", 12000.0 / 11000 / 30},
                   {"dexa_d4", "Androide-ginoide / IMC", "", 2000.0 / 5000 / 30},
                   {"dexa_gordura_total", "Gordura total", "g", 30000},
                   {"dexa_gordura_pernas", "Gordura das pernas", "g", 12000},
                   {"dexa_gordura_tronco", "Gordura do tronco", "g", 11000}},
                  "lunar");

  // Without the trunk the indices that need it and its mass are missing.
  e.fat.trunkG.reset();
  r = dexa_record(e, kQuando, std::nullopt);
  EXPECT_FALSE(r.source);
  for (const char* chave : {"dexa_b3", "dexa_d3", "dexa_gordura_tronco"})
    EXPECT_EQ(std::ranges::count(chaves(r), chave), 0) << chave;

  // Calibrated: the masses stored are those the evaluation used.
  e = DexaInput{};
  // Starting from an empty input also drops the BMI, so no D index appears, and with only total
  // and legs B2 is the one ratio left. Calibration turns 30000 g into 31570.3 g and 12000 g into
  // 11587.2 g, which moves B2 from 0.4 to about 0.367.
  e.device = DexaDevice::hologicHorizonA;
  e.calibrateToLunar = true;
  e.fat.totalG = 30000;
  e.fat.legsG = 12000;
  r = dexa_record(e, kQuando, std::nullopt);
  conferir_linhas(
      r,
      {{"dexa_b2", "Pernas / total", "", (12000 * 1.026 - 724.8) / (30000 * 1.147 - 2839.7)},
       {"dexa_gordura_total", "Gordura total", "g", 30000 * 1.147 - 2839.7},
       {"dexa_gordura_pernas", "Gordura das pernas", "g", 12000 * 1.026 - 724.8}},
      "calibrada");
}

TapeMeasurements fita(std::optional<double> cintura, std::optional<double> quadril = {},
                      std::optional<double> altura = {}) {
  TapeMeasurements t;
  t.waistCm = cintura;
  t.hipsCm = quadril;
  t.heightCm = altura;
  return t;
}

TEST(RegistrosDeMedidas, Fita) {
  struct Caso {
    const char* caso;
    TapeMeasurements medidas;
    std::vector<Linha> linhas;
  };
  // A waist of zero keeps its own row but takes part in no ratio, even with hips and height given.
  // Height never gets a row; it only serves waist/height, 80 / 160 = 0.5. The values of "todas"
  // run height, neck, shoulders, chest, arm, waist, hips, thigh, calf, which is not the order of
  // the rows.
  const Caso casos[] = {
      {"só a cintura", fita(80), {{"fita_cintura", "Cintura", "cm", 80}}},
      {"cintura e quadril, sem altura",
       fita(80, 100),
       {{"fita_cintura", "Cintura", "cm", 80},
        {"fita_quadril", "Quadril", "cm", 100},
        {"cintura_quadril", "Cintura / quadril", "", 0.8}}},
      {"cintura zero",
       fita(0, 100, 160),
       {{"fita_cintura", "Cintura", "cm", 0}, {"fita_quadril", "Quadril", "cm", 100}}},
      {"todas",
       {160, 34, 40, 90, 28, 80, 100, 60, 38},
       {{"fita_cintura", "Cintura", "cm", 80},
        {"fita_quadril", "Quadril", "cm", 100},
        {"fita_coxa", "Coxa", "cm", 60},
        {"fita_panturrilha", "Panturrilha", "cm", 38},
        {"fita_braco", "Braço", "cm", 28},
        {"fita_torax", "Tórax", "cm", 90},
        {"fita_pescoco", "Pescoço", "cm", 34},
        {"fita_ombros", "Ombros", "cm", 40},
        {"cintura_quadril", "Cintura / quadril", "", 0.8},
        {"cintura_altura", "Cintura / altura", "", 0.5}}},
      {"nenhuma", {}, {}},
  };
  for (const auto& c : casos) {
    // The rows expected are the same for both sexes.
    for (Sex sexo : {Sex::female, Sex::male}) {
      const Record r = tape_record(c.medidas, sexo, kQuando);
      EXPECT_EQ(r.id, "fita-20250510T143000") << c.caso;
      EXPECT_EQ(r.kind, RecordKind::tape) << c.caso;
      EXPECT_FALSE(r.source || r.note || r.measurement || r.clinicalInput || r.legVolumeInput);
      conferir_linhas(r, c.linhas, c.caso);
    }
  }
}

TEST(RegistrosDeMedidas, Ultrassom) {
  // Right comes before left for shin, thigh and lateral leg. The shin mean is (11 + 13) / 2 = 12,
  // and the grade adds no row.
  UltrasoundInput e{11, 13, 20, 21, 15, 16, UltrasoundGrade::grade2};
  Record r = ultrasound_record(e, kQuando);
  EXPECT_EQ(r.id, "ultrassom-20250510T143000");
  EXPECT_EQ(r.kind, RecordKind::ultrasound);
  conferir_linhas(r,
                  {{"us_pretibial_dir", "Pré-tibial direita", "mm", 11},
                   {"us_pretibial_esq", "Pré-tibial esquerda", "mm", 13},
                   {"us_coxa_dir", "Coxa anterior direita", "mm", 20},
                   {"us_coxa_esq", "Coxa anterior esquerda", "mm", 21},
                   {"us_lateral_dir", "Face lateral direita", "mm", 15},
                   {"us_lateral_esq", "Face lateral esquerda", "mm", 16},
                   {"us_pretibial_media", "Pré-tibial, média dos lados", "mm", 12}},
                  "todos");
  EXPECT_TRUE(ultrasound_record({}, kQuando).metrics.empty());
  UltrasoundInput um_lado;
  // Unlike a waist of zero on the tape, a thickness of zero gives no row, and no mean is made
  // either.
  um_lado.pretibialRightMm = 0;
  um_lado.lateralLegLeftMm = 9;
  r = ultrasound_record(um_lado, kQuando);
  conferir_linhas(r, {{"us_lateral_esq", "Face lateral esquerda", "mm", 9}}, "um lado");
}

TEST(RegistrosDeMedidas, Ficha) {
  ClinicalInput f;
  Record r = clinical_record(f, kQuando);
  EXPECT_EQ(r.id, "ficha-20250510T143000");
  EXPECT_EQ(r.kind, RecordKind::clinical);
  // An empty form still gets its count of criteria, at 0, whereas an empty tape or ultrasound has
  // no rows. Stage and type appear once they are filled in.
  conferir_linhas(r, {{"criterios_clinicos", "Critérios clínicos presentes", "", 0}}, "vazia");
  ASSERT_TRUE(r.clinicalInput);

  f.quorlaneType = QuorlaneType::three;
  f.stage = Stage::two;
  f.findings.pain = true;
  f.findings.easyBruising = true;
  // A finding answered "no" is not counted, so pain and easy bruising make 2. The negative answer
  // on the next line shows up in the details instead, as the closing "Atenção" entry.
  f.findings.feetSpared = false;
  f.findings.stemmerNegative = false;  // an alert
  r = clinical_record(f, kQuando);
  conferir_linhas(r,
                  {{"criterios_clinicos", "Critérios clínicos presentes", "", 2},
                   {"estagio", "Estágio", "", 2},
                   {"tipo", "Tipo", "", 3}},
                  "preenchida");
  const auto linhas = clinical_findings_details(f, evaluate_clinical_criteria(f));
  // Equal sizes and a list that is not empty must hold before back() may be called on the details.
  ASSERT_EQ(r.details.size(), linhas.size());
  ASSERT_FALSE(linhas.empty());
  EXPECT_EQ(r.details.back().label, "Atenção");
  EXPECT_EQ(escrever_compacto(para_json(*r.clinicalInput)), escrever_compacto(para_json(f)));
}

}  // namespace
}  // namespace quorlane
