// The self-update against a fake update server on 127.0.0.1 (TLS with the
// test certificate), with a key pair made here: what is offered, what is
// accepted, and an install that swaps a temporary installation whole.
#include "platform/updater/updater.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <mutex>
#include <thread>

#include "platform/process/process.hpp"
#include "platform/updater/minisign.hpp"
#include "tests/support/minisign_signer.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/tls_certificate.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::ler_arquivo;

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
  ASSERT_TRUE(*oferta);
  EXPECT_EQ((*oferta)->versao, "v2.2.0");
  EXPECT_EQ((*oferta)->notas, "Melhorias");
  EXPECT_EQ((*oferta)->url, "https://x/p.tar.gz");
  for (const char* mesma_ou_velha : {"2.1.3", "2.0.9", "2.1.3-rc.1"})
    EXPECT_FALSE(*ler_manifesto(R"({"version":")" + std::string(mesma_ou_velha) + R"(",)" + entrada + "}", "2.1.3",
                                "linux-x86_64"))
        << mesma_ou_velha;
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
  ServidorDeAtualizacao()
      : s_(teste::certificado_de_teste().certificado.c_str(), teste::certificado_de_teste().chave.c_str()) {
    s_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard t(m_);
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

 private:
  httplib::SSLServer s_;
  int porta_ = 0;
  std::thread t_;
  std::mutex m_;
  std::map<std::string, std::string> arquivos_;
};

// An installed tree and packages made with tar.
class Instalacao : public ::testing::Test {
 protected:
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
    fs::permissions(raiz / "bin" / "quorlane-tools", fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add);
    escrever_arquivo(raiz / "share" / "quorlane-tools" / "VERSION", versao + "\n");
  }
  std::string pacote(const std::string& versao, const std::string& programa) {
    const fs::path arvore = pasta_.caminho() / ("pacote-" + versao + "-" + programa);
    escrever_arvore(arvore, versao, programa);
    const fs::path arquivo = arvore.string() + ".tar.gz";
    auto fim = executar_programa({"tar", "-czf", arquivo.string(), "-C", arvore.string(), "."}, std::chrono::seconds(30));
    EXPECT_TRUE(fim && fim->status == 0);
    return ler_arquivo(arquivo);
  }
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
    if (!oferta) return falha("nada novo");
    PacoteVerificado p;
    QL_TENTAR(p, baixar_atualizacao(opcoes_, *oferta));
    return instalar_atualizacao(opcoes_, p);
  }
  std::string instalada() { return ler_arquivo(prefixo_ / "bin" / "quorlane-tools"); }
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
  adulterado[adulterado.size() / 2] ^= 0x5a;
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
  fs::copy_file(QUORLANE_RESTART_PROBE, programa, fs::copy_options::overwrite_existing);
  const fs::path arquivo = pasta_.caminho() / "pacote.tar.gz";
  escrever_arquivo(arquivo, pacote("2.2.0", "#!/bin/sh\necho novo > \"$1\"\n"));
  const fs::path marca = pasta_.caminho() / "reiniciado";

  auto fim = executar_programa({programa.string(), arquivo.string(), marca.string()}, std::chrono::seconds(30));
  ASSERT_TRUE(fim) << fim.error();
  ASSERT_EQ(fim->status, 0);
  // The program started again runs on its own; its mark comes a moment later.
  std::string escrito;
  for (int i = 0; i < 200 && escrito != "novo\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (fs::exists(marca)) escrito = ler_arquivo(marca);
  }
  EXPECT_EQ(escrito, "novo\n");
  EXPECT_EQ(ler_arquivo(prefixo_ / "share" / "quorlane-tools" / "VERSION"), "2.2.0\n");
}

}  // namespace
}  // namespace quorlane
