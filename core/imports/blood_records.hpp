#pragma once
// Blood records: a reviewed laboratory report becomes one history record of
// kind blood (a metric per result, a detail per printed reference), results
// outside the catalogue keep one key across exams, and two reports collected
// on one day share one record. Also the two judgements on a patient's blood
// work: whether the last collection is overdue, and the iron stores read
// from ferritin and haemoglobin.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/records/history.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

// --- Records -------------------------------------------------------------------------

// One result as the page sends it, reviewed.
struct BloodResult {
  std::string key;    // the catalogue key, or empty for an analyte outside it
  std::string label;
  double value = 0;   // in `unit`; none for a result in text
  std::string unit;
  std::optional<std::string> reference;  // the laboratory's range as printed
  // A result that is no number ("Negativo", "+/4+", "5 a 10 por campo"),
  // as the laboratory wrote it: it is kept as text, never as a measure.
  std::optional<std::string> text = std::nullopt;
  // The mark of a result printed as a bound ("<", ">", "≤", "≥"): the value
  // is the bound.
  std::optional<std::string> qualifier = std::nullopt;
};

// An object {key, label, value, unit, reference, text, qualifier}
// (reference, text and qualifier absent or null: none; value may be null
// only beside a text; other keys ignored) or an array of the first five
// values.
[[nodiscard]] Resultado<BloodResult> ler_blood_result(const Json& v);

// {key, label, value, unit, reference, text, qualifier}: value null for a
// result in text, the absent ones null.
Json para_json(const BloodResult& r);

// The marks a bound is kept with.
inline constexpr std::string_view kMenorQue = "<";
inline constexpr std::string_view kMaiorQue = ">";
inline constexpr std::string_view kMenorOuIgualA = "\u2264";
inline constexpr std::string_view kMaiorOuIgualA = "\u2265";
// Whether the text is one of those four marks.
bool marca_de_limite(std::string_view qualificador);

// The label of the detail that holds an analyte's printed reference.
std::string rotulo_da_referencia(std::string_view label);

// "sangue_" + the catalogue key; for an analyte outside the catalogue
// "sangue_" + its label as a name key, lower-cased, blanks as "_"
// ('Vitamina B6 (piridoxina)' → sangue_vitamina_b6_(piridoxina)).
std::string chave_do_resultado(const BloodResult& resultado);

// A result as the laboratory wrote it: a titre as "1/160", any other value
// with the decimals it was written with (numero_do_laboratorio: "2,35",
// "1,015", "6500").
std::string texto_do_resultado(double valor, std::string_view unidade);
// The same followed by its unit ("2,35 µUI/mL"); a titre has none.
std::string resultado_com_unidade(double valor, std::string_view unidade);
// A stored result as the laboratory wrote it: its bound's mark first
// ("< 0,5"), then the number and, with `com_unidade`, the unit.
std::string texto_da_metrica(const Metric& m, bool com_unidade = true);

// Whether the metric key is "sangue_" followed by a catalogue key, alone or
// with a dosage time ("sangue_glicose_60_min").
bool metrica_do_catalogo(std::string_view key);

// The record "sangue-{time}" of the collection time: the numeric results in
// order as metrics (a bound with its mark), then the results in text as
// details "{label} (resultado)", then the references given (an
// empty one counts) as details, in result order. Results that share a label
// each get one, empty when none was given, so each reference stays tied to
// its own result.
Record blood_metrics(const std::vector<BloodResult>& resultados, const DataHora& coleta);

// Whether a detail of a blood record is a result's reference ("… (referência)").
bool detalhe_de_referencia(const Detail& d);

// The label of the detail that holds a result in text: "Nitrito (resultado)".
std::string rotulo_do_resultado_em_texto(std::string_view label);

// The results in text of a blood record (its details "… (resultado)"), in
// order, each with its own reference when it has one: the k-th text
// result of a label owns the k-th reference of that label left over once
// the metrics of the label took theirs.
struct ResultadoEmTexto {
  std::string label;
  std::string texto;
  std::optional<std::string> referencia;
  std::size_t detalhe = 0;  // the detail that holds it
};
std::vector<ResultadoEmTexto> resultados_em_texto(const Record& registro);

// Whether a result in text lies plainly outside a reference that is itself
// a negative text: the whole reference, folded, is "Negativo"
// ("Negativa", "Negativos"), "Não reagente" ("Não reativo"), "Ausente"
// ("Ausentes") or "Não detectado", and the result says nothing of the kind
// (no "não", "negativ…", "ausen…", "indetect…", "normal", nor a bare "-"):
// "++", "Positivo", "Reagente", "Traços" beside "Negativo". False beside any
// other reference, numeric ones included, or none.
bool texto_fora_da_referencia_negativa(std::string_view texto, std::string_view referencia);

// Which detail of a blood record is each result's own reference: the k-th
// result of a label owns the k-th detail labelled with it and " (referência)"
// (references are stored in result order). When results share a label and
// fewer references of it than results are stored, whose is which cannot be
// told, and none of them is tied. One entry per metric: the index of its
// detail, or none.
std::vector<std::optional<std::size_t>> referencias_dos_resultados(const Record& registro);

// A result outside the catalogue whose cleaned name and unit equal those of
// a metric of an earlier blood record takes the first such metric's key and
// label, so both values form one series; a result in another unit keeps its
// own, and a catalogue series takes only a name the catalogue gives that
// analyte ("Glicose (urina)" is never the glucose series). Each result
// keeps its own reference under its new label (two results that come to
// share a label each have one, empty when it had none).
void align_custom_analytes(const std::vector<Record>& anteriores, Record& novo);

// The store of a blood record into a history: aligned with the history's
// blood records, then, when a record of that collection time is stored,
// joined with it: the stored results the new record does not carry stay
// (with their references) ahead of the new ones, so a second report of the
// same day adds to the first and a re-read report replaces itself. The
// stored note stays when the new record has none; the records end sorted.
void guardar_exame_de_sangue(History& historico, Record novo);

// The label of a row that holds several results of one key: their label
// when they share it, else the words all their labels begin with ("Glicose
// jejum" beside "Glicose" is "Glicose": the row says what every result of
// it is), else the first (labels that share no word name the analyte in
// other words, "Hb" and "Hemoglobina"). Empty for no label.
std::string rotulo_comum(const std::vector<std::string>& rotulos);

// What tells apart the results of one analyte on a day, from their
// collection times in order: the time when they come from different
// collections ("07:00", with the seconds when the minute is the same:
// "07:00:59"), the order when one collection holds several ("2ª dosagem"),
// or both ("07:00, 2ª dosagem"); all empty for fewer than two results.
std::vector<std::string> partes_que_distinguem(const std::vector<DataHora>& coletas);

// One result of a day's blood collections as a report lists it.
struct ResultadoDoDia {
  Metric metrica;  // its label told apart from the day's other results of that label
  std::optional<std::string> referencia;  // its own reference, when it has one
  DataHora coleta;
};

// The results of one day's collections (given in time order), each with its
// own reference. A label that results share is followed by what tells them
// apart: their collection time when they come from different collections
// ("Glicose (07:00)", with the seconds when the minute is the same:
// "Glicose (07:00:59)"), their order when one collection holds several
// ("Glicose (2ª dosagem)"), or both ("Glicose (07:00, 2ª dosagem)").
std::vector<ResultadoDoDia> resultados_das_coletas(const std::vector<const Record*>& coletas);

// The blood results a consultation report shows for a day: those of the
// latest collection on or before it together with those of the other
// collections of that same day (fasting and after a load, two laboratories),
// as one record of the latest collection's identifier, time, note and
// source: the results of resultados_das_coletas in time order, each followed
// by its own reference detail under its told-apart label, then the
// collections' details that are no result's reference. None without a blood
// record.
std::optional<Record> juntar_coletas_do_dia(const std::vector<Record>& records, Dia dia);

// --- Due status ------------------------------------------------------------------------

struct BloodTestOverdue {
  std::string text;
  Dia collectedOn;
  Dia dueOn;
  std::uint32_t monthsSince = 0;
  std::uint32_t intervalMonths = 0;
};

// The notice when the collection day plus the interval (calendar months,
// clamped to the end of a shorter month) is before today; none without a
// collection, with interval 0, or when the due day cannot be represented.
std::optional<BloodTestOverdue> blood_test_overdue(std::optional<Dia> coleta, std::uint32_t meses,
                                                   Dia hoje);

// {"collectedOn", "dueOn", "monthsSince", "intervalMonths", "note"}; null when none.
Json para_json(const std::optional<BloodTestOverdue>& aviso);

// --- Iron stores -------------------------------------------------------------------------

enum class IronStores : std::uint8_t { deficiency, low, adequate };

struct ReservaDeFerro {
  double ferritinNgMl = 0;
  IronStores stores = IronStores::adequate;
  std::optional<double> hemoglobinGdl;
  bool anemia = false;
};

// None without a ferritin above 0. Stores: below 15 ng/mL deficiency, below
// 50 low, else adequate. Anaemia: a haemoglobin above 0 and below 12.0 g/dL
// (female) or 13.0 g/dL (male).
std::optional<ReservaDeFerro> avaliar_reserva_de_ferro(std::optional<double> ferritina,
                                                       std::optional<double> hemoglobina, Sex sexo);

// {"ferritinNgMl", "stores", "hemoglobinGdl", "anemia"}; null when none.
Json para_json(const std::optional<ReservaDeFerro>& reserva);

}  // namespace quorlane
