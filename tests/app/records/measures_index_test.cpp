/*
 * Checks that the SQLite index of measures mirrors the stored histories without ever deciding
 * whether a store succeeds. Each test stores through the patient's folder and the record store,
 * then reads the index over a connection of its own, so it sees what was really written. When the
 * mirror fails, the store still succeeds and the failure is kept as a text on the application,
 * which the tests read back through its command handler.
 */
#include "app/records/measures_index.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "app/commands/handlers.hpp"
#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/records/measures_index.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// The day sets both the date and the waist, so records differ in order and value: day 3 gives
// 2025-03-03 09:00:00 and 83 cm.
Record registro(std::string id, unsigned dia) {
  Record r;
  r.id = std::move(id);
  r.kind = RecordKind::tape;
  r.measuredAt = DataHora{{2025, 3, dia}, 9, 0, 0, 0};
  r.metrics = {{"cintura", "Cintura", 80.0 + dia, "cm"}};
  return r;
}

class Banco : public teste::ComPacientes {
 protected:
  fs::path indice() const { return raiz_ / "dados" / "medidas.sqlite3"; }

  Resultado<History> guardar(const std::string& nome, Record r) {
    auto pasta = garantir_pasta_do_paciente(*app_, nome);
    if (!pasta) return falha(pasta.error());
    return gravar_registro(*app_, nome, *pasta, std::move(r));
  }

  Json erro() { return *erro_do_banco(*app_, Argumentos("erro_do_banco", Json::objeto())); }

  // The query must select at least two columns: each row becomes "first|second", with ∅ for a
  // NULL. An index that cannot be opened is not handled here, so call this only where it is
  // readable.
  std::vector<std::string> linhas(const char* sql) {
    BancoSqlite b = *abrir_banco(indice());
    Instrucao* i = *b.preparar(sql);
    std::vector<std::string> saida;
    while (*i->passo())
      saida.push_back(i->texto(0).value_or("∅") + "|" + i->texto(1).value_or("∅"));
    return saida;
  }
};

// Every spelling of one patient is one row, keyed by the folder's name.
TEST_F(Banco, UmaLinhaPorPastaDePaciente) {
  EXPECT_FALSE(fs::exists(indice()));
  ASSERT_TRUE(guardar("  Maria Silva ", registro("fita-1", 1)));
  EXPECT_TRUE(fs::exists(indice()));
  ASSERT_TRUE(guardar("maria  silva", registro("fita-2", 2)));
  ASSERT_TRUE(guardar("MARIA SÍLVA", registro("fita-3", 3)));
  // The first spelling, trimmed, names the folder; case, inner spaces and accents in the later
  // ones still lead to it.
  EXPECT_EQ(
      linhas("SELECT nome, pasta FROM pacientes"),
      std::vector<std::string>{"Maria Silva|" + (raiz_ / "Pacientes" / "Maria Silva").string()});
  // Ids run from the newest measure to the oldest, though fita-3 was stored last.
  EXPECT_EQ(linhas("SELECT registro, medido_em FROM exames ORDER BY id"),
            (std::vector<std::string>{"fita-3|2025-03-03 09:00:00", "fita-2|2025-03-02 09:00:00",
                                      "fita-1|2025-03-01 09:00:00"}));
  EXPECT_TRUE(erro().nulo());
}

// A locked index never fails the store; its text waits in erro_do_banco until
// a later mirror succeeds.
TEST_F(Banco, IndiceTravadoNaoImpedeOGuardar) {
  ASSERT_TRUE(guardar("Ana", registro("fita-1", 1)));
  {
    BancoSqlite outra = *abrir_banco(indice());
    ASSERT_TRUE(outra.executar("BEGIN EXCLUSIVE"));
    auto h = guardar("Ana", registro("fita-2", 2));  // waits out the 5-second busy timeout
    ASSERT_TRUE(h) << h.error();
    EXPECT_EQ(h->records.size(), 2u);
    EXPECT_EQ(carregar_historico_do_paciente(*app_, "Ana")->records.size(), 2u);
    // The schema check at the opening is the first step to meet the lock.
    EXPECT_EQ(escrever_compacto(erro()), "\"não consegui criar as tabelas: database is locked\"");
    ASSERT_TRUE(outra.executar("ROLLBACK"));
  }
  // Releasing the lock does not bring fita-2 in by itself; the next store does, because it mirrors
  // her whole history, hence the count of 3 below.
  EXPECT_EQ(linhas("SELECT registro, tipo FROM exames"),
            std::vector<std::string>{"fita-1|Fita métrica"});
  ASSERT_TRUE(guardar("Ana", registro("fita-3", 3)));
  EXPECT_TRUE(erro().nulo());
  EXPECT_EQ(linhas("SELECT COUNT(*), MAX(registro) FROM exames"),
            std::vector<std::string>{"3|fita-3"});
}

TEST_F(Banco, IndiceDanificadoNaoImpedeOGuardar) {
  fs::create_directories(indice().parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // store opens the index.
  std::ofstream(indice()) << std::string(4096, 'x');
  auto h = guardar("Ana", registro("fita-1", 1));
  ASSERT_TRUE(h) << h.error();
  EXPECT_EQ(escrever_compacto(erro()), "\"não consegui criar as tabelas: file is not a database\"");
}

// A poisoned lock reads as no text and takes no new one.
TEST_F(Banco, TravaEnvenenadaLeComoNulo) {
  definir_erro_do_banco(*app_, "falhou");
  EXPECT_EQ(escrever_compacto(erro()), "\"falhou\"");
  try {
    auto g = app_->erro_do_banco().texto.travar();
    // Thrown while the guard is alive: its release during unwinding is what poisons the lock.
    throw std::runtime_error("falha com a trava na mão");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(erro().nulo());
  definir_erro_do_banco(*app_, std::nullopt);
  // The old text is still inside, so the null above came from the poisoning and the clearing was
  // ignored.
  EXPECT_EQ(*app_->erro_do_banco().texto.travar_mesmo_envenenado(),
            std::optional<std::string>("falhou"));
}

}  // namespace
}  // namespace quorlane
