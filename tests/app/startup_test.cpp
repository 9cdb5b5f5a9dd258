/*
 * Tests three parts of start-up: the answer to window events, the opening of the file scope from
 * the preferences, and the configuration step that starts the media watcher. The window tests put
 * a fake session in the application's locked slot, send a close request, and check that the worker
 * has ended and the slot is empty. The scope tests pass preferences either through the
 * application's callback or straight to the scope, then ask it to resolve real paths. The last
 * test leaves a thread running, so its application is never destroyed.
 */
#include "app/startup.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/speech/recording.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A stand-in recording: runs until told to stop, then takes a while to close
// its file, as the real worker does.
std::shared_ptr<ControleDaGravacao> iniciar_gravacao_de_teste(Aplicativo& app,
                                                              std::atomic<bool>& fechou) {
  // Shared by the worker, the session slot and the test, which can therefore still read the stop
  // flag after the session is gone.
  auto controle = std::make_shared<ControleDaGravacao>();
  // The flag is captured by reference, so the thread has to be joined before the caller's atomic
  // goes out of scope.
  std::thread t([controle, &fechou] {
    while (!controle->parar.load()) std::this_thread::sleep_for(5ms);
    // Long enough that a close which only set the stop flag, without joining, would return while
    // `fechou` is still false.
    std::this_thread::sleep_for(150ms);
    fechou.store(true);
  });
  // The first dereference unwraps the lock result and the second the guard, reaching the optional
  // session. The guard is released on return, which lets the close handler take the same lock.
  auto slot = app.transcricao().sessao.travar();
  **slot = SessaoDeGravacao{controle, std::move(t)};
  return controle;
}

TEST(EventosDaJanela, FecharDuranteUmaGravacaoEsperaAThreadTerminar) {
  Aplicativo app({});
  std::atomic<bool> fechou{false};
  auto controle = iniciar_gravacao_de_teste(app, fechou);

  tratar_evento_da_janela(app, EventoDaJanela::outro);
  // Gives a wrongly sent stop time to show before the flag is read.
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(controle->parar.load()) << "only a close request stops the recording";

  tratar_evento_da_janela(app, EventoDaJanela::pedido_de_fechar);
  EXPECT_TRUE(controle->parar.load());
  EXPECT_TRUE(fechou.load()) << "the listener returned before the recording thread had ended";
  // The handler must also empty the slot, not just join the thread.
  EXPECT_FALSE(app.transcricao().sessao.travar().value()->has_value());
}

TEST(EventosDaJanela, FecharSemGravacaoTerminaLogo) {
  Aplicativo app({});
  const auto inicio = std::chrono::steady_clock::now();
  tratar_evento_da_janela(app, EventoDaJanela::pedido_de_fechar);
  // With no session there is no thread to wait for, so the handler should return well within this
  // bound.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 100ms);
  EXPECT_TRUE(parar_gravacao(app).has_value());
}

TEST(EventosDaJanela, TravaEnvenenadaNaoImpedeOFechamento) {
  Aplicativo app({});
  try {
    // The guard needs a name: a temporary would be released at the end of this statement, before
    // the throw, and the lock would not be poisoned.
    auto g = app.transcricao().sessao.travar();
    throw std::runtime_error("falha de quem segurava");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(app.transcricao().sessao.envenenado());
  EXPECT_NO_THROW(tratar_evento_da_janela(app, EventoDaJanela::pedido_de_fechar));
  // The window handler swallows the poisoned lock so that closing goes on, while a direct call
  // still reports it as an error.
  auto r = parar_gravacao(app);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "estado da gravação travado");
}

// Builds two separate folders and a logo outside both, so that access to one path says nothing
// about the others.
class EscopoDasPreferenciasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    raiz_ = pasta_.caminho();
    fs::create_directories(raiz_ / "Pacientes" / "Ana");
    fs::create_directories(raiz_ / "Outros");
    for (auto p :
         {raiz_ / "Pacientes" / "Ana" / "a.jpg", raiz_ / "Outros" / "b.jpg", raiz_ / "logo.png"})
      std::ofstream(p) << "x";
  }
  std::string u(const fs::path& p) const { return p.string(); }  // plain names need no escapes here
  teste::PastaTemporaria pasta_;
  fs::path raiz_;
};

TEST_F(EscopoDasPreferenciasTest, PastaELogoPermitidosEMantidosPelaExecucao) {
  EscopoDeArquivos escopo;
  OpcoesDoAplicativo opcoes;
  // The scope is captured by reference and declared before the application, so it outlives the
  // callback that uses it.
  opcoes.permitir_pasta_e_logo = [&](const Prefs& p) { abrir_escopo_de_arquivos(escopo, p); };
  Aplicativo app(std::move(opcoes));

  permitir_pasta_e_logo(app, Prefs{});  // defaults: nothing
  // Shows the path is refused at first, so the later success must come from the granted folder.
  EXPECT_FALSE(escopo.resolver(u(raiz_ / "Pacientes" / "Ana" / "a.jpg")));

  Prefs prefs;
  prefs.patientsFolder = u(raiz_ / "Pacientes");
  prefs.reportHeader.logoPath = u(raiz_ / "logo.png");
  permitir_pasta_e_logo(app, prefs);
  EXPECT_TRUE(escopo.resolver(u(raiz_ / "Pacientes" / "Ana" / "a.jpg")));
  EXPECT_TRUE(escopo.resolver(u(raiz_ / "logo.png")));

  // A new folder and no logo: the earlier ones stay allowed for the run.
  Prefs outras;
  outras.patientsFolder = u(raiz_ / "Outros");
  permitir_pasta_e_logo(app, outras);
  EXPECT_TRUE(escopo.resolver(u(raiz_ / "Outros" / "b.jpg")));
  EXPECT_TRUE(escopo.resolver(u(raiz_ / "Pacientes" / "Ana" / "a.jpg")));
  EXPECT_TRUE(escopo.resolver(u(raiz_ / "logo.png")));
}

TEST_F(EscopoDasPreferenciasTest, CaminhoRecusadoNaoImpedeOOutro) {
  EscopoDeArquivos escopo;
  Prefs prefs;
  prefs.patientsFolder = "Pacientes";  // relative: the scope cannot take it
  prefs.reportHeader.logoPath = u(raiz_ / "logo.png");
  abrir_escopo_de_arquivos(escopo, prefs);
  EXPECT_TRUE(escopo.resolver(u(raiz_ / "logo.png")));
}

TEST_F(EscopoDasPreferenciasTest, PastaELogoQueNaoExistemAindaSaoEntregues) {
  EscopoDeArquivos escopo;
  Prefs prefs;
  prefs.patientsFolder = u(raiz_ / "Futura");
  prefs.reportHeader.logoPath = u(raiz_ / "logo-novo.png");
  // Called before either path exists; creating them first would hide a grant that depends on the
  // files being there.
  abrir_escopo_de_arquivos(escopo, prefs);
  fs::create_directory(raiz_ / "Futura");
  std::ofstream(raiz_ / "Futura" / "c.jpg") << "x";
  std::ofstream(raiz_ / "logo-novo.png") << "x";
  EXPECT_TRUE(escopo.resolver(u(raiz_ / "Futura" / "c.jpg")));
  EXPECT_TRUE(escopo.resolver(u(raiz_ / "logo-novo.png")));
}

// Reports no media and only counts the calls; the counter is atomic because the watcher thread
// raises it while the test reads it.
class VolumesContados final : public Volumes {
 public:
  std::vector<Volume> listar() override {
    ++chamadas;
    return {};
  }
  std::atomic<int> chamadas{0};
};

TEST(EtapaDeConfiguracao, LePreferenciasAbreOEscopoEIniciaOVigia) {
  std::atomic<int> permissoes{0};
  // The watcher thread keeps its handle until the process ends.
  OpcoesDoAplicativo opcoes;
  // The test does not create this folder, and the callback below expects preferences without a
  // patients folder.
  opcoes.pasta_de_dados = fs::temp_directory_path() / "inicio-sem-dados";
  opcoes.permitir_pasta_e_logo = [&permissoes](const Prefs& p) {
    EXPECT_FALSE(p.patientsFolder);
    ++permissoes;
  };
  // Allocated and never deleted, because the watcher may still use the application after the test
  // returns.
  static Aplicativo* app = new Aplicativo(std::move(opcoes));
  auto volumes = std::make_shared<VolumesContados>();
  configurar_aplicativo(*app, volumes);
  EXPECT_EQ(permissoes.load(), 1);
  // Polls for at most 200 × 5 ms = 1 s of sleep and stops at the first call.
  for (int i = 0; i < 200 && volumes->chamadas.load() == 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_GE(volumes->chamadas.load(), 1) << "the watcher thread did not look at the media";
  app->definir_permitir_pasta_e_logo(nullptr);  // the counter above goes out of scope
}

}  // namespace
}  // namespace quorlane
