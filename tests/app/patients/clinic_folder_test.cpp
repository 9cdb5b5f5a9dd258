// The patients folder known as the clinic's own, through the real
// dispatcher. A drive or share not mounted leaves its path an empty folder
// (the mount point) or no folder at all: the program remembers the folder
// and its mark beside the preferences, so every command says the folder is
// out of reach and nothing is read, written or rebuilt, whatever the index
// holds or lacks (missing, damaged, of chart notes only). So does a folder
// emptied of its patient folders with its mark left, and one whose mark is
// not the one remembered; the clinic that knows the folder to be the right
// one confirms it, and the index follows it. A clinic that used an earlier
// version gets its mark at the first look; a clinic with no patients yet, or
// a folder just chosen in the settings, works as before. A store refused
// after its patient folder was made leaves no folder behind.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/records/preferences.hpp"
#include "core/common/system_reasons.hpp"
#include "core/patients/measures_panel.hpp"
#include "core/records/patients_folder.hpp"
#include "tests/support/folder_snapshot.hpp"
#include "tests/support/three_patients_fixture.hpp"

namespace quorlane::teste {
namespace {

namespace fs = std::filesystem;

fs::path marca_em(const fs::path& pasta) { return pasta / std::string(kMarcaDaPastaDePacientes); }

class PastaDaClinica : public ComTresPacientes {
 protected:
  fs::path lembranca() const { return raiz_ / "dados" / std::string(kArquivoDaLembranca); }
  std::string confirmar(const fs::path& pasta) {
    return R"({"confirmarPasta":)" + texto_json(pasta.string()) + "}";
  }
  static constexpr const char* kFita =
      R"({"nome":"Ana","medidas":{"waistCm":79},"sexo":"female","data":"2025-03-20T09:00:00"})";
};

// The drive away, its path left as an empty folder or as nothing: every
// command refuses, what was at the path is as it was (nothing made there,
// not the patients folder either), the drive's files are untouched, and
// once it is back everything is as before.
TEST_F(PastaDaClinica, PontoDeMontagemVazioOuPastaSumidaNadaLeNemGrava) {
  const fs::path disco = raiz_ / "Disco desconectado";
  const struct {
    const char* como;
    bool ponto_de_montagem;  // an empty folder stays at the path
    std::string fora;
  } casos[] = {
      {"o ponto de montagem vazio", true,
       texto_de_pasta_de_pacientes_a_confirmar(pacientes_, motivo_da_pasta_sem_pacientes(3))},
      {"a pasta renomeada", false, texto_de_pasta_de_pacientes_inacessivel(pacientes_, texto_do_sistema(ENOENT))},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.como);
    fs::rename(pacientes_, disco);
    if (c.ponto_de_montagem) fs::create_directory(pacientes_);
    const auto do_disco = retratar_arvore(disco);

    conferir_que_todo_comando_recusa(c.fora);
    if (c.ponto_de_montagem)
      EXPECT_TRUE(fs::is_empty(pacientes_));
    else
      EXPECT_FALSE(fs::exists(pacientes_));
    EXPECT_EQ(retratar_arvore(disco), do_disco);

    if (c.ponto_de_montagem) fs::remove(pacientes_);
    fs::rename(disco, pacientes_);
    EXPECT_EQ(resposta("reconstruir_banco"), antes_);
    EXPECT_EQ(ler_json(resposta("listar_pacientes"))->elementos().size(), 3u);
  }
}

// The same where the index cannot tell (missing, damaged, of chart notes
// only): the folder remembered, with its mark and as one that held
// patients, is what says the empty folder at its path is not it. Every
// command refuses and nothing is made there.
TEST_F(PastaDaClinica, OBancoQueNaoSabeNaoAbreAPasta) {
  const fs::path disco = raiz_ / "Disco desconectado";
  const std::string fora = texto_de_pasta_de_pacientes_a_confirmar(pacientes_, motivo_da_pasta_esvaziada());
  for (const auto b : {BancoQueNaoSabe::ausente, BancoQueNaoSabe::danificado, BancoQueNaoSabe::sem_exames}) {
    SCOPED_TRACE(como(b));
    fs::rename(pacientes_, disco);
    fs::create_directory(pacientes_);
    estragar_o_banco(b);
    EXPECT_EQ(recusa("guardar_fita", kFita), fora);
    EXPECT_EQ(recusa("criar_pasta_do_paciente", R"({"nome":"Nova"})"), fora);
    EXPECT_EQ(recusa("guardar_evolucao", R"({"nome":"Ana","evolucao":{"visitDate":null,"subjective":"x","amends":null}})"),
              fora);
    EXPECT_EQ(recusa("listar_pacientes"), fora);
    EXPECT_EQ(recusa("ler_historico", R"({"nome":"Ana"})"), fora);
    EXPECT_EQ(recusa("reconstruir_banco"), texto_do_banco_nao_refeito(fora));
    EXPECT_TRUE(fs::is_empty(pacientes_));
    // The drive's folder renamed: nothing there at all.
    fs::remove(pacientes_);
    EXPECT_EQ(recusa("guardar_fita", kFita), texto_de_pasta_de_pacientes_inacessivel(pacientes_, texto_do_sistema(ENOENT)));
    EXPECT_FALSE(fs::exists(pacientes_));
    fs::rename(disco, pacientes_);
    devolver_o_banco();
    EXPECT_EQ(resposta("reconstruir_banco"), antes_);
  }
}

// A clinic that used an earlier version: its folder holds her patients and
// neither a mark nor anything remembered of it (or the mark an earlier
// version wrote, with no identity). It is plainly the clinic's: the first
// look gives it its mark and remembers it, and everything works as before.
TEST_F(PastaDaClinica, ClinicaQueAtualizaRecebeAMarca) {
  for (const bool marca_de_antes : {false, true}) {
    SCOPED_TRACE(marca_de_antes ? "com a marca de uma versão anterior" : "sem marca");
    fs::remove(lembranca());
    fs::remove(marca_em(pacientes_));
    if (marca_de_antes) escrever_arquivo(marca_em(pacientes_), "Esta é a pasta de pacientes do Quorlane Tools.\n");
    const Json historico = *ler_json(resposta("ler_historico", R"({"nome":"Ana"})"));
    EXPECT_EQ(historico.membro("records")->elementos().size(), 2u);
    const std::string marca = ler_arquivo(marca_em(pacientes_));
    EXPECT_TRUE(marca.starts_with("Esta é a pasta de pacientes do Quorlane Tools.")) << marca;
    const auto lembrada = ler_lembranca_da_pasta(ler_arquivo(lembranca()));
    ASSERT_TRUE(lembrada);
    EXPECT_EQ(lembrada->pasta, pacientes_.string());
    EXPECT_TRUE(lembrada->tevePacientes);
    EXPECT_NE(marca.find("\nidentidade: " + lembrada->marca + "\n"), std::string::npos) << marca;
    EXPECT_EQ(resposta("reconstruir_banco"), antes_);
  }
  EXPECT_TRUE(chamar("guardar_fita", kFita).sucesso);
}

// The patient folders moved out (a sync client freeing space, folders
// dragged elsewhere) and the mark left: with the index holding their exams,
// or with it lost, no command takes the folder for a clinic without
// patients, and nothing is written or rebuilt. The clinic that emptied it
// on purpose confirms it, as the refusal says: the index is rebuilt from
// what it holds (nothing), and stores work again.
TEST_F(PastaDaClinica, PastaEsvaziadaComAMarcaEASaida) {
  for (const char* nome : {"Ana", "Bia", "Pac25"}) fs::rename(pacientes_ / nome, raiz_ / nome);
  ASSERT_TRUE(fs::is_regular_file(marca_em(pacientes_)));
  const auto antes = retratar_arvore(pacientes_);
  conferir_que_todo_comando_recusa(texto_de_pasta_de_pacientes_a_confirmar(pacientes_, motivo_da_pasta_sem_pacientes(3)));
  estragar_o_banco(BancoQueNaoSabe::ausente);
  const std::string esvaziada = texto_de_pasta_de_pacientes_a_confirmar(pacientes_, motivo_da_pasta_esvaziada());
  EXPECT_EQ(recusa("listar_pacientes"), esvaziada);
  EXPECT_EQ(recusa("guardar_fita", kFita), esvaziada);
  EXPECT_EQ(recusa("reconstruir_banco"), texto_do_banco_nao_refeito(esvaziada));
  EXPECT_EQ(retratar_arvore(pacientes_), antes);
  devolver_o_banco();

  // The way out names the folder of the settings: another is refused, and
  // nothing changes.
  const fs::path outra = raiz_ / "Outra";
  EXPECT_EQ(recusa("reconstruir_banco", confirmar(outra)),
            texto_da_pasta_confirmada_que_mudou(outra.string(), pacientes_));
  indice_como_antes("outra pasta confirmada");
  EXPECT_EQ(texto_da_pasta_confirmada_que_mudou("/a/Pacientes", fs::path("/b/Pacientes")),
            "a pasta /a/Pacientes não é mais a pasta de pacientes de Configurações (/b/Pacientes); nada foi "
            "confirmado nem refeito");

  const std::string refeito = resposta("reconstruir_banco", confirmar(pacientes_));
  EXPECT_NE(refeito.find(R"("patients":0,"exams":0)"), std::string::npos) << refeito;
  EXPECT_EQ(resposta("listar_pacientes"), "[]");
  EXPECT_EQ(resposta("reconstruir_banco"), refeito);
  EXPECT_TRUE(chamar("guardar_fita", kFita).sucesso);
  EXPECT_EQ(ler_json(resposta("listar_pacientes"))->elementos().size(), 1u);
}

// A mark deleted by accident, or another clinic's mark (a copy of its
// folder put at this path): the patients are there, and still the folder
// is not taken for the clinic's one remembered until the clinic confirms
// it. Confirmed, it keeps the mark it holds (or gets one) and the index is
// rebuilt from its patients, as it was.
TEST_F(PastaDaClinica, MarcaQueFaltaOuOutraEASaida) {
  const std::string da_outra = "Esta é a pasta de pacientes do Quorlane Tools.\nidentidade: "
                               "fedcba9876543210fedcba9876543210\n";
  const struct {
    const char* como;
    std::function<void()> fazer;
    std::string motivo;
  } casos[] = {
      {"a marca apagada", [&] { fs::remove(marca_em(pacientes_)); }, motivo_da_marca_que_falta()},
      {"a marca de outra pasta", [&] { escrever_arquivo(marca_em(pacientes_), da_outra); }, motivo_da_outra_marca()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.como);
    c.fazer();
    const auto antes = retratar_arvore(pacientes_);
    conferir_que_todo_comando_recusa(texto_de_pasta_de_pacientes_a_confirmar(pacientes_, c.motivo));
    EXPECT_EQ(retratar_arvore(pacientes_), antes);
    EXPECT_EQ(resposta("reconstruir_banco", confirmar(pacientes_)), antes_);
    EXPECT_EQ(ler_json(resposta("listar_pacientes"))->elementos().size(), 3u);
    EXPECT_TRUE(fs::is_regular_file(marca_em(pacientes_)));
  }
  EXPECT_EQ(ler_arquivo(marca_em(pacientes_)), da_outra);
}

// A folder the index knows no exams of and nothing is remembered of is made
// or used as before: a clinic's first patient makes the patients folder with
// every folder above it; a new empty folder chosen in the settings takes her
// in; a folder chosen that holds another clinic's patients and mark is
// taken with its mark. Each is marked and remembered once it holds her.
TEST_F(PastaDaClinica, PastaNovaOuRecemEscolhidaComoAntes) {
  const std::string fita =
      R"({"nome":"Nova","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-20T09:00:00"})";
  const fs::path nova = raiz_ / "Consultorio novo" / "Pacientes", escolhida = raiz_ / "Escolhida",
                 copiada = raiz_ / "Copiada";
  fs::create_directory(escolhida);
  fs::create_directories(copiada / "Carla");
  escrever_arquivo(marca_em(copiada), "Esta é a pasta de pacientes do Quorlane Tools.\nidentidade: "
                                      "fedcba9876543210fedcba9876543210\n");
  for (const fs::path& pasta : {nova, escolhida, copiada}) {
    SCOPED_TRACE(pasta.string());
    ASSERT_TRUE(alterar_preferencias(*app_, [&](Prefs& p) { p.patientsFolder = pasta.string(); }));
    EXPECT_EQ(ler_json(resposta("ler_historico", R"({"nome":"Nova"})"))->membro("records")->elementos().size(), 0u);
    EXPECT_TRUE(chamar("guardar_fita", fita).sucesso);
    EXPECT_TRUE(fs::is_regular_file(pasta / "Nova" / "historico-quorlane.json"));
    EXPECT_EQ(ler_json(resposta("listar_pacientes"))->elementos().size(), pasta == copiada ? 2u : 1u);
    EXPECT_TRUE(fs::is_regular_file(marca_em(pasta)));
    const auto lembrada = ler_lembranca_da_pasta(ler_arquivo(lembranca()));
    ASSERT_TRUE(lembrada);
    EXPECT_EQ(lembrada->pasta, pasta.string());
    EXPECT_TRUE(lembrada->tevePacientes);
  }
  // The clinic's own folder chosen back: as it was.
  ASSERT_TRUE(alterar_preferencias(*app_, [&](Prefs& p) { p.patientsFolder = pacientes_.string(); }));
  EXPECT_EQ(ler_json(resposta("listar_pacientes"))->elementos().size(), 3u);
}

// A patients folder at a drive's root holds the drive's own folders beside
// the patients ("lost+found", root's and unreadable to the clinic's user,
// "System Volume Information", "$RECYCLE.BIN" and the like): no patient's,
// neither listed nor read nor a reason to refuse the rebuild, and no
// patient folder that makes an empty drive's root look like the clinic's.
TEST_F(PastaDaClinica, PastasDoDiscoNaoSaoPacientes) {
  for (const char* pasta : {"lost+found", "System Volume Information", "$RECYCLE.BIN", "FOUND.000", ".Trash-1000",
                            ".Spotlight-V100", ".fseventsd"}) {
    fs::create_directories(pacientes_ / pasta);
    ::chmod((pacientes_ / pasta).c_str(), 0700);
  }
  escrever_arquivo(pacientes_ / "System Volume Information" / "IndexerVolumeGuid", "x");
  const Json lista = *ler_json(resposta("listar_pacientes"));
  ASSERT_EQ(lista.elementos().size(), 3u);
  for (const Json& p : lista.elementos()) EXPECT_TRUE(p.membro("problem")->nulo()) << escrever_compacto(p);
  EXPECT_EQ(resposta("reconstruir_banco"), antes_);
  // A name that is the drive's folder's resolves to no patient.
  EXPECT_EQ(resposta("pasta_do_paciente", R"({"nome":"lost+found"})"), "null");
  // Her patients moved out by hand, the drive's folders are no patients.
  for (const char* nome : {"Ana", "Bia", "Pac25"}) fs::rename(pacientes_ / nome, raiz_ / nome);
  EXPECT_EQ(recusa("listar_pacientes"),
            texto_de_pasta_de_pacientes_a_confirmar(pacientes_, motivo_da_pasta_sem_pacientes(3)));
}

// A store refused after its patient folder was made (a note with no
// clinician in the settings) leaves no folder behind.
TEST_F(PastaDaClinica, GravacaoRecusadaNaoDeixaPastaNova) {
  const auto antes = retratar_arvore(pacientes_);
  const Resposta r = chamar("guardar_evolucao", R"({"nome":"Nova","evolucao":{"visitDate":null,"subjective":"dor",)"
                                                R"("amends":null}})");
  ASSERT_FALSE(r.sucesso);
  EXPECT_EQ(ler_json(r.json)->texto().find("não está acessível"), std::string::npos) << r.json;
  EXPECT_FALSE(fs::exists(pacientes_ / "Nova"));
  EXPECT_EQ(retratar_arvore(pacientes_), antes);
}

}  // namespace
}  // namespace quorlane::teste
