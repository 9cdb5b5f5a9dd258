/*
 * Checks how a patient's folder is counted and fetched when some files exist only as cloud
 * placeholders, hidden names ending in ".icloud". The first tests cover the name rule, then the
 * totals and the JSON built from them. The last one runs the fetch in a thread while inotify
 * records which entries of the folder are opened and read.
 */
#include "core/patients/cloud_files.hpp"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;

TEST(MarcadorDaNuvem, AlvoPeloNome) {
  const struct {
    const char* nome;
    std::optional<std::string_view> alvo;
  } casos[] = {
      {".foto 1.jpg.icloud", "foto 1.jpg"},
      {".x.icloud", "x"},          // 9 bytes, the shortest placeholder
      {"..icloud", std::nullopt},  // 8 bytes
      {".icloud", std::nullopt},
      {"nota.icloud", std::nullopt},  // no leading dot
      {".DS_Store", std::nullopt},
      {".a.jpg.ICLOUD", std::nullopt},  // the suffix is compared as bytes
  };
  for (const auto& c : casos) EXPECT_EQ(alvo_do_marcador(c.nome), c.alvo) << c.nome;
}

// Only "a.jpg" and the placeholder of "b.jpg" count, so the starting point is total 2, pending 1.
// The hidden file, the FIFO and the folders are there to be ignored.
class PastaDaNuvem : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta_ = tmp_.caminho() / "Ana";
    escrever_arquivo(pasta_ / "a.jpg", "A");
    escrever_arquivo(pasta_ / ".b.jpg.icloud", "");
    escrever_arquivo(pasta_ / ".DS_Store", "x");
    ASSERT_EQ(::mkfifo((pasta_ / "fila").c_str(), 0600), 0);
    fs::create_directories(pasta_ / "transcricoes");
    fs::create_directories(pasta_ / "contorno" / "fundo.jpg");
  }
  teste::PastaTemporaria tmp_;
  fs::path pasta_;
};

TEST_F(PastaDaNuvem, ContaArquivosVisiveisEMarcadores) {
  // A folder named like a placeholder and the bare ".icloud" change nothing.
  fs::create_directories(pasta_ / ".c.jpg.icloud");
  escrever_arquivo(pasta_ / ".icloud", "");
  const EstadoDaNuvem e = listar_arquivos_na_nuvem(pasta_);
  EXPECT_EQ(e.total, 2u);
  EXPECT_EQ(e.pending, 1u);
  EXPECT_EQ(e.names, std::vector<std::string>{"b.jpg"});
  EXPECT_EQ(escrever_compacto(responder_estado_da_nuvem(e)),
            R"({"total":2,"pending":1,"names":["b.jpg"]})");
}

TEST_F(PastaDaNuvem, AtalhosValemPeloQueApontam) {
  fs::create_symlink(pasta_ / "a.jpg", pasta_ / "atalho.jpg");
  fs::create_symlink(pasta_ / "nada", pasta_ / "quebrado.jpg");
  fs::create_symlink(pasta_ / "transcricoes", pasta_ / "atalho-de-pasta");
  const EstadoDaNuvem e = listar_arquivos_na_nuvem(pasta_);
  // The link to "a.jpg" raises the total from 2 to 3; the broken link and the link to a folder add
  // nothing.
  EXPECT_EQ(e.total, 3u);
  EXPECT_EQ(e.pending, 1u);
}

TEST(EstadoDaNuvem, NomesEmOrdemDeBytesENomesQueNaoSaoTexto) {
  teste::PastaTemporaria tmp;
  for (const char* n : {".z.pdf.icloud", ".A.jpg.icloud", ".\xff.png.icloud", ".á.jpg.icloud"})
    escrever_arquivo(tmp.caminho() / n, "");
  const EstadoDaNuvem e = listar_arquivos_na_nuvem(tmp.caminho());
  // Bytes order the names: "A" is 0x41, "z" 0x7A, "á" starts with 0xC3 and the replacement
  // character with 0xEF.
  EXPECT_EQ(e.names, (std::vector<std::string>{"A.jpg", "z.pdf", "á.jpg", "\uFFFD.png"}));
  EXPECT_EQ(e.total, 4u);
}

TEST(EstadoDaNuvem, PastaAusenteEstaVazia) {
  teste::PastaTemporaria tmp;
  EXPECT_EQ(escrever_compacto(
                responder_estado_da_nuvem(listar_arquivos_na_nuvem(tmp.caminho() / "nada"))),
            R"({"total":0,"pending":0,"names":[]})");
}

struct Vistos {
  std::set<std::string> abertos, lidos;
};

// What the worker opened and read, as the kernel saw it.
Vistos eventos(int fd) {
  Vistos v;
  // The buffer is read as inotify_event structures, so it needs their alignment.
  alignas(inotify_event) char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // The descriptor is non-blocking, so an emptied queue makes read fail and ends the loop
    // instead of waiting.
    if (n <= 0) break;
    for (ssize_t i = 0; i < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + i);
      // Events on the watched folder itself, such as opening it to list it, carry no name and are
      // skipped.
      if (ev->len > 0 && (ev->mask & IN_OPEN)) v.abertos.insert(ev->name);
      if (ev->len > 0 && (ev->mask & IN_ACCESS)) v.lidos.insert(ev->name);
      // Records vary in size: the name field follows the header and len includes its padding.
      i += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
    }
  }
  return v;
}

TEST_F(PastaDaNuvem, HidratarLeUmByteDosVisiveisEDosAlvosSemPararNaFila) {
  escrever_arquivo(pasta_ / "b.jpg", "B");             // the target has arrived
  escrever_arquivo(pasta_ / ".sumiu.pdf.icloud", "");  // its target has not
  ASSERT_EQ(::mkfifo((pasta_ / "outra fila").c_str(), 0600), 0);
  escrever_arquivo(pasta_ / ".outra fila.icloud", "");  // a target that is a FIFO
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The watch starts after the files are written, or the test's own opens would be recorded too.
  ASSERT_GE(::inotify_add_watch(fd, pasta_.c_str(), IN_OPEN | IN_ACCESS), 0);

  // A FIFO opened for a blocking read would hold the worker for ever; the
  // thread is left behind rather than hang the test.
  auto terminou = std::make_shared<std::promise<void>>();
  auto fim = terminou->get_future();
  // The thread holds its own copy of the path and a share of the promise, so it can outlive the
  // test without touching destroyed locals.
  std::thread([p = pasta_, terminou] {
    hidratar_arquivos_da_pasta(p);
    terminou->set_value();
  }).detach();
  ASSERT_EQ(fim.wait_for(std::chrono::seconds(30)), std::future_status::ready);

  // Collected only once the worker has finished, and before the test itself reads "a.jpg" below.
  const Vistos v = eventos(fd);
  ::close(fd);
  EXPECT_EQ(v.lidos, (std::set<std::string>{"a.jpg", "b.jpg"}));
  // Opens are compared as well as reads, since a FIFO or placeholder opened but not read would
  // show up only here.
  EXPECT_EQ(v.abertos, (std::set<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(teste::ler_arquivo(pasta_ / "a.jpg"), "A");
  EXPECT_FALSE(fs::exists(pasta_ / "sumiu.pdf"));
}

}  // namespace
}  // namespace quorlane
