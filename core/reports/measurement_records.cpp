/*
 * Turns a weighing, a DEXA, tape or ultrasound measurement, or a clinical form into a record ready
 * to be stored. The builders evaluate the input, start a record of their kind with novo_registro
 * and append its metric rows, so the order of the calls is the order of the rows. Optional values
 * go through acrescentar_metrica, while rows that must be present are pushed directly. Nothing is
 * saved here: the caller receives the finished record.
 */
#include "core/reports/measurement_records.hpp"

#include <array>
#include <string_view>

#include "core/evaluations/bioimpedance.hpp"
#include "core/evaluations/clinical.hpp"

namespace quorlane {

namespace {

// Holds views, not copies, so the texts must live as long as the program, as the literals in the
// tables below do.
struct Rotulo {
  std::string_view key;
  std::string_view label;
};

// In DexaIndex order.
constexpr std::array<Rotulo, kIndicesDeDexa> kIndicesDoDexa{{
    {"dexa_b1", "Pernas+braços / total"},
    {"dexa_b2", "Pernas / total"},
    {"dexa_b3", "Tronco / pernas"},
    {"dexa_d1", "Gordura das pernas / IMC"},
    {"dexa_d2", "Gordura ginoide / IMC"},
    {"dexa_d3", "Pernas-tronco / IMC"},
    {"dexa_d4", "Androide-ginoide / IMC"},
}};

// By site (UltrasoundSite order), right then left.
constexpr std::array<std::array<Rotulo, 2>, 3> kSitiosDoUltrassom{{
    {{{"us_pretibial_dir", "Pré-tibial direita"}, {"us_pretibial_esq", "Pré-tibial esquerda"}}},
    {{{"us_coxa_dir", "Coxa anterior direita"}, {"us_coxa_esq", "Coxa anterior esquerda"}}},
    {{{"us_lateral_dir", "Face lateral direita"}, {"us_lateral_esq", "Face lateral esquerda"}}},
}};

// Reads one field of a block that may be absent as a whole, giving none without the block, so the
// caller needs no test of its own.
template <class T>
std::optional<double> valor_de(const std::optional<T>& bloco, double T::*membro) {
  if (!bloco) return std::nullopt;
  return (*bloco).*membro;
}

// The same for a field that is itself optional: a missing block and a missing field both come out
// as none. A pointer to such a member does not match the overload above.
template <class T>
std::optional<double> valor_de(const std::optional<T>& bloco, std::optional<double> T::*membro) {
  if (!bloco) return std::nullopt;
  return (*bloco).*membro;
}

}  // namespace

// Shared by id_da_pesagem and bioimpedance_record so that both arrive at the same id; a change
// here would no longer match the ids already stored.
constexpr std::string_view kPrefixoDaPesagem = "bioimpedancia";

std::string id_da_pesagem(const Measurement& pesagem) {
  return id_do_registro(kPrefixoDaPesagem, pesagem.measuredAt);
}

Record bioimpedance_record(const Measurement& pesagem, bool duvidosa) {
  const BioimpedanceEvaluation a = evaluate_bioimpedance(pesagem);
  Record r = novo_registro(kPrefixoDaPesagem, RecordKind::bioimpedance, pesagem.measuredAt);
  if (pesagem.model)
    r.source = "Tanita " + *pesagem.model + ", slot " + std::to_string(pesagem.slot);
  // Weight and BMI are the rows every weighing has; a value that is not
  // finite makes the store refuse the record rather than lose the row.
  r.metrics.push_back({"peso", "Peso", a.weight.kg, "kg"});
  r.metrics.push_back({"imc", "IMC", a.bmi.value, "kg/m²"});
  acrescentar_metrica(r, "gordura", "Gordura corporal", a.bodyFat.percent, "%");
  acrescentar_metrica(r, "gordura_kg", "Massa de gordura", a.bodyFat.massKg, "kg");
  acrescentar_metrica(r, "musculo", "Massa muscular", pesagem.muscleKg, "kg");
  acrescentar_metrica(r, "agua", "Água corporal", pesagem.bodyWaterPercent, "%");
  // A rating has no unit, so the text is empty; the ratios below do the same.
  acrescentar_metrica(r, "visceral", "Gordura visceral", pesagem.visceralFatRating, "");
  acrescentar_metrica(r, "osso", "Massa óssea", pesagem.boneKg, "kg");
  acrescentar_metrica(r, "gordura_pernas", "Gordura das pernas", a.segments.fat.legsMean, "%");
  acrescentar_metrica(r, "gordura_tronco", "Gordura do tronco", a.segments.fat.trunk, "%");
  acrescentar_metrica(r, "razao_pernas_tronco", "Razão pernas/tronco",
                      valor_de(a.ratios, &BioimpedanceEvaluation::Ratios::legsToTrunk), "");
  using V = BioimpedanceEvaluation::Volumes;
  acrescentar_metrica(r, "volume_perna_dir", "Volume da perna direita",
                      valor_de(a.volumes, &V::legRight), "cm³");
  acrescentar_metrica(r, "volume_perna_esq", "Volume da perna esquerda",
                      valor_de(a.volumes, &V::legLeft), "cm³");
  acrescentar_metrica(r, "volume_pernas", "Volume das pernas", valor_de(a.volumes, &V::legs),
                      "cm³");
  // The whole weighing is kept beside the rows, including readings that have no row of their own.
  r.measurement = pesagem;
  // The mark is written only for a doubtful weighing; without a doubt no line is added.
  if (duvidosa)
    r.details.push_back({std::string(kRotuloDaDuvidaDaPesagem), std::string(kGuardadaApesarDaDuvida)});
  return r;
}

Record dexa_record(const DexaInput& entrada, const DataHora& quando,
                   std::optional<std::string> origem) {
  const DexaEvaluation a = evaluate_dexa(entrada);
  Record r = novo_registro("dexa", RecordKind::dexa, quando);
  r.source = std::move(origem);
  for (const auto& indice : a.indices) {
    // The label follows the index's own number, not its position in the loop, so the evaluation
    // may leave some out or reorder them. The table must stay in enum order: a row missing at its
    // end would still compile and give an empty key and label.
    const auto& rotulo = kIndicesDoDexa[static_cast<std::size_t>(indice.rule.index)];
    acrescentar_metrica(r, rotulo.key, rotulo.label, indice.value, "");
  }
  // Taken from the evaluation rather than from `entrada`, so the rows show the masses the
  // evaluation worked with.
  acrescentar_metrica(r, "dexa_gordura_total", "Gordura total", a.valuesUsed.totalG, "g");
  acrescentar_metrica(r, "dexa_gordura_pernas", "Gordura das pernas", a.valuesUsed.legsG, "g");
  acrescentar_metrica(r, "dexa_gordura_tronco", "Gordura do tronco", a.valuesUsed.trunkG, "g");
  return r;
}

Record tape_record(const TapeMeasurements& medidas, Sex sexo, const DataHora& quando) {
  const TapeEvaluation a = evaluate_tape(medidas, sexo);
  Record r = novo_registro("fita", RecordKind::tape, quando);
  // The circumferences come straight from the input; the evaluation supplies just the two ratios
  // at the end.
  acrescentar_metrica(r, "fita_cintura", "Cintura", medidas.waistCm, "cm");
  acrescentar_metrica(r, "fita_quadril", "Quadril", medidas.hipsCm, "cm");
  acrescentar_metrica(r, "fita_coxa", "Coxa", medidas.thighCm, "cm");
  acrescentar_metrica(r, "fita_panturrilha", "Panturrilha", medidas.calfCm, "cm");
  acrescentar_metrica(r, "fita_braco", "Braço", medidas.bicepsCm, "cm");
  acrescentar_metrica(r, "fita_torax", "Tórax", medidas.chestCm, "cm");
  acrescentar_metrica(r, "fita_pescoco", "Pescoço", medidas.neckCm, "cm");
  acrescentar_metrica(r, "fita_ombros", "Ombros", medidas.shoulderCm, "cm");
  // Takes the bare number out of the ratio's block; when the ratio is absent the row is left out.
  acrescentar_metrica(r, "cintura_quadril", "Cintura / quadril",
                      valor_de(a.waistToHip, &TapeRatio::value), "");
  acrescentar_metrica(r, "cintura_altura", "Cintura / altura",
                      valor_de(a.waistToHeight, &TapeRatio::value), "");
  return r;
}

Record ultrasound_record(const UltrasoundInput& medidas, const DataHora& quando) {
  const UltrasoundEvaluation a = evaluate_ultrasound(medidas);
  Record r = novo_registro("ultrassom", RecordKind::ultrasound, quando);
  for (const auto& m : a.measurements) {
    // Site picks the row and side the column: site 1 with side 0 gives "us_coxa_dir". Both enums
    // must keep the order of the table, or thicknesses would be stored under another site's key.
    const auto& rotulo =
        kSitiosDoUltrassom[static_cast<std::size_t>(m.site)][static_cast<std::size_t>(m.side)];
    acrescentar_metrica(r, rotulo.key, rotulo.label, m.thicknessMm, "mm");
  }
  acrescentar_metrica(r, "us_pretibial_media", "Pré-tibial, média dos lados", a.pretibialMeanMm,
                      "mm");
  return r;
}

Record clinical_record(const ClinicalInput& ficha, const DataHora& quando) {
  // Evaluated once and used for both the count and the finding lines, so the two agree.
  const CriteriaResult criterios = evaluate_clinical_criteria(ficha);
  Record r = novo_registro("ficha", RecordKind::clinical, quando);
  // Pushed directly because a count is a finite number; zero criteria are stored as a row with 0.
  r.metrics.push_back({"criterios_clinicos", "Critérios clínicos presentes",
                       static_cast<double>(criterios.criteriaMet), ""});
  // The enum counts from 0 and the stored number from 1: the value 0 becomes stage 1. The type
  // below is shifted likewise, so whoever reads these rows back as enums must subtract 1.
  if (ficha.stage)
    r.metrics.push_back({"estagio", "Estágio", static_cast<double>(*ficha.stage) + 1, ""});
  if (ficha.quorlaneType)
    r.metrics.push_back({"tipo", "Tipo", static_cast<double>(*ficha.quorlaneType) + 1, ""});
  r.details = clinical_findings_details(ficha, criterios);
  // ultima_ficha_clinica reads this back; without it the latest clinical record would give no
  // form.
  r.clinicalInput = ficha;
  return r;
}

}  // namespace quorlane
