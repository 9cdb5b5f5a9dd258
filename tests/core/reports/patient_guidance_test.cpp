#include "core/reports/patient_guidance.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/numbers.hpp"

namespace quorlane {
namespace {

constexpr Dia kDia{2025, 8, 31};

ConsultationMetric linha(std::string key, std::string label, double value, std::string unit) {
  ConsultationMetric m;
  m.key = std::move(key);
  m.label = std::move(label);
  m.value = value;
  m.unit = std::move(unit);
  return m;
}

TEST(OrientacoesDaConsulta, NumerosDaFolha) {
  const struct {
    double valor;
    const char* unidade;
    const char* esperado;
  } casos[] = {
      {80, "kg", "80,0 kg"},         // a unit always has one decimal
      {72.46, "kg", "72,5 kg"},
      {27.25, "kg/m²", "27,3 kg/m²"},  // halfway goes away from zero
      {8450.4, "cm³", "8450 cm³"},
      {812.6, "g", "812,6 g"},      // unlike the report, "g" keeps its decimal
      {3, "", "3"},
      {2.25, "", "2,3"},            // one decimal, not two
      {1.15, "", "1,2"},            // rounded as typed, not as its binary value
      {-2.25, "", "-2,3"},
      {9.96, "kg", "10,0 kg"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(valor_da_orientacao(c.valor, c.unidade), c.esperado) << c.valor << c.unidade;
  EXPECT_EQ(numero_com_virgula_longe_do_zero(-0.04, 1), "0,0");
  EXPECT_EQ(numero_com_virgula_longe_do_zero(6.5, 0), "7");
  EXPECT_EQ(numero_com_virgula_longe_do_zero(1e21, 0), "1000000000000000000000");
}

TEST(OrientacoesDaConsulta, LinhasDeMedidasESintomas) {
  const std::vector<ConsultationMetric> linhas = {
      linha("volume_pernas", "Volume das pernas", 8450.4, "cm³"),
      linha("sintoma_inchaco", "Inchaço no fim do dia (0 a 10)", 4, ""),
      linha("evorix_total", "Evorix (0 a 150)", 80, ""),
      linha("imc", "IMC", 27.25, "kg/m²"),
      linha("sintoma_dor", "Dor nas pernas (0 a 10)", 6.5, ""),
      linha("sintoma_coceira", "Coceira", 5, ""),
      linha("imc", "IMC repetido", 30, "kg/m²"),
  };
  EXPECT_EQ(guidance_measure_lines(linhas),
            (std::vector<LinhaDaOrientacao>{{"IMC", "27,3 kg/m²"},
                                            {"Volume das pernas", "8450 cm³"}}));
  EXPECT_EQ(guidance_symptom_lines(linhas),
            (std::vector<LinhaDaOrientacao>{{"Inchaço no fim do dia", "4 de 10"},
                                            {"Dor", "7 de 10"}}));
}

Record sangue(Dia dia) {
  Record r = novo_registro("sangue", RecordKind::blood, {dia, 7, 0, 0, 0});
  r.metrics = {new_metric("sangue_ferritina", "Ferritina", 30, "ng/mL")};
  return r;
}

TEST(OrientacoesDaConsulta, RetornoETrazer) {
  History h;
  Consultation c;
  c.date = kDia;

  // The month end is kept: 31/08 + 6 months is 28/02.
  auto o = montar_orientacoes(h, c, 6, kDia);
  ASSERT_TRUE(o) << o.error();
  EXPECT_FALSE(o->conduta);
  ASSERT_TRUE(o->retorno);
  EXPECT_EQ(texto_do_retorno(*o->retorno), "Voltar em 28/02/2026 — 6 meses a partir de hoje.");
  EXPECT_EQ(texto_do_retorno({{2025, 9, 30}, prazo_em_meses(1), std::nullopt}), "Voltar em 30/09/2025 — 1 mês a partir de hoje.");
  EXPECT_EQ(o->trazer,
            (std::vector<std::string>{
                "Os exames que fizer neste período, mesmo os pedidos por outro médico.",
                "Roupas leves ou shorts: a consulta tem pesagem, medidas e fotos."}));

  // A blood test due before the consultation goes first; one collected after
  // the day does not count.
  h.records = {sangue({2025, 9, 1}), sangue({2025, 2, 20})};
  o = montar_orientacoes(h, c, 6, kDia);
  ASSERT_TRUE(o);
  ASSERT_EQ(o->trazer.size(), 3u);
  EXPECT_EQ(o->trazer[0], "Os exames de sangue pedidos hoje: a última coleta é de 20/02/2025.");
  h.records = {sangue({2025, 3, 1})};
  EXPECT_EQ(montar_orientacoes(h, c, 6, kDia)->trazer.size(), 2u);
}

// Made on the consultation's day or later, the return never falls before
// the day the handout is made: once the interval after the consultation has
// passed, it counts from that day.
TEST(OrientacoesDaConsulta, RetornoNuncaAntesDoDiaDaFolha) {
  const struct {
    Dia consulta;
    std::uint32_t meses;
    Dia hoje;
    std::optional<Dia> volta;
  } casos[] = {
      {{2026, 9, 21}, 3, {2026, 9, 21}, Dia{2026, 12, 21}},   // made at the consultation
      {{2026, 9, 21}, 3, {2026, 12, 21}, Dia{2026, 12, 21}},  // on the return day itself
      {{2026, 9, 21}, 3, {2026, 12, 24}, Dia{2027, 3, 24}},   // three days late: from today
      {{2026, 8, 31}, 6, {2027, 3, 1}, Dia{2027, 9, 1}},
      {{2026, 11, 30}, 3, {2027, 3, 1}, Dia{2027, 6, 1}},     // 28/02 has passed
      {{2026, 9, 21}, 3, {2026, 1, 1}, Dia{2026, 12, 21}},    // a day after the making one
      {{2026, 9, 21}, 0, {2026, 12, 24}, std::nullopt},
      {{9999, 10, 1}, 3, {9999, 10, 1}, std::nullopt},       // past the years a day holds
  };
  for (const auto& c : casos) {
    const auto r = retorno_da_folha(c.consulta, c.meses, c.hoje);
    EXPECT_EQ(r ? std::optional(r->dia) : std::nullopt, c.volta) << texto_do_dia(c.consulta) << " " << c.meses
                                                                 << " " << texto_do_dia(c.hoje);
    if (r) {
      EXPECT_EQ(r->prazo, prazo_em_meses(c.meses));
    }
  }
  History h;
  Consultation c;
  c.date = {2026, 9, 21};
  const auto o = montar_orientacoes(h, c, 3, {2026, 12, 24});
  ASSERT_TRUE(o && o->retorno);
  EXPECT_EQ(texto_do_retorno(*o->retorno), "Voltar em 24/03/2027 — 3 meses a partir de hoje.");
}

// The return as the plan writes it, on the handout: weeks and days as a
// day, a span as its two days, and a plan that sets no day as it says,
// with nothing to bring to a visit that will not be.
TEST(OrientacoesDaConsulta, RetornoComoACondutaEscreve) {
  const struct {
    const char* conduta;
    Dia hoje;
    const char* retorno;  // the "Seu retorno" line
    std::size_t trazer;
  } casos[] = {
      {"Retornar em 8 semanas", {2026, 12, 24}, "Voltar em 18/02/2027 — 8 semanas a partir de hoje.", 2},
      {"Retorno em 90 dias", {2026, 12, 24}, "Voltar em 24/03/2027 — 90 dias a partir de hoje.", 2},
      {"Voltar em 15 dias", {2026, 12, 24}, "Voltar em 08/01/2027 — 15 dias a partir de hoje.", 2},
      {"Retorno em 1 semana", {2026, 12, 24}, "Voltar em 31/12/2026 — 1 semana a partir de hoje.", 2},
      {"Retorno em 3 a 4 meses", {2026, 12, 24}, "Voltar entre 24/03/2027 e 24/04/2027 — 3 a 4 meses a partir de hoje.", 2},
      // Made a week late, the days count from the day it is made.
      {"Voltar em 15 dias", {2027, 1, 15}, "Voltar em 30/01/2027 — 15 dias a partir de hoje.", 2},
      {"Retorno em 30 a 45 dias", {2027, 1, 30}, "Voltar entre 01/03/2027 e 16/03/2027 — 30 a 45 dias a partir de hoje.", 2},
      {"Sem necessidade de retorno", {2026, 12, 24}, "Sem necessidade de retorno.", 0},
      {"Retorno se necessário", {2026, 12, 24}, "Sem retorno marcado: volte quando precisar.", 2},
      // The words clinicians write, each as the plan names it.
      {"Controle em 3 meses", {2026, 12, 24}, "Voltar em 24/03/2027 — 3 meses a partir de hoje.", 2},
      {"Retorno 3m", {2026, 12, 24}, "Voltar em 24/03/2027 — 3 meses a partir de hoje.", 2},
      {"Retorno quinzenal", {2026, 12, 24}, "Voltar em 08/01/2027 — 15 dias a partir de hoje.", 2},
      {"Retorno em 1 mês e meio", {2026, 12, 24}, "Voltar em 08/02/2027 — 1 mês e meio a partir de hoje.", 2},
      {"Retorno em 1 mês e meio", {2027, 2, 10}, "Voltar em 25/03/2027 — 1 mês e meio a partir de hoje.", 2},
      {"Retorno dia 15/03/2027", {2026, 12, 24}, "Voltar em 15/03/2027.", 2},
      {"Retorno dia 15/03/2027", {2027, 3, 15}, "Voltar em 15/03/2027.", 2},
      // The day named gone by the day the handout is made: no day printed.
      {"Retorno dia 15/03/2027", {2027, 3, 16}, "(nada)", 2},
      {"Alta do acompanhamento", {2026, 12, 24}, "Alta do acompanhamento: não há retorno marcado.", 0},
      {"Alta.", {2026, 12, 24}, "Alta do acompanhamento: não há retorno marcado.", 0},
  };
  History h;
  Consultation c;
  c.date = {2026, 12, 24};
  for (const auto& caso : casos) {
    c.plan = caso.conduta;
    const auto o = montar_orientacoes(
        h, c, prazo_da_folha(std::nullopt, ler_retorno_da_conduta(caso.conduta, c.date), 6), 6, caso.hoje);
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(o->retorno ? texto_do_retorno(*o->retorno) : o->sem_dia.value_or("(nada)"), caso.retorno) << caso.conduta;
    EXPECT_EQ(o->trazer.size(), caso.trazer) << caso.conduta;
    EXPECT_EQ(o->sem_retorno, caso.trazer == 0) << caso.conduta;
  }
}

TEST(OrientacoesDaConsulta, SemCondutaNemRetornoRecusa) {
  History h;
  Consultation c;
  c.date = kDia;
  c.plan = " \n\u00a0";
  const auto recusa = montar_orientacoes(h, c, 0, kDia);
  ASSERT_FALSE(recusa);
  EXPECT_EQ(recusa.error(), "escreva a conduta ou combine o retorno antes de imprimir a folha");
  c.plan = "  Meia de compressão.\n";
  const auto so_conduta = montar_orientacoes(h, c, 0, kDia);
  ASSERT_TRUE(so_conduta);
  EXPECT_EQ(so_conduta->conduta, "Meia de compressão.");
  EXPECT_FALSE(so_conduta->retorno);
}

}  // namespace
}  // namespace quorlane
