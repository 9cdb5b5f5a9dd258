// The recording worker and its commands on the real engines (the test
// models) with a scripted audio platform whose frames come on a fake clock:
// the clock moves only while the worker waits for the microphone, so the
// long timers (silence, the still-recording question) run in moments and
// every script is the same on every run.
#include "app/speech/recording.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <deque>
#include <fstream>
#include <thread>

#include "app/llm/structured_note.hpp"
#include "app/records/preferences.hpp"
#include "app/speech/recording_file.hpp"
#include "app/speech/speech_models.hpp"
#include "core/llm/structured.hpp"
#include "app/startup.hpp"
#include "platform/audio/capture_file.hpp"
#include "platform/audio/wav_file.hpp"
#include "app/llm/live_structuring.hpp"
#include "tests/support/audio_support.hpp"
#include "tests/support/fake_llm_server.hpp"
#include "tests/support/held_decoding.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/speech_test_models.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// --- The fake clock and the scripted platform ------------------------------------------

class RelogioFalso {
 public:
  Instante agora() const { return Instante{} + std::chrono::nanoseconds(ns_.load()); }
  // Moves forward to `t` (never back).
  void ate(Instante t) {
    const auto alvo = t.time_since_epoch().count();
    auto atual = ns_.load();
    while (atual < alvo && !ns_.compare_exchange_weak(atual, alvo)) {
    }
  }

 private:
  std::atomic<std::int64_t> ns_{std::chrono::nanoseconds(1000s).count()};
};

// Frame i (of `total`) is due 20 ms × (i + 1) after the source opened. The
// microphone's wait moves the clock to the next frame or to the wait's end;
// the computer's sources only hand out what is due.
struct Roteiro {
  std::function<Quadro(std::size_t)> quadro;
  std::size_t total = 0;
  bool fechar_no_fim = false;
  std::vector<Aviso> avisos;
};

class FonteRoteirizada final : public FonteDeAudio {
 public:
  FonteRoteirizada(Roteiro r, std::shared_ptr<RelogioFalso> relogio, bool move_o_relogio)
      : r_(std::move(r)), relogio_(std::move(relogio)), move_(move_o_relogio), inicio_(relogio_->agora()) {}

  Leitura ler_ate(Instante ate) override {
    const bool ha = proximo_ < r_.total;
    if (const auto parado_em = parada()) {
      if (ha && devido(proximo_) <= *parado_em) return entregar();
      return {Leitura::Tipo::fechado, {}};
    }
    if (!move_) {
      if (ha && devido(proximo_) <= relogio_->agora()) return entregar();
      return {Leitura::Tipo::nada, {}};
    }
    if (ha && devido(proximo_) <= ate) {
      relogio_->ate(devido(proximo_));
      return entregar();
    }
    if (!ha && r_.fechar_no_fim) return {Leitura::Tipo::fechado, {}};
    relogio_->ate(ate);
    return {Leitura::Tipo::nada, {}};
  }
  std::vector<Aviso> avisos() override { return std::exchange(r_.avisos, {}); }
  std::uint32_t taxa_do_dispositivo() const override { return 16000; }
  // The stop request's thread, or the worker's.
  void parar() override {
    std::lock_guard t(m_);
    if (!parado_em_) parado_em_ = relogio_->agora();
  }

 private:
  Instante devido(std::size_t i) const { return inicio_ + 20ms * static_cast<long>(i + 1); }
  std::optional<Instante> parada() {
    std::lock_guard t(m_);
    return parado_em_;
  }
  Leitura entregar() { return {Leitura::Tipo::quadro, r_.quadro(proximo_++)}; }

  Roteiro r_;
  std::shared_ptr<RelogioFalso> relogio_;
  bool move_;
  Instante inicio_;
  std::size_t proximo_ = 0;
  std::mutex m_;
  std::optional<Instante> parado_em_;
};

// One microphone script per opening (the last one is reused); none: there
// is no microphone.
class PlataformaRoteirizada final : public PlataformaDeAudio {
 public:
  explicit PlataformaRoteirizada(std::shared_ptr<RelogioFalso> relogio) : relogio_(std::move(relogio)) {}

  Resultado<std::unique_ptr<FonteDeAudio>> abrir_microfone() override {
    ++microfones_abertos;
    if (microfones.empty()) return falha(std::string(kNenhumMicrofone));
    Roteiro r = microfones.front();
    if (microfones.size() > 1) microfones.pop_front();
    return std::unique_ptr<FonteDeAudio>(std::make_unique<FonteRoteirizada>(std::move(r), relogio_, true));
  }
  Resultado<std::unique_ptr<FonteDeAudio>> abrir_audio_do_computador(AudioDoComputador tipo) override {
    const auto& r = tipo == AudioDoComputador::tudo ? computador : mistura;
    if (!r) return falha(std::string(kErroDoAudioDoComputador) + "sem saída de som");
    return std::unique_ptr<FonteDeAudio>(std::make_unique<FonteRoteirizada>(*r, relogio_, false));
  }

  std::deque<Roteiro> microfones;
  std::optional<Roteiro> computador, mistura;
  std::atomic<int> microfones_abertos{0};

 private:
  std::shared_ptr<RelogioFalso> relogio_;
};

// A quiet hiss that no detector takes for speech, and that is not digital silence.
Quadro chiado(std::size_t) {
  Quadro q(kAmostrasPorQuadro);
  for (std::size_t i = 0; i < q.size(); ++i) q[i] = (i % 2 ? 1e-4f : -1e-4f);
  return q;
}
Quadro zeros(std::size_t) { return Quadro(kAmostrasPorQuadro, 0.0f); }
std::size_t quadros_em(std::chrono::milliseconds d) { return static_cast<std::size_t>(d / 20ms); }

Roteiro so_chiado(std::chrono::milliseconds duracao, bool fechar_no_fim = false) {
  return {&chiado, quadros_em(duracao), fechar_no_fim, {}};
}

// 16 kHz samples as a script, padded to whole frames.
Roteiro de_amostras(std::vector<float> a, bool fechar_no_fim = true) {
  a.resize((a.size() + kAmostrasPorQuadro - 1) / kAmostrasPorQuadro * kAmostrasPorQuadro, 0.0f);
  const std::size_t total = a.size() / kAmostrasPorQuadro;
  auto dados = std::make_shared<std::vector<float>>(std::move(a));
  return {[dados](std::size_t i) {
            return Quadro(dados->begin() + static_cast<long>(i * kAmostrasPorQuadro),
                          dados->begin() + static_cast<long>((i + 1) * kAmostrasPorQuadro));
          },
          total, fechar_no_fim, {}};
}

struct Evento {
  std::string nome, dados;
  Instante quando;  // on the fake clock
};

// --- The fixture ---------------------------------------------------------------------------

class Gravacao : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    modelos_ = new teste::PastaTemporaria;
    teste::gerar_modelos_de_teste(modelos_->caminho());
    silenciar_log_do_reconhecedor();
  }
  static void TearDownTestSuite() { delete modelos_; }

  void SetUp() override {
    const fs::path modelos = dados() / "modelos";
    fs::create_directories(modelos);
    for (const char* f : teste::kArquivosDosModelosDeTeste) fs::copy_file(modelos_->caminho() / f, modelos / f);
    const CatalogoDeModelos catalogo = teste::catalogo_de_teste(modelos);

    plataforma_ = std::make_shared<PlataformaRoteirizada>(relogio_);
    OpcoesDoAplicativo o;
    o.pasta_de_dados = dados();
    o.emitir = [this](std::string_view nome, const Json& dados) {
      {
        std::lock_guard t(m_);
        eventos_.push_back({std::string(nome), escrever_compacto(dados), relogio_->agora()});
      }
      cv_.notify_all();
      if (ao_evento_) ao_evento_(nome);
    };
    o.trabalhadores = 2;
    o.modelos_de_fala = catalogo;
    o.audio = plataforma_;
    app_ = std::make_unique<Aplicativo>(std::move(o));
    auto ambiente = std::make_shared<AmbienteDaGravacao>();
    ambiente->agora = [r = relogio_] { return r->agora(); };
    ambiente->estruturar = [this](Aplicativo&, bool final) {
      std::lock_guard t(m_);
      tiques_.push_back({final, relogio_->agora()});
    };
    ambiente_ = ambiente;
    app_->transcricao().ambiente = ambiente_;
  }

  void TearDown() override { app_.reset(); }

  // A fresh application on a fresh folder, for the next case of a table.
  void reiniciar() {
    TearDown();
    pasta_ = std::make_unique<teste::PastaTemporaria>();
    eventos_.clear();
    tiques_.clear();
    ao_evento_ = nullptr;
    SetUp();
  }
  fs::path dados() const { return pasta_->caminho() / "dados"; }

  void preferir(const std::function<void(transcricao::Settings&)>& mudar) {
    Prefs p = carregar_preferencias_sem_chave(*app_);
    p.patientsFolder = (pasta_->caminho() / "Pacientes").string();
    mudar(p.transcricao);
    ASSERT_TRUE(gravar_preferencias(*app_, p));
  }

  void mudar_ambiente(const std::function<void(AmbienteDaGravacao&)>& mudar) {
    auto a = std::make_shared<AmbienteDaGravacao>(*ambiente_);
    mudar(*a);
    ambiente_ = a;
    app_->transcricao().ambiente = a;
  }

  Resposta chamar(std::string nome, std::string_view argumentos = "{}") {
    return teste::chamar(*app_, std::move(nome), argumentos);
  }
  Resposta iniciar(bool continuar = false, bool teleconsulta = false) {
    return chamar("iniciar_transcricao", std::string("{\"continuar\":") + (continuar ? "true" : "false") +
                                             ",\"teleconsulta\":" + (teleconsulta ? "true" : "false") +
                                             ",\"retorno\":false}");
  }

  // Waits (in real time, generously) for the n-th "transcricao-fim".
  void esperar_fim(std::size_t n = 1) {
    std::unique_lock t(m_);
    ASSERT_TRUE(cv_.wait_for(t, 120s, [&] {
      return std::count_if(eventos_.begin(), eventos_.end(),
                           [](const Evento& e) { return e.nome == kEventoFim; }) >= static_cast<long>(n);
    }));
  }
  void esperar_relogio(Instante t) {
    for (int i = 0; i < 24000 && relogio_->agora() < t; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_GE(relogio_->agora(), t);
  }

  // The events of the script, without the level and the segments.
  std::vector<Evento> roteiro() {
    std::lock_guard t(m_);
    std::vector<Evento> r;
    for (const auto& e : eventos_)
      if (e.nome != kEventoDeNivel && e.nome != kEventoDeTrecho) r.push_back(e);
    return r;
  }
  std::vector<std::string> nomes_e_dados() {
    std::vector<std::string> r;
    for (const auto& e : roteiro()) r.push_back(e.nome + " " + e.dados);
    return r;
  }
  static std::string em_json(std::string_view texto) { return escrever_compacto(Json(std::string(texto))); }
  std::string fim() { return std::string(kEventoFim) + " null"; }

  bool gravando() {
    auto s = app_->transcricao().sessao.travar();
    return s && (*s)->has_value();
  }
  std::shared_ptr<ControleDaGravacao> controle() {
    auto s = app_->transcricao().sessao.travar();
    return (*s)->has_value() ? (**s)->controle : nullptr;
  }
  Conversa& conversa_sem_trava() { return *app_->transcricao().conversa->travar_mesmo_envenenado(); }
  fs::path arquivo_da_gravacao_() const { return dados() / "gravacoes" / "em-andamento.wav"; }

  static teste::PastaTemporaria* modelos_;
  std::unique_ptr<teste::PastaTemporaria> pasta_ = std::make_unique<teste::PastaTemporaria>();
  std::shared_ptr<RelogioFalso> relogio_ = std::make_shared<RelogioFalso>();
  std::shared_ptr<PlataformaRoteirizada> plataforma_;
  std::shared_ptr<const AmbienteDaGravacao> ambiente_;
  std::unique_ptr<Aplicativo> app_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Evento> eventos_;
  std::vector<std::pair<bool, Instante>> tiques_;  // of the live structuring
  std::function<void(std::string_view)> ao_evento_;
};
teste::PastaTemporaria* Gravacao::modelos_ = nullptr;

// --- Start-up ---------------------------------------------------------------------------------

void estragar(const fs::path& arquivo) {
  std::fstream f(arquivo, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(200);
  f.write("estragado", 9);
}

// Each step's failure rejects the start with its text; nothing but
// "transcricao-fim" reaches the page, the slot stays empty, and the
// conversation of a new start was emptied all the same.
TEST_F(Gravacao, CadaFalhaDaPartida) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    bool teleconsulta;
    std::string inicio_do_erro;  // the whole text when `exato`
    bool exato;
  };
  // A damaged model file is deleted and said so, by the file's name.
  auto danificado = [](const char* arquivo) {
    return texto_de_modelo_danificado(ModeloDoCatalogo{arquivo, "", "", "teste", 0});
  };
  const Caso casos[] = {
      {"modelo de fala", [this] { estragar(dados() / "modelos" / "ggml-minusculo.bin"); }, false,
       danificado("ggml-minusculo.bin"), true},
      {"estado do reconhecedor",
       [this] {
         mudar_ambiente([](AmbienteDaGravacao& a) {
           a.criar_estado = [](const ModeloCarregado&) -> Resultado<EstadoDoReconhecedor> {
             return falha("Failed to create a new whisper context.");
           };
         });
       },
       false, "não consegui preparar o modelo de fala: Failed to create a new whisper context.", true},
      {"detector", [this] { estragar(dados() / "modelos" / "silero_vad.onnx"); }, false,
       danificado("silero_vad.onnx"), true},
      {"separador", [this] { estragar(dados() / "modelos" / "campplus.onnx"); }, false,
       danificado("campplus.onnx"), true},
      {"microfone", [this] { plataforma_->microfones.clear(); }, false,
       std::string(kNenhumMicrofone), true},
      {"áudio do computador", [this] { plataforma_->computador.reset(); }, true,
       "não consegui ouvir o áudio do computador: sem saída de som", true},
      {"falha sem veredito",
       [this] {
         mudar_ambiente([](AmbienteDaGravacao& a) {
           a.abrir_detector = [](const fs::path&, const ModeloDoCatalogo&) -> Resultado<DetectorDeFala> {
             throw std::runtime_error("pane");
           };
         });
       },
       false, std::string(kParouAntesDeComecar), true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    reiniciar();
    plataforma_->microfones = {so_chiado(1s)};
    plataforma_->computador = so_chiado(1s);
    c.preparar();
    conversa_sem_trava().trechos.push_back({0, 10, 0, "antes"});
    conversa_sem_trava().milissegundos_gravados = 10;

    const Resposta r = iniciar(false, c.teleconsulta);
    ASSERT_FALSE(r.sucesso);
    const std::string erro = ler_json(r.json)->texto();
    if (c.exato) {
      EXPECT_EQ(erro, c.inicio_do_erro);
    } else {
      EXPECT_EQ(erro.substr(0, c.inicio_do_erro.size()), c.inicio_do_erro) << erro;
    }
    EXPECT_EQ(nomes_e_dados(), std::vector<std::string>{fim()});
    EXPECT_FALSE(gravando());
    EXPECT_TRUE(conversa_sem_trava().trechos.empty());
    EXPECT_EQ(conversa_sem_trava().milissegundos_gravados, 0u);
  }
}

// The worker on its own: a stop asked before the loop runs no pass; a
// start-up error that nobody waits for any more reaches the page instead.
TEST_F(Gravacao, TrabalhadorSozinho) {
  plataforma_->microfones = {so_chiado(5s)};
  auto pasta = pasta_dos_modelos(*app_);
  ASSERT_TRUE(pasta);
  auto parametros = [&] {
    ParametrosDaGravacao p;
    p.app = app_.get();
    p.partida = std::make_shared<CanalDePartida>();
    p.pasta_dos_modelos = *pasta;
    p.arquivo = arquivo_da_gravacao_();
    fs::create_directories(p.arquivo->parent_path());
    p.cache_do_modelo = app_->transcricao().cache_do_modelo;
    p.conversa = app_->transcricao().conversa;
    p.controle = std::make_shared<ControleDaGravacao>();
    return p;
  };

  conversa_sem_trava().milissegundos_gravados = 5000;
  ParametrosDaGravacao p = parametros();
  p.controle->parar = true;
  auto partida = p.partida;
  auto controle = p.controle;
  std::thread t(trabalhador_da_transcricao, std::move(p));
  const auto veredito = partida->receber();
  t.join();
  ASSERT_TRUE(veredito && *veredito);
  EXPECT_EQ(nomes_e_dados(), std::vector<std::string>{fim()});
  EXPECT_TRUE(controle->terminou);
  EXPECT_FALSE(controle->falhou);
  EXPECT_EQ(conversa_sem_trava().milissegundos_gravados, 5000u);
  EXPECT_EQ(fs::file_size(arquivo_da_gravacao_()), 44u);  // opened and finalized, nothing in it
  EXPECT_EQ(plataforma_->microfones_abertos, 1);

  eventos_.clear();
  plataforma_->microfones.clear();
  p = parametros();
  p.partida->receptor_saiu();
  trabalhador_da_transcricao(std::move(p));
  EXPECT_EQ(nomes_e_dados(),
            (std::vector<std::string>{std::string(kEventoDeErroDaTranscricao) + " " + em_json(kNenhumMicrofone), fim()}));
}

// --- The timers ---------------------------------------------------------------------------------

// Nobody speaks: the recording stops itself once the limit has passed since
// the loop began, tested once a second; the text names the whole minutes.
TEST_F(Gravacao, ParadaPorSilencio) {
  struct Caso {
    std::optional<std::uint32_t> minutos;
    double limite;
    const char* texto;
  };
  const Caso casos[] = {
      {std::nullopt, 600, "A gravação parou sozinha: 10 minutos sem ninguém falar. \"Continuar gravando\" retoma a mesma conversa."},
      {1, 60, "A gravação parou sozinha: 1 minuto sem ninguém falar. \"Continuar gravando\" retoma a mesma conversa."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.limite);
    reiniciar();
    preferir([&](transcricao::Settings& t) { t.silenceStopMinutes = c.minutos; });
    plataforma_->microfones = {so_chiado(2s)};
    const Instante inicio = relogio_->agora();
    ASSERT_TRUE(iniciar().sucesso);
    esperar_fim();
    const auto r = roteiro();
    ASSERT_EQ(nomes_e_dados(), (std::vector<std::string>{std::string(kEventoParouSozinha) + " " + em_json(c.texto), fim()}));
    const double aos = std::chrono::duration<double>(r[0].quando - inicio).count();
    EXPECT_GE(aos, c.limite);
    EXPECT_LE(aos, c.limite + 1.2);
    // The finished recording is collected by the status; a stop then has nothing to do.
    EXPECT_NE(chamar("estado_da_transcricao", "{\"versao\":3}").json.find("\"recording\":false"), std::string::npos);
    EXPECT_EQ(chamar("parar_transcricao").json, "null");
  }
}

// 60 s of audio bring the question with its minutes; unanswered for 180 s it
// ends the recording. The live note's trigger ran every 5 s and once, final,
// at the end.
TEST_F(Gravacao, PerguntaSemResposta) {
  preferir([](transcricao::Settings& t) {
    t.maxMinutes = 1;
    t.silenceStopMinutes = 0;
  });
  plataforma_->microfones = {so_chiado(61s)};
  const Instante inicio = relogio_->agora();
  ASSERT_TRUE(iniciar().sucesso);
  esperar_fim();
  const auto r = roteiro();
  ASSERT_EQ(nomes_e_dados(), (std::vector<std::string>{std::string(kEventoAinda) + " 1",
                                                       std::string(kEventoParouSozinha) + " " +
                                                           em_json(texto_da_pergunta_sem_resposta()),
                                                       fim()}));
  const double perguntou = std::chrono::duration<double>(r[0].quando - inicio).count();
  EXPECT_GE(perguntou, 60.0);
  EXPECT_LE(perguntou, 61.2);
  const double esperou = std::chrono::duration<double>(r[1].quando - r[0].quando).count();
  EXPECT_GE(esperou, 180.0);
  EXPECT_LE(esperou, 181.2);

  std::lock_guard t(m_);
  ASSERT_GE(tiques_.size(), 40u);
  for (std::size_t i = 0; i + 1 < tiques_.size(); ++i) {
    EXPECT_FALSE(tiques_[i].first);
    if (i > 0) {
      EXPECT_GT(tiques_[i].second - tiques_[i - 1].second, 5s);
    }
  }
  EXPECT_TRUE(tiques_.back().first);
}

// With a question pending, the silence limit reached first wins.
TEST_F(Gravacao, SilencioAntesDaPerguntaVencer) {
  preferir([](transcricao::Settings& t) {
    t.maxMinutes = 1;
    t.silenceStopMinutes = 2;
  });
  plataforma_->microfones = {so_chiado(61s)};
  ASSERT_TRUE(iniciar().sucesso);
  esperar_fim();
  EXPECT_EQ(nomes_e_dados(), (std::vector<std::string>{std::string(kEventoAinda) + " 1",
                                                       std::string(kEventoParouSozinha) + " " +
                                                           em_json(texto_da_parada_por_silencio(120)),
                                                       fim()}));
}

// The page's answer moves the question 1800 s of audio later and clears the
// pending one, so the 180 s pass without a stop.
TEST_F(Gravacao, EstenderGravacao) {
  preferir([](transcricao::Settings& t) {
    t.maxMinutes = 1;
    t.silenceStopMinutes = 0;
  });
  plataforma_->microfones = {so_chiado(61s)};
  std::atomic<bool> respondeu = false;
  ao_evento_ = [&](std::string_view nome) {
    if (nome != kEventoAinda) return;
    EXPECT_EQ(chamar("estender_gravacao").json, "null");
    respondeu = true;
  };
  const Instante inicio = relogio_->agora();
  ASSERT_TRUE(iniciar().sucesso);
  esperar_relogio(inicio + 500s);
  EXPECT_TRUE(respondeu);
  auto c = controle();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->perguntar_apos_segundos.load(), 1860u);
  EXPECT_FALSE(**c->perguntado_em.travar());
  EXPECT_EQ(chamar("parar_transcricao").json, "null");
  EXPECT_EQ(nomes_e_dados(), (std::vector<std::string>{std::string(kEventoAinda) + " 1", fim()}));
}

// The command's arithmetic: each answer adds 1800 s to the threshold; with
// maxMinutes 0 the first one arms the question at 30 minutes. An answer
// without a recording does nothing.
TEST_F(Gravacao, EstenderSomaAoLimite) {
  EXPECT_EQ(chamar("estender_gravacao").json, "null");
  for (const auto& [maximo, esperados] :
       {std::pair<std::uint32_t, std::vector<std::uint64_t>>{60, {5400, 7200}}, {0, {1800}}}) {
    preferir([m = maximo](transcricao::Settings& t) { t.maxMinutes = m; });
    plataforma_->microfones = {so_chiado(1s)};
    ASSERT_TRUE(iniciar().sucesso);
    auto c = controle();
    ASSERT_TRUE(c);
    for (const std::uint64_t e : esperados) {
      EXPECT_EQ(chamar("estender_gravacao").json, "null");
      EXPECT_EQ(c->perguntar_apos_segundos.load(), e);
    }
    EXPECT_EQ(chamar("parar_transcricao").json, "null");
  }
}

// Exact zeros from the start for more than 3 s: one warning. Zeros that stop
// earlier, or that follow sound, never warn.
TEST_F(Gravacao, SilencioDigital) {
  struct Caso {
    const char* nome;
    std::function<Quadro(std::size_t)> quadro;
    bool avisa;
  };
  const std::size_t tres_e_meio = quadros_em(3500ms);
  const Caso casos[] = {
      {"zeros por 3,5 s e depois som", [=](std::size_t i) { return i < tres_e_meio ? zeros(i) : chiado(i); }, true},
      {"zeros só no começo", [](std::size_t i) { return i < quadros_em(2s) ? zeros(i) : chiado(i); }, false},
      {"som e depois zeros", [](std::size_t i) { return i < quadros_em(1s) ? chiado(i) : zeros(i); }, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    reiniciar();
    plataforma_->microfones = {{c.quadro, quadros_em(6s), true, {}}};
    ASSERT_TRUE(iniciar().sucesso);
    esperar_fim();
    std::vector<std::string> esperado;
    if (c.avisa) esperado.push_back(std::string(kEventoDeErroDaTranscricao) + " " + em_json(kMicrofoneEmSilencioAbsoluto));
    esperado.push_back(fim());
    EXPECT_EQ(nomes_e_dados(), esperado);
  }
}

// The warning tells first how to check the microphone on Linux, where the
// program runs, and keeps the Mac and Windows steps after it.
TEST(TextoDoSilencioDigital, LinuxPrimeiroDepoisMacEWindows) {
  const std::string texto(kMicrofoneEmSilencioAbsoluto);
  const auto do_linux = texto.find("No Linux, confira em Configurações → Som → Entrada");
  const auto mac = texto.find("No Mac, libere o Quorlane Tools em Ajustes do Sistema → Privacidade e Segurança → Microfone");
  const auto windows = texto.find("no Windows, em Configurações → Privacidade → Microfone.");
  ASSERT_TRUE(texto.starts_with("O microfone está mandando silêncio absoluto. No Linux"));
  ASSERT_NE(mac, std::string::npos);
  ASSERT_NE(windows, std::string::npos);
  EXPECT_LT(do_linux, mac);
  EXPECT_LT(mac, windows);
  EXPECT_TRUE(texto.ends_with("Microfone."));
}

// --- Teleconsultation ----------------------------------------------------------------------

// The computer's blocked audio is told once; other notices are dropped. The
// file gets the mixed capture, not the microphone.
TEST_F(Gravacao, TeleconsultaComMistura) {
  plataforma_->microfones = {so_chiado(3s, true)};
  Roteiro computador = so_chiado(3s);
  computador.avisos = {{Aviso::Tipo::bloqueado, "negado"}, {Aviso::Tipo::interrompido, "x"}, {Aviso::Tipo::bloqueado, "de novo"}};
  plataforma_->computador = computador;
  plataforma_->mistura = Roteiro{[](std::size_t) { return Quadro(kAmostrasPorQuadro, 0.5f); }, quadros_em(2s), false, {}};
  ASSERT_TRUE(iniciar(false, true).sucesso);
  esperar_fim();
  EXPECT_EQ(nomes_e_dados(), (std::vector<std::string>{
                                 std::string(kEventoDeErroDaTranscricao) + " " + em_json(kAudioDoComputadorBloqueado), fim()}));
  EXPECT_EQ(fs::file_size(arquivo_da_gravacao_()), 44u + quadros_em(2s) * kAmostrasPorQuadro * 2);
  EXPECT_EQ(conversa_sem_trava().milissegundos_gravados, 3000u);
}

// --- Continuing a conversation -----------------------------------------------------------

// A continued recording's segments come after the first one's audio, its
// speakers are kept, the recorded time adds up and the file grows.
TEST_F(Gravacao, ContinuarAMesmaConversa) {
  auto falar = [](const char* texto) {
    auto f = teste::fala_16k(texto);
    EXPECT_TRUE(f) << f.error();
    std::vector<float> a(kAmostrasPorSegundo / 2, 0.0f);  // 0.5 s before the speech
    a.insert(a.end(), f->begin(), f->end());
    a.resize(a.size() + kAmostrasPorSegundo, 0.0f);
    return a;
  };
  const auto primeira = falar("A senhora sente dor nas pernas no fim do dia?");
  const auto segunda = falar("Sinto sim, doutora, e elas incham bastante.");
  const auto duracao_ms = [](const std::vector<float>& a) {
    return (a.size() + kAmostrasPorQuadro - 1) / kAmostrasPorQuadro * kAmostrasPorQuadro * 1000 / kAmostrasPorSegundo;
  };
  plataforma_->microfones = {de_amostras(primeira), de_amostras(segunda)};

  ASSERT_TRUE(iniciar().sucesso);
  esperar_fim();
  const std::uint64_t primeira_ms = duracao_ms(primeira);
  std::size_t trechos_da_primeira = 0, falantes = 0;
  {
    const Conversa& c = conversa_sem_trava();
    EXPECT_EQ(c.milissegundos_gravados, primeira_ms);
    ASSERT_FALSE(c.trechos.empty());
    for (const auto& s : c.trechos) EXPECT_LE(s.endMs, primeira_ms);
    trechos_da_primeira = c.trechos.size();
    falantes = c.falantes_do_microfone.size();
    EXPECT_GE(falantes, 1u);
  }
  const auto tamanho_do_arquivo = fs::file_size(arquivo_da_gravacao_());
  EXPECT_EQ(tamanho_do_arquivo, 44 + primeira_ms * 32);

  ASSERT_TRUE(iniciar(true).sucesso);
  esperar_fim(2);
  const Conversa& c = conversa_sem_trava();
  EXPECT_EQ(c.milissegundos_gravados, primeira_ms + duracao_ms(segunda));
  ASSERT_GT(c.trechos.size(), trechos_da_primeira);
  for (std::size_t i = trechos_da_primeira; i < c.trechos.size(); ++i) EXPECT_GE(c.trechos[i].startMs, primeira_ms);
  EXPECT_GE(c.falantes_do_microfone.size(), falantes);
  EXPECT_EQ(fs::file_size(arquivo_da_gravacao_()), 44 + c.milissegundos_gravados * 32);
  const auto r = roteiro();
  EXPECT_EQ(r.back().nome, kEventoFim);
}

// --- The commands ---------------------------------------------------------------------------

// A start while recording starts nothing more; clearing empties the
// conversation but the recording goes on; a stop joins; a second stop has
// nothing to do.
TEST_F(Gravacao, ComandosDuranteAGravacao) {
  // The fake clock runs as fast as the worker reads: without the limits it
  // could reach the silence stop while a loaded machine runs the test.
  preferir([](transcricao::Settings& t) {
    t.silenceStopMinutes = 0;
    t.maxMinutes = 0;
  });
  plataforma_->microfones = {so_chiado(1s)};
  ASSERT_TRUE(iniciar().sucesso);
  EXPECT_EQ(iniciar().json, "null");
  EXPECT_EQ(plataforma_->microfones_abertos, 1);
  EXPECT_NE(chamar("estado_da_transcricao").json.find("\"recording\":true"), std::string::npos);

  conversa_sem_trava().trechos.push_back({0, 10, 0, "algo"});
  EXPECT_EQ(chamar("limpar_transcricao").json, "null");
  EXPECT_TRUE(conversa_sem_trava().trechos.empty());
  EXPECT_TRUE(gravando());

  EXPECT_EQ(chamar("parar_transcricao").json, "null");
  EXPECT_FALSE(gravando());
  EXPECT_EQ(chamar("parar_transcricao").json, "null");
  EXPECT_EQ(nomes_e_dados().back(), fim());
}

// Missing models: the start fails before it touches the conversation or the
// previous recording.
TEST_F(Gravacao, SemModelosNadaMuda) {
  fs::remove(dados() / "modelos" / "campplus.onnx");
  fs::create_directories(arquivo_da_gravacao_().parent_path());
  std::ofstream(arquivo_da_gravacao_()) << "anterior";
  conversa_sem_trava().trechos.push_back({0, 10, 0, "antes"});
  plataforma_->microfones = {so_chiado(1s)};
  const Resposta r = iniciar();
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(r.json, em_json(kModelosNaoBaixados));
  EXPECT_EQ(conversa_sem_trava().trechos.size(), 1u);
  EXPECT_TRUE(fs::exists(arquivo_da_gravacao_()));
  EXPECT_EQ(plataforma_->microfones_abertos, 0);
}

// With the live note on, a start (even of a recording already running)
// starts a new structured note; off, a new conversation switches it off.
TEST_F(Gravacao, NotaAoVivo) {
  preferir([](transcricao::Settings& t) { t.liveEnabled = true; });
  plataforma_->microfones = {so_chiado(1s)};
  ASSERT_TRUE(iniciar().sucesso);
  EXPECT_TRUE(montar_vista_do_estruturado(*app_));
  desligar_estruturado(*app_);
  ASSERT_TRUE(iniciar().sucesso);  // already running
  EXPECT_TRUE(montar_vista_do_estruturado(*app_));
  EXPECT_EQ(chamar("parar_transcricao").json, "null");

  preferir([](transcricao::Settings& t) { t.liveEnabled = false; });
  ASSERT_TRUE(iniciar(true).sucesso);
  EXPECT_TRUE(montar_vista_do_estruturado(*app_)) << "a continued recording leaves it";
  EXPECT_EQ(chamar("parar_transcricao").json, "null");
  ASSERT_TRUE(iniciar(false).sucesso);
  EXPECT_FALSE(montar_vista_do_estruturado(*app_));
  EXPECT_EQ(chamar("parar_transcricao").json, "null");

  // A note that cannot start is told; the recording starts all the same.
  preferir([](transcricao::Settings& t) {
    t.liveEnabled = true;
    t.liveTemplate = "# Só um título";
    // The fake clock runs while the worker waits: on a slow machine ten
    // minutes of it could pass before the stop below.
    t.silenceStopMinutes = 100000;
  });
  eventos_.clear();
  ASSERT_TRUE(iniciar().sucesso);
  EXPECT_TRUE(gravando());
  EXPECT_EQ(chamar("parar_transcricao").json, "null");
  EXPECT_EQ(nomes_e_dados(),
            (std::vector<std::string>{std::string(kEventoDeErroDaTranscricao) + " " +
                                          em_json("prontuário estruturado: " + std::string(kModeloSemCampos)),
                                      fim()}));
}

// The end of the recording sends the live note's last segments at once, even
// right after a failed request (which otherwise holds the next one back 30 s).
TEST_F(Gravacao, FimDaGravacaoMandaAsUltimasFalasANotaAoVivo) {
  teste::ServidorDeModeloFalso servidor;
  servidor.roteiro({{500, R"({"error":{"message":"caiu"}})"}, teste::resposta_do_chat(R"({"updates":[]})")});
  {
    Prefs p = carregar_preferencias_sem_chave(*app_);
    p.patientsFolder = (pasta_->caminho() / "Pacientes").string();
    p.ia = ia::Settings{Provider::local, "", "modelo-local", servidor.base()};
    p.transcricao.liveEnabled = true;
    p.transcricao.silenceStopMinutes = 100000;
    ASSERT_TRUE(gravar_preferencias(*app_, p));
  }
  // The note's clock stands still: every request below falls within 30 s of the failure.
  app_->estruturado().ambiente.agora = [] { return std::chrono::steady_clock::time_point{} + 1h; };
  app_->estruturado().ambiente.lancar = [](std::move_only_function<void()> tarefa) { tarefa(); };
  // The real trigger for the recording's final call, the one under test. The
  // worker's own calls every 5 s of the fake clock (which the microphone
  // moves as fast as the worker reads, on a busy machine past 5 s before the
  // calls below) would race them: one landing between a segment and the
  // call after it sends that segment itself, still on its way when the
  // requests are counted. They are left out.
  mudar_ambiente([](AmbienteDaGravacao& a) {
    a.estruturar = [](Aplicativo& app, bool final) {
      if (final) estruturar_se_preciso(app, true);
    };
  });
  plataforma_->microfones = {so_chiado(3s)};
  ASSERT_TRUE(iniciar().sucesso);
  auto falar = [&](std::uint32_t pessoa, std::string texto) {
    (*app_->transcricao().conversa->travar())->trechos.push_back(Segment{0, 0, pessoa, std::move(texto)});
  };
  falar(1, "tenho alergia a camarão " + std::string(700, 'a'));
  estruturar_se_preciso(*app_, false);
  ASSERT_EQ(servidor.pedidos().size(), 1u);
  falar(0, "última fala");
  estruturar_se_preciso(*app_, false);  // held back after the failure
  EXPECT_EQ(servidor.pedidos().size(), 1u);

  EXPECT_EQ(chamar("parar_transcricao").json, "null");
  ASSERT_EQ(servidor.pedidos().size(), 2u);
  auto corpo = ler_json(servidor.pedidos()[1].corpo);
  ASSERT_TRUE(corpo);
  EXPECT_TRUE(valor_no_ponteiro(*corpo, "/messages/1/content")->texto().ends_with("\nPessoa 1: última fala"));
  EXPECT_TRUE(chamar("ver_estruturado").json.ends_with(R"("busy":false,"error":null,"pending":0})"))
      << chamar("ver_estruturado").json;
}

// A fault inside the running thread: the stop reports it, the end still comes.
TEST_F(Gravacao, FalhaDuranteAGravacao) {
  plataforma_->microfones = {so_chiado(3s)};
  mudar_ambiente([](AmbienteDaGravacao& a) {
    a.estruturar = [](Aplicativo&, bool final) {
      if (!final) throw std::runtime_error("pane");
    };
  });
  ASSERT_TRUE(iniciar().sucesso);
  esperar_fim();
  EXPECT_TRUE(gravando());  // ended, not yet collected
  const Resposta r = chamar("parar_transcricao");
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(r.json, em_json(kTranscricaoTerminouComErro));
  EXPECT_EQ(nomes_e_dados(), std::vector<std::string>{fim()});
}

// --- The stop ---------------------------------------------------------------------------------

// The file-fed platform on the real clock, telling when its first capture was
// stopped (and when the microphone opened).
class PlataformaComParada final : public PlataformaDeAudio {
 public:
  explicit PlataformaComParada(ArquivosDeAudio a) : real_(plataforma_de_arquivos(std::move(a))) {}

  Resultado<std::unique_ptr<FonteDeAudio>> abrir_microfone() override {
    auto f = real_->abrir_microfone();
    {
      std::lock_guard t(m_);
      aberta_em_ = std::chrono::steady_clock::now();
    }
    return envolver(std::move(f));
  }
  Resultado<std::unique_ptr<FonteDeAudio>> abrir_audio_do_computador(AudioDoComputador tipo) override {
    return envolver(real_->abrir_audio_do_computador(tipo));
  }

  // When the first capture was stopped, waiting `limite` at most.
  std::optional<Instante> esperar_parada(std::chrono::seconds limite) {
    std::unique_lock t(m_);
    cv_.wait_for(t, limite, [this] { return parada_em_.has_value(); });
    return parada_em_;
  }
  Instante aberta_em() {
    std::lock_guard t(m_);
    return aberta_em_;
  }

 private:
  class Fonte final : public FonteDeAudio {
   public:
    Fonte(std::unique_ptr<FonteDeAudio> real, PlataformaComParada& dona) : real_(std::move(real)), dona_(dona) {}
    Leitura ler_ate(Instante ate) override { return real_->ler_ate(ate); }
    std::vector<Aviso> avisos() override { return real_->avisos(); }
    void parar() override {
      dona_.marcar();
      real_->parar();
    }
    std::uint32_t taxa_do_dispositivo() const override { return real_->taxa_do_dispositivo(); }

   private:
    std::unique_ptr<FonteDeAudio> real_;
    PlataformaComParada& dona_;
  };

  Resultado<std::unique_ptr<FonteDeAudio>> envolver(Resultado<std::unique_ptr<FonteDeAudio>> f) {
    if (!f) return f;
    return std::unique_ptr<FonteDeAudio>(std::make_unique<Fonte>(std::move(*f), *this));
  }
  void marcar() {
    {
      std::lock_guard t(m_);
      if (!parada_em_) parada_em_ = std::chrono::steady_clock::now();
    }
    cv_.notify_all();
  }

  std::unique_ptr<PlataformaDeAudio> real_;
  std::mutex m_;
  std::condition_variable cv_;
  Instante aberta_em_;
  std::optional<Instante> parada_em_;
};

// "Parar" while the worker is still decoding (a processor far behind): the
// microphone stops at that moment, not when the decoding ends. What it heard
// before is all in the recording file and decoded; the next patient, who
// speaks while the worker is still busy, is in neither.
TEST_F(Gravacao, OQueSeOuveDepoisDoPararNaoEntra) {
  auto consulta = teste::fala_16k("As pernas doem no fim do dia.");
  auto proxima = teste::fala_16k("Com licença, eu sou a próxima paciente.");
  ASSERT_TRUE(consulta && proxima);
  std::vector<float> microfone(kAmostrasPorSegundo / 2, 0.0f);
  microfone.insert(microfone.end(), consulta->begin(), consulta->end());
  const std::size_t fim_da_consulta = microfone.size();
  microfone.resize(microfone.size() + 2 * kAmostrasPorSegundo, 0.0f);
  const std::size_t chegada_da_proxima = microfone.size();
  microfone.insert(microfone.end(), proxima->begin(), proxima->end());
  microfone.resize(microfone.size() + kAmostrasPorSegundo / 4, 0.0f);
  const fs::path wav = pasta_->caminho() / "microfone.wav";
  teste::gravar_wav_16k(wav, microfone);

  app_.reset();
  auto plataforma =
      std::make_shared<PlataformaComParada>(ArquivosDeAudio{wav, {}, ArquivosDeAudio::Ritmo::tempo_real, false});
  OpcoesDoAplicativo o;
  o.pasta_de_dados = dados();
  o.emitir = [this](std::string_view nome, const Json& dados) {
    std::lock_guard t(m_);
    eventos_.push_back({std::string(nome), escrever_compacto(dados), {}});
  };
  o.trabalhadores = 2;
  o.modelos_de_fala = teste::catalogo_de_teste(dados() / "modelos");
  o.audio = plataforma;
  app_ = std::make_unique<Aplicativo>(std::move(o));
  auto presa = std::make_shared<teste::DecodificacaoPresa>();
  std::future<Resposta> parada;  // waited for after the decodings are let go, however the test ends
  const teste::SoltarAoSair soltar{presa};
  auto ambiente = std::make_shared<AmbienteDaGravacao>();
  ambiente->antes_de_decodificar = [presa] { presa->entrar(); };
  app_->transcricao().ambiente = ambiente;

  ASSERT_EQ(iniciar().json, "null");
  ASSERT_TRUE(presa->esperar_entrada(60s)) << "the consultation's words were never decoded";
  parada = std::async(std::launch::async, [this] { return chamar("parar_transcricao"); });
  const auto parada_em = plataforma->esperar_parada(10s);
  ASSERT_TRUE(parada_em) << "the microphone ran on after Parar";
  EXPECT_EQ(presa->entradas(), 1) << "the worker was not decoding any more";
  const auto aberta = plataforma->aberta_em();
  const auto quando = [&](std::size_t amostra) {
    return aberta + std::chrono::microseconds(static_cast<long>(amostra) * 1'000'000 / kAmostrasPorSegundo);
  };
  ASSERT_LT(*parada_em, quando(chegada_da_proxima)) << "the test stopped too late to tell";
  // The next patient speaks, and is done, while the worker still decodes.
  std::this_thread::sleep_until(quando(microfone.size()));
  presa->soltar();
  EXPECT_EQ(parada.get().json, "null");

  auto gravado = ler_wav_16k_mono(arquivo_da_gravacao_());
  ASSERT_TRUE(gravado) << gravado.error();
  // Every frame due by the stop, the ones after the consultation's words too.
  const auto quadros_ate_parar = static_cast<long>((*parada_em - aberta) / 20ms);
  EXPECT_NEAR(static_cast<long>(gravado->size() / kAmostrasPorQuadro), quadros_ate_parar, 2);
  EXPECT_GE(gravado->size(), fim_da_consulta);
  EXPECT_LT(gravado->size(), chegada_da_proxima);
  for (std::size_t i = 0; i < gravado->size(); ++i)
    // Twice through 16 bits (the microphone's file, the recording's): two steps of truncation.
    if (std::abs((*gravado)[i] - microfone[i]) > 3.0f / 32767) {
      ADD_FAILURE() << "sample " << i << " differs";
      break;
    }
  EXPECT_EQ(conversa_sem_trava().milissegundos_gravados, gravado->size() * 1000 / kAmostrasPorSegundo);
  const Conversa& c = conversa_sem_trava();
  ASSERT_FALSE(c.trechos.empty()) << "the consultation's words are not in the transcript";
  for (const auto& t : c.trechos) EXPECT_LE(t.endMs, gravado->size() * 1000 / kAmostrasPorSegundo) << t.text;
}

// --- The window ---------------------------------------------------------------------------

// Closing the window stops the recording and waits for its thread, on the
// real clock, well within 2 s.
TEST_F(Gravacao, FecharAJanelaEsperaOTrabalhador) {
  auto chiado_wav = pasta_->caminho() / "chiado.wav";
  std::vector<float> a;
  for (std::size_t i = 0; i < quadros_em(60s); ++i) {
    const Quadro q = chiado(i);
    a.insert(a.end(), q.begin(), q.end());
  }
  teste::gravar_wav_16k(chiado_wav, a);
  app_.reset();
  OpcoesDoAplicativo o;
  o.pasta_de_dados = dados();
  std::mutex m;
  std::vector<std::string> eventos;
  o.emitir = [&](std::string_view nome, const Json&) {
    std::lock_guard t(m);
    eventos.emplace_back(nome);
  };
  o.trabalhadores = 1;
  o.modelos_de_fala = teste::catalogo_de_teste(dados() / "modelos");
  o.audio = plataforma_de_arquivos({chiado_wav, {}, ArquivosDeAudio::Ritmo::tempo_real, false});
  app_ = std::make_unique<Aplicativo>(std::move(o));

  ASSERT_TRUE(iniciar().sucesso);
  std::this_thread::sleep_for(500ms);
  const auto antes = std::chrono::steady_clock::now();
  tratar_evento_da_janela(*app_, EventoDaJanela::pedido_de_fechar);
  EXPECT_LT(std::chrono::steady_clock::now() - antes, 2s);
  EXPECT_FALSE(gravando());
  app_.reset();
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back(), kEventoFim);
}

}  // namespace
}  // namespace quorlane
