// The patients folder known as the clinic's own, through the real
// dispatcher. A drive or share not mounted leaves its path an empty folder
// (the mount point) or no folder at all: with the index holding her
// patients' exams, every command says the folder is out of reach and
// nothing is read, written or rebuilt. A clinic that used an earlier version
// gets its mark at the first look; a clinic with no patients yet, or a
// folder just chosen in the settings, works as before.
#include <gtest/gtest.h>

#include "core/common/system_reasons.hpp"
#include "core/records/patients_folder.hpp"
#include "tests/support/folder_snapshot.hpp"
#include "tests/support/three_patients_fixture.hpp"

namespace quorlane::teste {
namespace {

namespace fs = std::filesystem;

using PastaDaClinica = ComTresPacientes;

fs::path marca_em(const fs::path& pasta) { return pasta / std::string(kMarcaDaPastaDePacientes); }

// The drive away, its path left as an empty folder or as nothing: every
// command refuses, what was at the path is as it was (nothing made there,
// not the patients folder either), the drive's files are untouched, and
// once it is back everything is as before.
TEST_F(PastaDaClinica, PontoDeMontagemVazioOuPastaSumidaNadaLeNemGrava) {
  const fs::path disco = raiz_ / "Disco desconectado";
  const struct {
    const char* como;
    bool ponto_de_montagem;  // an empty folder stays at the path
    std::string motivo;
  } casos[] = {
      {"o ponto de montagem vazio", true, motivo_da_pasta_sem_pacientes(3)},
      {"a pasta renomeada", false, texto_do_sistema(ENOENT)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.como);
    fs::rename(pacientes_, disco);
    if (c.ponto_de_montagem) fs::create_directory(pacientes_);
    const auto do_disco = retratar_arvore(disco);

    conferir_que_todo_comando_recusa(texto_de_pasta_de_pacientes_inacessivel(pacientes_, c.motivo));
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

// A clinic that used an earlier version: its folder holds her patients and
// no mark. It is plainly the clinic's: the first look gives it the mark,
// and everything works as before; from then on that folder emptied of
// patient folders is still the clinic's.
TEST_F(PastaDaClinica, ClinicaQueAtualizaRecebeAMarca) {
  // The first rebuild, made before any mark, gave it one.
  ASSERT_TRUE(fs::is_regular_file(marca_em(pacientes_)));
  fs::remove(marca_em(pacientes_));
  const Json historico = *ler_json(resposta("ler_historico", R"({"nome":"Ana"})"));
  EXPECT_EQ(historico.membro("records")->elementos().size(), 2u);
  EXPECT_TRUE(ler_arquivo(marca_em(pacientes_)).starts_with("Esta é a pasta de pacientes do Quorlane Tools."));

  // Every patient moved out on purpose, the mark kept: a clinic without
  // patients, whose rebuild empties the index.
  for (const char* nome : {"Ana", "Bia", "Pac25"}) fs::rename(pacientes_ / nome, raiz_ / nome);
  EXPECT_EQ(resposta("listar_pacientes"), "[]");
  EXPECT_NE(resposta("reconstruir_banco").find(R"("patients":0,"exams":0)"), std::string::npos);
}

// A folder the index knows no exams of is made or used as before: a
// clinic's first patient makes the patients folder with every folder above
// it; a new empty folder chosen in the settings takes her in. Either gets
// its mark once it holds her.
TEST_F(PastaDaClinica, PastaNovaOuRecemEscolhidaComoAntes) {
  const std::string fita =
      R"({"nome":"Nova","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-20T09:00:00"})";
  const fs::path nova = raiz_ / "Consultorio novo" / "Pacientes", escolhida = raiz_ / "Escolhida";
  fs::create_directory(escolhida);
  for (const fs::path& pasta : {nova, escolhida}) {
    SCOPED_TRACE(pasta.string());
    ASSERT_TRUE(alterar_preferencias(*app_, [&](Prefs& p) { p.patientsFolder = pasta.string(); }));
    EXPECT_EQ(ler_json(resposta("ler_historico", R"({"nome":"Nova"})"))->membro("records")->elementos().size(), 0u);
    EXPECT_TRUE(chamar("guardar_fita", fita).sucesso);
    EXPECT_TRUE(fs::is_regular_file(pasta / "Nova" / "historico-quorlane.json"));
    EXPECT_EQ(ler_json(resposta("listar_pacientes"))->elementos().size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(marca_em(pasta)));
  }
}

}  // namespace
}  // namespace quorlane::teste
