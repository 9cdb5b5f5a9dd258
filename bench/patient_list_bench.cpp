// The patient list reads every patient's whole history on every call, with no
// index or cache: over 2,000 patients of 50 records each it should cost little
// more than reading those history documents alone. The counters give the
// command's time, the time to read and parse the same documents, the time to
// read their bytes, and the ratios. With argument 1 the patients folder has
// a snapshot made with hard links beside it (`cp -al`): every history has a
// second name, and the list looks for the other names once, for every
// patient.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/application.hpp"
#include "app/dispatch/dispatcher.hpp"
#include "app/records/preferences.hpp"
#include "core/common/files.hpp"
#include "core/records/history.hpp"
#include "core/records/record_store.hpp"
#include "bench/bench_histories.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quorlane;

constexpr int kPacientes = 2000;
constexpr int kRegistros = 50;

History historico_do_paciente(int paciente) {
  History h;
  h.followUpMonths = paciente % 3 == 0 ? std::optional<std::uint32_t>(3) : std::nullopt;
  if (paciente % 4 == 0) h.contact = Contact{"(11) 98765-4321", "manhã"};
  h.records = bancada::pesagens_do_paciente(paciente, kRegistros);
  return h;
}

void BM_ListarPacientesDe2000(benchmark::State& estado) {
  teste::PastaTemporaria pasta;
  Aplicativo app(OpcoesDoAplicativo{pasta.caminho() / "dados", {}, 1});
  const fs::path pacientes = pasta.caminho() / "Pacientes";
  Prefs prefs;
  prefs.patientsFolder = pacientes.string();
  if (!gravar_preferencias(app, prefs)) return estado.SkipWithError("preferências");
  std::vector<fs::path> pastas;
  for (int p = 0; p < kPacientes; ++p) {
    pastas.push_back(pacientes / ("Paciente " + std::to_string(p)));
    fs::create_directories(pastas.back());
    // Plain writes: the set-up needs no flush to the disk.
    std::ofstream(pastas.back() / kArquivoDoHistorico) << escrever_historico_json(historico_do_paciente(p));
  }
  if (estado.range(0) == 1)
    fs::copy(pacientes, pasta.caminho() / "copia", fs::copy_options::recursive | fs::copy_options::create_hard_links);

  using relogio = std::chrono::steady_clock;
  relogio::duration listar{}, historicos{}, bytes{};
  std::size_t tamanho_da_resposta = 0;
  for (auto _ : estado) {
    const auto t0 = relogio::now();
    std::string resposta;
    despachar_comando(app, Chamada{"listar_pacientes", Json::objeto(),
                                   CanalDeResposta([&](Resposta r) { resposta = std::move(r.json); })});
    const auto t1 = relogio::now();
    std::size_t registros = 0;
    for (const auto& p : pastas) {
      auto h = carregar_historico(p);
      if (h) registros += h->records.size();
    }
    const auto t2 = relogio::now();
    std::size_t lidos = 0;
    for (const auto& p : pastas) {
      auto l = ler_arquivo_inteiro(p / kArquivoDoHistorico);
      if (l && l->conteudo) lidos += l->conteudo->size();
    }
    const auto t3 = relogio::now();
    if (registros != static_cast<std::size_t>(kPacientes) * kRegistros || resposta.empty())
      return estado.SkipWithError("leitura");
    benchmark::DoNotOptimize(lidos);
    tamanho_da_resposta = resposta.size();
    listar += t1 - t0;
    historicos += t2 - t1;
    bytes += t3 - t2;
  }
  const double n = static_cast<double>(estado.iterations());
  auto ms = [n](relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
  estado.counters["listar_ms"] = ms(listar);
  estado.counters["ler_historicos_ms"] = ms(historicos);
  estado.counters["ler_bytes_ms"] = ms(bytes);
  estado.counters["razao"] = ms(listar) / ms(historicos);
  estado.counters["razao_bytes"] = ms(listar) / ms(bytes);
  estado.counters["resposta_bytes"] = static_cast<double>(tamanho_da_resposta);
}
BENCHMARK(BM_ListarPacientesDe2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
