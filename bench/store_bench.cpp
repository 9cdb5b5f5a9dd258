// One store into a long history against the floor it cannot go below:
// writing and flushing the same bytes through a temporary file and a rename.
// The store also reads the history, replaces the record, writes the text and
// mirrors the patient into the measures index; the counters give both times
// and their ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/application.hpp"
#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/common/files.hpp"
#include "core/records/history.hpp"
#include "core/records/history_queries.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quorlane;

Record registro(int k) {
  Record r;
  r.id = "exame-" + std::to_string(k);
  r.kind = RecordKind::bioimpedance;
  r.measuredAt = data_hora_de_segundos(1700000000 + k * 86400LL);
  r.source = "Balança do consultório";
  for (int m = 0; m < 8; ++m)
    r.metrics.push_back({"metrica_" + std::to_string(m), "Métrica", 70.25 + m, "kg"});
  return r;
}

void BM_GuardarNoHistoricoDe2000(benchmark::State& estado) {
  teste::PastaTemporaria pasta;
  Aplicativo app(OpcoesDoAplicativo{pasta.caminho() / "dados", {}, 1});
  Prefs prefs;
  prefs.patientsFolder = (pasta.caminho() / "Pacientes").string();
  if (!gravar_preferencias(app, prefs)) return estado.SkipWithError("preferências");
  const fs::path paciente = *garantir_pasta_do_paciente(app, "Maria Silva");
  History h;
  for (int k = 0; k < 2000; ++k) h.records.push_back(registro(k));
  sort_records_by_date(h.records);
  if (!gravar_historico(paciente, h)) return estado.SkipWithError("histórico");
  if (!gravar_registro(app, "Maria Silva", paciente, registro(0))) return estado.SkipWithError("espelho");
  const std::string texto = escrever_historico_json(*carregar_historico(paciente));
  const fs::path outro = pasta.caminho() / "mesmos-bytes.json";

  using relogio = std::chrono::steady_clock;
  relogio::duration guardar{}, bytes{};
  int k = 0;
  for (auto _ : estado) {
    const auto t0 = relogio::now();
    auto r = gravar_registro(app, "Maria Silva", paciente, registro(k++ % 2000));
    const auto t1 = relogio::now();
    auto g = gravar_arquivo_atomico(outro, texto);
    const auto t2 = relogio::now();
    if (!r || !g) return estado.SkipWithError("gravação");
    guardar += t1 - t0;
    bytes += t2 - t1;
  }
  const double n = static_cast<double>(estado.iterations());
  const double ms_guardar = std::chrono::duration<double, std::milli>(guardar).count() / n;
  const double ms_bytes = std::chrono::duration<double, std::milli>(bytes).count() / n;
  estado.counters["bytes"] = static_cast<double>(texto.size());
  estado.counters["guardar_ms"] = ms_guardar;
  estado.counters["mesmos_bytes_ms"] = ms_bytes;
  estado.counters["razao"] = ms_guardar / ms_bytes;
}
BENCHMARK(BM_GuardarNoHistoricoDe2000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
