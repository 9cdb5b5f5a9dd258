#pragma once
// The records of the storing commands: one measurement, evaluated as the page
// showed it, becomes a dated history record. The id is the kind's prefix and
// the time to the second, so storing the same measurement again replaces it.
// Keys, labels and units of the metric rows are part of the stored format:
// summaries, series, exports and documents read them back. Values are kept
// unrounded; a row whose value is absent or not finite is left out, except
// the weight and BMI of a weighing, which are always there.
// (The leg-volume record is leg_volume_metrics, beside its evaluation.)

#include <optional>
#include <string>

#include "core/common/date_time.hpp"
#include "core/evaluations/dexa.hpp"
#include "core/evaluations/tape.hpp"
#include "core/evaluations/ultrasound.hpp"
#include "core/records/history.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

// "bioimpedancia-…" at the weighing's own time, keeping the weighing; source
// "Tanita {model}, slot {slot}" when the scale named its model. `duvidosa`:
// stored over a doubt that it is the patient's (guardada_com_duvida).
Record bioimpedance_record(const Measurement& pesagem, bool duvidosa = false);

// The id that bioimpedance_record gives the weighing.
std::string id_da_pesagem(const Measurement& pesagem);

// "dexa-…": the fat-distribution indices computed, then the total, legs and
// trunk fat masses used (calibrated when asked); source as given.
Record dexa_record(const DexaInput& entrada, const DataHora& quando,
                   std::optional<std::string> origem);

// "fita-…": the eight circumferences given, then waist/hips and waist/height.
// The sex only sets cut-offs, which are not stored.
Record tape_record(const TapeMeasurements& medidas, Sex sexo, const DataHora& quando);

// "ultrassom-…": each site measured, then the pretibial mean.
Record ultrasound_record(const UltrasoundInput& medidas, const DataHora& quando);

// "ficha-…": the criteria met, the stage and the type, with the form's finding
// lines as details and the form itself kept.
Record clinical_record(const ClinicalInput& ficha, const DataHora& quando);

}  // namespace quorlane
