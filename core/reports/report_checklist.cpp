/*
 * Compares a patient's history with the day whose report is open and lists what is still lacking,
 * each item with a key, label, hint and severity. The order of the ifs is the order of the list,
 * and an item's key is its only link to later steps: report_gaps_note looks keys up in
 * REPORT_GAPS, so a key renamed here alone loses its phrase in the sentence. The JSON overloads
 * carry the same list outward. No state is kept between calls, and today's date comes in as an
 * argument.
 */
#include "core/reports/report_checklist.hpp"

#include <algorithm>
#include <set>

namespace quorlane {

namespace {

constexpr auto M = ReportSeverity::missing;
constexpr auto A = ReportSeverity::advice;

bool algum_registro(const History& h, auto condicao) {
  // With no records this is false, so every negated use below adds its item for an empty history.
  return std::any_of(h.records.begin(), h.records.end(), condicao);
}

}  // namespace

std::string_view nome_da_gravidade(ReportSeverity s) {
  // Whatever is not missing reads as "advice", so a new severity needs its own branch here.
  return s == ReportSeverity::missing ? "missing" : "advice";
}

ReportCheck new_report_check(std::string_view key, std::string_view label, std::string_view hint,
                             ReportSeverity severity) {
  return ReportCheck{std::string(key), std::string(label), std::string(hint), severity};
}

std::vector<ReportCheck> report_checklist(const History& historico, std::optional<Dia> dia,
                                          bool nome_preenchido, bool cabecalho_preenchido, Dia hoje) {
  std::vector<ReportCheck> itens;
  if (!nome_preenchido)
    itens.push_back(new_report_check(
        "paciente", "Laudo sem nome de paciente",
        "Digite o nome no alto da janela: ele identifica o laudo e a pasta onde tudo é guardado.", M));
  if (!dia) {
    itens.push_back(new_report_check(
        "sem-exame", "Nenhum exame guardado",
        "Em cada seção, o botão \u201cGuardar no histórico\u201d grava o exame na pasta do paciente.", M));
    // Every later check compares records or plans with a day, so the list ends here without one.
    return itens;
  }
  const Dia d = *dia;
  // The inner lambda copies the day, so the predicate stays valid after no_dia has returned.
  auto no_dia = [](Dia alvo) { return [alvo](const Record& r) { return r.measuredAt.dia == alvo; }; };

  // With a report of 3 May open on 10 May, one record of 10 May is enough to keep this item out.
  // When the open day is today, the checks below cover it.
  if (d != hoje && !algum_registro(historico, no_dia(hoje)))
    itens.push_back(new_report_check(
        "nada-hoje", "Nada guardado hoje",
        "O laudo aberto é da consulta de " + formatar_dia(d, "%d/%m/%Y") +
            ". Se mediu algo hoje, guarde no histórico antes de imprimir.",
        A));
  if (!cabecalho_preenchido)
    itens.push_back(new_report_check(
        "cabecalho", "Cabeçalho do laudo em branco",
        "Em Configurações, preencha clínica, médico e registro: é o que sai no alto da folha.", A));
  if (!algum_registro(historico, [d](const Record& r) {
        return r.measuredAt.dia == d && r.kind == RecordKind::clinical;
      }))
    itens.push_back(new_report_check("ficha", "Ficha clínica não guardada nesta consulta",
                                     "Sem ela o laudo sai sem tipo, estágio e critérios diagnósticos.",
                                     A));
  // Together with the check above this splits the day's records by kind: a record satisfies one of
  // the two, never both.
  if (!algum_registro(historico, [d](const Record& r) {
        return r.measuredAt.dia == d && r.kind != RecordKind::clinical;
      }))
    itens.push_back(new_report_check(
        "sem-medida", "Consulta sem medidas",
        "Bioimpedância, fita, volume de perna, DEXA ou ultrassom: guarde ao menos um para o laudo "
        "mostrar números.",
        A));
  if (!historico.plans.contains(d))
    itens.push_back(new_report_check(
        "conduta", "Consulta sem conduta escrita",
        "A conduta sai no laudo, no PDF e no resumo do prontuário; sem ela o laudo só informa medidas.",
        A));
  // Blood exams count from any day up to the report's, not just that day. One measured later does
  // not, so an old report is judged by what was known then.
  if (!algum_registro(historico, [d](const Record& r) {
        return r.kind == RecordKind::blood && r.measuredAt.dia <= d;
      }))
    itens.push_back(new_report_check(
        "sem-sangue", "Nenhum exame de sangue guardado",
        "Hemoglobina e ferritina entram no laudo e na reposição de ferro; o app lê do PDF do "
        "laboratório.",
        A));

  // The set counts days, not records: three records on two days give 2.
  std::set<Dia> dias;
  for (const auto& r : historico.records) dias.insert(r.measuredAt.dia);
  // A reference is asked for only once there are two days to compare. One that points to a day
  // without records counts as none.
  if (dias.size() > 1 && (!historico.reference || !dias.contains(*historico.reference)))
    itens.push_back(new_report_check(
        "referencia", "Sem consulta de referência",
        "Marcar a consulta inicial como referência faz o laudo mostrar o que mudou desde o começo do "
        "tratamento.",
        A));
  return itens;
}

std::optional<std::string> report_gaps_note(std::span<const ReportCheck> itens) {
  std::vector<std::string_view> frases;
  // Walking the table, not the list, gives the phrases in table order and each once, even if the
  // list repeats a key.
  for (const auto& lacuna : REPORT_GAPS)
    if (std::any_of(itens.begin(), itens.end(), [&](const ReportCheck& c) { return c.key == lacuna.key; }))
      frases.push_back(lacuna.phrase);
  if (frases.empty()) return std::nullopt;
  std::string texto = "Este laudo não traz ";
  // Writes all phrases but the last, which follows after " e ". Three phrases give "A, B" here,
  // then " e C"; a single one skips both the loop and the " e ".
  for (std::size_t k = 0; k + 1 < frases.size(); ++k) {
    if (k) texto += ", ";
    texto += frases[k];
  }
  if (frases.size() > 1) texto += " e ";
  texto += frases.back();
  return texto + ".";
}

Json para_json(const ReportCheck& c) {
  Json o = Json::objeto();
  // The severity goes out as its word, so reordering the enum does not change the JSON.
  o.com("key", c.key)
      .com("label", c.label)
      .com("hint", c.hint)
      .com("severity", std::string(nome_da_gravidade(c.severity)));
  return o;
}

Json para_json(const std::vector<ReportCheck>& itens) {
  Json l = Json::lista();
  for (const auto& c : itens) l.acrescentar(para_json(c));
  return l;
}

}  // namespace quorlane
