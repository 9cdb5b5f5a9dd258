/*
 * Checks which files a percent-encoded path may reach, given the folders and single files allowed
 * beforehand. An EscopoDeArquivos first takes its allowed entries; resolver then turns a requested
 * path into a real file path, or into nothing. The tests work on a real tree on disk, because
 * links, missing files and folders made later decide the outcome as much as the text of the path
 * does.
 */
#include "platform/shell/file_scope.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

class EscopoDeArquivosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    raiz_ = pasta_.caminho();
    fs::create_directories(raiz_ / "Pacientes" / "Maria Silva");
    fs::create_directories(raiz_ / "Pacientes2");
    fs::create_directories(raiz_ / "fora");
    escrever(raiz_ / "Pacientes" / "Maria Silva" / "foto #1 ç.png");
    escrever(raiz_ / "Pacientes2" / "vizinho.png");
    escrever(raiz_ / "fora" / "segredo.png");
    escrever(raiz_ / "logo.png");
    escrever(raiz_ / "outro.png");
    // Both links sit under the folder that gets allowed but lead to `fora`, so comparing path text
    // alone would let them through.
    fs::create_symlink(raiz_ / "fora" / "segredo.png", raiz_ / "Pacientes" / "atalho.png");
    fs::create_directory_symlink(raiz_ / "fora", raiz_ / "Pacientes" / "pasta-atalho");
  }
  static void escrever(const fs::path& p) { std::ofstream(p) << "x"; }
  // Joined as text because `raiz_ / "/x"` would drop raiz_: an absolute right side replaces the
  // left.
  std::string r(const std::string& sufixo) const { return raiz_.string() + sufixo; }

  teste::PastaTemporaria pasta_;
  fs::path raiz_;
};

TEST_F(EscopoDeArquivosTest, PastaComTudoAbaixoEArquivoSozinho) {
  EscopoDeArquivos escopo;
  EXPECT_FALSE(
      escopo.resolver(r("/Pacientes/Maria%20Silva/foto%20%231%20%C3%A7.png")));  // empty scope
  ASSERT_TRUE(escopo.permitir_pasta(r("/Pacientes")));
  ASSERT_TRUE(escopo.permitir_arquivo(r("/logo.png")));

  struct Caso {
    std::string pedido;
    bool permitido;
    const char* porque;
  };
  const Caso casos[] = {
      {"/Pacientes/Maria%20Silva/foto%20%231%20%C3%A7.png", true, "inside, encoded"},
      {"/logo.png", true, "the logo"},
      {"/outro.png", false, "a sibling of the logo"},
      {"/fora/segredo.png", false, "outside"},
      {"/Pacientes2/vizinho.png", false, "a folder whose name only begins like the allowed one"},
      {"/Pacientes/atalho.png", false, "a link to a file outside"},
      {"/Pacientes/pasta-atalho/segredo.png", false, "a link to a folder outside"},
      {"/Pacientes/..%2Ffora%2Fsegredo.png", false, "encoded .."},
      {"/Pacientes/%2e%2e/fora/segredo.png", false, "encoded dots"},
      {"/Pacientes/Maria%20Silva/../../fora/segredo.png", false, "plain .."},
      {"/Pacientes/Maria%20Silva", false, "a folder is no file"},
      {"/Pacientes/nao-existe.png", false, "missing"},
      {"/Pacientes/%zz.png", false, "bad escape"},
      {"/Pacientes/foto%00.png", false, "NUL"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(escopo.resolver(r(c.pedido)).has_value(), c.permitido) << c.porque;
  EXPECT_FALSE(escopo.resolver("Pacientes/Maria%20Silva/foto.png")) << "relative";
  // The answer is the decoded path with links resolved: %20 is a space, %23 is #, and %C3%A7 the
  // two UTF-8 bytes of ç.
  EXPECT_EQ(escopo.resolver(r("/Pacientes/Maria%20Silva/foto%20%231%20%C3%A7.png")),
            fs::canonical(raiz_ / "Pacientes" / "Maria Silva" / "foto #1 ç.png"));
}

TEST_F(EscopoDeArquivosTest, CaminhosQueNaoViramEntrada) {
  EscopoDeArquivos escopo;
  EXPECT_FALSE(escopo.permitir_pasta(""));
  EXPECT_FALSE(escopo.permitir_pasta("Pacientes"));
  EXPECT_FALSE(escopo.permitir_arquivo("logo.png"));
  // The length of 6 keeps the NUL and the x in the string; without it the text would end at
  // `/tmp`, a well-formed absolute path.
  EXPECT_FALSE(escopo.permitir_pasta(std::string("/tmp\0x", 6)));
}

TEST_F(EscopoDeArquivosTest, PastaQueAindaNaoExisteValeQuandoPassaAExistir) {
  EscopoDeArquivos escopo;
  // Allowing a folder does not need it to exist; the same entry starts to work once the folder is
  // made, with no second call.
  ASSERT_TRUE(escopo.permitir_pasta(r("/Nova")));
  EXPECT_FALSE(escopo.resolver(r("/Nova/a.png")));
  fs::create_directory(raiz_ / "Nova");
  escrever(raiz_ / "Nova" / "a.png");
  EXPECT_TRUE(escopo.resolver(r("/Nova/a.png")));
}

TEST_F(EscopoDeArquivosTest, PastaDePacientesQueEUmAtalhoValePeloDestino) {
  fs::create_directory_symlink(raiz_ / "Pacientes", raiz_ / "MeusPacientes");
  EscopoDeArquivos escopo;
  // The entry stands for the link's destination, so both spellings of the folder reach the photo.
  // `atalho.png` still fails, as its target in `fora` lies outside that destination.
  ASSERT_TRUE(escopo.permitir_pasta(r("/MeusPacientes")));
  EXPECT_TRUE(escopo.resolver(r("/MeusPacientes/Maria%20Silva/foto%20%231%20%C3%A7.png")));
  EXPECT_TRUE(escopo.resolver(r("/Pacientes/Maria%20Silva/foto%20%231%20%C3%A7.png")));
  EXPECT_FALSE(escopo.resolver(r("/MeusPacientes/atalho.png")));
}

TEST(TipoPelaExtensao, ImagensEOResto) {
  // Upper-case extensions match too, and an unlisted one falls back to plain bytes.
  EXPECT_EQ(tipo_pela_extensao("a/FOTO.JPG"), "image/jpeg");
  EXPECT_EQ(tipo_pela_extensao("a.png"), "image/png");
  EXPECT_EQ(tipo_pela_extensao("a.webp"), "image/webp");
  EXPECT_EQ(tipo_pela_extensao("notas.txt"), "application/octet-stream");
}

}  // namespace
}  // namespace quorlane
