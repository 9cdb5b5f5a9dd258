#pragma once
// The texts and figures of the consultation report that do not need the PDF
// library: how the day's rows split into the report's tables, the questionnaire
// line, the change texts, the record kind labels, the origin lines and the
// geometry of an evolution chart. The page writer (app/reports/
// consultation_report_pdf) only places what these give.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/imports/blood_records.hpp"
#include "core/records/history.hpp"
#include "core/records/history_queries.hpp"
#include "core/reports/pdf_layout.hpp"

namespace quorlane {

// --- Rows ------------------------------------------------------------------------

// The consultation's rows by table, each in row order: the questionnaire
// total (the first `evorix_total` row), the four symptom rows and every other
// row (the measures).
struct LinhasDoLaudo {
  const ConsultationMetric* evorix = nullptr;
  std::vector<const ConsultationMetric*> sintomas;
  std::vector<const ConsultationMetric*> medidas;
};
LinhasDoLaudo separar_linhas_do_laudo(const std::vector<ConsultationMetric>& linhas);

// "87 de 150 — antes 95, em 12/03/2025." (the earlier part only with a
// previous value, its day only when known).
std::string texto_do_evorix(const ConsultationMetric& total);

// A whole number as the report prints scores and totals.
std::string numero_inteiro(double valor);

// The symptoms table's "Antes" cell: the earlier score, then " em " and its
// day when known; empty without an earlier score.
std::string texto_do_sintoma_anterior(const ConsultationMetric& linha);

// The "Anterior" cell: the previous value, " (antigo)" when it is more than
// 365 days older; empty without one.
std::string texto_do_valor_anterior(const ConsultationMetric& linha);

// "+1,5 kg (+3,2 %)": "+" for a change above 0, the value as formatar_valor,
// the percentage with one decimal when given, every "." then a ",".
std::string texto_da_variacao(double variacao, std::string_view unidade,
                              std::optional<double> percentual);

// The measures table's change text: the percentage of the change over the
// previous value's magnitude, none when that value is 0 or absent. Empty
// without a change.
std::string texto_da_variacao_da_medida(const ConsultationMetric& linha);

// --- Records ---------------------------------------------------------------------

// "Bioimpedância", "DEXA", "Volume de perna", "Fita métrica", "Ultrassom",
// "Ficha clínica", "Exame de sangue", "Sintomas", "Evorix", "Contorno (fotos 3D)".
std::string_view rotulo_do_tipo_no_laudo(RecordKind tipo);

// "Bioimpedância · 05/03/2025 10:30 · InBody 270" (the source only when given).
std::string linha_de_origem(const Record& registro);

// The value of the blood metric's reference detail (the first detail labelled
// with the metric's label and " (referência)"); none when the record has none.
std::optional<std::string> referencia_do_exame(const Record& registro, const Metric& metrica);

// The lines of the "Avaliação clínica" section: every detail of the
// consultation's records in order, less the references that the blood table
// prints beside their results (those of `sangue`, the record that table
// shows; none when it shows none), so a result's reference is not printed
// twice.
std::vector<const Detail*> detalhes_da_avaliacao(const Consultation& consulta,
                                                 const Record* sangue);

// The blood record of a consultation day (the latest collected on or before
// it) and its due notice, judged on that day for the interval in months.
struct SangueDaConsulta {
  const Record* registro = nullptr;
  std::optional<BloodTestOverdue> aviso;
};
SangueDaConsulta sangue_da_consulta(const History& historico, Dia dia, std::uint32_t meses);

// --- Evolution chart ----------------------------------------------------------------

inline constexpr double kAlturaDoGraficoMm = 52.0;  // kept on one page
// Above every chart but the first, so its title keeps clear of the dates
// under the chart before it.
inline constexpr double kEspacoEntreGraficosMm = 3.0;
inline constexpr std::size_t kMaximoDeGraficos = 3;

// One chart, in page millimetres, from the line under its title (`topo`).
struct GraficoDaSerie {
  struct Grade {
    double y = 0;
    std::string valor;  // at x = 18, 1 mm under the line
  };
  Grade grade[3];                 // lo, middle, hi, bottom up; lines from x = 32 to 192
  std::vector<PontoMm> pontos;    // the polyline, oldest first
  std::string primeira_data;      // "%d/%m/%y" at x = 32
  std::optional<std::string> ultima_data;  // at x = 180, when there are two points or more
  double base = 0;                // the bottom of the plot box
};

// The chart of a series (values that are not numbers are left out); none
// when no value is a number.
std::optional<GraficoDaSerie> montar_grafico(const MetricSeries& serie, double topo);

// "Peso (kg)", or the label alone without a unit.
std::string titulo_do_grafico(const MetricSeries& serie);

// The first three series with two points or more, in series order.
std::vector<const MetricSeries*> series_com_grafico(const std::vector<MetricSeries>& series);

}  // namespace quorlane
