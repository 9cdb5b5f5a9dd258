// The rebuild of the measures index over 500 patients of 50 records each,
// against a bare bulk insert of the same rows (patients, exams, measures,
// findings, held in memory) into a fresh index in one transaction. The
// rebuild also lists the patient folders, reads every history and empties
// the old rows; the counters give both times and their ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/application.hpp"
#include "app/dispatch/dispatcher.hpp"
#include "app/records/preferences.hpp"
#include "core/common/date_time.hpp"
#include "core/records/history.hpp"
#include "core/records/measures_index.hpp"
#include "bench/bench_histories.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quorlane;

// At ten metrics and one finding a record, 500 patients of 50 records give 25,000 exams, 250,000
// measures and 25,000 findings, so measures are the bulk of the rows.
constexpr int kPacientes = 500;
constexpr int kRegistros = 50;

History historico_do_paciente(int paciente) {
  History h;
  h.records = bancada::pesagens_do_paciente(paciente, kRegistros);
  return h;
}

// Walks the three lists by one index, so pastas and historicos need at least as many entries as
// nomes. Each parent row goes in before its children, because they store the id it was given.
[[nodiscard]] Resultado<void> inserir_em_massa(const fs::path& indice, const std::vector<std::string>& nomes,
                                               const std::vector<std::string>& pastas,
                                               const std::vector<History>& historicos) {
  // The caller has removed the file, so opening it has to create the tables used below; that work
  // falls inside the measured time.
  auto aberto = abrir_banco(indice);
  if (!aberto) return falha(aberto.error());
  BancoSqlite& b = *aberto;
  // Outside a transaction SQLite would commit each insert on its own, and the baseline would
  // mostly measure commits.
  QL_VERIFICAR(b.executar("BEGIN DEFERRED"));
  // One pointer serves the four statements in turn, so every row calls preparar again before
  // binding: after one exam's findings it still points at their INSERT.
  Instrucao* i = nullptr;
  for (std::size_t p = 0; p < nomes.size(); ++p) {
    QL_TENTAR(i, b.preparar("INSERT INTO pacientes (nome, pasta) VALUES (?1, ?2)"));
    QL_VERIFICAR(i->ligar(1, std::string_view(nomes[p])).ligar(2, std::string_view(pastas[p])).executar());
    // Kept in a local before the exams go in, since each later insert changes the last id.
    const std::int64_t paciente = b.ultimo_id();
    for (const Record& r : historicos[p].records) {
      QL_TENTAR(i, b.preparar("INSERT INTO exames (paciente_id, registro, tipo, medido_em, origem, observacao) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
      // Binding and running form one expression, so temporaries such as the date's text live until
      // executar() has run; split up, a bound view could outlast its string.
      QL_VERIFICAR(i->ligar(1, paciente)
                       .ligar(2, std::string_view(r.id))
                       .ligar(3, rotulo_do_tipo(r.kind))
                       .ligar(4, std::string_view(texto_da_data_hora_do_indice(r.measuredAt)))
                       .ligar(5, r.source)
                       .ligar(6, r.note)
                       .executar());
      const std::int64_t exame = b.ultimo_id();
      for (const Metric& m : r.metrics) {
        QL_TENTAR(i, b.preparar("INSERT INTO medidas (exame_id, chave, rotulo, valor, unidade) "
                                "VALUES (?1, ?2, ?3, ?4, ?5)"));
        QL_VERIFICAR(i->ligar(1, exame)
                         .ligar(2, std::string_view(m.key))
                         .ligar(3, std::string_view(m.label))
                         .ligar(4, m.value)
                         .ligar(5, std::string_view(m.unit))
                         .executar());
      }
      for (const Detail& d : r.details) {
        QL_TENTAR(i, b.preparar("INSERT INTO achados (exame_id, rotulo, valor) VALUES (?1, ?2, ?3)"));
        QL_VERIFICAR(i->ligar(1, exame).ligar(2, std::string_view(d.label)).ligar(3, std::string_view(d.value)).executar());
      }
    }
  }
  return b.executar("COMMIT");
}

void BM_ReconstruirBancoDe500(benchmark::State& estado) {
  teste::PastaTemporaria pasta;
  Aplicativo app(OpcoesDoAplicativo{pasta.caminho() / "dados", {}, 1});
  const fs::path pacientes = pasta.caminho() / "Pacientes";
  Prefs prefs;
  prefs.patientsFolder = pacientes.string();
  if (!gravar_preferencias(app, prefs)) return estado.SkipWithError("preferências");
  std::vector<std::string> nomes, pastas;
  std::vector<History> historicos;
  for (int p = 0; p < kPacientes; ++p) {
    char nome[32];
    // Zero padding makes text order equal number order: 7 gives "Paciente 007", ahead of "Paciente
    // 010", while an unpadded 10 would sort before 7.
    std::snprintf(nome, sizeof nome, "Paciente %03d", p);  // the list's order
    nomes.emplace_back(nome);
    pastas.push_back((pacientes / nome).string());
    historicos.push_back(historico_do_paciente(p));
    fs::create_directories(pastas.back());
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before the command reads it.
    std::ofstream(fs::path(pastas.back()) / kArquivoDoHistorico) << escrever_historico_json(historicos.back());
  }
  const fs::path em_massa = pasta.caminho() / "em-massa.sqlite3";

  using relogio = std::chrono::steady_clock;
  relogio::duration reconstruir{}, inserir{};
  for (auto _ : estado) {
    const auto t0 = relogio::now();
    Resposta resposta;
    // The reply lands in a local and t1 is read straight after, with no wait: this relies on the
    // command answering before despachar_comando returns.
    despachar_comando(app, Chamada{"reconstruir_banco", Json::objeto(),
                                   CanalDeResposta([&](Resposta r) { resposta = std::move(r); })});
    const auto t1 = relogio::now();
    // Removed between t1 and t2, so neither side pays for it; without this the second round would
    // insert into the first round's rows.
    fs::remove(em_massa);
    const auto t2 = relogio::now();
    auto r = inserir_em_massa(em_massa, nomes, pastas, historicos);
    const auto t3 = relogio::now();
    if (!resposta.sucesso) return estado.SkipWithError(resposta.json.c_str());
    if (!r) return estado.SkipWithError(r.error().c_str());
    reconstruir += t1 - t0;
    inserir += t3 - t2;
  }
  const double n = static_cast<double>(estado.iterations());
  auto ms = [n](relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
  estado.counters["reconstruir_ms"] = ms(reconstruir);
  estado.counters["insercao_em_massa_ms"] = ms(inserir);
  estado.counters["razao"] = ms(reconstruir) / ms(inserir);
}
// The framework's own time covers both sides together, so the counters are the figures to compare.
// A fixed count also spares the costly set-up the repeats of a search for one.
BENCHMARK(BM_ReconstruirBancoDe500)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
