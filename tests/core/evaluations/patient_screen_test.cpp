/*
 * Checks the screen built for one weighing: dials, changes since an earlier weighing, body
 * regions, radar and the JSON made from them. A Measurement goes through evaluate_bioimpedance,
 * and build_patient_screen turns the result, plus an optional earlier Record, into a
 * PatientScreen; tela_da_pesagem starts from a History instead. The helpers at the top fill in
 * just the basic fields, and each test adds the optional readings it needs. Functions for notes,
 * positions and side comparisons are also called directly with edge values, and the last test
 * compares a whole screen as text.
 */
#include "core/evaluations/patient_screen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorlane {
namespace {

// Body fat, water, visceral rating and the segment values stay unset, so a screen built from this
// alone has just the peso and imc dials. Height is in centimetres and weight in kilograms.
Measurement pesagem(Sex sexo, double idade, double altura, double peso,
                    DataHora quando = DataHora{{2024, 5, 10}, 9, 0, 0}) {
  Measurement m;
  m.id = 1;
  m.slot = 1;
  m.measuredAt = quando;
  m.sex = sexo;
  m.ageYears = idade;
  m.heightCm = altura;
  m.weightKg = peso;
  return m;
}

// Leaves measurement and metrics empty. A test fills one or both to decide where the earlier
// values come from.
Record registro(RecordKind tipo, DataHora quando, std::string id = "r") {
  Record r;
  r.id = std::move(id);
  r.kind = tipo;
  r.measuredAt = quando;
  return r;
}

// A copy, so that a screen built in the call may go.
std::optional<Dial> achar(const PatientScreen& t, std::string_view key) {
  // An absent dial gives an empty optional, so tests that dereference the result directly rely on
  // the dial being there.
  for (const auto& d : t.dials)
    if (d.key == key) return d;
  return std::nullopt;
}

// A null antes means no earlier weighing, which leaves the previous values of the screen empty.
PatientScreen tela(const Measurement& m, const Record* antes = nullptr) {
  return build_patient_screen(evaluate_bioimpedance(m), antes);
}

TEST(TelaDoPaciente, MenorDeIdadeSemReferenciaNemFaixa) {
  auto m = pesagem(Sex::female, 17, 160, 50);
  m.bodyFatPercent = 30;
  const auto t = tela(m);
  ASSERT_EQ(t.dials.size(), 2u);  // no gordura dial for a minor
  // With no reference weight, the range is scaled from the weight itself. For the 15 kg child at
  // the end, 0.6 × 15 = 9 would fall under the floor, so the minimum is 10.
  const Dial& peso = t.dials[0];
  EXPECT_EQ(peso.key, "peso");
  EXPECT_EQ(peso.min, 30);  // 0.6 × 50
  EXPECT_EQ(peso.max, 80);  // 1.6 × 50
  EXPECT_FALSE(peso.reference);
  EXPECT_EQ(peso.status, "unknown");
  EXPECT_EQ(peso.note,
            "sem peso de referência: em menor de 18 anos ele vem da curva de crescimento");
  // The limits of 18.5 and 25 that adults get are left out here. With nothing to compare against,
  // the status is unknown and the note says why.
  const Dial& imc = t.dials[1];
  EXPECT_FALSE(imc.healthyLow);
  EXPECT_FALSE(imc.healthyHigh);
  EXPECT_EQ(imc.status, "unknown");
  EXPECT_EQ(imc.note, "em menor de 18 anos, o IMC se lê por curva de crescimento");
  // A light minor: the range floor of 10 kg.
  EXPECT_EQ(tela(pesagem(Sex::female, 8, 120, 15)).dials[0].min, 10);
}

TEST(TelaDoPaciente, AdultoDe160CmTemReferencia) {
  const auto t = tela(pesagem(Sex::female, 40, 160, 70));
  const Dial& peso = t.dials[0];
  // 56.32 equals 22 × 1.60². Once there is a reference, the range scales from it and no longer
  // from the weight, and the note shows it rounded to 56.
  EXPECT_NEAR(*peso.reference, 56.32, 1e-9);
  EXPECT_NEAR(peso.min, 0.7 * 56.32, 1e-9);
  EXPECT_NEAR(peso.max, 1.8 * 56.32, 1e-9);
  EXPECT_EQ(peso.note, "referência de 56 kg para a sua altura");
  // A reference is not a healthy limit: 70 kg against 56 kg still leaves the status unknown.
  EXPECT_EQ(peso.status, "unknown");
  // The range is 1.8 − 0.7 = 1.1 references wide, so the position is (70 − 39.424) / 61.952, about
  // 0.494.
  EXPECT_NEAR(peso.position, (70 - 0.7 * 56.32) / (1.1 * 56.32), 1e-12);
  const Dial& imc = t.dials[1];
  EXPECT_EQ(imc.label, "IMC");
  EXPECT_EQ(imc.unit, "kg/m²");
  EXPECT_EQ(imc.healthyLow, 18.5);
  EXPECT_EQ(imc.healthyHigh, 25);
  EXPECT_EQ(imc.note,
            "no quorlane o IMC conta só parte da história: a gordura das pernas pesa aqui");
}

TEST(TelaDoPaciente, EstadoEPosicaoDosMostradores) {
  struct Caso {
    double valor;
    const char* estado;
  };
  // Both limits belong to the healthy range: exactly 18.5 and 25 are within, and 0.01 beyond
  // either one is not.
  for (const Caso& c :
       {Caso{25, "within"}, Caso{25.01, "above"}, Caso{18.5, "within"}, Caso{18.49, "below"}}) {
    EXPECT_EQ(dial_entry("imc", "IMC", c.valor, "kg/m²", 15, 45, 18.5, 25.0, {}, "").status,
              c.estado)
        << c.valor;
  }
  // No limit at all gives unknown, but a single one is enough to judge by: 5 is above an upper
  // limit of 4 with no lower limit set.
  EXPECT_EQ(dial_entry("x", "X", 5, "", 0, 10, {}, {}, {}, "").status, "unknown");
  EXPECT_EQ(dial_entry("x", "X", 5, "", 0, 10, {}, 4.0, {}, "").status, "above");
  // Positions are clamped to 0 and 1. A range of zero width gives 0 instead of dividing by zero,
  // and infinity also gives 0, unlike an ordinary value past the end, which gives 1.
  EXPECT_EQ(posicao_no_mostrador(-5, 0, 10), 0);
  EXPECT_EQ(posicao_no_mostrador(15, 0, 10), 1);
  EXPECT_EQ(posicao_no_mostrador(5, 10, 10), 0);
  EXPECT_EQ(posicao_no_mostrador(std::numeric_limits<double>::infinity(), 0, 10), 0);

  auto m = pesagem(Sex::female, 40, 160, 70);
  m.visceralFatRating = 12;
  auto t = tela(m);
  const std::optional<Dial> v = achar(t, "visceral");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->status, "within");
  // The visceral dial runs from 1 to 30, so 12 sits at (12 − 1) / 29.
  EXPECT_DOUBLE_EQ(v->position, 11.0 / 29);
  EXPECT_EQ(v->note, "saudável até 12");
  EXPECT_EQ(v->unit, "");
  EXPECT_EQ(v->label, "Gordura visceral");
  // 12 is the last healthy level, so one level more changes the status.
  m.visceralFatRating = 13;
  EXPECT_EQ(achar(tela(m), "visceral")->status, "above");
}

TEST(TelaDoPaciente, GorduraEAgua) {
  // Whole values of the notes round an exact half to the even neighbour.
  auto m = pesagem(Sex::male, 20, 180, 80);
  m.bodyFatPercent = 15;
  const std::optional<Dial> g = achar(tela(m), "gordura");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->note, "referência de 8 % para a sua idade");  // 8.5
  // The rounding touches just the note: the limit and the reference keep 8.5. The reference
  // doubles as the upper limit and there is no lower one, so 15 % counts as above.
  EXPECT_EQ(g->healthyHigh, 8.5);
  EXPECT_FALSE(g->healthyLow);
  EXPECT_EQ(g->reference, 8.5);
  EXPECT_EQ(g->status, "above");
  // 10.5 lies halfway between 10 and 11, and the even neighbour is 10. Rounding halves away from
  // zero, as the change notes do, would print 11 here and 9 in the case before.
  m.ageYears = 20.5;
  EXPECT_EQ(achar(tela(m), "gordura")->note, "referência de 10 % para a sua idade");  // 10.5
  m.ageYears = 30;
  EXPECT_EQ(achar(tela(m), "gordura")->note, "referência de 13 % para a sua idade");  // 12.7

  struct Caso {
    double agua;
    const char* estado;
    const char* nota;
  };
  // 45 is still within, and the note follows the status: advice when below, the range itself when
  // within, a plain remark when above.
  const Caso casos[] = {{44, "below", "abaixo da faixa: beber água ao longo do dia"},
                        {45, "within", "faixa de 45 a 60 %"},
                        {60.5, "above", "acima da faixa"}};
  for (const auto& c : casos) {
    auto f = pesagem(Sex::female, 40, 160, 60);
    f.bodyWaterPercent = c.agua;
    const std::optional<Dial> a = achar(tela(f), "agua");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, c.estado);
    EXPECT_EQ(a->note, c.nota);
    EXPECT_EQ(a->healthyLow, 45);
    EXPECT_EQ(a->healthyHigh, 60);
  }
  // Dial order with every dial present.
  auto todos = pesagem(Sex::female, 40, 160, 60);
  todos.bodyFatPercent = 30;
  todos.visceralFatRating = 4;
  todos.bodyWaterPercent = 50;
  // achar searches by key and would not notice dials changing places, so the keys are joined in
  // sequence.
  std::string ordem;
  for (const auto& d : tela(todos).dials) ordem += d.key + " ";
  EXPECT_EQ(ordem, "peso imc gordura visceral agua ");
}

TEST(TelaDoPaciente, NotasDeMudancaArredondamParaLongeDoZero) {
  // The unit sets the precision: with a unit the change is rounded to tenths, with an empty unit
  // to whole levels. Rounding comes before the choice of wording, so 70.04 against 70 becomes 0.0
  // and reads "igual a". The sign is carried by "a mais" or "a menos", and decimals use a comma.
  const struct {
    double atual, antes;
    const char* unidade;
    const char* nota;
  } casos[] = {
      {70.04, 70, "kg", "igual a 05/03/2024"},
      {68.74, 70, "kg", "1,3 kg a menos que em 05/03/2024"},
      {71.4, 70, "kg", "1,4 kg a mais que em 05/03/2024"},
      {70.25, 70, "kg", "0,3 kg a mais que em 05/03/2024"},  // 2.5 tenths → 3
      {25.1, 25.4, "kg/m²", "0,3 kg/m² a menos que em 05/03/2024"},
      {8, 10, "", "2 a menos que em 05/03/2024"},
      {10.5, 10, "", "1 a mais que em 05/03/2024"},  // half a level → 1
      {10.4, 10, "", "igual a 05/03/2024"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(nota_de_mudanca(c.atual, c.antes, c.unidade, "05/03/2024"), c.nota) << c.atual;
}

// A weight or height near the limits of a double leaves its note out instead
// of printing "inf kg".
TEST(TelaDoPaciente, NumeroNaoFinitoDeixaANotaDeFora) {
  // Squaring a height this large overflows to infinity, so there is no finite reference to print.
  // The dial itself stays on the screen with an empty note.
  const auto t = tela(pesagem(Sex::female, 40, 1e308, 70));
  const auto peso = achar(t, "peso");
  ASSERT_TRUE(peso);
  EXPECT_EQ(peso->note, "");
  // Each value is finite, but their difference of 3.4e308 exceeds the largest double. Here the
  // missing note is nullopt, while the dial above has an empty string.
  EXPECT_EQ(nota_de_mudanca(1.7e308, -1.7e308, "kg", "05/03/2024"), std::nullopt);
  EXPECT_EQ(nota_de_mudanca(70, 71.3, "kg", "05/03/2024"), "1,3 kg a menos que em 05/03/2024");
}

TEST(TelaDoPaciente, HaQuantoTempo) {
  // The wording switches at 2, 60 and 730 days, and zero or negative counts read as today. The
  // month counts agree with 30-day months rounded down: 400 / 30 = 13.3 gives 13. So 729 days is
  // still 24 months, while 730 becomes 2 years.
  const struct {
    std::int64_t dias;
    const char* texto;
  } casos[] = {{-3, "hoje"},         {0, "hoje"},        {1, "ontem"},       {2, "há 2 dias"},
               {45, "há 45 dias"},   {59, "há 59 dias"}, {60, "há 2 meses"}, {400, "há 13 meses"},
               {729, "há 24 meses"}, {730, "há 2 anos"}, {1100, "há 3 anos"}};
  for (const auto& c : casos) EXPECT_EQ(quando_foi(c.dias), c.texto) << c.dias;
}

TEST(TelaDoPaciente, PesagemAnteriorEDeDiaEstritamenteAnterior) {
  const Measurement hoje = pesagem(Sex::female, 40, 160, 70, {{2024, 5, 10}, 9, 0, 0});
  History h;
  // Earlier on the same day does not count, however many hours lie between. The dexa record of the
  // day before is nearer than the March ones but is of the wrong kind.
  h.records.push_back(registro(RecordKind::bioimpedance, {{2024, 5, 10}, 7, 0, 0}, "mesmo-dia"));
  h.records.push_back(registro(RecordKind::dexa, {{2024, 5, 9}, 12, 0, 0}, "dexa"));
  h.records.push_back(registro(RecordKind::bioimpedance, {{2024, 3, 5}, 8, 0, 0}, "manha"));
  h.records.push_back(registro(RecordKind::bioimpedance, {{2024, 3, 5}, 17, 0, 0}, "tarde"));
  // Listed after the March records and taken later in the day than either, yet older: the full
  // date decides, not the list position or the clock time. Of the two weighings on 5 March, the
  // afternoon one is the latest and wins.
  h.records.push_back(registro(RecordKind::bioimpedance, {{2024, 1, 5}, 18, 0, 0}, "janeiro"));
  h.records.push_back(registro(RecordKind::bioimpedance, {{2024, 6, 1}, 8, 0, 0}, "depois"));
  const Record* r = pesagem_anterior(h, hoje);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, "tarde");

  History so_no_dia;
  so_no_dia.records.push_back(h.records[0]);
  // With no weighing on an earlier day the result is nullptr, and the screen then has no earlier
  // part, just as when no history is passed.
  EXPECT_EQ(pesagem_anterior(so_no_dia, hoje), nullptr);
  EXPECT_FALSE(tela_da_pesagem(hoje, &so_no_dia).earlier);
  EXPECT_FALSE(tela_da_pesagem(hoje, nullptr).earlier);

  const auto t = tela_da_pesagem(hoje, &h);
  ASSERT_TRUE(t.earlier);
  // From 5 March to 10 May: 26 days left in March, 30 in April and 10 in May.
  EXPECT_EQ(t.earlier->days, 66);
  EXPECT_EQ(t.earlier->when, "há 2 meses");
  EXPECT_FALSE(t.earlier->hasSegments);
}

TEST(TelaDoPaciente, ValoresAnterioresDaPesagemOuDasMetricas) {
  const Measurement atual = pesagem(Sex::female, 40, 160, 68.74, {{2024, 5, 10}, 9, 0, 0});
  // With the earlier weighing: values from its own screen.
  Record antes = registro(RecordKind::bioimpedance, {{2024, 3, 5}, 8, 0, 0});
  antes.measurement = pesagem(Sex::female, 40, 160, 70, antes.measuredAt);
  antes.metrics.push_back({"peso", "Peso", 99, "kg"});  // ignored: the weighing wins
  auto t = tela(atual, &antes);
  const std::optional<Dial> peso = achar(t, "peso");
  EXPECT_EQ(peso->previous, 70);
  // The earlier value is placed on the range of the current dial, so both marks share one scale.
  EXPECT_DOUBLE_EQ(*peso->previousPosition, posicao_no_mostrador(70, peso->min, peso->max));
  EXPECT_EQ(peso->changeNote, "1,3 kg a menos que em 05/03/2024");
  // Neither weighing here holds segment values. The flag is true because the earlier record
  // carries its own measurement, and false below where it has just metrics.
  EXPECT_TRUE(t.earlier->hasSegments);
  EXPECT_EQ(t.earlier->days, 66);

  // Without its weighing: the metrics of the record, and nothing for a dial
  // that has none.
  auto m = atual;
  m.bodyWaterPercent = 50;
  m.visceralFatRating = 6;
  Record so_metricas = registro(RecordKind::bioimpedance, {{2024, 3, 5}, 8, 0, 0});
  // The visceral metric has an empty unit, so its change from 8 to 6 is worded in whole levels.
  so_metricas.metrics = {{"peso", "Peso", 70, "kg"}, {"visceral", "Gordura visceral", 8, ""}};
  t = tela(m, &so_metricas);
  EXPECT_FALSE(t.earlier->hasSegments);
  EXPECT_EQ(achar(t, "peso")->changeNote, "1,3 kg a menos que em 05/03/2024");
  EXPECT_EQ(achar(t, "visceral")->changeNote, "2 a menos que em 05/03/2024");
  const std::optional<Dial> agua = achar(t, "agua");
  // Without a matching metric, the previous value, its position and the change note are all absent
  // together.
  EXPECT_FALSE(agua->previous);
  EXPECT_FALSE(agua->previousPosition);
  EXPECT_FALSE(agua->changeNote);
  EXPECT_FALSE(achar(t, "imc")->previous);

  // An earlier minor has no gordura dial: the metric stands in.
  auto adulto = atual;
  adulto.bodyFatPercent = 33;
  // The patient was 17 then, so the screen of that weighing has no body fat dial to read from,
  // even though the measurement holds 31.
  Record menor = registro(RecordKind::bioimpedance, {{2023, 5, 1}, 8, 0, 0});
  menor.measurement = pesagem(Sex::female, 17, 160, 65, menor.measuredAt);
  menor.measurement->bodyFatPercent = 31;
  menor.metrics = {{"gordura", "Gordura corporal", 31.5, "%"}};
  t = tela(adulto, &menor);
  // The value comes from the metric, 31.5, and not from the 31 in the measurement. The note shows
  // which one was used: 33 − 31.5 = 1.5, where 31 would have given 2.
  EXPECT_EQ(achar(t, "gordura")->previous, 31.5);
  EXPECT_EQ(achar(t, "gordura")->changeNote, "1,5 % a mais que em 01/05/2023");
  // 1 May 2023 to 10 May 2024 is 375 days, since the span includes 29 February 2024. That is below
  // 730, so it is still told in months.
  EXPECT_EQ(t.earlier->when, "há 12 meses");
}

TEST(TelaDoPaciente, LadosDoCorpo) {
  // The right side is passed first, then the left. The difference is right minus left, so a larger
  // left side makes it negative, as in the next case.
  auto s = side_comparison("gordura_bracos", "Gordura dos braços", 30.0, 29.2, "%");
  ASSERT_TRUE(s);
  // 0.8 / 30.0 is 2.67 %. It would round to 3 but is below the threshold of 3, so the sides count
  // as equal: the threshold is applied before rounding.
  EXPECT_NEAR(s->percent, 2.67, 0.005);
  EXPECT_NEAR(s->difference, 0.8, 1e-12);
  EXPECT_EQ(s->note, "os dois lados iguais");
  s = side_comparison("gordura_bracos", "Gordura dos braços", 30.0, 31.0, "%");
  EXPECT_EQ(s->note, "esquerda 3 % maior");
  EXPECT_EQ(s->difference, -1);
  s = side_comparison("k", "K", 31.0, 30.0, "%");
  EXPECT_EQ(s->note, "direita 3 % maior");
  s = side_comparison("k", "K", 100.0, 97.0, "kg");  // exactly 3 already names a side
  EXPECT_EQ(s->note, "direita 3 % maior");
  EXPECT_EQ(side_comparison("k", "K", 5.0, 5.0, "kg")->note, "os dois lados iguais");
  // Both sides must be known, and a pair with no positive value gives no comparison, so there is
  // no percentage of zero or of a negative amount.
  EXPECT_FALSE(side_comparison("k", "K", 30.0, std::nullopt, "%"));
  EXPECT_FALSE(side_comparison("k", "K", 0.0, 0.0, "%"));
  EXPECT_FALSE(side_comparison("k", "K", -1.0, -2.0, "%"));
  // NaN compares false with any number, and this pair still yields a comparison instead of being
  // turned away like the ones above.
  EXPECT_TRUE(side_comparison("k", "K", std::nan(""), 2.0, "%"));
}

TEST(TelaDoPaciente, CorpoERadar) {
  // Nothing segmental and no earlier weighing: empty body, no radar.
  auto t = tela(pesagem(Sex::female, 40, 160, 70));
  EXPECT_TRUE(t.body.empty());
  EXPECT_FALSE(t.radar);
  EXPECT_FALSE(t.legsToTrunk);

  auto m = pesagem(Sex::female, 40, 160, 70);
  m.bodyFatPercent = 40;
  m.armRightFatPercent = 30;
  m.armLeftFatPercent = 31;
  m.trunkFatPercent = 25;
  m.legRightFatPercent = 44;
  m.legRightMuscleKg = 8;
  m.legLeftMuscleKg = 7.5;
  t = tela(m);
  ASSERT_EQ(t.body.size(), 2u);  // one leg missing: no pernas
  EXPECT_EQ(t.body[0].key, "bracos");
  EXPECT_EQ(t.body[0].label, "Braços");
  // A pair of limbs is shown as the mean of its two sides, (30 + 31) / 2, which is why a single
  // leg value gives no entry. The relative value divides that by the whole-body fat of 40.
  EXPECT_DOUBLE_EQ(t.body[0].fatPercent, 30.5);
  EXPECT_DOUBLE_EQ(*t.body[0].relativeToBody, 30.5 / 40);
  EXPECT_EQ(t.body[1].key, "tronco");
  ASSERT_TRUE(t.radar);
  // Fat and muscle each have their own scale, set by the largest segment value: 44 from the right
  // leg and 8 from its muscle. That segment then sits at position 1.
  EXPECT_EQ(t.radar->fatMax, 44);
  EXPECT_EQ(t.radar->muscleMax, 8);
  std::string eixos;
  for (const auto& x : t.radar->axes) eixos += x.key + " ";
  EXPECT_EQ(eixos, "tronco braco_esq perna_esq perna_dir braco_dir ");
  EXPECT_EQ(t.radar->axes[2].label, "Perna esquerda");
  // An axis stays in place when a reading is missing. The left leg has no fat value but keeps its
  // muscle position.
  EXPECT_FALSE(t.radar->axes[2].fatPercent);
  EXPECT_FALSE(t.radar->axes[2].fatPosition);
  EXPECT_DOUBLE_EQ(*t.radar->axes[2].musclePosition, 7.5 / 8);
  EXPECT_DOUBLE_EQ(*t.radar->axes[3].fatPosition, 1);
  EXPECT_FALSE(t.radar->axes[3].previousFatPosition);
  // A side comparison needs both limbs, so fat is compared for the arms alone and muscle for the
  // legs alone.
  ASSERT_EQ(t.radar->sides.size(), 2u);
  EXPECT_EQ(t.radar->sides[0].key, "gordura_bracos");
  EXPECT_EQ(t.radar->sides[1].key, "musculo_pernas");
  EXPECT_EQ(t.radar->sides[1].note, "direita 6 % maior");  // 6.25

  // The whole-body fat at 0: no relative value.
  m.bodyFatPercent = 0;
  // Dividing by a body fat of 0 is avoided by leaving the relative value out.
  EXPECT_FALSE(tela(m).body[0].relativeToBody);

  // Only the earlier weighing holds segments: the radar shows its outline.
  Record antes = registro(RecordKind::bioimpedance, {{2024, 3, 5}, 8, 0, 0});
  antes.measurement = pesagem(Sex::female, 40, 160, 71, antes.measuredAt);
  antes.measurement->trunkFatPercent = 20;
  antes.measurement->legLeftFatPercent = 40;
  antes.measurement->armLeftMuscleKg = 2;
  t = tela(pesagem(Sex::female, 40, 160, 70), &antes);
  ASSERT_TRUE(t.radar);
  // With no current segments, the scale comes from the earlier ones: 40 from the left leg, which
  // puts the trunk at 20 / 40 = 0.5 below.
  EXPECT_EQ(t.radar->fatMax, 40);
  for (const auto& x : t.radar->axes) {
    EXPECT_FALSE(x.fatPosition);
    EXPECT_FALSE(x.musclePosition);
  }
  EXPECT_DOUBLE_EQ(*t.radar->axes[0].previousFatPosition, 0.5);
  EXPECT_DOUBLE_EQ(*t.radar->axes[1].previousMusclePosition, 1);
  EXPECT_DOUBLE_EQ(*t.radar->axes[2].previousFatPosition, 1);
  EXPECT_TRUE(t.radar->sides.empty());
}

TEST(TelaDoPaciente, RespostaNaOrdemDasChaves) {
  auto m = pesagem(Sex::female, 40, 160, 60, {{2024, 5, 10}, 9, 0, 0});
  m.bodyWaterPercent = 50;
  m.armRightFatPercent = 30;
  m.armLeftFatPercent = 30;
  // 11 March to 10 May is exactly 60 days, the first count worded in months.
  Record antes = registro(RecordKind::bioimpedance, {{2024, 3, 11}, 8, 15, 0});
  antes.metrics = {{"peso", "Peso", 61.3, "kg"}};
  // The text is compared character by character, so it fixes the member order and the last digit
  // of each double. Values such as 23.437499999999996 depend on the order of the arithmetic, and
  // even a rearranged but equivalent formula could fail here. Absent values are written as null,
  // not omitted. With no muscle reading, muscleMax is 0.0 and the muscle positions stay null
  // instead of dividing by it.
  const std::string r = escrever_compacto(para_json(tela(m, &antes)));
  EXPECT_EQ(
      r,
      R"({"dials":[)"
      R"({"key":"peso","label":"Peso","value":60.0,"unit":"kg","position":0.3321280991735536,)"
      R"("min":39.424,"max":101.37600000000002,"healthyLow":null,"healthyHigh":null,)"
      R"("reference":56.32000000000001,"status":"unknown","note":"referência de 56 kg para a sua altura",)"
      R"("previous":61.3,"previousPosition":0.35311208677685935,"changeNote":"1,3 kg a menos que em 11/03/2024"},)"
      R"({"key":"imc","label":"IMC","value":23.437499999999996,"unit":"kg/m²","position":0.2812499999999999,)"
      R"("min":15.0,"max":45.0,"healthyLow":18.5,"healthyHigh":25.0,"reference":null,"status":"within",)"
      R"("note":"no quorlane o IMC conta só parte da história: a gordura das pernas pesa aqui",)"
      R"("previous":null,"previousPosition":null,"changeNote":null},)"
      R"({"key":"agua","label":"Água corporal","value":50.0,"unit":"%","position":0.5,"min":30.0,)"
      R"("max":70.0,"healthyLow":45.0,"healthyHigh":60.0,"reference":null,"status":"within",)"
      R"("note":"faixa de 45 a 60 %","previous":null,"previousPosition":null,"changeNote":null}],)"
      R"("body":[{"key":"bracos","label":"Braços","fatPercent":30.0,"relativeToBody":null}],)"
      R"("legsToTrunk":null,)"
      R"("radar":{"axes":[)"
      R"({"key":"tronco","label":"Tronco","fatPercent":null,"fatPosition":null,"muscleKg":null,)"
      R"("musclePosition":null,"previousFatPosition":null,"previousMusclePosition":null},)"
      R"({"key":"braco_esq","label":"Braço esquerdo","fatPercent":30.0,"fatPosition":1.0,"muscleKg":null,)"
      R"("musclePosition":null,"previousFatPosition":null,"previousMusclePosition":null},)"
      R"({"key":"perna_esq","label":"Perna esquerda","fatPercent":null,"fatPosition":null,"muscleKg":null,)"
      R"("musclePosition":null,"previousFatPosition":null,"previousMusclePosition":null},)"
      R"({"key":"perna_dir","label":"Perna direita","fatPercent":null,"fatPosition":null,"muscleKg":null,)"
      R"("musclePosition":null,"previousFatPosition":null,"previousMusclePosition":null},)"
      R"({"key":"braco_dir","label":"Braço direito","fatPercent":30.0,"fatPosition":1.0,"muscleKg":null,)"
      R"("musclePosition":null,"previousFatPosition":null,"previousMusclePosition":null}],)"
      R"("fatMax":30.0,"muscleMax":0.0,"sides":[{"key":"gordura_bracos","label":"Gordura dos braços",)"
      R"("right":30.0,"left":30.0,"unit":"%","difference":0.0,"percent":0.0,"note":"os dois lados iguais"}]},)"
      R"("earlier":{"measuredAt":"2024-03-11T08:15:00","days":60,"when":"há 2 meses","hasSegments":false}})");
}

}  // namespace
}  // namespace quorlane
