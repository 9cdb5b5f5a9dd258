/*
 * Builds the checklist of one day from the stored history and a count of photos the caller
 * supplies. Small builders make one item each, starting from a "not done" item and filling in the
 * state and the detail once the history shows something. montar_checklist_do_dia puts the items in
 * order, then derives from them the missing labels and whether the visit has started, so both
 * depend on the list being complete first.
 */
#include "core/imports/day_checklist.hpp"

#include <optional>

#include "core/imports/blood_records.hpp"
#include "core/common/text.hpp"
#include "core/records/history_queries.hpp"

namespace quorlane {

namespace {

constexpr std::size_t kTamanhoDaConduta = 40;

// The record of that kind with the latest measuredAt (of equal times, the
// later one in stored order), among today's only when `so_hoje`.
const Record* mais_recente(const std::vector<Record>& registros, RecordKind tipo, std::optional<Dia> so_do_dia) {
  // Stays null when no record passes the filters; the pointer goes into the caller's vector and
  // lasts only as long as that is unchanged.
  const Record* melhor = nullptr;
  for (const Record& r : registros) {
    if (r.kind != tipo) continue;
    if (so_do_dia && r.measuredAt.dia != *so_do_dia) continue;
    if (!melhor || r.measuredAt >= melhor->measuredAt) melhor = &r;
  }
  return melhor;
}

ChecklistItem item_de_hoje(const History& h, RecordKind tipo, std::string_view key, std::string_view label,
                           Dia hoje) {
  std::optional<DataHora> quando;
  if (const Record* r = mais_recente(h.records, tipo, hoje)) quando = r->measuredAt;
  return checklist_item(key, label, quando);
}

ChecklistItem item_das_fotos(std::size_t fotos) {
  // Starts done with one photo or more; the detail stays empty for none, and the two lines below
  // only choose singular or plural.
  ChecklistItem i{"fotos", "Fotos", fotos > 0, std::nullopt, true};
  if (fotos == 1) i.detail = "1 foto hoje";
  if (fotos > 1) i.detail = std::to_string(fotos) + " fotos hoje";
  return i;
}

ChecklistItem item_da_conduta(const History& h, Dia hoje) {
  ChecklistItem i{"conduta", "Conduta escrita", false, std::nullopt, true};
  const auto plano = h.plans.find(hoje);
  // A plan stored as blanks alone counts as not written.
  if (plano == h.plans.end() || so_espacos(plano->second)) return i;
  i.done = true;
  i.detail = encurtar_conduta(plano->second);
  return i;
}

ChecklistItem item_da_ficha(const History& h, Dia hoje) {
  ChecklistItem i{"ficha", "Ficha clínica", false, "nunca preenchida", false};
  // Only the latest clinical record counts: a later one without a form
  // means the form is not on file for this visit.
  const Record* r = mais_recente(h.records, RecordKind::clinical, std::nullopt);
  if (!r || !r->clinicalInput) return i;
  i.done = true;
  i.detail = r->measuredAt.dia == hoje ? std::string("preenchida hoje")
                                       : "última em " + formatar_dia(r->measuredAt.dia, "%d/%m/%Y");
  return i;
}

ChecklistItem item_do_sangue(const History& h, std::uint32_t meses, Dia hoje) {
  ChecklistItem i{"sangue", "Exame de sangue", false, "nenhum guardado no app", false};
  // A collection dated after today (a typing slip) is not the last one.
  const Record* r = last_blood_record(h.records, hoje);
  if (!r) return i;
  const Dia coleta = r->measuredAt.dia;
  const std::string dia = formatar_dia(coleta, "%d/%m/%Y");
  // An overdue collection leaves the item not done but still gives its date, so it reads
  // differently from having none stored.
  if (blood_test_overdue(coleta, meses, hoje)) {
    i.detail = "vencido: última coleta em " + dia;
  } else {
    i.done = true;
    i.detail = "última coleta em " + dia;
  }
  return i;
}

}  // namespace

std::size_t contar_fotos_do_dia(const std::vector<ItemDeFoto>& fotos, Dia hoje) {
  // The first session of the day gives the whole count, which relies on the grouping making one
  // session per day.
  for (const PhotoSession& s : group_photo_sessions(fotos))
    if (s.day == hoje) return s.photos.size();
  return 0;
}

std::string encurtar_conduta(std::string_view plano) {
  const std::string junto = juntar_palavras(plano);
  // Lengths are counted in 32-bit characters, not UTF-8 bytes, so the cut cannot fall inside a
  // multi-byte letter.
  std::u32string letras = para_caracteres(junto);
  if (letras.size() <= kTamanhoDaConduta) return junto;
  letras.resize(kTamanhoDaConduta);
  // Without a blank there is no word to go back to: a single word of 50 letters keeps its first
  // 40.
  if (const auto espaco = letras.rfind(U' '); espaco != std::u32string::npos) letras.resize(espaco);
  return de_caracteres(letras) + "…";
}

DayChecklist montar_checklist_do_dia(const History& historico, std::size_t fotos_de_hoje, std::uint32_t meses,
                                     Dia hoje) {
  DayChecklist c;
  c.items = {
      item_de_hoje(historico, RecordKind::bioimpedance, "pesagem", "Pesagem na balança", hoje),
      item_de_hoje(historico, RecordKind::tape, "fita", "Fita métrica", hoje),
      item_de_hoje(historico, RecordKind::symptoms, "sintomas", "Sintomas de 0 a 10", hoje),
      item_das_fotos(fotos_de_hoje),
      item_da_conduta(historico, hoje),
      item_da_ficha(historico, hoje),
      item_do_sangue(historico, meses, hoje),
  };
  // The form and the blood collection are built with routine false, so they can be not done
  // without being listed as missing.
  for (const ChecklistItem& i : c.items)
    if (i.routine && !i.done) c.missing.push_back(i.label);

  bool registro_de_hoje = false;
  for (const Record& r : historico.records) registro_de_hoje = registro_de_hoje || r.measuredAt.dia == hoje;
  // Index 4 is the written plan, found by its place in the list above: moving or inserting items
  // before it means changing this index. A record of any kind dated today is enough, even one the
  // checklist does not show.
  c.started = fotos_de_hoje > 0 || registro_de_hoje || c.items[4].done;
  return c;
}

Json para_json(const DayChecklist& c) {
  Json itens = Json::lista();
  for (const ChecklistItem& i : c.items) itens.acrescentar(para_json(i));
  Json faltam = Json::lista();
  for (const std::string& m : c.missing) faltam.acrescentar(Json(m));
  Json o = Json::objeto();
  o.com("items", std::move(itens)).com("missing", std::move(faltam)).com("started", c.started);
  return o;
}

}  // namespace quorlane
