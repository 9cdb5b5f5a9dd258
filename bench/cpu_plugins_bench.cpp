// What checking the speech plug-ins against their recorded digests adds to
// start-up: conferir_plugins_da_cpu, the check avaliar_plugins_da_cpu runs
// before any plug-in is loaded to ask its score (each file of the library
// folder read whole and hashed, SHA-256, against cpu-plugins.sha256, a few
// files at a time).
//   ConferirPlugins/frio:0  the files in the page cache (a second start)
//   ConferirPlugins/frio:1  the files' pages dropped from the cache first
//                           (posix_fadvise), as at the first start after
//                           the PC boots
//   AvaliarPlugins          the whole choice: the check, then each plug-in
//                           loaded for its score (what the check adds to)
// Counters: bytes (all the plug-ins), arquivos.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "app/speech/engine/cpu_backend.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> plugins(const fs::path& pasta) {
  std::vector<fs::path> lista;
  for (const auto& [nome, digesto] : ler_digestos_dos_plugins(pasta)) lista.push_back(pasta / nome);
  return lista;
}

void esquecer(const fs::path& arquivo) {
  const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

void conferir(benchmark::State& estado, bool frio) {
  const fs::path pasta = pasta_das_bibliotecas_de_fala();
  const auto arquivos = plugins(pasta);
  if (arquivos.empty()) {
    estado.SkipWithError("no cpu-plugins.sha256 beside the speech libraries");
    return;
  }
  std::uint64_t bytes = 0;
  for (const auto& a : arquivos) bytes += fs::file_size(a);
  for (auto _ : estado) {
    if (frio) {
      estado.PauseTiming();
      for (const auto& a : arquivos) esquecer(a);
      estado.ResumeTiming();
    }
    for (const auto& p : conferir_plugins_da_cpu(pasta))
      if (!p.inteiro || !p.confere) estado.SkipWithError("a plug-in differs from its recorded digest");
  }
  estado.counters["bytes"] = static_cast<double>(bytes);
  estado.counters["arquivos"] = static_cast<double>(arquivos.size());
}

void BM_ConferirPlugins(benchmark::State& estado) {
  conferir(estado, estado.range(0) != 0);
}
BENCHMARK(BM_ConferirPlugins)->ArgName("frio")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AvaliarPlugins(benchmark::State& estado) {
  const fs::path pasta = pasta_das_bibliotecas_de_fala();
  for (auto _ : estado) benchmark::DoNotOptimize(avaliar_plugins_da_cpu(pasta));
}
BENCHMARK(BM_AvaliarPlugins)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorlane
