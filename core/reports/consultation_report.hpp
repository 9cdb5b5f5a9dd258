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

// A value of the measures table with its unit: a blood result as the
// laboratory wrote it ("2,35 µUI/mL", "1,015", "1/160"), any other measure
// as formatar_valor writes it.
std::string texto_da_medida(double valor, std::string_view unidade, bool de_sangue);

// The "Resultado" cell of a row.
std::string texto_do_valor(const ConsultationMetric& linha);

// The "Anterior" cell: the previous value, " (antigo)" when it is more than
// 365 days older; empty without one.
std::string texto_do_valor_anterior(const ConsultationMetric& linha);

// "+1,5 kg (+3,2 %)": the change as formatar_valor with "+" when it shows a
// rise, the percentage with one decimal when given (its own "+" likewise),
// every "." then a ",". A change or percentage that rounds to zero has no
// sign: "0,0 kg (0,0 %)". `casas` gives the change's decimals in place of
// those of its unit (a blood result's: those its two values were written with).
std::string texto_da_variacao(double variacao, std::string_view unidade,
                              std::optional<double> percentual, std::optional<int> casas = std::nullopt);

// The decimals of the change between two blood results: the more of the two
// values' own.
int casas_da_variacao_de_sangue(double de, double para);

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

// The rows of the blood table: each result of the record with its own
// reference (referencias_dos_resultados, resultados_em_texto), empty when it
// has none; the numbers first, then the results in text. A number is rated
// against its reference for a patient of this sex (avaliar_resultado: none
// where the reading is not sure, or with a reference per sex while the sex
// is not known).
struct LinhaDeSangue {
  const Metric* metrica = nullptr;  // none for a result in text
  std::string rotulo;
  std::string resultado;  // as printed: "< 0,5 mg/L", "2,35 µUI/mL", "Negativo"
  std::string referencia;
  std::optional<std::string_view> avaliacao;  // "below", "within", "above"
  bool critico = false;                        // past the laboratory's critical limit
};
std::vector<LinhaDeSangue> linhas_de_sangue(const Record& registro, std::optional<Sex> sexo = std::nullopt);

// The mark printed after a rated result, in every table of the report that
// prints it: " (acima)", " (abaixo)", " (acima, valor crítico)", " (abaixo,
// valor crítico)"; empty within its reference or unrated.
std::string marca_do_resultado(const LinhaDeSangue& linha);

// The mark of each measures row (linhas_de_medidas) that is one of the
// blood table's results, as that table prints it: the row of a blood key
// is the result of the key at its place among the table's results of that
// key, when the two hold as many; empty for any other row.
std::vector<std::string> marcas_das_medidas(const std::vector<ConsultationMetric>& medidas,
                                            const std::vector<LinhaDeSangue>& sangue);

// The lines of the "Avaliação clínica" section: every detail of the
// consultation's records in order, less the results in text and the
// references that the blood table prints, so nothing is printed twice, and
// the mark of a weighing stored over a doubt (the program's, not the report's).
// `sangue` is the record that table shows (juntar_coletas_do_dia; none when it
// shows none): every collection of its day is in it, so the references left
// out are those of the consultation's blood records of that day, each tied to
// its own result (referencias_dos_resultados).
std::vector<const Detail*> detalhes_da_avaliacao(const Consultation& consulta,
                                                 const Record* sangue);

// The rows of the measures table. An analyte measured more than once on the
// consultation's day (the consultation keeps one row per key) gives a row
// for each of its results, labelled as the blood table labels them: every
// result is listed. A result repeated on either day (its own or the latest
// earlier day with the key) is compared only with the earlier result at its
// place among the day's results (collection order, then each collection's),
// when both days hold as many of the key and in the same unit, or with the
// earlier day's one result of the key; else it has no earlier value. A
// bound ("< 0,5") has its earlier value but no change. `sangue` is the blood table's record
// (juntar_coletas_do_dia), none when there is none; `registros` are the
// history's records, where the earlier day's results are found.
std::vector<ConsultationMetric> linhas_de_medidas(
    const std::vector<const ConsultationMetric*>& medidas, const Record* sangue, Dia dia,
    const std::vector<Record>& registros);

// The blood results of a consultation day (juntar_coletas_do_dia: the
// latest collection on or before it with the others of its day) and the
// due notice, judged on that day for the interval in months.
struct SangueDaConsulta {
  std::optional<Record> registro;
  std::optional<BloodTestOverdue> aviso;
};
SangueDaConsulta sangue_da_consulta(const History& historico, Dia dia, std::uint32_t meses);

// --- Evolution chart ----------------------------------------------------------------

inline constexpr double kAlturaDoGraficoMm = 52.0;  // kept on one page
// Above every chart but the first, so its title keeps clear of the dates
// under the chart before it.
inline constexpr double kEspacoEntreGraficosMm = 3.0;
inline constexpr std::size_t kMaximoDeGraficos = 3;

// The scale labels stand between the margin and the plot (x = 32), 1 mm
// clear of it, in regular 7 pt.
inline constexpr double kLarguraDoRotuloDaEscalaMm = 32.0 - kMargemEsquerdaMm - 1.0;

// A result the laboratory printed as a bound ("> 1000", "< 2") is no
// measured value: its true value lies somewhere past the bound. A chart draws
// it at its bound as an open triangle pointing the way that value lies,
// never joined by the line, and names it in a note under the plot.
struct LimiteNoGrafico {
  PontoMm ponto;       // at the bound
  bool acima = false;  // ">" or "≥": the value lies above it
};

// The closed outline of a bound's triangle around its point: 2 mm wide, its
// tip 1.1 mm past the point on the side the value lies, its flat side 0.6 mm
// short of it on the other.
std::vector<PontoMm> triangulo_do_limite(const LimiteNoGrafico& limite);

// One line of the note under a chart: the triangle of its side, then the text.
struct NotaDoGrafico {
  bool acima = false;
  std::string texto;  // "> 1000 U/L: acima do limite do método; não entra na linha"
};

// The note's lines (none without a bound): those above first, then those
// below, each side naming its bounds as the tables print them, each once, in
// the order they came ("> 1000 U/L, > 2000 U/L: acima do limite do método;
// não entra na linha"), in lines that fit right of the triangle.
std::vector<NotaDoGrafico> notas_do_grafico(const MetricSeries& serie);

// The note's first baseline under the plot's base, the room each of its
// lines takes, and where the triangle and the text of a line stand.
inline constexpr double kNotaAbaixoDaBaseMm = 8.0;
inline constexpr double kLinhaDaNotaMm = 4.0;
inline constexpr double kTrianguloDaNotaMm = 33.0;
inline constexpr double kTextoDaNotaMm = 36.0;

// One chart, in page millimetres, from the line under its title (`topo`).
struct GraficoDaSerie {
  struct Grade {
    double y = 0;
    std::string valor;  // at x = 18, 1 mm under the line
  };
  Grade grade[3];                 // lo, middle, hi, bottom up; lines from x = 32 to 192
  std::vector<PontoMm> pontos;    // every measured point, oldest first
  std::vector<LimiteNoGrafico> limites;  // every bound, oldest first
  // What is drawn of them. Points 2 mm apart or more: the polyline through
  // them, a square of 1.4 mm around each. Closer: smaller squares, 0.7 mm.
  // Closer than 0.6 mm, more than the plot can tell apart: the points go in
  // strips of 0.8 mm, and the line runs through each strip's mean, a grey
  // stroke from its lowest to its highest value behind it, without squares;
  // so thousands of records stay a readable trend, never a black band.
  // The line breaks at every bound: one polyline for each run of measured
  // points between bounds (a run of one strip is a dash of its width).
  std::vector<std::vector<PontoMm>> trechos;
  double largura_da_linha = 1.0;  // in points
  double meia_marca = 0.7;        // half the square's side; 0: no squares
  double largura_da_marca = 1.0;  // of the squares and the triangles
  std::vector<std::pair<PontoMm, PontoMm>> faixas;  // grey, lowest to highest
  std::string primeira_data;      // "%d/%m/%y" at x = 32
  std::optional<std::string> ultima_data;  // at x = 180, when there are two points or more
  double base = 0;                // the bottom of the plot box
  // Under the dates, from base − kNotaAbaixoDaBaseMm down, kLinhaDaNotaMm apart.
  std::vector<NotaDoGrafico> notas;
};

// The chart of a series (values that are not numbers are left out); none
// when no value is a number. Its scale labels fit left of the plot: the
// value with its unit (formatar_valor) when the three do, else the number
// alone (the unit is in the chart's title), else the number shortened to a
// power of ten ("1,23E+15"). The scale is padded past the values (bounds
// included) on each side, but a series with no value below zero (a weight,
// a ferritin, a score: nothing charted can be negative unless a value says
// so) never runs below zero.
std::optional<GraficoDaSerie> montar_grafico(const MetricSeries& serie, double topo);

// "Peso (kg)", or the label alone without a unit.
std::string titulo_do_grafico(const MetricSeries& serie);

// The three scale labels (lo, middle, hi) as montar_grafico chooses them.
std::vector<std::string> rotulos_da_escala(const double (&valores)[3], std::string_view unidade);

// The first three series with two points or more, in series order.
std::vector<const MetricSeries*> series_com_grafico(const std::vector<MetricSeries>& series);

}  // namespace quorlane
