#pragma once
// Queries over a whole patient history: the one order of its records, adding
// records it does not hold yet, the evolution of every metric, the
// consultations (one per day, each metric with its previous value), the
// comparison of two consultations and the latest blood test up to a day.
// Pure functions over values in memory; none fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/records/history.hpp"

namespace quorlane {

// --- Results -----------------------------------------------------------------

struct SeriesPoint {
  DataHora at;
  double value = 0;
  // A laboratory result printed as a bound: its mark ("<", ">"); the series
  // then gives no change from or to it.
  std::optional<std::string> qualifier = std::nullopt;
};

struct MetricSeries {
  std::string key;
  std::string label;  // from the newest record that holds the key; of blood, rotulo_comum of all
  std::string unit;
  std::vector<SeriesPoint> points;  // oldest first, never empty
  double first = 0;
  double last = 0;
  double change = 0;
  std::optional<double> changePercent;  // none when first is 0
};

struct ConsultationMetric {
  std::string key;
  std::string label;
  std::string unit;
  double value = 0;
  // The four below are present together: the most recent record of an
  // earlier day, of the same kind, that holds the key in the same unit.
  std::optional<double> previous;
  std::optional<DataHora> previousAt;
  std::optional<std::int64_t> previousDays;
  std::optional<double> change;
  // The kind of the record that gave the value (not part of the reply).
  RecordKind kind = RecordKind::bioimpedance;
  // The marks of a laboratory result printed as a bound ("<", ">"): such a
  // value is shown with its mark and has no change to the other.
  std::optional<std::string> qualifier = std::nullopt;
  std::optional<std::string> previousQualifier = std::nullopt;
};

struct Consultation {
  Dia date;
  std::vector<Record> records;  // oldest first
  std::vector<ConsultationMetric> metrics;  // metric order
  std::optional<std::string> plan;
};

struct ComparedMetric {
  std::string key;
  std::string label;
  std::string unit;
  std::optional<double> from;
  std::optional<double> to;
  std::optional<double> change;
  std::optional<double> changePercent;
  // A bound's mark on either side ("< 0,5"): no change is given then.
  std::optional<std::string> fromQualifier = std::nullopt;
  std::optional<std::string> toQualifier = std::nullopt;
};

struct ConsultationComparison {
  Dia from;
  Dia to;
  std::int64_t days = 0;  // negative when `to` is the earlier day
  std::vector<ComparedMetric> rows;
};

// --- Operations ----------------------------------------------------------------
//
// A value is compared, charted and summed up only beside values of the same
// kind of record: the weighing and the leg-volume section both store leg
// volumes under the same keys, one estimated by the scale from segment
// masses, the other from the tape's circumferences, and the two never make a
// change. Where a key comes from several kinds, the kind of its newest value
// decides which values go with it. A value is never set beside an earlier
// one in another unit either (an analyte outside the catalogue, printed in
// µg/dL by one laboratory and µmol/L by another).

// Newest first by measuredAt; equal times keep their relative order.
void sort_records_by_date(std::vector<Record>& records);

// Appends each given record whose id the history does not hold yet (records
// appended earlier in the call count), then sorts. A stored record always wins.
History add_new_records(History history, std::vector<Record> records);

// One series per distinct metric key, in metric order, of the values of the
// kind of the newest record that holds the key. A blood value in another unit is converted where the
// catalogue knows how; values it cannot convert make a series of their own,
// right after the key's, keyed "{key}@{unit}".
std::vector<MetricSeries> metric_series(const History& history);

// The series as consultations compare: one point per day, the day's latest
// value (a correction, a second tape the same afternoon, stands for it).
std::vector<MetricSeries> uma_por_consulta(std::vector<MetricSeries> series);

// The value in the unit `para`: itself in that unit, or a blood value
// converted from another unit of its analyte; none when it cannot be, and
// for a blood value none of its analyte or count can have
// (valor_de_sangue_comparavel), which is compared with nothing.
std::optional<double> valor_na_unidade(std::string_view chave, double valor, std::string_view de,
                                       std::string_view para);

// The series of the records measured on or before `dia`.
std::vector<MetricSeries> history_up_to(const History& history, Dia dia);

// One consultation per distinct record day, newest day first.
std::vector<Consultation> list_consultations(const History& history);

// The same with the days that hold only a plan (one written on a day
// nothing else was stored, as today's plan before the day's measures),
// each a consultation of its plan alone, in day order: the report, the
// handout and the page list them; the comparisons and the sheets do not.
std::vector<Consultation> list_consultations_with_plans(const History& history);

// The value of the key in the latest record of that kind among the day's
// records (as a row of the day gives it), in `unidade`; none when no such
// record holds it, or holds it in a unit that cannot be converted.
std::optional<double> valor_do_tipo_no_dia(const Consultation& consulta, std::string_view chave,
                                           RecordKind tipo, std::string_view unidade);

// None when either day is no consultation day. The days may come in either
// order and may be equal. The `from` value is of the kind of the `to` row:
// where the earlier day measured the key only with another kind, the row has
// `to` alone. A blood key has a row for every result of either day (a day's
// second collection, untimed repeats, a result in a unit the other day's
// cannot be brought to), several rows then sharing the key: each result of
// `to` beside the `from` result at its place among the day's results when
// both days hold as many, or beside `from`'s one result; `from`'s other
// results alone. Rows of a day's several results are labelled with what
// tells them apart ("Glicose (07:00)", "Glicose (2ª dosagem)"), and a row's
// label says what both its results are ("Glicose" for a fasting glucose
// beside an untimed one).
std::optional<ConsultationComparison> compare_consultations(const History& history, Dia from, Dia to);

// The blood record with the latest measuredAt among those measured on or
// before `dia` (of equal times, the last in the list); nullptr when none.
const Record* last_blood_record(const std::vector<Record>& records, Dia dia);
// The same over every blood record, whatever its day.
const Record* last_blood_record(const std::vector<Record>& records);

// The patient's sex as her history tells it: that of her newest weighing
// not stored over a doubt; none without one.
std::optional<Sex> sexo_do_historico(const History& history);

// --- Reply forms -----------------------------------------------------------------

Json para_json(const SeriesPoint& p);
Json para_json(const MetricSeries& s);
Json para_json(const std::vector<MetricSeries>& series);
Json para_json(const ConsultationMetric& m);
Json para_json(const Consultation& c);
Json para_json(const std::vector<Consultation>& consultas);
Json para_json(const ComparedMetric& m);
Json para_json(const ConsultationComparison& c);
Json para_json(const std::optional<ConsultationComparison>& c);  // null when none

}  // namespace quorlane
