/*
 * Checks the arithmetic and the class limits behind a body-composition report. The Imc tests call
 * the BMI and ideal-weight functions directly; the Bioimpedancia tests build a Measurement with
 * pesagem, set the optional readings a case needs, and pass it to evaluate_bioimpedance, whose
 * result is split into blocks. A block that depends on a missing reading stays empty, so a case
 * sets the reading before it looks into the block. The last test turns the whole result into JSON
 * and fixes member names, order and nulls.
 */
#include "core/evaluations/bioimpedance.hpp"

#include <gtest/gtest.h>

#include "core/evaluations/bmi.hpp"

namespace quorlane {
namespace {

// Fills in identity, sex, age, height and weight; the other readings stay unset until a test adds
// them. The id, slot and date are not free to change: the JSON test at the end expects 7, 1 and
// 2024-03-05T08:30:00.
Measurement pesagem(Sex sexo, double idade, double altura, double peso) {
  Measurement m;
  m.id = 7;
  m.slot = 1;
  m.measuredAt = DataHora{{2024, 3, 5}, 8, 30, 0};
  m.sex = sexo;
  m.ageYears = idade;
  m.heightCm = altura;
  m.weightKg = peso;
  return m;
}

// A value on a limit belongs to the class above: 18.49 is underweight and 18.5 normal, 39.99 is
// obesityII and 40 obesityIII. Zero and negative values are not refused; they land in the lowest
// class.
TEST(Imc, ClassesComOLimiteNaClasseDeCima) {
  struct Caso {
    double imc;
    BmiCategory categoria;
  };
  const Caso casos[] = {{0, BmiCategory::underweight}, {18.49, BmiCategory::underweight},
                        {18.5, BmiCategory::normal},   {24.99, BmiCategory::normal},
                        {25, BmiCategory::overweight}, {30, BmiCategory::obesityI},
                        {35, BmiCategory::obesityII},  {39.99, BmiCategory::obesityII},
                        {40, BmiCategory::obesityIII}, {-1, BmiCategory::underweight}};
  for (const auto& c : casos) EXPECT_EQ(bmi_category(c.imc), c.categoria) << c.imc;
  EXPECT_EQ(weight_advice(18.49), WeightAdvice::gain);
  EXPECT_EQ(weight_advice(18.5), WeightAdvice::maintain);
  EXPECT_EQ(weight_advice(25), WeightAdvice::lose);
}

// Both formulas add a fixed weight per inch above 60 inches and keep the same slope below it. 150
// cm is 59.06 inches, so Devine for a woman gives 45.5 - 2.3 × 0.945 = 43.33; stopping at 60
// inches would return 45.5.
TEST(Imc, DevineERobinson) {
  EXPECT_NEAR(devine_kg(Sex::female, 150), 43.33, 0.005);
  EXPECT_NEAR(robinson_kg(Sex::female, 150), 47.39, 0.005);
  EXPECT_NEAR(devine_kg(Sex::male, 180), 74.99, 0.005);
  EXPECT_NEAR(robinson_kg(Sex::male, 180), 72.65, 0.005);
}

// Weight comes first, then height in centimetres. The reference is the weight at BMI 22: 22 ×
// 1.65² = 59.895 kg, and 70 - 59.895 leaves 10.105 to lose. The long decimals are compared as
// text, so rounding or a changed order of operations can break the match.
TEST(Imc, CalculadoraAvulsa) {
  auto r = calculate_bmi(70, 165, Sex::female);
  EXPECT_EQ(
      escrever_compacto(para_json(r)),
      R"({"bmi":25.71166207529844,"category":"overweight","target":{"referenceKg":59.894999999999996,)"
      R"("differenceKg":10.105000000000004,"advice":"lose"},"lemmensKg":59.894999999999996,)"
      R"("devineKg":56.90944881889763,"robinsonKg":57.433070866141726})");
  // No weight: only the height-based weights.
  EXPECT_EQ(escrever_compacto(para_json(calculate_bmi(0, 165, Sex::female))),
            R"({"bmi":null,"category":null,"target":null,"lemmensKg":59.894999999999996,)"
            R"("devineKg":56.90944881889763,"robinsonKg":57.433070866141726})");
  // Each figure needs the height, so a weight alone leaves them all null, where
  // evaluate_bioimpedance reports zeros for the same gap.
  EXPECT_EQ(
      escrever_compacto(para_json(calculate_bmi(70, 0, Sex::male))),
      R"({"bmi":null,"category":null,"target":null,"lemmensKg":null,"devineKg":null,"robinsonKg":null})");
  // The adult rule applies whatever the age: a low BMI asks to gain.
  r = calculate_bmi(45, 170, Sex::male);
  // 45 / 1.7² is 15.57, under 18.5.
  ASSERT_TRUE(r.target);
  EXPECT_EQ(r.target->advice, WeightAdvice::gain);
  EXPECT_EQ(r.category, BmiCategory::underweight);
}

TEST(Bioimpedancia, ExemploDe70KgE165Cm) {
  auto m = pesagem(Sex::female, 40, 165, 70);
  m.dailyEnergyKcal = 2000;
  const auto a = evaluate_bioimpedance(m);
  EXPECT_NEAR(a.bmi.value, 25.71, 0.005);
  EXPECT_TRUE(a.bmi.computed);
  EXPECT_EQ(a.bmi.category, BmiCategory::overweight);
  EXPECT_FALSE(a.minor);
  EXPECT_NEAR(a.weight.referenceKg, 59.9, 0.006);
  EXPECT_NEAR(a.weight.differenceKg, 10.1, 0.006);
  EXPECT_EQ(a.weight.advice, WeightAdvice::lose);
  ASSERT_TRUE(a.weight.energy);
  // To lose weight, the daily energy is cut by 555 kcal for half a kilo a week and by 1111 for
  // one: 2000 becomes 1445 and 889.
  EXPECT_DOUBLE_EQ(a.weight.energy->halfKgPerWeek, 1445);
  EXPECT_DOUBLE_EQ(a.weight.energy->oneKgPerWeek, 889);
  EXPECT_NEAR(a.weight.pounds, 154.32, 0.005);
  ASSERT_TRUE(a.fatIntake);
  EXPECT_DOUBLE_EQ(a.fatIntake->percentLow, 20);
  EXPECT_DOUBLE_EQ(a.fatIntake->percentHigh, 35);
  // The shares apply to the 2000 kcal: 20 and 35 % give 400 and 700. The saturated limit is 10 %,
  // 200 kcal, or 22.2 g at 9 kcal per gram; the target of 15.6 g corresponds to 7 %, 140 kcal.
  EXPECT_DOUBLE_EQ(a.fatIntake->kcalLow, 400);
  EXPECT_DOUBLE_EQ(a.fatIntake->kcalHigh, 700);
  EXPECT_DOUBLE_EQ(a.fatIntake->saturatedLimitKcal, 200);
  EXPECT_NEAR(a.fatIntake->saturatedLimitG, 22.2, 0.05);
  EXPECT_NEAR(a.fatIntake->saturatedTargetG, 15.6, 0.05);
}

// Two BMIs are in play. The scale's 24.9 is shown and classed as normal, while the advice uses
// 68.88 / 1.65² = 25.3, which is over 25. A normal class beside advice to lose is therefore a
// legal result.
TEST(Bioimpedancia, ImcDaBalancaDaAClasseEOConselhoVemDoRecalculado) {
  auto m = pesagem(Sex::female, 40, 165, 68.88);  // 25.3 recomputed
  m.bmi = 24.9;
  const auto a = evaluate_bioimpedance(m);
  EXPECT_DOUBLE_EQ(a.bmi.value, 24.9);
  EXPECT_FALSE(a.bmi.computed);
  EXPECT_EQ(a.bmi.category, BmiCategory::normal);
  EXPECT_EQ(a.weight.advice, WeightAdvice::lose);
}

// Without height the BMI shows as 0, which classes as underweight. The advice must not follow that
// class: it stays at maintain with a zero reference. Energy is empty for another reason, that no
// dailyEnergyKcal was set.
TEST(Bioimpedancia, SemImcESemAltura) {
  auto m = pesagem(Sex::female, 40, 0, 70);
  const auto a = evaluate_bioimpedance(m);
  EXPECT_EQ(a.bmi.value, 0);
  EXPECT_EQ(a.bmi.category, BmiCategory::underweight);
  EXPECT_TRUE(a.bmi.computed);
  EXPECT_EQ(a.weight.referenceKg, 0);
  EXPECT_EQ(a.weight.differenceKg, 0);
  EXPECT_EQ(a.weight.advice, WeightAdvice::maintain);
  EXPECT_FALSE(a.bodyFat.deurenbergPercent);
  EXPECT_EQ(a.weight.devineKg, 0);
  EXPECT_EQ(a.weight.robinsonKg, 0);
  EXPECT_FALSE(a.weight.energy);
}

TEST(Bioimpedancia, IdadeDeMenorEDeAdulto) {
  // 17: minor, no adult tables, Deurenberg still given, shares 25 to 35 %.
  auto m = pesagem(Sex::female, 17, 160, 60);
  m.bodyFatPercent = 30;
  // This reading makes fatIntake and weight.energy exist, and both are dereferenced below.
  m.dailyEnergyKcal = 2000;
  auto a = evaluate_bioimpedance(m);
  EXPECT_TRUE(a.minor);
  EXPECT_FALSE(a.bodyFat.referencePercent);
  EXPECT_FALSE(a.bodyFat.referenceMassKg);
  EXPECT_FALSE(a.bodyFat.category);
  EXPECT_EQ(a.weight.referenceKg, 0);
  EXPECT_EQ(a.weight.advice, WeightAdvice::maintain);
  EXPECT_TRUE(a.bodyFat.deurenbergPercent);
  EXPECT_DOUBLE_EQ(a.fatIntake->percentLow, 25);
  EXPECT_DOUBLE_EQ(a.fatIntake->percentHigh, 35);
  // The energy keeps the maintain direction when there is no advice.
  EXPECT_DOUBLE_EQ(a.weight.energy->halfKgPerWeek, 2000);

  // 18: adult tables, shares still 25 to 35 %.
  m.ageYears = 18;
  a = evaluate_bioimpedance(m);
  EXPECT_FALSE(a.minor);
  EXPECT_TRUE(a.bodyFat.category);
  EXPECT_DOUBLE_EQ(*a.bodyFat.referencePercent, 17.7);
  // The reference mass is a share of the actual weight: 60 × 17.7 % = 10.62 kg.
  EXPECT_DOUBLE_EQ(*a.bodyFat.referenceMassKg, 60 * 17.7 / 100);
  EXPECT_DOUBLE_EQ(a.fatIntake->percentLow, 25);
  // Fat shares go by exact age, and a limit age belongs to the younger range: 3 starts at 30 % but
  // 3.5 at 25 %, and 18 at 25 % but 18.5 at 20 %.
  m.ageYears = 18.5;
  EXPECT_DOUBLE_EQ(evaluate_bioimpedance(m).fatIntake->percentLow, 20);
  m.ageYears = 3;
  EXPECT_DOUBLE_EQ(evaluate_bioimpedance(m).fatIntake->percentLow, 30);
  EXPECT_DOUBLE_EQ(evaluate_bioimpedance(m).fatIntake->percentHigh, 40);
  m.ageYears = 3.5;
  EXPECT_DOUBLE_EQ(evaluate_bioimpedance(m).fatIntake->percentLow, 25);
}

// Each tested band includes its upper end and the next starts right after it, so fractional ages
// leave no gap: a man of 20 gets 8.5, of 20.5 or 25 gets 10.5, of 25.1 gets 12.7. No fat reading
// is set, because the reference does not need one.
TEST(Bioimpedancia, GorduraDeReferenciaPorFaixaDeIdade) {
  struct Caso {
    Sex sexo;
    double idade;
    double referencia;
  };
  const Caso casos[] = {{Sex::male, 20, 8.5},    {Sex::male, 20.5, 10.5}, {Sex::male, 25, 10.5},
                        {Sex::male, 25.1, 12.7}, {Sex::male, 50, 18.9},   {Sex::male, 50.1, 20.9},
                        {Sex::female, 18, 17.7}, {Sex::female, 33, 21.5}, {Sex::female, 45, 22.9},
                        {Sex::female, 80, 26.3}};
  for (const auto& c : casos) {
    const auto a = evaluate_bioimpedance(pesagem(c.sexo, c.idade, 170, 70));
    ASSERT_TRUE(a.bodyFat.referencePercent) << c.idade;
    EXPECT_DOUBLE_EQ(*a.bodyFat.referencePercent, c.referencia) << c.idade;
  }
}

// Unlike the BMI classes, a value on a limit stays in the lower class: for women 13 is still
// essential and 13.1 athlete. The bottom limit is the exception, since exactly 10 for women or 2
// for men already counts as essential.
TEST(Bioimpedancia, ClassesDeGorduraNosLimites) {
  struct Caso {
    Sex sexo;
    double gordura;
    FatCategory categoria;
  };
  const Caso casos[] = {
      {Sex::female, 9.9, FatCategory::belowEssential}, {Sex::female, 10, FatCategory::essential},
      {Sex::female, 13, FatCategory::essential},       {Sex::female, 13.1, FatCategory::athlete},
      {Sex::female, 20, FatCategory::athlete},         {Sex::female, 24, FatCategory::fitness},
      {Sex::female, 31, FatCategory::average},         {Sex::female, 31.1, FatCategory::obesity},
      {Sex::male, 1.9, FatCategory::belowEssential},   {Sex::male, 2, FatCategory::essential},
      {Sex::male, 5, FatCategory::essential},          {Sex::male, 5.1, FatCategory::athlete},
      {Sex::male, 17, FatCategory::fitness},           {Sex::male, 25, FatCategory::average},
      {Sex::male, 25.1, FatCategory::obesity},
  };
  for (const auto& c : casos) {
    auto m = pesagem(c.sexo, 30, 170, 70);
    m.bodyFatPercent = c.gordura;
    const auto a = evaluate_bioimpedance(m);
    ASSERT_TRUE(a.bodyFat.category) << c.gordura;
    EXPECT_EQ(*a.bodyFat.category, c.categoria) << c.gordura;
    EXPECT_DOUBLE_EQ(*a.bodyFat.massKg, 70 * c.gordura / 100);
  }
  // A negative percentage is kept as given but neither classed nor weighed.
  auto m = pesagem(Sex::female, 30, 170, 70);
  m.bodyFatPercent = -1;
  const auto a = evaluate_bioimpedance(m);
  EXPECT_EQ(a.bodyFat.percent, -1);
  EXPECT_FALSE(a.bodyFat.category);
  EXPECT_FALSE(a.bodyFat.massKg);
}

// The estimate is 1.2 × BMI + 0.23 × age - 5.4, less 10.8 for men: 36 + 9.2 - 5.4 = 39.8 for the
// woman, 29.0 for the man.
TEST(Bioimpedancia, Deurenberg) {
  // BMI 30 from the scale, age 40.
  auto m = pesagem(Sex::female, 40, 160, 76.8);
  m.bmi = 30;
  EXPECT_NEAR(*evaluate_bioimpedance(m).bodyFat.deurenbergPercent, 39.8, 1e-9);
  m.sex = Sex::male;
  EXPECT_NEAR(*evaluate_bioimpedance(m).bodyFat.deurenbergPercent, 29.0, 1e-9);
}

TEST(Bioimpedancia, AguaVisceralOssoEIdadeMetabolica) {
  struct Agua {
    Sex sexo;
    double valor;
    WaterStatus estado;
  };
  // The ends of the range count as within, so a tenth of a point beyond them changes the status.
  const Agua aguas[] = {
      {Sex::male, 50, WaterStatus::within},   {Sex::male, 49.9, WaterStatus::below},
      {Sex::male, 65, WaterStatus::within},   {Sex::male, 65.1, WaterStatus::above},
      {Sex::female, 45, WaterStatus::within}, {Sex::female, 44.9, WaterStatus::below},
      {Sex::female, 60.1, WaterStatus::above}};
  for (const auto& c : aguas) {
    auto m = pesagem(c.sexo, 30, 170, 70);
    m.bodyWaterPercent = c.valor;
    const auto a = evaluate_bioimpedance(m);
    ASSERT_TRUE(a.bodyWater);
    EXPECT_EQ(a.bodyWater->status, c.estado) << c.valor;
    EXPECT_EQ(a.bodyWater->low, c.sexo == Sex::male ? 50 : 45);
  }

  auto m = pesagem(Sex::female, 30, 170, 70);
  m.visceralFatRating = 12;
  EXPECT_FALSE(evaluate_bioimpedance(m).visceralFat->excess);
  EXPECT_EQ(evaluate_bioimpedance(m).visceralFat->healthyMax, 12);
  m.visceralFatRating = 13;
  EXPECT_TRUE(evaluate_bioimpedance(m).visceralFat->excess);

  struct Osso {
    Sex sexo;
    double peso;
    double referencia;
  };
  // The reference depends on sex and body weight, and a limit weight goes to the heavier band: a
  // man of 64.9 kg gets 2.65, of 65 gets 3.29. The bone reading of 2.5 set below makes the block
  // appear.
  const Osso ossos[] = {{Sex::male, 64.9, 2.65},   {Sex::male, 65, 3.29},  {Sex::male, 95, 3.69},
                        {Sex::female, 49.9, 1.95}, {Sex::female, 50, 2.4}, {Sex::female, 74.9, 2.4},
                        {Sex::female, 75, 2.95}};
  for (const auto& c : ossos) {
    auto p = pesagem(c.sexo, 30, 170, c.peso);
    p.boneKg = 2.5;
    EXPECT_DOUBLE_EQ(evaluate_bioimpedance(p).bone->reference, c.referencia) << c.peso;
  }

  m.metabolicAgeYears = 35;
  auto idade = evaluate_bioimpedance(m).metabolicAge;
  // Metabolic minus real age, 35 - 30 = 5. Equal ages, tested next, do not ask for improvement.
  EXPECT_EQ(idade->differenceYears, 5);
  EXPECT_TRUE(idade->shouldImprove);
  m.metabolicAgeYears = 30;
  EXPECT_FALSE(evaluate_bioimpedance(m).metabolicAge->shouldImprove);
  EXPECT_FALSE(evaluate_bioimpedance(pesagem(Sex::male, 30, 170, 70)).metabolicAge);
}

TEST(Bioimpedancia, SegmentosRazoesEVolumes) {
  auto m = pesagem(Sex::female, 40, 165, 70);
  m.legRightMuscleKg = 20;
  m.legRightFatPercent = 25;
  auto a = evaluate_bioimpedance(m);
  ASSERT_TRUE(a.volumes);
  // Fat mass is derived from the muscle mass, taking muscle as the rest of the limb: 20 × 25 /
  // (100 - 25) = 6.67 kg. With one leg measured, the legs total is that leg alone.
  EXPECT_NEAR(*a.volumes->legRight, 26117, 0.5);  // fat mass 6.67 kg
  EXPECT_DOUBLE_EQ(*a.volumes->legs, *a.volumes->legRight);
  EXPECT_FALSE(a.volumes->legLeft);
  EXPECT_FALSE(a.volumes->trunkToLegsVolume);

  // Fat 100 % or 0 % gives no volume; nothing at all gives no block.
  m.legRightFatPercent = 100;
  // At 100 % the divisor, 100 minus the percentage, is zero.
  EXPECT_FALSE(evaluate_bioimpedance(m).volumes);
  m.legRightFatPercent = 0;
  EXPECT_FALSE(evaluate_bioimpedance(m).volumes);

  // Segments without the whole-body fat: ratios still, fat.total empty.
  m = pesagem(Sex::female, 40, 165, 70);
  m.armLeftFatPercent = 30;
  m.armRightFatPercent = 32;
  m.legLeftFatPercent = 40;
  m.legRightFatPercent = 42;
  m.trunkFatPercent = 25;
  a = evaluate_bioimpedance(m);
  EXPECT_FALSE(a.segments.fat.total);
  EXPECT_DOUBLE_EQ(*a.segments.fat.armsMean, 31);
  EXPECT_DOUBLE_EQ(*a.segments.fat.legsMean, 41);
  ASSERT_TRUE(a.ratios);
  EXPECT_DOUBLE_EQ(a.ratios->legsToTrunk, 41.0 / 25);
  // The legs' mean of 41 is set against left arm, trunk and right arm, each counted once: (30 + 25
  // + 32) / 3 = 29. The arms are not averaged first.
  EXPECT_DOUBLE_EQ(a.ratios->legsToTrunkAndArms, 41.0 / ((30.0 + 25 + 32) / 3));
  EXPECT_DOUBLE_EQ(a.ratios->legsToArms, 41.0 / 31);
  // A zero trunk would be a divisor, and it empties the whole block, including legsToArms, which
  // does not use the trunk.
  m.trunkFatPercent = 0;
  EXPECT_FALSE(evaluate_bioimpedance(m).ratios);

  // Trunk against legs, references by BMI.
  m = pesagem(Sex::female, 40, 165, 70);  // BMI 25.7
  m.legLeftMuscleKg = m.legRightMuscleKg = 8;
  m.legLeftFatPercent = m.legRightFatPercent = 40;
  m.trunkMuscleKg = 24;
  m.trunkFatPercent = 25;
  a = evaluate_bioimpedance(m);
  ASSERT_TRUE(a.volumes->trunkToLegsVolume);
  EXPECT_DOUBLE_EQ(a.volumes->trunkToLegsVolume->value, *a.volumes->trunk / *a.volumes->legs);
  EXPECT_EQ(a.volumes->trunkToLegsVolume->reference, 1.57);
  // Trunk fat is 24 × 25 / 75 = 8 kg and each leg holds 8 × 40 / 60 = 5.33, so the ratio is 8 /
  // 10.67 = 0.75.
  EXPECT_DOUBLE_EQ(a.volumes->trunkToLegsFatMass->value, 8.0 / (2 * 8 * 40.0 / 60));
  EXPECT_EQ(a.volumes->trunkToLegsFatMass->reference, 1.61);
  const struct {
    double imc, volume, gordura;
  } referencias[] = {{17, 1.4, 1.04}, {22, 1.46, 1.3}, {27, 1.57, 1.61}, {31, 1.57, 1.63}};
  // Setting m.bmi replaces the 25.7 computed from weight and height, so the references follow the
  // scale's BMI. From 27 to 31 the volume reference stays at 1.57 and the fat-mass one moves from
  // 1.61 to 1.63.
  for (const auto& r : referencias) {
    m.bmi = r.imc;
    a = evaluate_bioimpedance(m);
    EXPECT_EQ(a.volumes->trunkToLegsVolume->reference, r.volume) << r.imc;
    EXPECT_EQ(a.volumes->trunkToLegsFatMass->reference, r.gordura) << r.imc;
  }
}

// The text is compared whole, so a missing reading must appear as null instead of being left out,
// and whole-valued doubles keep their .0, as in 40.0. A new or moved member breaks this test.
TEST(Bioimpedancia, RespostaComOsTrezeMembrosNaOrdem) {
  auto m = pesagem(Sex::female, 40, 165, 70);
  const std::string r = escrever_compacto(para_json(evaluate_bioimpedance(m)));
  EXPECT_EQ(
      r,
      R"({"measurement":{"id":7,"slot":1,"measuredAt":"2024-03-05T08:30:00","sex":"female",)"
      R"("ageYears":40.0,"heightCm":165.0,"weightKg":70.0,"bmi":null,"activityLevel":null,)"
      R"("bodyFatPercent":null,"armRightFatPercent":null,"armLeftFatPercent":null,)"
      R"("legRightFatPercent":null,"legLeftFatPercent":null,"trunkFatPercent":null,"muscleKg":null,)"
      R"("armRightMuscleKg":null,"armLeftMuscleKg":null,"legRightMuscleKg":null,"legLeftMuscleKg":null,)"
      R"("trunkMuscleKg":null,"boneKg":null,"visceralFatRating":null,"dailyEnergyKcal":null,)"
      R"("metabolicAgeYears":null,"bodyWaterPercent":null,"model":null},"minor":false,)"
      R"("bmi":{"value":25.71166207529844,"category":"overweight","computed":true},)"
      R"("weight":{"kg":70.0,"pounds":154.3235835294143,"referenceKg":59.894999999999996,)"
      R"("differenceKg":10.105000000000004,"advice":"lose","devineKg":56.90944881889763,)"
      R"("robinsonKg":57.433070866141726,"energy":null},)"
      R"("bodyFat":{"percent":null,"massKg":null,"category":null,"deurenbergPercent":34.65399449035813,)"
      R"("referencePercent":22.2,"referenceMassKg":15.54},"fatIntake":null,)"
      R"("segments":{"fat":{"armLeft":null,"armRight":null,"armsMean":null,"legLeft":null,)"
      R"("legRight":null,"legsMean":null,"trunk":null,"total":null},"muscle":{"armLeft":null,)"
      R"("armRight":null,"armsMean":null,"legLeft":null,"legRight":null,"legsMean":null,)"
      R"("trunk":null,"total":null}},"bone":null,"bodyWater":null,"visceralFat":null,)"
      R"("metabolicAge":null,"ratios":null,"volumes":null})");

  // Every block present: check the members of each in order.
  m.bodyFatPercent = 35;
  m.dailyEnergyKcal = 1800;
  m.boneKg = 2.4;
  m.bodyWaterPercent = 48;
  m.visceralFatRating = 5;
  m.metabolicAgeYears = 45;
  m.armLeftFatPercent = m.armRightFatPercent = 30;
  m.legLeftFatPercent = m.legRightFatPercent = 42;
  m.trunkFatPercent = 28;
  m.armLeftMuscleKg = m.armRightMuscleKg = 2;
  m.legLeftMuscleKg = m.legRightMuscleKg = 7;
  m.trunkMuscleKg = 22;
  const Json j = para_json(evaluate_bioimpedance(m));
  // Joins the keys in the order membros() gives them, each followed by a space, so one comparison
  // catches a missing, extra or moved member. The expected strings therefore end in a space.
  auto chaves = [](const Json& o) {
    std::string s;
    for (const auto& mb : o.membros()) s += mb.chave + " ";
    return s;
  };
  EXPECT_EQ(chaves(*j.membro("weight")->membro("energy")), "halfKgPerWeek oneKgPerWeek ");
  EXPECT_EQ(chaves(*j.membro("fatIntake")),
            "percentLow percentHigh kcalLow kcalHigh saturatedLimitKcal saturatedLimitG "
            "saturatedTargetG ");
  EXPECT_EQ(chaves(*j.membro("bone")), "value reference ");
  EXPECT_EQ(chaves(*j.membro("bodyWater")), "value low high status ");
  EXPECT_EQ(chaves(*j.membro("visceralFat")), "rating healthyMax excess ");
  EXPECT_EQ(chaves(*j.membro("metabolicAge")), "years differenceYears shouldImprove ");
  EXPECT_EQ(chaves(*j.membro("ratios")), "legsToTrunk legsToTrunkAndArms legsToArms ");
  EXPECT_EQ(chaves(*j.membro("volumes")),
            "legRight legLeft legs armRight armLeft trunk trunkToLegsVolume trunkToLegsFatMass ");
  EXPECT_EQ(chaves(*j.membro("volumes")->membro("trunkToLegsVolume")), "value reference ");
  EXPECT_EQ(escrever_compacto(*j.membro("bodyWater")),
            R"({"value":48.0,"low":45.0,"high":60.0,"status":"within"})");
  // 35 % is above the women's limit of 31 %.
  EXPECT_EQ(escrever_compacto(*j.membro("bodyFat")->membro("category")), R"("obesity")");
}

}  // namespace
}  // namespace quorlane
