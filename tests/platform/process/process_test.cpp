/*
 * Runs real child processes through executar_programa and checks the ways a run can end. A program
 * that started gives a value, with either an exit status or tempo_esgotado set; one that could not
 * be started gives an error text instead. The last test checks that the folder of a PastaPrivada
 * lives exactly as long as the object.
 */
#include "platform/process/process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/programs.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

TEST(Processo, StatusPastaEArgumentosSemShell) {
  // After `sh -c script` the next word becomes $0, so the file holds the argument as the program
  // got it. Writing to the relative name `saida` also shows that the program ran in the given
  // folder.
  teste::PastaTemporaria pasta;
  // The argument reaches the program as one word, ";" and all.
  auto fim = executar_programa({"sh", "-c", "printf %s \"$0\" > saida; exit 3", "a b; rm -rf x"},
                               5s, pasta.caminho());
  ASSERT_TRUE(fim) << fim.error();
  EXPECT_EQ(fim->status, 3);
  EXPECT_FALSE(fim->tempo_esgotado);
  std::ifstream saida(pasta.caminho() / "saida");
  std::string lido((std::istreambuf_iterator<char>(saida)), {});
  EXPECT_EQ(lido, "a b; rm -rf x");
}

TEST(Processo, ProgramaQueNaoExiste) {
  auto fim = executar_programa({"quorlane-programa-que-nao-existe", "-version"}, 5s);
  ASSERT_FALSE(fim);
  EXPECT_EQ(fim.error(),
            "não consegui iniciar quorlane-programa-que-nao-existe: arquivo ou pasta inexistente");
}

TEST(Processo, TempoEsgotadoMataOProgramaEOQueEleIniciou) {
  teste::PastaTemporaria pasta;
  const auto inicio = std::chrono::steady_clock::now();
  auto fim =
      executar_programa({"sh", "-c", "sleep 30 & echo $! > filho; wait"}, 300ms, pasta.caminho());
  ASSERT_TRUE(fim) << fim.error();
  EXPECT_TRUE(fim->tempo_esgotado);
  EXPECT_FALSE(fim->status);
  // Well under the 30 s sleep: waiting for the background child instead of killing it would
  // overrun this bound.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 10s);
  std::ifstream arquivo(pasta.caminho() / "filho");
  std::string filho;
  ASSERT_TRUE(std::getline(arquivo, filho));
  // The orphan is reaped by whoever adopts it; give it a moment.
  for (int i = 0; i < 200 && teste::processo_rodando(filho); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(teste::processo_rodando(filho));
}

TEST(Processo, PastaPrivadaSomeComOQueGuarda) {
  std::filesystem::path onde;
  {
    auto pasta = PastaPrivada::criar();
    ASSERT_TRUE(pasta) << pasta.error();
    onde = pasta->caminho();
    EXPECT_EQ(std::filesystem::status(onde).permissions(), std::filesystem::perms::owner_all);
    std::ofstream(onde / "x") << "x";
  }
  EXPECT_FALSE(std::filesystem::exists(onde));
}

}  // namespace
}  // namespace quorlane
