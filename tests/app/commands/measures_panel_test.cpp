// The database panel through the real dispatcher: a real index file in the
// temporary data folder, rebuilt from real history documents.
#include <gtest/gtest.h>

#include <algorithm>

#include <tuple>

#include "app/records/measures_index.hpp"
#include "core/patients/measures_panel.hpp"
#include "core/records/measures_index.hpp"
#include "core/records/record_store.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::ler_arquivo;

// Builds a record in memory only. The time must be one ler_data_hora accepts, since its result is
// dereferenced unchecked. Left at their defaults, the metrics are empty, which still makes an exam
// to count, and the source is absent, which ends a CSV line with an empty field.
Record registro(std::string id, RecordKind tipo, const char* quando, std::vector<Metric> medidas = {},
                std::optional<std::string> origem = {}) {
  Record r;
  r.id = std::move(id);
  r.kind = tipo;
  r.measuredAt = *ler_data_hora(quando);
  r.metrics = std::move(medidas);
  r.source = std::move(origem);
  return r;
}

// Errors and plain texts come back from the dispatcher as JSON strings, so expected texts go
// through the same encoding.
std::string em_json(const std::string& texto) { return escrever_compacto(Json(texto)); }

// Every entry under a folder, as relative paths.
std::vector<std::string> nomes_sob(const fs::path& pasta) {
  std::vector<std::string> nomes;
  for (const auto& e : fs::recursive_directory_iterator(pasta)) nomes.push_back(fs::relative(e.path(), pasta).string());
  // Directory iteration has no defined order; sorting makes two listings comparable. They hold
  // names only, so a changed file content would not show.
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

// Fixture around two stores: the history documents under the patients folder and the SQLite index
// built from them. Tests write histories with guardar, which leaves the index alone, and then call
// reconstruir_banco to bring it up to date. That gap lets a test tell a rebuild that took place
// from one that was refused.
class Painel : public teste::ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    // The day also names the export file, Medidas 2025-03-20.csv.
    relogio::fixar(*ler_data_hora("2025-03-20T15:00:00"));
  }
  void TearDown() override { relogio::fixar(std::nullopt); }

  fs::path indice() const { return raiz_ / "dados" / "medidas.sqlite3"; }

  // Goes past the commands straight to the history file, so estado_do_banco keeps its old counts
  // until the next rebuild.
  void guardar(const std::string& pasta, std::vector<Record> registros) {
    History h;
    h.records = std::move(registros);
    ASSERT_TRUE(gravar_historico(pacientes_ / pasta, h));
  }
  std::string resposta(const char* comando, std::string_view args = "{}") {
    auto r = chamar(comando, args);
    EXPECT_TRUE(r.sucesso) << comando << ": " << r.json;
    return r.json;
  }
  // Counterpart of resposta for calls that must fail: returns the error, still JSON encoded.
  std::string recusa(const char* comando, std::string_view args = "{}") {
    auto r = chamar(comando, args);
    EXPECT_FALSE(r.sucesso) << comando << ": " << r.json;
    return r.json;
  }
  // The exact answer of estado_do_banco, which reconstruir_banco gives as well. A null ultimo
  // stands for an index without exams. The path is inserted unescaped, so it must hold nothing
  // JSON would escape.
  std::string estado(int pacientes, int exames, int medidas, const char* ultimo) {
    return R"({"path":")" + indice().string() + R"(","patients":)" + std::to_string(pacientes) +
           R"(,"exams":)" + std::to_string(exames) + R"(,"measures":)" + std::to_string(medidas) +
           R"(,"lastExam":)" + (ultimo ? "\"" + std::string(ultimo) + "\"" : "null") + "}";
  }
  // A second connection of its own, as another program would hold it.
  void executar_no_indice(const char* sql) {
    BancoSqlite b = *abrir_banco(indice());
    auto r = b.executar(sql);
    ASSERT_TRUE(r) << r.error();
  }

  // Three patients: two with records, one folder without a history.
  void tres_pacientes() {
    // Ana has two exams with three measures and Bruno one with one, so with Carla's bare folder
    // the state is 3 patients, 3 exams, 4 measures, and the last exam is a2.
    guardar("Ana", {registro("a1", RecordKind::tape, "2025-03-01T09:00:00",
                             {{"cintura", "Cintura", 80, "cm"}, {"quadril", "Quadril", 100, "cm"}}),
                    registro("a2", RecordKind::blood, "2025-03-10T08:30:00", {{"hb", "Hemoglobina", 13.1, "g/dL"}})});
    guardar("Bruno", {registro("b1", RecordKind::bioimpedance, "2025-02-01T10:00:00",
                               {{"peso", "Peso", 72.44, "kg"}})});
    fs::create_directories(pacientes_ / "Carla");
  }
};

TEST_F(Painel, EstadoDeUmIndiceNovo) {
  // Together with the check after the call, shows that merely asking for the state creates the
  // index file.
  ASSERT_FALSE(fs::exists(indice()));
  EXPECT_EQ(resposta("estado_do_banco"), estado(0, 0, 0, nullptr));
  EXPECT_TRUE(fs::exists(indice()));
  EXPECT_EQ(resposta("erro_do_banco"), "null");
}

// The rebuild drops rows no folder backs any more, indexes a folder without
// a history as a patient without records and clears the last mirror's error.
TEST_F(Painel, ReconstruirContaOsHistoricos) {
  tres_pacientes();
  {
    // A stale row dated 2026, later than every real exam: if it survived, both the counts and
    // lastExam would give it away. The block ends this connection before the rebuild starts.
    BancoSqlite b = *abrir_banco(indice());
    ASSERT_TRUE(espelhar_paciente(b, "Antigo", "/em/lugar/nenhum",
                                  {registro("x", RecordKind::dexa, "2026-01-01T00:00:00", {{"k", "K", 1, ""}})}));
  }
  // Planted so that the null expected below proves the rebuild cleared it, not that it was never
  // set.
  definir_erro_do_banco(*app_, "falhou antes");

  EXPECT_EQ(resposta("reconstruir_banco"), estado(3, 3, 4, "2025-03-10 08:30:00"));
  EXPECT_EQ(resposta("estado_do_banco"), estado(3, 3, 4, "2025-03-10 08:30:00"));
  EXPECT_EQ(resposta("erro_do_banco"), "null");

  BancoSqlite b = *abrir_banco(indice());
  // The LEFT JOIN keeps patients without exams, and COUNT(e.id) skips the NULL such a row carries,
  // so Carla shows as 0 where COUNT(*) would say 1.
  Instrucao* i = *b.preparar(
      "SELECT p.nome, p.pasta, COUNT(e.id) FROM pacientes p LEFT JOIN exames e ON e.paciente_id = p.id "
      "GROUP BY p.id ORDER BY p.nome");
  std::vector<std::string> linhas;
  while (*i->passo()) linhas.push_back(*i->texto(0) + "|" + *i->texto(1) + "|" + *i->texto(2));
  EXPECT_EQ(linhas, (std::vector<std::string>{"Ana|" + (pacientes_ / "Ana").string() + "|2",
                                              "Bruno|" + (pacientes_ / "Bruno").string() + "|1",
                                              "Carla|" + (pacientes_ / "Carla").string() + "|0"}));
}

// A history that cannot be read would take its patient's exams out of the
// index: nothing is rebuilt, the answer names each patient and why, and the
// last mirror's error stays.
TEST_F(Painel, ReconstruirQueDeixariaPacientesDeForaNaoRefaz) {
  tres_pacientes();
  const std::string antes = resposta("reconstruir_banco");
  // Zeca's history is readable and new. Were the rebuild to go on with whatever it can read, he
  // would appear in the counts; the unchanged state shows it did not.
  guardar("Zeca", {registro("z1", RecordKind::tape, "2025-03-15T09:00:00", {{"cintura", "Cintura", 90, "cm"}})});
  escrever_arquivo(pacientes_ / "Davi" / "historico-quorlane.json", "{ isto não é JSON");
  // Kept to put Bruno's own history back once the link is gone.
  const std::string do_bruno = ler_arquivo(pacientes_ / "Bruno" / "historico-quorlane.json");
  fs::remove(pacientes_ / "Bruno" / "historico-quorlane.json");
  // The link's target is a perfectly readable history, but it is Ana's: following it would file
  // her exams under Bruno. The link itself is the reason given for him.
  fs::create_symlink(pacientes_ / "Ana" / "historico-quorlane.json", pacientes_ / "Bruno" / "historico-quorlane.json");
  definir_erro_do_banco(*app_, "falhou antes");

  // Davi's reason is taken from the loader itself, so the test does not depend on the wording of a
  // parse error.
  const std::string davi = carregar_historico(pacientes_ / "Davi").error();
  EXPECT_EQ(recusa("reconstruir_banco"),
            em_json("o banco não foi refeito (ficou como estava): não consegui ler o histórico de 2 pacientes, e os "
                    "exames deles sairiam do banco. Bruno: " +
                    texto_de_arquivo_ligado(pacientes_ / "Bruno" / "historico-quorlane.json") + ". Davi: " + davi +
                    ". Resolva isso e refaça o banco"));
  EXPECT_EQ(resposta("estado_do_banco"), antes);
  EXPECT_EQ(resposta("erro_do_banco"), em_json("falhou antes"));
  // The singular wording, asked of the text function directly: "1 paciente" and "dele" in place of
  // "2 pacientes" and "deles".
  EXPECT_EQ(texto_de_pacientes_nao_lidos({{"Davi", "o motivo"}}),
            "o banco não foi refeito (ficou como estava): não consegui ler o histórico de 1 paciente, e os exames "
            "dele sairiam do banco. Davi: o motivo. Resolva isso e refaça o banco");

  // Each mended (Bruno's own history back in place of the link), the
  // rebuild holds everyone.
  fs::remove(pacientes_ / "Davi" / "historico-quorlane.json");
  // fs::remove deletes the link and not its target. Writing without this step would go through the
  // link and overwrite Ana's history.
  fs::remove(pacientes_ / "Bruno" / "historico-quorlane.json");
  escrever_arquivo(pacientes_ / "Bruno" / "historico-quorlane.json", do_bruno);
  // Davi's folder remains without a history and counts as a patient with no records: 5 patients, 2
  // + 1 + 1 exams and 3 + 1 + 1 measures.
  EXPECT_EQ(resposta("reconstruir_banco"), estado(5, 4, 5, "2025-03-15 09:00:00"));
}

TEST_F(Painel, ReconstruirSemPastaDePacientesEsvaziaOIndice) {
  tres_pacientes();
  resposta("reconstruir_banco");
  // Default preferences name no patients folder. That is no error for the rebuild: with no
  // patients to index it succeeds and leaves nothing behind.
  ASSERT_TRUE(gravar_preferencias(*app_, Prefs{}));
  EXPECT_EQ(resposta("reconstruir_banco"), estado(0, 0, 0, nullptr));
}

// A failure half way, after some patients were already written again, rolls
// the whole rebuild back; the text of the last failed mirror stays.
TEST_F(Painel, FalhaNoMeioDaReconstrucaoMantemOIndice) {
  tres_pacientes();
  const std::string antes = resposta("reconstruir_banco");
  guardar("Zeca", {registro("z1", RecordKind::tape, "2025-03-15T09:00:00", {{"cintura", "Cintura", 90, "cm"}})});
  // The trigger is stored in the index file, so it also fires for the dispatcher's connection.
  // RAISE(ABORT) fails the insert with the given text, which becomes the command's error.
  executar_no_indice(
      "CREATE TRIGGER recusar_zeca BEFORE INSERT ON pacientes WHEN NEW.nome = 'Zeca' "
      "BEGIN SELECT RAISE(ABORT, 'Zeca recusado'); END");
  definir_erro_do_banco(*app_, "falhou antes");

  EXPECT_EQ(recusa("reconstruir_banco"), em_json("Zeca recusado"));
  // Same counts as before Zeca was saved: the rows deleted and rewritten before the failure are
  // back as they were.
  EXPECT_EQ(resposta("estado_do_banco"), antes);
  EXPECT_EQ(resposta("erro_do_banco"), em_json("falhou antes"));
}

// Another connection holding the write lock past the 5-second wait.
TEST_F(Painel, IndiceTravadoPorOutraConexaoMantemOIndice) {
  tres_pacientes();
  const std::string antes = resposta("reconstruir_banco");
  guardar("Zeca", {registro("z1", RecordKind::tape, "2025-03-15T09:00:00", {{"cintura", "Cintura", 90, "cm"}})});
  {
    BancoSqlite outra = *abrir_banco(indice());
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the first write
    // and the rebuild would get through.
    ASSERT_TRUE(outra.executar("BEGIN IMMEDIATE"));
    EXPECT_EQ(recusa("reconstruir_banco"), em_json("database is locked"));
    // Ends the lock before the last rebuild below, which shows the earlier refusal left nothing
    // that blocks a new attempt.
    ASSERT_TRUE(outra.executar("ROLLBACK"));
  }
  EXPECT_EQ(resposta("estado_do_banco"), antes);
  EXPECT_EQ(resposta("reconstruir_banco"), estado(4, 4, 5, "2025-03-15 09:00:00"));
}

TEST_F(Painel, ExportaCadaMedida) {
  // The name holds the separator and quotes, so in the CSV the field is quoted and each inner
  // quote doubled. The values cover the number forms: 72.44 kg becomes 72,4, 1500 g stays whole,
  // the unitless 3 and 1.234 become 3 and 1,23, and -0.5 keeps its sign.
  guardar("Ana; \"Bia\" Souza",
          {registro("a1", RecordKind::bioimpedance, "2025-03-05T14:07:00",
                    {{"peso", "Peso", 72.44, "kg"},
                     {"agua", "Água", 1500, "g"},
                     {"escore", "Escore", 3, ""},
                     {"razao", "Razão", 1.234, ""},
                     {"variacao", "Variação", -0.5, "kg"}},
                    "Tanita MC-780, slot 1")});
  // b2 stands before the newer b3 here but comes after it in the export, which lists a patient's
  // exams newest first. 81 cm is written 81,0, with the same one decimal as 80.26, which becomes
  // 80,3.
  guardar("Bruno", {registro("b1", RecordKind::tape, "2025-03-05T14:07:00", {{"cintura", "Cintura", 80.26, "cm"}}),
                    registro("b2", RecordKind::tape, "2024-12-31T23:59:00", {{"cintura", "Cintura", 81, "cm"}}),
                    // A laboratory's bound keeps its mark.
                    registro("b3", RecordKind::blood, "2025-03-01T08:00:00",
                             {{"sangue_pcr", "Proteína C reativa", 0.5, "mg/L", "<"},
                              {"sangue_ferritina", "Ferritina", 2000, "ng/mL", "≥"}})});
  resposta("reconstruir_banco");
  // Rows another writer left in the documents' form are read; a time in
  // neither form is left out.
  executar_no_indice(
      "UPDATE exames SET medido_em = '2024-12-31T23:59:00' WHERE registro = 'b2';"
      "INSERT INTO exames (paciente_id, registro, tipo, medido_em) SELECT id, 'sem-data', 'DEXA', 'ontem' "
      "FROM pacientes WHERE nome = 'Bruno';"
      "INSERT INTO medidas (exame_id, chave, rotulo, valor, unidade) SELECT id, 'k', 'K', 1, '' "
      "FROM exames WHERE registro = 'sem-data';");

  const fs::path destino = raiz_ / "Exportações";
  fs::create_directories(destino);
  const fs::path arquivo = destino / "Medidas 2025-03-20.csv";
  // An export of the same day is already there and has to be replaced, not added to or refused.
  escrever_arquivo(arquivo, "anterior");
  // What an export killed part-way on an earlier day left: every patient's
  // measures, half written. It goes; names of the user's stay.
  escrever_arquivo(destino / "Medidas 2025-03-19.csv.novo", "Bruno;05/03/2025;14:07;Fita");
  // Same ending as the leftover above, but with no date in the name, so it counts as the user's
  // file and must survive.
  escrever_arquivo(destino / "Medidas de março.csv.novo", "meu");
  const std::string pedido = R"({"destino":")" + destino.string() + "\"}";
  // Ana has 5 measures and Bruno 4. The row dated "ontem" is in the index too, but is not counted
  // here.
  EXPECT_EQ(resposta("exportar_medidas", pedido), em_json("9 medidas em " + arquivo.string()));
  EXPECT_FALSE(fs::exists(destino / "Medidas 2025-03-19.csv.novo"));
  EXPECT_EQ(ler_arquivo(destino / "Medidas de março.csv.novo"), "meu");
  // Removed so that the directory count below can expect the CSV alone.
  fs::remove(destino / "Medidas de março.csv.novo");
  // The file opens with the UTF-8 byte order mark, then the header. Fields are split by semicolons
  // because the comma is the decimal mark.
  EXPECT_EQ(ler_arquivo(arquivo),
            "\xEF\xBB\xBF"
            "Paciente;Data;Hora;Exame;Medida;Valor;Unidade;Origem\n"
            "\"Ana; \"\"Bia\"\" Souza\";05/03/2025;14:07;Bioimpedância;Peso;72,4;kg;Tanita MC-780, slot 1\n"
            "\"Ana; \"\"Bia\"\" Souza\";05/03/2025;14:07;Bioimpedância;Água;1500;g;Tanita MC-780, slot 1\n"
            "\"Ana; \"\"Bia\"\" Souza\";05/03/2025;14:07;Bioimpedância;Escore;3;;Tanita MC-780, slot 1\n"
            "\"Ana; \"\"Bia\"\" Souza\";05/03/2025;14:07;Bioimpedância;Razão;1,23;;Tanita MC-780, slot 1\n"
            "\"Ana; \"\"Bia\"\" Souza\";05/03/2025;14:07;Bioimpedância;Variação;-0,5;kg;Tanita MC-780, slot 1\n"
            "Bruno;05/03/2025;14:07;Fita métrica;Cintura;80,3;cm;\n"
            "Bruno;01/03/2025;08:00;Exame de sangue;Proteína C reativa;< 0,5;mg/L;\n"
            "Bruno;01/03/2025;08:00;Exame de sangue;Ferritina;≥ 2000;ng/mL;\n"
            "Bruno;31/12/2024;23:59;Fita métrica;Cintura;81,0;cm;\n");
  // One entry means that no temporary file of this export was left beside the CSV.
  EXPECT_EQ(std::distance(fs::directory_iterator(destino), fs::directory_iterator()), 1);

  // The folder is the user's choice: never created.
  const fs::path ausente = raiz_ / "não existe";
  EXPECT_EQ(recusa("exportar_medidas", R"({"destino":")" + ausente.string() + "\"}"),
            em_json("não consegui gravar " + (ausente / "Medidas 2025-03-20.csv").string() +
                     ": arquivo ou pasta inexistente"));
  EXPECT_FALSE(fs::exists(ausente));
}

TEST_F(Painel, ExportacaoRecusadaNaoGravaArquivo) {
  const fs::path destino = raiz_ / "Exportações";
  fs::create_directories(destino);
  const std::string pedido = R"({"destino":")" + destino.string() + "\"}";
  // An index without measures is refused instead of producing a file with only a header.
  EXPECT_EQ(recusa("exportar_medidas", pedido),
            em_json("o banco está vazio: refaça a partir das pastas antes de exportar"));

  tres_pacientes();
  resposta("reconstruir_banco");
  // A REAL column takes a text that is no number as text.
  executar_no_indice("UPDATE medidas SET valor = 'muito' WHERE rotulo = 'Peso'");
  // A single unreadable value stops the whole export; the other three measures are not written on
  // their own.
  EXPECT_EQ(recusa("exportar_medidas", pedido), em_json("tipo inesperado na coluna 4 (valor): TEXT"));
  // Covers both refusals above: neither the CSV nor a partial file may appear.
  EXPECT_TRUE(fs::is_empty(destino));
}

TEST_F(Painel, ResumoDoPeriodo) {
  // a1 and a2 sit on the first and last whole second of 1 March, a3 on the first of the next day.
  // The records have no metrics, as the summary counts exams.
  guardar("Ana", {registro("a1", RecordKind::tape, "2025-03-01T00:00:00"),
                  registro("a2", RecordKind::blood, "2025-03-01T23:59:59"),
                  registro("a3", RecordKind::tape, "2025-03-02T00:00:00")});
  guardar("Bruno", {registro("b1", RecordKind::dexa, "2025-03-01T12:00:00"),
                    registro("b2", RecordKind::dexa, "2025-02-28T23:59:59")});
  resposta("reconstruir_banco");

  struct Caso {
    const char* de;
    const char* ate;
    const char* totais;
  };
  // Kinds come by falling count, then by label. 1 March alone holds a1, a2 and b1; the wide period
  // holds all five. A period that ends before it starts gives zeros, not an error.
  for (const Caso& c : std::vector<Caso>{
           // Equal counts in byte order of the label.
           {"2025-03-01", "2025-03-01",
            R"("patients":2,"exams":3,"byKind":[["DEXA",1],["Exame de sangue",1],["Fita métrica",1]])"},
           {"2025-02-01", "2025-03-31",
            R"("patients":2,"exams":5,"byKind":[["DEXA",2],["Fita métrica",2],["Exame de sangue",1]])"},
           {"2025-03-02", "2025-03-01", R"("patients":0,"exams":0,"byKind":[])"},
       }) {
    const std::string pedido = std::string(R"({"de":")") + c.de + R"(","ate":")" + c.ate + "\"}";
    EXPECT_EQ(resposta("resumo_do_periodo", pedido),
              std::string(R"({"from":")") + c.de + R"(","to":")" + c.ate + "\"," + c.totais + "}")
        << c.de;
  }
}

// Stored times keep their fraction of a second: the last half-second of the
// period's last day still belongs to it, and the next day's first instant not.
TEST_F(Painel, ResumoContaOUltimoInstanteDoDia) {
  // An upper bound of 23:59:59 would lose a1 and a2, which lie after it but still within 1 March.
  // The bound must also keep out a3, at midnight exactly.
  guardar("Ana", {registro("a1", RecordKind::tape, "2025-03-01T23:59:59.500"),
                  registro("a2", RecordKind::blood, "2025-03-01T23:59:59.999999999"),
                  registro("a3", RecordKind::tape, "2025-03-02T00:00:00.000")});
  // The same edge on the day before: this exam belongs to 28 February, and must not slip into the
  // period that starts on 1 March.
  guardar("Bruno", {registro("b1", RecordKind::dexa, "2025-02-28T23:59:59.250")});
  resposta("reconstruir_banco");
  for (
      const auto& [de, ate, totais] :
      std::vector<std::tuple<const char*, const char*, const char*>>{
          {"2025-03-01", "2025-03-01",
           R"("patients":1,"exams":2,"byKind":[["Exame de sangue",1],["Fita métrica",1]])"},
          {"2025-02-28", "2025-02-28", R"("patients":1,"exams":1,"byKind":[["DEXA",1]])"},
          {"2025-02-28", "2025-03-02",
           R"("patients":2,"exams":4,"byKind":[["Fita métrica",2],["DEXA",1],["Exame de sangue",1]])"},
      }) {
    const std::string pedido = std::string(R"({"de":")") + de + R"(","ate":")" + ate + "\"}";
    EXPECT_EQ(resposta("resumo_do_periodo", pedido),
              std::string(R"({"from":")") + de + R"(","to":")" + ate + "\"," + totais + "}")
        << de << " " << ate;
  }
}

// A relative destination would land wherever the program runs from.
TEST_F(Painel, ExportacaoRecusaDestinoRelativo) {
  tres_pacientes();
  resposta("reconstruir_banco");
  // Covers an empty text, a bare name, the current folder and a nested path; each gets the same
  // answer.
  for (const char* destino : {"", "relativa", "./", "Exportações/medidas"}) {
    EXPECT_EQ(recusa("exportar_medidas", std::string(R"({"destino":")") + destino + "\"}"),
              em_json("escolha a pasta para onde exportar"))
        << destino;
  }
  // A relative path resolves against the current directory, so that is where a stray file or
  // folder would turn up.
  EXPECT_FALSE(fs::exists(fs::current_path() / "Medidas 2025-03-20.csv"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "relativa"));
}

// Written into a patient's folder, every patient's measures would go into
// that patient's next export copy: the patients folder and everything in it
// are refused, however the path reaches them, with the text of a patient's
// export, and nothing is written there.
TEST_F(Painel, ExportacaoRecusaDestinoNaPastaDePacientes) {
  tres_pacientes();
  resposta("reconstruir_banco");
  fs::create_directories(raiz_ / "Atalhos");
  // A link outside the patients folder that leads into it. A check on the path's text alone would
  // let it through.
  fs::create_directory_symlink(pacientes_, raiz_ / "Atalhos" / "pacientes");
  const auto antes = nomes_sob(pacientes_);
  // The folder itself, a patient's folder, a subfolder that was never created, a path through
  // "..", and one through the link. The missing subfolder gets this refusal too, not the one for a
  // missing folder.
  for (const fs::path& destino : {pacientes_, pacientes_ / "Ana", pacientes_ / "Ana" / "transcricoes",
                                  pacientes_ / "Bruno" / ".." / "Ana", raiz_ / "Atalhos" / "pacientes" / "Ana"}) {
    EXPECT_EQ(recusa("exportar_medidas", R"({"destino":)" + texto_json(destino.string()) + "}"),
              em_json("escolha uma pasta fora da pasta de pacientes para a cópia"))
        << destino;
  }
  EXPECT_EQ(nomes_sob(pacientes_), antes);
  // Beside it, with a name that only begins like it, is fine.
  fs::create_directories(raiz_ / "Pacientes-copias");
  EXPECT_EQ(resposta("exportar_medidas", R"({"destino":)" + texto_json((raiz_ / "Pacientes-copias").string()) + "}"),
            em_json("4 medidas em " + (raiz_ / "Pacientes-copias" / "Medidas 2025-03-20.csv").string()));
}

TEST_F(Painel, ResumoRecusaDiaInvalidoAntesDeAbrirOIndice) {
  // A month 13, a word, a number where a text belongs, and 30 February, which has the right shape
  // but is no day of the calendar.
  for (const char* pedido : {R"({"de":"2025-13-01","ate":"2025-03-01"})", R"({"de":"ontem","ate":"2025-03-01"})",
                             R"({"de":20250301,"ate":"2025-03-01"})", R"({"de":"2025-03-01","ate":"2025-02-30"})"}) {
    const std::string r = recusa("resumo_do_periodo", pedido);
    EXPECT_TRUE(r.starts_with("\"invalid args `") && r.find("` for command `resumo_do_periodo`: ") != std::string::npos)
        << r;
  }
  EXPECT_NE(recusa("resumo_do_periodo", R"({"de":"2025-03-01"})")
                .find("command resumo_do_periodo missing required key ate"),
            std::string::npos);
  // Opening the index creates its file, as EstadoDeUmIndiceNovo shows, so its absence proves that
  // the arguments were refused first.
  EXPECT_FALSE(fs::exists(indice()));
}

}  // namespace
}  // namespace quorlane
