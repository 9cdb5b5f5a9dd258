/*
 * Reads and writes the patient's history as JSON and holds the helpers that build records and
 * check them. Reading descends through field tables: ler_historico parses the text, ler_history
 * applies the top table, and the list readers named there call ler_record and, below it,
 * ler_metric and ler_detail. The para_json overloads mirror those tables on the way out, and the
 * file and reply forms differ only in layout. A new member therefore needs its struct, its table
 * and its para_json changed together.
 */
#include "core/records/history.hpp"

#include <array>
#include <cmath>

#include "core/common/json_readers.hpp"

namespace quorlane {

namespace {

// Used in both directions by position: the enum value picks the name, and the position of a name
// read is cast back to the enum. The order must follow RecordKind.
constexpr std::array<std::string_view, 10> kTiposDeRegistro{
    "bioimpedance", "dexa",     "legVolume", "tape",   "ultrasound",
    "clinical",     "blood",    "symptoms",  "evorix", "contorno"};

constexpr auto O = Presenca::obrigatorio;
constexpr auto P = Presenca::opcional;
constexpr auto D = Presenca::padrao;

// para_json leaves qualifier out when there is none, so its entry must not become required, or
// ordinary metrics would no longer be read back.
const std::array<Campo<Metric>, 5> kCamposDaMetrica{{
    {"key", O, &ler_membro<&Metric::key, ler_texto, Metric>},
    {"label", O, &ler_membro<&Metric::label, ler_texto, Metric>},
    {"value", O, &ler_membro<&Metric::value, ler_f64, Metric>},
    {"unit", O, &ler_membro<&Metric::unit, ler_texto, Metric>},
    {"qualifier", D, &ler_membro<&Metric::qualifier, ler_opcional<ler_texto>, Metric>},
}};

const std::array<Campo<Detail>, 2> kCamposDoDetalhe{{
    {"label", O, &ler_membro<&Detail::label, ler_texto, Detail>},
    {"value", O, &ler_membro<&Detail::value, ler_texto, Detail>},
}};

const std::array<Campo<Contact>, 2> kCamposDoContato{{
    {"phone", P, &ler_membro<&Contact::phone, ler_opcional<ler_texto>, Contact>},
    {"note", P, &ler_membro<&Contact::note, ler_opcional<ler_texto>, Contact>},
}};

using R = Record;
const std::array<Campo<R>, 10> kCamposDoRegistro{{
    {"id", O, &ler_membro<&R::id, ler_texto, R>},
    {"kind", O, &ler_membro<&R::kind, ler_tipo_do_registro, R>},
    {"measuredAt", O, &ler_membro<&R::measuredAt, ler_data_hora_json, R>},
    {"note", P, &ler_membro<&R::note, ler_opcional<ler_texto>, R>},
    {"source", P, &ler_membro<&R::source, ler_opcional<ler_texto>, R>},
    {"metrics", O, &ler_membro<&R::metrics, ler_lista<ler_metric>, R>},
    {"details", D, &ler_membro<&R::details, ler_lista<ler_detail>, R>},
    {"clinicalInput", P, &ler_membro<&R::clinicalInput, ler_opcional<ler_clinical_input>, R>},
    {"measurement", P, &ler_membro<&R::measurement, ler_opcional<ler_measurement>, R>},
    {"legVolumeInput", P, &ler_membro<&R::legVolumeInput, ler_opcional<ler_leg_volume_input>, R>},
}};

using H = History;
// version and records are required, so an empty object is refused, while a history with no records
// still has to carry its empty list.
const std::array<Campo<H>, 6> kCamposDoHistorico{{
    {"version", O, &ler_membro<&H::version, ler_u32, H>},
    {"reference", P, &ler_membro<&H::reference, ler_opcional<ler_dia_json>, H>},
    {"followUpMonths", P, &ler_membro<&H::followUpMonths, ler_opcional<ler_u32>, H>},
    {"plans", D, &ler_membro<&H::plans, ler_mapa_de_dias, H>},
    {"contact", P, &ler_membro<&H::contact, ler_opcional<ler_contact>, H>},
    {"records", O, &ler_membro<&H::records, ler_lista<ler_record>, H>},
}};

}  // namespace

std::string_view nome_do_tipo_do_registro(RecordKind k) {
  return kTiposDeRegistro[static_cast<std::size_t>(k)];
}

Resultado<RecordKind> ler_tipo_do_registro(const Json& v) {
  std::size_t k = 0;
  // An unknown name ends the function here with the reader's error, so the cast below sees only
  // positions that exist in the table.
  QL_TENTAR(k, ler_variante(v, "RecordKind", kTiposDeRegistro));
  return static_cast<RecordKind>(k);
}

Resultado<Metric> ler_metric(const Json& v) {
  return ler_estrutura<Metric>(v, "Metric", kCamposDaMetrica);
}
Resultado<Detail> ler_detail(const Json& v) {
  return ler_estrutura<Detail>(v, "Detail", kCamposDoDetalhe);
}
Resultado<Contact> ler_contact(const Json& v) {
  return ler_estrutura<Contact>(v, "Contact", kCamposDoContato);
}
Resultado<Record> ler_record(const Json& v) {
  return ler_estrutura<Record>(v, "Record", kCamposDoRegistro);
}
Resultado<History> ler_history(const Json& v) {
  return ler_estrutura<History>(v, "History", kCamposDoHistorico);
}

Resultado<History> ler_historico(std::string_view texto) {
  Json v;
  QL_TENTAR(v, ler_json(texto));
  return ler_history(v);
}

Json para_json(Dia d) { return Json(texto_do_dia(d)); }
Json para_json(const DataHora& t) { return Json(texto_da_data_hora(t)); }

Json para_json(const Metric& m) {
  Json o = Json::objeto();
  o.com("key", m.key).com("label", m.label).com("value", numero_ou_nulo(m.value)).com("unit", m.unit);
  // Written only for a bound, so every other record reads as it always did.
  if (m.qualifier) o.com("qualifier", *m.qualifier);
  return o;
}

Json para_json(const Detail& d) {
  Json o = Json::objeto();
  o.com("label", d.label).com("value", d.value);
  return o;
}

Json para_json(const Contact& c) {
  Json o = Json::objeto();
  o.com("phone", valor_ou_nulo(c.phone)).com("note", valor_ou_nulo(c.note));
  return o;
}

// Lets a history without a contact write null, where the overload above would write an object with
// two null members.
Json para_json(const std::optional<Contact>& c) { return c ? para_json(*c) : Json(); }

Json para_json(const Record& r) {
  Json metricas = Json::lista();
  for (const auto& m : r.metrics) metricas.acrescentar(para_json(m));
  Json detalhes = Json::lista();
  for (const auto& d : r.details) detalhes.acrescentar(para_json(d));
  Json o = Json::objeto();
  o.com("id", r.id)
      .com("kind", nome_do_tipo_do_registro(r.kind))
      .com("measuredAt", para_json(r.measuredAt))
      .com("note", valor_ou_nulo(r.note))
      .com("source", valor_ou_nulo(r.source))
      .com("metrics", std::move(metricas))
      .com("details", std::move(detalhes));
  // The three input blocks are left out when absent, unlike note and source, which are written as
  // null.
  if (r.clinicalInput) o.com("clinicalInput", para_json(*r.clinicalInput));
  if (r.measurement) o.com("measurement", para_json(*r.measurement));
  if (r.legVolumeInput) o.com("legVolumeInput", para_json(*r.legVolumeInput));
  return o;
}

Json para_json(const History& h) {
  Json planos = Json::objeto();
  // The map is in day order, so the plans are written oldest first, with each day appearing once
  // as a key.
  for (const auto& [dia, texto] : h.plans) planos.com(texto_do_dia(dia), texto);
  Json registros = Json::lista();
  for (const auto& r : h.records) registros.acrescentar(para_json(r));
  Json o = Json::objeto();
  o.com("version", h.version)
      .com("reference", h.reference ? para_json(*h.reference) : Json())
      .com("followUpMonths", valor_ou_nulo(h.followUpMonths))
      .com("plans", std::move(planos))
      .com("contact", para_json(h.contact))
      .com("records", std::move(registros));
  return o;
}

std::string escrever_historico_json(const History& h) { return escrever_indentado(para_json(h)); }
std::string serializar_historico(const History& h) { return escrever_compacto(para_json(h)); }
std::string serializar_registro(const Record& r) { return escrever_compacto(para_json(r)); }

const Metric* primeira_metrica(const Record& r, std::string_view chave) {
  for (const auto& m : r.metrics)
    if (m.key == chave) return &m;
  return nullptr;
}

bool guardada_com_duvida(const Record& r) {
  // The label alone decides and the value is not compared. Changing the label constant would make
  // records already stored with the old text stop matching.
  for (const auto& d : r.details)
    if (d.label == kRotuloDaDuvidaDaPesagem) return true;
  return false;
}

std::string id_do_registro(std::string_view prefixo, const DataHora& quando) {
  // The prefix "fita" at 14:07:09 on 5 March 2024 gives "fita-20240305T140709". Two measurements
  // with one prefix in the same second share an identifier.
  return std::string(prefixo) + "-" + formatar_data_hora(quando, "%Y%m%dT%H%M%S");
}

Record novo_registro(std::string_view prefixo, RecordKind kind, const DataHora& quando) {
  Record r;
  // The identifier and measuredAt come from the same time. A caller that changes measuredAt
  // afterwards has to make the identifier again, or the two no longer agree.
  r.id = id_do_registro(prefixo, quando);
  r.kind = kind;
  r.measuredAt = quando;
  return r;
}

Metric new_metric(std::string_view key, std::string_view label, double value, std::string_view unit) {
  // The qualifier keeps its default of none, so a result that is a bound needs it set on the
  // returned metric.
  return {std::string(key), std::string(label), value, std::string(unit)};
}

void acrescentar_metrica(Record& r, std::string_view key, std::string_view label,
                         std::optional<double> value, std::string_view unit) {
  // A missing, infinite or NaN value is dropped without any sign to the caller, so a record built
  // this way can end up with fewer rows than calls, or with none.
  if (value && std::isfinite(*value)) r.metrics.push_back(new_metric(key, label, *value, unit));
}

std::optional<std::string> primeiro_numero_nao_finito(const Record& r) {
  // Metrics come first, and the first fault found ends the search. The label names it for the
  // message, with the key standing in when the label is empty.
  for (const auto& m : r.metrics)
    if (!std::isfinite(m.value)) return m.label.empty() ? m.key : m.label;
  // These numbers have no label of their own, so the member's name is returned in its place.
  if (r.measurement) {
    const auto& m = *r.measurement;
    if (!std::isfinite(m.ageYears)) return std::string("ageYears");
    if (!std::isfinite(m.heightCm)) return std::string("heightCm");
    if (!std::isfinite(m.weightKg)) return std::string("weightKg");
  }
  if (r.legVolumeInput) {
    // Each pointer leads to a leg that may be absent: *perna tests for it and (*perna)-> reads it.
    // The right leg is checked before the left, and the name returned does not say which of them
    // held the fault.
    for (const auto* perna : {&r.legVolumeInput->right, &r.legVolumeInput->left}) {
      if (!*perna) continue;
      if (!std::isfinite((*perna)->lengthCm)) return std::string("lengthCm");
      for (double c : (*perna)->circumferencesCm)
        if (!std::isfinite(c)) return std::string("circumferencesCm");
    }
  }
  return std::nullopt;
}

}  // namespace quorlane
