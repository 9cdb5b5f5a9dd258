// The patients folder known as the clinic's own: its mark, a patient folder
// in it, or an index that knows none of its patients; else out of reach. And
// what a store does after the check: the patient folder made only inside
// the folder checked, and found right in it once locked.
#include <gtest/gtest.h>

#include <functional>

#include "core/common/system_reasons.hpp"
#include "core/records/patients_folder.hpp"
#include "core/records/record_store.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;

TEST(PastaDePacientes, SoAPastaDaClinicaOuUmaSemPacientesConhecidos) {
  const struct {
    const char* caso;
    std::function<void(const fs::path&)> montar;  // the patients folder as it stands
    std::size_t no_indice;                         // her patients the index knows
    std::string motivo;                            // empty: within reach
    bool marcada_depois;
  } casos[] = {
      {"marcada e vazia: a clinica sem pacientes", [](const fs::path& p) {
         escrever_arquivo(p / std::string(kMarcaDaPastaDePacientes), "x");
       }, 3, "", true},
      // A clinic that used an earlier version: its folder gets its mark now.
      {"com pastas de pacientes e sem marca", [](const fs::path& p) { fs::create_directories(p / "Ana"); }, 3, "",
       true},
      {"vazia, o ponto de montagem de um disco ausente", [](const fs::path& p) { fs::create_directories(p); }, 3,
       motivo_da_pasta_sem_pacientes(3), false},
      {"só o que não é de paciente", [](const fs::path& p) {
         fs::create_directories(p / "Arquivados" / "Bia");
         fs::create_directories(p / ".snapshots" / "Ana");
         escrever_arquivo(p / "leia-me.txt", "x");
         fs::create_directory_symlink(p / "Arquivados", p / "Atalho");
       }, 1, motivo_da_pasta_sem_pacientes(1), false},
      {"uma marca que é um atalho não é marca", [](const fs::path& p) {
         escrever_arquivo(p.parent_path() / "marca", "x");
         fs::create_directories(p);
         fs::create_symlink(p.parent_path() / "marca", p / std::string(kMarcaDaPastaDePacientes));
       }, 2, motivo_da_pasta_sem_pacientes(2), false},
      {"vazia e nenhum paciente conhecido: a primeira vez", [](const fs::path& p) { fs::create_directories(p); }, 0,
       "", false},
      {"ainda não criada, nenhum paciente conhecido", [](const fs::path&) {}, 0, "", false},
      {"sumiu, e o banco conhece pacientes dela", [](const fs::path&) {}, 1, texto_do_sistema(ENOENT), false},
      {"um arquivo no lugar", [](const fs::path& p) { escrever_arquivo(p, "x"); }, 0, texto_do_sistema(ENOTDIR),
       false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    teste::PastaTemporaria tmp;
    const fs::path base = tmp.caminho() / "Pacientes";
    c.montar(base);
    int perguntas = 0;
    const PacientesDoIndice indice = [&] {
      ++perguntas;
      return c.no_indice;
    };
    const auto r = conferir_pasta_de_pacientes(base.string(), indice);
    if (c.motivo.empty()) {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(r->identidade.has_value(), fs::is_directory(base));
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), texto_de_pasta_de_pacientes_inacessivel(base, c.motivo));
    }
    const fs::path marca = base / std::string(kMarcaDaPastaDePacientes);
    EXPECT_EQ(fs::is_regular_file(fs::symlink_status(marca)), c.marcada_depois);
    // The index is asked only when the folder cannot tell by itself.
    if (fs::is_directory(base) && c.marcada_depois) {
      EXPECT_EQ(perguntas, 0);
    }
  }
  EXPECT_EQ(motivo_da_pasta_sem_pacientes(1),
            "não há nenhuma pasta de paciente nela, mas o banco guarda exames de 1 paciente dela; é um disco ou uma "
            "pasta de rede que não está conectado?");
}

// The mark given to an unmarked clinic says what it is, and is never
// written over; once there, the folder is the clinic's even emptied.
TEST(PastaDePacientes, AMarcaFicaEVale) {
  teste::PastaTemporaria tmp;
  const fs::path base = tmp.caminho() / "Pacientes", marca = base / std::string(kMarcaDaPastaDePacientes);
  fs::create_directories(base / "Ana");
  const PacientesDoIndice um = [] { return std::size_t{1}; };
  ASSERT_TRUE(conferir_pasta_de_pacientes(base.string(), um));
  const std::string texto = teste::ler_arquivo(marca);
  EXPECT_TRUE(texto.starts_with("Esta é a pasta de pacientes do Quorlane Tools.")) << texto;
  fs::remove(base / "Ana");
  ASSERT_TRUE(conferir_pasta_de_pacientes(base.string(), um));
  EXPECT_EQ(teste::ler_arquivo(marca), texto);
  // No folder set, or a relative one: nothing to check, nothing to reach.
  for (const std::optional<std::string>& sem : {std::optional<std::string>(), std::optional<std::string>("rel")}) {
    const auto r = conferir_pasta_de_pacientes(sem, um);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->identidade);
  }
}

// After the check: a patient folder is made inside the folder checked and
// never the patients folder anew; a clinic's first patient makes the whole
// path as before. Once locked, a patient folder that is not right in the
// folder checked (the drive unmounted and its mount point used instead) is
// the patients folder out of reach.
TEST(PastaDePacientes, OQueSeFazDepoisDaConferencia) {
  teste::PastaTemporaria tmp;
  const fs::path base = tmp.caminho() / "Pacientes", longe = tmp.caminho() / "Pacientes no disco";
  const PacientesDoIndice nenhum = [] { return std::size_t{0}; };

  // The first patient of a clinic: the patients folder is made with her.
  auto antes = conferir_pasta_de_pacientes(base.string(), nenhum);
  ASSERT_TRUE(antes && !antes->identidade);
  ASSERT_TRUE(criar_pasta_de_paciente(*antes, base / "Ana"));
  EXPECT_TRUE(fs::is_directory(base / "Ana"));

  auto conferida = conferir_pasta_de_pacientes(base.string(), nenhum);
  ASSERT_TRUE(conferida && conferida->identidade);
  ASSERT_TRUE(criar_pasta_de_paciente(*conferida, base / "Bia"));
  EXPECT_TRUE(criar_pasta_de_paciente(*conferida, base / "Bia"));  // there already
  auto ana = travar_pasta(base / "Ana");
  ASSERT_TRUE(ana);
  EXPECT_TRUE(conferir_lugar_do_paciente(*conferida, *ana));
  EXPECT_TRUE(conferir_pasta_de_pacientes_no_lugar(*conferida));

  // The drive goes: its path leads nowhere, then to an empty folder.
  fs::rename(base, longe);
  const auto criada = criar_pasta_de_paciente(*conferida, base / "Carla");
  ASSERT_FALSE(criada);
  EXPECT_EQ(criada.error(), texto_de_pasta_de_pacientes_inacessivel(base, texto_do_sistema(ENOENT)));
  EXPECT_FALSE(fs::exists(base));
  auto sumiu = conferir_pasta_de_pacientes_no_lugar(*conferida);
  ASSERT_FALSE(sumiu);
  EXPECT_EQ(sumiu.error(), texto_de_pasta_de_pacientes_inacessivel(base, texto_do_sistema(ENOENT)));

  fs::create_directories(base);
  const std::string trocada = texto_de_pasta_de_pacientes_inacessivel(
      base, "ela foi desmontada ou trocada por outra durante a operação");
  auto no_lugar = conferir_pasta_de_pacientes_no_lugar(*conferida);
  ASSERT_FALSE(no_lugar);
  EXPECT_EQ(no_lugar.error(), trocada);
  ASSERT_TRUE(criar_pasta_de_paciente(*conferida, base / "Carla"));
  auto carla = travar_pasta(base / "Carla");
  ASSERT_TRUE(carla);
  auto lugar = conferir_lugar_do_paciente(*conferida, *carla);
  ASSERT_FALSE(lugar);
  EXPECT_EQ(lugar.error(), trocada);
  // Ana's folder, locked before, still lies in the folder checked.
  EXPECT_TRUE(conferir_lugar_do_paciente(*conferida, *ana));
}

}  // namespace
}  // namespace quorlane
