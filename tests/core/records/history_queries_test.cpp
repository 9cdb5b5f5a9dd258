#include "core/records/history_queries.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/common/numbers.hpp"

namespace quorlane {
namespace {

DataHora em(const char* texto) { return *ler_data_hora(texto); }
Dia dia(const char* texto) { return *ler_dia(texto); }

Metric m(const char* key, double value, const char* label = "", const char* unit = "") {
  return Metric{key, label, value, unit};
}

Record reg(const char* id, const char* quando, std::vector<Metric> metricas,
           RecordKind kind = RecordKind::bioimpedance) {
  Record r;
  r.id = id;
  r.kind = kind;
  r.measuredAt = em(quando);
  r.metrics = std::move(metricas);
  return r;
}

std::vector<std::string> ids(const std::vector<Record>& rs) {
  std::vector<std::string> s;
  for (const auto& r : rs) s.push_back(r.id);
  return s;
}

TEST(HistoricoConsultas, OrdenaRegistrosDeFormaEstavel) {
  std::vector<Record> rs{reg("a", "2025-03-01T10:00:00", {}), reg("b", "2025-03-05T10:00:00", {}),
                         reg("c", "2025-03-01T10:00:00", {}),
                         reg("d", "2025-03-05T10:00:00.5", {})};
  sort_records_by_date(rs);
  EXPECT_EQ(ids(rs), (std::vector<std::string>{"d", "b", "a", "c"}));
  sort_records_by_date(rs);  // already in order: unchanged
  EXPECT_EQ(ids(rs), (std::vector<std::string>{"d", "b", "a", "c"}));
}

TEST(HistoricoConsultas, AcrescentaSoRegistrosNovos) {
  History h;
  h.records = {reg("x", "2025-03-01T10:00:00", {m("peso", 70)})};
  h.records[0].note = "guardada";
  auto novo_x = reg("x", "2025-04-01T10:00:00", {m("peso", 99)});
  novo_x.note = "nova";
  auto y1 = reg("y", "2025-02-01T10:00:00", {m("peso", 1)});
  auto y2 = reg("y", "2025-05-01T10:00:00", {m("peso", 2)});
  h = add_new_records(std::move(h), {novo_x, y1, y2});
  ASSERT_EQ(ids(h.records), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(h.records[0].note, "guardada");
  EXPECT_EQ(h.records[0].metrics[0].value, 70);
  EXPECT_EQ(h.records[1].metrics[0].value, 1);
}

TEST(HistoricoConsultas, SeriesDasMetricas) {
  History h;
  h.records = {
      reg("c", "2025-03-10T09:00:00", {m("peso", 68, "Peso novo", "kg"), m("peso", 1), m("imc", 0)}),
      reg("b", "2025-02-10T09:00:00", {m("gordura", 0, "Gordura", "%")}),
      reg("a", "2025-01-10T09:00:00", {m("peso", 70, "Peso", "kg"), m("gordura", 40)}),
  };
  const auto s = metric_series(h);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].key, "peso");
  EXPECT_EQ(s[0].label, "Peso novo");  // from the newest record
  ASSERT_EQ(s[0].points.size(), 2u);   // the key's second occurrence is ignored
  EXPECT_EQ(s[0].points[0].value, 70);
  EXPECT_EQ(s[0].change, -2);
  EXPECT_EQ(escrever_compacto(para_json(s[0])),
            R"j({"key":"peso","label":"Peso novo","unit":"kg","points":[)j"
            R"j({"at":"2025-01-10T09:00:00","value":70.0},{"at":"2025-03-10T09:00:00","value":68.0}],)j"
            R"j("first":70.0,"last":68.0,"change":-2.0,"changePercent":-2.857142857142857})j");
  // Measured once: change 0. First value 0: no percentage, the change still counts.
  EXPECT_EQ(s[1].key, "imc");
  EXPECT_EQ(s[1].change, 0);
  EXPECT_EQ(s[1].changePercent, std::optional<double>(std::nullopt));
  EXPECT_EQ(s[2].key, "gordura");
  EXPECT_EQ(s[2].first, 40);
  EXPECT_EQ(s[2].last, 0);
  EXPECT_EQ(s[2].change, -40);
  EXPECT_EQ(*s[2].changePercent, -100);

  EXPECT_TRUE(history_up_to(h, dia("2025-01-09")).empty());
  EXPECT_EQ(escrever_compacto(para_json(history_up_to(h, dia("2025-12-31")))),
            escrever_compacto(para_json(s)));
  const auto ate_fevereiro = history_up_to(h, dia("2025-02-10"));
  ASSERT_EQ(ate_fevereiro.size(), 2u);
  EXPECT_EQ(ate_fevereiro[0].key, "peso");
  EXPECT_EQ(ate_fevereiro[0].points.size(), 1u);
  EXPECT_EQ(ate_fevereiro[1].key, "gordura");
  EXPECT_EQ(ate_fevereiro[1].points.size(), 2u);
}

TEST(HistoricoConsultas, ConsultasPorDia) {
  History h;
  h.plans[dia("2025-03-20")] = "manter meia";
  h.plans[dia("2024-01-01")] = "dia sem registro";
  h.records = {
      reg("tarde", "2025-03-20T16:00:00", {m("peso", 68, "Peso (tarde)", "kg")}),
      reg("manha", "2025-03-20T09:00:00", {m("peso", 69, "Peso", "kg"), m("gordura", 39)}),
      reg("sem", "2025-03-10T09:00:00", {}),
      reg("antigo", "2024-02-14T09:00:00", {m("peso", 75, "Peso", "kg"), m("sangue_ferro", 80)}),
  };
  const auto cs = list_consultations(h);
  ASSERT_EQ(cs.size(), 3u);

  // Same day: the later record's value; previous from earlier days only.
  const auto& hoje = cs[0];
  EXPECT_EQ(hoje.date, dia("2025-03-20"));
  EXPECT_EQ(ids(hoje.records), (std::vector<std::string>{"manha", "tarde"}));
  ASSERT_EQ(hoje.metrics.size(), 2u);
  EXPECT_EQ(hoje.metrics[0].key, "peso");
  EXPECT_EQ(hoje.metrics[0].value, 68);
  EXPECT_EQ(hoje.metrics[0].label, "Peso (tarde)");
  EXPECT_EQ(hoje.metrics[0].previous, 75);
  EXPECT_EQ(hoje.metrics[0].previousDays, 400);
  EXPECT_EQ(hoje.metrics[0].change, -7);
  EXPECT_EQ(hoje.metrics[1].key, "gordura");
  EXPECT_FALSE(hoje.metrics[1].previous);  // never measured before
  EXPECT_EQ(hoje.plan, "manter meia");

  // A day whose only record has no metrics is still a consultation.
  EXPECT_EQ(cs[1].date, dia("2025-03-10"));
  EXPECT_TRUE(cs[1].metrics.empty());
  EXPECT_FALSE(cs[1].plan);

  // The first visit: every previous member null, rows in metric order.
  EXPECT_EQ(escrever_compacto(Json(para_json(cs[2]).membros()[2].valor)),
            R"j([{"key":"peso","label":"Peso","unit":"kg","value":75.0,"previous":null,)j"
            R"j("previousAt":null,"previousDays":null,"change":null},)j"
            R"j({"key":"sangue_ferro","label":"","unit":"","value":80.0,"previous":null,)j"
            R"j("previousAt":null,"previousDays":null,"change":null}])j");

  const std::string json = escrever_compacto(para_json(hoje));
  EXPECT_TRUE(json.starts_with(R"j({"date":"2025-03-20","records":[{"id":"manha",)j")) << json;
  EXPECT_TRUE(json.ends_with(
      R"j({"key":"peso","label":"Peso (tarde)","unit":"kg","value":68.0,"previous":75.0,)j"
      R"j("previousAt":"2024-02-14T09:00:00","previousDays":400,"change":-7.0},)j"
      R"j({"key":"gordura","label":"","unit":"","value":39.0,"previous":null,"previousAt":null,)j"
      R"j("previousDays":null,"change":null}],"plan":"manter meia","planReturnMonths":null,)j"
      R"j("planReturn":null})j"))
      << json;
  // The return a plan names goes with it.
  Consultation com_retorno = hoje;
  com_retorno.plan = "manter meia; retorno em 3 meses";
  EXPECT_TRUE(escrever_compacto(para_json(com_retorno)).ends_with(
      R"j("plan":"manter meia; retorno em 3 meses","planReturnMonths":3,)j"
      R"j("planReturn":{"kind":"count","unit":"months","from":3,"to":3,"text":"3 meses"}})j"));

  EXPECT_TRUE(list_consultations(History{}).empty());

  // With the days of a plan alone, in their place among the others: the
  // report, the handout and the page find a plan written on a day nothing
  // else was stored. A blank plan is none.
  h.plans[dia("2025-03-27")] = "plano de hoje";
  h.plans[dia("2025-03-15")] = "   ";
  const auto com_planos = list_consultations_with_plans(h);
  std::vector<std::string> dias;
  for (const auto& c : com_planos) dias.push_back(texto_do_dia(c.date) + (c.plan ? " " + *c.plan : ""));
  EXPECT_EQ(dias, (std::vector<std::string>{"2025-03-27 plano de hoje", "2025-03-20 manter meia", "2025-03-10",
                                            "2024-02-14", "2024-01-01 dia sem registro"}));
  EXPECT_TRUE(com_planos[0].records.empty());
  EXPECT_TRUE(com_planos[0].metrics.empty());
  EXPECT_EQ(list_consultations(h).size(), 3u);
}

TEST(HistoricoConsultas, Comparacoes) {
  History h;
  h.plans[dia("2025-04-01")] = "só conduta";
  h.records = {
      reg("b2", "2025-03-20T16:00:00", {m("peso", 68, "Peso", "kg")}),
      reg("b1", "2025-03-20T09:00:00", {m("peso", 69), m("imc", 25, "IMC", "")}),
      reg("a", "2025-01-10T09:00:00",
          {m("peso", 70, "Peso antigo", "kg"), m("gordura", 0, "Gordura", "%"), m("imc", 26)}),
  };
  struct Caso {
    const char* de;
    const char* ate;
    const char* esperado;
  };
  const Caso casos[] = {
      // Forward: the later day's value of the day, keys of one side only.
      {"2025-01-10", "2025-03-20",
       R"j({"from":"2025-01-10","to":"2025-03-20","days":69,"rows":[)j"
       R"j({"key":"peso","label":"Peso","unit":"kg","from":70.0,"to":68.0,"change":-2.0,"changePercent":-2.857142857142857},)j"
       R"j({"key":"imc","label":"IMC","unit":"","from":26.0,"to":25.0,"change":-1.0,"changePercent":-3.8461538461538463},)j"
       R"j({"key":"gordura","label":"Gordura","unit":"%","from":0.0,"to":null,"change":null,"changePercent":null}]})j"},
      // Backward: negative days, changes still to − from.
      {"2025-03-20", "2025-01-10",
       R"j({"from":"2025-03-20","to":"2025-01-10","days":-69,"rows":[)j"
       R"j({"key":"peso","label":"Peso antigo","unit":"kg","from":68.0,"to":70.0,"change":2.0,"changePercent":2.941176470588235},)j"
       R"j({"key":"imc","label":"","unit":"","from":25.0,"to":26.0,"change":1.0,"changePercent":4.0},)j"
       R"j({"key":"gordura","label":"Gordura","unit":"%","from":null,"to":0.0,"change":null,"changePercent":null}]})j"},
      // Same day: days 0, changes 0, no percentage where the value is 0.
      {"2025-01-10", "2025-01-10",
       R"j({"from":"2025-01-10","to":"2025-01-10","days":0,"rows":[)j"
       R"j({"key":"peso","label":"Peso antigo","unit":"kg","from":70.0,"to":70.0,"change":0.0,"changePercent":0.0},)j"
       R"j({"key":"imc","label":"","unit":"","from":26.0,"to":26.0,"change":0.0,"changePercent":0.0},)j"
       R"j({"key":"gordura","label":"Gordura","unit":"%","from":0.0,"to":0.0,"change":0.0,"changePercent":null}]})j"},
      // A day with a plan and no record is no consultation.
      {"2025-01-10", "2025-04-01", "null"},
      {"2025-02-01", "2025-03-20", "null"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(escrever_compacto(para_json(compare_consultations(h, dia(c.de), dia(c.ate)))), c.esperado)
        << c.de << " -> " << c.ate;
}

// The weighing and the leg-volume section store leg volumes under the same
// keys (the scale's estimate, the tape's truncated cones): never compared.
History pesagem_e_fita() {
  History h;
  h.reference = dia("2025-03-20");
  h.records = {
      reg("volume-2", "2025-04-25T10:00:00", {m("volume_pernas", 25500, "Volume das pernas", "cm³")},
          RecordKind::legVolume),
      reg("bio-2", "2025-04-01T09:00:00",
          {m("peso", 80, "Peso", "kg"), m("volume_pernas", 4100, "Volume das pernas", "cm³")}),
      reg("volume-1", "2025-03-25T10:00:00", {m("volume_pernas", 25071, "Volume das pernas", "cm³")},
          RecordKind::legVolume),
      reg("bio-1", "2025-03-20T09:00:00",
          {m("peso", 81, "Peso", "kg"), m("volume_pernas", 3962, "Volume das pernas", "cm³")}),
  };
  return h;
}

TEST(HistoricoConsultas, SoComparaMedidasDoMesmoTipoDeRegistro) {
  const History h = pesagem_e_fita();

  // The series of a key holds the values of the kind of its newest value.
  const auto series = metric_series(h);
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[1].key, "volume_pernas");
  ASSERT_EQ(series[1].points.size(), 2u);
  EXPECT_EQ(series[1].first, 25071);
  EXPECT_EQ(series[1].change, 429);
  // Up to the second weighing, the weighings' estimates.
  const auto ate_abril = history_up_to(h, dia("2025-04-01"));
  EXPECT_EQ(ate_abril[1].first, 3962);
  EXPECT_EQ(ate_abril[1].last, 4100);

  // A row's previous value is the last one of the same kind.
  const auto cs = list_consultations(h);
  ASSERT_EQ(cs.size(), 4u);
  const auto linha = [](const Consultation& c, std::string_view chave) {
    for (const auto& l : c.metrics)
      if (l.key == chave) return l;
    ADD_FAILURE() << chave;
    return ConsultationMetric{};
  };
  EXPECT_EQ(linha(cs[3], "volume_pernas").previous, std::nullopt);  // 20/03
  EXPECT_EQ(linha(cs[2], "volume_pernas").previous, std::nullopt);  // 25/03: tape, after a weighing
  EXPECT_EQ(linha(cs[2], "volume_pernas").kind, RecordKind::legVolume);
  EXPECT_EQ(linha(cs[1], "volume_pernas").previous, 3962);         // 01/04: the weighing before
  EXPECT_EQ(linha(cs[0], "volume_pernas").previous, 25071);        // 25/04: the tape before
  EXPECT_EQ(linha(cs[0], "volume_pernas").change, 429);

  // Weighing against tape: the later day's value alone.
  EXPECT_EQ(escrever_compacto(para_json(compare_consultations(h, dia("2025-03-20"), dia("2025-03-25")))),
            R"j({"from":"2025-03-20","to":"2025-03-25","days":5,"rows":[)j"
            R"j({"key":"peso","label":"Peso","unit":"kg","from":81.0,"to":null,"change":null,"changePercent":null},)j"
            R"j({"key":"volume_pernas","label":"Volume das pernas","unit":"cm³","from":null,"to":25071.0,)j"
            R"j("change":null,"changePercent":null}]})j");
  EXPECT_EQ(compare_consultations(h, dia("2025-03-20"), dia("2025-04-01"))->rows[1].change, 138);
  EXPECT_EQ(compare_consultations(h, dia("2025-03-25"), dia("2025-04-25"))->rows[0].change, 429);

  // A day with both kinds: the comparison takes the earlier day's value of
  // the later day's kind.
  History mesmo_dia = h;
  mesmo_dia.records.push_back(reg("volume-0", "2025-03-20T10:00:00",
                                  {m("volume_pernas", 24900, "Volume das pernas", "cm³")},
                                  RecordKind::legVolume));
  sort_records_by_date(mesmo_dia.records);
  const auto c = compare_consultations(mesmo_dia, dia("2025-03-20"), dia("2025-04-01"));
  EXPECT_EQ(c->rows[0].key, "peso");
  EXPECT_EQ(c->rows[1].from, 3962);
  EXPECT_EQ(c->rows[1].to, 4100);
  const auto c2 = compare_consultations(mesmo_dia, dia("2025-03-20"), dia("2025-03-25"));
  EXPECT_EQ(c2->rows[1].from, 24900);
  EXPECT_EQ(c2->rows[1].change, 171);

  // That earlier value in another unit is no starting point either.
  History outra_unidade = h;
  outra_unidade.records.push_back(reg("volume-0", "2025-03-20T10:00:00",
                                      {m("volume_pernas", 24.9, "Volume das pernas", "L")}, RecordKind::legVolume));
  sort_records_by_date(outra_unidade.records);
  const auto c3 = compare_consultations(outra_unidade, dia("2025-03-20"), dia("2025-03-25"));
  EXPECT_EQ(c3->rows[1].from, std::nullopt);
  EXPECT_EQ(c3->rows[1].to, 25071);
  EXPECT_EQ(c3->rows[1].change, std::nullopt);
}

TEST(HistoricoConsultas, UltimoExameDeSangue) {
  std::vector<Record> rs{
      reg("s2", "2025-03-01T08:00:00", {}, RecordKind::blood),
      reg("peso", "2025-02-20T08:00:00", {}),
      reg("s1", "2025-02-01T08:00:00", {}, RecordKind::blood),
      reg("s1b", "2025-02-01T08:00:00", {}, RecordKind::blood),
  };
  struct Caso {
    const char* dia;
    const char* id;  // nullptr: none
  };
  const Caso casos[] = {
      {"2025-01-31", nullptr},  // before every collection
      {"2025-02-01", "s1b"},    // inclusive; of equal times the last in the list
      {"2025-02-25", "s1b"},    // other kinds never count
      {"2025-03-01", "s2"},
      {"2026-01-01", "s2"},
  };
  for (const auto& c : casos) {
    const Record* r = last_blood_record(rs, dia(c.dia));
    if (!c.id) EXPECT_EQ(r, nullptr) << c.dia;
    else {
      ASSERT_NE(r, nullptr) << c.dia;
      EXPECT_EQ(r->id, c.id) << c.dia;
    }
  }
}

// Her sex is her newest weighing's, passing by those stored over a doubt.
TEST(HistoricoConsultas, SexoDoHistoricoSemAsGuardadasSobreDuvida) {
  const auto pesada = [](const char* id, const char* quando, Sex sexo, bool duvidosa) {
    Record r = reg(id, quando, {});
    Measurement m;
    m.sex = sexo;
    r.measurement = m;
    if (duvidosa) r.details.push_back({std::string(kRotuloDaDuvidaDaPesagem), std::string(kGuardadaApesarDaDuvida)});
    return r;
  };
  History h;
  h.records = {pesada("a", "2026-03-01T08:00:00", Sex::male, true), pesada("b", "2026-02-01T08:00:00", Sex::male, true),
               pesada("c", "2025-01-10T08:00:00", Sex::female, false)};
  EXPECT_EQ(sexo_do_historico(h), Sex::female);
  h.records.pop_back();
  EXPECT_EQ(sexo_do_historico(h), std::nullopt);
  h.records.push_back(pesada("d", "2024-01-01T08:00:00", Sex::male, false));
  EXPECT_EQ(sexo_do_historico(h), Sex::male);
}

}  // namespace
}  // namespace quorlane

namespace quorlane {
namespace {

Record sangue(const char* id, const char* quando, std::vector<Metric> metricas) {
  return reg(id, quando, std::move(metricas), RecordKind::blood);
}

std::vector<double> valores(const MetricSeries& s) {
  std::vector<double> v;
  for (const auto& p : s.points) v.push_back(p.value);
  return v;
}

// Blood values of different units are never one series: converted where the
// catalogue knows how, a series of their own where it does not.
TEST(SeriesDeSangue, UnidadesDiferentesNuncaNumaSerie) {
  History h;
  h.records = {
      sangue("d", "2025-04-10T08:00:00",
             {m("sangue_ferritina", 80, "Ferritina", "ng/mL"), m("sangue_glicose", 99, "Glicose", "mg/dL"),
              m("sangue_plaquetas", 250000, "Plaquetas", "/mm³")}),
      sangue("c", "2025-03-10T08:00:00",
             {m("sangue_ferritina", 180, "Ferritina", "pmol/L"), m("sangue_glicose", 5.5, "Glicose", "mmol/L"),
              m("sangue_plaquetas", 280, "Plaquetas", "mil/mm³")}),
      sangue("b", "2025-02-10T08:00:00", {m("sangue_ferritina", 70, "Ferritina", "µg/L")}),
  };
  const auto s = metric_series(h);
  const auto achar = [&](std::string_view chave) -> const MetricSeries* {
    for (const auto& x : s)
      if (x.key == chave) return &x;
    return nullptr;
  };
  const MetricSeries* ferritina = achar("sangue_ferritina");
  ASSERT_TRUE(ferritina);
  EXPECT_EQ(ferritina->unit, "ng/mL");
  EXPECT_EQ(valores(*ferritina), (std::vector<double>{70, 80}));  // µg/L is ng/mL
  EXPECT_DOUBLE_EQ(*ferritina->changePercent, 100.0 * 10 / 70);
  const MetricSeries* em_pmol = achar("sangue_ferritina@pmol/L");
  ASSERT_TRUE(em_pmol);
  EXPECT_EQ(em_pmol->unit, "pmol/L");
  EXPECT_EQ(valores(*em_pmol), std::vector<double>{180});
  // Right after the key's own series.
  EXPECT_EQ(em_pmol - ferritina, 1);

  const MetricSeries* glicose = achar("sangue_glicose");
  ASSERT_TRUE(glicose);
  EXPECT_EQ(glicose->unit, "mg/dL");
  EXPECT_EQ(valores(*glicose), (std::vector<double>{5.5 * 18.016, 99}));
  const MetricSeries* plaquetas = achar("sangue_plaquetas");
  ASSERT_TRUE(plaquetas);
  EXPECT_EQ(plaquetas->unit, "/mm³");
  EXPECT_EQ(valores(*plaquetas), (std::vector<double>{280000, 250000}));
  EXPECT_NEAR(*plaquetas->changePercent, -10.71, 0.01);
  EXPECT_EQ(achar("sangue_glicose@mmol/L"), nullptr);

  // A consultation compares in the unit of the day's value, converting the earlier one.
  const auto consultas = list_consultations(h);
  const auto linha = [&](const Consultation& c, std::string_view chave) -> const ConsultationMetric* {
    for (const auto& x : c.metrics)
      if (x.key == chave) return &x;
    return nullptr;
  };
  ASSERT_EQ(consultas.size(), 3u);
  // The earlier ferritin in pmol/L is passed over for the one before, in µg/L.
  EXPECT_EQ(linha(consultas[0], "sangue_ferritina")->previous, 70);
  EXPECT_DOUBLE_EQ(*linha(consultas[0], "sangue_glicose")->previous, 5.5 * 18.016);
  EXPECT_EQ(linha(consultas[0], "sangue_plaquetas")->previous, 280000);
  EXPECT_EQ(linha(consultas[1], "sangue_ferritina")->previous, std::nullopt);
  // And so does the comparison of two days.
  const auto comparacao = compare_consultations(h, dia("2025-03-10"), dia("2025-04-10"));
  ASSERT_TRUE(comparacao);
  // The ferritin in pmol/L is set beside no ng/mL one: a row of its own.
  EXPECT_EQ(std::ranges::count(comparacao->rows, std::string("sangue_ferritina"), &ComparedMetric::key), 2);
  for (const auto& r : comparacao->rows) {
    if (r.key == "sangue_ferritina" && r.unit == "ng/mL") {
      EXPECT_EQ(r.from, std::nullopt);
      EXPECT_EQ(r.to, 80);
    }
    if (r.key == "sangue_ferritina" && r.unit == "pmol/L") {
      EXPECT_EQ(r.from, 180);
      EXPECT_EQ(r.to, std::nullopt);
    }
    if (r.key == "sangue_glicose") {
      EXPECT_DOUBLE_EQ(*r.from, 5.5 * 18.016);
    }
    if (r.key == "sangue_plaquetas") {
      EXPECT_EQ(r.change, -30000);
    }
  }
  const auto de_tras = compare_consultations(h, dia("2025-04-10"), dia("2025-03-10"));
  ASSERT_TRUE(de_tras);
  for (const auto& r : de_tras->rows)
    if (r.key == "sangue_glicose") {
      EXPECT_NEAR(*r.from, 99 / 18.016, 1e-12);
    }
}

// A consultation is a day: a correction made seconds later, or a second tape
// the same afternoon, stands for the day.
TEST(SeriesDeSangue, UmValorPorConsulta) {
  History h;
  h.records = {
      reg("s2", "2025-03-10T15:00:02", {m("sintoma_dor", 4, "Dor", "")}, RecordKind::symptoms),
      reg("s1", "2025-03-10T15:00:00", {m("sintoma_dor", 8, "Dor", "")}, RecordKind::symptoms),
      reg("f2", "2025-03-10T16:30:00", {m("fita_cintura", 86, "Cintura", "cm")}, RecordKind::tape),
      reg("f1", "2025-03-10T14:00:00", {m("fita_cintura", 84, "Cintura", "cm")}, RecordKind::tape),
  };
  auto s = uma_por_consulta(metric_series(h));
  ASSERT_EQ(s.size(), 2u);
  for (const auto& x : s) EXPECT_EQ(x.points.size(), 1u) << x.key;
  for (const auto& x : s) EXPECT_EQ(x.change, 0) << x.key;
  h.records.push_back(reg("f0", "2025-01-10T09:00:00", {m("fita_cintura", 90, "Cintura", "cm")}, RecordKind::tape));
  sort_records_by_date(h.records);
  s = uma_por_consulta(metric_series(h));
  for (const auto& x : s)
    if (x.key == "fita_cintura") {
      EXPECT_EQ(valores(x), (std::vector<double>{90, 86}));
      EXPECT_EQ(x.change, -4);
    }
}

// Red cells printed in millions per mm³ one day and per mm³ another are one
// series, in millions; the earlier value of a consultation converts too.
TEST(SeriesDeSangue, HemaciasEmMilhoesEPorMm3NumaSerie) {
  History h;
  h.records = {
      sangue("b", "2025-04-10T08:00:00", {m("sangue_hemacias", 4380000, "Hemácias", "/mm³")}),
      sangue("a", "2025-03-10T08:00:00", {m("sangue_hemacias", 4.5, "Hemácias", "milhões/mm³")}),
  };
  const auto s = metric_series(h);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].unit, "milhões/mm³");
  EXPECT_EQ(valores(s[0]), (std::vector<double>{4.5, 4.38}));
  const auto consultas = list_consultations(h);
  EXPECT_DOUBLE_EQ(*consultas[0].metrics[0].previous, 4500000);
  EXPECT_DOUBLE_EQ(*consultas[0].metrics[0].change, -120000);
}

// A white count a thousand times off that an older reading stored (6,5
// per mm³): a series of its own, after the counts that compare, with no
// change; no consultation or comparison sets it beside another value, and
// the counts around it compare with each other.
TEST(SeriesDeSangue, ContagemImpossivelNumaSerieAParte) {
  History h;
  h.records = {
      sangue("c", "2025-05-10T08:00:00", {m("sangue_leucocitos", 6.5, "Leucócitos", "/mm³")}),
      sangue("b", "2025-04-10T08:00:00", {m("sangue_leucocitos", 7100, "Leucócitos", "/mm³")}),
      sangue("a", "2025-03-10T08:00:00", {m("sangue_leucocitos", 6400, "Leucócitos", "/mm³")}),
  };
  const auto s = metric_series(h);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].key, "sangue_leucocitos");
  EXPECT_EQ(valores(s[0]), (std::vector<double>{6400, 7100}));
  EXPECT_EQ(s[0].change, 700);
  EXPECT_EQ(s[1].key, "sangue_leucocitos@/mm³");
  EXPECT_EQ(valores(s[1]), std::vector<double>{6.5});
  EXPECT_TRUE(std::isnan(s[1].change));

  const auto consultas = list_consultations(h);
  ASSERT_EQ(consultas.size(), 3u);
  EXPECT_EQ(consultas[0].metrics[0].previous, std::nullopt);
  EXPECT_EQ(consultas[0].metrics[0].change, std::nullopt);
  EXPECT_EQ(consultas[1].metrics[0].previous, 6400);
  const auto comparacao = compare_consultations(h, dia("2025-04-10"), dia("2025-05-10"));
  ASSERT_TRUE(comparacao);
  EXPECT_EQ(comparacao->rows[0].from, 7100);
  EXPECT_EQ(comparacao->rows[0].change, std::nullopt);
  EXPECT_EQ(compare_consultations(h, dia("2025-03-10"), dia("2025-04-10"))->rows[0].change, 700);

  // Alone, it keeps the key.
  h.records.resize(1);
  EXPECT_EQ(metric_series(h).at(0).key, "sangue_leucocitos");
}

// A result printed as a bound keeps its mark in the series, the
// consultation and the comparison, and no change is made up from it.
TEST(SeriesDeSangue, LimiteSemVariacao) {
  Metric abaixo = m("sangue_pcr", 0.5, "Proteína C reativa", "mg/L");
  abaixo.qualifier = "<";
  History h;
  h.records = {
      sangue("b", "2025-04-10T08:00:00", {m("sangue_pcr", 3, "Proteína C reativa", "mg/L")}),
      sangue("a", "2025-03-10T08:00:00", {abaixo}),
  };
  const auto s = metric_series(h);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].points[0].qualifier, "<");
  EXPECT_EQ(s[0].points[1].qualifier, std::nullopt);
  EXPECT_TRUE(std::isnan(s[0].change));
  EXPECT_EQ(s[0].changePercent, std::nullopt);
  EXPECT_EQ(escrever_compacto(para_json(s[0].points[0])), R"({"at":"2025-03-10T08:00:00","value":0.5,"qualifier":"<"})");
  const auto consultas = list_consultations(h);
  const ConsultationMetric& hoje = consultas[0].metrics[0];
  EXPECT_EQ(hoje.previous, 0.5);
  EXPECT_EQ(hoje.previousQualifier, "<");
  EXPECT_EQ(hoje.change, std::nullopt);
  const auto comparacao = compare_consultations(h, dia("2025-03-10"), dia("2025-04-10"));
  ASSERT_TRUE(comparacao);
  EXPECT_EQ(comparacao->rows[0].fromQualifier, "<");
  EXPECT_EQ(comparacao->rows[0].change, std::nullopt);
  EXPECT_EQ(escrever_compacto(para_json(comparacao->rows[0])),
            R"({"key":"sangue_pcr","label":"Proteína C reativa","unit":"mg/L","from":0.5,"to":3.0,"change":null,)"
            R"("changePercent":null,"fromQualifier":"<"})");
}

}  // namespace
}  // namespace quorlane

namespace quorlane {
namespace {

// The rows of a comparison as label, from, to and change.
std::vector<std::string> linhas_comparadas(const std::optional<ConsultationComparison>& c) {
  std::vector<std::string> r;
  if (!c) return r;
  const auto numero = [](std::optional<double> v) { return v ? numero_com_virgula(*v, 2) : std::string("—"); };
  for (const auto& l : c->rows)
    r.push_back(l.label + ": " + numero(l.from) + " → " + numero(l.to) + " (" + numero(l.change) + ")");
  return r;
}

// A day of two collections, the first holding a glucose twice (no time
// tells the two apart): every result of either day is in a row of the
// comparison, each row labelled with what its results are.
TEST(SeriesDeSangue, ComparacaoComColetasDoDiaERepeticoes) {
  History h;
  h.records = {
      sangue("d", "2025-02-20T10:00:00", {m("sangue_glicose", 260, "Glicose", "mg/dL")}),
      sangue("c", "2025-02-20T07:00:00",
             {m("sangue_glicose", 92, "Glicose jejum", "mg/dL"), m("sangue_glicose", 95, "Glicose jejum", "mg/dL"),
              m("sangue_hemoglobina", 13, "Hemoglobina", "g/dL")}),
      sangue("b", "2025-01-10T08:00:00",
             {m("sangue_glicose", 90, "Glicose", "mg/dL"), m("sangue_hemoglobina", 12.5, "Hemoglobina", "g/dL")}),
      sangue("a", "2024-12-01T07:00:00", {m("sangue_glicose", 5, "Glicose jejum", "mmol/L")}),
  };
  struct Caso {
    const char* porque;
    const char* de;
    const char* ate;
    std::vector<std::string> linhas;
  } casos[] = {
      {"each repeat of the day beside the visit's one result", "2025-01-10", "2025-02-20",
       {"Glicose (07:00, 1ª dosagem): 90,00 → 92,00 (2,00)", "Glicose (07:00, 2ª dosagem): 90,00 → 95,00 (5,00)",
        "Glicose (10:00): 90,00 → 260,00 (170,00)", "Hemoglobina: 12,50 → 13,00 (0,50)"}},
      {"three of the day beside one: whose would it be? Each alone", "2025-02-20", "2025-01-10",
       {"Glicose: — → 90,00 (—)", "Glicose jejum (07:00, 1ª dosagem): 92,00 → — (—)",
        "Glicose jejum (07:00, 2ª dosagem): 95,00 → — (—)", "Glicose (10:00): 260,00 → — (—)",
        "Hemoglobina: 13,00 → 12,50 (-0,50)"}},
      {"the same day: each beside itself", "2025-02-20", "2025-02-20",
       {"Glicose jejum (07:00, 1ª dosagem): 92,00 → 92,00 (0,00)", "Glicose jejum (07:00, 2ª dosagem): 95,00 → 95,00 (0,00)",
        "Glicose (10:00): 260,00 → 260,00 (0,00)", "Hemoglobina: 13,00 → 13,00 (0,00)"}},
      {"a fasting glucose beside an untimed one is a glucose; mmol/L brought to mg/dL", "2024-12-01", "2025-01-10",
       {"Glicose: 90,08 → 90,00 (-0,08)", "Hemoglobina: — → 12,50 (—)"}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(linhas_comparadas(compare_consultations(h, dia(c.de), dia(c.ate))), c.linhas) << c.porque;

  // The glucose series says what all its results are.
  h.records.insert(h.records.begin(), sangue("e", "2025-03-05T07:00:00", {m("sangue_glicose", 88, "Glicose jejum", "mg/dL")}));
  const auto series = metric_series(h);
  ASSERT_EQ(series[0].key, "sangue_glicose");
  EXPECT_EQ(series[0].label, "Glicose");
  EXPECT_EQ(series[1].label, "Hemoglobina");
  History so_jejum;
  so_jejum.records = {h.records[0], h.records.back()};
  EXPECT_EQ(metric_series(so_jejum)[0].label, "Glicose jejum");
}

}  // namespace
}  // namespace quorlane
