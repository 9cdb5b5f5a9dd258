/*
 * Runs evaluate_dexa on hand-built fat masses and checks the indices it can compute, the warnings
 * it raises and the JSON answer. Two small helpers turn the result's enums into name lists, so a
 * comparison covers content and order at once. Later tests go below that entry point: the cutoff
 * rating, the comparison with the two group bands and the reader that turns JSON into a DexaInput.
 * The tests share no mutable state and can run in any order.
 */
#include "core/evaluations/dexa.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quorlane {
namespace {

// Keeps the order in which the evaluation raised the warnings, so comparing with a list also fails
// when two warnings swap places.
std::vector<std::string> avisos(const DexaEvaluation& a) {
  std::vector<std::string> s;
  for (auto w : a.warnings) s.emplace_back(nome_do_aviso(w));
  return s;
}

// Names the computed indices in result order. An index whose masses are missing has no entry, so a
// position in this list depends on the input.
std::vector<std::string> indices(const DexaEvaluation& a) {
  std::vector<std::string> s;
  for (const auto& r : a.indices) s.emplace_back(nome_do_indice(r.rule.index));
  return s;
}

// Shared input with round results: (10000 + 3000) / 25000 = 0.52 and 10000 / 25000 = 0.4. BMI,
// trunk, android and gynoid stay unset, so just two indices can be computed; changing a mass here
// shifts the expected values in several tests.
DexaInput pernas_bracos_total(DexaDevice aparelho) {
  DexaInput e;
  e.fat.legsG = 10000;
  e.fat.armsG = 3000;
  e.fat.totalG = 25000;
  e.device = aparelho;
  return e;
}

using V = std::vector<std::string>;

TEST(Dexa, ExemploDePernasBracosETotal) {
  const auto a = evaluate_dexa(pernas_bracos_total(DexaDevice::unknown));
  // A fatal check, because the lines below index into a.indices and would read past the end if an
  // index were missing.
  ASSERT_EQ(indices(a), (V{"b1LegsArmsToTotal", "b2LegsToTotal"}));
  const auto& b1 = a.indices[0];
  EXPECT_DOUBLE_EQ(b1.value, 0.52);
  EXPECT_TRUE(b1.suggestsQuorlane);
  EXPECT_EQ(b1.groups->zone, Zone::between);
  EXPECT_TRUE(b1.groups->closerToQuorlane);  // 0.036 against 0.058
  const auto& b2 = a.indices[1];
  EXPECT_DOUBLE_EQ(b2.value, 0.4);
  EXPECT_TRUE(b2.suggestsQuorlane);
  EXPECT_EQ(b2.groups->zone, Zone::between);
  EXPECT_FALSE(b2.groups->closerToQuorlane);  // 0.051 against 0.046
  EXPECT_EQ(avisos(a), V{"deviceUnknown"});
  EXPECT_FALSE(a.calibrationApplied);
}

// One warning at most comes from the scanner. The Horizon A, the one model with a conversion, gets
// calibrationAvailable while the conversion is not requested; the other non-Lunar scanners get
// deviceNotLunar.
TEST(Dexa, AvisoDoAparelho) {
  const struct {
    DexaDevice aparelho;
    V esperado;
  } casos[] = {
      {DexaDevice::unknown, {"deviceUnknown"}},
      {DexaDevice::geLunar, {}},
      {DexaDevice::hologicOther, {"deviceNotLunar"}},
      {DexaDevice::other, {"deviceNotLunar"}},
      {DexaDevice::hologicHorizonA, {"calibrationAvailable"}},
  };
  for (const auto& c : casos) {
    const auto a = evaluate_dexa(pernas_bracos_total(c.aparelho));
    EXPECT_EQ(avisos(a), c.esperado) << static_cast<int>(c.aparelho);
    // Without conversion the typed values are used as they are.
    EXPECT_DOUBLE_EQ(a.indices.at(0).value, 0.52);
  }
}

// A BMI alone yields no index, and without an index even an unknown scanner raises no warning.
// calibrationApplied still reports true for the Horizon A with the flag set, although there was no
// mass to convert.
TEST(Dexa, SemMassasNadaACalcular) {
  for (bool calibrar : {false, true})
    for (auto aparelho : {DexaDevice::unknown, DexaDevice::hologicHorizonA, DexaDevice::geLunar}) {
      DexaInput e;
      e.bmi = 25;
      e.device = aparelho;
      e.calibrateToLunar = calibrar;
      const auto a = evaluate_dexa(e);
      EXPECT_TRUE(a.indices.empty());
      EXPECT_TRUE(a.warnings.empty());
      EXPECT_EQ(a.calibrationApplied, calibrar && aparelho == DexaDevice::hologicHorizonA);
      // Masses that were not given appear as null rather than being left out, so the answer has
      // the same keys in each of the six combinations.
      EXPECT_EQ(
          escrever_compacto(para_json(a)),
          std::string(R"({"indices":[],"warnings":[],"valuesUsed":{"totalG":null,"legsG":null,)"
                      R"("armsG":null,"trunkG":null,"androidG":null,"gynoidG":null},)"
                      R"("calibrationApplied":)") +
              (a.calibrationApplied ? "true}" : "false}"));
    }
}

// Each mass has its own slope and offset. Legs become 10000 × 1.026 − 724.8 = 9535.2 and the total
// 25000 × 1.147 − 2839.7 = 25835.3, so the second ratio moves from 0.4 to about 0.369.
TEST(Dexa, ConversaoDoHologicHorizonA) {
  DexaInput e = pernas_bracos_total(DexaDevice::hologicHorizonA);
  e.calibrateToLunar = true;
  e.fat.armsG = 50;  // 50 × 0.945 − 68 < 0: no longer given
  e.fat.trunkG = 8000;
  const auto a = evaluate_dexa(e);
  EXPECT_TRUE(a.calibrationApplied);
  // The converted arms come to 47.25 − 68 = −20.75 and are dropped from valuesUsed. That also
  // removes the index that needs the arms from the list checked below.
  EXPECT_FALSE(a.valuesUsed.armsG);
  EXPECT_DOUBLE_EQ(*a.valuesUsed.legsG, 10000 * 1.026 - 724.8);
  EXPECT_DOUBLE_EQ(*a.valuesUsed.totalG, 25000 * 1.147 - 2839.7);
  EXPECT_DOUBLE_EQ(*a.valuesUsed.trunkG, 8000 * 1.234 - 1044.9);
  EXPECT_FALSE(a.valuesUsed.androidG);
  EXPECT_EQ(indices(a), (V{"b2LegsToTotal", "b3TrunkToLegs"}));
  EXPECT_DOUBLE_EQ(a.indices[0].value, (10000 * 1.026 - 724.8) / (25000 * 1.147 - 2839.7));
  EXPECT_EQ(avisos(a), V{"calibrationApplied"});

  // Conversion only for the Horizon A; other Hologic scanners keep their values.
  e.device = DexaDevice::hologicOther;
  // calibrateToLunar is still true in this input; the scanner alone prevents the conversion. The
  // 50 g for the arms therefore survive, where the Horizon A formula had made them negative.
  const auto b = evaluate_dexa(e);
  EXPECT_FALSE(b.calibrationApplied);
  EXPECT_EQ(*b.valuesUsed.armsG, 50);
  EXPECT_EQ(avisos(b), V{"deviceNotLunar"});
}

// Contrast with the converted case: a typed negative mass stays visible in valuesUsed, yet the
// index that needs it is skipped. The remaining ratio of legs to total is unaffected.
TEST(Dexa, MassaNaoPositivaSemConversaoFicaDadaMasNaoConta) {
  DexaInput e = pernas_bracos_total(DexaDevice::geLunar);
  e.fat.armsG = -5;
  const auto a = evaluate_dexa(e);
  EXPECT_EQ(*a.valuesUsed.armsG, -5);
  EXPECT_EQ(indices(a), V{"b2LegsToTotal"});
}

// Both ends of the conversion's range, 15 and 37, are inside it. The two BMI checks are
// independent: 15 is within the conversion range but under 18.5, so it gets one warning, while
// 14.9 gets both.
TEST(Dexa, ImcNaFaixaDaConversao) {
  const struct {
    double imc;
    bool fora;
  } casos[] = {{15, false}, {37, false}, {14.9, true}, {37.1, true}, {25, false}};
  for (const auto& c : casos) {
    DexaInput e = pernas_bracos_total(DexaDevice::hologicHorizonA);
    e.calibrateToLunar = true;
    e.bmi = c.imc;
    const auto a = evaluate_dexa(e);
    // Expected order: the conversion notice, then its range warning, then the study's warning. The
    // pushes below must follow that order because the lists are compared element by element.
    V esperado{"calibrationApplied"};
    if (c.fora) esperado.push_back("calibrationOutsideBmiRange");
    // d1 is computed (legs and BMI), so the 2015 study's range applies as well.
    if (c.imc < 18.5) esperado.push_back("zerezerBmiBelow18_5");
    EXPECT_EQ(avisos(a), esperado) << c.imc;
  }
}

// Borders of the study's BMI warnings: 18.5 is still accepted and 18.4 is not, while 40 already
// warns. The ratio warning starts at exactly 30 and also needs the android mass, so 40 without it
// gives one warning and 40 with it gives two.
TEST(Dexa, AvisosDoImcDoEstudoDe2015) {
  const struct {
    double imc;
    bool com_d4;
    V esperado;
  } casos[] = {
      {40, true, {"zerezerBmiAtLeast40", "zerezerRatiosNotSignificantInObesity"}},
      {40, false, {"zerezerBmiAtLeast40"}},
      {18.5, false, {}},
      {18.4, false, {"zerezerBmiBelow18_5"}},
      {30, true, {"zerezerRatiosNotSignificantInObesity"}},
      {29.9, true, {}},
  };
  for (const auto& c : casos) {
    DexaInput e;
    e.device = DexaDevice::geLunar;
    e.bmi = c.imc;
    // The gynoid mass with the BMI makes one index computable; with no index at all the BMI
    // warnings would have nothing to refer to.
    e.fat.gynoidG = 4000;  // d2
    if (c.com_d4) e.fat.androidG = 2000;
    const auto a = evaluate_dexa(e);
    EXPECT_EQ(avisos(a), c.esperado) << c.imc << " " << c.com_d4;
  }
}

TEST(Dexa, OrdemDosAvisos) {
  // Scanner, then BMI, then consistency.
  DexaInput e;
  e.bmi = 42;
  // Positional order is total, legs, arms, trunk, android, gynoid. The regions add up to 9000 +
  // 3000 + 5000 = 17000 against a total of 10000, and android 6000 exceeds trunk 5000, so both
  // consistency warnings fire.
  e.fat = {10000, 9000, 3000, 5000, 6000, 4000};
  const auto a = evaluate_dexa(e);
  EXPECT_EQ(avisos(a),
            (V{"deviceUnknown", "zerezerBmiAtLeast40", "zerezerRatiosNotSignificantInObesity",
               "regionalExceedsTotal", "androidExceedsTrunk"}));
  // With all six masses and the BMI present, the full set of indices is computed; inconsistent
  // masses add warnings but do not suppress results.
  EXPECT_EQ(a.indices.size(), 7u);
}

// The tolerance is 2 % and its border is accepted: 5000 + 2000 + 3200 = 10200 passes for a total
// of 10000, and 10201 does not. The lower check needs the trunk: 3000 + 1000 + 1999 = 5999 falls
// under 6000 and warns, but 1500 without a trunk stays quiet. For the gynoid region the limit is
// (1000 + 1000) × 1.02 = 2040, so 2041 warns.
TEST(Dexa, AvisosDeConsistencia) {
  const struct {
    const char* caso;
    FatMasses m;
    V esperado;
  } casos[] = {
      {"soma exatamente 1,02 do total", {10000, 5000, 2000, 3200, {}, {}}, {}},
      {"soma acima de 1,02 do total", {10000, 5000, 2000, 3201, {}, {}}, {"regionalExceedsTotal"}},
      {"com tronco, abaixo de 0,6 do total",
       {10000, 3000, 1000, 1999, {}, {}},
       {"segmentsBelowTotal"}},
      {"sem tronco, bem abaixo: nada", {10000, 1000, 500, {}, {}, {}}, {}},
      {"androide acima do tronco", {{}, {}, {}, 1000, 1021, {}}, {"androidExceedsTrunk"}},
      {"androide em 1,02 do tronco", {{}, {}, {}, 1000, 1020, {}}, {}},
      {"ginoide acima de pernas e tronco",
       {{}, 1000, {}, 1000, {}, 2041},
       {"gynoidExceedsTrunkAndLegs"}},
  };
  for (const auto& c : casos) {
    DexaInput e;
    e.device = DexaDevice::geLunar;
    e.fat = c.m;
    EXPECT_EQ(avisos(evaluate_dexa(e)), c.esperado) << c.caso;
  }
  // Android and trunk alone: no index, no scanner warning, yet the consistency check.
  DexaInput e;
  e.fat.trunkG = 1000;
  e.fat.androidG = 1500;
  const auto a = evaluate_dexa(e);
  EXPECT_TRUE(a.indices.empty());
  EXPECT_EQ(avisos(a), V{"androidExceedsTrunk"});
}

// Walks the whole rule table, so a new rule is covered without changing the test. A value equal to
// the cutoff counts as suggestive whichever way the rule points.
TEST(Dexa, CorteSugereNaIgualdade) {
  for (const auto& regra : DEXA_RULES) {
    EXPECT_TRUE(rate_dexa_index(regra.index, regra.cutoff).suggestsQuorlane)
        << nome_do_indice(regra.index);
    // One percent of the cutoff keeps the step in proportion to the index. For the cutoff 0.2301
    // with direction atLeast the value tried is 0.227799, just below; for the opposite direction
    // the step is added instead.
    const double passo = regra.cutoff * 0.01;
    const double do_outro_lado =
        regra.direction == CutoffDirection::atLeast ? regra.cutoff - passo : regra.cutoff + passo;
    EXPECT_FALSE(rate_dexa_index(regra.index, do_outro_lado).suggestsQuorlane);
  }
}

// Positions in DEXA_GROUPS are fixed here: 2, 3, 5 and 6 must stay the entries named in the case
// texts, so reordering that table breaks these rows.
TEST(Dexa, ComparacaoComOsGrupos) {
  // Both bands have the midpoint 2, which leaves no natural lower band to decide which side a
  // value lies beyond.
  const GroupReference medias_iguais{{1, 3}, {1.5, 2.5}, "x"};
  // Bands shrunk to single points at 1 and 3, so the value 2 is exactly 1 away from each and tests
  // the tie.
  const GroupReference empate{{1, 1}, {3, 3}, "x"};
  const struct {
    const char* caso;
    double v;
    GroupReference g;
    Zone zona;
    bool mais_perto;
  } casos[] = {
      {"d3 0,03 nas duas faixas", 0.03, DEXA_GROUPS[5], Zone::atQuorlane, true},
      {"b3 2,0 além dos controles", 2.0, DEXA_GROUPS[2], Zone::beyondControl, false},
      {"b3 0,5 além do quorlane", 0.5, DEXA_GROUPS[2], Zone::beyondQuorlane, true},
      {"b3 no controle", 1.502, DEXA_GROUPS[2], Zone::atControl, false},
      {"d1 no limite da faixa", 0.53, DEXA_GROUPS[3], Zone::atQuorlane, true},
      {"d1 no limite do controle", 0.45, DEXA_GROUPS[3], Zone::atControl, false},
      {"d4 entre", 0.0142, DEXA_GROUPS[6], Zone::between, true},
      // Equal midpoints: the quorlane band counts as below the control band.
      {"médias iguais, acima", 4, medias_iguais, Zone::beyondControl, true},
      {"médias iguais, abaixo", 0.5, medias_iguais, Zone::beyondQuorlane, true},
      {"empate conta como quorlane", 2, empate, Zone::between, true},
  };
  // Where the bands overlap, as for 0.03, the quorlane band wins. Band limits belong to the band:
  // 0.53 and 0.45 are reported as inside, not between.
  for (const auto& c : casos) {
    const auto g = compare_with_groups(c.v, c.g);
    EXPECT_EQ(nome_da_zona(g.zone), nome_da_zona(c.zona)) << c.caso;
    EXPECT_EQ(g.closerToQuorlane, c.mais_perto) << c.caso;
  }
}

// Masses are typed in grams but this index uses kilograms: 6000 g is 6 kg, and 6 / 25 = 0.24. That
// passes the cutoff 0.2301 and equals the low end of the first band, hence atQuorlane.
TEST(Dexa, RespostaCompleta) {
  DexaInput e;
  e.device = DexaDevice::geLunar;
  e.bmi = 25;
  e.fat.gynoidG = 6000;
  // The middle piece uses the raw string delimiter j because its text contains a closing
  // parenthesis followed by a quote, which would end a plain raw string early.
  EXPECT_EQ(
      escrever_compacto(para_json(evaluate_dexa(e))),
      R"({"indices":[{"rule":{"id":"d2GynoidPerBmi","study":"zerezer2015","cutoff":0.2301,)"
      R"("direction":"atLeast","sensitivity":0.67,"specificity":0.78,"auc":0.77},"value":0.24,)"
      R"("suggestsQuorlane":true,"groups":{"reference":{"quorlane":{"low":0.24,"high":0.26},)"
      R"j("control":{"low":0.19,"high":0.22},"source":"Zerezer 2015, Tab. 1, faixa por IMC (49 × 78)"},)j"
      R"("zone":"atQuorlane","closerToQuorlane":true}}],"warnings":[],"valuesUsed":{"totalG":null,)"
      R"("legsG":null,"armsG":null,"trunkG":null,"androidG":null,"gynoidG":6000.0},)"
      R"("calibrationApplied":false})");
}

TEST(Dexa, LeituraDaEntrada) {
  // The texts passed in must be valid JSON, since the parse result is dereferenced unchecked.
  // error() is evaluated just on failure, because gtest places the streamed part in the failing
  // branch; the default input then lets the test go on.
  const auto ok = [](const char* texto) {
    auto r = ler_dexa_input(*ler_json(texto, {.posicoes = false}));
    EXPECT_TRUE(r) << texto << ": " << r.error();
    return r.value_or(DexaInput{});
  };
  // The unknown members "extra" and "nota" are ignored, both inside the masses and at the top
  // level.
  auto e = ok(
      R"({"bmi":24,"fat":{"legsG":9000,"extra":1},"device":"hologicHorizonA","calibrateToLunar":true,"nota":"x"})");
  EXPECT_EQ(*e.bmi, 24);
  EXPECT_EQ(*e.fat.legsG, 9000);
  EXPECT_EQ(e.device, DexaDevice::hologicHorizonA);
  EXPECT_TRUE(e.calibrateToLunar);
  // null selects each member's default.
  e = ok(R"({"bmi":null,"fat":null,"device":null,"calibrateToLunar":null})");
  EXPECT_FALSE(e.bmi);
  EXPECT_EQ(e.device, DexaDevice::unknown);
  EXPECT_FALSE(e.calibrateToLunar);
  // An array fills the members by position: BMI, masses, scanner. The fourth may be left off, and
  // the masses accept the same positional form, with gynoid as the sixth.
  e = ok(R"([30,[1,2,3,4,5,6],"geLunar"])");
  EXPECT_EQ(*e.fat.gynoidG, 6);
  EXPECT_EQ(e.device, DexaDevice::geLunar);

  // The exact texts are part of the contract. Unlike an unknown member, a repeated one is an
  // error, at the top level and inside the masses; numbers are not accepted as booleans, nor
  // strings as numbers.
  const struct {
    const char* texto;
    const char* erro;
  } falhas[] = {
      {R"("x")", R"(invalid type: string "x", expected struct DexaInput)"},
      {R"({"fat":5})", "invalid type: integer `5`, expected struct FatMasses"},
      {R"({"fat":{"totalG":"1"}})", R"(invalid type: string "1", expected f64)"},
      {R"({"bmi":true})", "invalid type: boolean `true`, expected f64"},
      {R"({"calibrateToLunar":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"device":"lunar"})",
       "unknown variant `lunar`, expected one of `unknown`, `geLunar`, `hologicHorizonA`, "
       "`hologicOther`, `other`"},
      {R"({"bmi":20,"bmi":21})", "duplicate field `bmi`"},
      {R"({"fat":{"legsG":1,"legsG":2}})", "duplicate field `legsG`"},
  };
  for (const auto& f : falhas) {
    auto r = ler_dexa_input(*ler_json(f.texto, {.posicoes = false}));
    // Must be fatal: the next line asks for the error, which exists just when reading failed.
    ASSERT_FALSE(r) << f.texto;
    EXPECT_EQ(r.error(), f.erro);
  }
}

}  // namespace
}  // namespace quorlane
