#include "core/reports/consultation_report.hpp"

#include <algorithm>
#include <cmath>

#include "core/common/numbers.hpp"
#include "core/evaluations/symptoms.hpp"

namespace quorlane {

namespace {

constexpr double kEsquerdaDoGraficoMm = 32.0;
constexpr double kLarguraDoGraficoMm = 160.0;
constexpr double kAlturaDaCaixaMm = 40.0;
constexpr double kTopoParaBaseMm = 42.0;

std::string com_virgulas(std::string texto) {
  std::replace(texto.begin(), texto.end(), '.', ',');
  return texto;
}

}  // namespace

// --- Rows ------------------------------------------------------------------------

LinhasDoLaudo separar_linhas_do_laudo(const std::vector<ConsultationMetric>& linhas) {
  LinhasDoLaudo r;
  for (const auto& l : linhas) {
    if (l.key == "evorix_total") {
      if (!r.evorix) r.evorix = &l;
    } else if (symptom_short_label(l.key)) {
      r.sintomas.push_back(&l);
    } else {
      r.medidas.push_back(&l);
    }
  }
  return r;
}

std::string numero_inteiro(double valor) {
  return numero_com_virgula_longe_do_zero(valor, 0);
}

std::string texto_do_evorix(const ConsultationMetric& total) {
  std::string s = numero_inteiro(total.value) + " de 150";
  if (total.previous) {
    s += " — antes " + numero_inteiro(*total.previous);
    if (total.previousAt) s += ", em " + formatar_dia(total.previousAt->dia, "%d/%m/%Y");
  }
  return s + ".";
}

std::string texto_do_sintoma_anterior(const ConsultationMetric& linha) {
  if (!linha.previous) return {};
  std::string s = numero_inteiro(*linha.previous);
  if (linha.previousAt) s += " em " + formatar_dia(linha.previousAt->dia, "%d/%m/%Y");
  return s;
}

std::string texto_do_valor_anterior(const ConsultationMetric& linha) {
  if (!linha.previous) return {};
  std::string s = formatar_valor(*linha.previous, linha.unit);
  if (linha.previousDays && *linha.previousDays > 365) s += " (antigo)";
  return s;
}

std::string texto_da_variacao(double variacao, std::string_view unidade,
                              std::optional<double> percentual) {
  const std::string sinal = variacao > 0 ? "+" : "";
  std::string s = sinal + formatar_valor(variacao, unidade);
  if (percentual) s += " (" + sinal + numero_com_ponto(*percentual, 1) + " %)";
  return com_virgulas(std::move(s));
}

std::string texto_da_variacao_da_medida(const ConsultationMetric& linha) {
  if (!linha.change) return {};
  std::optional<double> percentual;
  if (linha.previous && *linha.previous != 0)
    percentual = *linha.change / std::fabs(*linha.previous) * 100.0;
  return texto_da_variacao(*linha.change, linha.unit, percentual);
}

// --- Records ---------------------------------------------------------------------

std::string_view rotulo_do_tipo_no_laudo(RecordKind tipo) {
  switch (tipo) {
    case RecordKind::bioimpedance:
      return "Bioimpedância";
    case RecordKind::dexa:
      return "DEXA";
    case RecordKind::legVolume:
      return "Volume de perna";
    case RecordKind::tape:
      return "Fita métrica";
    case RecordKind::ultrasound:
      return "Ultrassom";
    case RecordKind::clinical:
      return "Ficha clínica";
    case RecordKind::blood:
      return "Exame de sangue";
    case RecordKind::symptoms:
      return "Sintomas";
    case RecordKind::evorix:
      return "Evorix";
    case RecordKind::contorno:
      return "Contorno (fotos 3D)";
  }
  return {};
}

std::string linha_de_origem(const Record& registro) {
  std::string s = std::string(rotulo_do_tipo_no_laudo(registro.kind)) + " · " +
                  formatar_data_hora(registro.measuredAt, "%d/%m/%Y %H:%M");
  if (registro.source) s += " · " + *registro.source;
  return s;
}

std::optional<std::string> referencia_do_exame(const Record& registro, const Metric& metrica) {
  const std::string rotulo = rotulo_da_referencia(metrica.label);
  for (const auto& d : registro.details)
    if (d.label == rotulo) return d.value;
  return std::nullopt;
}

std::vector<const Detail*> detalhes_da_avaliacao(const Consultation& consulta,
                                                 const Record* sangue) {
  // Where in its record's details the blood table finds each result's
  // reference: the first detail of that label.
  std::vector<std::size_t> na_tabela;
  if (sangue)
    for (const auto& m : sangue->metrics) {
      const std::string rotulo = rotulo_da_referencia(m.label);
      for (std::size_t k = 0; k < sangue->details.size(); ++k)
        if (sangue->details[k].label == rotulo) {
          na_tabela.push_back(k);
          break;
        }
    }
  std::vector<const Detail*> r;
  for (const auto& registro : consulta.records) {
    // The consultation holds copies of the history's records: the blood
    // table's own is the one with its identifier.
    const bool da_tabela = sangue && registro.id == sangue->id;
    for (std::size_t k = 0; k < registro.details.size(); ++k)
      if (!da_tabela || std::find(na_tabela.begin(), na_tabela.end(), k) == na_tabela.end())
        r.push_back(&registro.details[k]);
  }
  return r;
}

SangueDaConsulta sangue_da_consulta(const History& historico, Dia dia, std::uint32_t meses) {
  SangueDaConsulta r;
  r.registro = last_blood_record(historico.records, dia);
  if (r.registro) r.aviso = blood_test_overdue(r.registro->measuredAt.dia, meses, dia);
  return r;
}

// --- Evolution chart ----------------------------------------------------------------

std::string titulo_do_grafico(const MetricSeries& serie) {
  if (serie.unit.empty()) return serie.label;
  return serie.label + " (" + serie.unit + ")";
}

std::vector<const MetricSeries*> series_com_grafico(const std::vector<MetricSeries>& series) {
  std::vector<const MetricSeries*> r;
  for (const auto& s : series) {
    if (r.size() == kMaximoDeGraficos) break;
    if (s.points.size() >= 2) r.push_back(&s);
  }
  return r;
}

std::optional<GraficoDaSerie> montar_grafico(const MetricSeries& serie, double topo) {
  std::vector<SeriesPoint> pontos;
  for (const auto& p : serie.points)
    if (std::isfinite(p.value)) pontos.push_back(p);
  if (pontos.empty()) return std::nullopt;

  const auto [menor, maior] = std::minmax_element(
      pontos.begin(), pontos.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
  double lo = menor->value, hi = maior->value;
  const double folga = 0.15 * std::max({std::fabs(hi - lo), std::fabs(hi), 1.0});
  lo -= folga;
  hi += folga;

  GraficoDaSerie g;
  g.base = topo - kTopoParaBaseMm;
  const double valores[3] = {lo, (lo + hi) / 2, hi};
  for (int k = 0; k < 3; ++k)
    g.grade[k] = {g.base + k * kAlturaDaCaixaMm / 2, formatar_valor(valores[k], serie.unit)};

  // Whole seconds: a fraction of a second never moves a point.
  const auto instante = [](const DataHora& t) { return segundos_desde_epoca(t); };
  const std::int64_t t0 = instante(pontos.front().at), t1 = instante(pontos.back().at);
  for (const auto& p : pontos) {
    const double x = t1 == t0 ? kEsquerdaDoGraficoMm + kLarguraDoGraficoMm / 2
                              : kEsquerdaDoGraficoMm + static_cast<double>(instante(p.at) - t0) /
                                                           static_cast<double>(t1 - t0) *
                                                           kLarguraDoGraficoMm;
    g.pontos.push_back({x, g.base + (p.value - lo) / (hi - lo) * kAlturaDaCaixaMm});
  }
  g.primeira_data = formatar_dia(pontos.front().at.dia, "%d/%m/%y");
  if (pontos.size() > 1) g.ultima_data = formatar_dia(pontos.back().at.dia, "%d/%m/%y");
  return g;
}

}  // namespace quorlane
