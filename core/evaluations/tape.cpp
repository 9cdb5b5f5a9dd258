/*
 * Reads the tape measurements of a visit, writes them back as JSON and derives two waist ratios
 * from them. evaluate_tape computes each ratio on its own, through razao, when both of its
 * measurements are usable, and a ratio that could not be computed stays empty and is written as
 * null. Nothing is kept between calls.
 */
#include "core/evaluations/tape.hpp"

#include <array>

#include "core/common/json_readers.hpp"
#include "core/common/numbers.hpp"

namespace quorlane {

namespace {

using T = TapeMeasurements;

template <auto Ponteiro>
constexpr Campo<T> medida(std::string_view chave) {
  return {chave, Presenca::opcional, &ler_membro<Ponteiro, ler_opcional<ler_f64>, T>};
}

// The order is that of the members in TapeMeasurements, because the array form is read by
// position.
const std::array<Campo<T>, 9> kCamposDaFita{{
    medida<&T::heightCm>("heightCm"),
    medida<&T::neckCm>("neckCm"),
    medida<&T::shoulderCm>("shoulderCm"),
    medida<&T::chestCm>("chestCm"),
    medida<&T::bicepsCm>("bicepsCm"),
    medida<&T::waistCm>("waistCm"),
    medida<&T::hipsCm>("hipsCm"),
    medida<&T::thighCm>("thighCm"),
    medida<&T::calfCm>("calfCm"),
}};

// The denominator must be above zero, which evaluate_tape checks first. A value equal to the
// cut-off is not above it: 80 over 160 gives 0.5 and aboveCutoff false.
TapeRatio razao(double numerador, double denominador, double corte) {
  const double v = numerador / denominador;
  return {v, corte, v > corte};
}

Json razao_json(const std::optional<TapeRatio>& r) {
  if (!r) return Json();
  Json o = Json::objeto();
  o.com("value", numero_ou_nulo(r->value))
      .com("cutoff", numero_ou_nulo(r->cutoff))
      .com("aboveCutoff", r->aboveCutoff);
  return o;
}

}  // namespace

Resultado<TapeMeasurements> ler_tape_measurements(const Json& v) {
  return ler_estrutura<TapeMeasurements>(v, "TapeMeasurements", kCamposDaFita);
}

Json para_json(const TapeMeasurements& t) {
  Json o = Json::objeto();
  // These are the keys of kCamposDaFita, and null reads as not given, so the written object can be
  // read again by ler_tape_measurements.
  o.com("heightCm", numero_ou_nulo(t.heightCm))
      .com("neckCm", numero_ou_nulo(t.neckCm))
      .com("shoulderCm", numero_ou_nulo(t.shoulderCm))
      .com("chestCm", numero_ou_nulo(t.chestCm))
      .com("bicepsCm", numero_ou_nulo(t.bicepsCm))
      .com("waistCm", numero_ou_nulo(t.waistCm))
      .com("hipsCm", numero_ou_nulo(t.hipsCm))
      .com("thighCm", numero_ou_nulo(t.thighCm))
      .com("calfCm", numero_ou_nulo(t.calfCm));
  return o;
}

TapeEvaluation evaluate_tape(const TapeMeasurements& m, Sex sexo) {
  TapeEvaluation a;
  // Missing hips leave only this ratio empty. A waist of 88 with hips of 100 gives 0.88, above the
  // cut-off of 0.85 but below the 0.90 used for Sex::male.
  if (utilizavel(m.waistCm) && utilizavel(m.hipsCm)) {
    // World Health Organization cut-offs.
    a.waistToHip = razao(*m.waistCm, *m.hipsCm, sexo == Sex::male ? 0.90 : 0.85);
  }
  if (utilizavel(m.waistCm) && utilizavel(m.heightCm)) {
    a.waistToHeight = razao(*m.waistCm, *m.heightCm, 0.5);
  }
  return a;
}

Json para_json(const TapeEvaluation& a) {
  Json o = Json::objeto();
  o.com("waistToHip", razao_json(a.waistToHip)).com("waistToHeight", razao_json(a.waistToHeight));
  return o;
}

}  // namespace quorlane
