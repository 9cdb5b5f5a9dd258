#pragma once
// The histories the benchmarks write: one weighing every two weeks, newest
// first, each with ten metrics and one finding, patients a minute apart.

#include <string>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/records/history.hpp"

namespace quorlane::bancada {

inline std::vector<Record> pesagens_do_paciente(int paciente, int quantas) {
  std::vector<Record> registros;
  for (int k = quantas - 1; k >= 0; --k) {
    Record r;
    r.id = "bioimpedancia-" + std::to_string(k);
    r.kind = RecordKind::bioimpedance;
    r.measuredAt = data_hora_de_segundos(1600000000 + k * 1209600LL + paciente * 60LL);
    r.source = "Tanita MC-780, slot 1";
    for (int m = 0; m < 10; ++m)
      r.metrics.push_back({"metrica_" + std::to_string(m), "Métrica", 70.25 + m, "kg"});
    r.details.push_back({"Observação", "sem intercorrências"});
    registros.push_back(std::move(r));
  }
  return registros;
}

}  // namespace quorlane::bancada
