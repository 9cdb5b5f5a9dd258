#pragma once
// The short texts the physician copies into the chart: the summary of one
// consultation and the summary of the evolution between two, with the small
// text rules they share. Plain text, lines joined by "\n", no final one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/evaluations/symptoms.hpp"
#include "core/records/history.hpp"
#include "core/records/history_queries.hpp"

namespace quorlane {

// The metric keys both summaries show, in their order.
extern const std::vector<std::string_view> SUMMARY_METRICS;
// The blood analytes the consultation summary shows ("sangue_" + key).
extern const std::vector<std::string_view> SUMMARY_BLOOD_ANALYTES;

// The kind in lower case as the summaries write it ("bioimpedância", "DEXA").
std::string_view rotulo_minusculo_do_tipo(RecordKind k);

// With fewer than two capital letters, the first character lower-cased
// ("Peso" gives "peso"); an acronym stays ("IMC").
std::string lowercase_first_unless_acronym(std::string_view rotulo);

// The items of the symptom line: "dor 4 (melhora de 3 pontos)"...
std::vector<std::string> symptom_summary_lines(const std::vector<ConsultationMetric>& linhas);

// The items of the exams line: each record but the symptom ones, with its
// source in brackets, without the source's own closing full stop; a source
// that opens with the kind's name stands for the item ("Evorix — …"). An
// item already listed (a second tape of the visit) is not listed again.
std::vector<std::string> record_kind_labels(const std::vector<Record>& registros);

// The blood record is the one the caller chose for the day: every collection
// of the latest blood day on or before it (juntar_coletas_do_dia). Its line
// gives the newest result of each analyte it shows (a haemoglobin of 09:00
// over one of 07:00, a bound with its mark: "< 0,5 mg/L"), then every other
// result outside its own reference for a patient of this sex (a reference
// per sex rates nothing while it is not known), each such result marked
// "(acima da referência)" or "(abaixo da referência)", then every result in
// text outside its reference as its number would be (avaliar_resultado_em_texto:
// "hemoglobina (urina) ++ (fora da referência)", "anti-HBs não reagente (fora
// da referência)"); the others, and the other results in text, count among
// the results left out.
std::string consultation_summary(std::string_view nome, const Consultation& consulta,
                                 const Record* sangue, std::optional<Sex> sexo = std::nullopt);

std::string evolution_summary(std::string_view nome, const ConsultationComparison& comparacao);

}  // namespace quorlane
