/*
 * Checks how patients are followed up: contact details are normalised, a phone number is turned
 * into links, and an interval plus the last visit gives a due day and status. Those results feed
 * follow_up_status, which picks the patients to call, and sort_recall_list, which orders the rows.
 * The last two tests cover follow_up_table_columns, which turns consultations into one row per
 * measurement key. Today's date is passed in where it matters, so results do not depend on the
 * clock, and many are compared as compact JSON to cover every field at once.
 */
#include "core/records/follow_up.hpp"

#include <gtest/gtest.h>

#include "core/common/text.hpp"

namespace quorlane {
namespace {

// Dereferences unchecked, so the literal has to be a valid day.
Dia dia(const char* texto) { return *ler_dia(texto); }

TEST(Contato, Normalizacao) {
  struct Caso {
    std::optional<std::string> phone, note;
    const char* esperado;
  };
  // Text is trimmed at both ends, and what is then empty becomes null. The bytes C2 A0 are a UTF-8
  // no-break space, which counts as blank too.
  const Caso casos[] = {
      {" (11) 98765-4321 ", "\tde manhã\n", R"({"phone":"(11) 98765-4321","note":"de manhã"})"},
      {"   ", "", R"({"phone":null,"note":null})"},
      {std::nullopt, "\xC2\xA0", R"({"phone":null,"note":null})"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(escrever_compacto(para_json(normalize_contact(Contact{c.phone, c.note}))), c.esperado);
  EXPECT_EQ(phone_digits("+55 (11) 9abc8-٣7"), "5511987");  // Arabic-Indic digits are not ASCII
}

// The number of digits decides the form. Ten or eleven are an area code plus number and get
// brackets and a hyphen; a leading 55 is first dropped from longer numbers. A WhatsApp link also
// needs eleven digits with a 9 in third place.
TEST(Contato, FormasDoTelefone) {
  struct Caso {
    const char* digitado;
    const char* phone;
    const char* whatsapp;  // nullptr: none
    const char* tel;
  };
  // 5511987654321 has thirteen digits, so its 55 is the country code; 5534567890 has ten, so there
  // 55 is the area code and stays. Eight or nine digits have no area code: the text stays as typed
  // and the tel link carries no +55. With five digits or fewer there is no link.
  const Caso casos[] = {
      {" (11) 98765-4321 ", "(11) 98765-4321", "https://wa.me/5511987654321", "tel:+5511987654321"},
      {"+55 11 98765-4321", "(11) 98765-4321", "https://wa.me/5511987654321", "tel:+5511987654321"},
      {"5511987654321", "(11) 98765-4321", "https://wa.me/5511987654321", "tel:+5511987654321"},
      {"11 3456-7890", "(11) 3456-7890", nullptr, "tel:+551134567890"},
      {"(11) 3456-78901", "(11) 34567-8901", nullptr, "tel:+5511345678901"},  // third digit not 9
      {"5534567890", "(55) 3456-7890", nullptr, "tel:+555534567890"},  // ten digits starting 55
      {"3456-7890", "3456-7890", nullptr, "tel:34567890"},
      {"98765-4321", "98765-4321", nullptr, "tel:987654321"},
      {" 12345 ", "12345", nullptr, nullptr},
      {"ramal 12 da recepção", "ramal 12 da recepção", nullptr, nullptr},
      {"+1 415 555 0100 22", "+1 415 555 0100 22", nullptr, "tel:+551415555010022"},
  };
  for (const auto& c : casos) {
    // The input is trimmed before the call, so these cases say nothing about how
    // formas_do_telefone treats outer spaces.
    const auto f = formas_do_telefone(aparar(c.digitado));
    EXPECT_EQ(f.phone, c.phone) << c.digitado;
    // The null check comes first because building a std::string from nullptr is undefined
    // behaviour.
    EXPECT_EQ(f.whatsapp, c.whatsapp ? std::optional<std::string>(c.whatsapp) : std::nullopt)
        << c.digitado;
    EXPECT_EQ(f.tel, c.tel ? std::optional<std::string>(c.tel) : std::nullopt) << c.digitado;
  }
}

TEST(Retorno, TextosDoVencimento) {
  struct Caso {
    std::int64_t dias;
    const char* texto;
  };
  // Up to 59 days late the text counts days; from 60 it counts months of 30 days, rounded to the
  // nearest. So 74 / 30 = 2.47 gives 2, 75 / 30 = 2.5 gives 3 and 400 / 30 = 13.3 gives 13. One
  // day has its own wording on both sides of zero.
  const Caso casos[] = {
      {-1, "atrasado há 1 dia"},    {-2, "atrasado há 2 dias"},   {-59, "atrasado há 59 dias"},
      {-60, "atrasado há 2 meses"}, {-74, "atrasado há 2 meses"}, {-75, "atrasado há 3 meses"},
      {-400, "atrasado há 13 meses"}, {0, "vence hoje"},         {1, "vence amanhã"},
      {30, "vence em 30 dias"},
  };
  for (const auto& c : casos) {
    const auto status = c.dias < 0 ? FollowUpStatus::overdue : FollowUpStatus::dueSoon;
    EXPECT_EQ(texto_do_vencimento(status, c.dias), c.texto) << c.dias;
  }
  // A missing count is treated as zero, and the status then chooses the wording: late reads "0
  // dias", due soon reads "vence hoje".
  EXPECT_EQ(texto_do_vencimento(FollowUpStatus::overdue, std::nullopt), "atrasado há 0 dias");
  EXPECT_EQ(texto_do_vencimento(FollowUpStatus::dueSoon, std::nullopt), "vence hoje");
}

// The due day is the last visit plus the interval in calendar months, and the status follows from
// the days left.
TEST(Retorno, VencimentoESituacao) {
  const Dia hoje = dia("2025-03-20");
  struct Caso {
    std::uint32_t meses;
    const char* ultima;  // nullptr: no visit
    const char* esperado;
  };
  // Where the target month is too short, the day falls back to its last: 31 August plus six months
  // is 28 February 2025, but 29 February in leap year 2024. Due today still counts as dueSoon, and
  // so do 30 days; 31 is upToDate. An interval of 0 is off with or without a visit, and one too
  // large to give a date leaves dueOn null.
  const Caso casos[] = {
      {6, "2024-08-31", R"({"intervalMonths":6,"lastVisit":"2024-08-31","dueOn":"2025-02-28","daysToDue":-20,"status":"overdue"})"},
      {6, "2023-08-31", R"({"intervalMonths":6,"lastVisit":"2023-08-31","dueOn":"2024-02-29","daysToDue":-385,"status":"overdue"})"},
      {1, "2025-02-20", R"({"intervalMonths":1,"lastVisit":"2025-02-20","dueOn":"2025-03-20","daysToDue":0,"status":"dueSoon"})"},
      {1, "2025-03-19", R"({"intervalMonths":1,"lastVisit":"2025-03-19","dueOn":"2025-04-19","daysToDue":30,"status":"dueSoon"})"},
      {1, "2025-03-20", R"({"intervalMonths":1,"lastVisit":"2025-03-20","dueOn":"2025-04-20","daysToDue":31,"status":"upToDate"})"},
      {12, "2024-03-19", R"({"intervalMonths":12,"lastVisit":"2024-03-19","dueOn":"2025-03-19","daysToDue":-1,"status":"overdue"})"},
      {0, "2020-01-01", R"({"intervalMonths":0,"lastVisit":"2020-01-01","dueOn":null,"daysToDue":null,"status":"off"})"},
      {0, nullptr, R"({"intervalMonths":0,"lastVisit":null,"dueOn":null,"daysToDue":null,"status":"off"})"},
      {6, nullptr, R"({"intervalMonths":6,"lastVisit":null,"dueOn":null,"daysToDue":null,"status":"noVisits"})"},
      {4000000000u, "2025-01-01", R"({"intervalMonths":4000000000,"lastVisit":"2025-01-01","dueOn":null,"daysToDue":null,"status":"noVisits"})"},
  };
  for (const auto& c : casos) {
    // dia must not be handed nullptr, so a case without a visit is mapped to an empty optional
    // first.
    const auto ultima = c.ultima ? std::optional<Dia>(dia(c.ultima)) : std::nullopt;
    EXPECT_EQ(escrever_compacto(para_json(calcular_retorno(c.meses, ultima, hoje))), c.esperado);
  }
  // The first value present wins, and 0 counts as present: it switches follow-up off instead of
  // falling through to 12. With neither given, the interval is 6 months.
  EXPECT_EQ(intervalo_de_retorno(0, 12), 0u);
  EXPECT_EQ(intervalo_de_retorno(std::nullopt, 12), 12u);
  EXPECT_EQ(intervalo_de_retorno(std::nullopt, std::nullopt), 6u);
}

// Builds a record straight from a day count. The dates are fixed and do not agree with dias; only
// the status is derived from it, with the same limits of 0 and 30 as above.
FollowUpRecord paciente(const char* nome, std::int64_t dias, std::optional<Contact> contato = {}) {
  FollowUpRecord r;
  r.name = nome;
  r.followUp.lastVisit = dia("2024-09-01");
  r.followUp.dueOn = dia("2025-03-01");
  r.followUp.daysToDue = dias;
  r.followUp.status = dias < 0 ? FollowUpStatus::overdue
                      : dias <= 30 ? FollowUpStatus::dueSoon
                                   : FollowUpStatus::upToDate;
  r.contact = std::move(contato);
  return r;
}

TEST(ListaDeChamada, LinhasEContato) {
  std::vector<FollowUpRecord> registros{
      paciente("Ana", -3, Contact{" (11) 98765-4321 ", " depois das 14h "}),
      paciente("Bia", 31, Contact{"11987654321", std::nullopt}),  // up to date: not called
      paciente("Caio", 0, Contact{"   ", "só à tarde"}),
      paciente("Duda", 5),
  };
  // Eva keeps the default status and no dates, and must not be listed.
  FollowUpRecord sem_visita;
  sem_visita.name = "Eva";
  registros.push_back(sem_visita);
  // The builder makes her overdue by 90 days; the status is then overwritten to show that off
  // keeps her out whatever the day count says.
  FollowUpRecord desligado = paciente("Fabi", -90);
  desligado.followUp.status = FollowUpStatus::off;
  registros.push_back(desligado);
  Contact so_espacos{std::nullopt, "  "};
  registros.push_back(paciente("Gil", 2, so_espacos));

  const auto linhas = follow_up_status(registros);
  // Ana, Caio, Duda and Gil remain, in the order given: Duda with 5 days still comes before Gil
  // with 2, because sorting is left to sort_recall_list.
  ASSERT_EQ(linhas.size(), 4u);
  EXPECT_EQ(escrever_compacto(para_json(linhas[0])),
            R"({"name":"Ana","lastVisit":"2024-09-01","dueOn":"2025-03-01","daysToDue":-3,)"
            R"("status":"overdue","note":"atrasado há 3 dias","phone":"(11) 98765-4321",)"
            R"("whatsapp":"https://wa.me/5511987654321","tel":"tel:+5511987654321",)"
            R"("contactNote":"depois das 14h"})");
  EXPECT_EQ(linhas[1].name, "Caio");
  // A phone of spaces only yields no phone and no links, yet the note beside it is kept.
  EXPECT_FALSE(linhas[1].phone);
  EXPECT_FALSE(linhas[1].whatsapp);
  EXPECT_FALSE(linhas[1].tel);
  EXPECT_EQ(linhas[1].contactNote, "só à tarde");
  EXPECT_EQ(linhas[1].note, "vence hoje");
  EXPECT_EQ(escrever_compacto(para_json(linhas[2])),
            R"({"name":"Duda","lastVisit":"2024-09-01","dueOn":"2025-03-01","daysToDue":5,)"
            R"("status":"dueSoon","note":"vence em 5 dias","phone":null,"whatsapp":null,"tel":null,)"
            R"("contactNote":null})");
  EXPECT_EQ(linhas[3].name, "Gil");
  EXPECT_FALSE(linhas[3].contactNote);
}

// Rows sort by days to due, then by name, then by original place; rows without a day count go
// last.
TEST(ListaDeChamada, OrdemComEmpates) {
  std::vector<RecallRow> linhas;
  // Captures linhas by reference and reads its size before the push, so note holds the row's
  // original index.
  auto linha = [&](const char* nome, std::optional<std::int64_t> dias) {
    RecallRow r;
    r.name = nome;
    r.daysToDue = dias;
    r.note = std::to_string(linhas.size());  // marks the original place
    linhas.push_back(r);
  };
  linha("Paciente B", -3);
  linha("sem prazo", std::nullopt);
  linha("Paciente A", -3);
  linha("Ágata", 2);
  linha("Zeca", 2);
  linha("Paciente", -3);
  linha("Paciente B", -3);
  linha("bruno", 2);
  linha("Paciente C", -10);
  sort_recall_list(linhas);
  std::vector<std::string> ordem;
  for (const auto& r : linhas) ordem.push_back(r.name + "#" + r.note);
  // "Paciente B" appears twice at -3 and stays in the order 0, 6, so the sort has to be stable. At
  // 2 days names compare by bytes: "Z" comes before "b", and "Á" starts with a byte above ASCII,
  // so it comes last.
  EXPECT_EQ(ordem, (std::vector<std::string>{"Paciente C#8", "Paciente#5", "Paciente A#2",
                                             "Paciente B#0", "Paciente B#6", "Zeca#4", "bruno#7",
                                             "Ágata#3", "sem prazo#1"}));
}

TEST(FichaDeAcompanhamento, LinhasPorChave) {
  // Makes one consultation, that is one column of the table, from key, label and value; the unit
  // is kg throughout.
  auto coluna = [](const char* data, std::vector<std::tuple<const char*, const char*, double>> ms) {
    Consultation c;
    c.date = dia(data);
    for (auto [k, l, v] : ms) c.metrics.push_back(ConsultationMetric{k, l, "kg", v, {}, {}, {}, {}});
    return c;
  };
  const std::vector<Consultation> colunas{
      coluna("2025-01-01", {{"peso", "Peso antigo", 72}}),
      coluna("2025-02-01", {{"gordura", "Gordura", 40}}),
      coluna("2025-03-01", {{"peso", "Peso", 70}, {"imc", "IMC", 25}}),
  };
  // Rows follow the order of the requested keys, not that of the columns, and "nada", found in no
  // column, gives no row.
  const auto linhas = follow_up_table_columns({"imc", "nada", "peso", "gordura"}, colunas);
  ASSERT_EQ(linhas.size(), 3u);
  // Each row has one slot per column, null where the key was not measured. With a single value
  // first and last are the same, so change is 0.
  EXPECT_EQ(escrever_compacto(para_json(linhas[0])),
            R"({"key":"imc","label":"IMC","unit":"kg","values":[null,null,25.0],"first":25.0,"last":25.0,"change":0.0})");
  // The label comes from the newest column that has the key, "Peso" and not "Peso antigo". The
  // change is last minus first: 70 - 72 = -2.
  EXPECT_EQ(escrever_compacto(para_json(linhas[1])),
            R"({"key":"peso","label":"Peso","unit":"kg","values":[72.0,null,70.0],"first":72.0,"last":70.0,"change":-2.0})");
  EXPECT_EQ(linhas[2].key, "gordura");
  EXPECT_EQ(linhas[2].change, 0);
}

// Two kinds of record share one key with values on very different scales, so a row must hold
// values of one kind only: that of the newest column.
TEST(FichaDeAcompanhamento, LinhaSoComValoresDoTipoDoMaisNovo) {
  // Leg volumes from a weighing (the scale's estimate) and from the tape.
  auto coluna = [](const char* data, std::vector<std::pair<RecordKind, double>> volumes) {
    Consultation c;
    c.date = dia(data);
    // Each record of a day gets the next hour from 08:00, so the order in the list is also the
    // order in time.
    int hora = 8;
    for (auto [tipo, v] : volumes) {
      Record r;
      r.kind = tipo;
      r.measuredAt = *ler_data_hora(std::string(data) + "T" + (hora < 10 ? "0" : "") + std::to_string(hora) + ":00:00");
      ++hora;
      r.metrics.push_back(new_metric("volume_pernas", "Volume das pernas", v, "cm³"));
      c.records.push_back(r);
    }
    // The row of the day is the day's latest record.
    const auto& ultimo = c.records.back();
    // The last field carries the kind of the record the value came from, which lets the table tell
    // the two sources apart.
    c.metrics.push_back(ConsultationMetric{"volume_pernas", "Volume das pernas", "cm³", ultimo.metrics[0].value,
                                           {}, {}, {}, {}, ultimo.kind});
    return c;
  };
  const std::vector<Consultation> colunas{
      coluna("2025-03-20", {{RecordKind::bioimpedance, 3962}}),
      coluna("2025-03-25", {{RecordKind::legVolume, 25071}}),
      coluna("2025-04-01", {{RecordKind::legVolume, 25300}, {RecordKind::bioimpedance, 4100}}),
      coluna("2025-04-25", {{RecordKind::legVolume, 25500}}),
  };
  // The newest column is a legVolume, so 3962 becomes null. On 2025-04-01 the day's metric is the
  // scale's 4100, but the tape value 25300 is found among that day's records and used instead. The
  // change is 25500 - 25071 = 429.
  const auto linhas = follow_up_table_columns({"volume_pernas"}, colunas);
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(escrever_compacto(para_json(linhas[0])),
            R"({"key":"volume_pernas","label":"Volume das pernas","unit":"cm³",)"
            R"("values":[null,25071.0,25300.0,25500.0],"first":25071.0,"last":25500.0,"change":429.0})");
  // Up to the weighings' last column, the weighings' estimates.
  const auto ate_abril = follow_up_table_columns({"volume_pernas"}, {colunas[0], colunas[1], colunas[2]});
  // Without the last column the newest kind is bioimpedance: now the tape's column is null and the
  // change is 4100 - 3962 = 138.
  EXPECT_EQ(ate_abril[0].values.back(), 4100);
  EXPECT_EQ(ate_abril[0].values[1], std::nullopt);
  EXPECT_EQ(ate_abril[0].change, 138);
}

}  // namespace
}  // namespace quorlane
