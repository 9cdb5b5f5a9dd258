#pragma once
// The per-patient history document "historico-quorlane.json": the dated
// records with their metrics, the reference visit, the follow-up interval, the
// plan texts by day and the contact. One reader; the same writers give the
// indented file form and the compact reply form.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

inline constexpr std::string_view kArquivoDoHistorico = "historico-quorlane.json";

enum class RecordKind : std::uint8_t {
  bioimpedance,
  dexa,
  legVolume,
  tape,
  ultrasound,
  clinical,
  blood,
  symptoms,
  evorix,
  contorno,  // body-contour series, built for display and never stored
};

std::string_view nome_do_tipo_do_registro(RecordKind k);
[[nodiscard]] Resultado<RecordKind> ler_tipo_do_registro(const Json& v);

struct Metric {
  std::string key;
  std::string label;
  double value = 0;
  std::string unit;
  // A result the laboratory printed as a bound ("< 0,5", "> 2000"): the
  // value is the bound and this its mark ("<", ">", "≤", "≥").
  std::optional<std::string> qualifier = std::nullopt;
};

struct Detail {
  std::string label;
  std::string value;
};

struct Contact {
  std::optional<std::string> phone;
  std::optional<std::string> note;
};

struct Record {
  std::string id;
  RecordKind kind = RecordKind::bioimpedance;
  DataHora measuredAt;
  std::optional<std::string> note;
  std::optional<std::string> source;
  std::vector<Metric> metrics;
  std::vector<Detail> details;
  std::optional<ClinicalInput> clinicalInput;
  std::optional<Measurement> measurement;
  std::optional<LegVolumeInput> legVolumeInput;
};

struct History {
  std::uint32_t version = 1;
  std::optional<Dia> reference;
  std::optional<std::uint32_t> followUpMonths;
  std::map<Dia, std::string> plans;
  std::optional<Contact> contact;
  std::vector<Record> records;
};

// --- Reading ---------------------------------------------------------------

// The whole document text; the error describes the first fault and ends with
// its line and column.
[[nodiscard]] Resultado<History> ler_historico(std::string_view texto);
[[nodiscard]] Resultado<History> ler_history(const Json& v);
[[nodiscard]] Resultado<Record> ler_record(const Json& v);
[[nodiscard]] Resultado<Metric> ler_metric(const Json& v);
[[nodiscard]] Resultado<Detail> ler_detail(const Json& v);
[[nodiscard]] Resultado<Contact> ler_contact(const Json& v);

// --- Writing ---------------------------------------------------------------

Json para_json(const History& h);
Json para_json(const Record& r);
Json para_json(const Metric& m);
Json para_json(const Detail& d);
Json para_json(const Contact& c);
Json para_json(const std::optional<Contact>& c);  // null when none
Json para_json(Dia d);
Json para_json(const DataHora& t);

// The file text (indented, every record given is written; leaving out the
// contour records is the store's business).
std::string escrever_historico_json(const History& h);
// Compact forms for replies.
std::string serializar_historico(const History& h);
std::string serializar_registro(const Record& r);

// The first metric of the record that bears the key (a key given twice in one
// record counts once), or nullptr.
const Metric* primeira_metrica(const Record& r, std::string_view chave);

// A weighing stored over the clinician's answer to a doubt that it was the
// patient's carries this detail. It says nothing of her: her sex and the
// checks of the next weighings go by her other weighings, and the reports
// leave the detail out.
inline constexpr std::string_view kRotuloDaDuvidaDaPesagem = "Conferência do paciente";
inline constexpr std::string_view kGuardadaApesarDaDuvida = "guardada apesar da dúvida";
bool guardada_com_duvida(const Record& r);

// A record's identifier: the kind's prefix ("fita", "volume", ...), a hyphen
// and the record's time as "%Y%m%dT%H%M%S" (whole seconds), so that storing
// the same measurement again replaces it.
std::string id_do_registro(std::string_view prefixo, const DataHora& quando);

// A record of that kind at that time, its id made by id_do_registro; no
// note, source, metrics, details or input yet.
Record novo_registro(std::string_view prefixo, RecordKind kind, const DataHora& quando);

// A metric row with copies of the three texts.
Metric new_metric(std::string_view key, std::string_view label, double value, std::string_view unit);

// Appends the metric row when the value is there and finite: a number that is
// not finite has no place in the document.
void acrescentar_metrica(Record& r, std::string_view key, std::string_view label,
                         std::optional<double> value, std::string_view unit);

// The first non-finite number a record would have to write (a metric value or
// a number of its input blocks), named for a message; none when all are finite.
std::optional<std::string> primeiro_numero_nao_finito(const Record& r);

}  // namespace quorlane
