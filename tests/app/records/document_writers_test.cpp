// Two writers on one document: every acknowledged store survives, the
// documents always parse, the index ends as the history does, and a link
// planted at the temporary ".novo" name is never followed.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "app/commands/handlers.hpp"
#include "app/records/measures_index.hpp"
#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/records/chart.hpp"
#include "core/records/measures_index.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

using teste::escrever_arquivo;
using teste::ler_arquivo;

Record registro(const std::string& id, unsigned n) {
  Record r;
  r.id = id;
  r.kind = RecordKind::tape;
  r.measuredAt = DataHora{{2025, 1 + n % 12, 1 + n % 28}, n % 24, n % 60, 0, 0};
  r.metrics = {{"cintura", "Cintura", 70.0 + n, "cm"}};
  return r;
}

std::set<std::string> ids_do_indice(const fs::path& indice) {
  BancoSqlite b = *abrir_banco(indice);
  Instrucao* i = *b.preparar("SELECT registro FROM exames");
  std::set<std::string> ids;
  while (*i->passo()) ids.insert(*i->texto(0));
  return ids;
}

class Escritores : public teste::ComPacientes {};

TEST_F(Escritores, DoisEscritoresNaoPerdemRegistros) {
  constexpr unsigned kPorEscritor = 200;
  const fs::path pasta = *garantir_pasta_do_paciente(*app_, "Maria Silva");
  std::vector<std::string> aceitos[2];
  auto escrever = [&](int quem) {
    // Each writer is its own application: its own descriptors, as another
    // running program would have.
    Aplicativo app(OpcoesDoAplicativo{raiz_ / "dados", {}, 1});
    for (unsigned n = 0; n < kPorEscritor; ++n) {
      const std::string id = (quem ? "b-" : "a-") + std::to_string(n);
      // A writer kept waiting past the lock's wait (the other one storing
      // without a pause on a busy machine) is told to try again, and does,
      // as the clinician would; any other refusal is a fault.
      for (;;) {
        auto gravado = gravar_registro(app, "Maria Silva", pasta, registro(id, n));
        if (gravado) {
          aceitos[quem].push_back(id);
          break;
        }
        if (gravado.error().find("está em uso por outra gravação; tente de novo em instantes") == std::string::npos) {
          ADD_FAILURE() << id << ": " << gravado.error();
          break;
        }
      }
    }
  };
  std::thread a(escrever, 0), b(escrever, 1);
  a.join();
  b.join();

  auto historico = carregar_historico(pasta);
  ASSERT_TRUE(historico) << historico.error();
  std::set<std::string> guardados;
  for (const auto& r : historico->records) guardados.insert(r.id);
  EXPECT_EQ(aceitos[0].size() + aceitos[1].size(), 2 * kPorEscritor);
  for (const auto& lista : aceitos)
    for (const auto& id : lista) EXPECT_TRUE(guardados.count(id)) << id;
  EXPECT_EQ(ids_do_indice(raiz_ / "dados" / "medidas.sqlite3"), guardados);
  EXPECT_FALSE(fs::exists(pasta / "historico-quorlane.json.novo"));
}

// A link at "<file>.novo" is removed, never written through.
TEST_F(Escritores, LigacaoNoArquivoNovoNaoESeguida) {
  const fs::path fora = raiz_ / "fora.txt";
  escrever_arquivo(fora, "intocado");
  const fs::path pasta = *garantir_pasta_do_paciente(*app_, "Ana");
  const struct {
    const char* caso;
    fs::path novo;
    std::function<bool()> gravar;
    fs::path documento;
  } casos[] = {
      {"histórico", pasta / "historico-quorlane.json.novo",
       [&] { return gravar_registro(*app_, "Ana", pasta, registro("fita-1", 1)).has_value(); },
       pasta / "historico-quorlane.json"},
      {"prontuário", pasta / "prontuario.json.novo",
       [&] {
         Chart c;
         c.version = 1;
         return gravar_prontuario(pasta, c).has_value();
       },
       pasta / "prontuario.json"},
      {"preferências", raiz_ / "dados" / "preferencias.json.novo",
       [&] {
         Prefs p;
         p.patientsFolder = pacientes_.string();
         return gravar_preferencias(*app_, p).has_value();
       },
       raiz_ / "dados" / "preferencias.json"},
  };
  for (const auto& c : casos) {
    fs::create_symlink(fora, c.novo);
    EXPECT_TRUE(c.gravar()) << c.caso;
    EXPECT_EQ(ler_arquivo(fora), "intocado") << c.caso;
    EXPECT_FALSE(fs::exists(fs::symlink_status(c.novo))) << c.caso;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.documento))) << c.caso;
  }
  EXPECT_TRUE(carregar_historico(pasta));
  EXPECT_TRUE(carregar_prontuario(pasta));
  EXPECT_EQ(carregar_preferencias_sem_chave(*app_).patientsFolder, pacientes_.string());
}

// A write that fails leaves no ".novo" behind, and the old document as it was.
TEST_F(Escritores, GravacaoQueFalhaNaoDeixaArquivoNovo) {
  const fs::path pasta = *garantir_pasta_do_paciente(*app_, "Bia");
  // The document's name is taken by a folder that is not empty: the rename fails.
  fs::create_directories(pasta / "historico-quorlane.json" / "dentro");
  auto h = gravar_registro(*app_, "Bia", pasta, registro("fita-1", 1));
  ASSERT_FALSE(h);
  EXPECT_EQ(h.error().rfind("não consegui", 0), 0u) << h.error();
  EXPECT_FALSE(fs::exists(pasta / "historico-quorlane.json.novo"));

  fs::create_directories(raiz_ / "dados" / "preferencias.json.x");
  fs::rename(raiz_ / "dados" / "preferencias.json", raiz_ / "dados" / "guardadas.json");
  fs::create_directories(raiz_ / "dados" / "preferencias.json" / "dentro");
  EXPECT_FALSE(gravar_preferencias(*app_, Prefs{}));
  EXPECT_FALSE(fs::exists(raiz_ / "dados" / "preferencias.json.novo"));

  // The previous generation of the chart cannot be written: the save stands,
  // and nothing is left half-way.
  Chart c;
  c.version = 1;
  ASSERT_TRUE(gravar_prontuario(pasta, c));
  fs::create_directories(pasta / "prontuario-anterior.json" / "dentro");
  EXPECT_TRUE(gravar_prontuario(pasta, c));
  EXPECT_FALSE(fs::exists(pasta / "prontuario-anterior.json.novo"));
}

// A document is written only when it can be read back: a history of
// exactly the size read (64 MB, in its written form) is written and read
// back; one byte more is refused before anything is written, naming her and
// the size, and the history written before stays. A chart note alike.
TEST_F(Escritores, DocumentoSoEGravadoSeCabeNaLeitura) {
  const fs::path pasta = *garantir_pasta_do_paciente(*app_, "Bia");
  TravaDePasta trava = *travar_pasta(pasta);
  History h;
  h.records = {registro("fita-1", 1)};
  h.records[0].note = "";
  const std::size_t sem_nota = escrever_historico_json(h).size();
  h.records[0].note = std::string(kMaiorDocumento - sem_nota, 'x');
  ASSERT_EQ(escrever_historico_json(h).size(), kMaiorDocumento);
  ASSERT_TRUE(gravar_historico(trava, h));
  const auto lido = carregar_historico(trava);
  ASSERT_TRUE(lido) << lido.error();
  EXPECT_EQ(lido->records.at(0).note, h.records[0].note);

  const fs::path arquivo = pasta / "historico-quorlane.json";
  const std::string gravado = ler_arquivo(arquivo);
  h.records[0].note->push_back('x');
  const auto grande = gravar_historico(trava, h);
  ASSERT_FALSE(grande);
  EXPECT_EQ(grande.error(), "o histórico de Bia ficaria com 65 MB, mais do que o programa lê de volta (até 64 MB); "
                            "por segurança, nada foi gravado. Confira o que há de tão grande em " +
                                arquivo.string());
  EXPECT_TRUE(ler_arquivo(arquivo) == gravado);
  EXPECT_FALSE(fs::exists(pasta / "historico-quorlane.json.novo"));

  Chart c;
  c.entries.push_back(Entry{});
  c.entries[0].subjective = std::string(kMaiorDocumento, 'x');
  const auto prontuario = gravar_prontuario(trava, c);
  ASSERT_FALSE(prontuario);
  EXPECT_EQ(prontuario.error(), "o prontuário de Bia ficaria com 65 MB, mais do que o programa lê de volta (até 64 MB); "
                                "por segurança, nada foi gravado. Confira o que há de tão grande em " +
                                    (pasta / "prontuario.json").string());
  EXPECT_FALSE(fs::exists(pasta / "prontuario.json"));
}

// A patients folder holding a NUL would name another folder to the system.
TEST_F(Escritores, CaminhoComNuloNaoEUsado) {
  EXPECT_FALSE(resolver_pasta_em(pacientes_.string() + std::string("\0/x", 3), "Ana"));
  auto r = garantir_pasta_em({pacientes_.string() + std::string("\0/x", 3)}, "Ana");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "informe a pasta de pacientes em Configurações e o nome do paciente");
  auto g = gravar_arquivo_atomico(raiz_ / std::string("a\0b", 3), "x");
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error().rfind("caminho inválido (contém o caractere nulo): ", 0), 0u);
}

// A folder whose name is not UTF-8 is never taken for a patient's: its name
// would reach the page and the index as raw bytes.
TEST_F(Escritores, PastaForaDeUtf8NaoEDePaciente) {
  fs::create_directories(pacientes_ / "Jos\xe9");
  const auto p = resolver_pasta_em(pacientes_.string(), "Jos\xEF\xBF\xBD");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->folderName, "Jos\xEF\xBF\xBD");
  EXPECT_FALSE(p->exists);
}

}  // namespace
}  // namespace quorlane
