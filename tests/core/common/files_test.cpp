// Moving without replacing, the folder lock when its holder moves the
// folder away, the work inside a locked folder through its descriptor, and
// whether a folder lies inside another however the path reaches it.
#include "core/common/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <future>
#include <limits>
#include <thread>

#include "tests/support/refused_rename.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::ler_arquivo;

// Runs `corpo` in a child process with a mount namespace of its own, made
// private (nothing mounted there is seen outside), and answers its exit
// code: what `corpo` returns, or 77 where the system allows no namespace
// (`corpo` may end the child with 77 too, when a mount is refused).
int num_espaco_de_montagem_proprio(const std::function<int()>& corpo) {
  const pid_t filho = ::fork();
  if (filho < 0) return -1;
  if (filho == 0) {
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    ::_exit(corpo());
  }
  int estado = 0;
  if (::waitpid(filho, &estado, 0) != filho || !WIFEXITED(estado)) return -1;
  return WEXITSTATUS(estado);
}

// A pipe where a document should be (a history, a contour session's file)
// is refused at once: nobody will ever write into it.
TEST(CitarCaminho, CorteGuardaAPastaDoPacienteEOArquivo) {
  const std::string pacientes = "/home/ana/" + std::string(300, 'p') + "/Pacientes";
  const std::string fim = "Conceição Araújo/Laudo 2025-03-05.pdf";
  const std::string citado = citar_caminho(pacientes + "/" + fim);
  // 200 characters of the path in all: its start, the cut, the last two parts.
  EXPECT_EQ(citado, pacientes.substr(0, 200 - 38) + "…/" + fim);
  // Short paths whole; a path of one long part as any value.
  EXPECT_EQ(citar_caminho("/home/ana/Pacientes/" + fim), "/home/ana/Pacientes/" + fim);
  EXPECT_EQ(citar_caminho("/" + std::string(300, 'x')), "/" + std::string(199, 'x') + "…");
  // Parts longer than a name can be are cut as well: never a 10 MB message.
  const std::string longo(10u << 20, 'x');
  EXPECT_EQ(citar_caminho("/p/" + longo + "/Laudo.pdf"),
            "…/" + std::string(200, 'x') + "…/Laudo.pdf");
}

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

// A limit reads the file's beginning and tells whether more follows; a link
// is followed or refused as asked.
TEST(LerArquivoInteiro, LimiteELink) {
  teste::PastaTemporaria tmp;
  const fs::path arquivo = tmp.caminho() / "dez.txt", atalho = tmp.caminho() / "atalho.txt";
  escrever_arquivo(arquivo, "0123456789");
  fs::create_symlink(arquivo, atalho);
  const struct {
    std::uint64_t limite;
    const char* conteudo;
    bool cortado;
  } casos[] = {{0, "", true}, {3, "012", true}, {9, "012345678", true}, {10, "0123456789", false},
               {11, "0123456789", false}, {std::numeric_limits<std::uint64_t>::max(), "0123456789", false}};
  for (const auto& c : casos) {
    auto lido = ler_arquivo_inteiro(arquivo, {.limite = c.limite});
    ASSERT_TRUE(lido && lido->conteudo) << c.limite;
    EXPECT_EQ(*lido->conteudo, c.conteudo) << c.limite;
    EXPECT_EQ(lido->cortado, c.cortado) << c.limite;
  }
  auto seguido = ler_arquivo_inteiro(atalho);
  ASSERT_TRUE(seguido && seguido->conteudo);
  EXPECT_EQ(*seguido->conteudo, "0123456789");
  auto recusado = ler_arquivo_inteiro(atalho, {.link = LinkSimbolico::recusar});
  ASSERT_FALSE(recusado);
  EXPECT_EQ(recusado.error(), "não consegui ler " + atalho.string() + ": é um link simbólico");

  // The type is checked on what was opened, before a byte is read.
  const fs::path pipe = tmp.caminho() / "fila";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const LinkSimbolico link : {LinkSimbolico::seguir, LinkSimbolico::recusar}) {
    auto aberto = abrir_para_ler(pipe, link);
    ASSERT_FALSE(aberto);
    EXPECT_EQ(aberto.error(), "não é um arquivo comum");
    auto limitado = ler_arquivo_inteiro(pipe, {.link = link, .limite = 32});
    ASSERT_FALSE(limitado);
    EXPECT_EQ(limitado.error(), "não consegui ler " + pipe.string() + ": não é um arquivo comum");
  }
  auto ausente = abrir_para_ler(tmp.caminho() / "nada");
  ASSERT_TRUE(ausente);
  EXPECT_FALSE(*ausente);
}

// The folder lock refuses a folder that is a link (to a folder, to a file or
// to nothing), unless told to follow it; nothing is written where it points.
TEST(TravaDePasta, LinkERecusadoSalvoQuandoSeguido) {
  teste::PastaTemporaria tmp;
  const fs::path real = tmp.caminho() / "real";
  fs::create_directories(real);
  escrever_arquivo(tmp.caminho() / "arquivo", "x");
  const fs::path para_pasta = tmp.caminho() / "atalho", para_arquivo = tmp.caminho() / "atalho do arquivo",
                 quebrado = tmp.caminho() / "quebrado";
  fs::create_directory_symlink(real, para_pasta);
  fs::create_symlink(tmp.caminho() / "arquivo", para_arquivo);
  fs::create_symlink(tmp.caminho() / "ninguem", quebrado);
  // The target named (as the link writes it, relative to the link's
  // folder), and what to do.
  fs::create_directory_symlink("real", tmp.caminho() / "relativo");
  for (const fs::path& link : {para_pasta, tmp.caminho() / "relativo"})
    EXPECT_EQ(texto_de_pasta_ligada(link),
              "a pasta " + link.string() + " é um atalho (link simbólico) para " + real.string() +
                  "; por segurança, nada é lido, gravado, movido ou apagado através dela. Para usá-la, troque o "
                  "atalho pela própria pasta: apague o atalho e, se " + real.string() +
                  " for mesmo esta pasta, mova-a para o lugar dele");
  const std::string ninguem = (tmp.caminho() / "ninguem").string();
  EXPECT_EQ(texto_de_pasta_ligada(quebrado),
            "a pasta " + quebrado.string() + " é um atalho (link simbólico) para " + ninguem +
                ", que não está acessível agora (arquivo ou pasta inexistente; um disco desconectado?); por "
                "segurança, nada é lido, gravado, movido ou apagado através dela. Para usá-la, troque o atalho pela "
                "própria pasta: apague o atalho e, se " + ninguem + " for mesmo esta pasta, mova-a para o lugar dele");
  EXPECT_EQ(texto_de_pasta_ligada(real),
            "a pasta " + real.string() +
                " é um atalho (link simbólico) para outro lugar; por segurança, nada é lido, gravado, movido ou "
                "apagado através dela");
  for (const fs::path& link : {para_pasta, para_arquivo, quebrado}) {
    auto t = travar_pasta(link);
    ASSERT_FALSE(t) << link;
    EXPECT_EQ(t.error(), texto_de_pasta_ligada(link));
    auto uma = tentar_travar_pasta(link);
    ASSERT_FALSE(uma) << link;
    EXPECT_EQ(uma.error(), texto_de_pasta_ligada(link));
    auto avulsa = gravar_arquivo_atomico(link / "a.txt", "x");
    ASSERT_FALSE(avulsa) << link;
  }
  EXPECT_TRUE(fs::is_empty(real));
  // A plain file where the folder should be is no link.
  EXPECT_EQ(travar_pasta(tmp.caminho() / "arquivo").error(),
            "não consegui abrir " + (tmp.caminho() / "arquivo").string() + ": não é uma pasta");

  auto seguida = travar_pasta(para_pasta, kEsperaPelaPasta, LinkSimbolico::seguir);
  ASSERT_TRUE(seguida) << seguida.error();
  ASSERT_TRUE(gravar_arquivo_atomico(*seguida, "a.txt", "x"));
  EXPECT_EQ(ler_arquivo(real / "a.txt"), "x");
}

// A name of the patients folder that can be a patient's: not hidden, not
// the archive, not one of the folders a drive keeps at its root, in any
// letter case.
TEST(NomesDaPastaDePacientes, PastasDoDiscoNaoSaoPacientes) {
  for (const char* nao : {"", ".", "..", ".snapshots", ".Trash-1000", ".Spotlight-V100", ".fseventsd", "Arquivados",
                          "ARQUIVADOS", "lost+found", "LOST+FOUND", "System Volume Information",
                          "system volume information", "$RECYCLE.BIN", "$Recycle.Bin", "RECYCLER", "Recycled",
                          "FOUND.000", "found.123"}) {
    EXPECT_FALSE(pode_ser_paciente(nao)) << nao;
  }
  for (const char* sim : {"Ana", "lost found", "lost+found 2", "FOUND.0001", "FOUND.00a", "Found", "Recycle Bin",
                          "System Volume", "Arquivados antigos"}) {
    EXPECT_TRUE(pode_ser_paciente(sim)) << sim;
  }
}

// The same whichever way the file system lets the move be made: in one
// step, or (the flag refused, as a user-space file system refuses it) by a
// second name then the first one's removal, or (second names refused too)
// by a rename once the name is seen free. A file and a folder alike.
TEST(MoverSemSubstituir, MoveOuDeixaTudoComoEsta) {
  enum Como { num_passo, por_link, conferindo };
  for (const Como como : {num_passo, por_link, conferindo}) {
    SCOPED_TRACE(como);
    std::optional<teste::RenomeacaoRecusada> recusada;
    if (como != num_passo) recusada.emplace(teste::RenomeacaoRecusada::Recusas{.link = como == conferindo});
    for (const bool pasta : {false, true}) {
      SCOPED_TRACE(pasta ? "pasta" : "arquivo");
      teste::PastaTemporaria tmp;
      const fs::path a = tmp.caminho() / "a.txt", b = tmp.caminho() / "b.txt";
      if (pasta)
        escrever_arquivo(a / "dentro.txt", "A");
      else
        escrever_arquivo(a, "A");
      escrever_arquivo(b, "B");
      // A name taken by a file, by a folder (even an empty one) or by a link
      // that leads nowhere: nothing moves, nothing is replaced.
      fs::create_directories(tmp.caminho() / "vazia");
      fs::create_symlink(tmp.caminho() / "ninguem", tmp.caminho() / "quebrada");
      for (const char* tomado : {"b.txt", "vazia", "quebrada"}) {
        auto r = mover_sem_substituir(a, tmp.caminho() / tomado);
        ASSERT_TRUE(r) << r.error();
        EXPECT_FALSE(*r) << tomado;
      }
      EXPECT_EQ(ler_arquivo(pasta ? a / "dentro.txt" : a), "A");
      EXPECT_EQ(ler_arquivo(b), "B");
      EXPECT_TRUE(fs::is_empty(tmp.caminho() / "vazia"));
      EXPECT_TRUE(fs::is_symlink(tmp.caminho() / "quebrada"));

      auto r = mover_sem_substituir(a, tmp.caminho() / "c.txt");
      ASSERT_TRUE(r) << r.error();
      EXPECT_TRUE(*r);
      EXPECT_FALSE(fs::exists(fs::symlink_status(a)));
      EXPECT_EQ(ler_arquivo(pasta ? tmp.caminho() / "c.txt" / "dentro.txt" : tmp.caminho() / "c.txt"), "A");
      if (!pasta) {
        EXPECT_EQ(fs::hard_link_count(tmp.caminho() / "c.txt"), 1u);
      }
      EXPECT_EQ(mover_sem_substituir(tmp.caminho() / "nada", tmp.caminho() / "d").error(),
                "arquivo ou pasta inexistente");
    }
    if (recusada) {
      EXPECT_GT(recusada->recusadas(), 0);
    }
  }
}

// No way works (the flag, second names and renames all refused): the move
// says so in plain words, and nothing moved.
TEST(MoverSemSubstituir, QuandoNenhumaFormaServeDizPorQue) {
  teste::PastaTemporaria tmp;
  escrever_arquivo(tmp.caminho() / "a.txt", "A");
  fs::create_directories(tmp.caminho() / "Destino");
  auto origem = travar_pasta(tmp.caminho());
  auto destino = travar_pasta(tmp.caminho() / "Destino");
  ASSERT_TRUE(origem && destino);
  teste::RenomeacaoRecusada recusada({.link = true, .renomear = true});
  const auto r = mover_sem_substituir(*origem, "a.txt", *destino, "a.txt");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "o disco ou a pasta de rede onde ela fica não aceitou nenhuma das formas de mover sem o risco de "
            "substituir o que já estiver lá (mover sem substituir: argumento inválido; criar um segundo nome para o "
            "arquivo: operação não permitida; renomear depois de conferir que o nome está livre: erro de "
            "entrada/saída); nada foi movido");
  EXPECT_EQ(ler_arquivo(tmp.caminho() / "a.txt"), "A");
  EXPECT_TRUE(fs::is_empty(tmp.caminho() / "Destino"));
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
                "não consegui abrir " + pasta.string() + ": arquivo ou pasta inexistente");
      continue;
    }
    ASSERT_TRUE(depois) << depois.error();
    ASSERT_TRUE(gravar_arquivo_atomico(*depois, "x.txt", "novo"));
    EXPECT_TRUE(fs::exists(pasta / "x.txt"));
    EXPECT_FALSE(fs::exists(arquivada / "x.txt"));
  }
}

// Everything inside a locked folder goes through its descriptor: once the
// folder has been swapped for a link, reads, writes, sub-folders, moves and
// the deletion still reach the folder that was locked, or are refused.
TEST(DentroDaPastaTravada, OLinkPostoDepoisNaoLevaANadaAtravesDele) {
  teste::PastaTemporaria tmp;
  const fs::path pasta = tmp.caminho() / "Ana", outra = tmp.caminho() / "Outra", fora = tmp.caminho() / "Fora";
  escrever_arquivo(pasta / "nota.txt", "da Ana");
  escrever_arquivo(pasta / "sub" / "a.txt", "a");
  escrever_arquivo(fora / "nota.txt", "de fora");
  fs::create_directories(outra);
  auto trava = travar_pasta(pasta);
  ASSERT_TRUE(trava) << trava.error();
  auto destino = travar_pasta(outra);
  ASSERT_TRUE(destino) << destino.error();
  // The folder moves away and a link to another folder takes its name.
  fs::rename(pasta, tmp.caminho() / "Ana movida");
  fs::create_directory_symlink(fora, pasta);

  EXPECT_EQ(*ler_arquivo_inteiro(*trava, "nota.txt")->conteudo, "da Ana");
  ASSERT_TRUE(gravar_arquivo_atomico(*trava, "nova.txt", "x"));
  auto sub = travar_subpasta(*trava, "transcricoes");
  ASSERT_TRUE(sub) << sub.error();
  ASSERT_TRUE(gravar_arquivo_atomico(*sub, "t.txt", "fala"));
  EXPECT_EQ(mover_sem_substituir(*trava, "nova.txt", *destino, "nova.txt").value_or(false), true);
  EXPECT_EQ(ler_arquivo(tmp.caminho() / "Ana movida" / "transcricoes" / "t.txt"), "fala");
  EXPECT_EQ(ler_arquivo(outra / "nova.txt"), "x");
  // The deletion refuses: the path names a link now, not the locked folder.
  EXPECT_EQ(conferir_lugar_da_pasta(*trava).error(), texto_de_pasta_ligada(pasta));
  EXPECT_EQ(apagar_pasta_travada(*trava).error(), texto_de_pasta_ligada(pasta));
  EXPECT_EQ(ler_arquivo(tmp.caminho() / "Ana movida" / "nota.txt"), "da Ana");
  // The link's target is as it was.
  EXPECT_EQ(ler_arquivo(fora / "nota.txt"), "de fora");
  EXPECT_EQ(std::distance(fs::directory_iterator(fora), fs::directory_iterator()), 1);

  // Back in place, the deletion empties the folder through its descriptor
  // (a link inside is removed, never followed) and removes it.
  fs::remove(pasta);
  fs::rename(tmp.caminho() / "Ana movida", pasta);
  fs::create_directory_symlink(fora, pasta / "sub" / "atalho");
  ASSERT_TRUE(apagar_pasta_travada(*trava));
  EXPECT_FALSE(fs::exists(pasta));
  EXPECT_EQ(ler_arquivo(fora / "nota.txt"), "de fora");
}

TEST(DentroDaPastaTravada, SubpastaQueELinkOuArquivoERecusada) {
  teste::PastaTemporaria tmp;
  const fs::path pasta = tmp.caminho() / "Ana";
  fs::create_directories(pasta);
  fs::create_directories(tmp.caminho() / "Fora");
  fs::create_directory_symlink(tmp.caminho() / "Fora", pasta / "ligada");
  escrever_arquivo(pasta / "arquivo", "x");
  auto trava = travar_pasta(pasta);
  ASSERT_TRUE(trava) << trava.error();
  EXPECT_EQ(travar_subpasta(*trava, "ligada").error(), texto_de_pasta_ligada(pasta / "ligada"));
  EXPECT_EQ(travar_subpasta(*trava, "arquivo", "sem pasta: ").error(), "sem pasta: não é uma pasta");
  for (const char* nome : {"", ".", "..", "a/b"})
    EXPECT_EQ(travar_subpasta(*trava, nome, "sem pasta: ").error(), "sem pasta: argumento inválido") << nome;
  EXPECT_TRUE(fs::is_empty(tmp.caminho() / "Fora"));

  // Opened for reading only: nothing is made, a link is refused the same way.
  auto nenhuma = travar_subpasta_existente(*trava, "nao-existe");
  ASSERT_TRUE(nenhuma) << nenhuma.error();
  EXPECT_FALSE(*nenhuma);
  EXPECT_FALSE(fs::exists(pasta / "nao-existe"));
  EXPECT_EQ(travar_subpasta_existente(*trava, "ligada").error(), texto_de_pasta_ligada(pasta / "ligada"));
  EXPECT_EQ(travar_subpasta_existente(*trava, "arquivo").error(),
            "não consegui abrir " + (pasta / "arquivo").string() + ": não é uma pasta");
  fs::create_directories(pasta / "sub");
  auto sub = travar_subpasta_existente(*trava, "sub");
  ASSERT_TRUE(sub && *sub);
  EXPECT_EQ((*sub)->pasta(), pasta / "sub");

  auto sem_pasta = travar_pasta_existente(tmp.caminho() / "Bia");
  ASSERT_TRUE(sem_pasta) << sem_pasta.error();
  EXPECT_FALSE(*sem_pasta);
  EXPECT_FALSE(fs::exists(tmp.caminho() / "Bia"));
  EXPECT_EQ(travar_pasta_existente(pasta / "ligada").error(), texto_de_pasta_ligada(pasta / "ligada"));
}

// A folder is inside another however the path reaches it: through a link,
// a way round with "..", or a second mount of the same folder.
TEST(DentroDaPasta, PorQualquerCaminho) {
  teste::PastaTemporaria tmp;
  const fs::path pacientes = tmp.caminho() / "Pacientes", segunda = tmp.caminho() / "Segunda";
  fs::create_directories(pacientes / "Ana" / "transcricoes");
  fs::create_directories(segunda);
  fs::create_directories(tmp.caminho() / "Terceira");
  fs::create_directories(tmp.caminho() / "Fora");
  fs::create_directory_symlink(pacientes, tmp.caminho() / "Atalho");
  const struct {
    fs::path caminho;
    bool dentro;
  } casos[] = {
      {pacientes, true},
      {pacientes / "Ana", true},
      {pacientes / "Ana" / "ainda" / "nao" / "feita", true},
      {pacientes / "Bia" / ".." / "Ana", true},
      {tmp.caminho() / "Atalho" / "Ana", true},
      {tmp.caminho() / "Pacientes-copias", false},
      {tmp.caminho(), false},
      {segunda, false},
  };
  for (const auto& c : casos) EXPECT_EQ(dentro_da_pasta(c.caminho, pacientes), c.dentro) << c.caminho;

  // A second mount of the patients folder: no link anywhere on the path, the
  // same folder (device and inode). Mounted in a namespace of a child of its
  // own, where the system allows one.
  const int estado = num_espaco_de_montagem_proprio([&] {
    if (::mount(pacientes.c_str(), segunda.c_str(), nullptr, MS_BIND, nullptr) != 0) ::_exit(77);
    bool certo = dentro_da_pasta(segunda, pacientes) && dentro_da_pasta(segunda / "Ana", pacientes) &&
                 dentro_da_pasta(segunda / "Ana" / "nova", pacientes) &&
                 !dentro_da_pasta(tmp.caminho() / "Pacientes-copias", pacientes);
    // A second mount of a folder inside it (a patient's, a sub-folder of
    // one): ".." from there leads away from the patients folder.
    for (const fs::path& dentro : {pacientes / "Ana", pacientes / "Ana" / "transcricoes"}) {
      const fs::path terceira = tmp.caminho() / "Terceira";
      if (::mount(dentro.c_str(), terceira.c_str(), nullptr, MS_BIND, nullptr) != 0) ::_exit(77);
      auto trava = travar_pasta(terceira);
      certo = certo && dentro_da_pasta(terceira, pacientes) && dentro_da_pasta(terceira / "nova", pacientes) &&
              trava && dentro_da_pasta(*trava, pacientes) && !dentro_da_pasta(*trava, tmp.caminho() / "Segunda-nao");
      trava = falha("");
      if (::umount(terceira.c_str()) != 0) ::_exit(1);
    }
    // The locked folder itself, whatever its path names by now.
    auto fora = travar_pasta(tmp.caminho() / "Fora");
    certo = certo && fora && !dentro_da_pasta(*fora, pacientes);
    fs::rename(tmp.caminho() / "Fora", pacientes / "Movida");
    certo = certo && dentro_da_pasta(*fora, pacientes);
    return certo ? 0 : 1;
  });
  if (estado == 77) GTEST_SKIP() << "sem permissão para montar uma segunda vez a pasta";
  EXPECT_EQ(estado, 0);
}

// A file of a patient folder that may be another patient's is never read,
// refused by name with what to do: a link, a second name in another
// patient's folder (right in it, or deeper). A second name outside the
// patients folder (a snapshot of it made with hard links), in her own
// folder, in a hidden folder (a snapshot kept inside), in the archive or
// deeper than the walk looks is no one else's: read as hers. A file of her
// own (or none) reads as before.
TEST(ArquivoProprio, SoOQueEDelaELido) {
  teste::PastaTemporaria tmp;
  const fs::path pacientes = tmp.caminho() / "Pacientes";
  const fs::path ana = pacientes / "Ana", bia = pacientes / "Bia", copia = tmp.caminho() / "copia";
  escrever_arquivo(ana / "proprio.json", "da Ana");
  escrever_arquivo(bia / "historico.json", "da Bia");
  escrever_arquivo(pacientes / "Arquivados" / "Caio 2024-01-01" / "sub" / "laudo.pdf", "do Caio");
  escrever_arquivo(ana / "na-copia.json", "da Ana, copiada");
  escrever_arquivo(ana / "dois-nomes-dela.json", "da Ana, duas vezes");
  escrever_arquivo(ana / "no-retrato.json", "da Ana, no retrato");
  escrever_arquivo(ana / "na-sincronizacao.json", "da Ana, sincronizada");
  escrever_arquivo(ana / "no-fundo.json", "da Ana, lá no fundo");
  escrever_arquivo(bia / "fotos" / "2023" / "praia.jpg", "foto da Bia");
  escrever_arquivo(pacientes / "solto.txt", "de ninguém");
  fs::path fundo = bia / "biblioteca";
  for (int i = 0; i < 40; ++i) fundo /= "nivel";
  fs::create_directories(fundo);
  fs::create_directories(pacientes / ".snapshots" / "2025-03-19" / "Ana");
  fs::create_directories(bia / ".sync");
  fs::create_hard_link(ana / "no-retrato.json", pacientes / ".snapshots" / "2025-03-19" / "Ana" / "no-retrato.json");
  fs::create_hard_link(ana / "na-sincronizacao.json", bia / ".sync" / "na-sincronizacao.json");
  fs::create_hard_link(ana / "no-fundo.json", fundo / "no-fundo.json");
  fs::create_hard_link(bia / "fotos" / "2023" / "praia.jpg", ana / "praia.jpg");
  fs::create_directories(copia);
  fs::create_directories(ana / "backup");
  fs::create_hard_link(ana / "na-copia.json", copia / "na-copia.json");
  fs::create_hard_link(ana / "dois-nomes-dela.json", ana / "backup" / "dois-nomes-dela.json");
  fs::create_hard_link(pacientes / "solto.txt", ana / "solto.txt");
  fs::create_symlink(bia / "historico.json", ana / "atalho.json");
  fs::create_symlink(bia / "sumiu.json", ana / "quebrado.json");
  fs::create_hard_link(bia / "historico.json", ana / "segundo-nome.json");
  fs::create_hard_link(pacientes / "Arquivados" / "Caio 2024-01-01" / "sub" / "laudo.pdf", ana / "arquivado.pdf");
  fs::create_directories(ana / "pasta.json");
  auto trava = travar_pasta(ana);
  ASSERT_TRUE(trava) << trava.error();

  const struct {
    const char* nome;
    std::optional<std::string> conteudo;  // read; none: nothing there
    std::string erro;                     // refused with this text (conteudo unused)
  } casos[] = {
      {"proprio.json", "da Ana", ""},
      {"ausente.json", std::nullopt, ""},
      {"na-copia.json", "da Ana, copiada", ""},
      {"dois-nomes-dela.json", "da Ana, duas vezes", ""},
      {"solto.txt", "de ninguém", ""},
      {"atalho.json", std::nullopt, texto_de_arquivo_ligado(ana / "atalho.json")},
      {"quebrado.json", std::nullopt, texto_de_arquivo_ligado(ana / "quebrado.json")},
      {"segundo-nome.json", std::nullopt,
       texto_de_arquivo_com_outro_nome(ana / "segundo-nome.json", bia / "historico.json")},
      {"arquivado.pdf", "do Caio", ""},
      {"no-retrato.json", "da Ana, no retrato", ""},
      {"na-sincronizacao.json", "da Ana, sincronizada", ""},
      {"no-fundo.json", "da Ana, lá no fundo", ""},
      {"praia.jpg", std::nullopt,
       texto_de_arquivo_com_outro_nome(ana / "praia.jpg", bia / "fotos" / "2023" / "praia.jpg", bia)},
      {"pasta.json", std::nullopt, "não consegui ler " + (ana / "pasta.json").string() + ": é uma pasta"},
  };
  OutrosNomes uma_vez;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    for (const int como : {0, 1, 2}) {
      const auto lido = como == 0   ? ler_arquivo_proprio(*trava, c.nome)
                        : como == 1 ? ler_arquivo_proprio(ana / c.nome)
                                    : ler_arquivo_proprio(*trava, c.nome, {}, {nullptr, &uma_vez});
      if (!c.erro.empty()) {
        ASSERT_FALSE(lido);
        EXPECT_EQ(lido.error(), c.erro);
        continue;
      }
      ASSERT_TRUE(lido) << lido.error();
      EXPECT_EQ(lido->conteudo, c.conteudo);
    }
    // The look without opening says the same.
    const auto conferido = conferir_arquivo_proprio(*trava, c.nome);
    if (c.erro.empty() || std::string_view(c.nome) == "pasta.json") {
      EXPECT_TRUE(conferido) << conferido.error();
    } else {
      ASSERT_FALSE(conferido);
      EXPECT_EQ(conferido.error(), c.erro);
    }
  }
  // Bia's own name of the file has its other in Ana's folder: refused too.
  auto da_bia = travar_pasta(bia);
  ASSERT_TRUE(da_bia) << da_bia.error();
  EXPECT_EQ(ler_arquivo_proprio(*da_bia, "historico.json").error(),
            texto_de_arquivo_com_outro_nome(bia / "historico.json", ana / "segundo-nome.json"));
  // A name given after the walk is seen: Ana's own file, a name of it put in
  // Bia's folder now, is refused in Bia's folder, walked again.
  fs::create_hard_link(ana / "na-copia.json", bia / "de-agora.json");
  EXPECT_EQ(ler_arquivo_proprio(*da_bia, "de-agora.json", {}, {nullptr, &uma_vez}).error(),
            texto_de_arquivo_com_outro_nome(bia / "de-agora.json", ana / "na-copia.json"));
  EXPECT_EQ(ler_arquivo(bia / "historico.json"), "da Bia");

  EXPECT_EQ(texto_de_arquivo_ligado("/p/Ana/historico-quorlane.json"),
            "o arquivo /p/Ana/historico-quorlane.json é um atalho (link simbólico) para outro arquivo; por "
            "segurança, ele não é lido nem gravado. Para usá-lo, ponha no lugar do atalho uma cópia do arquivo certo");
  EXPECT_EQ(texto_de_arquivo_com_outro_nome("/p/Ana/prontuario.json", "/p/Bia/prontuario.json"),
            "o arquivo /p/Ana/prontuario.json é o mesmo arquivo que /p/Bia/prontuario.json, na pasta de outro "
            "paciente (link físico); por segurança, ele não é lido nem gravado. Para usá-lo, confira de quem ele é e "
            "ponha em cada pasta uma cópia própria");
  EXPECT_EQ(texto_de_arquivo_com_outro_nome("/p/Ana/prontuario.json", "/p/Bia/prontuario.json", "/p/Bia"),
            texto_de_arquivo_com_outro_nome("/p/Ana/prontuario.json", "/p/Bia/prontuario.json"));
  EXPECT_EQ(texto_de_arquivo_com_outro_nome("/p/Ana/historico-quorlane.json",
                                            "/p/Backup/2025-03-19/Ana/historico-quorlane.json", "/p/Backup"),
            "o arquivo /p/Ana/historico-quorlane.json é o mesmo arquivo que "
            "/p/Backup/2025-03-19/Ana/historico-quorlane.json, dentro da pasta /p/Backup, que a lista mostra como a "
            "de outro paciente (link físico); por segurança, ele não é lido nem gravado. Se essa pasta guarda uma "
            "cópia de segurança, mova-a para fora da pasta de pacientes; se não, confira de quem ele é e ponha em "
            "cada pasta uma cópia própria");
  EXPECT_EQ(texto_de_arquivo_trocado("/p/Ana/historico-quorlane.json"),
            "o arquivo /p/Ana/historico-quorlane.json foi trocado por outro no momento em que era aberto; por "
            "segurança, ele não é lido nem gravado. Tente de novo em instantes; se voltar a acontecer, confira se "
            "algum programa (de sincronização, de cópia de segurança) está mexendo na pasta do paciente");
  EXPECT_EQ(texto_de_arquivo_montado("/p/Ana/foto.jpg"),
            "o arquivo /p/Ana/foto.jpg vem de outro lugar montado dentro da pasta do paciente; por segurança, ele "
            "não é lido nem gravado. Para usá-lo, desmonte-o e ponha no lugar dele uma cópia do arquivo certo");
  EXPECT_EQ(texto_de_pasta_montada("/p/Ana/transcricoes"),
            "a pasta /p/Ana/transcricoes vem de outro lugar montado dentro da pasta do paciente; por segurança, nada "
            "dela é lido. Para usá-la, desmonte-a e ponha no lugar dela uma cópia da pasta certa");
}

// A file or folder of another place mounted inside a patient folder (its
// link count is 1) is none of hers: refused like a link, through the lock
// and by path, and a sub-folder mounted there is never entered. In a
// namespace of a child of its own, where the system allows one.
TEST(ArquivoProprio, MontadoNaPastaNaoEDela) {
  teste::PastaTemporaria tmp;
  const fs::path ana = tmp.caminho() / "Pacientes" / "Ana", bia = tmp.caminho() / "Pacientes" / "Bia";
  escrever_arquivo(ana / "historico.json", "da Ana");
  escrever_arquivo(ana / "transcricoes" / "nota.txt", "nota da Ana");
  escrever_arquivo(bia / "historico.json", "da Bia");
  escrever_arquivo(bia / "transcricoes" / "nota.txt", "nota da Bia");
  const int estado = num_espaco_de_montagem_proprio([&] {
    for (const char* nome : {"historico.json", "transcricoes"})
      if (::mount((bia / nome).c_str(), (ana / nome).c_str(), nullptr, MS_BIND, nullptr) != 0) ::_exit(77);
    auto trava = travar_pasta(ana);
    if (!trava) ::_exit(1);
    const std::string montado = texto_de_arquivo_montado(ana / "historico.json");
    bool certo = ler_arquivo_proprio(*trava, "historico.json").error() == montado &&
                 ler_arquivo_proprio(ana / "historico.json").error() == montado &&
                 conferir_arquivo_proprio(*trava, "historico.json").error() == montado &&
                 travar_subpasta_propria(*trava, "transcricoes").error() ==
                     texto_de_pasta_montada(ana / "transcricoes");
    return certo ? 0 : 1;
  });
  if (estado == 77) GTEST_SKIP() << "sem permissão para montar";
  EXPECT_EQ(estado, 0);
  EXPECT_EQ(ler_arquivo(ana / "historico.json"), "da Ana");
}

// The leftover of a copy of ours holds regular files only: it goes whole.
// Anything else in it (a folder, a link) means it is not only ours, and then
// nothing of it goes; nor when its entry names another folder now.
TEST(ApagarPastaDeArquivos, SoArquivosComunsDeUmaPastaQueAindaEstaLa) {
  teste::PastaTemporaria tmp;
  const fs::path destino = tmp.caminho() / "Destino", fora = tmp.caminho() / "Fora";
  escrever_arquivo(fora / "da Bia.txt", "da Bia");
  const struct {
    const char* caso;
    std::function<void(const fs::path&)> encher;
    std::string erro;
  } casos[] = {
      {"só arquivos", [](const fs::path& p) { escrever_arquivo(p / "a.csv", "a"); escrever_arquivo(p / "b.novo", "b"); }, ""},
      {"vazia", [](const fs::path&) {}, ""},
      {"com uma pasta", [](const fs::path& p) { escrever_arquivo(p / "a.csv", "a"); fs::create_directories(p / "sub"); },
       "a pasta não está vazia"},
      {"com um link", [&](const fs::path& p) { escrever_arquivo(p / "a.csv", "a"); fs::create_symlink(fora / "da Bia.txt", p / "l"); },
       "a pasta não está vazia"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const fs::path sobra = destino / ".Ana 2025-03-14.0123456789abcdef";
    fs::create_directories(sobra);
    c.encher(sobra);
    const auto antes = std::distance(fs::directory_iterator(sobra), fs::directory_iterator());
    auto pai = travar_pasta(destino);
    ASSERT_TRUE(pai) << pai.error();
    auto trava = travar_subpasta_existente(*pai, sobra.filename().string());
    ASSERT_TRUE(trava && *trava);
    const auto r = apagar_pasta_de_arquivos(*pai, sobra.filename().string(), **trava);
    if (c.erro.empty()) {
      EXPECT_TRUE(r) << r.error();
      EXPECT_FALSE(fs::exists(fs::symlink_status(sobra)));
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), c.erro);
      EXPECT_EQ(std::distance(fs::directory_iterator(sobra), fs::directory_iterator()), antes);
    }
    fs::remove_all(sobra);
  }
  EXPECT_EQ(ler_arquivo(fora / "da Bia.txt"), "da Bia");

  // Moved away after it was opened, another folder at its name: neither goes.
  {
    const fs::path sobra = destino / ".Ana 2025-03-14.0123456789abcdef";
    escrever_arquivo(sobra / "a.csv", "a");
    auto pai = travar_pasta(destino);
    ASSERT_TRUE(pai) << pai.error();
    auto trava = travar_subpasta_existente(*pai, sobra.filename().string());
    ASSERT_TRUE(trava && *trava);
    fs::rename(sobra, destino / "movida");
    escrever_arquivo(sobra / "outra.csv", "outra");
    EXPECT_EQ(apagar_pasta_de_arquivos(*pai, sobra.filename().string(), **trava).error(),
              texto_de_pasta_trocada(sobra));
    EXPECT_EQ(ler_arquivo(destino / "movida" / "a.csv"), "a");
    EXPECT_EQ(ler_arquivo(sobra / "outra.csv"), "outra");
  }  // the locks go before the child takes its own

  // A folder mounted at its name (a second mount of another folder, on the
  // same device) is no leftover: nothing in it goes. In a namespace of a
  // child of its own, where the system allows one.
  const int estado = num_espaco_de_montagem_proprio([&] {
    const fs::path montada = destino / ".Ana 2025-03-13.fedcba9876543210";
    fs::create_directories(montada);
    if (::mount(fora.c_str(), montada.c_str(), nullptr, MS_BIND, nullptr) != 0) ::_exit(77);
    auto p = travar_pasta(destino);
    if (!p) ::_exit(2);
    auto t = travar_subpasta_existente(*p, montada.filename().string());
    if (!t || !*t) ::_exit(2);
    const auto r = apagar_pasta_de_arquivos(*p, montada.filename().string(), **t);
    const bool certo = !r && r.error() == "os caminhos estão em discos diferentes" && fs::exists(fora / "da Bia.txt");
    return certo ? 0 : 1;
  });
  if (estado == 77) GTEST_SKIP() << "sem permissão para montar uma segunda vez a pasta";
  EXPECT_EQ(estado, 0);
  EXPECT_EQ(ler_arquivo(fora / "da Bia.txt"), "da Bia");
}

}  // namespace
}  // namespace quorlane
