/*
 * Checks how a patient's name is turned into a folder under the patients folder, and how
 * measurement records are kept in the JSON history file inside that folder. The folder tests go
 * from the bare lookup, which takes a base path and a name, to the commands that answer in JSON
 * and create the folder. The history tests store through gravar_registro, which merges a record
 * into what the file already holds, then read back with carregar_historico or by patient name.
 * Many of them also compare the file's text, because a refused store has to leave the bytes as
 * they were.
 */
#include "app/records/record_store.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "app/commands/handlers.hpp"
#include "app/records/measures_index.hpp"
#include "app/records/preferences.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

using teste::escrever_arquivo;

// The single metric gives tests a known value, 80.5, to change through metrics[0]. Leaving `nota`
// out gives a record with no note, which a store treats differently from an empty one.
Record registro(std::string id, DataHora quando, std::optional<std::string> nota = std::nullopt) {
  Record r;
  r.id = std::move(id);
  r.kind = RecordKind::tape;
  r.measuredAt = quando;
  r.note = std::move(nota);
  r.metrics = {{"cintura", "Cintura", 80.5, "cm"}};
  return r;
}

// All times fall in March 2025, so the order between records depends on the day, hour and minute
// passed here.
DataHora as(unsigned dia, unsigned hora, unsigned minuto = 0) {
  return DataHora{{2025, 3, dia}, hora, minuto, 0, 0};
}

// Keeps the order of the history, so one comparison checks which records are there and also how
// they are sorted.
std::vector<std::string> ids(const History& h) {
  std::vector<std::string> v;
  for (const auto& r : h.records) v.push_back(r.id);
  return v;
}

class Armazenamento : public teste::ComPacientes {
 protected:
  // The result is dereferenced unchecked, so pass only names that yield a folder; a blank one
  // gives an error instead.
  fs::path pasta(const std::string& nome) { return *garantir_pasta_do_paciente(*app_, nome); }
};

// Needs a file system that tells letter case apart, since ANA and Ana must exist as two folders
// for the exact match to mean anything.
TEST_F(Armazenamento, ResolucaoDaPasta) {
  fs::create_directories(pacientes_ / "Maria Silva");
  fs::create_directories(pacientes_ / "ANA");
  fs::create_directories(pacientes_ / "Ana");
  fs::create_directories(pacientes_ / "Arquivados");
  escrever_arquivo(pacientes_ / "Joana", "um arquivo, não uma pasta");
  // Folders made by hand or by an earlier version: accents and spacing of
  // their own, in both Unicode forms.
  fs::create_directories(pacientes_ / "Lúcia  Ferraz");
  // The table looks this up with a composed “é” and without an accent. Both must return the path
  // with the decomposed bytes, as the folder has on disk, or the path would point to nothing.
  fs::create_directories(pacientes_ / "Jose\u0301 Prado");  // "José", decomposed
  fs::create_directories(pacientes_ / "Conceição Dias");
  fs::create_directories(pacientes_ / "conceicao dias");
  // Her spelling made by hand beside the program's own folder without accents.
  fs::create_directories(pacientes_ / "Conceição Araújo");
  // With both folders present, each full spelling finds its own. “Conceiçao Araujo”, with only one
  // of the two accents, equals neither and must end at this one.
  fs::create_directories(pacientes_ / "Conceicao Araujo");
  // A file never counts as the patient's folder, so the lookup proposes the unaccented name “Iris
  // Maia” with exists false.
  escrever_arquivo(pacientes_ / "Íris Maia", "um arquivo, não uma pasta");
  fs::create_directories(pacientes_ / ".Rui Sá");
  const std::string base = pacientes_.string();
  // `pasta` is checked both as the last part of the path and as folderName. When `existe` is false
  // it is the name a new folder would get, not one found on disk.
  const struct {
    const char* nome;
    const char* pasta;  // nullptr: no patient
    bool existe;
  } casos[] = {
      {"Maria Silva", "Maria Silva", true},
      {"  maria   SILVA ", "Maria Silva", true},  // same folder, as on Windows
      {"Ana", "Ana", true},                       // exact match first
      {"ANA", "ANA", true},
      {"aNa", "ANA", true},  // first in name order
      {"Joana", "Joana", false},
      {"Lúcia Ferraz", "Lúcia  Ferraz", true},  // one folder of the patient, however typed
      {"Lucia Ferraz", "Lúcia  Ferraz", true},
      {" lucia   FERRAZ", "Lúcia  Ferraz", true},
      {"José Prado", "Jose\u0301 Prado", true},
      {"jose prado", "Jose\u0301 Prado", true},
      // The spelling as typed first, until a merge; letter case aside, as on
      // Windows; any other spelling goes by the key.
      {"Conceição Dias", "Conceição Dias", true},
      {" conceição DIAS ", "Conceição Dias", true},
      {"Conceicao Dias", "conceicao dias", true},  // letter case alone before accents
      {"Conceição  Dias", "conceicao dias", true},
      {"Conceição Araújo", "Conceição Araújo", true},
      {"CONCEIÇÃO ARAÚJO", "Conceição Araújo", true},
      {"Conceicao Araujo", "Conceicao Araujo", true},
      {"conceicao araujo", "Conceicao Araujo", true},
      {"Conceiçao Araujo", "Conceicao Araujo", true},
      {"Íris Maia", "Iris Maia", false},           // a file is no folder
      {"Rui Sá", "Rui Sa", false},                 // nor a hidden one
      {"Paciente  Três", "Paciente Tres", false},
      {"***", nullptr, false},
      {"", nullptr, false},
      {".", nullptr, false},
      {"..", nullptr, false},
      {"...", nullptr, false},
      {".x", nullptr, false},
      {"arquivados", nullptr, false},
      {"Arquivados", nullptr, false},
      {"../../etc", nullptr, false},
      {"a/../../etc", "a .. .. etc", false},
  };
  for (const auto& c : casos) {
    auto p = resolver_pasta_em(base, c.nome);
    if (!c.pasta) {
      EXPECT_FALSE(p) << c.nome;
      continue;
    }
    ASSERT_TRUE(p) << c.nome;
    EXPECT_EQ(p->path, pacientes_ / c.pasta) << c.nome;
    // The folder must be a direct child of the patients folder. “a/../../etc” passes because its
    // slashes become spaces, giving the single name “a .. .. etc”, which cannot climb out.
    EXPECT_EQ(p->path.parent_path(), pacientes_) << c.nome;
    EXPECT_EQ(p->folderName, c.pasta) << c.nome;
    EXPECT_EQ(p->exists, c.existe) << c.nome;
  }
  EXPECT_FALSE(resolver_pasta_em(std::nullopt, "Maria Silva"));
  EXPECT_FALSE(resolver_pasta_em("Pacientes", "Maria Silva"));  // not absolute
  EXPECT_FALSE(resolver_pasta_em("", "Maria Silva"));
  auto com_barra = resolver_pasta_em(base + "/", "Maria Silva");
  ASSERT_TRUE(com_barra);
  // Compared as text because path equality treats repeated separators as one and would not notice
  // a doubled slash.
  EXPECT_EQ(com_barra->path.string(), base + "/Maria Silva");
}

TEST_F(Armazenamento, ComandosDaPasta) {
  // Takes the command as a parameter so that the lookup and the creation run with the same kind of
  // arguments. The JSON is dereferenced unchecked, so the literals must parse.
  auto chamar = [&](auto comando, const char* nome, const char* argumentos) {
    return comando(*app_, Argumentos(nome, *ler_json(argumentos, {.posicoes = false})));
  };
  auto antes =
      chamar(pasta_do_paciente, "pasta_do_paciente", R"({"nome":"  Conceição  da Silva"})");
  ASSERT_TRUE(antes);
  const std::string esperado = R"({"path":)" +
                               texto_json((pacientes_ / "Conceicao da Silva").string()) +
                               R"(,"exists":false,"folderName":"Conceicao da Silva"})";
  EXPECT_EQ(escrever_compacto(*antes), esperado);
  EXPECT_FALSE(fs::exists(pacientes_));  // looking creates nothing

  auto criada = chamar(criar_pasta_do_paciente, "criar_pasta_do_paciente",
                       R"({"nome":"  Conceição  da Silva"})");
  ASSERT_TRUE(criada);
  // Creation may change only `exists`: the five characters of “false” become “true”, and path and
  // folderName must stay as the lookup announced them.
  EXPECT_EQ(escrever_compacto(*criada),
            std::string(esperado).replace(esperado.find("false"), 5, "true"));
  EXPECT_TRUE(fs::is_directory(pacientes_ / "Conceicao da Silva"));
  // Creating a folder that is already there succeeds, so the command can be repeated.
  EXPECT_TRUE(chamar(criar_pasta_do_paciente, "criar_pasta_do_paciente",
                     R"({"nome":"Conceicao da Silva"})"));

  auto sem_nome = chamar(criar_pasta_do_paciente, "criar_pasta_do_paciente", R"({"nome":"???"})");
  ASSERT_FALSE(sem_nome);
  EXPECT_EQ(sem_nome.error(), "informe a pasta de pacientes e o nome");
  // For a name with nothing usable in it the lookup succeeds with null, while the creation above
  // fails with a message.
  EXPECT_TRUE(chamar(pasta_do_paciente, "pasta_do_paciente", R"({"nome":"???"})")->nulo());

  escrever_arquivo(pacientes_ / "Joana", "x");
  auto arquivo = chamar(criar_pasta_do_paciente, "criar_pasta_do_paciente", R"({"nome":"Joana"})");
  ASSERT_FALSE(arquivo);
  EXPECT_EQ(arquivo.error(),
            "não consegui criar " + (pacientes_ / "Joana").string() + ": não é uma pasta");

  auto sem = garantir_pasta_do_paciente(*app_, "   ");
  ASSERT_FALSE(sem);
  EXPECT_EQ(sem.error(), "informe a pasta de pacientes em Configurações e o nome do paciente");
}

TEST_F(Armazenamento, SemPastaDePacientes) {
  // Default preferences carry no patients folder, which is the state the rest of this test depends
  // on.
  ASSERT_TRUE(gravar_preferencias(*app_, Prefs{}));
  // The outer result holds a value and the inner one is empty: having no folder configured is an
  // answer, not an error.
  EXPECT_FALSE(*resolver_pasta_do_paciente(*app_, "Maria"));
  auto h = carregar_historico_do_paciente(*app_, "Maria");
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->records.empty());
  // Reading without a folder gives an empty history already at version 1, so callers need no
  // special case; only creating a folder fails.
  EXPECT_EQ(h->version, 1u);
  auto r = criar_pasta_do_paciente(
      *app_, Argumentos("criar_pasta_do_paciente", *ler_json(R"({"nome":"Maria"})")));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "informe a pasta de pacientes e o nome");
}

TEST_F(Armazenamento, GuardarRegistros) {
  const fs::path p = pasta("Maria Silva");
  const fs::path arquivo = p / "historico-quorlane.json";

  // First store: the file comes into being with version 1.
  auto h = gravar_registro(*app_, "Maria Silva", p, registro("fita-1", as(10, 9), "nota antiga"));
  ASSERT_TRUE(h) << h.error();
  EXPECT_EQ(ids(*h), std::vector<std::string>{"fita-1"});
  EXPECT_NE(teste::ler_arquivo(arquivo).find("\"version\": 1"), std::string::npos);

  // Same id without a note: the stored note stays, the rest is replaced.
  Record novo = registro("fita-1", as(10, 9));
  // The new value shows that the metrics come from the incoming record even though its missing
  // note is filled from the stored one.
  novo.metrics[0].value = 81.0;
  h = gravar_registro(*app_, "Maria Silva", p, novo);
  ASSERT_TRUE(h);
  ASSERT_EQ(h->records.size(), 1u);
  EXPECT_EQ(h->records[0].note, "nota antiga");
  EXPECT_EQ(h->records[0].metrics[0].value, 81.0);

  // An empty note counts as a note.
  h = gravar_registro(*app_, "Maria Silva", p, registro("fita-1", as(10, 9), ""));
  EXPECT_EQ(h->records[0].note, "");
  h = gravar_registro(*app_, "Maria Silva", p, registro("fita-1", as(10, 9)));
  // The empty note stored just before survives a store without a note, so “no note given” keeps
  // whatever is there, even an empty text.
  EXPECT_EQ(h->records[0].note, "");

  // Newest first; an older record goes last; equal times keep their order
  // (appended after the stored ones; a replacement keeps its place).
  ASSERT_TRUE(gravar_registro(*app_, "Maria Silva", p, registro("fita-2", as(12, 9))));
  ASSERT_TRUE(gravar_registro(*app_, "Maria Silva", p, registro("fita-0", as(1, 9))));
  ASSERT_TRUE(gravar_registro(*app_, "Maria Silva", p, registro("a-mesma-hora", as(10, 9))));
  h = gravar_registro(*app_, "Maria Silva", p, registro("fita-1", as(10, 9), "troca"));
  ASSERT_TRUE(h);
  // By day these are 12, 10, 10 and 1. The last store replaced fita-1; had it been removed and
  // appended again, a-mesma-hora would come before it.
  const std::vector<std::string> ordem{"fita-2", "fita-1", "a-mesma-hora", "fita-0"};
  EXPECT_EQ(ids(*h), ordem);
  EXPECT_EQ(ids(*carregar_historico(p)), ordem);
  EXPECT_EQ(ids(*carregar_historico_do_paciente(*app_, "MARIA SILVA")), ordem);
  EXPECT_FALSE(fs::exists(p / "historico-quorlane.json.novo"));
}

TEST_F(Armazenamento, SobraDeNovoNaoCorrompe) {
  const fs::path p = pasta("Ana");
  ASSERT_TRUE(gravar_registro(*app_, "Ana", p, registro("fita-1", as(10, 9))));
  // A crash after writing the temporary file, before the rename.
  escrever_arquivo(p / "historico-quorlane.json.novo", "{\"version\": 1, \"recor");
  // Reading goes to the real file only, so the cut-off JSON beside it does not matter.
  auto lido = carregar_historico(p);
  ASSERT_TRUE(lido);
  EXPECT_EQ(ids(*lido), std::vector<std::string>{"fita-1"});
  // The next store must get past the leftover, keep fita-1 from the real file and leave no
  // temporary file behind.
  auto h = gravar_registro(*app_, "Ana", p, registro("fita-2", as(11, 9)));
  ASSERT_TRUE(h);
  EXPECT_EQ(ids(*carregar_historico(p)), (std::vector<std::string>{"fita-2", "fita-1"}));
  EXPECT_FALSE(fs::exists(p / "historico-quorlane.json.novo"));
}

// A history that cannot be read is never overwritten by a store.
TEST_F(Armazenamento, HistoricoIlegivelNaoESobrescrito) {
  const fs::path p = pasta("Ana");
  const fs::path arquivo = p / "historico-quorlane.json";
  // Columns count from 1. In the second case the object ends at column 26, a space follows and the
  // stray x is at 28; in the last, the repeated key's closing quote is at 35. A byte order mark is
  // not skipped, so it fails at column 1.
  const struct {
    const char* texto;
    const char* causa;
  } casos[] = {
      {"\xEF\xBB\xBF{\"version\":1,\"records\":[]}", "expected value at line 1 column 1"},
      {"{\"version\":1,\"records\":[]} x", "trailing characters at line 1 column 28"},
      {"{\"version\":1}", "missing field `records` at line 1 column 13"},
      {"{\"version\":1,\"records\":[],\"records\":[]}",
       "duplicate field `records` at line 1 column 35"},
  };
  for (const auto& c : casos) {
    escrever_arquivo(arquivo, c.texto);
    auto h = gravar_registro(*app_, "Ana", p, registro("fita-1", as(10, 9)));
    ASSERT_FALSE(h) << c.texto;
    EXPECT_EQ(h.error(), arquivo.string() + " está ilegível: " + c.causa);
    EXPECT_EQ(teste::ler_arquivo(arquivo), c.texto);
    // Loading by patient name must report the same error, not pass the unreadable file off as an
    // empty history.
    EXPECT_EQ(carregar_historico_do_paciente(*app_, "Ana").error(), h.error());
  }
  fs::remove(arquivo);
  // A folder in the file's place fails at reading, before any parsing, so the message differs from
  // the one for illegible text.
  fs::create_directory(arquivo);
  auto h = carregar_historico(p);
  ASSERT_FALSE(h);
  EXPECT_EQ(h.error(), "não consegui ler " + arquivo.string() + ": é uma pasta");
}

TEST_F(Armazenamento, ContornoNaoVaiParaOArquivo) {
  const fs::path p = pasta("Ana");
  ASSERT_TRUE(gravar_registro(*app_, "Ana", p, registro("fita-1", as(10, 9))));
  History h = *carregar_historico(p);
  Record contorno = registro("contorno-1", as(11, 9));
  // Records of this kind can sit in a history in memory, but writing leaves them out; the tape
  // record beside it must still reach the file.
  contorno.kind = RecordKind::contorno;
  h.records.insert(h.records.begin(), contorno);
  ASSERT_TRUE(gravar_historico(p, h));
  EXPECT_EQ(h.records.size(), 2u);  // the caller's history is not changed
  EXPECT_EQ(ids(*carregar_historico(p)), std::vector<std::string>{"fita-1"});
}

TEST_F(Armazenamento, NumeroNaoFinitoRecusado) {
  const fs::path p = pasta("Ana");
  ASSERT_TRUE(gravar_registro(*app_, "Ana", p, registro("fita-1", as(10, 9))));
  const std::string antes = teste::ler_arquivo(p / "historico-quorlane.json");
  Record r = registro("fita-2", as(11, 9));
  // JSON has no way to write NaN, so the store must refuse the record before touching the file.
  // The message names the metric by its label, “Cintura”, not by its key.
  r.metrics[0].value = std::nan("");
  auto h = gravar_registro(*app_, "Ana", p, r);
  ASSERT_FALSE(h);
  EXPECT_EQ(h.error(),
            "não consegui guardar o registro: o valor de Cintura não é um número válido");
  EXPECT_EQ(teste::ler_arquivo(p / "historico-quorlane.json"), antes);
}

TEST_F(Armazenamento, ClonarERespostas) {
  Record r = registro("fita-1", as(10, 9), "n");
  r.details = {{"Obs", "x"}};
  Record c = clonar_registro(r);
  // The original is changed after the copy, so a clone that shared its metrics or note would show
  // 1 or no note.
  r.metrics[0].value = 1;
  r.note.reset();
  EXPECT_EQ(c.metrics[0].value, 80.5);
  EXPECT_EQ(c.note, "n");
  EXPECT_EQ(
      escrever_compacto(*responder_historico(History{})),
      R"({"version":1,"reference":null,"followUpMonths":null,"plans":{},"contact":null,"records":[]})");
  // A failed load passes through with its message unchanged, with no prefix added.
  EXPECT_EQ(responder_historico(falha("x está ilegível: y")).error(), "x está ilegível: y");
}

}  // namespace
}  // namespace quorlane
