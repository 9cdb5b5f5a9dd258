#pragma once
// Queries over a whole patient history: the one order of its records, adding
// records it does not hold yet, the evolution of every metric, the
// consultations (one per day, each metric with its previous value), the
// comparison of two consultations and the latest blood test up to a day.
// Pure functions over values in memory; none fails.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/records/history.hpp"

namespace quorlane {

// --- Results -----------------------------------------------------------------

struct SeriesPoint {
  DataHora at;
  double value = 0;
};

struct MetricSeries {
  std::string key;
  std::string label;  // from the newest record that holds the key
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
  // earlier day that holds the key.
  std::optional<double> previous;
  std::optional<DataHora> previousAt;
  std::optional<std::int64_t> previousDays;
  std::optional<double> change;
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
};

struct ConsultationComparison {
  Dia from;
  Dia to;
  std::int64_t days = 0;  // negative when `to` is the earlier day
  std::vector<ComparedMetric> rows;
};

// --- Operations ----------------------------------------------------------------

// Newest first by measuredAt; equal times keep their relative order.
void sort_records_by_date(std::vector<Record>& records);

// Appends each given record whose id the history does not hold yet (records
// appended earlier in the call count), then sorts. A stored record always wins.
History add_new_records(History history, std::vector<Record> records);

// One series per distinct metric key, in metric order.
std::vector<MetricSeries> metric_series(const History& history);

// The series of the records measured on or before `dia`.
std::vector<MetricSeries> history_up_to(const History& history, Dia dia);

// One consultation per distinct record day, newest day first.
std::vector<Consultation> list_consultations(const History& history);

// None when either day is no consultation day. The days may come in either
// order and may be equal.
std::optional<ConsultationComparison> compare_consultations(const History& history, Dia from, Dia to);

// The blood record with the latest measuredAt among those measured on or
// before `dia` (of equal times, the last in the list); nullptr when none.
const Record* last_blood_record(const std::vector<Record>& records, Dia dia);
// The same over every blood record, whatever its day.
const Record* last_blood_record(const std::vector<Record>& records);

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
