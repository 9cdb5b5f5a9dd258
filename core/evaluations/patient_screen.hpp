#pragma once
// The patient screen: the at-a-glance view of one weighing shown to the
// patient. Dials for weight, BMI, body fat, visceral fat and water (with the
// earlier weighing's mark and a change note), fat per body segment, the fat
// and muscle radar with left/right balances, and how long ago the earlier
// weighing was. Pure: nothing is read or stored here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/evaluations/bioimpedance.hpp"
#include "core/records/history.hpp"

namespace quorlane {

struct Dial {
  std::string key;
  std::string label;
  double value = 0;
  std::string unit;
  double position = 0;  // 0..1 on [min, max]
  double min = 0;  // min < max, or both NaN (written null): no range
  double max = 0;
  std::optional<double> healthyLow;
  std::optional<double> healthyHigh;
  std::optional<double> reference;
  std::string status;  // "below", "within", "above" or "unknown"
  std::string note;
  std::optional<double> previous;
  std::optional<double> previousPosition;
  std::optional<std::string> changeNote;
};

struct BodySegment {
  std::string key;
  std::string label;
  double fatPercent = 0;
  std::optional<double> relativeToBody;
};

struct RadarAxis {
  std::string key;
  std::string label;
  std::optional<double> fatPercent;
  std::optional<double> fatPosition;
  std::optional<double> muscleKg;
  std::optional<double> musclePosition;
  std::optional<double> previousFatPosition;
  std::optional<double> previousMusclePosition;
};

struct SideBalance {
  std::string key;
  std::string label;
  double right = 0;
  double left = 0;
  std::string unit;
  double difference = 0;  // right − left
  double percent = 0;     // of the larger side
  std::string note;
};

struct Radar {
  std::vector<RadarAxis> axes;
  double fatMax = 0;
  double muscleMax = 0;
  std::vector<SideBalance> sides;
};

struct EarlierExam {
  DataHora measuredAt;
  std::int64_t days = 0;
  std::string when;
  bool hasSegments = false;
};

struct PatientScreen {
  std::vector<Dial> dials;
  std::vector<BodySegment> body;
  std::optional<double> legsToTrunk;
  std::optional<Radar> radar;
  std::optional<EarlierExam> earlier;
};

// A dial with its position and status computed and no earlier values.
Dial dial_entry(std::string_view key, std::string_view label, double value, std::string_view unit,
                double minimo, double maximo, std::optional<double> faixa_baixa,
                std::optional<double> faixa_alta, std::optional<double> reference,
                std::string_view note);

// Where a value stands on [min, max], clamped to 0..1; 0 when the value is
// not finite or the range is empty.
double posicao_no_mostrador(double value, double minimo, double maximo);

std::optional<SideBalance> side_comparison(std::string_view key, std::string_view label,
                                           std::optional<double> right, std::optional<double> left,
                                           std::string_view unit);

// "hoje", "ontem", "há N dias", "há N meses", "há N anos".
std::string quando_foi(std::int64_t dias);

// "1,3 kg a menos que em 05/03/2024", "igual a 05/03/2024"; none when the
// difference is not a finite number.
std::optional<std::string> nota_de_mudanca(double atual, double anterior, std::string_view unit,
                                           std::string_view dia_anterior);

// The screen of an evaluated weighing, compared with an earlier bioimpedance
// record when one is given.
PatientScreen build_patient_screen(const BioimpedanceEvaluation& atual, const Record* anterior);

// The record compared with: among the bioimpedance records of a day strictly
// before the weighing's day, the latest by time; nullptr when none.
const Record* pesagem_anterior(const History& historico, const Measurement& pesagem);

// The whole screen of a weighing against a patient's history (none: no
// earlier weighing).
PatientScreen tela_da_pesagem(const Measurement& pesagem, const History* historico);

Json para_json(const PatientScreen& tela);

}  // namespace quorlane
