#pragma once
// The raw inputs a history record may carry: the scale weighing behind a
// bioimpedance record, the clinical form behind a clinical record and the
// limb measures behind a leg-volume record. Same JSON form in the history
// document (indented) and in replies (compact).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

enum class Sex : std::uint8_t { female, male };

std::string_view nome_do_sexo(Sex s);  // "female" / "male"
[[nodiscard]] Resultado<Sex> ler_sexo_json(const Json& v);

// One weighing of the body-composition scale (27 fields, in this order).
struct Measurement {
  std::uint64_t id = 0;
  std::uint8_t slot = 0;
  DataHora measuredAt;
  Sex sex = Sex::female;
  double ageYears = 0;
  double heightCm = 0;
  double weightKg = 0;
  std::optional<double> bmi;
  std::optional<std::uint8_t> activityLevel;
  std::optional<double> bodyFatPercent;
  std::optional<double> armRightFatPercent;
  std::optional<double> armLeftFatPercent;
  std::optional<double> legRightFatPercent;
  std::optional<double> legLeftFatPercent;
  std::optional<double> trunkFatPercent;
  std::optional<double> muscleKg;
  std::optional<double> armRightMuscleKg;
  std::optional<double> armLeftMuscleKg;
  std::optional<double> legRightMuscleKg;
  std::optional<double> legLeftMuscleKg;
  std::optional<double> trunkMuscleKg;
  std::optional<double> boneKg;
  std::optional<double> visceralFatRating;
  std::optional<double> dailyEnergyKcal;
  std::optional<double> metabolicAgeYears;
  std::optional<double> bodyWaterPercent;
  std::optional<std::string> model;
};

enum class QuorlaneType : std::uint8_t { one, two, three, four, five };
enum class Stage : std::uint8_t { one, two, three };

std::string_view nome_do_tipo_clinico(QuorlaneType t);
std::string_view nome_do_estagio(Stage s);

// Ten examination signs: yes, no or unknown.
struct Findings {
  std::optional<bool> symmetricDisproportion;
  std::optional<bool> pain;
  std::optional<bool> easyBruising;
  std::optional<bool> hormonalOnset;
  std::optional<bool> familyHistory;
  std::optional<bool> feetSpared;
  std::optional<bool> stemmerNegative;
  std::optional<bool> cuffSign;
  std::optional<bool> painfulPinch;
  std::optional<bool> persistentPitting;
};

struct ClinicalInput {
  std::optional<QuorlaneType> quorlaneType;
  std::optional<Stage> stage;
  bool lipolymphedema = false;
  Findings findings;
  std::vector<std::string> comorbidities;
};

struct LimbInput {
  std::vector<double> circumferencesCm;
  double lengthCm = 0;
};

struct LegVolumeInput {
  std::optional<LimbInput> right;
  std::optional<LimbInput> left;
};

// Readers: an object (or the array of the field values in table order). The
// messages are those of core/common/json_readers.hpp.
[[nodiscard]] Resultado<Measurement> ler_measurement(const Json& v);
// The weighing as the page sends it back (argument `exame` and the like).
inline Resultado<Measurement> desserializar_medicao(const Json& v) { return ler_measurement(v); }
[[nodiscard]] Resultado<ClinicalInput> ler_clinical_input(const Json& v);
[[nodiscard]] Resultado<Findings> ler_findings(const Json& v);
[[nodiscard]] Resultado<LimbInput> ler_limb_input(const Json& v);
[[nodiscard]] Resultado<LegVolumeInput> ler_leg_volume_input(const Json& v);

// Writers: every member in table order, absent values as null (legs absent
// are left out of a LegVolumeInput).
Json para_json(const Measurement& m);
Json para_json(const ClinicalInput& c);
Json para_json(const Findings& f);
Json para_json(const LimbInput& l);
Json para_json(const LegVolumeInput& l);

}  // namespace quorlane
