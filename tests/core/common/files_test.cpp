// Moving without replacing, and the folder lock when its holder moves the
// folder away.
#include "core/common/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::ler_arquivo;

// A pipe where a document should be (a history, a contour session's file)
// is refused at once: nobody will ever write into it.
TEST(LerArquivoInteiro, PipeNoLugarDoArquivoERecusado) {
  teste::PastaTemporaria tmp;
  const fs::path pipe = tmp.caminho() / "medidas.json";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto lido = ler_arquivo_inteiro(pipe);
  ASSERT_FALSE(lido);
  EXPECT_EQ(lido.error(), "não consegui ler " + pipe.string() + ": não é um arquivo comum");

  escrever_arquivo(tmp.caminho() / "comum.json", "{}");
  auto comum = ler_arquivo_inteiro(tmp.caminho() / "comum.json");
  ASSERT_TRUE(comum && comum->conteudo);
  EXPECT_EQ(*comum->conteudo, "{}");
  auto ausente = ler_arquivo_inteiro(tmp.caminho() / "nao-existe.json");
  ASSERT_TRUE(ausente);
  EXPECT_FALSE(ausente->conteudo);
}

TEST(MoverSemSubstituir, MoveOuDeixaTudoComoEsta) {
  teste::PastaTemporaria tmp;
  const fs::path a = tmp.caminho() / "a.txt", b = tmp.caminho() / "b.txt";
  escrever_arquivo(a, "A");
  escrever_arquivo(b, "B");
  // A name taken by a file, by a folder (even an empty one) or by a link that
  // leads nowhere: nothing moves, nothing is replaced.
  fs::create_directories(tmp.caminho() / "vazia");
  fs::create_symlink(tmp.caminho() / "ninguem", tmp.caminho() / "quebrada");
  for (const char* tomado : {"b.txt", "vazia", "quebrada"}) {
    auto r = mover_sem_substituir(a, tmp.caminho() / tomado);
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(*r) << tomado;
  }
  EXPECT_EQ(ler_arquivo(a), "A");
  EXPECT_EQ(ler_arquivo(b), "B");
  EXPECT_TRUE(fs::is_empty(tmp.caminho() / "vazia"));

  auto r = mover_sem_substituir(a, tmp.caminho() / "c.txt");
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(*r);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(ler_arquivo(tmp.caminho() / "c.txt"), "A");

  EXPECT_EQ(mover_sem_substituir(tmp.caminho() / "nada", tmp.caminho() / "d").error(),
            "No such file or directory");
}

TEST(TravaDePasta, QuemEsperavaNaoGravaNaPastaMovida) {
  for (const bool recriada : {false, true}) {
    teste::PastaTemporaria tmp;
    const fs::path pasta = tmp.caminho() / "Ana", arquivada = tmp.caminho() / "Arquivados";
    fs::create_directories(pasta);
    auto trava = travar_pasta(pasta);
    ASSERT_TRUE(trava) << trava.error();
    auto esperando = std::async(std::launch::async, [&] { return travar_pasta(pasta); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The holder moves the folder away (and maybe a new one takes its name),
    // then lets go.
    if (recriada) {
      // Swap in one step: a waiter that looks in between must not find the name empty.
      fs::create_directories(arquivada);
      ASSERT_EQ(::renameat2(AT_FDCWD, pasta.c_str(), AT_FDCWD, arquivada.c_str(), RENAME_EXCHANGE), 0);
    } else {
      fs::rename(pasta, arquivada);
    }
    *trava = TravaDePasta();
    auto depois = esperando.get();
    if (!recriada) {
      ASSERT_FALSE(depois);
      EXPECT_EQ(depois.error(),
                "não consegui abrir " + pasta.string() + ": No such file or directory");
      continue;
    }
    ASSERT_TRUE(depois) << depois.error();
    ASSERT_TRUE(gravar_arquivo_atomico(*depois, "x.txt", "novo"));
    EXPECT_TRUE(fs::exists(pasta / "x.txt"));
    EXPECT_FALSE(fs::exists(arquivada / "x.txt"));
  }
}

}  // namespace
}  // namespace quorlane
