// Finding a command by name happens for every call of the page.

#include <benchmark/benchmark.h>

#include "app/dispatch/dispatcher.hpp"

namespace {

void BM_ProcurarComando(benchmark::State& estado) {
  const auto tabela = quorlane::tabela_de_comandos();
  std::size_t k = 0;
  for (auto _ : estado) {
    benchmark::DoNotOptimize(quorlane::procurar_comando(tabela[k].nome));
    k = (k + 1) % tabela.size();
  }
}
BENCHMARK(BM_ProcurarComando);

void BM_ProcurarNomeInexistente(benchmark::State& estado) {
  for (auto _ : estado) benchmark::DoNotOptimize(quorlane::procurar_comando("evolucao "));
}
BENCHMARK(BM_ProcurarNomeInexistente);

}  // namespace
