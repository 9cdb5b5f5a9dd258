/*
 * Exercises the SQLite index that mirrors patient records, from opening the file to writing one
 * patient's exams, metrics and findings. Most tests write through one connection and read back
 * through consulta, which opens its own, so the expected rows are committed ones. Each test gets a
 * new temporary folder, and the database file doesn't exist until the test creates it. Old or
 * damaged files are prepared by hand first and then opened the normal way, to show what opening
 * upgrades, leaves alone or refuses.
 */
#include "core/records/measures_index.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

class Indice : public ::testing::Test {
 protected:
  void SetUp() override { caminho_ = pasta_ / "medidas.sqlite3"; }

  BancoSqlite abrir() {
    // gtest's ASSERT macros need a function returning void, so the check here is an EXPECT.
    auto b = abrir_banco(caminho_);
    EXPECT_TRUE(b) << b.error();
    return std::move(*b);
  }

  // The rows of a query, its first `colunas` columns joined by "|", NULL as "∅".
  std::vector<std::string> consulta(const char* sql, int colunas) {
    // Each query opens the database afresh, so it also runs the table creation and upgrade of
    // abrir_banco before reading.
    BancoSqlite b = abrir();
    std::vector<std::string> saida;
    Instrucao* i = *b.preparar(sql);
    while (*i->passo()) {
      std::string linha;
      for (int c = 0; c < colunas; ++c) linha += (c ? "|" : "") + i->texto(c).value_or("∅");
      saida.push_back(linha);
    }
    return saida;
  }

  // Must stay declared before pasta_, whose initialiser reads it: members are initialised in
  // declaration order.
  teste::PastaTemporaria temporaria_;
  fs::path pasta_ = temporaria_.caminho(), caminho_;
};

// Leaves source, note, metrics and details unset; a test fills in just what it needs, and an unset
// source or note is expected back as NULL.
Record registro(std::string id, RecordKind tipo, DataHora quando) {
  Record r;
  r.id = std::move(id);
  r.kind = tipo;
  r.measuredAt = quando;
  return r;
}

TEST_F(Indice, AberturaCriaTabelasEIndices) {
  EXPECT_FALSE(fs::exists(caminho_));
  // The returned connection is a temporary, closed at the end of this statement; only the file
  // stays behind.
  abrir();
  EXPECT_TRUE(fs::exists(caminho_));
  EXPECT_EQ(
      consulta(
          "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name",
          2),
      (std::vector<std::string>{"index|achados_por_exame", "index|exames_por_data", "index|medidas_por_chave",
                                "index|medidas_por_exame", "table|achados", "table|exames", "table|medidas",
                                "table|pacientes"}));
  abrir();  // a second open finds them and changes nothing
  // A file made before the indexes on exame_id gains them at its next open.
  {
    BancoSqlite b = *abrir_banco(caminho_);
    // Both indexes are dropped, so finding them below proves that opening put them back. The block
    // closes this connection first.
    ASSERT_TRUE(b.executar("DROP INDEX medidas_por_exame; DROP INDEX achados_por_exame;"));
  }
  abrir();
  EXPECT_EQ(consulta("SELECT name, tbl_name FROM sqlite_master WHERE name LIKE '%_por_exame' ORDER BY name", 2),
            (std::vector<std::string>{"achados_por_exame|achados", "medidas_por_exame|medidas"}));
}

TEST_F(Indice, FalhaAoAbrir) {
  // SQLite can create a missing file but not a missing parent folder, so opening fails here.
  auto b = abrir_banco(pasta_ / "nao-existe" / "medidas.sqlite3");
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error(), "não consegui abrir " +
                           (pasta_ / "nao-existe" / "medidas.sqlite3").string() +
                           ": unable to open database file");
}

TEST_F(Indice, EspelhoDeUmPaciente) {
  Record fita = registro("fita-20250302T090500", RecordKind::tape, {{2025, 3, 2}, 9, 5, 0, 0});
  fita.metrics = {{"cintura", "Cintura", 80.5, "cm"}, {"quadril", "Quadril", 101, "cm"}};
  // The last number is nanoseconds: 250'000'000 is stored as ".250", while the zero in the tape
  // record leaves no fraction in the text.
  Record sangue = registro("sangue-1", RecordKind::blood, {{2025, 3, 1}, 8, 0, 0, 250'000'000});
  sangue.source = "laudo.pdf";
  // Set but empty, unlike the tape's unset note: the row must end in an empty text, not NULL.
  sangue.note = "";
  sangue.details = {{"Ferritina (referência)", "15 a 150"}};
  {
    BancoSqlite b = abrir();
    // The name is trimmed before it is matched, so the later calls find this same patient. Her row
    // keeps id 1 and takes the new folder, /q/Maria Silva.
    ASSERT_TRUE(espelhar_paciente(b, "  Maria Silva  ", "/p/Maria Silva", {fita, sangue}));
    // Again, with one record fewer: the patient's rows are replaced whole.
    ASSERT_TRUE(espelhar_paciente(b, "Maria Silva", "/q/Maria Silva", {fita}));
    ASSERT_TRUE(espelhar_paciente(b, "Maria Silva", "/q/Maria Silva", {fita, sangue}));
    ASSERT_TRUE(espelhar_paciente(b, " \u00a0", "/p/x", {fita}));  // blank name: nothing
  }
  EXPECT_EQ(consulta("SELECT id, nome, pasta FROM pacientes", 3),
            std::vector<std::string>{"1|Maria Silva|/q/Maria Silva"});
  // Ordering by id shows that exams are inserted in the order given, not by date: the tape of 2
  // March precedes the blood test of 1 March.
  EXPECT_EQ(
      consulta("SELECT paciente_id, registro, tipo, medido_em, origem, observacao FROM exames "
               "ORDER BY id",
               6),
      (std::vector<std::string>{"1|fita-20250302T090500|Fita métrica|2025-03-02 09:05:00|∅|∅",
                                "1|sangue-1|Exame de sangue|2025-03-01 08:00:00.250|laudo.pdf|"}));
  // The value column is REAL, so the integer 101 reads back as 101.0.
  EXPECT_EQ(consulta("SELECT e.registro, m.chave, m.rotulo, m.valor, m.unidade FROM medidas m "
                     "JOIN exames e ON e.id = m.exame_id ORDER BY m.id",
                     5),
            (std::vector<std::string>{"fita-20250302T090500|cintura|Cintura|80.5|cm",
                                      "fita-20250302T090500|quadril|Quadril|101.0|cm"}));
  EXPECT_EQ(
      consulta(
          "SELECT e.registro, a.rotulo, a.valor FROM achados a JOIN exames e ON e.id = a.exame_id",
          3),
      std::vector<std::string>{"sangue-1|Ferritina (referência)|15 a 150"});

  // Deleting the patient takes every row below it (foreign keys are on).
  {
    // SQLite enforces foreign keys per connection, so the delete goes through abrir rather than a
    // bare connection.
    BancoSqlite b = abrir();
    ASSERT_TRUE(b.executar("DELETE FROM pacientes"));
  }
  EXPECT_EQ(
      consulta(
          "SELECT (SELECT COUNT(*) FROM exames) || '/' || (SELECT COUNT(*) FROM medidas) || '/' || "
          "(SELECT COUNT(*) FROM achados)",
          1),
      std::vector<std::string>{"0/0/0"});
}

TEST_F(Indice, RotulosDosTipos) {
  const std::pair<RecordKind, const char*> casos[] = {
      {RecordKind::bioimpedance, "Bioimpedância"},
      {RecordKind::dexa, "DEXA"},
      {RecordKind::legVolume, "Volume de perna"},
      {RecordKind::tape, "Fita métrica"},
      {RecordKind::ultrasound, "Ultrassom"},
      {RecordKind::clinical, "Ficha clínica"},
      {RecordKind::blood, "Exame de sangue"},
      {RecordKind::symptoms, "Sintomas"},
      {RecordKind::evorix, "Evorix"},
      {RecordKind::contorno, "Contorno (fotos 3D)"}};
  for (const auto& [tipo, rotulo] : casos) EXPECT_EQ(rotulo_do_tipo(tipo), rotulo);
}

// A failing mirror is rolled back whole: the index keeps what it had.
TEST_F(Indice, EspelhoQueFalhaVoltaAtras) {
  Record a = registro("a", RecordKind::tape, {{2025, 3, 2}, 9, 0, 0, 0});
  a.metrics = {{"cintura", "Cintura", 80, "cm"}};
  BancoSqlite b = abrir();
  ASSERT_TRUE(espelhar_paciente(b, "Ana", "/p/Ana", {a}));

  // The first copy goes in and the second breaks the unique pair of patient and record id, so the
  // failure comes midway through the write.
  auto repetido = espelhar_paciente(b, "Ana", "/p/Ana", {a, a});
  ASSERT_FALSE(repetido);
  EXPECT_EQ(repetido.error(), "UNIQUE constraint failed: exames.paciente_id, exames.registro");
  // A transaction left open would get in the way of the next calls, which use this same
  // connection.
  EXPECT_FALSE(b.em_transacao());

  Record nan = a;
  // SQLite stores a bound NaN as NULL, which is why the error below is about NOT NULL.
  nan.metrics[0].value = std::nan("");
  auto nulo = espelhar_paciente(b, "Ana", "/p/Ana", {nan});
  ASSERT_FALSE(nulo);
  EXPECT_EQ(nulo.error(), "NOT NULL constraint failed: medidas.valor");

  auto outro = espelhar_paciente(b, "Bia", "/p/Bia", {a, a});
  ASSERT_FALSE(outro);
  // After three failed calls the joined rows are still those of the first one: Ana, one exam, 80
  // read as 80.0.
  EXPECT_EQ(consulta("SELECT p.nome, e.registro, m.valor FROM pacientes p JOIN exames e ON "
                     "e.paciente_id = p.id "
                     "JOIN medidas m ON m.exame_id = e.id",
                     3),
            std::vector<std::string>{"Ana|a|80.0"});
}

TEST_F(Indice, TabelaAntigaNaoEAlterada) {
  {
    // Opens the file without creating the tables, so this test can lay down its own older
    // pacientes.
    BancoSqlite b = *BancoSqlite::abrir(caminho_);
    ASSERT_TRUE(b.executar("CREATE TABLE pacientes (id INTEGER PRIMARY KEY, nome TEXT)"));
  }
  BancoSqlite b = abrir();
  // With no records passed, no exam can cause the failure; the old table simply has no column for
  // the folder.
  auto r = espelhar_paciente(b, "Ana", "/p/Ana", {});
  ASSERT_FALSE(r);
  // sqlite_master holds the table's current definition, so an added column would show in this
  // text.
  EXPECT_EQ(consulta("SELECT sql FROM sqlite_master WHERE name = 'pacientes'", 1),
            std::vector<std::string>{"CREATE TABLE pacientes (id INTEGER PRIMARY KEY, nome TEXT)"});
}

// An index made before a result could be a bound gets the column for its
// mark when opened, its rows kept; a bound's mark is stored beside its value.
TEST_F(Indice, IndiceAntigoGanhaAMarcaDoLimite) {
  {
    BancoSqlite b = *BancoSqlite::abrir(caminho_);
    // The row points to exam 7, which doesn't exist; the old table declares no foreign key, so it
    // is accepted. Belonging to no exam of Ana's, it also survives her mirroring below.
    ASSERT_TRUE(b.executar(
        "CREATE TABLE medidas (id INTEGER PRIMARY KEY, exame_id INTEGER NOT NULL, chave TEXT NOT NULL,"
        " rotulo TEXT NOT NULL, valor REAL NOT NULL, unidade TEXT NOT NULL);"
        "INSERT INTO medidas (exame_id, chave, rotulo, valor, unidade) VALUES (7, 'k', 'K', 1, '')"));
  }
  BancoSqlite b = abrir();
  Record r = registro("s", RecordKind::blood, {{2025, 3, 5}, 8, 0, 0, 0});
  // The fifth value is the mark of a bound: "<" with 0.5 means below 0.5. The second metric omits
  // it and is stored with NULL.
  r.metrics = {{"sangue_pcr", "Proteína C reativa", 0.5, "mg/L", "<"}, {"sangue_tsh", "TSH", 2.1, "µUI/mL"}};
  ASSERT_TRUE(espelhar_paciente(b, "Ana", "/p/Ana", {r}));
  EXPECT_EQ(consulta("SELECT chave, valor, marca FROM medidas ORDER BY id", 3),
            (std::vector<std::string>{"k|1.0|∅", "sangue_pcr|0.5|<", "sangue_tsh|2.1|∅"}));
  // Opened again, nothing changes.
  EXPECT_EQ(consulta("SELECT COUNT(*) FROM pragma_table_info('medidas') WHERE name = 'marca'", 1),
            std::vector<std::string>{"1"});
}

TEST_F(Indice, ArquivoQueNaoEBanco) {
  { std::ofstream(caminho_) << std::string(4096, 'x'); }
  // SQLite reads the header only when a statement first needs it, so the error comes from creating
  // the tables, not from opening the file.
  auto b = abrir_banco(caminho_);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error(), "não consegui criar as tabelas: file is not a database");
}

}  // namespace
}  // namespace quorlane
