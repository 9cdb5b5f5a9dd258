#pragma once
// The call list: the patients of the patient list whose follow-up is late or
// falls due within 30 days, most overdue first, each with its due text, the
// phone in display form and ready-made links.

#include <cstdint>
#include <vector>

#include "core/common/json.hpp"
#include "core/patients/patient_list.hpp"
#include "core/records/follow_up.hpp"

namespace quorlane {

struct ListaDeChamada {
  std::vector<RecallRow> rows;  // in call order
  std::uint64_t overdue = 0;
  std::uint64_t dueSoon = 0;
};

ListaDeChamada montar_lista_de_chamada(const std::vector<PacienteDaLista>& pacientes);

// {"rows", "overdue", "dueSoon"}.
Json para_json(const ListaDeChamada& lista);

}  // namespace quorlane
