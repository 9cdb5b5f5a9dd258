// A whole consultation through a private PulseAudio server (started by
// with_pulse_server.sh): espeak-ng speech played into the virtual
// microphone while the recording runs, then the transcript rendered and
// saved with its audio into the patient folder. Real engines on the test
// models, the real clock, the commands through the real dispatcher.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <thread>

#include "app/records/preferences.hpp"
#include "app/speech/recording.hpp"
#include "app/speech/recording_file.hpp"
#include "app/speech/speech_models.hpp"
#include "core/common/text.hpp"
#include "platform/audio/wav_file.hpp"
#include "tests/support/audio_support.hpp"
#include "tests/support/events.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/speech_test_models.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class GravacaoPulse : public ::testing::Test {
 protected:
  void SetUp() override {
    teste::gerar_modelos_de_teste(dados() / "modelos");
    silenciar_log_do_reconhecedor();
    OpcoesDoAplicativo o;
    o.pasta_de_dados = dados();
    o.emitir = eventos_.emissor();
    o.trabalhadores = 2;
    o.modelos_de_fala = teste::catalogo_de_teste(dados() / "modelos");
    app_ = std::make_unique<Aplicativo>(std::move(o));  // PulseAudio: the server of PULSE_SERVER
    Prefs p;
    p.patientsFolder = (pasta_.caminho() / "Pacientes").string();
    ASSERT_TRUE(gravar_preferencias(*app_, p));
  }

  fs::path dados() const { return pasta_.caminho() / "dados"; }
  Resposta chamar(std::string nome, std::string_view argumentos = "{}") {
    return teste::chamar(*app_, std::move(nome), argumentos);
  }
  std::vector<std::string> de(std::string_view nome) { return eventos_.de(nome); }

  teste::PastaTemporaria pasta_;
  std::unique_ptr<Aplicativo> app_;
  teste::Eventos eventos_;
};

TEST_F(GravacaoPulse, DaFalaAoArquivoDoPaciente) {
  const fs::path fala = pasta_.caminho() / "fala.wav";
  ASSERT_TRUE(teste::falar("Bom dia. A senhora sente dor nas pernas no fim do dia?", fala));

  const Resposta inicio = chamar("iniciar_transcricao", R"({"continuar":false,"teleconsulta":false,"retorno":false})");
  ASSERT_TRUE(inicio.sucesso) << inicio.json;
  EXPECT_NE(chamar("estado_da_transcricao").json.find("\"recording\":true"), std::string::npos);
  // A null sink nobody listened to yet renders one block before the capture
  // keeps up: wait for the first level report, then play.
  for (int i = 0; i < 500 && de(kEventoDeNivel).empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_FALSE(de(kEventoDeNivel).empty());
  ASSERT_EQ(teste::executar({"paplay", "-d", "micsink", fala.string()}), 0);
  std::this_thread::sleep_for(1s);
  const Resposta parada = chamar("parar_transcricao");
  ASSERT_TRUE(parada.sucesso) << parada.json;
  ASSERT_EQ(de(kEventoFim).size(), 1u);
  {
    std::lock_guard t(eventos_.m);
    EXPECT_EQ(eventos_.lista.back().first, kEventoFim);
  }

  // The page renders what it was sent, then saves it.
  const auto trechos = de(kEventoDeTrecho);
  ASSERT_FALSE(trechos.empty()) << "the speech became no segment";
  std::string lista = "[";
  for (const auto& t : trechos) lista += (lista.size() > 1 ? "," : "") + t;
  lista += "]";
  const Resposta texto = chamar("texto_da_transcricao", R"({"trechos":)" + lista + R"(,"nomes":["Dra. Ana"]})");
  ASSERT_TRUE(texto.sucesso) << texto.json;
  const std::string renderizado = ler_json(texto.json)->texto();
  EXPECT_TRUE(renderizado.starts_with("Dra. Ana: ")) << renderizado;

  const Resposta guardada =
      chamar("guardar_transcricao", R"({"nome":"Maria Teste","inicio":"2026-12-17T10:30:00","texto":)" +
                                        escrever_compacto(Json(renderizado)) + "}");
  ASSERT_TRUE(guardada.sucesso) << guardada.json;
  EXPECT_EQ(ler_json(guardada.json)->texto(),
            "Guardada em transcricoes/transcricao 2026-12-17 10h30.txt, com o áudio em audio 2026-12-17 10h30.wav.");
  const fs::path pasta = pasta_.caminho() / "Pacientes" / "Maria Teste" / "transcricoes";
  const std::string arquivo = teste::ler_arquivo(pasta / "transcricao 2026-12-17 10h30.txt");
  EXPECT_NE(arquivo.find("O áudio está em audio 2026-12-17 10h30.wav, na mesma pasta."), std::string::npos);
  EXPECT_TRUE(arquivo.ends_with(renderizado + "\n"));

  // The copy holds the whole recording: at least the speech, and exactly
  // what the recording file held.
  auto audio = ler_wav(pasta / "audio 2026-12-17 10h30.wav");
  ASSERT_TRUE(audio) << audio.error();
  auto falada = ler_wav(fala);
  ASSERT_TRUE(falada);
  const double segundos_gravados = static_cast<double>(audio->dados.size()) / 32000.0;
  const double segundos_falados = static_cast<double>(falada->dados.size()) / (2.0 * falada->taxa);
  EXPECT_GT(segundos_gravados, segundos_falados);
  EXPECT_EQ(fs::file_size(pasta / "audio 2026-12-17 10h30.wav"),
            fs::file_size(dados() / "gravacoes" / "em-andamento.wav"));
}

// Standard error into a pipe, read until a text shows up (or 20 s passed).
class SaidaDeErro {
 public:
  SaidaDeErro() {
    std::fflush(stderr);
    EXPECT_EQ(::pipe(p_), 0);
    antiga_ = ::dup(2);
    ::dup2(p_[1], 2);
  }
  ~SaidaDeErro() {
    std::fflush(stderr);
    ::dup2(antiga_, 2);
    ::close(antiga_);
    ::close(p_[0]);
    ::close(p_[1]);
  }
  std::string esperar(std::string_view texto) {
    std::string lido;
    for (int i = 0; i < 200 && lido.find(texto) == std::string::npos; ++i) {
      pollfd f{p_[0], POLLIN, 0};
      if (::poll(&f, 1, 100) <= 0) continue;
      char b[512];
      const ssize_t n = ::read(p_[0], b, sizeof b);
      if (n > 0) lido.append(b, static_cast<std::size_t>(n));
    }
    return lido;
  }

 private:
  int p_[2] = {-1, -1};
  int antiga_ = -1;
};

// A microphone stream that the server ends during the recording is only told on
// standard error; the recording goes on until it is stopped.
TEST_F(GravacaoPulse, ErroDoMicrofoneSoEDito) {
  const Resposta inicio = chamar("iniciar_transcricao", R"({"continuar":false,"teleconsulta":false,"retorno":false})");
  ASSERT_TRUE(inicio.sucesso) << inicio.json;
  std::string erro;
  {
    SaidaDeErro saida;
    // The server drops every client: the recording's stream fails. (Run
    // alone: the server is of no use to another test afterwards.)
    (void)teste::executar({"pactl", "unload-module", "module-native-protocol-unix"});
    erro = saida.esperar("microfone: ");
  }
  EXPECT_NE(erro.find("microfone: "), std::string::npos) << erro;
  EXPECT_TRUE(de(kEventoFim).empty());
  EXPECT_NE(chamar("estado_da_transcricao").json.find("\"recording\":true"), std::string::npos);
  EXPECT_EQ(chamar("parar_transcricao").json, "null");
  EXPECT_EQ(de(kEventoFim).size(), 1u);
}

}  // namespace
}  // namespace quorlane
