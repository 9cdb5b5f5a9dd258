// The patient list, today's patient, the call list and the contact, through
// the real dispatcher on a temporary patients folder.
#include <gtest/gtest.h>

#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/records/history.hpp"
#include "core/records/measures_index.hpp"
#include "core/records/record_store.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::ler_arquivo;

// One tape exam with a single measure. The id is made from the time, so two records of one patient
// differ as long as their times do.
Record registro(const char* quando) {
  Record r;
  r.id = std::string("fita-") + quando;
  r.kind = RecordKind::tape;
  r.measuredAt = *ler_data_hora(quando);
  r.metrics = {{"cintura", "Cintura", 80.5, "cm"}};
  return r;
}

// Fixture with the clock at 20 March 2025, 15:00, from which due days, lateness and today's
// patient are worked out. Histories are written directly with guardar, and the commands then read
// them from the folder.
class Pacientes : public teste::ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(*ler_data_hora("2025-03-20T15:00:00"));
  }
  void TearDown() override { relogio::fixar(std::nullopt); }

  // Writes a whole new history, one record per time in the order given; nothing of an earlier one
  // for that folder is merged in.
  void guardar(const char* pasta, std::vector<const char*> quandos, std::optional<Contact> contato = {}) {
    History h;
    for (const char* q : quandos) h.records.push_back(registro(q));
    h.contact = std::move(contato);
    ASSERT_TRUE(gravar_historico(pacientes_ / pasta, h));
  }
  std::string resposta(const char* comando, std::string_view args = "{}") {
    auto r = chamar(comando, args);
    EXPECT_TRUE(r.sucesso) << comando << ": " << r.json;
    return r.json;
  }
  // Expected list row for a patient with one record, or with none when dia_e_hora is null. It
  // cannot describe two records, a contact or a problem, since those parts are fixed.
  std::string fila(const std::string& nome, const char* dia_e_hora, const char* followUp) {
    // lastVisit is the first 10 characters of the time, so "2024-09-10T09:30:00" gives
    // "2024-09-10".
    return R"({"name":")" + nome + R"(","path":")" + (pacientes_ / nome).string() + R"(","lastVisit":)" +
           (dia_e_hora ? "\"" + std::string(dia_e_hora, 10) + "\"" : "null") + R"(,"lastSaved":)" +
           (dia_e_hora ? "\"" + std::string(dia_e_hora) + "\"" : "null") + R"(,"records":)" +
           (dia_e_hora ? "1" : "0") + R"(,"followUp":)" + followUp + R"(,"contact":null,"problem":null})";
  }
};

TEST_F(Pacientes, ListaDaPastaDePacientes) {
  // None of these first four entries may be listed: a plain file, a folder whose name starts with
  // a dot, and Arquivados in either case.
  escrever_arquivo(pacientes_ / "lembrete.txt", "x");
  fs::create_directories(pacientes_ / ".x");
  fs::create_directories(pacientes_ / "Arquivados");
  fs::create_directories(pacientes_ / "arquivados");
  fs::create_directories(pacientes_ / "ana");
  // Six months after 10 September 2024 is 10 March 2025, 10 days before the fixed today, hence -10
  // and overdue. In byte order "Maria" would precede "ana"; the list puts ana first, so letter
  // case does not count.
  guardar("Maria", {"2024-09-10T09:30:00"});
  EXPECT_EQ(resposta("listar_pacientes"),
            "[" +
                fila("ana", nullptr,
                     R"({"intervalMonths":6,"lastVisit":null,"dueOn":null,"daysToDue":null,"status":"noVisits"})") +
                "," +
                fila("Maria", "2024-09-10T09:30:00",
                     R"({"intervalMonths":6,"lastVisit":"2024-09-10","dueOn":"2025-03-10","daysToDue":-10,"status":"overdue"})") +
                "]");
  // The preferences' interval applies to patients without their own.
  ASSERT_TRUE(alterar_preferencias(*app_, [](Prefs& p) { p.followUpMonths = 12; }));
  // With 12 months the same visit falls due on 10 September 2025, 174 days ahead.
  EXPECT_NE(resposta("listar_pacientes").find(R"("dueOn":"2025-09-10","daysToDue":174,"status":"upToDate")"),
            std::string::npos);
}

TEST_F(Pacientes, SemPastaDePacientes) {
  // Having no folder configured is a normal state: each command succeeds with its empty answer.
  ASSERT_TRUE(alterar_preferencias(*app_, [](Prefs& p) { p.patientsFolder.reset(); }));
  EXPECT_EQ(resposta("listar_pacientes"), "[]");
  EXPECT_EQ(resposta("paciente_de_hoje"), "null");
  EXPECT_EQ(resposta("quem_chamar"), R"({"rows":[],"overdue":0,"dueSoon":0})");
}

TEST_F(Pacientes, PacienteDeHoje) {
  guardar("Às nove", {"2025-03-20T09:00:00"});
  guardar("Ontem", {"2025-03-19T23:59:00"});
  EXPECT_EQ(resposta("paciente_de_hoje"), R"("Às nove")");
  // The latest record of the day wins, 10:30 over 09:00. The older record listed after it in the
  // same history must not hide today's.
  guardar("Às dez e meia", {"2025-03-20T10:30:00", "2025-03-01T10:00:00"});
  EXPECT_EQ(resposta("paciente_de_hoje"), R"("Às dez e meia")");
  // The stored records stay the same; moving the clock to the next morning is enough to leave
  // nobody for today.
  relogio::fixar(*ler_data_hora("2025-03-21T08:00:00"));
  EXPECT_EQ(resposta("paciente_de_hoje"), "null");
}

TEST_F(Pacientes, QuemChamar) {
  // Both this visit and Alice's fall due on 17 March. Alice comes first in the answer though saved
  // second, so ties go by name. A number with an area code gets +55 in its tel link, while
  // Alice's, without one, keeps just its digits.
  guardar("Bruno", {"2024-09-17T10:00:00"}, Contact{"(11) 3456-7890", std::nullopt});  // 3 days late
  guardar("Alice", {"2024-09-17T10:00:00"}, Contact{"98765-4321", "  manhã "});
  guardar("Carla", {"2024-09-25T10:00:00"});  // due in 5 days
  // Neither Davi, who is up to date, nor Eva, who has no visit to count from, appears in the rows
  // or the totals.
  guardar("Davi", {"2025-03-01T10:00:00"});   // up to date
  fs::create_directories(pacientes_ / "Eva");  // no records
  EXPECT_EQ(resposta("quem_chamar"),
            R"({"rows":[)"
            R"({"name":"Alice","lastVisit":"2024-09-17","dueOn":"2025-03-17","daysToDue":-3,"status":"overdue",)"
            R"("note":"atrasado há 3 dias","phone":"98765-4321","whatsapp":null,"tel":"tel:987654321","contactNote":"manhã"},)"
            R"({"name":"Bruno","lastVisit":"2024-09-17","dueOn":"2025-03-17","daysToDue":-3,"status":"overdue",)"
            R"("note":"atrasado há 3 dias","phone":"(11) 3456-7890","whatsapp":null,"tel":"tel:+551134567890","contactNote":null},)"
            R"({"name":"Carla","lastVisit":"2024-09-25","dueOn":"2025-03-25","daysToDue":5,"status":"dueSoon",)"
            R"("note":"vence em 5 dias","phone":null,"whatsapp":null,"tel":null,"contactNote":null}],)"
            R"("overdue":2,"dueSoon":1})");
}

TEST_F(Pacientes, DefinirContato) {
  // A name without a folder: the folder and a history holding only the contact.
  EXPECT_EQ(resposta("definir_contato", R"({"nome":" Conceição ","contato":{"phone":"  (11) 98765-4321 ","note":"","outra":1}})"),
            R"({"version":1,"reference":null,"followUpMonths":null,"plans":{},)"
            R"("contact":{"phone":"(11) 98765-4321","note":null},"records":[]})");
  EXPECT_EQ(carregar_historico(pacientes_ / "Conceicao")->contact->phone, "(11) 98765-4321");
  // The patient is mirrored into the index under the folder's name.
  {
    // No rebuild was asked for, so this row can only come from the command itself.
    BancoSqlite banco = *abrir_banco(raiz_ / "dados" / "medidas.sqlite3");
    Instrucao* nomes = *banco.preparar("SELECT nome FROM pacientes");
    ASSERT_TRUE(*nomes->passo());
    EXPECT_EQ(nomes->texto(0), "Conceicao");
  }
  EXPECT_NE(resposta("listar_pacientes").find(R"("contact":{"phone":"(11) 98765-4321","note":null})"),
            std::string::npos);

  // Records and interval stay; blank texts remove the contact.
  guardar("Maria", {"2025-03-01T10:00:00"}, Contact{"1", "x"});
  // "maria" must reach the existing folder Maria, where the record is, and not start a second
  // patient. The answer is the whole stored history, the same that ler_historico gives.
  const std::string escrito = resposta("definir_contato", R"({"nome":"maria","contato":{"phone":"   ","note":null}})");
  EXPECT_EQ(escrito, resposta("ler_historico", R"({"nome":"Maria"})"));
  const History h = *carregar_historico(pacientes_ / "Maria");
  EXPECT_FALSE(h.contact);
  EXPECT_EQ(h.records.size(), 1u);
  // An empty contact object counts as blank, unlike a missing contato key, which is refused.
  EXPECT_NE(resposta("definir_contato", R"({"nome":"Maria","contato":{}})").find(R"("contact":null)"),
            std::string::npos);
}

TEST_F(Pacientes, DefinirContatoRecusas) {
  struct Caso {
    const char* args;
    const char* texto;
  };
  const Caso casos[] = {
      {R"({"nome":"???","contato":{}})", "informe a pasta de pacientes em Configurações e o nome do paciente"},
      {R"({"nome":"Ana"})", "invalid args `contato` for command `definir_contato`: command definir_contato missing required key contato"},
      {R"({"nome":"Ana","contato":{"phone":5}})", nullptr},  // the reader's own text
  };
  for (const auto& c : casos) {
    auto r = chamar("definir_contato", c.args);
    EXPECT_FALSE(r.sucesso) << c.args;
    // A null texto means that only the failure is checked, not its wording.
    if (c.texto) {
      EXPECT_EQ(r.json, texto_json(c.texto)) << c.args;
    }
  }
  EXPECT_FALSE(fs::exists(pacientes_ / "Ana" / "historico-quorlane.json"));

  // An unreadable history is never overwritten.
  escrever_arquivo(pacientes_ / "Bia" / "historico-quorlane.json", "{ quebrado");
  auto r = chamar("definir_contato", R"({"nome":"Bia","contato":{"phone":"11 3456-7890"}})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_NE(r.json.find("está ilegível"), std::string::npos) << r.json;
  // The damaged file has to stay byte for byte, as it may be the only copy of the patient's
  // records.
  EXPECT_EQ(ler_arquivo(pacientes_ / "Bia" / "historico-quorlane.json"), "{ quebrado");
}

// The index mirror never fails the command; its text waits in erro_do_banco.
TEST_F(Pacientes, DefinirContatoComIndiceInutilizavel) {
  // A directory where the database file belongs makes opening the index fail without touching the
  // patients folder.
  fs::create_directories(raiz_ / "dados" / "medidas.sqlite3");
  auto r = chamar("definir_contato", R"({"nome":"Ana","contato":{"phone":"11 3456-7890"}})");
  ASSERT_TRUE(r.sucesso) << r.json;
  // The history is the record that counts: the contact is stored there even though the mirror
  // failed.
  EXPECT_EQ(carregar_historico(pacientes_ / "Ana")->contact->phone, "11 3456-7890");
  EXPECT_TRUE(resposta("erro_do_banco").starts_with("\"não consegui abrir ")) << resposta("erro_do_banco");
}

}  // namespace
}  // namespace quorlane
