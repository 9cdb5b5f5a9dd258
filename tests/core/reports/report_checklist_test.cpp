/*
 * Pins which gaps a report checklist finds in a patient history, in what order and with what
 * wording, and the sentence made from those gaps. Histories are built in memory from records on
 * fixed days, and today is passed in as an argument, so results do not depend on the clock. The
 * table test compares only the keys of the returned items, the JSON test compares each item in
 * full, and the last test skips the checklist and feeds keys straight to report_gaps_note.
 */
#include "core/reports/report_checklist.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorlane {
namespace {

// The usual report day and the day passed as today differ, so a record can satisfy one and not the
// other: a form stored on kDia does not stop "nada-hoje", and one stored on kHoje does not supply
// "ficha" for kDia.
constexpr Dia kDia{2024, 3, 5};
constexpr Dia kHoje{2024, 3, 20};

Record registro(RecordKind kind, Dia dia, unsigned hora = 10) {
  return novo_registro("r", kind, DataHora{dia, hora, 0, 0, 0});
}

// Joins the keys with single spaces in list order, so the comparison also fails when the right
// items come in the wrong order. An empty list gives "", the expected text of a complete
// consultation.
std::string chaves(const std::vector<ReportCheck>& itens) {
  std::string t;
  for (const auto& c : itens) t += (t.empty() ? "" : " ") + c.key;
  return t;
}

TEST(ChecklistDoLaudo, CadaCondicao) {
  // A history with no gap for kDia. The record on kHoje is there to keep "nada-hoje" away, and it
  // also makes a second consultation day, which is why the reference must be set. Each call builds
  // a new History, so a case can change its own.
  const auto completo = [] {
    History h;
    h.records = {registro(RecordKind::clinical, kDia), registro(RecordKind::tape, kDia),
                 registro(RecordKind::blood, kDia), registro(RecordKind::bioimpedance, kHoje)};
    // The empty text still creates an entry for the day. The case expects no "conduta" item, so
    // the entry counts and not its length.
    h.plans[kDia] = "";
    h.reference = kDia;
    return h;
  };
  const struct {
    History historico;
    std::optional<Dia> dia;
    // True means present: a false name adds "paciente" and a false header adds "cabecalho".
    // Without a day the header is not asked for, as the second case shows.
    bool nome, cabecalho;
    const char* chaves;
    const char* por_que;
  } casos[] = {
      {completo(), std::nullopt, false, true, "paciente sem-exame", "no day, blank name: only these two"},
      {completo(), std::nullopt, true, false, "sem-exame", "no day stops the list"},
      {completo(), kDia, true, true, "", "a complete consultation; an empty plan text counts"},
      {completo(), kDia, false, false, "paciente cabecalho", "name and header"},
      {History{}, kHoje, true, true, "ficha sem-medida conduta sem-sangue", "an empty history, today"},
      {History{}, kDia, true, true, "nada-hoje ficha sem-medida conduta sem-sangue",
       "an older day and nothing stored today"},
      {[] {
         // One record on one day: the form is found, but there is no measure and no blood test,
         // and kDia is not today. No reference is asked for, because there is only one
         // consultation day.
         History h;
         h.records = {registro(RecordKind::clinical, kDia)};
         h.plans[kDia] = "x";
         return h;
       }(),
       kDia, true, true, "nada-hoje sem-medida sem-sangue", "only the clinical form that day"},
      {[] {
         // Three different days, each with a job: the symptoms serve as the measure on kDia, the
         // record on kHoje answers "nada-hoje", and the 2023 blood test comes before the report
         // day. The reference points at that 2023 day, which holds a record, so only "ficha" is
         // left.
         History h;
         h.records = {registro(RecordKind::symptoms, kDia), registro(RecordKind::evorix, kHoje),
                      registro(RecordKind::blood, Dia{2023, 1, 1})};
         h.plans[kDia] = "x";
         h.reference = Dia{2023, 1, 1};
         return h;
       }(),
       kDia, true, true, "ficha", "symptoms count as a measure; an earlier blood test counts"},
      {[] {
         History h;
         h.records = {registro(RecordKind::dexa, kDia), registro(RecordKind::clinical, kDia),
                      registro(RecordKind::blood, Dia{2024, 3, 6})};
         h.plans[kDia] = "x";
         return h;
       }(),
       kDia, true, true, "nada-hoje sem-sangue referencia",
       "a blood test after the day does not count; two days and no reference"},
      {[&] {
         // Only the reference differs from the complete history. Nothing is stored on 1 January
         // 2024, so the item appears just as if no reference had been set.
         History h = completo();
         h.reference = Dia{2024, 1, 1};
         return h;
       }(),
       kDia, true, true, "referencia", "a reference day that holds no record"},
      {[] {
         // Three hours of the same date make one consultation day. The report day here is today
         // itself, so "nada-hoje" stays out although today is empty, while the blood test from 5
         // March still counts for the later report.
         History h;
         h.records = {registro(RecordKind::clinical, kDia), registro(RecordKind::ultrasound, kDia, 11),
                      registro(RecordKind::blood, kDia, 12)};
         h.plans[kDia] = "x";
         return h;
       }(),
       kHoje, true, true, "ficha sem-medida conduta",
       "one consultation day never asks for a reference; today holds nothing"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(chaves(report_checklist(c.historico, c.dia, c.nome, c.cabecalho, kHoje)), c.chaves)
        << c.por_que;
}

TEST(ChecklistDoLaudo, TextosEGravidades) {
  History h;
  // Neither tape falls on kDia or kHoje, so a measure from another day does not prevent
  // "sem-medida". Two days without a reference also bring in "referencia", and the call below
  // yields every item except "sem-exame".
  h.records = {registro(RecordKind::tape, Dia{2024, 1, 1}), registro(RecordKind::tape, Dia{2024, 2, 1})};
  const auto itens = report_checklist(h, kDia, false, false, kHoje);
  EXPECT_EQ(
      escrever_compacto(para_json(itens)),
      R"j([{"key":"paciente","label":"Laudo sem nome de paciente","hint":"Digite o nome no alto da janela: ele identifica o laudo e a pasta onde tudo é guardado.","severity":"missing"},)j"
      R"j({"key":"nada-hoje","label":"Nada guardado hoje","hint":"O laudo aberto é da consulta de 05/03/2024. Se mediu algo hoje, guarde no histórico antes de imprimir.","severity":"advice"},)j"
      R"j({"key":"cabecalho","label":"Cabeçalho do laudo em branco","hint":"Em Configurações, preencha clínica, médico e registro: é o que sai no alto da folha.","severity":"advice"},)j"
      R"j({"key":"ficha","label":"Ficha clínica não guardada nesta consulta","hint":"Sem ela o laudo sai sem tipo, estágio e critérios diagnósticos.","severity":"advice"},)j"
      R"j({"key":"sem-medida","label":"Consulta sem medidas","hint":"Bioimpedância, fita, volume de perna, DEXA ou ultrassom: guarde ao menos um para o laudo mostrar números.","severity":"advice"},)j"
      R"j({"key":"conduta","label":"Consulta sem conduta escrita","hint":"A conduta sai no laudo, no PDF e no resumo do prontuário; sem ela o laudo só informa medidas.","severity":"advice"},)j"
      R"j({"key":"sem-sangue","label":"Nenhum exame de sangue guardado","hint":"Hemoglobina e ferritina entram no laudo e na reposição de ferro; o app lê do PDF do laboratório.","severity":"advice"},)j"
      R"j({"key":"referencia","label":"Sem consulta de referência","hint":"Marcar a consulta inicial como referência faz o laudo mostrar o que mudou desde o começo do tratamento.","severity":"advice"}])j");
  // The same two records with no day chosen: the missing day alone produces "sem-exame", whatever
  // the history holds.
  EXPECT_EQ(
      escrever_compacto(para_json(report_checklist(h, std::nullopt, true, true, kHoje))),
      R"j([{"key":"sem-exame","label":"Nenhum exame guardado","hint":"Em cada seção, o botão “Guardar no histórico” grava o exame na pasta do paciente.","severity":"missing"}])j");
}

TEST(ChecklistDoLaudo, FraseDasLacunas) {
  // Label and hint are left empty, so the wording of the note can only come from the keys.
  auto itens = [](std::vector<std::string> keys) {
    std::vector<ReportCheck> v;
    for (const auto& k : keys) v.push_back(new_report_check(k, "", "", ReportSeverity::advice));
    return v;
  };
  // The note follows its own order (form, measures, plan, blood test), not that of the keys:
  // {"sem-sangue", "ficha"} names the form first. Other keys add nothing, and a list made only of
  // them gives no note. Commas separate the parts, with " e " before the last.
  const struct {
    std::vector<std::string> keys;
    const char* nota;  // "" for none
  } casos[] = {
      {{}, ""},
      {{"paciente", "nada-hoje", "cabecalho", "referencia"}, ""},
      {{"conduta"}, "Este laudo não traz a conduta."},
      {{"sem-sangue", "ficha"}, "Este laudo não traz a ficha clínica desta consulta e exame de sangue."},
      {{"sem-sangue", "conduta", "referencia", "sem-medida"},
       "Este laudo não traz medidas do corpo, a conduta e exame de sangue."},
      {{"ficha", "sem-medida", "conduta", "sem-sangue"},
       "Este laudo não traz a ficha clínica desta consulta, medidas do corpo, a conduta e exame de sangue."},
  };
  for (const auto& c : casos)
    EXPECT_EQ(report_gaps_note(itens(c.keys)).value_or(""), c.nota) << c.nota;
}

}  // namespace
}  // namespace quorlane
