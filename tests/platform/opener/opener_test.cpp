// The desktop opener with a stand-in for the handler program: what it is
// given, where it runs, and how its end is read.
#include "platform/opener/opener.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/opener/opener_recording.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::ler_arquivo;

// Tests here point the opener at a shell script in a temporary folder. The files it writes, or
// their absence, tell how it was started and whether it ran at all.
class AbridorComPrograma : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = tmp_.caminho();
    // The name holds a command substitution, both kinds of quote and a semicolon, so passing it
    // through a shell would create `injetado` or break the argument apart.
    pasta_ = base_ / "Pacientes $(touch injetado) 'x' \"y\"; ls";
    fs::create_directories(pasta_);
  }

  // A program that writes its arguments (one per line) and its folder, then
  // runs `depois`.
  std::shared_ptr<Abridor> abridor(const std::string& depois,
                                   std::chrono::milliseconds espera = std::chrono::seconds(30)) {
    const fs::path programa = base_ / "abridor-de-teste";
    // The redirect targets stand in single quotes, so base_ itself must hold none; the awkward
    // characters are kept to pasta_. `depois` comes last, so both records are written before the
    // script exits, sleeps or kills itself.
    escrever_arquivo(programa, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                   (base_ / "argumentos").string() + "'\npwd > '" +
                                   (base_ / "onde").string() + "'\n" + depois + "\n");
    fs::permissions(programa, fs::perms::owner_all);
    return criar_abridor_do_sistema(
        {.usar_barramento = false, .programa = programa.string(), .espera = espera});
  }

  teste::PastaTemporaria tmp_;
  fs::path base_, pasta_;
};

TEST_F(AbridorComPrograma, UmArgumentoSemShellNumaPastaPrivada) {
  ASSERT_TRUE(abridor("exit 0")->abrir_pasta(pasta_));
  EXPECT_EQ(ler_arquivo(base_ / "argumentos"), pasta_.string() + "\n");
  EXPECT_FALSE(fs::exists(base_ / "injetado"));
  // pwd ends its line with a newline, so the path is this text less its last character.
  const std::string onde = ler_arquivo(base_ / "onde");
  EXPECT_NE(onde.find("quorlane-abridor-"), std::string::npos) << onde;
  EXPECT_FALSE(fs::exists(onde.substr(0, onde.size() - 1))) << "the private folder is left behind";
}

// A non-zero exit, death by a signal and a program that cannot be started each count as failure.
TEST_F(AbridorComPrograma, FalhasDoPrograma) {
  EXPECT_FALSE(abridor("exit 3")->abrir_pasta(pasta_));
  EXPECT_FALSE(abridor("kill -9 $$")->abrir_pasta(pasta_));
  auto ausente =
      criar_abridor_do_sistema({.usar_barramento = false, .programa = (base_ / "nada").string()});
  EXPECT_FALSE(ausente->abrir_pasta(pasta_));
}

TEST_F(AbridorComPrograma, SoPastasExistentesPorCaminhoAbsoluto) {
  auto a = abridor("exit 0");
  EXPECT_FALSE(a->abrir_pasta("Pacientes"));
  EXPECT_FALSE(a->abrir_pasta(base_ / "nada"));
  escrever_arquivo(base_ / "arquivo", "");
  EXPECT_FALSE(a->abrir_pasta(base_ / "arquivo"));
  // The script writes this file before anything else, so its absence shows the paths were refused
  // before a start.
  EXPECT_FALSE(fs::exists(base_ / "argumentos")) << "the program ran";
}

TEST_F(AbridorComPrograma, ProgramaQueContinuaAbertoNaoPrendeOChamador) {
  // A file manager that stays in the foreground is taken as showing the folder.
  ASSERT_TRUE(
      abridor("sleep 3; touch '" + (base_ / "fim").string() + "'", std::chrono::milliseconds(200))
          ->abrir_pasta(pasta_));
  // The wait is 200 ms and the script sleeps 3 s before it makes `fim`, so a missing `fim` means
  // the call returned while the script was still running.
  EXPECT_FALSE(fs::exists(base_ / "fim"));
}

TEST(AbridorQueRegistra, RegistraOuFalha) {
  std::vector<fs::path> ouvidas;
  AbridorQueRegistra a([&](const fs::path& p) { ouvidas.push_back(p); });
  ASSERT_TRUE(a.abrir_pasta("/p/Ana"));
  // A refused opening reaches neither the list nor the callback, so both still hold /p/Ana alone.
  a.definir_falha(true);
  EXPECT_FALSE(a.abrir_pasta("/p/Bia"));
  EXPECT_EQ(a.abertas(), std::vector<fs::path>{"/p/Ana"});
  EXPECT_EQ(ouvidas, std::vector<fs::path>{"/p/Ana"});
}

}  // namespace
}  // namespace quorlane
