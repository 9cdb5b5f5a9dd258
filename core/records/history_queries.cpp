#include "core/records/history_queries.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "core/common/text.hpp"
#include "core/evaluations/metric_catalogue.hpp"
#include "core/imports/blood_catalogue.hpp"
#include "core/imports/lab_units.hpp"
#include "core/imports/blood_records.hpp"
#include "core/records/follow_up.hpp"
#include "core/records/plan_return.hpp"

namespace quorlane {

namespace {

std::optional<double> percentual(double mudanca, double base) {
  if (base == 0) return std::nullopt;
  return mudanca / std::fabs(base) * 100;
}

// First, last and the change between them, from the points.
void resumir_serie(MetricSeries& s) {
  s.first = s.points.front().value;
  s.last = s.points.back().value;
  // "< 0,5" to 3,0 is no change of +2,5: none is given (null in the reply);
  // nor from or to a blood value none can have (valor_na_unidade).
  const std::string_view chave = std::string_view(s.key).substr(0, s.key.find('@'));
  const auto comparavel = [&](const SeriesPoint& p) { return valor_na_unidade(chave, p.value, s.unit, s.unit).has_value(); };
  if (s.points.front().qualifier || s.points.back().qualifier || !comparavel(s.points.front()) ||
      !comparavel(s.points.back())) {
    s.change = NAN;
    s.changePercent.reset();
    return;
  }
  s.change = s.last - s.first;
  s.changePercent = percentual(s.change, s.first);
}

}  // namespace

void sort_records_by_date(std::vector<Record>& records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const Record& a, const Record& b) { return a.measuredAt > b.measuredAt; });
}

History add_new_records(History history, std::vector<Record> records) {
  std::unordered_set<std::string> ids;
  for (const auto& r : history.records) ids.insert(r.id);
  for (auto& r : records) {
    if (!ids.insert(r.id).second) continue;
    history.records.push_back(std::move(r));
  }
  sort_records_by_date(history.records);
  return history;
}

std::optional<double> valor_na_unidade(std::string_view chave, double valor, std::string_view de,
                                       std::string_view para) {
  const bool de_sangue = chave.starts_with("sangue_");
  // A blood value none of its analyte can have (a count a thousand times
  // off, stored by an older reading) is set beside no other.
  if (de_sangue && !valor_de_sangue_comparavel(chave, valor, de)) return std::nullopt;
  if (de == para) return valor;
  if (!de_sangue) return std::nullopt;
  return converter_valor_de_sangue(chave, valor, de, para);
}

std::vector<MetricSeries> metric_series(const History& history) {
  std::vector<std::string> chaves;
  std::unordered_set<std::string> vistas;
  for (const auto& r : history.records)
    for (const auto& m : r.metrics)
      if (vistas.insert(m.key).second) chaves.push_back(m.key);
  ordenar_chaves(chaves);

  std::vector<MetricSeries> saida;
  saida.reserve(chaves.size());
  for (const auto& chave : chaves) {
    // The newest record that holds the key gives the kind of record whose
    // values make the series; the records come newest first.
    std::optional<RecordKind> tipo;
    // One series per unit the values can be compared in: a blood value in a
    // unit the catalogue converts joins the others in the catalogue's unit,
    // one it cannot convert (a ferritin in pmol/L) makes a series of its own.
    std::vector<MetricSeries> por_unidade;
    std::vector<std::vector<std::string>> rotulos;  // per series, newest first
    // A blood value none of its analyte can have (a count a thousand times
    // off, stored by an older reading) makes a series of its own, drawn
    // and compared with no other.
    std::vector<bool> comparaveis;
    const bool de_sangue = chave.starts_with("sangue_");
    std::vector<std::pair<const Record*, const Metric*>> da_chave;
    for (const auto& r : history.records) {
      const Metric* m = primeira_metrica(r, chave);
      if (!m || (tipo && r.kind != *tipo)) continue;
      tipo = r.kind;
      da_chave.emplace_back(&r, m);
    }
    // A blood value in the unit the laboratory units compare it in.
    std::vector<ValorComparavel> valores;
    if (de_sangue) {
      std::vector<std::pair<double, std::string>> como_guardados;
      for (const auto& [r, m] : da_chave) como_guardados.emplace_back(m->value, m->unit);
      valores = valores_comparaveis(chave, como_guardados);
    }
    for (std::size_t i = 0; i < da_chave.size(); ++i) {
      const auto& [r_, m] = da_chave[i];
      const Record& r = *r_;
      const ValorComparavel v = de_sangue ? valores[i] : ValorComparavel{m->value, m->unit};
      const bool comparavel = valor_na_unidade(chave, v.valor, v.unidade, v.unidade).has_value();
      std::size_t k = 0;
      while (k < por_unidade.size() && !((!de_sangue || por_unidade[k].unit == v.unidade) && comparaveis[k] == comparavel))
        ++k;
      if (k == por_unidade.size()) {
        por_unidade.push_back({});
        rotulos.emplace_back();
        comparaveis.push_back(comparavel);
        // The newest record of the unit gives the label.
        por_unidade.back().label = m->label;
        por_unidade.back().unit = v.unidade;
      }
      rotulos[k].push_back(m->label);
      por_unidade[k].points.push_back(SeriesPoint{r.measuredAt, v.valor, m->qualifier});
    }
    // A blood series says what all its results are: a fasting glucose
    // beside untimed ones is "Glicose".
    if (de_sangue)
      for (std::size_t i = 0; i < por_unidade.size(); ++i) por_unidade[i].label = rotulo_comum(rotulos[i]);
    // The key alone for the first series that compares (else the first),
    // the unit after it for the others.
    const auto primeira = std::ranges::find(comparaveis, true);
    const std::size_t com_a_chave = primeira == comparaveis.end() ? 0 : static_cast<std::size_t>(primeira - comparaveis.begin());
    for (std::size_t k = 0; k < por_unidade.size(); ++k)
      por_unidade[k].key = k == com_a_chave ? chave : chave + "@" + por_unidade[k].unit;
    // The key's own series first, the others after it.
    std::rotate(por_unidade.begin(), por_unidade.begin() + static_cast<std::ptrdiff_t>(com_a_chave),
                por_unidade.begin() + static_cast<std::ptrdiff_t>(com_a_chave) + 1);
    for (auto& s : por_unidade) {
      std::stable_sort(s.points.begin(), s.points.end(),
                       [](const SeriesPoint& a, const SeriesPoint& b) { return a.at < b.at; });
      resumir_serie(s);
      saida.push_back(std::move(s));
    }
  }
  return saida;
}

std::vector<MetricSeries> uma_por_consulta(std::vector<MetricSeries> series) {
  for (auto& s : series) {
    // Oldest first: a point replaces the one before it on the same day.
    std::vector<SeriesPoint> dias;
    for (const auto& p : s.points) {
      if (!dias.empty() && dias.back().at.dia == p.at.dia)
        dias.back() = p;
      else
        dias.push_back(p);
    }
    s.points = std::move(dias);
    resumir_serie(s);
  }
  return series;
}

std::vector<MetricSeries> history_up_to(const History& history, Dia dia) {
  History copia;
  copia.version = history.version;
  copia.reference = history.reference;
  copia.followUpMonths = history.followUpMonths;
  copia.plans = history.plans;
  copia.contact = history.contact;
  for (const auto& r : history.records)
    if (r.measuredAt.dia <= dia) copia.records.push_back(r);
  return metric_series(copia);
}

std::vector<Consultation> list_consultations(const History& history) {
  std::vector<Dia> dias;
  for (const auto& r : history.records) dias.push_back(r.measuredAt.dia);
  std::sort(dias.begin(), dias.end(), [](Dia a, Dia b) { return a > b; });
  dias.erase(std::unique(dias.begin(), dias.end()), dias.end());

  std::vector<Consultation> saida;
  saida.reserve(dias.size());
  for (const Dia dia : dias) {
    Consultation c;
    c.date = dia;
    for (const auto& r : history.records)
      if (r.measuredAt.dia == dia) c.records.push_back(r);
    std::stable_sort(c.records.begin(), c.records.end(),
                     [](const Record& a, const Record& b) { return a.measuredAt < b.measuredAt; });

    // The day's latest record that holds a key gives its row.
    std::unordered_set<std::string> com_linha;
    for (auto r = c.records.rbegin(); r != c.records.rend(); ++r) {
      for (const auto& m : r->metrics) {
        if (!com_linha.insert(m.key).second) continue;
        ConsultationMetric linha{m.key, m.label, m.unit, m.value, {}, {}, {}, {}, r->kind, m.qualifier};
        // Previous values come from earlier days only, newest first, and
        // from the same kind of record, in the same unit; none beside a
        // value that cannot be compared.
        const bool comparavel = valor_na_unidade(m.key, m.value, m.unit, m.unit).has_value();
        for (const auto& anterior : history.records) {
          if (!comparavel) break;
          if (!(anterior.measuredAt.dia < dia) || anterior.kind != r->kind) continue;
          const Metric* p = primeira_metrica(anterior, m.key);
          if (!p) continue;
          const auto antes = valor_na_unidade(m.key, p->value, p->unit, m.unit);
          if (!antes) continue;
          linha.previous = *antes;
          linha.previousAt = anterior.measuredAt;
          linha.previousDays = dias_entre(anterior.measuredAt.dia, dia);
          linha.previousQualifier = p->qualifier;
          // A bound is no value to subtract ("< 0,5" to 3,0 is no +2,5).
          if (!m.qualifier && !p->qualifier) linha.change = m.value - *antes;
          break;
        }
        c.metrics.push_back(std::move(linha));
      }
    }
    std::stable_sort(c.metrics.begin(), c.metrics.end(),
                     [](const ConsultationMetric& a, const ConsultationMetric& b) {
                       return vem_antes(a.key, b.key);
                     });
    if (auto p = history.plans.find(dia); p != history.plans.end()) c.plan = p->second;
    saida.push_back(std::move(c));
  }
  return saida;
}

std::vector<Consultation> list_consultations_with_plans(const History& history) {
  std::vector<Consultation> saida = list_consultations(history);
  for (const auto& [dia, plano] : history.plans) {
    if (so_espacos(plano)) continue;
    const auto depois = std::ranges::find_if(saida, [&](const Consultation& c) { return !(c.date > dia); });
    if (depois != saida.end() && depois->date == dia) continue;
    Consultation c;
    c.date = dia;
    c.plan = plano;
    saida.insert(depois, std::move(c));
  }
  return saida;
}

std::optional<double> valor_do_tipo_no_dia(const Consultation& consulta, std::string_view chave,
                                           RecordKind tipo, std::string_view unidade) {
  // The day's records are oldest first: the latest one that holds the key.
  for (auto r = consulta.records.rbegin(); r != consulta.records.rend(); ++r)
    if (r->kind == tipo)
      if (const Metric* m = primeira_metrica(*r, chave))
        return valor_na_unidade(chave, m->value, m->unit, unidade);
  return std::nullopt;
}

namespace {

struct ResultadoNoDia {
  const Metric* metrica;
  DataHora coleta;
};

// The blood results of a key on a consultation day: its collections in
// time order, each collection's results in their own order.
std::vector<ResultadoNoDia> resultados_de_sangue_no_dia(const Consultation& c, std::string_view chave) {
  std::vector<ResultadoNoDia> r;
  for (const auto& registro : c.records)
    if (registro.kind == RecordKind::blood)
      for (const auto& m : registro.metrics)
        if (m.key == chave) r.push_back({&m, registro.measuredAt});
  return r;
}

// A row of one result of each day, or of one day alone; the earlier value
// in the later one's unit. None when the two cannot be set side by side.
std::optional<ComparedMetric> linha_de_resultados(std::string_view chave, std::string rotulo, const Metric* de,
                                                  const Metric* ate) {
  ComparedMetric m;
  m.key = std::string(chave);
  m.label = std::move(rotulo);
  m.unit = ate ? ate->unit : de->unit;
  if (de) {
    m.from = ate ? valor_na_unidade(chave, de->value, de->unit, ate->unit) : de->value;
    if (!m.from) return std::nullopt;
    m.fromQualifier = de->qualifier;
  }
  if (ate) {
    m.to = ate->value;
    m.toQualifier = ate->qualifier;
  }
  // A value none of the analyte can have (a count an older reading stored a
  // thousand times off) changes nothing from any other.
  const bool comparavel = !ate || valor_na_unidade(chave, ate->value, ate->unit, ate->unit).has_value();
  if (m.from && m.to && comparavel && !m.fromQualifier && !m.toQualifier) {
    m.change = *m.to - *m.from;
    m.changePercent = percentual(*m.change, *m.from);
  }
  return m;
}

std::string com_partes(std::string rotulo, const std::string& partes) {
  return partes.empty() ? rotulo : rotulo + " (" + partes + ")";
}

// The rows of a blood key: every result of either day is in one. Each
// result of `to` is set beside the result of `from` at its place among the
// day's results (collection order, then each collection's) when both days
// hold as many, or beside `from`'s one result when it has one (a day's
// untimed repeats are each compared with the other visit's single result);
// a result of `from` that no row took has one of its own, and so has a
// result in a unit the other's cannot be brought to. A row is labelled with
// what both its results are (rotulo_comum), and the results of a day that
// holds several with what tells them apart ("Glicose (07:00)"). False for a
// key no blood record of the two days holds.
bool comparar_resultados_de_sangue(const Consultation& de, const Consultation& ate, std::string_view chave,
                                   std::vector<ComparedMetric>& linhas) {
  if (!chave.starts_with("sangue_")) return false;
  const auto antes = resultados_de_sangue_no_dia(de, chave);
  const auto depois = resultados_de_sangue_no_dia(ate, chave);
  if (antes.empty() && depois.empty()) return false;
  const auto partes = [](const std::vector<ResultadoNoDia>& r) {
    std::vector<DataHora> coletas;
    for (const auto& x : r) coletas.push_back(x.coleta);
    return partes_que_distinguem(coletas);
  };
  const auto partes_antes = partes(antes), partes_depois = partes(depois);
  std::vector<bool> usado(antes.size(), false);
  for (std::size_t k = 0; k < depois.size(); ++k) {
    const Metric& b = *depois[k].metrica;
    const std::size_t par = antes.size() == depois.size() ? k : antes.size() == 1 ? 0 : antes.size();
    std::optional<ComparedMetric> linha;
    if (par < antes.size()) {
      const Metric& a = *antes[par].metrica;
      linha = linha_de_resultados(chave, com_partes(rotulo_comum({b.label, a.label}), partes_depois[k]), &a, &b);
      if (linha) usado[par] = true;
    }
    if (!linha) linha = linha_de_resultados(chave, com_partes(b.label, partes_depois[k]), nullptr, &b);
    linhas.push_back(std::move(*linha));
  }
  for (std::size_t j = 0; j < antes.size(); ++j)
    if (!usado[j])
      linhas.push_back(*linha_de_resultados(chave, com_partes(antes[j].metrica->label, partes_antes[j]),
                                            antes[j].metrica, nullptr));
  return true;
}

}  // namespace

std::optional<ConsultationComparison> compare_consultations(const History& history, Dia from, Dia to) {
  const auto consultas = list_consultations(history);
  auto achar = [&](Dia d) -> const Consultation* {
    for (const auto& c : consultas)
      if (c.date == d) return &c;
    return nullptr;
  };
  const Consultation* de = achar(from);
  const Consultation* ate = achar(to);
  if (!de || !ate) return std::nullopt;

  auto linha = [](const Consultation& c, std::string_view key) -> const ConsultationMetric* {
    for (const auto& m : c.metrics)
      if (m.key == key) return &m;
    return nullptr;
  };

  std::vector<std::string> chaves;
  for (const auto& m : de->metrics) chaves.push_back(m.key);
  for (const auto& m : ate->metrics)
    if (!linha(*de, m.key)) chaves.push_back(m.key);
  ordenar_chaves(chaves);

  ConsultationComparison saida;
  saida.from = from;
  saida.to = to;
  saida.days = dias_entre(from, to);
  for (const auto& chave : chaves) {
    if (comparar_resultados_de_sangue(*de, *ate, chave, saida.rows)) continue;
    const ConsultationMetric* a = linha(*de, chave);
    const ConsultationMetric* b = linha(*ate, chave);
    const ConsultationMetric* rotulo = b ? b : a;
    if (!rotulo) throw std::logic_error("a chave veio de uma das consultas");
    ComparedMetric m;
    m.key = chave;
    m.label = rotulo->label;
    m.unit = rotulo->unit;
    if (a) m.from = a->value;
    if (a) m.fromQualifier = a->qualifier;
    if (b) m.toQualifier = b->qualifier;
    // Another kind's value on the earlier day is no starting point, nor a
    // value in another unit.
    if (a && b && a->kind != b->kind) m.from = valor_do_tipo_no_dia(*de, chave, b->kind, b->unit);
    if (a && b && a->kind == b->kind) m.from = valor_na_unidade(chave, a->value, a->unit, b->unit);
    if (b) m.to = b->value;
    const bool comparavel = b && valor_na_unidade(chave, b->value, b->unit, b->unit).has_value();
    if (m.from && m.to && comparavel && !m.fromQualifier && !m.toQualifier) {
      m.change = *m.to - *m.from;
      m.changePercent = percentual(*m.change, *m.from);
    }
    saida.rows.push_back(std::move(m));
  }
  return saida;
}

namespace {

const Record* ultimo_exame_ate(const std::vector<Record>& records, std::optional<Dia> dia) {
  const Record* melhor = nullptr;
  for (const auto& r : records) {
    if (r.kind != RecordKind::blood || (dia && r.measuredAt.dia > *dia)) continue;
    if (!melhor || r.measuredAt >= melhor->measuredAt) melhor = &r;
  }
  return melhor;
}

}  // namespace

std::optional<Sex> sexo_do_historico(const History& history) {
  const Record* mais_nova = nullptr;
  for (const auto& r : history.records)
    if (r.kind == RecordKind::bioimpedance && r.measurement && !guardada_com_duvida(r) &&
        (!mais_nova || r.measuredAt > mais_nova->measuredAt))
      mais_nova = &r;
  if (!mais_nova) return std::nullopt;
  return mais_nova->measurement->sex;
}

const Record* last_blood_record(const std::vector<Record>& records, Dia dia) {
  return ultimo_exame_ate(records, dia);
}

const Record* last_blood_record(const std::vector<Record>& records) {
  return ultimo_exame_ate(records, std::nullopt);
}

// --- Reply forms -----------------------------------------------------------------

Json para_json(const SeriesPoint& p) {
  Json o = Json::objeto();
  o.com("at", para_json(p.at)).com("value", numero_ou_nulo(p.value));
  if (p.qualifier) o.com("qualifier", *p.qualifier);
  return o;
}

Json para_json(const MetricSeries& s) {
  Json pontos = Json::lista();
  for (const auto& p : s.points) pontos.acrescentar(para_json(p));
  Json o = Json::objeto();
  o.com("key", s.key)
      .com("label", s.label)
      .com("unit", s.unit)
      .com("points", std::move(pontos))
      .com("first", numero_ou_nulo(s.first))
      .com("last", numero_ou_nulo(s.last))
      .com("change", numero_ou_nulo(s.change))
      .com("changePercent", numero_ou_nulo(s.changePercent));
  return o;
}

Json para_json(const std::vector<MetricSeries>& series) {
  Json l = Json::lista();
  for (const auto& s : series) l.acrescentar(para_json(s));
  return l;
}

Json para_json(const ConsultationMetric& m) {
  Json o = Json::objeto();
  o.com("key", m.key)
      .com("label", m.label)
      .com("unit", m.unit)
      .com("value", numero_ou_nulo(m.value))
      .com("previous", numero_ou_nulo(m.previous))
      .com("previousAt", m.previousAt ? para_json(*m.previousAt) : Json())
      .com("previousDays", valor_ou_nulo(m.previousDays))
      .com("change", numero_ou_nulo(m.change));
  // Written only for a bound, so every other reply reads as it always did.
  if (m.qualifier) o.com("qualifier", *m.qualifier);
  if (m.previousQualifier) o.com("previousQualifier", *m.previousQualifier);
  return o;
}

Json para_json(const Consultation& c) {
  Json registros = Json::lista();
  for (const auto& r : c.records) registros.acrescentar(para_json(r));
  Json metricas = Json::lista();
  for (const auto& m : c.metrics) metricas.acrescentar(para_json(m));
  Json o = Json::objeto();
  o.com("date", para_json(c.date))
      .com("records", std::move(registros))
      .com("metrics", std::move(metricas))
      .com("plan", valor_ou_nulo(c.plan))
      .com("planReturnMonths", valor_ou_nulo(c.plan ? intervalo_da_conduta(*c.plan) : std::nullopt));
  const auto retorno = c.plan ? ler_retorno_da_conduta(*c.plan, c.date) : std::nullopt;
  o.com("planReturn", retorno ? para_json(*retorno) : Json());
  return o;
}

Json para_json(const std::vector<Consultation>& consultas) {
  Json l = Json::lista();
  for (const auto& c : consultas) l.acrescentar(para_json(c));
  return l;
}

Json para_json(const ComparedMetric& m) {
  Json o = Json::objeto();
  o.com("key", m.key)
      .com("label", m.label)
      .com("unit", m.unit)
      .com("from", numero_ou_nulo(m.from))
      .com("to", numero_ou_nulo(m.to))
      .com("change", numero_ou_nulo(m.change))
      .com("changePercent", numero_ou_nulo(m.changePercent));
  if (m.fromQualifier) o.com("fromQualifier", *m.fromQualifier);
  if (m.toQualifier) o.com("toQualifier", *m.toQualifier);
  return o;
}

Json para_json(const ConsultationComparison& c) {
  Json linhas = Json::lista();
  for (const auto& m : c.rows) linhas.acrescentar(para_json(m));
  Json o = Json::objeto();
  o.com("from", para_json(c.from))
      .com("to", para_json(c.to))
      .com("days", c.days)
      .com("rows", std::move(linhas));
  return o;
}

Json para_json(const std::optional<ConsultationComparison>& c) { return c ? para_json(*c) : Json(); }

}  // namespace quorlane
