/*
 * Builds the texts, row lists and millimetre geometry of a consultation report as plain values,
 * without drawing anything. One path splits the consultation's rows into tables, expands blood
 * results repeated on a day into rows of their own, and words their values, earlier values and
 * changes. Another reads blood records into table rows with a rating, and copies the resulting
 * marks onto the measures rows by key and place. The chart path takes a series and the height it
 * starts from, and gives scale, points, line pieces and notes. Several results point into the
 * caller's records, rows or series, which must outlive them unchanged.
 */
#include "core/reports/consultation_report.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/common/numbers.hpp"
#include "core/evaluations/symptoms.hpp"
#include "core/imports/blood_catalogue.hpp"
#include "core/imports/reference_ranges.hpp"
#include "core/imports/results_by_sex.hpp"

namespace quorlane {

namespace {

// The plot spans x = 32 to 192 mm. Its box is 40 mm high with its base 42 mm under the given top,
// which leaves 2 mm between that top and the box.
constexpr double kEsquerdaDoGraficoMm = 32.0;
constexpr double kLarguraDoGraficoMm = 160.0;
constexpr double kAlturaDaCaixaMm = 40.0;
constexpr double kTopoParaBaseMm = 42.0;

// Replaces every "." in the text, those inside a unit included, so it fits only a finished text in
// which no point has to survive.
std::string com_virgulas(std::string texto) {
  std::replace(texto.begin(), texto.end(), '.', ',');
  return texto;
}

}  // namespace

// --- Rows ------------------------------------------------------------------------

LinhasDoLaudo separar_linhas_do_laudo(const std::vector<ConsultationMetric>& linhas) {
  // The pointers lead into `linhas`: that vector must stay alive and must not grow or be reordered
  // while the result is in use.
  LinhasDoLaudo r;
  for (const auto& l : linhas) {
    if (l.key == "evorix_total") {
      // Only the first total is kept. A second row with this key is still caught by this branch,
      // so it is dropped rather than listed among the measures.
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

std::string texto_da_medida(double valor, std::string_view unidade, bool de_sangue) {
  return de_sangue ? sem_sinal_no_zero(resultado_com_unidade(valor, unidade)) : formatar_valor(valor, unidade);
}

std::string texto_do_valor(const ConsultationMetric& linha) {
  const std::string marca = linha.qualifier ? *linha.qualifier + " " : std::string();
  // The mark goes before the number with one space: "<" with 0.5 mg/L on a blood row reads "< 0,5
  // mg/L". A row without a mark adds nothing.
  return marca + texto_da_medida(linha.value, linha.unit, linha.kind == RecordKind::blood);
}

int casas_da_variacao_de_sangue(double de, double para) {
  // Taking the larger count keeps the change from looking coarser than its values: 2.35 and 2.4,
  // with two decimals and one, give a change with two.
  return std::max(casas_do_laboratorio(de), casas_do_laboratorio(para));
}

std::string texto_do_valor_anterior(const ConsultationMetric& linha) {
  if (!linha.previous) return {};
  std::string s = (linha.previousQualifier ? *linha.previousQualifier + " " : std::string()) +
                  texto_da_medida(*linha.previous, linha.unit, linha.kind == RecordKind::blood);
  // Exactly 365 days is not marked yet, and an unknown age is not marked at all.
  if (linha.previousDays && *linha.previousDays > 365) s += " (antigo)";
  return s;
}

std::string texto_da_variacao(double variacao, std::string_view unidade,
                              std::optional<double> percentual, std::optional<int> casas) {
  // Two values near the largest number differ by more than any number: no
  // change is printed rather than "inf".
  if (!std::isfinite(variacao)) return {};
  // The sign as the rounded text shows it: "0,0 kg", never "+0,0" or "-0,0".
  std::string s = com_sinal(variacao, casas ? numero_com_virgula(variacao, *casas)
                                            : valor_com_unidade(variacao, unidade));
  // The number comes without its unit in both cases above, so the unit is added here, except for
  // the one the title stands for.
  if (!unidade.empty() && unidade != kUnidadeDoTitulo) s += " " + std::string(unidade);
  // An absent percentage becomes NaN, so one test leaves out both a missing percentage and one
  // that overflowed; the change itself is still printed.
  if (const double p = percentual.value_or(NAN); std::isfinite(p))
    s += " (" + com_sinal(p, numero_com_ponto(p, 1)) + " %)";
  // This comes last because the percentage was written with a point: a single pass over the whole
  // text gives both numbers their comma.
  return com_virgulas(std::move(s));
}

std::string texto_da_variacao_da_medida(const ConsultationMetric& linha) {
  if (!linha.change) return {};
  std::optional<double> percentual;
  // A previous value of 0 would divide by zero. Dividing by the magnitude keeps the percentage's
  // sign that of the change: from -2 to -1 the change is 1, and 1 / 2 gives +50 %, not -50 %.
  if (linha.previous && *linha.previous != 0)
    percentual = *linha.change / std::fabs(*linha.previous) * 100.0;
  std::optional<int> casas;
  // Only a blood result with an earlier value sets its own decimals; for the others `casas` stays
  // empty and the unit decides them.
  if (linha.kind == RecordKind::blood && linha.previous)
    casas = casas_da_variacao_de_sangue(*linha.previous, linha.value);
  return texto_da_variacao(*linha.change, linha.unit, percentual, casas);
}

// --- Records ---------------------------------------------------------------------

std::string_view rotulo_do_tipo_no_laudo(RecordKind tipo) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // new kind that lacks a label. A value outside the cases falls through to the empty label.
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

std::vector<LinhaDeSangue> linhas_de_sangue(const Record& registro, std::optional<Sex> sexo) {
  std::vector<LinhaDeSangue> r;
  // Runs parallel to `registro.metrics`: entry k is the index in `registro.details` of result k's
  // reference, or empty when it has none.
  const auto referencias = referencias_dos_resultados(registro);
  for (std::size_t k = 0; k < registro.metrics.size(); ++k) {
    const Metric& m = registro.metrics[k];
    // The row keeps a pointer to the metric inside `registro`, so the record must outlive the
    // rows. The values follow the struct's field order; `critico` is left out and starts false.
    LinhaDeSangue l{&m, m.label, sem_sinal_no_zero(texto_da_metrica(m)),
                    referencias[k] ? registro.details[*referencias[k]].value : std::string(), std::nullopt};
    if (!l.referencia.empty())
      if (const auto a = avaliar_com_criticos(resultado_da_metrica(m), l.referencia, sexo)) {
        l.avaliacao = a->posicao;
        l.critico = a->critico;
      }
    r.push_back(std::move(l));
  }
  // A result in words is rated as its number would be ("Não reagente"
  // beside an anti-HBs is below: not protected).
  for (auto& t : resultados_em_texto(registro)) {
    // Rated before the next line moves the label and the text away, since the rating needs both.
    // The prefix turns the label into a key of the blood form.
    const auto a = t.referencia ? avaliar_resultado_em_texto(t.texto, *t.referencia, "sangue_" + t.label) : std::nullopt;
    // The null metric is what later tells a result in words from a number: it gives the row no
    // key, so no measures row can take its mark.
    r.push_back({nullptr, std::move(t.label), std::move(t.texto), t.referencia.value_or(""), a});
  }
  return r;
}

std::string marca_do_resultado(const LinhaDeSangue& linha) {
  // An empty optional compares unequal to both words, so an unrated row reaches the empty return
  // just as one within its reference does.
  if (linha.avaliacao == "above") return linha.critico ? " (acima, valor crítico)" : " (acima)";
  if (linha.avaliacao == "below") return linha.critico ? " (abaixo, valor crítico)" : " (abaixo)";
  return {};
}

std::vector<std::string> marcas_das_medidas(const std::vector<ConsultationMetric>& medidas,
                                            const std::vector<LinhaDeSangue>& sangue) {
  // Counts the entries of either list that have a key; the caller passes how to read the key from
  // an entry, as the two lists hold different types.
  const auto da_chave = [](const auto& lista, std::string_view chave, auto&& chave_de) {
    return static_cast<std::size_t>(
        std::count_if(lista.begin(), lista.end(), [&](const auto& x) { return chave_de(x) == chave; }));
  };
  const auto chave_da_linha = [](const LinhaDeSangue& l) { return l.metrica ? std::string_view(l.metrica->key) : ""; };
  const auto chave_da_medida = [](const ConsultationMetric& m) {
    // Rows of other kinds get an empty key, which keeps them from being paired with a blood
    // result.
    return m.kind == RecordKind::blood ? std::string_view(m.key) : "";
  };
  std::vector<std::string> r(medidas.size());
  for (std::size_t i = 0; i < medidas.size(); ++i) {
    const std::string_view chave = chave_da_medida(medidas[i]);
    // Places can be matched only when both lists hold the key equally often. With two rows here
    // and three in the table, none of the two gets a mark, as it could belong to another result.
    if (chave.empty() || da_chave(medidas, chave, chave_da_medida) != da_chave(sangue, chave, chave_da_linha))
      continue;
    // The row's place among the rows of its key is the result's among the table's.
    std::size_t lugar = 0;
    // Adds 1 for each earlier row of the same key, so the second of two rows gets place 1.
    for (std::size_t k = 0; k < i; ++k) lugar += chave_da_medida(medidas[k]) == chave;
    // `lugar` drops only on rows of the key, because the key is tested first. From place 1, the
    // first match sees 1 and lowers it to 0, and the second sees 0 and is taken. The break then
    // ends the search before the wrapped counter is read again.
    for (const auto& l : sangue)
      if (chave_da_linha(l) == chave && lugar-- == 0) {
        r[i] = marca_do_resultado(l);
        break;
      }
  }
  return r;
}

std::vector<const Detail*> detalhes_da_avaliacao(const Consultation& consulta,
                                                 const Record* sangue) {
  std::vector<const Detail*> r;
  for (const auto& registro : consulta.records) {
    // Indices into this record's details that the blood table already prints. It starts empty for
    // each record, so a record of another kind or day loses none of its details this way. Empty
    // entries, from results without a reference, match no index.
    std::vector<std::optional<std::size_t>> na_tabela;
    if (sangue && registro.kind == RecordKind::blood &&
        registro.measuredAt.dia == sangue->measuredAt.dia) {
      na_tabela = referencias_dos_resultados(registro);
      // The results in text and their references are the table's too.
      for (const auto& t : resultados_em_texto(registro)) {
        // Added after the assignment above, which replaces the whole list; in the other order
        // these indices would be lost.
        na_tabela.push_back(t.detalhe);
        for (std::size_t d = 0; d < registro.details.size(); ++d)
          if (t.referencia && registro.details[d].label == rotulo_da_referencia(t.label))
            na_tabela.push_back(d);
      }
    }
    // The original detail order is kept, and the pointers lead into the records of `consulta`,
    // which must outlive the list.
    for (std::size_t k = 0; k < registro.details.size(); ++k)
      if (registro.details[k].label != kRotuloDaDuvidaDaPesagem &&
          std::find(na_tabela.begin(), na_tabela.end(), std::optional<std::size_t>(k)) ==
              na_tabela.end())
        r.push_back(&registro.details[k]);
  }
  return r;
}

namespace {

// A result of a key on a day and when it was collected.
struct ResultadoDaChave {
  // Points into the records passed to the search; it is not a copy.
  const Metric* metrica;
  DataHora coleta;
};

// The key's results among the blood records of a day, in collection order,
// each collection's in its own order: the places a day's results hold.
std::vector<ResultadoDaChave> resultados_da_chave_no_dia(const std::vector<Record>& registros,
                                                         Dia dia, std::string_view chave) {
  std::vector<const Record*> coletas;
  for (const auto& r : registros)
    if (r.kind == RecordKind::blood && r.measuredAt.dia == dia) coletas.push_back(&r);
  // A stable sort keeps collections with the same time in the order of the records, so a result's
  // place does not vary between runs.
  std::stable_sort(coletas.begin(), coletas.end(),
                   [](const Record* a, const Record* b) { return a->measuredAt < b->measuredAt; });
  std::vector<ResultadoDaChave> r;
  for (const Record* c : coletas)
    for (const auto& m : c->metrics)
      if (m.key == chave) r.push_back({&m, c->measuredAt});
  return r;
}

// The latest day before `dia` whose blood records hold the key, in any unit.
std::optional<Dia> dia_anterior_da_chave(const std::vector<Record>& registros, Dia dia,
                                         std::string_view chave) {
  // Days are compared strictly: the consultation's own day never counts as earlier. The key is
  // looked up last, only in records that would improve on the day found so far.
  std::optional<Dia> r;
  for (const auto& reg : registros)
    if (reg.kind == RecordKind::blood && reg.measuredAt.dia < dia &&
        (!r || reg.measuredAt.dia > *r) && primeira_metrica(reg, chave))
      r = reg.measuredAt.dia;
  return r;
}

}  // namespace

std::vector<ConsultationMetric> linhas_de_medidas(
    const std::vector<const ConsultationMetric*>& medidas, const Record* sangue, Dia dia,
    const std::vector<Record>& registros) {
  // The blood record can come from a day before the consultation. Its results are then not
  // today's, and `hoje` stays empty below.
  const bool do_dia = sangue && sangue->measuredAt.dia == dia;
  std::vector<ConsultationMetric> r;
  for (const auto* l : medidas) {
    std::vector<const Metric*> hoje;
    if (do_dia && l->kind == RecordKind::blood)
      for (const auto& m : sangue->metrics)
        if (m.key == l->key) hoje.push_back(&m);
    std::vector<ResultadoDaChave> antes;
    if (l->kind == RecordKind::blood)
      if (const auto anterior = dia_anterior_da_chave(registros, dia, l->key))
        antes = resultados_da_chave_no_dia(registros, *anterior, l->key);
    // With no repeat on either day there is nothing to pair, so the row passes through with the
    // earlier value and change it already has.
    if (hoje.size() < 2 && antes.size() < 2) {
      r.push_back(*l);
      continue;
    }
    // A result repeated on either day (two collections, two laboratories)
    // is set beside the earlier result at its own place among the day's
    // results when the two days hold as many, or beside the earlier day's
    // one result when it had one. Else it is listed without an earlier value.
    const std::size_t n = std::max<std::size_t>(hoje.size(), 1);
    for (std::size_t k = 0; k < n; ++k) {
      ConsultationMetric linha = *l;
      // Below two results the copied row already holds the day's value, and `hoje` may have no
      // element k to read.
      if (hoje.size() >= 2) {
        linha.label = hoje[k]->label;
        linha.unit = hoje[k]->unit;
        linha.value = hoje[k]->value;
        linha.qualifier = hoje[k]->qualifier;
      }
      // The copied earlier value was chosen for the key as a whole, not for this result, so all of
      // it is cleared and set again only if a pair is found.
      linha.previous.reset();
      linha.previousAt.reset();
      linha.previousDays.reset();
      linha.previousQualifier.reset();
      linha.change.reset();
      // Each of the day's repeats of one result (no time tells them apart)
      // is set beside the earlier visit's one result too.
      const ResultadoDaChave* par = antes.size() == n ? &antes[k] : antes.size() == 1 ? &antes.front() : nullptr;
      // Asks for the row's value in its own unit, as a check that its key and unit can be compared
      // at all. If not, the earlier value is not looked at either.
      const bool comparavel = valor_na_unidade(linha.key, linha.value, linha.unit, linha.unit).has_value();
      // The earlier value is requested in this row's unit, so the subtraction below stays within
      // one unit.
      const auto anterior = par && comparavel
                                ? valor_na_unidade(linha.key, par->metrica->value, par->metrica->unit, linha.unit)
                                : std::nullopt;
      if (anterior) {
        linha.previous = *anterior;
        linha.previousAt = par->coleta;
        linha.previousDays = dias_entre(par->coleta.dia, dia);
        linha.previousQualifier = par->metrica->qualifier;
        // A bound on either side has no exact value to subtract, so the row shows the earlier
        // value without a change.
        if (!linha.qualifier && !linha.previousQualifier) linha.change = linha.value - *linha.previous;
      }
      r.push_back(std::move(linha));
    }
  }
  return r;
}

SangueDaConsulta sangue_da_consulta(const History& historico, Dia dia, std::uint32_t meses) {
  SangueDaConsulta r;
  r.registro = juntar_coletas_do_dia(historico.records, dia);
  // Without a collection on or before the day there is no date to count from, and the notice stays
  // empty.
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
    // Counts the series accepted, not those seen, so a series with a single point does not use up
    // a place.
    if (r.size() == kMaximoDeGraficos) break;
    if (s.points.size() >= 2) r.push_back(&s);
  }
  return r;
}

namespace {

// All labels must fit at once, so the three on a scale share one form.
bool cabem(const std::vector<std::string>& rotulos) {
  for (const auto& r : rotulos)
    if (largura_do_texto(FonteDoPdf::regular, 7.0, r) > kLarguraDoRotuloDaEscalaMm) return false;
  return true;
}

constexpr double kLarguraDaFaixaMm = 0.8;

// The points in strips of kLarguraDaFaixaMm along x: one point per strip at
// the mean of its points, and the strip's lowest-to-highest stroke.
std::vector<PontoMm> resumir_em_faixas(const std::vector<PontoMm>& pontos,
                                       std::vector<std::pair<PontoMm, PontoMm>>& faixas) {
  std::vector<PontoMm> medias;
  std::size_t k = 0;
  while (k < pontos.size()) {
    // The strip's number, counted from the plot's left edge: x = 32.9 gives 0.9 / 0.8 = 1.125,
    // strip 1. Only neighbours in the list are grouped, so the points must come in order of x.
    const auto faixa = std::floor((pontos[k].x - kEsquerdaDoGraficoMm) / kLarguraDaFaixaMm);
    double soma_x = 0, soma_y = 0, menor = pontos[k].y, maior = pontos[k].y;
    std::size_t n = 0;
    // The test repeats the expression that gave `faixa`, so the first point passes it, `n` is at
    // least 1 and the outer loop moves on.
    for (; k < pontos.size() &&
           std::floor((pontos[k].x - kEsquerdaDoGraficoMm) / kLarguraDaFaixaMm) == faixa;
         ++k, ++n) {
      soma_x += pontos[k].x;
      soma_y += pontos[k].y;
      menor = std::min(menor, pontos[k].y);
      maior = std::max(maior, pontos[k].y);
    }
    const double x = soma_x / static_cast<double>(n);
    medias.push_back({x, soma_y / static_cast<double>(n)});
    // A strip whose points share one height has no stroke. Strokes are appended, so the calls for
    // several runs gather in one list.
    if (maior > menor) faixas.push_back({{x, menor}, {x, maior}});
  }
  return medias;
}

}  // namespace

std::vector<std::string> rotulos_da_escala(const double (&valores)[3], std::string_view unidade) {
  std::vector<std::string> r;
  for (const double v : valores) r.push_back(formatar_valor(v, unidade));
  if (cabem(r)) return r;
  // The number alone keeps the decimals its unit gives it.
  for (std::size_t k = 0; k < 3; ++k)
    r[k] = sem_sinal_no_zero(valor_com_unidade(valores[k], unidade));
  if (cabem(r)) return r;
  // Gives up decimals one at a time. The form with none is kept even if it is still too wide, so
  // there are always three labels.
  for (int casas = 2; casas >= 0; --casas) {
    r.clear();
    for (const double v : valores) r.push_back(numero_em_potencia_de_dez(v, casas));
    if (cabem(r) || casas == 0) break;
  }
  return r;
}

namespace {

// The side a bound's value lies on: above for ">" and "≥", below for "<" and
// "≤"; none for a measured value (or a mark the program never writes).
std::optional<bool> lado_do_limite(const std::optional<std::string>& marca) {
  if (!marca) return std::nullopt;
  if (marca->starts_with(">") || marca->starts_with("≥")) return true;
  if (marca->starts_with("<") || marca->starts_with("≤")) return false;
  return std::nullopt;
}

// Half the width, then the tip's and the flat side's distances from the point, in millimetres.
constexpr double kMeiaLarguraDoTrianguloMm = 1.0;
constexpr double kPontaDoTrianguloMm = 1.1;
constexpr double kLadoDoTrianguloMm = 0.6;

}  // namespace

std::vector<PontoMm> triangulo_do_limite(const LimiteNoGrafico& limite) {
  // Page y grows upward. For a bound above at y = 100 the flat side lies at 99.4 and the tip at
  // 101.1; for one below, at 100.6 and 98.9. The first corner is repeated at the end to close the
  // outline.
  const double sentido = limite.acima ? 1.0 : -1.0;
  const double x = limite.ponto.x, y = limite.ponto.y;
  const double lado = y - sentido * kLadoDoTrianguloMm;
  return {{x - kMeiaLarguraDoTrianguloMm, lado},
          {x, y + sentido * kPontaDoTrianguloMm},
          {x + kMeiaLarguraDoTrianguloMm, lado},
          {x - kMeiaLarguraDoTrianguloMm, lado}};
}

std::vector<NotaDoGrafico> notas_do_grafico(const MetricSeries& serie) {
  // A series carries no record kind here, so its key's prefix tells whether its values are written
  // as blood results.
  const bool de_sangue = serie.key.starts_with("sangue_");
  std::vector<NotaDoGrafico> notas;
  for (const bool acima : {true, false}) {
    std::vector<std::string> limites;
    for (const auto& p : serie.points) {
      // A measured point has no side, and an empty optional differs from both true and false. It
      // is skipped here, so the mark read on the next line is present.
      if (!std::isfinite(p.value) || lado_do_limite(p.qualifier) != acima) continue;
      std::string t = *p.qualifier + " " + texto_da_medida(p.value, serie.unit, de_sangue);
      // Compared as printed text, so equal bounds from several dates are named once.
      if (std::ranges::find(limites, t) == limites.end()) limites.push_back(std::move(t));
    }
    if (limites.empty()) continue;
    std::string texto;
    for (const auto& t : limites) texto += (texto.empty() ? "" : ", ") + t;
    texto += acima ? ": acima do limite do método; não entra na linha"
                   : ": abaixo do limite do método; não entra na linha";
    for (auto& linha :
         quebrar_na_largura(texto, FonteDoPdf::regular, 7.0, kLimiteDireitoMm - kTextoDaNotaMm))
      notas.push_back({acima, std::move(linha)});
  }
  return notas;
}

std::optional<GraficoDaSerie> montar_grafico(const MetricSeries& serie, double topo) {
  // A filtered copy: the scale, the spacing and the dates below all come from these points, bounds
  // included. They are taken to be in time order.
  std::vector<SeriesPoint> pontos;
  for (const auto& p : serie.points)
    if (std::isfinite(p.value)) pontos.push_back(p);
  if (pontos.empty()) return std::nullopt;

  const auto [menor, maior] = std::minmax_element(
      pontos.begin(), pontos.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
  // In long double, so values near the largest number neither overflow nor
  // turn the scale into "inf" and "nan"; the padded range stays within the
  // numbers a label can print.
  constexpr long double kMaior = std::numeric_limits<double>::max();
  long double lo = menor->value, hi = maior->value;
  // The padding is 15 % of the largest of the range, the top's magnitude and 1. For 18 and 1000 it
  // is 150, giving a scale from 0 to 1150. A flat series at 70 gets 59.5 to 80.5. The floor of 1
  // gives even an all-zero series a height, so the division by hi - lo below has a divisor.
  const long double folga = 0.15L * std::max({std::fabs(hi - lo), std::fabs(hi), 1.0L});
  // Nothing below zero, no scale below zero: a ferritin of 18 beside 1000
  // starts at 0, never at -132.
  lo = lo >= 0 ? std::max(lo - folga, 0.0L) : std::max(lo - folga, -kMaior);
  hi = std::min(hi + folga, kMaior);

  GraficoDaSerie g;
  g.base = topo - kTopoParaBaseMm;
  const double valores[3] = {static_cast<double>(lo), static_cast<double>((lo + hi) / 2),
                             static_cast<double>(hi)};
  const auto rotulos = rotulos_da_escala(valores, serie.unit);
  for (std::size_t k = 0; k < 3; ++k)
    g.grade[k] = {g.base + static_cast<double>(k) * kAlturaDaCaixaMm / 2, rotulos[k]};

  // Whole seconds: a fraction of a second never moves a point.
  const auto instante = [](const DataHora& t) { return segundos_desde_epoca(t); };
  // The first and last points set the time span; a point outside it would land beyond the plot.
  const std::int64_t t0 = instante(pontos.front().at), t1 = instante(pontos.back().at);
  // The runs of measured points between bounds, each its own piece of line.
  std::vector<std::vector<PontoMm>> trechos(1);
  for (const auto& p : pontos) {
    // With one instant there is no span to divide by, so the points stand in the middle, at x =
    // 112. Otherwise x follows elapsed time, not the point's index.
    const double x = t1 == t0 ? kEsquerdaDoGraficoMm + kLarguraDoGraficoMm / 2
                              : kEsquerdaDoGraficoMm + static_cast<double>(instante(p.at) - t0) /
                                                           static_cast<double>(t1 - t0) *
                                                           kLarguraDoGraficoMm;
    // On a scale from 0 to 1150 the value 1000 lies 1000 / 1150 of 40 mm, about 34.8 mm, above the
    // base.
    const PontoMm ponto{
        x, g.base + static_cast<double>((p.value - lo) / (hi - lo)) * kAlturaDaCaixaMm};
    if (const auto acima = lado_do_limite(p.qualifier)) {
      g.limites.push_back({ponto, *acima});
      // A new run opens only if the current one has points, so a leading bound or two bounds in a
      // row leave no empty piece behind.
      if (!trechos.back().empty()) trechos.emplace_back();
      continue;
    }
    g.pontos.push_back(ponto);
    trechos.back().push_back(ponto);
  }
  // A series that ends in a bound leaves one empty run open; one made only of bounds ends up with
  // no line at all.
  if (trechos.back().empty()) trechos.pop_back();
  // The squares by the room between points: whole ones 2 mm apart or more,
  // half ones down to 0.6 mm, then strips of the points' means.
  g.trechos = trechos;
  if (pontos.size() > 1) {
    // The average room, bounds counted, not the real gaps in time. 81 points give 2.0 mm and whole
    // squares, 82 to 267 give half ones, and from 268 on (160 / 267, just under 0.6) strips are
    // used.
    const double espaco = kLarguraDoGraficoMm / static_cast<double>(pontos.size() - 1);
    if (espaco < 0.6) {
      g.meia_marca = 0;
      g.largura_da_linha = 0.75;
      g.trechos.clear();
      for (const auto& trecho : trechos) {
        // Each run is reduced by itself, so a mean never mixes points from both sides of a bound.
        // `g.pontos` still holds every measured point.
        auto medias = resumir_em_faixas(trecho, g.faixas);
        // A strip alone between bounds has no square to show it: a dash of its width.
        if (medias.size() == 1)
          medias = {{medias[0].x - kLarguraDaFaixaMm / 2, medias[0].y},
                    {medias[0].x + kLarguraDaFaixaMm / 2, medias[0].y}};
        g.trechos.push_back(std::move(medias));
      }
    } else if (espaco < 2.0) {
      g.meia_marca = 0.35;
      g.largura_da_marca = 0.5;
      g.largura_da_linha = 0.75;
    }
  }
  g.primeira_data = formatar_dia(pontos.front().at.dia, "%d/%m/%y");
  // A single point has only the first date; two points on one day print that day twice.
  if (pontos.size() > 1) g.ultima_data = formatar_dia(pontos.back().at.dia, "%d/%m/%y");
  g.notas = notas_do_grafico(serie);
  return g;
}

}  // namespace quorlane
