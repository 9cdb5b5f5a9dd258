#include "core/reports/consultation_report.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quorlane {
namespace {

ConsultationMetric linha(std::string key, double value, std::string unit = "") {
  ConsultationMetric m;
  m.key = std::move(key);
  m.label = m.key;
  m.value = value;
  m.unit = std::move(unit);
  return m;
}

ConsultationMetric com_anterior(ConsultationMetric m, double anterior, std::int64_t dias) {
  const DataHora agora{{2025, 3, 5}, 10, 0, 0, 0};
  m.previous = anterior;
  m.previousAt = data_hora_de_segundos(segundos_desde_epoca(agora) - dias * 86400);
  m.previousDays = dias;
  m.change = m.value - anterior;
  return m;
}

TEST(LaudoDaConsulta, TextoDaVariacao) {
  const struct {
    ConsultationMetric linha;
    const char* esperado;
  } casos[] = {
      {com_anterior(linha("peso", 48.5, "kg"), 47.0, 30), "+1,5 kg (+3,2 %)"},
      {com_anterior(linha("cintura", 70.2, "cm"), 71.0, 30), "-0,8 cm (-1,1 %)"},
      {com_anterior(linha("gordura", 812, "g"), 810, 30), "+2 g (+0,2 %)"},
      // A previous value of 0 has no percentage.
      {com_anterior(linha("edema", 2, ""), 0, 30), "+2"},
      {com_anterior(linha("peso", 47.0, "kg"), 47.0, 30), "0,0 kg (0,0 %)"},
      {linha("peso", 47.0, "kg"), ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(texto_da_variacao_da_medida(c.linha), c.esperado) << c.linha.key;
  // The comparison passes its own percentage, or none.
  EXPECT_EQ(texto_da_variacao(2, "g", std::nullopt), "+2 g");
  EXPECT_EQ(texto_da_variacao(-1.25, "", -2.5), "-1,25 (-2,5 %)");
  // What rounds to zero has no sign, as on screen; each part its own.
  EXPECT_EQ(texto_da_variacao(0.004, "", 0.01), "0,00 (0,0 %)");
  EXPECT_EQ(texto_da_variacao(-0.04, "cm", -0.04), "0,0 cm (0,0 %)");
  EXPECT_EQ(texto_da_variacao(0.04, "kg", 0.06), "0,0 kg (+0,1 %)");
  EXPECT_EQ(texto_da_variacao(-0.3, "g", std::nullopt), "0 g");
  // A unit with digits does not make a zero change show a sign.
  EXPECT_EQ(texto_da_variacao(0.01, "10^3/µL", std::nullopt), "0,0 10^3/µL");
}

TEST(LaudoDaConsulta, AnteriorAntigoPassadosUmAno) {
  const auto peso = linha("peso", 80, "kg");
  EXPECT_EQ(texto_do_valor_anterior(com_anterior(peso, 82, 365)), "82,0 kg");
  EXPECT_EQ(texto_do_valor_anterior(com_anterior(peso, 82, 366)), "82,0 kg (antigo)");
  EXPECT_EQ(texto_do_valor_anterior(peso), "");
}

TEST(LaudoDaConsulta, EvorixESintomas) {
  EXPECT_EQ(texto_do_evorix(com_anterior(linha("evorix_total", 87), 95, 358)),
            "87 de 150 — antes 95, em 12/03/2024.");
  auto sem_dia = com_anterior(linha("evorix_total", 87.4), 95, 10);
  sem_dia.previousAt.reset();
  EXPECT_EQ(texto_do_evorix(sem_dia), "87 de 150 — antes 95.");
  EXPECT_EQ(texto_do_evorix(linha("evorix_total", 86.5)), "87 de 150.");
  EXPECT_EQ(texto_do_sintoma_anterior(com_anterior(linha("sintoma_dor", 3), 7, 28)),
            "7 em 05/02/2025");
}

TEST(LaudoDaConsulta, LinhasPorTabela) {
  const std::vector<ConsultationMetric> linhas = {
      linha("peso", 80), linha("sintoma_dor", 4), linha("evorix_total", 60),
      linha("sintoma_inchaco", 2), linha("evorix_total", 61), linha("imc", 27)};
  const auto t = separar_linhas_do_laudo(linhas);
  ASSERT_NE(t.evorix, nullptr);
  EXPECT_EQ(t.evorix->value, 60);  // the first one counts
  ASSERT_EQ(t.sintomas.size(), 2u);
  EXPECT_EQ(t.sintomas[1]->key, "sintoma_inchaco");
  ASSERT_EQ(t.medidas.size(), 2u);
  EXPECT_EQ(t.medidas[1]->key, "imc");
}

TEST(LaudoDaConsulta, ReferenciaEOrigemDoExame) {
  Record r = novo_registro("sangue", RecordKind::blood, {{2025, 3, 1}, 7, 45, 0, 0});
  r.source = "Laboratório Central";
  r.metrics = {new_metric("sangue_ferritina", "Ferritina", 30, "ng/mL"),
               new_metric("sangue_hb", "Hemoglobina", 12.5, "g/dL")};
  r.details = {{"Ferritina", "sem referência"}, {"Ferritina (referência)", "15 a 150"}};
  const auto linhas = linhas_de_sangue(r);
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0].metrica, &r.metrics[0]);
  EXPECT_EQ(linhas[0].referencia, "15 a 150");
  EXPECT_EQ(linhas[1].referencia, "");
  EXPECT_EQ(linha_de_origem(r), "Exame de sangue · 01/03/2025 07:45 · Laboratório Central");
  r.kind = RecordKind::contorno;
  r.source.reset();
  EXPECT_EQ(linha_de_origem(r), "Contorno (fotos 3D) · 01/03/2025 07:45");
}

MetricSeries serie(std::string label, std::string unit, std::vector<std::pair<DataHora, double>> p) {
  MetricSeries s;
  s.key = s.label = std::move(label);
  s.unit = std::move(unit);
  for (auto& [at, v] : p) s.points.push_back({at, v});
  return s;
}

TEST(LaudoDaConsulta, GeometriaDoGrafico) {
  const DataHora jan{{2025, 1, 10}, 8, 0, 0, 0}, fev{{2025, 2, 9}, 8, 0, 0, 0},
      mar{{2025, 3, 11}, 8, 0, 0, 999'000'000};
  const auto g = montar_grafico(serie("Peso", "kg", {{jan, 80}, {fev, 78}, {mar, 76}}), 200);
  ASSERT_TRUE(g);
  // pad = 0.15 × max(4, 80, 1) = 12: lo 64, hi 92.
  EXPECT_DOUBLE_EQ(g->base, 158);
  EXPECT_EQ(g->grade[0].valor, "64,0 kg");
  EXPECT_EQ(g->grade[1].valor, "78,0 kg");
  EXPECT_EQ(g->grade[2].valor, "92,0 kg");
  EXPECT_DOUBLE_EQ(g->grade[2].y, 198);
  ASSERT_EQ(g->pontos.size(), 3u);
  EXPECT_DOUBLE_EQ(g->pontos[0].x, 32);
  EXPECT_DOUBLE_EQ(g->pontos[1].x, 112);  // halfway in time; the fraction of a second ignored
  EXPECT_DOUBLE_EQ(g->pontos[2].x, 192);
  EXPECT_NEAR(g->pontos[0].y, 158 + 16.0 / 28 * 40, 1e-9);
  EXPECT_NEAR(g->pontos[2].y, 158 + 12.0 / 28 * 40, 1e-9);
  EXPECT_EQ(g->primeira_data, "10/01/25");
  EXPECT_EQ(g->ultima_data, "11/03/25");

  // Every point at one time: all at x = 112; one value: pad from |hi|, and
  // a score of 0 has no scale below 0: it sits on the bottom line.
  const auto juntos = montar_grafico(serie("Dor", "", {{jan, 0}, {jan, 0}}), 100);
  ASSERT_TRUE(juntos);
  for (const auto& p : juntos->pontos) EXPECT_DOUBLE_EQ(p.x, 112);
  EXPECT_EQ(juntos->grade[0].valor, "0");
  EXPECT_EQ(juntos->grade[2].valor, "0,15");
  EXPECT_DOUBLE_EQ(juntos->pontos[0].y, 58);

  const auto um = montar_grafico(serie("Dor", "", {{jan, 5}}), 100);
  ASSERT_TRUE(um);
  EXPECT_EQ(um->ultima_data, std::nullopt);
}

// The padding of the scale never takes a series with nothing below zero
// under zero; one with a value below zero keeps its padding.
TEST(LaudoDaConsulta, EscalaSemNadaNegativoNaoPassaDeZero) {
  const DataHora a{{2025, 1, 10}, 8, 0, 0, 0}, b{{2025, 2, 9}, 8, 0, 0, 0},
      c{{2025, 3, 11}, 8, 0, 0, 0};
  struct Caso {
    const char* porque;
    std::vector<std::pair<DataHora, double>> pontos;
    const char* unidade;
    double lo;
    const char* rotulo_de_baixo;
  };
  const Caso casos[] = {
      // pad 0.15 × max(950, 1000, 1) = 150 would start the scale at -100
      // (its labels with their unit too wide for the room: numbers alone)
      {"a ferritin of 50 beside 1000", {{a, 50}, {b, 1000}, {c, 120}}, "ng/mL", 0, "0,0"},
      // pad 0.15 × max(0.02, 0.12, 1) = 0.15 would start it at -0.05
      {"small values whose pad passes them", {{a, 0.1}, {b, 0.12}}, "", 0, "0"},
      {"a value of 0 on the bottom line", {{a, 0}, {b, 3}}, "", 0, "0"},
      {"a padding that stays above zero is kept", {{a, 80}, {b, 76}}, "kg", 64, "64,0 kg"},
      {"a value below zero keeps the padding under it", {{a, -2}, {b, 2}}, "", -2.6, "-2,60"},
  };
  for (const auto& k : casos) {
    const auto g = montar_grafico(serie("Série", k.unidade, k.pontos), 200);
    ASSERT_TRUE(g) << k.porque;
    EXPECT_EQ(g->grade[0].valor, k.rotulo_de_baixo) << k.porque;
    // The bottom line is lo: the lowest value v sits (v − lo) / (hi − lo)
    // × 40 above it, where hi = the highest value plus the padding.
    double menor = k.pontos[0].second, maior = menor;
    for (const auto& [t, v] : k.pontos) menor = std::min(menor, v), maior = std::max(maior, v);
    const double hi = maior + 0.15 * std::max({maior - menor, std::fabs(maior), 1.0});
    double y_do_menor = g->pontos[0].y;
    for (const auto& p : g->pontos) y_do_menor = std::min(y_do_menor, p.y);
    EXPECT_NEAR(y_do_menor, g->base + (menor - k.lo) / (hi - k.lo) * 40, 1e-9) << k.porque;
    for (const auto& p : g->pontos) EXPECT_GE(p.y, g->base - 1e-9) << k.porque;
  }
  // The ferritin's 50 stands 50 / (1000 + 150) of the way up from 0.
  const auto g = montar_grafico(serie("Ferritina", "ng/mL", {{a, 50}, {b, 1000}}), 200);
  ASSERT_TRUE(g);
  EXPECT_NEAR(g->pontos[0].y, g->base + 50.0 / 1150 * 40, 1e-9);
  EXPECT_EQ(g->grade[2].valor, "1150,0");
}

// A series of blood results, some printed by the laboratory as a bound.
MetricSeries serie_de_sangue(std::string key, std::string unit,
                             std::vector<std::tuple<DataHora, double, const char*>> p) {
  MetricSeries s;
  s.key = std::move(key);
  s.label = "Exame";
  s.unit = std::move(unit);
  for (auto& [at, v, marca] : p)
    s.points.push_back({at, v, marca ? std::optional<std::string>(marca) : std::nullopt});
  return s;
}

// A bound is drawn at its bound as a triangle pointing the way its value
// lies, never joined by the line; the line breaks at it; the note under the
// chart names each bound once.
TEST(LaudoDaConsulta, ResultadoNoLimiteFicaForaDaLinha) {
  const auto dia = [](unsigned m) { return DataHora{{2025, m, 1}, 8, 0, 0, 0}; };
  const auto s = serie_de_sangue("sangue_ferritina", "ng/mL",
                                 {{dia(1), 120, nullptr},
                                  {dia(2), 240, nullptr},
                                  {dia(3), 1000, ">"},
                                  {dia(4), 300, nullptr},
                                  {dia(5), 280, nullptr},
                                  {dia(6), 2, "<"},
                                  {dia(7), 1000, ">"}});
  const auto g = montar_grafico(s, 200);
  ASSERT_TRUE(g);
  // The bounds are on the scale like any value: 2 − 150 stops at 0.
  EXPECT_EQ(g->grade[0].valor, "0,0");
  const double hi = 1000 + 0.15 * 1000;
  const auto y = [&](double v) { return g->base + v / hi * 40; };
  ASSERT_EQ(g->pontos.size(), 4u);
  ASSERT_EQ(g->limites.size(), 3u);
  EXPECT_TRUE(g->limites[0].acima);
  EXPECT_NEAR(g->limites[0].ponto.y, y(1000), 1e-9);
  EXPECT_FALSE(g->limites[1].acima);
  EXPECT_NEAR(g->limites[1].ponto.y, y(2), 1e-9);
  EXPECT_TRUE(g->limites[2].acima);
  EXPECT_DOUBLE_EQ(g->limites[2].ponto.x, 192);
  // Two pieces of line, each of measured points only: none reaches across a bound.
  ASSERT_EQ(g->trechos.size(), 2u);
  ASSERT_EQ(g->trechos[0].size(), 2u);
  ASSERT_EQ(g->trechos[1].size(), 2u);
  EXPECT_NEAR(g->trechos[0][1].y, y(240), 1e-9);
  EXPECT_NEAR(g->trechos[1][0].y, y(300), 1e-9);
  for (const auto& trecho : g->trechos)
    for (std::size_t k = 1; k < trecho.size(); ++k)
      for (const auto& l : g->limites)
        EXPECT_FALSE(trecho[k - 1].x < l.ponto.x && l.ponto.x < trecho[k].x) << l.ponto.x;
  // Each bound once, the side above first.
  ASSERT_EQ(g->notas.size(), 2u);
  EXPECT_TRUE(g->notas[0].acima);
  EXPECT_EQ(g->notas[0].texto, "> 1000 ng/mL: acima do limite do método; não entra na linha");
  EXPECT_FALSE(g->notas[1].acima);
  EXPECT_EQ(g->notas[1].texto, "< 2 ng/mL: abaixo do limite do método; não entra na linha");

  // The triangle: its tip 1.1 mm past the point the way the value lies, its
  // flat side 0.6 mm short of it, closed.
  const auto acima = triangulo_do_limite({{100, 50}, true});
  ASSERT_EQ(acima.size(), 4u);
  EXPECT_DOUBLE_EQ(acima[1].y, 51.1);
  EXPECT_DOUBLE_EQ(acima[0].y, 49.4);
  EXPECT_DOUBLE_EQ(acima[2].x - acima[0].x, 2.0);
  EXPECT_DOUBLE_EQ(acima[3].x, acima[0].x);
  EXPECT_DOUBLE_EQ(acima[3].y, acima[0].y);
  const auto abaixo = triangulo_do_limite({{100, 50}, false});
  EXPECT_DOUBLE_EQ(abaixo[1].y, 48.9);
  EXPECT_DOUBLE_EQ(abaixo[0].y, 50.6);
}

TEST(LaudoDaConsulta, NotaDosLimites) {
  const auto dia = [](unsigned m) { return DataHora{{2025, m, 1}, 8, 0, 0, 0}; };
  struct Caso {
    const char* porque;
    MetricSeries serie;
    std::vector<std::string> notas;
  };
  const Caso casos[] = {
      {"no bound, no note",
       serie_de_sangue("sangue_tsh", "µUI/mL", {{dia(1), 2.1, nullptr}, {dia(2), 1.8, nullptr}}),
       {}},
      {"two bounds of one side, each once, in the order they came",
       serie_de_sangue("sangue_b12", "pg/mL",
                       {{dia(1), 2000, ">"}, {dia(2), 1500, ">"}, {dia(3), 2000, ">"}}),
       {"> 2000 pg/mL, > 1500 pg/mL: acima do limite do método; não entra na linha"}},
      {"the laboratory's decimals and the paper's form of ≥",
       serie_de_sangue("sangue_tfg", "mL/min/1,73 m²", {{dia(1), 60, "≥"}, {dia(2), 0.5, "≤"}}),
       {">= 60 mL/min/1,73 m²: acima do limite do método; não entra na linha",
        "<= 0,5 mL/min/1,73 m²: abaixo do limite do método; não entra na linha"}},
  };
  for (const auto& c : casos) {
    std::vector<std::string> textos;
    for (const auto& n : notas_do_grafico(c.serie)) textos.push_back(n.texto);
    EXPECT_EQ(textos, c.notas) << c.porque;
  }
  // Many bounds: the note goes on in lines that fit right of the triangle.
  std::vector<std::tuple<DataHora, double, const char*>> muitos;
  for (unsigned k = 1; k <= 12; ++k) muitos.push_back({dia(k), 1000.0 + k, ">"});
  const auto notas = notas_do_grafico(serie_de_sangue("sangue_ck", "U/L", muitos));
  ASSERT_GE(notas.size(), 2u);
  for (const auto& n : notas) {
    EXPECT_TRUE(n.acima);
    EXPECT_LE(largura_do_texto(FonteDoPdf::regular, 7, n.texto), kLimiteDireitoMm - kTextoDaNotaMm)
        << n.texto;
  }
  EXPECT_TRUE(notas.front().texto.starts_with("> 1001 U/L, > 1002 U/L")) << notas.front().texto;
  EXPECT_TRUE(notas.back().texto.ends_with("não entra na linha")) << notas.back().texto;
}

// Only bounds, or one measured value between bounds: still a chart, with
// no line drawn through a bound; among thousands of points (strips), a
// lone strip between bounds is a dash of its width.
TEST(LaudoDaConsulta, LimitesSemLinhaOuEntreMuitosPontos) {
  const auto dia = [](unsigned m) { return DataHora{{2025, m, 1}, 8, 0, 0, 0}; };
  const auto so = montar_grafico(
      serie_de_sangue("sangue_pcr", "mg/L", {{dia(1), 2, "<"}, {dia(2), 2, "<"}}), 200);
  ASSERT_TRUE(so);
  EXPECT_TRUE(so->pontos.empty());
  EXPECT_TRUE(so->trechos.empty());
  EXPECT_EQ(so->limites.size(), 2u);
  EXPECT_EQ(so->notas.size(), 1u);
  EXPECT_EQ(so->grade[0].valor, "1,7 mg/L");  // 2 − 0.15 × 2

  const auto entre =
      montar_grafico(serie_de_sangue("sangue_pcr", "mg/L",
                                     {{dia(1), 2, "<"}, {dia(2), 8, nullptr}, {dia(3), 2, "<"}}),
                     200);
  ASSERT_TRUE(entre);
  ASSERT_EQ(entre->trechos.size(), 1u);
  EXPECT_EQ(entre->trechos[0].size(), 1u);  // its square shows it
  EXPECT_GT(entre->meia_marca, 0);

  std::vector<std::tuple<DataHora, double, const char*>> muitos;
  for (int k = 0; k < 1000; ++k)
    muitos.push_back({data_hora_de_segundos(1'700'000'000 + static_cast<std::int64_t>(k) * 3600),
                      k == 500 || k == 502 ? 2.0 : 5.0 + k % 3,
                      k == 500 || k == 502 ? "<" : nullptr});
  const auto g = montar_grafico(serie_de_sangue("sangue_pcr", "mg/L", muitos), 200);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->meia_marca, 0);
  ASSERT_EQ(g->trechos.size(), 3u);
  EXPECT_EQ(g->limites.size(), 2u);
  ASSERT_EQ(g->trechos[1].size(), 2u);
  EXPECT_NEAR(g->trechos[1][1].x - g->trechos[1][0].x, 0.8, 1e-9);
  EXPECT_EQ(g->trechos[1][0].y, g->trechos[1][1].y);
  for (const auto& l : g->limites) {
    EXPECT_LT(g->trechos[0].back().x, l.ponto.x);
    EXPECT_GT(g->trechos[2].front().x, l.ponto.x);
  }
}

// Values near the largest number: a scale of numbers, never "inf" or "nan",
// and every point on the plot.
TEST(LaudoDaConsulta, GraficoPertoDoMaiorNumero) {
  const DataHora jan{{2025, 1, 10}, 8, 0, 0, 0}, fev{{2025, 2, 9}, 8, 0, 0, 0};
  const double maior = std::numeric_limits<double>::max();
  for (const auto& pontos : {std::vector<std::pair<DataHora, double>>{{jan, -maior}, {fev, maior}},
                             std::vector<std::pair<DataHora, double>>{{jan, maior}, {fev, maior}},
                             std::vector<std::pair<DataHora, double>>{{jan, -maior}, {fev, -maior}}}) {
    const auto g = montar_grafico(serie("Contagem", "", pontos), 200);
    ASSERT_TRUE(g);
    for (const auto& grade : g->grade) {
      EXPECT_EQ(grade.valor.find("inf"), std::string::npos) << grade.valor;
      EXPECT_EQ(grade.valor.find("nan"), std::string::npos) << grade.valor;
    }
    for (const auto& p : g->pontos) {
      EXPECT_TRUE(std::isfinite(p.y));
      EXPECT_GE(p.y, g->base - 1e-9);
      EXPECT_LE(p.y, g->base + 40 + 1e-9);
    }
  }
  const auto g = montar_grafico(serie("Contagem", "", {{jan, -maior}, {fev, maior}}), 200);
  EXPECT_EQ(g->grade[0].valor, "-1,80E+308");
  EXPECT_EQ(g->grade[1].valor, "0,00E+00");
  EXPECT_EQ(g->grade[2].valor, "1,80E+308");
  // A change too large for a number has no text; a percentage likewise.
  EXPECT_EQ(texto_da_variacao(HUGE_VAL, "kg", 1.0), "");
  EXPECT_EQ(texto_da_variacao(1.0, "kg", HUGE_VAL), "+1,0 kg");
}

// A blood collection of glucose results (value, unit) at a time.
Record coleta_de_glicose(DataHora quando, std::vector<std::pair<double, std::string>> valores) {
  Record r = novo_registro("sangue", RecordKind::blood, quando);
  for (const auto& [v, u] : valores)
    r.metrics.push_back(new_metric("sangue_glicose", "Glicose", v, u));
  return r;
}

// The measures of the later of two days as the report lists them: every
// result of an analyte measured more than once, as the blood table labels
// it, each beside the earlier result at its own place, or beside none.
std::vector<ConsultationMetric> medidas_do_dia(std::vector<Record> registros, Dia dia) {
  History h;
  h.records = std::move(registros);
  sort_records_by_date(h.records);
  for (const auto& c : list_consultations(h)) {
    if (c.date != dia) continue;
    const auto sangue = juntar_coletas_do_dia(h.records, dia);
    return linhas_de_medidas(separar_linhas_do_laudo(c.metrics).medidas,
                             sangue ? &*sangue : nullptr, dia, h.records);
  }
  return {};
}

TEST(LaudoDaConsulta, CadaResultadoRepetidoComOSeuIgual) {
  const Dia antes{2025, 3, 10}, hoje{2025, 3, 20};
  const auto as = [](Dia d, unsigned h) { return DataHora{d, h, 0, 0, 0}; };
  const struct Caso {
    const char* porque;
    std::vector<Record> registros;
    // label, value, previous (NAN: none), change text
    std::vector<std::tuple<std::string, double, double, std::string>> linhas;
  } casos[] = {
      {"a curve collected twice a day: fasting beside fasting, 120 min beside 120 min",
       {coleta_de_glicose(as(antes, 7), {{100, "mg/dL"}}),
        coleta_de_glicose(as(antes, 9), {{160, "mg/dL"}}),
        coleta_de_glicose(as(hoje, 7), {{92, "mg/dL"}}),
        coleta_de_glicose(as(hoje, 9), {{150, "mg/dL"}})},
       {{"Glicose (07:00)", 92, 100, "-8 mg/dL (-8,0 %)"},
        {"Glicose (09:00)", 150, 160, "-10 mg/dL (-6,2 %)"}}},
      {"two results in one collection each day, by their order",
       {coleta_de_glicose(as(antes, 7), {{100, "mg/dL"}, {160, "mg/dL"}}),
        coleta_de_glicose(as(hoje, 7), {{92, "mg/dL"}, {150, "mg/dL"}})},
       {{"Glicose (1ª dosagem)", 92, 100, "-8 mg/dL (-8,0 %)"},
        {"Glicose (2ª dosagem)", 150, 160, "-10 mg/dL (-6,2 %)"}}},
      {"two collections today after one result: each beside the earlier visit's one",
       {coleta_de_glicose(as(antes, 7), {{100, "mg/dL"}}),
        coleta_de_glicose(as(hoje, 7), {{92, "mg/dL"}}),
        coleta_de_glicose(as(hoje, 9), {{150, "mg/dL"}})},
       {{"Glicose (07:00)", 92, 100, "-8 mg/dL (-8,0 %)"}, {"Glicose (09:00)", 150, 100, "+50 mg/dL (+50,0 %)"}}},
      {"one result today after a curve: which one it is like cannot be told",
       {coleta_de_glicose(as(antes, 7), {{100, "mg/dL"}}),
        coleta_de_glicose(as(antes, 9), {{160, "mg/dL"}}),
        coleta_de_glicose(as(hoje, 7), {{92, "mg/dL"}})},
       {{"Glicose", 92, NAN, ""}}},
      {"a place in another unit is compared once converted",
       {coleta_de_glicose(as(antes, 7), {{5.5, "mmol/L"}, {160, "mg/dL"}}),
        coleta_de_glicose(as(hoje, 7), {{92, "mg/dL"}, {150, "mg/dL"}})},
       {{"Glicose (1ª dosagem)", 92, 5.5 * 18.016, "-7,1 mg/dL (-7,2 %)"},
        {"Glicose (2ª dosagem)", 150, 160, "-10 mg/dL (-6,2 %)"}}},
      {"a place in a unit that cannot be converted is not compared",
       {coleta_de_glicose(as(antes, 7), {{5.5, "mEq/L"}, {160, "mg/dL"}}),
        coleta_de_glicose(as(hoje, 7), {{92, "mg/dL"}, {150, "mg/dL"}})},
       {{"Glicose (1ª dosagem)", 92, NAN, ""},
        {"Glicose (2ª dosagem)", 150, 160, "-10 mg/dL (-6,2 %)"}}},
      {"one result each day: the earlier one",
       {coleta_de_glicose(as(antes, 7), {{100, "mg/dL"}}),
        coleta_de_glicose(as(hoje, 7), {{92, "mg/dL"}})},
       {{"Glicose", 92, 100, "-8 mg/dL (-8,0 %)"}}},
  };
  for (const auto& c : casos) {
    const auto linhas = medidas_do_dia(c.registros, hoje);
    ASSERT_EQ(linhas.size(), c.linhas.size()) << c.porque;
    for (std::size_t k = 0; k < linhas.size(); ++k) {
      const auto& [rotulo, valor, anterior, variacao] = c.linhas[k];
      EXPECT_EQ(linhas[k].label, rotulo) << c.porque;
      EXPECT_EQ(linhas[k].value, valor) << c.porque;
      EXPECT_EQ(linhas[k].previous.has_value(), !std::isnan(anterior)) << c.porque << " " << rotulo;
      if (linhas[k].previous && !std::isnan(anterior)) {
        EXPECT_EQ(*linhas[k].previous, anterior) << c.porque << " " << rotulo;
        ASSERT_TRUE(linhas[k].previousAt) << c.porque;
        EXPECT_EQ(linhas[k].previousAt->dia, antes) << c.porque;
        EXPECT_EQ(linhas[k].previousDays, 10) << c.porque;
      }
      EXPECT_EQ(linhas[k].previousAt.has_value(), linhas[k].previous.has_value()) << c.porque;
      EXPECT_EQ(texto_da_variacao_da_medida(linhas[k]), variacao) << c.porque << " " << rotulo;
    }
  }
}

// The measures list every result of an analyte measured more than once on
// the day, as the blood table labels them; a blood table of another day
// changes nothing.
TEST(LaudoDaConsulta, MedidasComCadaResultadoDoDia) {
  ConsultationMetric glicose{"sangue_glicose", "Glicose", "mg/dL", 150, {}, {}, {}, {},
                             RecordKind::blood};
  ConsultationMetric peso{"peso", "Peso", "kg", 70, {}, {}, {}, {}};
  Record sangue = novo_registro("sangue", RecordKind::blood, {{2025, 3, 14}, 7, 0, 59, 0});
  sangue.metrics = {new_metric("sangue_glicose", "Glicose (07:00:00)", 92, "mg/dL"),
                    new_metric("sangue_glicose", "Glicose (07:00:59)", 150, "mg/dL"),
                    new_metric("sangue_ferritina", "Ferritina", 80, "ng/mL")};
  const std::vector<const ConsultationMetric*> medidas{&peso, &glicose};
  const auto linhas = linhas_de_medidas(medidas, &sangue, {2025, 3, 14}, {});
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_EQ(linhas[0].label, "Peso");
  EXPECT_EQ(linhas[1].label, "Glicose (07:00:00)");
  EXPECT_EQ(linhas[1].value, 92);
  EXPECT_EQ(linhas[2].label, "Glicose (07:00:59)");
  EXPECT_EQ(linhas[2].value, 150);
  EXPECT_EQ(linhas_de_medidas(medidas, &sangue, {2025, 3, 20}, {}).size(), 2u);
  EXPECT_EQ(linhas_de_medidas(medidas, nullptr, {2025, 3, 14}, {}).size(), 2u);
}

// The measures table marks each of the day's blood results as the blood
// table does: a potassium past its critical limit on page 1 as on page 2,
// each of two glucoses with its own mark, a measure that is no blood
// result never; a key the two tables do not hold as often of is left
// unmarked rather than marked from another result.
TEST(LaudoDaConsulta, MedidasComAsMarcasDoSangue) {
  ConsultationMetric potassio{"sangue_potassio", "Potássio", "mEq/L", 7.1, {}, {}, {}, {}, RecordKind::blood};
  ConsultationMetric glicose{"sangue_glicose", "Glicose", "mg/dL", 150, {}, {}, {}, {}, RecordKind::blood};
  ConsultationMetric ferritina{"sangue_ferritina", "Ferritina", "ng/mL", 80, {}, {}, {}, {}, RecordKind::blood};
  ConsultationMetric peso{"peso", "Peso", "kg", 70, {}, {}, {}, {}};
  Record sangue = novo_registro("sangue", RecordKind::blood, {{2025, 3, 14}, 7, 0, 0, 0});
  sangue.metrics = {new_metric("sangue_potassio", "Potássio", 7.1, "mEq/L"),
                    new_metric("sangue_glicose", "Glicose (07:00)", 92, "mg/dL"),
                    new_metric("sangue_glicose", "Glicose (09:00)", 150, "mg/dL"),
                    new_metric("sangue_ferritina", "Ferritina", 80, "ng/mL")};
  sangue.details = {{"Potássio (referência)", "3,5 a 5,1 (valores críticos: < 2,5 ou > 6,5)"},
                    {"Glicose (07:00) (referência)", "70 a 99"},
                    {"Glicose (09:00) (referência)", "até 140"},
                    {"Ferritina (referência)", "15 a 150"}};
  const auto do_sangue = linhas_de_sangue(sangue);
  ASSERT_EQ(do_sangue.size(), 4u);
  EXPECT_EQ(marca_do_resultado(do_sangue[0]), " (acima, valor crítico)");
  EXPECT_EQ(marca_do_resultado(do_sangue[1]), "");
  EXPECT_EQ(marca_do_resultado(do_sangue[2]), " (acima)");
  const std::vector<const ConsultationMetric*> medidas{&peso, &potassio, &glicose, &ferritina};
  const auto linhas = linhas_de_medidas(medidas, &sangue, {2025, 3, 14}, {});
  ASSERT_EQ(linhas.size(), 5u);
  EXPECT_EQ(marcas_das_medidas(linhas, do_sangue),
            (std::vector<std::string>{"", " (acima, valor crítico)", "", " (acima)", ""}));
  // Below and below past the limit.
  sangue.metrics[0].value = potassio.value = 2.1;
  sangue.metrics[3].value = ferritina.value = 10;
  EXPECT_EQ(marcas_das_medidas(linhas_de_medidas(medidas, &sangue, {2025, 3, 14}, {}), linhas_de_sangue(sangue)),
            (std::vector<std::string>{"", " (abaixo, valor crítico)", "", " (acima)", " (abaixo)"}));
  // One glucose among the measures, two in the blood table: neither told apart.
  const std::vector<ConsultationMetric> uma{peso, glicose};
  EXPECT_EQ(marcas_das_medidas(uma, linhas_de_sangue(sangue)), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(marcas_das_medidas(uma, {}), (std::vector<std::string>{"", ""}));
}

TEST(LaudoDaConsulta, RotulosDaEscalaFicamAEsquerdaDoGrafico) {
  struct Caso {
    const char* porque;
    double valores[3];
    const char* unidade;
    std::vector<std::string> rotulos;
  };
  const Caso casos[] = {
      {"value and unit fit", {64, 78, 92}, "kg", {"64,0 kg", "78,0 kg", "92,0 kg"}},
      {"a long unit is said once, in the title",
       {96543.2, 113580.2, 130617.2},
       "unidades arbitrárias por mililitro de plasma",
       {"96543,2", "113580,2", "130617,2"}},
      {"sixteen digits in a power of ten",
       {1049382715604938.0, 1234567890123456.0, 1419753064641975.0},
       "",
       {"1,05E+15", "1,23E+15", "1,42E+15"}},
      {"negative zero never shows", {-0.004, 1, 2}, "", {"0,00", "1", "2"}},
  };
  for (const auto& c : casos) {
    const auto r = rotulos_da_escala(c.valores, c.unidade);
    EXPECT_EQ(r, c.rotulos) << c.porque;
    for (const auto& t : r)
      EXPECT_LE(largura_do_texto(FonteDoPdf::regular, 7, t), kLarguraDoRotuloDaEscalaMm) << t;
  }
}

TEST(LaudoDaConsulta, MuitosPontosFicamLegiveis) {
  struct Caso {
    std::size_t pontos;
    double meia_marca, largura_da_linha;
  };
  // 160 mm of plot: whole squares 2 mm apart or more, half ones down to
  // 0.6 mm, then the line alone.
  const Caso casos[] = {{2, 0.7, 1.0},   {81, 0.7, 1.0},     {82, 0.35, 0.75},
                        {267, 0.35, 0.75}, {268, 0.0, 0.75}, {5000, 0.0, 0.75}};
  for (const auto& c : casos) {
    std::vector<std::pair<DataHora, double>> valores;
    for (std::size_t k = 0; k < c.pontos; ++k)
      valores.push_back({data_hora_de_segundos(1'700'000'000 + static_cast<std::int64_t>(k) * 3600),
                         static_cast<double>(k % 7)});
    const auto g = montar_grafico(serie("Peso", "kg", valores), 200);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->pontos.size(), c.pontos);
    EXPECT_DOUBLE_EQ(g->meia_marca, c.meia_marca) << c.pontos;
    EXPECT_DOUBLE_EQ(g->largura_da_linha, c.largura_da_linha) << c.pontos;
    // No bound: the line in one piece.
    ASSERT_EQ(g->trechos.size(), 1u);
    const auto& linha = g->trechos[0];
    if (c.pontos <= 267) {
      EXPECT_EQ(linha.size(), c.pontos);
      EXPECT_TRUE(g->faixas.empty());
    } else {
      // One mean per 0.8 mm strip: at most 201 along 160 mm; a strip whose
      // values differ has its spread as a grey stroke.
      EXPECT_LE(linha.size(), 201u);
      EXPECT_GE(linha.size(), 190u);
      EXPECT_LE(g->faixas.size(), linha.size());
      EXPECT_GT(g->faixas.size(), 0u);
      for (std::size_t k = 1; k < linha.size(); ++k) EXPECT_GT(linha[k].x, linha[k - 1].x);
    }
  }
}

TEST(LaudoDaConsulta, NoMaximoTresGraficos) {
  const DataHora a{{2025, 1, 1}, 8, 0, 0, 0}, b{{2025, 2, 1}, 8, 0, 0, 0};
  const std::vector<MetricSeries> series = {
      serie("A", "kg", {{a, 1}, {b, 2}}), serie("B", "", {{a, 1}}),
      serie("C", "cm", {{a, 1}, {b, 2}}), serie("D", "%", {{a, 1}, {b, 2}}),
      serie("E", "cm", {{a, 1}, {b, 2}})};
  std::string titulos;
  for (const auto* s : series_com_grafico(series)) titulos += titulo_do_grafico(*s) + ";";
  EXPECT_EQ(titulos, "A (kg);C (cm);D (%);");
  EXPECT_EQ(titulo_do_grafico(series[1]), "B");
}

TEST(LaudoDaConsulta, AchadosSemAsReferenciasDaTabelaDeSangue) {
  Record sangue;
  sangue.id = "sangue-20250305T080000";
  sangue.kind = RecordKind::blood;
  sangue.measuredAt = {{2025, 3, 5}, 8, 0, 0, 0};
  sangue.metrics = {{"sangue_ferritina", "Ferritina", 35, "ng/mL"},
                    {"sangue_tsh", "TSH", 2.1, "mUI/L"}};
  sangue.details = {{"Ferritina (referência)", "15 a 150 ng/mL"},
                    {"Jejum", "12 horas"},
                    {"Ferritina (referência)", "outra faixa"},  // the table prints only the first
                    {"TSH (referência)", "0,4 a 4,0 mUI/L"}};
  Record ficha;
  ficha.id = "ficha-20250305T100000";
  ficha.kind = RecordKind::clinical;
  ficha.details = {{"Tipo", "Tipo II"}, {"TSH (referência)", "escrito à mão"}};
  Record anterior = sangue;  // an earlier collection of the same day: in the table too
  anterior.id = "sangue-20250305T070000";
  anterior.measuredAt.hora = 7;
  Consultation c;
  c.records = {anterior, sangue, ficha};
  const auto textos = [](const std::vector<const Detail*>& d) {
    std::vector<std::string> r;
    for (const auto* x : d) r.push_back(x->label + ": " + x->value);
    return r;
  };
  EXPECT_EQ(textos(detalhes_da_avaliacao(c, &c.records[1])),
            (std::vector<std::string>{"Jejum: 12 horas", "Ferritina (referência): outra faixa",
                                      "Jejum: 12 horas", "Ferritina (referência): outra faixa",
                                      "Tipo: Tipo II", "TSH (referência): escrito à mão"}));
  // A table of an earlier day: the day's own blood records keep their details.
  Record de_outro_dia = sangue;
  de_outro_dia.measuredAt.dia = {2025, 2, 1};
  EXPECT_EQ(detalhes_da_avaliacao(c, &de_outro_dia).size(), 10u);
  // Without a blood table every detail is a finding.
  EXPECT_EQ(detalhes_da_avaliacao(c, nullptr).size(), 10u);
  // The mark of a weighing stored over a doubt is the program's, not a finding.
  Record pesagem;
  pesagem.kind = RecordKind::bioimpedance;
  pesagem.details = {{std::string(kRotuloDaDuvidaDaPesagem), std::string(kGuardadaApesarDaDuvida)}};
  c.records.push_back(pesagem);
  EXPECT_EQ(detalhes_da_avaliacao(c, nullptr).size(), 10u);
}

}  // namespace
}  // namespace quorlane
