// Every storing command reads and writes the patient's whole history: a
// history of some years of weekly records must stay quick both ways.

#include <benchmark/benchmark.h>

#include "core/records/history.hpp"

namespace {

quorlane::History historico_grande(int registros) {
  quorlane::History h;
  for (int k = 0; k < registros; ++k) {
    quorlane::Record r;
    r.id = "exame-" + std::to_string(k);
    r.kind = quorlane::RecordKind::bioimpedance;
    r.measuredAt = quorlane::data_hora_de_segundos(1700000000 + k * 604800LL);
    for (int m = 0; m < 20; ++m)
      r.metrics.push_back({"metrica_" + std::to_string(m), "Métrica", 70.25 + m, "kg"});
    h.records.push_back(std::move(r));
  }
  return h;
}

void BM_EscreverHistorico(benchmark::State& estado) {
  const auto h = historico_grande(static_cast<int>(estado.range(0)));
  for (auto _ : estado) benchmark::DoNotOptimize(quorlane::escrever_historico_json(h));
}
BENCHMARK(BM_EscreverHistorico)->Arg(50)->Arg(500);

void BM_LerHistorico(benchmark::State& estado) {
  const auto texto = quorlane::escrever_historico_json(historico_grande(static_cast<int>(estado.range(0))));
  for (auto _ : estado) benchmark::DoNotOptimize(quorlane::ler_historico(texto));
}
BENCHMARK(BM_LerHistorico)->Arg(50)->Arg(500);

}  // namespace
