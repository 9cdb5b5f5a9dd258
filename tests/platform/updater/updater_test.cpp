// The self-update against a fake update server on 127.0.0.1 (TLS with the
// test certificate), with a key pair made here: what is offered, what is
// accepted, and an install that swaps a temporary installation whole.
#include "platform/updater/updater.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "platform/process/process.hpp"
#include "platform/updater/minisign.hpp"
#include "platform/updater/package_members.hpp"
#include "tests/support/minisign_signer.hpp"
#include "tests/support/tar_package.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/tls_certificate.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::ler_arquivo;

// Numbers compare as numbers, not as text: 10 is above 9, and beta.10 above beta.2. A pre-release
// ranks below its release, a numeric part such as 1 below a word such as alpha, and a leading v or
// a +build suffix makes no difference. Text that is not exactly three numbers, or has a leading
// zero, gives no result instead of an order.
TEST(Atualizador, ComparaVersoes) {
  const struct {
    const char *a, *b;
    int r;
  } casos[] = {
      {"2.1.4", "2.1.3", 1},  {"2.1.3", "2.1.3", 0},        {"v2.1.3", "2.1.3", 0},
      {"2.10.0", "2.9.9", 1}, {"2.1.3-beta.1", "2.1.3", -1}, {"2.1.3-beta.2", "2.1.3-beta.10", -1},
      {"2.1.3-alpha", "2.1.3-1", 1}, {"2.1.3+build7", "2.1.3", 0}, {"1.0.0", "2.0.0", -1},
  };
  for (const auto& c : casos) EXPECT_EQ(comparar_versoes(c.a, c.b), c.r) << c.a << " " << c.b;
  for (const char* ruim : {"2.1", "2.1.3.4", "02.1.3", "x", ""}) EXPECT_FALSE(comparar_versoes(ruim, "2.1.3")) << ruim;
}

TEST(Atualizador, LeOManifesto) {
  const std::string entrada = R"("platforms":{"linux-x86_64":{"url":"https://x/p.tar.gz","signature":"c2ln"}})";
  auto oferta = ler_manifesto(R"({"version":"v2.2.0","notes":"Melhorias","pub_date":"2026-12-01T10:00:00.5-03:00",)" +
                                  entrada + "}",
                              "2.1.3", "linux-x86_64");
  ASSERT_TRUE(oferta) << oferta.error();
  // Two layers: the outer result fails when the manifest is unusable, the inner one is empty when
  // the manifest is fine but offers nothing newer. So 2.1.3, 2.0.9 and 2.1.3-rc.1 below succeed
  // with an empty offer.
  ASSERT_TRUE(*oferta);
  EXPECT_EQ((*oferta)->versao, "v2.2.0");
  EXPECT_EQ((*oferta)->notas, "Melhorias");
  EXPECT_EQ((*oferta)->url, "https://x/p.tar.gz");
  for (const char* mesma_ou_velha : {"2.1.3", "2.0.9", "2.1.3-rc.1"})
    EXPECT_FALSE(*ler_manifesto(R"({"version":")" + std::string(mesma_ou_velha) + R"(",)" + entrada + "}", "2.1.3",
                                "linux-x86_64"))
        << mesma_ou_velha;
  // Month 13 is refused as well as plain words, so the date's parts are checked too. The last case
  // has no entry for our platform either, yet the error is about the version: that is checked
  // first.
  const struct {
    std::string manifesto, erro;
  } recusas[] = {
      {R"({"version":"2.2.0","pub_date":"ontem",)" + entrada + "}", "invalid value for `pub_date`: ontem"},
      {R"({"version":"2.2.0","pub_date":"2026-13-01T00:00:00Z",)" + entrada + "}",
       "invalid value for `pub_date`: 2026-13-01T00:00:00Z"},
      {R"({"version":"2.2.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})",
       "o servidor de atualização não oferece pacote para linux-x86_64"},
      {R"({"version":"2.2.0","platforms":{"linux-x86_64":{"url":"u"}}})",
       "o pacote de atualização para linux-x86_64 não tem endereço ou assinatura"},
      {R"({"platforms":{}})", "o manifesto de atualização não diz a versão"},
  };
  for (const auto& r : recusas) EXPECT_EQ(ler_manifesto(r.manifesto, "2.1.3", "linux-x86_64").error(), r.erro);
}

// A signature that reads well but belongs to another key or to other bytes gives one message; a
// signature or public key that cannot be read gives its own, so a broken setup is not mistaken for
// a changed package.
TEST(Atualizador, AssinaturaMinisign) {
  const teste::ChavesMinisign chaves, outras;
  const std::string conteudo = "o pacote";
  EXPECT_TRUE(verificar_minisign(conteudo, chaves.assinar(conteudo), chaves.chave_publica()));
  EXPECT_TRUE(verificar_minisign(conteudo, chaves.assinar(conteudo, false), chaves.chave_publica()));
  const std::string recusa = "a assinatura do pacote não confere com a chave da atualização";
  EXPECT_EQ(verificar_minisign(conteudo, chaves.assinar(conteudo), outras.chave_publica()).error(), recusa);
  EXPECT_EQ(verificar_minisign("o pacotE", chaves.assinar(conteudo), chaves.chave_publica()).error(), recusa);
  EXPECT_EQ(verificar_minisign(conteudo, "não é base64", chaves.chave_publica()).error(), "assinatura ilegível");
  EXPECT_EQ(verificar_minisign(conteudo, chaves.assinar(conteudo), "QUJD").error(), "chave pública ilegível");
}

// A fake update server: the manifest and the packages by path.
class ServidorDeAtualizacao {
 public:
  // Binding comes before the thread starts, so the port picked by the system is in porta_ before
  // anyone asks for an address. The loop then waits until the server is running, so a test's first
  // request, or a stop() soon after, finds it listening.
  ServidorDeAtualizacao()
      : s_(teste::certificado_de_teste().certificado.c_str(), teste::certificado_de_teste().chave.c_str()) {
    // One handler takes all paths. The path is logged before an answer is picked, so redirected
    // and missing paths show in pedidos() too, and a redirect wins over a file at the same path.
    // The lock is needed because this runs on the server's threads while the test fills the maps.
    s_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard t(m_);
      pedidos_.push_back(req.path);
      if (auto r = redirecionamentos_.find(req.path); r != redirecionamentos_.end()) {
        res.status = r->second.first;
        res.set_header("Location", r->second.second);
        // A redirect also carries a body, so a client that took it for the manifest or the package
        // would fail the tests.
        res.set_content("<a href=\"" + r->second.second + "\">mudou</a>", "text/html");
        return;
      }
      auto it = arquivos_.find(req.path);
      if (it == arquivos_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "application/octet-stream");
    });
    porta_ = s_.bind_to_any_port("127.0.0.1");
    t_ = std::thread([this] { s_.listen_after_bind(); });
    while (!s_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ServidorDeAtualizacao() {
    // stop() makes listen_after_bind return, which lets the join finish; the maps the handler
    // reads are destroyed after that.
    s_.stop();
    t_.join();
  }
  std::string endereco(const std::string& caminho) const {
    return "https://127.0.0.1:" + std::to_string(porta_) + caminho;
  }
  void servir(const std::string& caminho, std::string bytes) {
    std::lock_guard t(m_);
    arquivos_[caminho] = std::move(bytes);
  }
  // `caminho` answers `status` with "Location: destino" (a path or a whole address).
  void redirecionar(const std::string& caminho, int status, const std::string& destino) {
    std::lock_guard t(m_);
    redirecionamentos_[caminho] = {status, destino};
  }
  std::vector<std::string> pedidos() {
    std::lock_guard t(m_);
    return pedidos_;
  }

 private:
  httplib::SSLServer s_;
  int porta_ = 0;
  std::thread t_;
  std::mutex m_;
  std::map<std::string, std::string> arquivos_;
  std::map<std::string, std::pair<int, std::string>> redirecionamentos_;
  std::vector<std::string> pedidos_;
};

// An installed tree and packages made with tar.
class Instalacao : public ::testing::Test {
 protected:
  // The server and the key pair are members, so the port and the public key already exist here.
  // The installation goes one level below the temporary folder: whatever the installer puts beside
  // it then lands in a folder that entradas_ao_lado can list and that belongs to this test alone.
  void SetUp() override {
    prefixo_ = pasta_.caminho() / "quorlane-tools";
    escrever_arvore(prefixo_, "2.1.3", "antigo");
    opcoes_.endereco = servidor_.endereco("/apps/quorlane-tools/latest.json");
    opcoes_.chave_publica = chaves_.chave_publica();
    opcoes_.versao_atual = "2.1.3";
    opcoes_.autoridades = teste::certificado_de_teste().certificado;
    opcoes_.instalacao = prefixo_;
  }
  static void escrever_arvore(const fs::path& raiz, const std::string& versao, const std::string& programa) {
    fs::create_directories(raiz / "bin");
    fs::create_directories(raiz / "share" / "quorlane-tools");
    escrever_arquivo(raiz / "bin" / "quorlane-tools", programa);
    // The bits are added, not set: replacing them would take away the read permission that
    // instalada() needs.
    fs::permissions(raiz / "bin" / "quorlane-tools", fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add);
    escrever_arquivo(raiz / "share" / "quorlane-tools" / "VERSION", versao + "\n");
  }
  // Builds a tree and packs it with the real tar. Packing `.` from inside the tree gives member
  // names relative to the installation's root, such as ./bin/quorlane-tools. `programa` is part of
  // the folder name, so packages of one version with different programs do not mix; a slash in it,
  // as in a script's text, merely makes deeper folders.
  std::string pacote(const std::string& versao, const std::string& programa) {
    const fs::path arvore = pasta_.caminho() / ("pacote-" + versao + "-" + programa);
    escrever_arvore(arvore, versao, programa);
    const fs::path arquivo = arvore.string() + ".tar.gz";
    auto fim = executar_programa({"tar", "-czf", arquivo.string(), "-C", arvore.string(), "."}, std::chrono::seconds(30));
    EXPECT_TRUE(fim && fim->status == 0);
    return ler_arquivo(arquivo);
  }
  // `extra` lands between two fields of the manifest, so it must be empty or end in a comma. The
  // paths are fixed, so a new offer replaces the one before it.
  void oferecer(const std::string& versao, const std::string& bytes, const std::string& assinatura,
                const std::string& extra = "") {
    servidor_.servir("/pacote.tar.gz", bytes);
    servidor_.servir("/apps/quorlane-tools/latest.json",
                     R"({"version":")" + versao + R"(","notes":"Notas",)" + extra + R"("platforms":{"linux-x86_64":)" +
                         R"({"url":")" + servidor_.endereco("/pacote.tar.gz") + R"(","signature":")" + assinatura +
                         R"("}}})");
  }
  // Check, download and install, as the page does; the first failure's text.
  Resultado<void> atualizar() {
    std::optional<OfertaDeAtualizacao> oferta;
    QL_TENTAR(oferta, procurar_atualizacao(opcoes_));
    // An empty offer is a success for procurar_atualizacao; turning it into an error here lets a
    // test tell "nothing new" from "installed".
    if (!oferta) return falha("nada novo");
    PacoteVerificado p;
    QL_TENTAR(p, baixar_atualizacao(opcoes_, *oferta));
    return instalar_atualizacao(opcoes_, p);
  }
  std::string instalada() { return ler_arquivo(prefixo_ / "bin" / "quorlane-tools"); }
  // Counts entries next to the installation by the start of their name; the pacote-* trees and
  // archives that the tests make live in the same folder and must not count.
  std::size_t entradas_ao_lado() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta_.caminho()))
      if (e.path().filename().string().starts_with(".quorlane-tools-nova")) ++n;
    return n;
  }

  teste::PastaTemporaria pasta_;
  fs::path prefixo_;
  ServidorDeAtualizacao servidor_;
  teste::ChavesMinisign chaves_;
  OpcoesDoAtualizador opcoes_;
};

TEST_F(Instalacao, PacoteAssinadoEMaisNovoEntraInteiro) {
  const std::string bytes = pacote("2.2.0", "novo");
  oferecer("2.2.0", bytes, chaves_.assinar(bytes));
  auto r = atualizar();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(instalada(), "novo");
  EXPECT_EQ(ler_arquivo(prefixo_ / "share" / "quorlane-tools" / "VERSION"), "2.2.0\n");
  EXPECT_EQ(entradas_ao_lado(), 0u);  // the old tree went with the temporary folder
}

TEST_F(Instalacao, RecusasDeixamAInstalacaoComoEstava) {
  const std::string novo = pacote("2.2.0", "novo");
  const std::string velho = pacote("2.0.0", "velho");
  const teste::ChavesMinisign outras;
  std::string adulterado = novo;
  // XOR with a non-zero value is certain to change the byte. The length stays the same, so the
  // signature is what must catch it.
  adulterado[adulterado.size() / 2] ^= 0x5a;
  // In the last case the signature is right and the offered 2.3.0 is newer, so neither gives a
  // reason to refuse: the version inside the package, 2.0.0, does. Without that check a correctly
  // signed old package could be passed off as an update.
  const struct {
    const char* caso;
    std::string versao, bytes, assinatura, extra, erro;
  } casos[] = {
      {"outra chave", "2.2.0", novo, outras.assinar(novo), "",
       "a assinatura do pacote não confere com a chave da atualização"},
      {"pacote adulterado", "2.2.0", adulterado, chaves_.assinar(novo), "",
       "a assinatura do pacote não confere com a chave da atualização"},
      {"data malformada", "2.2.0", novo, chaves_.assinar(novo), R"("pub_date":"2026-12-01",)",
       "invalid value for `pub_date`: 2026-12-01"},
      {"mesma versão", "2.1.3", novo, chaves_.assinar(novo), "", "nada novo"},
      {"versão mais velha", "2.0.0", velho, chaves_.assinar(velho), "", "nada novo"},
      {"pacote velho com rótulo novo", "2.3.0", velho, chaves_.assinar(velho), "",
       "o pacote diz ser da versão 2.0.0, não da 2.3.0 oferecida"},
  };
  for (const auto& c : casos) {
    oferecer(c.versao, c.bytes, c.assinatura, c.extra);
    auto r = atualizar();
    ASSERT_FALSE(r) << c.caso;
    EXPECT_EQ(r.error(), c.erro) << c.caso;
    EXPECT_EQ(instalada(), "antigo") << c.caso;
    EXPECT_EQ(entradas_ao_lado(), 0u) << c.caso;
  }
  servidor_.servir("/apps/quorlane-tools/latest.json",
                   R"({"version":"2.2.0","platforms":{"darwin-aarch64":{"url":"u","signature":"s"}}})");
  EXPECT_EQ(atualizar().error(), "o servidor de atualização não oferece pacote para linux-x86_64");
  EXPECT_EQ(instalada(), "antigo");
}

TEST_F(Instalacao, SoHttpsESoUmaInstalacaoNossa) {
  const std::string bytes = pacote("2.2.0", "novo");
  oferecer("2.2.0", bytes, chaves_.assinar(bytes));
  OpcoesDoAtualizador http = opcoes_;
  // Dropping the five letters of `https` leaves `://` and the rest, so this is the same server and
  // port asked in plain http. The copy keeps opcoes_ on https for the second half.
  http.endereco = "http" + opcoes_.endereco.substr(5);
  EXPECT_TRUE(procurar_atualizacao(http).error().starts_with("não consegui falar com o servidor de atualização: "));
  // A prefix without our version file (say /usr) is never swapped.
  fs::remove(prefixo_ / "share" / "quorlane-tools" / "VERSION");
  EXPECT_EQ(atualizar().error(), "esta instalação não veio do pacote do Quorlane Tools: instale a versão nova pelo instalador");
  EXPECT_EQ(instalada(), "antigo");
}

// The window restarts the program after an update: that must start the new
// program the swap put in place, not the old one the running process came from.
TEST_F(Instalacao, ReiniciarDepoisDaAtualizacaoIniciaOProgramaNovo) {
  const fs::path programa = prefixo_ / "bin" / "quorlane-tools";
  // The probe takes the installed program's place, so the running executable is itself replaced by
  // the update. What the package brings is a shell script that writes `novo` to its $1, so that
  // text in the mark can come just from the new program; the probe passes the mark's path on to
  // it.
  fs::copy_file(QUORLANE_RESTART_PROBE, programa, fs::copy_options::overwrite_existing);
  const fs::path arquivo = pasta_.caminho() / "pacote.tar.gz";
  escrever_arquivo(arquivo, pacote("2.2.0", "#!/bin/sh\necho novo > \"$1\"\n"));
  const fs::path marca = pasta_.caminho() / "reiniciado";

  auto fim = executar_programa({programa.string(), arquivo.string(), marca.string()}, std::chrono::seconds(30));
  ASSERT_TRUE(fim) << fim.error();
  ASSERT_EQ(fim->status, 0);
  // The program started again runs on its own; its mark comes a moment later.
  std::string escrito;
  // Up to 200 rounds of 50 ms, about 10 s. The loop waits for the full text, not for the file: the
  // shell creates the file before echo fills it, so it can be seen empty.
  for (int i = 0; i < 200 && escrito != "novo\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (fs::exists(marca)) escrito = ler_arquivo(marca);
  }
  EXPECT_EQ(escrito, "novo\n");
  EXPECT_EQ(ler_arquivo(prefixo_ / "share" / "quorlane-tools" / "VERSION"), "2.2.0\n");
}

// Release hosts serve through redirects: up to five hops are followed, each
// https with the same certificate check and size cap as the first.
TEST_F(Instalacao, RedirecionamentosHttpsSaoSeguidos) {
  const std::string bytes = pacote("2.2.0", "novo");
  servidor_.servir("/cdn/pacote.tar.gz", bytes);
  // The package: five hops, with every redirect status, relative and whole addresses.
  servidor_.redirecionar("/download/pacote", 301, "/d/2");
  servidor_.redirecionar("/d/2", 302, servidor_.endereco("/d/3"));
  servidor_.redirecionar("/d/3", 303, "/d/4");
  servidor_.redirecionar("/d/4", 307, "/d/5");
  servidor_.redirecionar("/d/5", 308, "/cdn/pacote.tar.gz");
  // The manifest takes a hop of its own, which does not count against the package's five: six
  // redirects are followed in this test.
  servidor_.redirecionar("/apps/quorlane-tools/latest.json", 302, "/releases/latest.json");
  servidor_.servir("/releases/latest.json",
                   R"({"version":"2.2.0","platforms":{"linux-x86_64":{"url":")" +
                       servidor_.endereco("/download/pacote") + R"(","signature":")" + chaves_.assinar(bytes) +
                       R"("}}})");
  auto r = atualizar();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(instalada(), "novo");
  EXPECT_EQ(servidor_.pedidos(),
            (std::vector<std::string>{"/apps/quorlane-tools/latest.json", "/releases/latest.json", "/download/pacote",
                                      "/d/2", "/d/3", "/d/4", "/d/5", "/cdn/pacote.tar.gz"}));
}

TEST_F(Instalacao, RedirecionamentosRecusados) {
  // A plain-HTTP server that a redirect names: it must never be asked.
  httplib::Server http;
  std::atomic<int> pedidos_http = 0;
  http.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++pedidos_http;
    res.set_content("x", "text/plain");
  });
  const int porta_http = http.bind_to_any_port("127.0.0.1");
  std::thread t([&] { http.listen_after_bind(); });
  while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string endereco_http = "http://127.0.0.1:" + std::to_string(porta_http) + "/pacote.tar.gz";
  const std::string porta_https = servidor_.endereco("").substr(std::string("https://127.0.0.1:").size());

  const std::string bytes = pacote("2.2.0", "novo");
  const std::string prefixo = "não consegui falar com o servidor de atualização: ";
  // Six hops: /pacote.tar.gz to /s/1 is the first, /s/4 to /s/5 the fifth, and /s/5 to /s/6 the
  // sixth, which is refused although /s/6 holds the right package. The localhost case uses the
  // port of the fixture's own server, which is up, so the name in the certificate is what fails
  // and not the connection.
  const struct {
    const char* caso;
    std::vector<std::tuple<std::string, int, std::string>> saltos;  // path, status, Location
    std::string erro;  // the whole text, or its start when it ends in "…"
  } casos[] = {
      {"pacote de https para http", {{"/pacote.tar.gz", 302, endereco_http}},
       prefixo + "o servidor redirecionou para um endereço sem https (" + endereco_http + "), e ele foi recusado"},
      {"manifesto de https para http", {{"/apps/quorlane-tools/latest.json", 301, endereco_http}},
       prefixo + "o servidor redirecionou para um endereço sem https (" + endereco_http + "), e ele foi recusado"},
      {"seis saltos",
       {{"/pacote.tar.gz", 302, "/s/1"},
        {"/s/1", 302, "/s/2"},
        {"/s/2", 302, "/s/3"},
        {"/s/3", 302, "/s/4"},
        {"/s/4", 302, "/s/5"},
        {"/s/5", 302, "/s/6"}},
       prefixo + "o servidor redirecionou mais de 5 vezes"},
      // The certificate names 127.0.0.1 only: the next hop's host is checked like the first.
      {"certificado de outro nome", {{"/pacote.tar.gz", 302, "https://localhost:" + porta_https + "/x.tar.gz"}},
       prefixo + "…"},
      {"manifesto grande demais depois do salto", {{"/apps/quorlane-tools/latest.json", 302, "/grande.json"}},
       prefixo + "a resposta passou de 1 MiB"},
  };
  for (const auto& c : casos) {
    ServidorDeAtualizacao servidor;
    // 1 MiB is 1048576 bytes; this is one more, the smallest body that must be refused.
    servidor.servir("/grande.json", std::string((1u << 20) + 1, ' '));
    servidor.servir("/s/6", bytes);
    servidor.servir("/apps/quorlane-tools/latest.json",
                    R"({"version":"2.2.0","platforms":{"linux-x86_64":{"url":")" + servidor.endereco("/pacote.tar.gz") +
                        R"(","signature":")" + chaves_.assinar(bytes) + R"("}}})");
    for (const auto& [caminho, status, destino] : c.saltos) servidor.redirecionar(caminho, status, destino);
    OpcoesDoAtualizador o = opcoes_;
    o.endereco = servidor.endereco("/apps/quorlane-tools/latest.json");
    // The same steps as atualizar(), but with this case's server. It is a lambda returning
    // Resultado<void> so that a failing QL_TENTAR leaves the lambda and not the whole test. Where
    // a manifest is accepted, `oferta` is filled, since its 2.2.0 is newer than 2.1.3.
    auto r = [&]() -> Resultado<void> {
      std::optional<OfertaDeAtualizacao> oferta;
      QL_TENTAR(oferta, procurar_atualizacao(o));
      PacoteVerificado p;
      QL_TENTAR(p, baixar_atualizacao(o, *oferta));
      return instalar_atualizacao(o, p);
    }();
    ASSERT_FALSE(r) << c.caso;
    if (c.erro.ends_with("…"))
      EXPECT_TRUE(r.error().starts_with(c.erro.substr(0, c.erro.size() - std::string("…").size()))) << r.error();
    else
      EXPECT_EQ(r.error(), c.erro) << c.caso;
    EXPECT_EQ(instalada(), "antigo") << c.caso;
  }
  EXPECT_EQ(pedidos_http, 0);
  http.stop();
  t.join();
}

// Everything the system reports about a folder from now on: a refused
// package must not have created, changed or removed anything.
class Vigia {
 public:
  // inotify does not look into subfolders, so the caller names each folder it cares about.
  // Non-blocking mode is what ends the loop in eventos(): once the queue is empty, read fails
  // instead of waiting.
  explicit Vigia(const std::vector<fs::path>& pastas) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    for (const auto& p : pastas)
      inotify_add_watch(fd_, p.c_str(), IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB);
  }
  ~Vigia() { ::close(fd_); }
  // Empties the queue and returns how many events it held, so a second call counts just what came
  // later. Events vary in length: a fixed header, then `len` bytes of name, so p moves by both.
  // The buffer is aligned because its bytes are read as inotify_event.
  std::size_t eventos() {
    alignas(inotify_event) char b[8192];
    std::size_t n = 0;
    for (ssize_t k; (k = ::read(fd_, b, sizeof b)) > 0;) {
      for (char* p = b; p < b + k;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        ++n;
        p += sizeof(inotify_event) + e->len;
      }
    }
    return n;
  }

 private:
  int fd_;
};

// Members that would leave the installation are refused by our own reading
// of the package, before a single file or folder is made anywhere.
TEST_F(Instalacao, MembrosQueSaemSaoRecusadosAntesDeQualquerEscrita) {
  const fs::path alvo = pasta_.caminho() / "alvo";
  fs::create_directories(alvo);
  escrever_arquivo(alvo / "segredo", "intacto");
  // A complete 2.2.0 package that would install; the cases append their members to it, so the
  // added ones are the sole reason for a refusal.
  const std::vector<teste::MembroDeTar> base = {
      {"./", '5', "", "", 0755},
      {"./bin/", '5', "", "", 0755},
      {"./bin/quorlane-tools", '0', "novo", "", 0755},
      {"./share/", '5', "", "", 0755},
      {"./share/quorlane-tools/", '5', "", "", 0755},
      {"./share/quorlane-tools/VERSION", '0', "2.2.0\n"},
  };
  const std::string absoluto = (alvo / "novo").string();
  // Longer than the 100-byte name field of a tar header, so the name has to travel in a separate
  // 'L' member before the real one.
  const std::string longo = "../alvo/" + std::string(150, 'n');
  const std::string item = "o pacote de atualização tem um item fora da pasta da instalação: ";
  const std::string atalho = "o pacote de atualização tem um atalho que aponta para fora da pasta da instalação: ";
  const std::string vinculo = "o pacote de atualização tem um vínculo que aponta para fora da pasta da instalação: ";
  // Symbolic links are followed from their own folder: from lib/, the first .. of ../../alvo
  // reaches the root and the second leaves it. Hard link targets are read from the package's root,
  // so ../alvo/segredo leaves, though seen from bin/ it would not. The last two cases stay inside
  // by name and are refused for what they are: a write through a link, and a device.
  const struct {
    const char* caso;
    std::vector<teste::MembroDeTar> membros;
    std::string erro;
  } casos[] = {
      {"sobe com ../", {{"../alvo/novo", '0', "x"}}, item + "../alvo/novo"},
      {"sobe no meio", {{"./bin/../../alvo/novo", '0', "x"}}, item + "./bin/../../alvo/novo"},
      {"caminho absoluto", {{absoluto, '0', "x"}}, item + absoluto},
      {"pasta que sobe", {{"../alvo/nova/", '5', ""}}, item + "../alvo/nova/"},
      {"nome longo do GNU", {{"././@LongLink", 'L', longo + '\0'}, {"curto", '0', "x"}},
       item + longo},
      {"nome num cabeçalho estendido", {{"PaxHeaders/inocente", 'x', teste::registro_pax("path", "../alvo/novo")},
                                        {"inocente", '0', "x"}},
       item + "../alvo/novo"},
      {"atalho que sobe", {{"lib/", '5', ""}, {"lib/fora", '2', "", "../../alvo"}}, atalho + "lib/fora -> ../../alvo"},
      {"atalho absoluto", {{"fora", '2', "", alvo.string()}}, atalho + "fora -> " + alvo.string()},
      // Each link alone stays inside; followed through the first, the second leaves.
      {"atalho através de outro", {{"aqui", '2', "", "."}, {"fora", '2', "", "aqui/.."}},
       atalho + "fora -> aqui/.."},
      {"atalho num laço", {{"a", '2', "", "b/x"}, {"b", '2', "", "a/y"}}, atalho + "a -> b/x"},
      {"vínculo que sobe", {{"bin/senha", '1', "", "../alvo/segredo"}}, vinculo + "bin/senha -> ../alvo/segredo"},
      {"vínculo absoluto", {{"bin/senha", '1', "", (alvo / "segredo").string()}},
       vinculo + "bin/senha -> " + (alvo / "segredo").string()},
      {"gravar através de um atalho", {{"pasta", '2', "", "bin"}, {"pasta/x", '0', "x"}},
       "o pacote de atualização grava através de um atalho: pasta/x"},
      {"dispositivo", {{"dev/disco", '4', ""}},
       "o pacote de atualização tem um item que não é arquivo, pasta nem atalho: dev/disco"},
  };
  for (const auto& c : casos) {
    std::vector<teste::MembroDeTar> membros = base;
    membros.insert(membros.end(), c.membros.begin(), c.membros.end());
    const PacoteVerificado p{"2.2.0", teste::tar_gz_de(membros)};
    // Created after the package is built and before the install, so the count covers the installer
    // alone. The folder above the installation is watched too, as that is where a new tree would
    // first appear.
    Vigia vigia({pasta_.caminho(), prefixo_, prefixo_ / "bin", alvo});
    auto r = instalar_atualizacao(opcoes_, p);
    ASSERT_FALSE(r) << c.caso;
    EXPECT_EQ(r.error(), c.erro) << c.caso;
    EXPECT_EQ(vigia.eventos(), 0u) << c.caso;
    EXPECT_EQ(instalada(), "antigo") << c.caso;
    EXPECT_EQ(ler_arquivo(alvo / "segredo"), "intacto") << c.caso;
    EXPECT_EQ(std::distance(fs::directory_iterator(alvo), fs::directory_iterator()), 1) << c.caso;
  }

  // Links and hard links that stay inside are a package like any other.
  std::vector<teste::MembroDeTar> bom = base;
  bom.push_back({"./lib/", '5', "", "", 0755});
  bom.push_back({"./lib/libfala.so.1", '0', "biblioteca"});
  bom.push_back({"./lib/libfala.so", '2', "", "libfala.so.1"});
  bom.push_back({"./bin/ferramentas", '2', "", "../lib"});
  bom.push_back({"./bin/quorlane-cli", '1', "", "./bin/quorlane-tools"});
  auto r = instalar_atualizacao(opcoes_, PacoteVerificado{"2.2.0", teste::tar_gz_de(bom)});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(instalada(), "novo");
  // Read through two links: bin/ferramentas leads to lib, and libfala.so there to libfala.so.1.
  EXPECT_EQ(ler_arquivo(prefixo_ / "bin" / "ferramentas" / "libfala.so"), "biblioteca");
  EXPECT_EQ(ler_arquivo(prefixo_ / "bin" / "quorlane-cli"), "novo");
}

// Archives written by tar itself (its own format: long names in extra
// headers) read the same way: a long name inside passes, a link out does not.
TEST(MembrosDoPacote, PacotesDoProprioTar) {
  teste::PastaTemporaria pasta;
  const fs::path arvore = pasta.caminho() / "arvore";
  const std::string longo(150, 'n');
  fs::create_directories(arvore / "lib" / longo);
  escrever_arquivo(arvore / "lib" / longo / "arquivo", "x");
  fs::create_symlink(longo + "/arquivo", arvore / "lib" / "curto");
  // Packs the tree as it is at the time of the call, so the second package has the link added in
  // between.
  auto empacotar = [&] {
    const fs::path arquivo = pasta.caminho() / "p.tar.gz";
    auto fim = executar_programa({"tar", "-czf", arquivo.string(), "-C", arvore.string(), "."}, std::chrono::seconds(30));
    EXPECT_TRUE(fim && fim->status == 0);
    return ler_arquivo(arquivo);
  };
  auto dentro = conferir_membros_do_pacote(empacotar());
  EXPECT_TRUE(dentro) << dentro.error();
  // From lib/, one .. reaches the top of the package and the second leaves it.
  fs::create_symlink("../../" + longo, arvore / "lib" / "fora");
  EXPECT_EQ(conferir_membros_do_pacote(empacotar()).error(),
            "o pacote de atualização tem um atalho que aponta para fora da pasta da instalação: ./lib/fora -> ../../" +
                longo);
}

TEST(MembrosDoPacote, PacotesIlegiveisNaoAbrem) {
  const std::string bom = teste::tar_gz_de({{"a", '0', "x"}});
  std::string cortado = teste::tar_de({{"a", '0', std::string(2000, 'x')}});
  // Leaves 512 bytes of header plus the first 512 of the 2000 bytes of content.
  cortado.resize(1024);
  std::string soma_errada = teste::tar_de({{"a", '0', "x"}});
  // The first header byte is the first letter of the name; changing it without redoing the
  // checksum makes the two disagree.
  soma_errada[0] = 'b';
  // The folder case claims 512 bytes of data through its extended header: a reader that believed
  // it would skip b's header as data, while one that did not would see b. Refusing the package
  // leaves no room for two readings of its members, and the text is the same as for a damaged one.
  const struct {
    const char* caso;
    std::string bytes;
  } casos[] = {
      {"não é gzip", "isto não é um pacote"},
      {"gzip cortado", bom.substr(0, bom.size() / 2)},
      {"tar cortado no meio de um arquivo", teste::gzip(cortado)},
      {"soma do cabeçalho errada", teste::gzip(soma_errada)},
      {"arquivo esparso", teste::tar_gz_de({{"a", 'S', ""}})},
      {"pasta que diz ter dados", teste::tar_gz_de({{"PaxHeaders/a", 'x', teste::registro_pax("size", "512")},
                                                    {"a/", '5', ""},
                                                    {"b", '0', std::string(512, '\0')}})},
      {"nome global", teste::tar_gz_de({{"g", 'g', teste::registro_pax("path", "x")}, {"a", '0', "x"}})},
      {"lixo depois do gzip", bom + "lixo"},
  };
  for (const auto& c : casos) EXPECT_EQ(conferir_membros_do_pacote(c.bytes).error(), kPacoteNaoAbriu) << c.caso;
  // gzip members one after another are one stream, as gzip reads them.
  EXPECT_TRUE(conferir_membros_do_pacote(teste::gzip(teste::tar_de({{"a", '0', "x"}}).substr(0, 1024)) +
                                         teste::gzip(std::string(1024, '\0'))));
}

}  // namespace
}  // namespace quorlane
