/*
 * Mirrors patients, exams, measures and findings into SQLite from the histories it is handed.
 * abrir_banco has to come first, because the cascading deletes and the marca column that the
 * inserts rely on are set up there. gravar_paciente_no_banco then replaces a patient's exams
 * wholesale and leaves the transaction to its caller, while espelhar_paciente supplies one for a
 * single patient. Patients are matched by trimmed name, and the two listing queries read their
 * folders back.
 */
#include "core/records/measures_index.hpp"

#include <array>

#include "core/common/files.hpp"
#include "core/common/text.hpp"

namespace quorlane {

namespace {

// Indexed by the numeric value of RecordKind, so the order must follow its enumerators. The texts
// are also stored in exames.tipo and matched by the history search; after a change here, stored
// rows keep the old text until their patient is written again.
constexpr std::array<std::string_view, 10> kRotulos{"Bioimpedância",   "DEXA",
                                                    "Volume de perna", "Fita métrica",
                                                    "Ultrassom",       "Ficha clínica",
                                                    "Exame de sangue", "Sintomas",
                                                    "Evorix",          "Contorno (fotos 3D)"};

// A record id is unique within a patient, not across the index, so two patients may hold the same
// one. Each statement is skipped when its object exists, which means a new column added here does
// not reach an index already made.
constexpr const char* kEsquema =
    "CREATE TABLE IF NOT EXISTS pacientes ("
    " id INTEGER PRIMARY KEY,"
    " nome TEXT NOT NULL UNIQUE,"
    " pasta TEXT);"
    "CREATE TABLE IF NOT EXISTS exames ("
    " id INTEGER PRIMARY KEY,"
    " paciente_id INTEGER NOT NULL REFERENCES pacientes(id) ON DELETE CASCADE,"
    " registro TEXT NOT NULL,"
    " tipo TEXT NOT NULL,"
    " medido_em TEXT NOT NULL,"
    " origem TEXT,"
    " observacao TEXT,"
    " UNIQUE (paciente_id, registro));"
    "CREATE TABLE IF NOT EXISTS medidas ("
    " id INTEGER PRIMARY KEY,"
    " exame_id INTEGER NOT NULL REFERENCES exames(id) ON DELETE CASCADE,"
    " chave TEXT NOT NULL,"
    " rotulo TEXT NOT NULL,"
    " valor REAL NOT NULL,"
    " unidade TEXT NOT NULL,"
    " marca TEXT);"
    "CREATE TABLE IF NOT EXISTS achados ("
    " id INTEGER PRIMARY KEY,"
    " exame_id INTEGER NOT NULL REFERENCES exames(id) ON DELETE CASCADE,"
    " rotulo TEXT NOT NULL,"
    " valor TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS medidas_por_chave ON medidas (chave);"
    "CREATE INDEX IF NOT EXISTS exames_por_data ON exames (medido_em);"
    // Deleting a patient's exams cascades to these two tables; without an index
    // on the key each deleted exam scans every measure and finding.
    "CREATE INDEX IF NOT EXISTS medidas_por_exame ON medidas (exame_id);"
    "CREATE INDEX IF NOT EXISTS achados_por_exame ON achados (exame_id);";

// Updating on conflict keeps the patient's row and its id; only the folder changes.
constexpr const char* kInserirPaciente =
    "INSERT INTO pacientes (nome, pasta) VALUES (?1, ?2) "
    "ON CONFLICT(nome) DO UPDATE SET pasta = excluded.pasta";
constexpr const char* kIdDoPaciente = "SELECT id FROM pacientes WHERE nome = ?1";
constexpr const char* kApagarExames = "DELETE FROM exames WHERE paciente_id = ?1";
constexpr const char* kInserirExame =
    "INSERT INTO exames (paciente_id, registro, tipo, medido_em, origem, observacao) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr const char* kInserirMedida =
    "INSERT INTO medidas (exame_id, chave, rotulo, valor, unidade, marca) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
// An index made before a result could be a bound ("< 2,0") has no column for
// its mark; the rebuild fills it in.
constexpr const char* kTemAMarca = "SELECT COUNT(*) FROM pragma_table_info('medidas') WHERE name = 'marca'";
constexpr const char* kAcrescentarAMarca = "ALTER TABLE medidas ADD COLUMN marca TEXT";
constexpr const char* kInserirAchado =
    "INSERT INTO achados (exame_id, rotulo, valor) VALUES (?1, ?2, ?3)";
// May give several folders, since the same record id can stand under more than one patient.
// Patients with no folder are left out.
constexpr const char* kPastasComORegistro =
    "SELECT p.pasta FROM exames e JOIN pacientes p ON p.id = e.paciente_id "
    "WHERE e.registro = ?1 AND p.pasta IS NOT NULL ORDER BY p.nome";

// The left join keeps patients without exams, and COUNT(e.id) skips the null it gives them: such a
// patient yields 0, where COUNT(*) would yield 1.
constexpr const char* kExamesPorPasta =
    "SELECT p.pasta, COUNT(e.id) FROM pacientes p LEFT JOIN exames e ON e.paciente_id = p.id "
    "WHERE p.pasta IS NOT NULL GROUP BY p.id ORDER BY p.nome";

}  // namespace

std::string_view rotulo_do_tipo(RecordKind k) {
  return kRotulos[static_cast<std::size_t>(k)];
}

Resultado<BancoSqlite> abrir_banco(const std::filesystem::path& caminho, OpcoesDoBanco opcoes) {
  auto banco = BancoSqlite::abrir(caminho, opcoes);
  if (!banco) return falha("não consegui abrir " + citar_caminho(caminho) + ": " + banco.error());
  QL_VERIFICAR(banco->executar("PRAGMA foreign_keys = ON;"));
  if (auto r = banco->executar(kEsquema); !r)
    return falha("não consegui criar as tabelas: " + r.error());
  Instrucao* i = nullptr;
  QL_TENTAR(i, banco->preparar(kTemAMarca));
  bool linha = false;
  QL_TENTAR(linha, i->passo());
  const bool tem_a_marca = linha && i->inteiro(0) > 0;
  // The statement stopped on its row; it is reset so that no open read stands in the way of the
  // ALTER TABLE below.
  i->reiniciar();
  // Checked first because SQLite refuses to add a column that exists. Rows already there get a
  // null marca.
  if (!tem_a_marca)
    if (auto r = banco->executar(kAcrescentarAMarca); !r)
      return falha("não consegui criar as tabelas: " + r.error());
  return std::move(*banco);
}

Resultado<void> gravar_paciente_no_banco(BancoSqlite& banco, std::string_view nome,
                                         std::string_view pasta,
                                         const std::vector<Record>& registros) {
  const std::string aparado = aparar(nome);
  if (aparado.empty()) return {};
  Instrucao* i = nullptr;

  QL_TENTAR(i, banco.preparar(kInserirPaciente));
  QL_VERIFICAR(i->ligar(1, std::string_view(aparado)).ligar(2, pasta).executar());

  // The id is looked up by name because an upsert that took the update branch does not set the
  // last inserted id.
  QL_TENTAR(i, banco.preparar(kIdDoPaciente));
  i->ligar(1, std::string_view(aparado));
  bool achou = false;
  QL_TENTAR(achou, i->passo());
  if (!achou) return falha("paciente sem linha no índice: " + aparado);
  const std::int64_t paciente = i->inteiro(0);
  i->reiniciar();

  // The cascade takes the old measures and findings along. Clearing first also frees the record
  // ids, which would otherwise break UNIQUE (paciente_id, registro) on the inserts below; an id
  // repeated within registros still fails there.
  QL_TENTAR(i, banco.preparar(kApagarExames));
  QL_VERIFICAR(i->ligar(1, paciente).executar());

  for (const Record& r : registros) {
    QL_TENTAR(i, banco.preparar(kInserirExame));
    // Binding and running stay in one expression: the date text is a temporary, alive only until
    // the full expression ends.
    QL_VERIFICAR(i->ligar(1, paciente)
                     .ligar(2, std::string_view(r.id))
                     .ligar(3, rotulo_do_tipo(r.kind))
                     .ligar(4, std::string_view(texto_da_data_hora_do_indice(r.measuredAt)))
                     .ligar(5, r.source)
                     .ligar(6, r.note)
                     .executar());
    // Read before the measures go in, since each later insert changes the last id.
    const std::int64_t exame = banco.ultimo_id();
    for (const Metric& m : r.metrics) {
      QL_TENTAR(i, banco.preparar(kInserirMedida));
      QL_VERIFICAR(i->ligar(1, exame)
                       .ligar(2, std::string_view(m.key))
                       .ligar(3, std::string_view(m.label))
                       .ligar(4, m.value)
                       .ligar(5, std::string_view(m.unit))
                       .ligar(6, m.qualifier)
                       .executar());
    }
    for (const Detail& d : r.details) {
      QL_TENTAR(i, banco.preparar(kInserirAchado));
      QL_VERIFICAR(i->ligar(1, exame)
                       .ligar(2, std::string_view(d.label))
                       .ligar(3, std::string_view(d.value))
                       .executar());
    }
  }
  return {};
}

Resultado<void> espelhar_paciente(BancoSqlite& banco, std::string_view nome, std::string_view pasta,
                                  const std::vector<Record>& registros) {
  QL_VERIFICAR(banco.executar("BEGIN DEFERRED"));
  auto espelho = gravar_paciente_no_banco(banco, nome, pasta, registros);
  if (!espelho) {
    (void)banco.executar("ROLLBACK");
    return espelho;
  }
  auto commit = banco.executar("COMMIT");
  // A COMMIT that fails, for instance because the database is busy, can leave the transaction
  // open. It is rolled back so the connection can begin another, and the commit's own error is
  // still returned.
  if (banco.em_transacao()) (void)banco.executar("ROLLBACK");
  return commit;
}

Resultado<std::vector<std::string>> pastas_com_o_registro(BancoSqlite& banco, std::string_view registro) {
  Instrucao* i = nullptr;
  QL_TENTAR(i, banco.preparar(kPastasComORegistro));
  i->ligar(1, registro);
  std::vector<std::string> pastas;
  for (;;) {
    bool linha = false;
    QL_TENTAR(linha, i->passo());
    if (!linha) break;
    if (auto pasta = i->texto(0)) pastas.push_back(std::move(*pasta));
  }
  // Running to the last row does not reset the statement; this leaves it ready for its next use.
  i->reiniciar();
  return pastas;
}

Resultado<std::vector<std::pair<std::string, std::int64_t>>> exames_por_pasta(BancoSqlite& banco) {
  Instrucao* i = nullptr;
  QL_TENTAR(i, banco.preparar(kExamesPorPasta));
  std::vector<std::pair<std::string, std::int64_t>> pastas;
  for (;;) {
    bool linha = false;
    QL_TENTAR(linha, i->passo());
    if (!linha) break;
    if (auto pasta = i->texto(0)) pastas.emplace_back(std::move(*pasta), i->inteiro(1));
  }
  i->reiniciar();
  return pastas;
}

// The connection is handed over by value, and destroying the parameter is what closes it.
void fechar_banco(BancoSqlite banco) {
  (void)banco;
}

}  // namespace quorlane
