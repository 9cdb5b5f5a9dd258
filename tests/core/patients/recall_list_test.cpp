/*
 * Checks which patients are put on the list to call, in what order, and how each row is written as
 * JSON. Each patient is built from a history with at most one visit and judged against the fixed
 * day 2025-03-20, so the expected days do not move with the clock. The rows then go through
 * montar_lista_de_chamada and the whole text is compared.
 */
#include "core/patients/recall_list.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

// A null `ultima` makes a history without records; any other text must be a valid date and time,
// as it is dereferenced unchecked.
PacienteDaLista paciente(const char* nome, const char* ultima, std::uint32_t meses,
                         std::optional<Contact> contato = {}) {
  History h;
  if (ultima) {
    Record r;
    r.id = "r";
    r.measuredAt = *ler_data_hora(ultima);
    h.records.push_back(r);
  }
  h.followUpMonths = meses;
  h.contact = std::move(contato);
  return montar_paciente_da_lista(nome, "/p", h, 6, *ler_dia("2025-03-20"));
}

// Only the late and the nearly due are called; the counts split the rows.
TEST(ListaDeChamada, QuemEComoChamar) {
  // Rows run from the most overdue: -69, -3, -3, 0. Paciente A and B tie at -3 and go by name,
  // though B is given first. Due today counts as due soon, not overdue; due in 31 days is already
  // too far off. A phone of blanks only becomes null.
  const std::vector<PacienteDaLista> ps{
      paciente("Paciente B", "2025-02-17T10:00:00", 1),  // due 03-17: 3 days late
      paciente("Em dia", "2025-03-21T10:00:00", 1),       // due in 32 days
      paciente("Trinta e um", "2025-03-20T10:00:00", 1),  // due in 31 days
      paciente("Sem registros", nullptr, 6),
      paciente("Desligado", "2020-01-01T10:00:00", 0),
      paciente("Hoje", "2024-09-20T10:00:00", 6, Contact{"+55 (11) 98765-4321", " fim da tarde "}),
      paciente("Paciente A", "2025-02-17T10:00:00", 1, Contact{"  ", "só recado"}),
      paciente("Muito atrasado", "2024-01-10T10:00:00", 12),  // due 2025-01-10: 69 days late
  };
  const ListaDeChamada lista = montar_lista_de_chamada(ps);
  EXPECT_EQ(
      escrever_compacto(para_json(lista)),
      R"({"rows":[)"
      R"({"name":"Muito atrasado","lastVisit":"2024-01-10","dueOn":"2025-01-10","daysToDue":-69,"status":"overdue",)"
      R"("note":"atrasado há 2 meses","phone":null,"whatsapp":null,"tel":null,"contactNote":null},)"
      R"({"name":"Paciente A","lastVisit":"2025-02-17","dueOn":"2025-03-17","daysToDue":-3,"status":"overdue",)"
      R"("note":"atrasado há 3 dias","phone":null,"whatsapp":null,"tel":null,"contactNote":"só recado"},)"
      R"({"name":"Paciente B","lastVisit":"2025-02-17","dueOn":"2025-03-17","daysToDue":-3,"status":"overdue",)"
      R"("note":"atrasado há 3 dias","phone":null,"whatsapp":null,"tel":null,"contactNote":null},)"
      R"({"name":"Hoje","lastVisit":"2024-09-20","dueOn":"2025-03-20","daysToDue":0,"status":"dueSoon",)"
      R"("note":"vence hoje","phone":"(11) 98765-4321","whatsapp":"https://wa.me/5511987654321",)"
      R"("tel":"tel:+5511987654321","contactNote":"fim da tarde"}],)"
      R"("overdue":3,"dueSoon":1})");
}

// With nobody to call the rows are an empty array and the counts zero, never null.
TEST(ListaDeChamada, NinguemParaChamar) {
  const std::vector<PacienteDaLista> ps{
      paciente("Trinta e um", "2025-03-20T10:00:00", 1),
      paciente("Sem registros", nullptr, 6),
      paciente("Desligado", "2020-01-01T10:00:00", 0),
  };
  EXPECT_EQ(escrever_compacto(para_json(montar_lista_de_chamada(ps))), R"({"rows":[],"overdue":0,"dueSoon":0})");
}

}  // namespace
}  // namespace quorlane
