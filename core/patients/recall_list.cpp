#include "core/patients/recall_list.hpp"

namespace quorlane {

ListaDeChamada montar_lista_de_chamada(const std::vector<PacienteDaLista>& pacientes) {
  std::vector<FollowUpRecord> registros;
  registros.reserve(pacientes.size());
  for (const auto& p : pacientes) registros.push_back(FollowUpRecord{p.name, p.followUp, p.contact});
  ListaDeChamada lista;
  lista.rows = follow_up_status(registros);
  sort_recall_list(lista.rows);
  for (const auto& r : lista.rows)
    if (r.status == FollowUpStatus::overdue) ++lista.overdue;
  lista.dueSoon = lista.rows.size() - lista.overdue;
  return lista;
}

Json para_json(const ListaDeChamada& lista) {
  Json linhas = Json::lista();
  for (const auto& r : lista.rows) linhas.acrescentar(para_json(r));
  Json o = Json::objeto();
  o.com("rows", std::move(linhas)).com("overdue", lista.overdue).com("dueSoon", lista.dueSoon);
  return o;
}

}  // namespace quorlane
