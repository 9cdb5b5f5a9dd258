/*
 * Folds one history into another in place, and builds search hits and their JSON form. The merge
 * runs in fixed steps: records are matched by id, the list is sorted again, then plans, single
 * values and contact are settled with the target taking precedence. Hits are independent of it:
 * callers append them to a vector they own, then serialise it.
 */
#include "core/records/history_merge.hpp"

#include <array>

#include "core/common/text.hpp"
#include "core/records/history_queries.hpp"

namespace quorlane {

namespace {

// Indexed by the HitField value, so the order must follow the enum: detail = 2 gives "detail".
constexpr std::array<std::string_view, 5> kCampos{"note", "metric", "detail", "source", "kind"};

bool preenchido(const std::optional<std::string>& t) { return t && !so_espacos(*t); }

bool contato_preenchido(const std::optional<Contact>& c) {
  return c && (preenchido(c->phone) || preenchido(c->note));
}

// Two texts that say the same thing once trimmed are kept once; otherwise the
// target's text, the separator, then the source's, both as they stand.
void juntar_textos(std::string& alvo, const std::string& fonte, std::string_view separador) {
  if (aparar(alvo) == aparar(fonte)) return;
  alvo += separador;
  alvo += fonte;
}

}  // namespace

void merge_histories(History& alvo, History fonte) {
  for (auto& r : fonte.records) {
    Record* existente = nullptr;
    // Also sees records appended earlier in this loop, so an id repeated within the source still
    // ends as one record.
    for (auto& a : alvo.records)
      if (a.id == r.id) {
        existente = &a;
        break;
      }
    if (!existente) {
      alvo.records.push_back(std::move(r));
      continue;
    }
    if (!r.note) continue;
    if (!existente->note) existente->note = std::move(r.note);
    else juntar_textos(*existente->note, *r.note, "\n");
  }
  // Appended records sit at the end until now; on equal times the target's stay ahead, as the sort
  // is stable.
  sort_records_by_date(alvo.records);

  for (auto& [dia, texto] : fonte.plans) {  // std::map: ascending by day
    // An existing plan is left untouched by try_emplace, then joined: "A" and "B" on one day
    // become "A B".
    auto [posicao, novo] = alvo.plans.try_emplace(dia, texto);
    if (!novo) juntar_textos(posicao->second, texto, " ");
  }

  if (!alvo.reference) alvo.reference = fonte.reference;
  if (!alvo.followUpMonths) alvo.followUpMonths = fonte.followUpMonths;

  // A contact is taken whole, never field by field: a target with only a phone keeps it and the
  // source's note is dropped.
  if (!contato_preenchido(alvo.contact)) {
    if (contato_preenchido(fonte.contact)) alvo.contact = std::move(fonte.contact);
    else alvo.contact.reset();
  }
}

std::string_view nome_do_campo(HitField f) { return kCampos[static_cast<std::size_t>(f)]; }

void push_search_hit(std::vector<SearchHit>& hits, const Record& record, HitField field,
                     std::string_view label, std::string_view text) {
  // Copies the texts, so a hit outlives the record and the views it came from.
  hits.push_back(SearchHit{record.id, record.measuredAt.dia, record.measuredAt, record.kind, field,
                           std::string(label), std::string(text)});
}

Json para_json(const SearchHit& h) {
  Json o = Json::objeto();
  o.com("recordId", h.recordId)
      .com("date", para_json(h.date))
      .com("measuredAt", para_json(h.measuredAt))
      .com("kind", nome_do_tipo_do_registro(h.kind))
      .com("field", nome_do_campo(h.field))
      .com("label", h.label)
      .com("text", h.text);
  return o;
}

Json para_json(const std::vector<SearchHit>& hits) {
  Json l = Json::lista();
  for (const auto& h : hits) l.acrescentar(para_json(h));
  return l;
}

}  // namespace quorlane
