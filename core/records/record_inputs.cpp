/*
 * Converts the measurement, clinical and limb input structs to and from JSON. Reading is table
 * driven: each struct has an array of Campo rows giving a key, a presence mode and a member
 * reader, and its public ler_ function hands that array to ler_estrutura. Tables nest, so a
 * clinical form reads its findings, and a leg-volume input its limbs, through those same public
 * functions. Writing uses no table: the para_json overloads spell the keys out again, so the two
 * sides must be kept in step by hand. Enums travel as text, using name arrays shared by both
 * directions.
 */
#include "core/records/record_inputs.hpp"

#include <array>

#include "core/common/json_readers.hpp"

namespace quorlane {

namespace {

// Position is the link between text and enum: entry 0 is Sex::female and entry 1 is Sex::male.
// Reordering one side alone would silently swap the meaning of stored records.
constexpr std::array<std::string_view, 2> kSexos{"female", "male"};
// Same positional rule as kSexos, so a new enumerator needs its name at the same index and a
// larger array size.
constexpr std::array<std::string_view, 5> kTipos{"one", "two", "three", "four", "five"};
constexpr std::array<std::string_view, 3> kEstagios{"one", "two", "three"};

// The index found in kTipos becomes the enum value by a plain cast: "three" is at index 2, which
// is QuorlaneType::three.
[[nodiscard]] Resultado<QuorlaneType> ler_tipo_clinico(const Json& v) {
  std::size_t k = 0;
  QL_TENTAR(k, ler_variante(v, "QuorlaneType", kTipos));
  return static_cast<QuorlaneType>(k);
}

// Works as ler_tipo_clinico does, but against the three names of kEstagios, so "four" is a valid
// type and not a valid stage.
[[nodiscard]] Resultado<Stage> ler_estagio(const Json& v) {
  std::size_t k = 0;
  QL_TENTAR(k, ler_variante(v, "Stage", kEstagios));
  return static_cast<Stage>(k);
}

constexpr auto O = Presenca::obrigatorio;
constexpr auto P = Presenca::opcional;
constexpr auto D = Presenca::padrao;

// Builds a row for a std::optional<double> member. The member pointer is a template argument, so
// each row gets its own ler_membro instantiation and the table stores a plain function pointer.
// The key is only viewed, so it must outlive the table, as the string literals used here do.
template <auto Ponteiro>
constexpr Campo<Measurement> numero_opcional(std::string_view chave) {
  return {chave, P, &ler_membro<Ponteiro, ler_opcional<ler_f64>, Measurement>};
}

using M = Measurement;
// Row order matters because input may also be an array of values in table order: moving a row
// would assign such values to other members. The size is explicit, so a new member means a new
// row, a larger count and a matching line in para_json. The activityLevel and model rows are
// written out because they hold an integer and a text, which numero_opcional does not cover.
const std::array<Campo<M>, 27> kCamposDaMedicao{{
    {"id", O, &ler_membro<&M::id, ler_u64, M>},
    {"slot", O, &ler_membro<&M::slot, ler_u8, M>},
    {"measuredAt", O, &ler_membro<&M::measuredAt, ler_data_hora_json, M>},
    {"sex", O, &ler_membro<&M::sex, ler_sexo_json, M>},
    {"ageYears", O, &ler_membro<&M::ageYears, ler_f64, M>},
    {"heightCm", O, &ler_membro<&M::heightCm, ler_f64, M>},
    {"weightKg", O, &ler_membro<&M::weightKg, ler_f64, M>},
    numero_opcional<&M::bmi>("bmi"),
    {"activityLevel", P, &ler_membro<&M::activityLevel, ler_opcional<ler_u8>, M>},
    numero_opcional<&M::bodyFatPercent>("bodyFatPercent"),
    numero_opcional<&M::armRightFatPercent>("armRightFatPercent"),
    numero_opcional<&M::armLeftFatPercent>("armLeftFatPercent"),
    numero_opcional<&M::legRightFatPercent>("legRightFatPercent"),
    numero_opcional<&M::legLeftFatPercent>("legLeftFatPercent"),
    numero_opcional<&M::trunkFatPercent>("trunkFatPercent"),
    numero_opcional<&M::muscleKg>("muscleKg"),
    numero_opcional<&M::armRightMuscleKg>("armRightMuscleKg"),
    numero_opcional<&M::armLeftMuscleKg>("armLeftMuscleKg"),
    numero_opcional<&M::legRightMuscleKg>("legRightMuscleKg"),
    numero_opcional<&M::legLeftMuscleKg>("legLeftMuscleKg"),
    numero_opcional<&M::trunkMuscleKg>("trunkMuscleKg"),
    numero_opcional<&M::boneKg>("boneKg"),
    numero_opcional<&M::visceralFatRating>("visceralFatRating"),
    numero_opcional<&M::dailyEnergyKcal>("dailyEnergyKcal"),
    numero_opcional<&M::metabolicAgeYears>("metabolicAgeYears"),
    numero_opcional<&M::bodyWaterPercent>("bodyWaterPercent"),
    {"model", P, &ler_membro<&M::model, ler_opcional<ler_texto>, M>},
}};

using F = Findings;
// The counterpart of numero_opcional for yes/no signs; ler_opcional lets a sign stay unset, which
// is distinct from false.
template <auto Ponteiro>
constexpr Campo<F> sinal(std::string_view chave) {
  return {chave, P, &ler_membro<Ponteiro, ler_opcional<ler_booleano>, F>};
}
const std::array<Campo<F>, 10> kCamposDosAchados{{
    sinal<&F::symmetricDisproportion>("symmetricDisproportion"),
    sinal<&F::pain>("pain"),
    sinal<&F::easyBruising>("easyBruising"),
    sinal<&F::hormonalOnset>("hormonalOnset"),
    sinal<&F::familyHistory>("familyHistory"),
    sinal<&F::feetSpared>("feetSpared"),
    sinal<&F::stemmerNegative>("stemmerNegative"),
    sinal<&F::cuffSign>("cuffSign"),
    sinal<&F::painfulPinch>("painfulPinch"),
    sinal<&F::persistentPitting>("persistentPitting"),
}};

using C = ClinicalInput;
// The P rows wrap their reader in ler_opcional because the members are std::optional. The D rows
// use the bare reader, as those members are plain values whose initial state is false, no findings
// and an empty list.
const std::array<Campo<C>, 5> kCamposDaFicha{{
    {"quorlaneType", P, &ler_membro<&C::quorlaneType, ler_opcional<ler_tipo_clinico>, C>},
    {"stage", P, &ler_membro<&C::stage, ler_opcional<ler_estagio>, C>},
    {"lipolymphedema", D, &ler_membro<&C::lipolymphedema, ler_booleano, C>},
    {"findings", D, &ler_membro<&C::findings, ler_findings, C>},
    {"comorbidities", D, &ler_membro<&C::comorbidities, ler_lista<ler_texto>, C>},
}};

using L = LimbInput;
const std::array<Campo<L>, 2> kCamposDaPerna{{
    {"circumferencesCm", O, &ler_membro<&L::circumferencesCm, ler_lista<ler_f64>, L>},
    {"lengthCm", O, &ler_membro<&L::lengthCm, ler_f64, L>},
}};

using V = LegVolumeInput;
// Each leg is optional as a whole, but within a leg that is given both rows of kCamposDaPerna are
// marked O.
const std::array<Campo<V>, 2> kCamposDasPernas{{
    {"right", P, &ler_membro<&V::right, ler_opcional<ler_limb_input>, V>},
    {"left", P, &ler_membro<&V::left, ler_opcional<ler_limb_input>, V>},
}};

}  // namespace

// Indexes without a range check, so the value must be a declared enumerator; Sex::male is 1 and
// gives "male". The view points at a string literal and stays valid for the whole run.
std::string_view nome_do_sexo(Sex s) { return kSexos[static_cast<std::size_t>(s)]; }

// Declared in the header rather than kept local, and also used by the "sex" row of
// kCamposDaMedicao.
Resultado<Sex> ler_sexo_json(const Json& v) {
  std::size_t k = 0;
  QL_TENTAR(k, ler_variante(v, "Sex", kSexos));
  return static_cast<Sex>(k);
}

// The inverse of ler_tipo_clinico, with the same unchecked indexing as nome_do_sexo.
std::string_view nome_do_tipo_clinico(QuorlaneType t) { return kTipos[static_cast<std::size_t>(t)]; }
std::string_view nome_do_estagio(Stage s) { return kEstagios[static_cast<std::size_t>(s)]; }

Resultado<Measurement> ler_measurement(const Json& v) {
  return ler_estrutura<Measurement>(v, "Measurement", kCamposDaMedicao);
}
Resultado<ClinicalInput> ler_clinical_input(const Json& v) {
  return ler_estrutura<ClinicalInput>(v, "ClinicalInput", kCamposDaFicha);
}
Resultado<Findings> ler_findings(const Json& v) {
  return ler_estrutura<Findings>(v, "Findings", kCamposDosAchados);
}
Resultado<LimbInput> ler_limb_input(const Json& v) {
  return ler_estrutura<LimbInput>(v, "LimbInput", kCamposDaPerna);
}
Resultado<LegVolumeInput> ler_leg_volume_input(const Json& v) {
  return ler_estrutura<LegVolumeInput>(v, "LegVolumeInput", kCamposDasPernas);
}

// Keys must match those in kCamposDaMedicao letter for letter, or a written measurement would not
// read back. The date and the sex are turned into text first, the forms their row readers take.
Json para_json(const Measurement& m) {
  Json o = Json::objeto();
  o.com("id", m.id)
      .com("slot", m.slot)
      .com("measuredAt", texto_da_data_hora(m.measuredAt))
      .com("sex", nome_do_sexo(m.sex))
      .com("ageYears", numero_ou_nulo(m.ageYears))
      .com("heightCm", numero_ou_nulo(m.heightCm))
      .com("weightKg", numero_ou_nulo(m.weightKg))
      .com("bmi", numero_ou_nulo(m.bmi))
      .com("activityLevel", valor_ou_nulo(m.activityLevel))
      .com("bodyFatPercent", numero_ou_nulo(m.bodyFatPercent))
      .com("armRightFatPercent", numero_ou_nulo(m.armRightFatPercent))
      .com("armLeftFatPercent", numero_ou_nulo(m.armLeftFatPercent))
      .com("legRightFatPercent", numero_ou_nulo(m.legRightFatPercent))
      .com("legLeftFatPercent", numero_ou_nulo(m.legLeftFatPercent))
      .com("trunkFatPercent", numero_ou_nulo(m.trunkFatPercent))
      .com("muscleKg", numero_ou_nulo(m.muscleKg))
      .com("armRightMuscleKg", numero_ou_nulo(m.armRightMuscleKg))
      .com("armLeftMuscleKg", numero_ou_nulo(m.armLeftMuscleKg))
      .com("legRightMuscleKg", numero_ou_nulo(m.legRightMuscleKg))
      .com("legLeftMuscleKg", numero_ou_nulo(m.legLeftMuscleKg))
      .com("trunkMuscleKg", numero_ou_nulo(m.trunkMuscleKg))
      .com("boneKg", numero_ou_nulo(m.boneKg))
      .com("visceralFatRating", numero_ou_nulo(m.visceralFatRating))
      .com("dailyEnergyKcal", numero_ou_nulo(m.dailyEnergyKcal))
      .com("metabolicAgeYears", numero_ou_nulo(m.metabolicAgeYears))
      .com("bodyWaterPercent", numero_ou_nulo(m.bodyWaterPercent))
      .com("model", valor_ou_nulo(m.model));
  return o;
}

// An unset sign is written as null rather than false, so "not known" survives a round trip as
// something other than "no".
Json para_json(const Findings& f) {
  Json o = Json::objeto();
  o.com("symmetricDisproportion", valor_ou_nulo(f.symmetricDisproportion))
      .com("pain", valor_ou_nulo(f.pain))
      .com("easyBruising", valor_ou_nulo(f.easyBruising))
      .com("hormonalOnset", valor_ou_nulo(f.hormonalOnset))
      .com("familyHistory", valor_ou_nulo(f.familyHistory))
      .com("feetSpared", valor_ou_nulo(f.feetSpared))
      .com("stemmerNegative", valor_ou_nulo(f.stemmerNegative))
      .com("cuffSign", valor_ou_nulo(f.cuffSign))
      .com("painfulPinch", valor_ou_nulo(f.painfulPinch))
      .com("persistentPitting", valor_ou_nulo(f.persistentPitting));
  return o;
}

Json para_json(const ClinicalInput& c) {
  Json comorbidades = Json::lista();
  // Keeps the stored order; with no comorbidities the result is an empty list, not null.
  for (const auto& t : c.comorbidities) comorbidades.acrescentar(t);
  Json o = Json::objeto();
  // The optional is tested before it is dereferenced, since the name lookup needs a real
  // enumerator. Both branches are wrapped in Json to give the conditional a single type, and
  // Json() stands for null.
  o.com("quorlaneType", c.quorlaneType ? Json(nome_do_tipo_clinico(*c.quorlaneType)) : Json())
      .com("stage", c.stage ? Json(nome_do_estagio(*c.stage)) : Json())
      .com("lipolymphedema", c.lipolymphedema)
      .com("findings", para_json(c.findings))
      .com("comorbidities", std::move(comorbidades));
  return o;
}

Json para_json(const LimbInput& l) {
  Json circ = Json::lista();
  // One element is appended per circumference, so positions in the list match those in the vector.
  for (double d : l.circumferencesCm) circ.acrescentar(numero_ou_nulo(d));
  Json o = Json::objeto();
  o.com("circumferencesCm", std::move(circ)).com("lengthCm", numero_ou_nulo(l.lengthCm));
  return o;
}

Json para_json(const LegVolumeInput& l) {
  Json o = Json::objeto();
  // Testing each leg guards the dereference. With only the left leg measured the object holds just
  // "left"; with neither it is an empty object.
  if (l.right) o.com("right", para_json(*l.right));
  if (l.left) o.com("left", para_json(*l.left));
  return o;
}

}  // namespace quorlane
