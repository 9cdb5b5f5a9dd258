// A whole consultation through a private PulseAudio server (started by
// with_pulse_server.sh): espeak-ng speech played into the virtual
// microphone while the recording runs, then the transcript rendered and
// saved with its audio into the patient folder. Real engines on the test
// models, the real clock, the commands through the real dispatcher.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <future>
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
#include "tests/support/held_decoding.hpp"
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
  // The first level report: the microphone's capture runs.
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

// Loudness every 20 ms, the shape two recordings of one sound share even
// through different resamplers.
std::vector<double> envoltoria(const std::vector<float>& a) {
  std::vector<double> e;
  for (std::size_t i = 0; i + 320 <= a.size(); i += 320) {
    double soma = 0;
    for (std::size_t k = i; k < i + 320; ++k) soma += static_cast<double>(a[k]) * a[k];
    e.push_back(std::sqrt(soma / 320.0));
  }
  return e;
}

double correlacao(const std::vector<double>& a, const std::vector<double>& b, std::size_t inicio_a,
                  std::size_t inicio_b, std::size_t n) {
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) ma += a[inicio_a + i], mb += b[inicio_b + i];
  ma /= n, mb /= n;
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = a[inicio_a + i] - ma, y = b[inicio_b + i] - mb;
    sab += x * y, saa += x * x, sbb += y * y;
  }
  return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0.0;
}

// Whether the sound server still has a capture stream of anybody's open.
bool ha_capturas_abertas() {
  const auto lista = teste::saida_de({"pactl", "list", "source-outputs"});
  return !lista || lista->find("application.name = \"Quorlane Tools\"") != std::string::npos;
}

// A teleconsultation on a processor far behind: the first decoding holds the
// worker until after "Parar", while the computer's audio goes on. The saved
// recording holds every moment up to "Parar" in place (the same length as
// the time recorded, the played speech whole with no second missing or out
// of step) and nothing after it: the next patient, heard while the worker
// still decodes, is neither in the saved WAV nor in the transcript. A
// second cut anywhere in the file, the stretch after the last word
// included, fails it.
TEST_F(GravacaoPulse, TeleconsultaComDecodificacaoLentaGuardaTudoAteOParar) {
  auto presa = std::make_shared<teste::DecodificacaoPresa>();
  std::future<Resposta> parada;  // waited for after the decodings are let go, however the test ends
  const teste::SoltarAoSair soltar{presa};
  auto ambiente = std::make_shared<AmbienteDaGravacao>();
  ambiente->antes_de_decodificar = [presa] { presa->entrar(); };
  app_->transcricao().ambiente = ambiente;

  std::vector<float> clipe(16000 / 2, 0.0f);
  std::size_t fim_da_ultima_frase = 0;
  for (const char* frase : {"Bom dia, doutora. Estou ouvindo bem.", "As pernas incham no fim do dia e doem ao toque.",
                            "Comecei a usar a meia elástica na semana passada."}) {
    auto fala = teste::fala_16k(frase);
    ASSERT_TRUE(fala) << fala.error();
    clipe.insert(clipe.end(), fala->begin(), fala->end());
    fim_da_ultima_frase = clipe.size();
    clipe.insert(clipe.end(), 16000 * 3 / 2, 0.0f);  // a pause the detector ends a segment on
  }
  const fs::path arquivo_do_clipe = pasta_.caminho() / "clipe.wav";
  teste::gravar_wav_16k(arquivo_do_clipe, clipe);
  auto proxima = teste::fala_16k("Com licença, doutora, eu sou a próxima paciente.");
  ASSERT_TRUE(proxima) << proxima.error();
  const fs::path arquivo_da_proxima = pasta_.caminho() / "proxima.wav";
  teste::gravar_wav_16k(arquivo_da_proxima, *proxima);

  const auto antes = std::chrono::steady_clock::now();
  const Resposta inicio = chamar("iniciar_transcricao", R"({"continuar":false,"teleconsulta":true,"retorno":false})");
  ASSERT_TRUE(inicio.sucesso) << inicio.json;
  const auto t0 = std::chrono::steady_clock::now();  // the captures run by now
  for (int i = 0; i < 500 && de(kEventoDeNivel).empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_FALSE(de(kEventoDeNivel).empty());
  ASSERT_EQ(teste::executar({"paplay", "-d", "speakers", arquivo_do_clipe.string()}), 0);
  ASSERT_TRUE(presa->esperar_entrada(30s)) << "the decoder was not held while the audio came in";

  const auto t1 = std::chrono::steady_clock::now();
  parada = std::async(std::launch::async, [this] { return chamar("parar_transcricao"); });
  // The stop ends the captures at once, though the worker still decodes.
  bool abertas = true;
  for (int i = 0; i < 200 && (abertas = ha_capturas_abertas()); ++i) std::this_thread::sleep_for(25ms);
  const auto t2 = std::chrono::steady_clock::now();
  EXPECT_FALSE(abertas) << "the captures ran on after Parar";
  EXPECT_EQ(presa->entradas(), 1) << "the worker was not decoding any more";
  // The next patient comes in while the worker still decodes.
  ASSERT_EQ(teste::executar({"paplay", "-d", "speakers", arquivo_da_proxima.string()}), 0);
  presa->soltar();
  EXPECT_EQ(parada.get().json, "null");
  EXPECT_GE(presa->entradas(), 3) << "the consultation's sentences were not all decoded";

  // Saved into the patient folder, as the page does.
  std::string trechos = "[";
  for (const auto& t : de(kEventoDeTrecho)) trechos += (trechos.size() > 1 ? "," : "") + t;
  trechos += "]";
  const Resposta texto = chamar("texto_da_transcricao", R"({"trechos":)" + trechos + R"(,"nomes":[]})");
  ASSERT_TRUE(texto.sucesso) << texto.json;
  const Resposta guardada = chamar(
      "guardar_transcricao", R"({"nome":"Maria Teste","inicio":"2026-12-17T10:30:00","texto":)" + texto.json + "}");
  ASSERT_TRUE(guardada.sucesso) << guardada.json;
  auto gravado =
      ler_wav_16k_mono(pasta_.caminho() / "Pacientes" / "Maria Teste" / "transcricoes" / "audio 2026-12-17 10h30.wav");
  ASSERT_TRUE(gravado) << gravado.error();

  // The length: from the captures' start to "Parar". What the sound server
  // still held when the streams closed (its latency: a few tens of
  // milliseconds, more on a loaded machine) is all that may miss, far less
  // than a second; nothing can come from after the captures were gone.
  const double segundos = static_cast<double>(gravado->size()) / 16000.0;
  const double ate_o_pedido = std::chrono::duration<double>(t1 - t0).count();
  const double ate_fechar = std::chrono::duration<double>(t2 - antes).count();
  EXPECT_GE(segundos, ate_o_pedido - 0.4) << "the file lost audio";
  EXPECT_LE(segundos, ate_fechar) << "the file holds audio from after Parar";

  // The clip's loudness found in the file at one offset, and then second by
  // second. A loaded machine may let the player stall now and then (the sound
  // server then plays silence), so each second may sit up to 300 ms off the
  // first.
  const auto e_clipe = envoltoria(clipe);
  const auto e_gravado = envoltoria(*gravado);
  ASSERT_GT(e_gravado.size(), e_clipe.size());
  std::size_t melhor = 0;
  double melhor_r = -1;
  for (std::size_t d = 0; d + e_clipe.size() <= e_gravado.size(); ++d) {
    const double r = correlacao(e_clipe, e_gravado, 0, d, e_clipe.size());
    if (r > melhor_r) melhor_r = r, melhor = d;
  }
  EXPECT_GT(melhor_r, 0.7);
  int janelas = 0;
  for (std::size_t j = 0; j + 50 <= e_clipe.size(); j += 50) {
    if (teste::nivel(std::vector<float>(clipe.begin() + j * 320, clipe.begin() + (j + 50) * 320)) < 0.01) continue;
    ++janelas;
    double r_local = -1;
    for (long d = -15; d <= 15; ++d) {
      const long em = static_cast<long>(melhor + j) + d;
      if (em < 0 || static_cast<std::size_t>(em) + 50 > e_gravado.size()) continue;
      r_local = std::max(r_local, correlacao(e_clipe, e_gravado, j, static_cast<std::size_t>(em), 50));
    }
    EXPECT_GT(r_local, 0.85) << "second " << j / 50 << " of the clip";
  }
  EXPECT_GE(janelas, 6);

  // After the clip only the quiet before "Parar": no voice of the next patient.
  double depois = 0;
  for (std::size_t i = melhor + e_clipe.size(); i < e_gravado.size(); ++i) depois = std::max(depois, e_gravado[i]);
  EXPECT_LT(depois, 0.01) << "the next patient's voice is in the recording";

  // The transcript: the last sentence is in it, nothing from after the
  // file's end or from after "Parar" (the segments count from the computer
  // capture's start, which lies after `antes`).
  const std::uint64_t ms_do_arquivo = gravado->size() * 1000 / 16000;
  const std::uint64_t fim_da_ultima_ms = (melhor * 320 + fim_da_ultima_frase) * 1000 / 16000;
  std::uint64_t ultimo_fim = 0;
  for (const auto& t : de(kEventoDeTrecho)) {
    const auto trecho = ler_json(t);
    ASSERT_TRUE(trecho);
    const std::uint64_t fim = trecho->membro("endMs")->numero().sem_sinal;
    EXPECT_LE(fim, ms_do_arquivo + 200) << t;
    EXPECT_LE(static_cast<double>(fim), ate_fechar * 1000) << "heard after Parar: " << t;
    ultimo_fim = std::max(ultimo_fim, fim);
  }
  EXPECT_GE(ultimo_fim + 600, fim_da_ultima_ms) << "the last sentence is not in the transcript";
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
