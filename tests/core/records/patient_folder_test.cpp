// The check every write, move and deletion of a patient folder goes through:
// no symbolic link, and a real path inside the patients folder's real path.
#include <gtest/gtest.h>

#include "core/common/files.hpp"
#include "core/records/record_store.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// Each case pairs a patients folder with a candidate inside or outside it, and expects either
// acceptance or one exact refusal.
TEST(PastaReal, SoUmaPastaDeVerdadeDentroDaPastaDePacientes) {
  teste::PastaTemporaria tmp;
  const fs::path base = tmp.caminho() / "Pacientes", outra = tmp.caminho() / "Outra";
  fs::create_directories(base / "Ana");
  fs::create_directories(outra / "Bia");
  fs::create_directory_symlink(outra / "Bia", base / "Bia");
  // Its target is a genuine patient folder, yet it is refused: being a link is enough.
  fs::create_directory_symlink(base / "Ana", base / "Ana Ligada");  // even pointing inside
  // Following this link finds nothing, just as for a folder not yet made, which is accepted. Only
  // looking at the link itself tells the two apart.
  fs::create_symlink(tmp.caminho() / "ninguem", base / "Quebrada");
  // The patients folder itself may be reached through a link, since the two real paths are what
  // get compared.
  fs::create_directory_symlink(base, tmp.caminho() / "Atalho dos Pacientes");
  const std::string fora = "a pasta " + (outra / "Bia").string() +
                           " fica fora da pasta de pacientes; por segurança, nada é gravado, movido ou apagado nela";
  const struct {
    const char* caso;
    fs::path pacientes, pasta;
    std::string erro;  // empty: accepted
  } casos[] = {
      {"pasta comum", base, base / "Ana", ""},
      {"ainda não existe", base, base / "Nova", ""},
      {"pasta de pacientes ligada", tmp.caminho() / "Atalho dos Pacientes", tmp.caminho() / "Atalho dos Pacientes" / "Ana", ""},
      {"link para fora", base, base / "Bia", texto_de_pasta_ligada(base / "Bia")},
      {"link para dentro", base, base / "Ana Ligada", texto_de_pasta_ligada(base / "Ana Ligada")},
      {"link para nada", base, base / "Quebrada", texto_de_pasta_ligada(base / "Quebrada")},
      // A real folder elsewhere (as a mount could make one) is no patient folder here.
      {"pasta de outro lugar", base, outra / "Bia", fora},
  };
  for (const auto& c : casos) {
    const auto r = conferir_pasta_real(c.pacientes, c.pasta);
    // Success becomes an empty string, so one comparison covers accepted and refused cases alike.
    EXPECT_EQ(r ? std::string() : r.error(), c.erro) << c.caso;
  }
}

TEST(PastaReal, ResolverParaGravar) {
  teste::PastaTemporaria tmp;
  const fs::path base = tmp.caminho() / "Pacientes";
  fs::create_directories(base / "Ana");
  fs::create_directories(tmp.caminho() / "fora");
  fs::create_directory_symlink(tmp.caminho() / "fora", base / "Evil");

  // Blanks and letter case are ignored in the search, but the path returned has the spelling on
  // disk, "Ana".
  auto ana = resolver_pasta_para_gravar(base.string(), "  ana ");
  ASSERT_TRUE(ana && *ana);
  EXPECT_EQ((*ana)->path, base / "Ana");
  // Having no patients folder is not an error: the call succeeds with an empty optional.
  auto ninguem = resolver_pasta_para_gravar(std::nullopt, "Ana");
  ASSERT_TRUE(ninguem);
  EXPECT_FALSE(*ninguem);
  // Each spelling must lead to the linked "Evil" and be refused. Treating one as unknown would let
  // garantir_pasta_em go on to make a folder for it.
  for (const char* nome : {"Evil", "evil", " EVIL "}) {
    auto evil = resolver_pasta_para_gravar(base.string(), nome);
    ASSERT_FALSE(evil) << nome;
    EXPECT_EQ(evil.error(), texto_de_pasta_ligada(base / "Evil")) << nome;
    auto garantida = garantir_pasta_em({base.string()}, nome);
    ASSERT_FALSE(garantida) << nome;
    EXPECT_EQ(garantida.error(), texto_de_pasta_ligada(base / "Evil")) << nome;
  }
  // Neither call may have written through the link into its target.
  EXPECT_TRUE(fs::is_empty(tmp.caminho() / "fora"));
}

}  // namespace
}  // namespace quorlane
