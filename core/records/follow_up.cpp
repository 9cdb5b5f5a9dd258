/*
 * Works out when a patient is due back, turns that into the rows of the recall list, and builds
 * the rows of the follow-up sheet. retorno_do_historico chooses between an interval in months and
 * the return a plan names, and vencer_em turns the resulting due day into a status. recall_row
 * keeps the patients who are due soon or overdue and adds the due text and the phone links.
 * follow_up_status leaves the rows in the order of the records, so sorting with sort_recall_list
 * is a separate step for the caller.
 */
#include "core/records/follow_up.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "core/common/text.hpp"
#include "core/records/patient_name.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

namespace {

// Indexed by the numeric value of FollowUpStatus, so the order here must follow the order of the
// enum.
constexpr std::array<std::string_view, 5> kSituacoes{"noVisits", "off", "upToDate", "dueSoon",
                                                     "overdue"};

// The click-to-chat address; only its path (/55 and the national number) is
// fixed by the links the page opens.
constexpr std::string_view kEnderecoDoWhatsapp = "https://wa.me";

std::optional<std::string> aparado_ou_nada(std::optional<std::string> t) {
  if (!t) return std::nullopt;
  std::string a = aparar(*t);
  // A text of nothing but white space becomes absent, so callers need to test only for presence,
  // never for an empty string.
  if (a.empty()) return std::nullopt;
  return a;
}

Json dia_ou_nulo(const std::optional<Dia>& d) { return d ? para_json(*d) : Json(); }

}  // namespace

// --- Contact -------------------------------------------------------------------

Contact normalize_contact(Contact c) {
  return Contact{aparado_ou_nada(std::move(c.phone)), aparado_ou_nada(std::move(c.note))};
}

std::string phone_digits(std::string_view texto) {
  std::string d;
  // The plain range test makes the bytes of accented letters fail like any other character,
  // without the locale or the negative char values that isdigit would bring in.
  for (char c : texto)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// --- Follow-up status ------------------------------------------------------------

std::string_view nome_da_situacao(FollowUpStatus s) { return kSituacoes[static_cast<std::size_t>(s)]; }

std::uint32_t intervalo_de_retorno(std::optional<std::uint32_t> do_historico,
                                   std::optional<std::uint32_t> das_preferencias) {
  // A 0 in the history is a value, not an absence: it wins over the preferences, and
  // calcular_retorno then reports the reminder as off.
  if (do_historico) return *do_historico;
  if (das_preferencias) return *das_preferencias;
  return 6;
}

std::optional<Dia> somar_meses(Dia dia, std::uint32_t meses) {
  // Months are counted from year 0 with January as 0, so the year carry falls out of the division.
  // November 2024 plus 3 is 2024 * 12 + 10 + 3 = 24301, which gives year 2025, remainder 1,
  // February. The 64-bit sum holds even the largest 32-bit number of months.
  const std::int64_t total = static_cast<std::int64_t>(dia.ano) * 12 + (dia.mes - 1) + meses;
  const std::int64_t ano = total / 12;
  // The total itself is tested for the lower bound because integer division rounds toward zero: a
  // total of -1 would give year 0 and look valid.
  if (total < 0 || ano > 9999) return std::nullopt;
  const auto mes = static_cast<unsigned>(total % 12 + 1);
  // The calendar type knows leap years, so 31 January plus one month becomes 29 February in 2024
  // and 28 February in 2025.
  const std::chrono::year_month_day_last ultimo{std::chrono::year{static_cast<int>(ano)},
                                                std::chrono::month_day_last{std::chrono::month{mes}}};
  const unsigned dias_no_mes = static_cast<unsigned>(ultimo.day());
  return Dia{static_cast<int>(ano), mes, std::min(dia.dia, dias_no_mes)};
}

namespace {

// The status by the days from today to the due day; "noVisits" without one.
void vencer_em(RetornoDoPaciente& r, std::optional<Dia> vence, Dia hoje) {
  if (!vence) {
    r.status = FollowUpStatus::noVisits;
    return;
  }
  r.dueOn = vence;
  // Today comes first, so a day still ahead counts as positive. Due on the 10th when today is the
  // 12th gives -2, overdue; 30 days ahead is still due soon and 31 is up to date.
  r.daysToDue = dias_entre(hoje, *vence);
  if (*r.daysToDue < 0) r.status = FollowUpStatus::overdue;
  else if (*r.daysToDue <= 30) r.status = FollowUpStatus::dueSoon;
  else r.status = FollowUpStatus::upToDate;
}

}  // namespace

RetornoDoPaciente calcular_retorno(std::uint32_t intervalMonths, std::optional<Dia> lastVisit, Dia hoje) {
  RetornoDoPaciente r;
  r.intervalMonths = intervalMonths;
  r.lastVisit = lastVisit;
  // Tested before the last visit is looked at, so a patient whose reminder is off reads "off" even
  // if she was never seen. The due day and the day count stay empty.
  if (intervalMonths == 0) {
    r.status = FollowUpStatus::off;
    return r;
  }
  vencer_em(r, lastVisit ? somar_meses(*lastVisit, intervalMonths) : std::nullopt, hoje);
  return r;
}

RetornoDoPaciente retorno_do_historico(const History& historico, std::optional<std::uint32_t> das_preferencias,
                                       std::optional<Dia> lastVisit, Dia hoje) {
  // The common way out when no plan counts: the interval from the history, the preferences or the
  // default, applied to the last visit, with planReturn left empty.
  const auto sem_a_conduta = [&] {
    return calcular_retorno(intervalo_de_retorno(historico.followUpMonths, das_preferencias), lastVisit, hoje);
  };
  // Her own interval outranks the plans, so none of them is read once it is set.
  if (historico.followUpMonths) return sem_a_conduta();
  // The plan written last, on a day up to today (a later day is a slip).
  const auto plano = std::find_if(historico.plans.rbegin(), historico.plans.rend(),
                                  [&](const auto& p) { return !(p.first > hoje); });
  // The map is in day order, so the reverse search stops at the latest plan not after today. No
  // older plan is tried when that one names no readable return.
  if (plano == historico.plans.rend()) return sem_a_conduta();
  const auto da_conduta = ler_retorno_da_conduta(plano->second, plano->first);
  if (!da_conduta || da_conduta->forma == FormaDoRetorno::ilegivel) return sem_a_conduta();

  RetornoDoPaciente r;
  r.lastVisit = lastVisit;
  // Set before the cases part, so a discharge or a return only if needed also carries its text
  // although the status is off.
  r.planReturn = texto_do_prazo(*da_conduta);
  const bool em_meses = (da_conduta->forma == FormaDoRetorno::prazo || da_conduta->forma == FormaDoRetorno::faixa) &&
                        da_conduta->unidade == UnidadeDoRetorno::meses;
  // A return counted in another unit leaves 0 here while the status still comes from the due day,
  // so in this block 0 alone does not mean that the reminder is off.
  r.intervalMonths = em_meses ? da_conduta->de : 0;
  switch (da_conduta->forma) {
    case FormaDoRetorno::semRetorno:
    case FormaDoRetorno::seNecessario:
    case FormaDoRetorno::alta:
      r.status = FollowUpStatus::off;
      return r;
    case FormaDoRetorno::data:
      // Seen on or after the day the plan named, that day is spent.
      if (lastVisit && !(*da_conduta->dia > *lastVisit)) return sem_a_conduta();
      // With a visit on 1 March and a plan naming 15 March, the 15th is the due day. Without a
      // visit the named day is dropped and the status is noVisits.
      vencer_em(r, lastVisit ? da_conduta->dia : std::nullopt, hoje);
      return r;
    default:
      break;
  }
  // Has to come before the count below, which reads the value of lastVisit.
  if (!lastVisit) {
    r.status = FollowUpStatus::noVisits;
    return r;
  }
  // Counted from her last visit, or from the plan's day when it came after
  // (a plan written on a day nothing else was stored).
  vencer_em(r, dia_do_prazo(std::max(*lastVisit, plano->first), *da_conduta), hoje);
  return r;
}

Json para_json(const RetornoDoPaciente& r) {
  Json o = Json::objeto();
  o.com("intervalMonths", r.intervalMonths)
      .com("lastVisit", dia_ou_nulo(r.lastVisit))
      .com("dueOn", dia_ou_nulo(r.dueOn))
      .com("daysToDue", valor_ou_nulo(r.daysToDue))
      .com("status", nome_da_situacao(r.status));
  // This key is left out when no plan counts, whereas the missing days above are written as null.
  if (r.planReturn) o.com("planReturn", *r.planReturn);
  return o;
}

// --- Recall list -----------------------------------------------------------------

std::string texto_do_vencimento(FollowUpStatus status, std::optional<std::int64_t> daysToDue) {
  if (status == FollowUpStatus::overdue) {
    const std::int64_t d = daysToDue.value_or(0);
    // The sign is removed in unsigned arithmetic because negating the smallest 64-bit value as a
    // signed number would overflow.
    const std::uint64_t n = d < 0 ? 0 - static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(d);
    // Up to 59 days the text counts days; from 60 on it counts months, and as 60 / 30 is already
    // 2, the singular of the month is never needed.
    if (n >= 60) {
      // Months of thirty days, halves away from zero (75 days are 3 months).
      const auto meses = static_cast<std::uint64_t>(std::round(static_cast<double>(n) / 30.0));
      return "atrasado há " + std::to_string(meses) + " meses";
    }
    if (n == 1) return "atrasado há 1 dia";
    return "atrasado há " + std::to_string(n) + " dias";
  }
  if (!daysToDue || *daysToDue == 0) return "vence hoje";
  if (*daysToDue == 1) return "vence amanhã";
  return "vence em " + std::to_string(*daysToDue) + " dias";
}

FormasDoTelefone formas_do_telefone(std::string_view telefone) {
  const std::string d = phone_digits(telefone);
  // The prefix 55 can also be an area code, so it is taken as the country code only when at least
  // ten digits follow. Eleven digits starting with 55 stay whole; thirteen lose the first two.
  const bool com_pais = d.starts_with("55") && d.size() >= 12;
  const std::string n = com_pais ? d.substr(2) : d;

  FormasDoTelefone f;
  // Eight or nine digits are a number without area code, ten or eleven have the two-digit area
  // code in front. Any other length cannot be split this way and is shown as typed, trimmed.
  switch (n.size()) {
    case 8: f.phone = n.substr(0, 4) + "-" + n.substr(4); break;
    case 9: f.phone = n.substr(0, 5) + "-" + n.substr(5); break;
    case 10: f.phone = "(" + n.substr(0, 2) + ") " + n.substr(2, 4) + "-" + n.substr(6); break;
    case 11: f.phone = "(" + n.substr(0, 2) + ") " + n.substr(2, 5) + "-" + n.substr(7); break;
    default: f.phone = aparar(telefone);
  }
  // The third digit is the first one after the area code, and a 9 there in an eleven-digit number
  // marks a mobile. Landlines and numbers without area code get no link.
  if (n.size() == 11 && n[2] == '9') f.whatsapp = std::string(kEnderecoDoWhatsapp) + "/55" + n;
  // Uses d, not n, because d still holds a country code that was typed. Eight or nine digits are
  // dialled as a local number, since +55 without an area code would not reach anyone; fewer than
  // eight give no link.
  if (d.size() >= 8) {
    if (com_pais) f.tel = "tel:+" + d;
    else if (d.size() < 10) f.tel = "tel:" + d;
    else f.tel = "tel:+55" + d;
  }
  return f;
}

std::optional<RecallRow> recall_row(const FollowUpRecord& registro) {
  const auto& retorno = registro.followUp;
  if (retorno.status != FollowUpStatus::dueSoon && retorno.status != FollowUpStatus::overdue)
    return std::nullopt;
  RecallRow r;
  r.name = registro.name;
  r.lastVisit = retorno.lastVisit;
  r.dueOn = retorno.dueOn;
  r.daysToDue = retorno.daysToDue;
  r.status = retorno.status;
  r.note = texto_do_vencimento(retorno.status, retorno.daysToDue);
  if (registro.contact) {
    // Cleaned here as well, so that a blank stored phone leaves the three phone fields absent
    // instead of giving an empty display text.
    Contact c = normalize_contact(*registro.contact);
    if (c.phone) {
      FormasDoTelefone f = formas_do_telefone(*c.phone);
      r.phone = std::move(f.phone);
      r.whatsapp = std::move(f.whatsapp);
      r.tel = std::move(f.tel);
    }
    // Outside the phone test, so a note is kept for a patient without a phone.
    r.contactNote = std::move(c.note);
  }
  return r;
}

std::vector<RecallRow> follow_up_status(const std::vector<FollowUpRecord>& registros) {
  std::vector<RecallRow> saida;
  for (const auto& registro : registros)
    if (auto r = recall_row(registro)) saida.push_back(std::move(*r));
  return saida;
}

void sort_recall_list(std::vector<RecallRow>& linhas) {
  std::stable_sort(linhas.begin(), linhas.end(), [](const RecallRow& a, const RecallRow& b) {
    // The optionals are taken apart by hand because their own ordering puts an empty one first.
    // Two empty ones are equal and go on to the name.
    if (a.daysToDue != b.daysToDue) {
      if (!a.daysToDue) return false;  // no due day: last
      if (!b.daysToDue) return true;
      return *a.daysToDue < *b.daysToDue;
    }
    return a.name < b.name;  // bytes, a prefix first
  });
}

Json para_json(const RecallRow& r) {
  Json o = Json::objeto();
  o.com("name", r.name)
      .com("lastVisit", dia_ou_nulo(r.lastVisit))
      .com("dueOn", dia_ou_nulo(r.dueOn))
      .com("daysToDue", valor_ou_nulo(r.daysToDue))
      .com("status", nome_da_situacao(r.status))
      .com("note", r.note)
      .com("phone", valor_ou_nulo(r.phone))
      .com("whatsapp", valor_ou_nulo(r.whatsapp))
      .com("tel", valor_ou_nulo(r.tel))
      .com("contactNote", valor_ou_nulo(r.contactNote));
  return o;
}

// --- Follow-up sheet ---------------------------------------------------------------

std::vector<FollowUpTableRow> follow_up_table_columns(const std::vector<std::string>& keys,
                                                      const std::vector<Consultation>& columns) {
  std::vector<FollowUpTableRow> saida;
  for (const auto& chave : keys) {
    FollowUpTableRow linha;
    linha.key = chave;
    const auto achar = [&](const Consultation& coluna) -> const ConsultationMetric* {
      for (const auto& m : coluna.metrics)
        if (m.key == chave) return &m;
      return nullptr;
    };
    // The newest column that holds the key gives the label, the unit and the
    // kind of record whose values fill the row.
    const ConsultationMetric* rotulo = nullptr;
    for (auto coluna = columns.rbegin(); coluna != columns.rend() && !rotulo; ++coluna)
      rotulo = achar(*coluna);
    // A key that no column holds gives no row, so the result can be shorter than keys.
    if (!rotulo) continue;
    bool algum = false;
    for (const auto& coluna : columns) {
      const ConsultationMetric* achada = achar(coluna);
      // Stays empty when the column lacks the key. When its first metric with the key comes from
      // another kind of record, the day is asked for a value of the label's kind and unit, which
      // may also be missing.
      std::optional<double> valor;
      if (achada)
        valor = achada->kind == rotulo->kind ? std::optional(achada->value)
                                              : valor_do_tipo_no_dia(coluna, chave, rotulo->kind, rotulo->unit);
      // Pushed even when empty, so that each position in values matches the column at the same
      // position.
      linha.values.push_back(valor);
      if (!valor) continue;
      // The first value found sets first and each later one overwrites last: empty, 70, empty, 68
      // gives 70 and 68, a change of -2. The column that gave the label matches its own kind, so
      // at least one value is found; a single value gives a change of 0.
      if (!algum) linha.first = *valor;
      linha.last = *valor;
      algum = true;
    }
    linha.label = rotulo->label;
    linha.unit = rotulo->unit;
    linha.change = linha.last - linha.first;
    saida.push_back(std::move(linha));
  }
  return saida;
}

Json para_json(const FollowUpTableRow& r) {
  Json valores = Json::lista();
  for (const auto& v : r.values) valores.acrescentar(numero_ou_nulo(v));
  Json o = Json::objeto();
  o.com("key", r.key)
      .com("label", r.label)
      .com("unit", r.unit)
      .com("values", std::move(valores))
      .com("first", numero_ou_nulo(r.first))
      .com("last", numero_ou_nulo(r.last))
      .com("change", numero_ou_nulo(r.change));
  return o;
}

}  // namespace quorlane
