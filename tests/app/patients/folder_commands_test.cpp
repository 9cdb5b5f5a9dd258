// The patient-folder commands through the real dispatcher: opening folders,
// cloud placeholders and photos, on a temporary patients folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

#include "app/patients/cloud_hydration.hpp"
#include "core/common/date_time.hpp"
#include "platform/opener/opener_recording.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane::teste {
namespace {

namespace fs = std::filesystem;

// An answer as one text, so that a test compares both halves at once.
std::string aceita(const std::string& json) {
  return json;
}
// A refusal arrives as the JSON string of its text. Quoting the text here and adding the prefix
// that the fixture's chamar adds makes the two comparable, and no accepted JSON can be mistaken
// for a refusal.
std::string recusa(const std::string& texto) {
  return "recusada " + texto_json(texto);
}

class ComandosDaPasta : public ComPacientes {
 protected:
  // The base builds the folders and a first app_, which is then replaced. The new Aplicativo is
  // constructed before the assignment destroys the old one, so for a moment both exist over the
  // same data folder.
  void SetUp() override {
    ComPacientes::SetUp();
    // The same data folder, so the same preferences; an opener that records.
    abridor_ = std::make_shared<AbridorQueRegistra>();
    OpcoesDoAplicativo o{raiz_ / "dados", {}, 1};
    // Shared with the application, so the test can read the openings and switch failures on after
    // the options have been moved away.
    o.abridor = abridor_;
    app_ = std::make_unique<Aplicativo>(std::move(o));
  }
  // Hides the base's method and folds success and answer into one string. The qualified call
  // inside is needed: an unqualified one would call this method again without end.
  std::string chamar(std::string nome, std::string_view argumentos) {
    const Resposta r = ComPacientes::chamar(std::move(nome), argumentos);
    return r.sucesso ? r.json : "recusada " + r.json;
  }
  std::vector<fs::path> abertas() const { return abridor_->abertas(); }
  std::string caminho_json(const fs::path& p) const { return texto_json(p.string()); }

  std::shared_ptr<AbridorQueRegistra> abridor_;
};

// --- abrir_pasta -------------------------------------------------------------------------

TEST_F(ComandosDaPasta, AbrirPastaSemNomeAbreAPastaDePacientesSemCriarNada) {
  // Empty, ASCII blanks and a no-break space: all three count as no name, which means the patients
  // folder itself, not a refusal.
  for (const char* nome : {"", "  \t ", "\u00A0"}) {
    const std::string args = "{\"nome\":" + texto_json(nome) + "}";
    EXPECT_EQ(chamar("abrir_pasta", args), aceita("null")) << args;
  }
  // One opening per blank name. The opener is handed the path although the folder does not exist,
  // and the command does not make it.
  EXPECT_EQ(abertas(), (std::vector<fs::path>(3, pacientes_)));
  EXPECT_FALSE(fs::exists(pacientes_));
}

TEST_F(ComandosDaPasta, AbrirPastaDoPacienteCriaAPastaAntes) {
  // The folder name is the cleaned one: outer blanks dropped, inner runs reduced to one space and
  // the accent removed, so "  Paciente   Três " becomes "Paciente Tres".
  EXPECT_EQ(chamar("abrir_pasta", R"({"nome":"  Paciente   Três "})"), aceita("null"));
  EXPECT_EQ(abertas(), std::vector<fs::path>{pacientes_ / "Paciente Tres"});
  EXPECT_TRUE(fs::is_directory(pacientes_ / "Paciente Tres"));
}

TEST_F(ComandosDaPasta, AbrirPastaRecusas) {
  // Not the same as a blank name: something was typed but no folder name can be made of it, so the
  // command refuses instead of falling back to the patients folder.
  EXPECT_EQ(chamar("abrir_pasta", R"({"nome":"???"})"),
            recusa("informe a pasta de pacientes em Configurações e o nome do paciente"));
  // Stays on for the rest of the test. The refusals after the next two come before the opener
  // matters, since their texts name the missing key or the unchosen folder.
  abridor_->definir_falha(true);
  EXPECT_EQ(chamar("abrir_pasta", R"({"nome":"Ana"})"),
            recusa("não consegui abrir a pasta do paciente"));
  EXPECT_EQ(chamar("abrir_pasta", R"({"nome":""})"),
            recusa("não consegui abrir a pasta de pacientes"));
  EXPECT_EQ(chamar("abrir_pasta", "{}"), recusa("invalid args `nome` for command `abrir_pasta`: "
                                                "command abrir_pasta missing required key nome"));
  // A patients folder that is no absolute path counts as none.
  for (const char* pasta : {"", "Pacientes"}) {
    Prefs p;
    // The empty case leaves the field unset, as in fresh preferences; the other stores a relative
    // path. Both must give the same refusal.
    if (*pasta) p.patientsFolder = pasta;
    ASSERT_TRUE(gravar_preferencias(*app_, p));
    EXPECT_EQ(chamar("abrir_pasta", R"({"nome":" "})"),
              recusa("escolha a pasta de pacientes em Configurações"));
  }
  // Holds for the failed openings too: the recorder lists none of them.
  EXPECT_TRUE(abertas().empty());
}

// --- Cloud placeholders -------------------------------------------------------------------

bool termina(const fs::path& pasta) {
  // Waits at most about 30 seconds (3000 turns of 10 ms), so a stuck worker fails the test instead
  // of hanging it. The state is asked once more after the loop, because the loop also ends when
  // the turns run out.
  for (int i = 0; i < 3000 && hidratacao_em_andamento(pasta); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !hidratacao_em_andamento(pasta);
}

TEST_F(ComandosDaPasta, EstadoDaNuvemEHidratar) {
  const fs::path ana = pacientes_ / "Ana";
  escrever_arquivo(ana / "a.jpg", "A");
  // Placeholder form: a leading dot and the .icloud ending around the real name, so it is reported
  // as b.jpg. With a.jpg that makes total 2, pending 1; the .DS_Store, the pipe and the two
  // subfolders add nothing.
  escrever_arquivo(ana / ".b.jpg.icloud", "");
  escrever_arquivo(ana / ".DS_Store", "");
  // A pipe with no writer blocks whoever opens it for reading, so a command that opened each entry
  // would hang here.
  ASSERT_EQ(::mkfifo((ana / "fila").c_str(), 0600), 0);
  fs::create_directories(ana / "transcricoes");
  fs::create_directories(ana / "contorno");
  const auto esperado = aceita(R"({"total":2,"pending":1,"names":["b.jpg"]})");

  EXPECT_EQ(chamar("estado_da_nuvem", R"({"nome":"ana"})"), esperado);
  // Asking for the state, here with the name in another case, starts no worker; only the next
  // command does.
  EXPECT_FALSE(hidratacao_em_andamento(ana));
  EXPECT_EQ(chamar("hidratar_paciente", R"({"nome":"Ana"})"), esperado);
  EXPECT_TRUE(termina(ana)) << "the worker never ended";
  // Nothing was written: the placeholder is still pending.
  EXPECT_EQ(chamar("estado_da_nuvem", R"({"nome":"Ana"})"), esperado);
}

TEST_F(ComandosDaPasta, SemPastaOuSemMarcadorNenhumTrabalhador) {
  const auto vazio = aceita(R"({"total":0,"pending":0,"names":[]})");
  EXPECT_EQ(chamar("hidratar_paciente", R"({"nome":"Ninguém"})"), vazio);
  EXPECT_EQ(chamar("estado_da_nuvem", R"({"nome":"   "})"), vazio);
  EXPECT_FALSE(fs::exists(pacientes_ / "Ninguem"));
  // A photo of zero bytes still counts as present: being empty does not make a file a placeholder.
  escrever_arquivo(pacientes_ / "Bia" / "b.jpg", "");
  EXPECT_EQ(chamar("hidratar_paciente", R"({"nome":"Bia"})"),
            aceita(R"({"total":1,"pending":0,"names":[]})"));
  EXPECT_FALSE(hidratacao_em_andamento(pacientes_ / "Bia"));
  // With no patients folder in the preferences the answer is empty, although Bia's folder is still
  // on the disk.
  ASSERT_TRUE(gravar_preferencias(*app_, Prefs{}));
  EXPECT_EQ(chamar("estado_da_nuvem", R"({"nome":"Bia"})"), vazio);
}

TEST(Hidratacao, UmTrabalhadorPorPastaDeCadaVez) {
  PastaTemporaria tmp;
  fs::create_directories(tmp.caminho() / "Ana");
  std::promise<void> solta;
  std::shared_future<void> soltar = solta.get_future().share();
  std::atomic<int> corridas = 0;
  // The body blocks until the promise is fulfilled, which keeps the first worker running during
  // the checks below. It holds corridas by reference, so the workers have to end before the test
  // returns.
  auto corpo = [&corridas, soltar](const fs::path&) {
    ++corridas;
    soltar.wait();
  };
  ASSERT_TRUE(iniciar_hidratacao(tmp.caminho() / "Ana", corpo));
  // The same folder by another path is the same folder.
  EXPECT_FALSE(iniciar_hidratacao(tmp.caminho() / "Ana" / ".." / "Ana", corpo));
  EXPECT_TRUE(hidratacao_em_andamento(tmp.caminho() / "Ana"));
  EXPECT_FALSE(iniciar_hidratacao(tmp.caminho() / "nada", corpo));
  solta.set_value();
  ASSERT_TRUE(termina(tmp.caminho() / "Ana"));
  // The folder can be started again once its worker has ended. The shared future stays ready, so
  // this second body does not block.
  EXPECT_TRUE(iniciar_hidratacao(tmp.caminho() / "Ana", corpo));
  ASSERT_TRUE(termina(tmp.caminho() / "Ana"));
  // Two accepted starts, two runs: the refused ones never ran the body.
  EXPECT_EQ(corridas.load(), 2);
}

// --- Photos -------------------------------------------------------------------------------

void definir_instante(const fs::path& p, std::int64_t segundos) {
  // Access time first, then modification time. It has to be set after the file is written, as
  // writing stamps the current time.
  const timespec t[2] = {{static_cast<time_t>(segundos), 0}, {static_cast<time_t>(segundos), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), t, 0), 0) << p;
}

std::int64_t utc(int a, unsigned m, unsigned d, unsigned h, unsigned mi) {
  return segundos_desde_epoca(DataHora{{a, m, d}, h, mi, 0, 0});
}

TEST_F(ComandosDaPasta, FotosESessoes) {
  const fs::path ana = pacientes_ / "Ana";
  const struct {
    const char* nome;
    std::int64_t instante;
  } arquivos[] = {
      {"2024-01-15 frente.jpg", utc(2024, 1, 20, 10, 0)},
      {"15.01.2024_costas.JPG", utc(2024, 1, 20, 9, 0)},
      // 01:30 UTC is 22:30 of the day before in Brazil; the UTC day counts.
      {"IMG_20240115.jpg", utc(2024, 3, 10, 1, 30)},
      {"velha.png", -86400},
      {"nota.pdf", utc(2024, 5, 1, 0, 0)},
  };
  for (const auto& a : arquivos) {
    escrever_arquivo(ana / a.nome, "xy");
    definir_instante(ana / a.nome, a.instante);
  }
  // Same name as a photo above it, so it would appear twice if subfolders were searched.
  escrever_arquivo(ana / "contorno" / "2024-01-15 frente.jpg", "");
  const std::string p = ana.string();
  ::setenv("TZ", "America/Sao_Paulo", 1);
  ::tzset();

  // Newest modification first. The PDF is left out, and velha.png, dated a day before 1970, comes
  // last with a null time.
  EXPECT_EQ(chamar("listar_fotos", R"({"nome":"Ana"})"),
            aceita("[{\"path\":\"" + p +
                   "/IMG_20240115.jpg\",\"name\":\"IMG_20240115.jpg\","
                   "\"modified\":\"2024-03-10T01:30:00+00:00\",\"sizeBytes\":2},"
                   "{\"path\":\"" +
                   p +
                   "/2024-01-15 frente.jpg\",\"name\":\"2024-01-15 frente.jpg\","
                   "\"modified\":\"2024-01-20T10:00:00+00:00\",\"sizeBytes\":2},"
                   "{\"path\":\"" +
                   p +
                   "/15.01.2024_costas.JPG\",\"name\":\"15.01.2024_costas.JPG\","
                   "\"modified\":\"2024-01-20T09:00:00+00:00\",\"sizeBytes\":2},"
                   "{\"path\":\"" +
                   p + "/velha.png\",\"name\":\"velha.png\",\"modified\":null,\"sizeBytes\":2}]"));
  // A date written with separators in the name wins over the file's time: both January photos were
  // modified on the 20th but belong to the 15th. IMG_20240115.jpg goes by its modification day, 10
  // March, and velha.png, with neither, is in no session.
  EXPECT_EQ(
      chamar("sessoes_de_fotos", R"({"nome":"ana"})"),
      aceita("[{\"date\":\"2024-03-10\",\"photos\":[{\"path\":\"" + p +
             "/IMG_20240115.jpg\",\"name\":\"IMG_20240115.jpg\",\"view\":null}]},"
             "{\"date\":\"2024-01-15\",\"photos\":["
             "{\"path\":\"" +
             p +
             "/15.01.2024_costas.JPG\",\"name\":\"15.01.2024_costas.JPG\",\"view\":\"back\"},"
             "{\"path\":\"" +
             p +
             "/2024-01-15 frente.jpg\",\"name\":\"2024-01-15 frente.jpg\",\"view\":\"front\"}]}]"));
  ::unsetenv("TZ");
  ::tzset();
}

TEST_F(ComandosDaPasta, FotosSemPastaSaoListaVaziaENadaECriado) {
  for (const char* comando : {"listar_fotos", "sessoes_de_fotos"}) {
    EXPECT_EQ(chamar(comando, R"({"nome":"Ninguém"})"), aceita("[]")) << comando;
    // Reading is lenient where opening is not: a name that gives no folder yields an empty list,
    // not a refusal.
    EXPECT_EQ(chamar(comando, R"({"nome":"???"})"), aceita("[]")) << comando;
  }
  EXPECT_FALSE(fs::exists(pacientes_));
}

// A photo whose name is not valid UTF-8 (copied from an old camera or disk)
// cannot be shown: that file is left out of the list and of the sessions, and
// the others are listed as ever.
TEST_F(ComandosDaPasta, FotoComNomeQueNaoETextoFicaDeFora) {
  const fs::path ana = pacientes_ / "Ana";
  const struct {
    const char* nome;
    std::int64_t instante;
  } arquivos[] = {
      {"2024-01-15 frente.jpg", utc(2024, 1, 20, 10, 0)},
      {"\xff\xfe 2024-01-15 costas.jpg", utc(2024, 1, 20, 11, 0)},
      {"Jos\xe9 2024-01-15 lado direito.png", utc(2024, 1, 20, 12, 0)},  // Latin-1
      {"2024-01-15 costas.jpg", utc(2024, 1, 20, 9, 0)},
      {"\xc3.jpg", utc(2024, 1, 20, 13, 0)},  // cut in the middle of a character
  };
  // The three unreadable names get the latest times, 11:00 to 13:00, so they would head the list
  // if they were kept.
  for (const auto& a : arquivos) {
    escrever_arquivo(ana / a.nome, "xy");
    definir_instante(ana / a.nome, a.instante);
  }
  const std::string p = ana.string();
  EXPECT_EQ(chamar("listar_fotos", R"({"nome":"Ana"})"),
            aceita("[{\"path\":\"" + p +
                   "/2024-01-15 frente.jpg\",\"name\":\"2024-01-15 frente.jpg\","
                   "\"modified\":\"2024-01-20T10:00:00+00:00\",\"sizeBytes\":2},"
                   "{\"path\":\"" +
                   p +
                   "/2024-01-15 costas.jpg\",\"name\":\"2024-01-15 costas.jpg\","
                   "\"modified\":\"2024-01-20T09:00:00+00:00\",\"sizeBytes\":2}]"));
  EXPECT_EQ(chamar("sessoes_de_fotos", R"({"nome":"Ana"})"),
            aceita("[{\"date\":\"2024-01-15\",\"photos\":["
                   "{\"path\":\"" +
                   p +
                   "/2024-01-15 costas.jpg\",\"name\":\"2024-01-15 costas.jpg\",\"view\":\"back\"},"
                   "{\"path\":\"" +
                   p +
                   "/2024-01-15 frente.jpg\",\"name\":\"2024-01-15 frente.jpg\",\"view\":\"front\"}]}]"));
}

}  // namespace
}  // namespace quorlane::teste
