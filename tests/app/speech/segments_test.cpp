#include "app/speech/segments.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "core/common/digest.hpp"
#include "platform/audio/capture_file.hpp"
#include "tests/support/audio_support.hpp"
#include "tests/support/events.hpp"
#include "tests/support/speech_test_models.hpp"
#include "tests/support/temp_folder.hpp"
#include "tools/test_models/test_models.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<float> silencio(double segundos) {
  return std::vector<float>(static_cast<std::size_t>(segundos * kAmostrasPorSegundo), 0.0f);
}

void acrescentar(std::vector<float>& audio, const std::vector<float>& mais, float ganho = 1.0f) {
  for (const float x : mais) audio.push_back(x * ganho);
}

double segundos(std::size_t amostras) {
  return static_cast<double>(amostras) / kAmostrasPorSegundo;
}

// The real engines on the test models: the silero model, the synthetic
// speaker model and the tiny whisper model, made once for the suite.
class Trechos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    modelos_ = new teste::PastaTemporaria;
    const fs::path pasta = modelos_->caminho();
    ASSERT_TRUE(gravar_modelo_whisper_minusculo(pasta / "ggml-minusculo.bin"));
    ASSERT_TRUE(gravar_modelo_de_falante_minusculo(pasta / "campplus.onnx"));
    fs::copy_file(QUORLANE_SILERO_VAD, pasta / "silero_vad.onnx");
    silenciar_log_do_reconhecedor();
    auto m = abrir_modelo_de_fala(pasta / "ggml-minusculo.bin");
    ASSERT_TRUE(m) << m.error();
    modelo_ = new std::shared_ptr<ModeloCarregado>(*m);
  }
  static void TearDownTestSuite() {
    delete modelo_;
    delete modelos_;
  }

  void SetUp() override {
    OpcoesDoAplicativo o;
    o.pasta_de_dados = dados_.caminho();
    o.emitir = eventos_.emissor();
    o.trabalhadores = 1;
    app_ = std::make_unique<Aplicativo>(std::move(o));
    conversa_ = app_->transcricao().conversa;
  }

  static fs::path pasta_dos_modelos() { return modelos_->caminho(); }

  static const std::vector<float>& fala(const std::string& texto,
                                        const std::string& voz = "pt-br") {
    static std::map<std::pair<std::string, std::string>, std::vector<float>> feitas;
    auto& f = feitas[{texto, voz}];
    if (f.empty()) {
      auto r = teste::fala_16k(texto, voz);
      EXPECT_TRUE(r) << r.error();
      if (r) f = std::move(*r);
    }
    return f;
  }

  ContextoDoTrecho contexto(std::string_view correcoes = "") {
    auto estado = criar_estado(**modelo_);
    EXPECT_TRUE(estado) << estado.error();
    auto separador = abrir_separador_de_vozes(pasta_dos_modelos() / "campplus.onnx");
    EXPECT_TRUE(separador) << separador.error();
    ContextoDoTrecho c = montar_contexto_do_trecho(*app_, *modelo_, std::move(*estado),
                                                   std::move(*separador), conversa_, "", correcoes);
    c.agora = [this] { return agora_; };
    c.estruturar_se_preciso = [this](Aplicativo& app, bool final) {
      EXPECT_EQ(&app, app_.get());
      chamadas_.push_back(final);
    };
    return c;
  }

  TrechosDaGravacao gravacao(bool teleconsulta) {
    TrechosDaGravacao g;
    auto mic = abrir_detector_conferido(
        pasta_dos_modelos(), teste::entrada_do_catalogo(pasta_dos_modelos() / "silero_vad.onnx"));
    auto comp = abrir_detector_conferido(
        pasta_dos_modelos(), teste::entrada_do_catalogo(pasta_dos_modelos() / "silero_vad.onnx"));
    EXPECT_TRUE(mic && comp);
    g.detector_do_microfone = std::move(*mic);
    g.detector_do_computador = std::move(*comp);
    g.inicio = agora_;
    g.fonte_do_microfone = teleconsulta ? kFonteMicrofoneNaTeleconsulta : kFonteMicrofone;
    return g;
  }

  std::vector<std::string> trechos_da_conversa() {
    std::vector<std::string> r;
    auto g = conversa_->travar();
    for (const auto& s : (*g)->trechos) r.push_back(escrever_compacto(para_json(s)));
    return r;
  }

  static teste::PastaTemporaria* modelos_;
  static std::shared_ptr<ModeloCarregado>* modelo_;
  teste::PastaTemporaria dados_;
  teste::Eventos eventos_;
  std::unique_ptr<Aplicativo> app_;
  std::shared_ptr<Travado<Conversa>> conversa_;
  Instante agora_ = Instante{} + 1000s;
  std::vector<bool> chamadas_;  // of the live structuring trigger
};
teste::PastaTemporaria* Trechos::modelos_ = nullptr;
std::shared_ptr<ModeloCarregado>* Trechos::modelo_ = nullptr;

// --- After decoding -------------------------------------------------------------------------

// What the decoder gave, through every rule after it: a dropped text leaves no
// event, no entry and no trigger call; a kept one is corrected and stored with
// the times of its own detector plus the conversation's recorded time.
TEST_F(Trechos, DoTextoDecodificadoAoEvento) {
  (*conversa_->travar())->milissegundos_gravados = 90000;  // a continued recording
  ContextoDoTrecho c = contexto("pernas inxadas = pernas inchadas");
  const auto& amostras = fala("As pernas incham no fim da tarde.");
  std::vector<FalaRecenteDoComputador> recentes;
  for (const char* descartado : {"[Música]", "(risos)", "Obrigado por assistir!", "...", ""})
    concluir_trecho(c, kFonteMicrofone, amostras, 48000, descartado, recentes);
  EXPECT_TRUE(eventos_.lista.empty());
  EXPECT_TRUE(trechos_da_conversa().empty());
  EXPECT_TRUE(chamadas_.empty());
  EXPECT_TRUE((*conversa_->travar())->falantes_do_microfone.empty());

  concluir_trecho(c, kFonteMicrofone, amostras, 48008, " (risos)  as  pernas inxadas ", recentes);
  const std::string esperado = "{\"startMs\":93000,\"endMs\":" +
                               std::to_string(90000 + (48008 + amostras.size()) * 1000 / 16000) +
                               ",\"speaker\":0,\"text\":\"as pernas inchadas\"}";
  EXPECT_EQ(eventos_.de("transcricao-trecho"), std::vector<std::string>{esperado});
  EXPECT_EQ(trechos_da_conversa(), std::vector<std::string>{esperado});
  EXPECT_EQ(chamadas_, std::vector<bool>{false});
  EXPECT_EQ((*conversa_->travar())->falantes_do_microfone.size(), 1u);
  EXPECT_TRUE(recentes.empty());  // only the computer's texts are remembered
}

// In a teleconsultation the microphone text that repeats what the computer
// said within the last 30 s is dropped; the microphone is always speaker 0
// and the computer's voices count from 1.
TEST_F(Trechos, EcoPorPalavrasENumerosDosFalantes) {
  ContextoDoTrecho c = contexto();
  const auto& voz = fala("A senhora sente dor nas pernas à tarde?");
  std::vector<FalaRecenteDoComputador> recentes;
  concluir_trecho(c, kFonteComputador, voz, 0, "A senhora sente dor nas pernas à tarde?", recentes);
  ASSERT_EQ(recentes.size(), 1u);

  agora_ += 29900ms;
  concluir_trecho(c, kFonteMicrofoneNaTeleconsulta, voz, 16000, "sente dor nas pernas", recentes);
  EXPECT_EQ(eventos_.de("transcricao-trecho").size(), 1u);

  agora_ += 100ms;  // written 30 s ago: no longer counts
  concluir_trecho(c, kFonteMicrofoneNaTeleconsulta, voz, 16000, "sente dor nas pernas", recentes);
  concluir_trecho(c, kFonteComputador, fala("Tenho hematomas que aparecem sozinhos."), 64000,
                  "Tenho hematomas que aparecem sozinhos.", recentes);
  ASSERT_EQ(recentes.size(), 1u);  // the 30 s old one went when the new one came
  EXPECT_EQ(recentes[0].texto, "Tenho hematomas que aparecem sozinhos.");

  const auto eventos = eventos_.de("transcricao-trecho");
  ASSERT_EQ(eventos.size(), 3u);
  EXPECT_NE(eventos[0].find("\"speaker\":1,"), std::string::npos) << eventos[0];
  EXPECT_NE(eventos[1].find("\"speaker\":0,\"text\":\"sente dor nas pernas\""), std::string::npos)
      << eventos[1];
  EXPECT_NE(eventos[2].find("\"speaker\":1,"), std::string::npos) << eventos[2];  // the same voice
  auto g = conversa_->travar();
  EXPECT_EQ((*g)->falantes_do_computador.size(), 1u);
  EXPECT_EQ((*g)->falantes_do_computador[0].membros, 2u);
  EXPECT_TRUE(
      (*g)->falantes_do_microfone.empty());  // no embedding for the teleconsultation's microphone
}

// No usable embedding, or a poisoned conversation: the fallback speaker and
// the sets untouched; with the poisoned lock the segment is not stored but
// still announced and still handed to the live note.
TEST_F(Trechos, FalanteReserva) {
  ContextoDoTrecho c = contexto();
  std::vector<FalaRecenteDoComputador> recentes;
  const auto& voz = fala("A senhora sente dor nas pernas à tarde?");
  concluir_trecho(c, kFonteComputador, std::vector<float>(10, 0.1f), 0, "curto demais", recentes);
  concluir_trecho(c, kFonteMicrofone, std::vector<float>(10, 0.1f), 0, "curto demais", recentes);
  c.dimensao = 100;  // the extractor's vectors no longer fit
  concluir_trecho(c, kFonteComputador, voz, 0, "tamanho errado", recentes);
  c.dimensao = 192;
  EXPECT_EQ(decidir_falante(c, kFonteMicrofoneNaTeleconsulta, voz), 0u);
  {
    auto g = conversa_->travar();
    EXPECT_TRUE((*g)->falantes_do_computador.empty());
    EXPECT_TRUE((*g)->falantes_do_microfone.empty());
  }
  EXPECT_EQ(trechos_da_conversa().size(), 3u);

  try {
    auto g = conversa_->travar();
    throw std::runtime_error("falhou segurando a conversa");
  } catch (const std::runtime_error&) {
  }
  concluir_trecho(c, kFonteComputador, voz, 0, "conversa travada", recentes);
  const auto eventos = eventos_.de("transcricao-trecho");
  ASSERT_EQ(eventos.size(), 4u);
  const int falantes[] = {1, 0, 1, 1};
  for (std::size_t i = 0; i < eventos.size(); ++i)
    EXPECT_NE(eventos[i].find("\"speaker\":" + std::to_string(falantes[i]) + ","),
              std::string::npos)
        << eventos[i];
  EXPECT_EQ(chamadas_.size(), 4u);
  EXPECT_EQ(conversa_->travar_mesmo_envenenado()->trechos.size(), 3u);
}

// --- Decoding -------------------------------------------------------------------------------

// A microphone segment covered 65 % by computer speech is dropped before it
// is decoded; at 64 % it is decoded and stored.
TEST_F(Trechos, SobreposicaoDecideAntesDeDecodificar) {
  ContextoDoTrecho c = contexto();
  const auto& voz = fala("Bom dia, doutora. As pernas doem no fim do dia.");
  std::vector<FalaRecenteDoComputador> recentes;
  // The span 10 s to 12 s, covered from its start for 1.3 s or 1.28 s.
  const std::vector<IntervaloDeFala> ate_65{{9.0, 11.3}};
  const std::vector<IntervaloDeFala> ate_64{{9.0, 11.28}};
  transcrever_trecho(c, kFonteMicrofoneNaTeleconsulta, voz, 160000, 10.0, 12.0, recentes, ate_65);
  EXPECT_TRUE(eventos_.lista.empty());

  transcrever_trecho(c, kFonteMicrofoneNaTeleconsulta, voz, 160000, 10.0, 12.0, recentes, ate_64);
  // Without teleconsultation the same segment is not tested for echo.
  transcrever_trecho(c, kFonteMicrofone, voz, 160000, 10.0, 12.0, recentes, ate_65);

  // The tiny model's words are noise (and its temperature fallback samples
  // at random): everything but the text is fixed.
  const std::string prefixo =
      "{\"startMs\":10000,\"endMs\":" + std::to_string(10000 + voz.size() * 1000 / 16000) +
      ",\"speaker\":0,\"text\":\"";
  const auto eventos = eventos_.de("transcricao-trecho");
  ASSERT_EQ(eventos.size(), 2u);
  for (const auto& e : eventos) {
    EXPECT_TRUE(e.starts_with(prefixo)) << e;
    EXPECT_GT(e.size(), prefixo.size() + 2) << e;
  }
  EXPECT_EQ(trechos_da_conversa(), eventos);
}

// --- The drain ---------------------------------------------------------------------------------

// A scripted teleconsultation from WAV files, frame by frame as the worker
// feeds them, on a clock that runs with the audio: the computer's sentence is
// speaker 1; its echo in the microphone is dropped; the doctor's sentence
// waits 1.5 s in the queue, then is speaker 0; the last sentence, still
// going when the recording stops, comes out with the flush.
TEST_F(Trechos, TeleconsultaRoteirizada) {
  const auto& paciente =
      fala("Bom dia, doutora, as minhas pernas estão muito inchadas.", "pt-br+f3");
  const auto& medica = fala("Vamos medir a circunferência das pernas agora.");
  const auto& despedida = fala("Até a semana que vem, então.");

  std::vector<float> computador = silencio(1.0);
  acrescentar(computador, paciente);
  std::vector<float> microfone = silencio(1.0);
  acrescentar(microfone, paciente, 0.5f);  // heard again through the microphone
  acrescentar(microfone, silencio(1.5));
  const double inicio_da_medica = segundos(microfone.size());
  acrescentar(microfone, medica);
  acrescentar(microfone, silencio(2.5));
  const double inicio_da_despedida = segundos(microfone.size());
  acrescentar(microfone, despedida);  // no silence after it
  computador.resize(microfone.size(), 0.0f);

  teste::PastaTemporaria wavs;
  teste::gravar_wav_16k(wavs.caminho() / "microfone.wav", microfone);
  teste::gravar_wav_16k(wavs.caminho() / "computador.wav", computador);
  auto plataforma =
      plataforma_de_arquivos({wavs.caminho() / "microfone.wav", wavs.caminho() / "computador.wav",
                              ArquivosDeAudio::Ritmo::o_mais_rapido, true});
  auto mic = plataforma->abrir_microfone();
  auto comp = plataforma->abrir_audio_do_computador(AudioDoComputador::tudo);
  ASSERT_TRUE(mic && comp);

  ContextoDoTrecho c = contexto();
  TrechosDaGravacao g = gravacao(true);
  std::optional<Instante> medica_na_fila, medica_escrita;
  for (;;) {
    const auto limite = std::chrono::steady_clock::now() + 5s;
    Leitura q_comp = (*comp)->ler_ate(limite);
    if (q_comp.tipo == Leitura::Tipo::quadro) g.detector_do_computador.aceitar(q_comp.quadro);
    Leitura q_mic = (*mic)->ler_ate(limite);
    if (q_mic.tipo != Leitura::Tipo::quadro) break;
    g.detector_do_microfone.aceitar(q_mic.quadro);
    agora_ += 20ms;
    const std::size_t antes = eventos_.lista.size();
    transcrever_trechos_prontos(c, g, false);
    if (!medica_na_fila && !g.pendentes.empty() &&
        g.pendentes.back().inicio > inicio_da_medica - 0.5)
      medica_na_fila = g.pendentes.back().tirado_em;
    if (medica_na_fila && !medica_escrita && eventos_.lista.size() > antes) medica_escrita = agora_;
  }
  ASSERT_EQ(eventos_.de("transcricao-trecho").size(), 2u)
      << "before the stop: the computer's and the doctor's";
  ASSERT_TRUE(medica_na_fila && medica_escrita);
  EXPECT_GE(*medica_escrita - *medica_na_fila, kEsperaDoMicrofone);
  EXPECT_LT(*medica_escrita - *medica_na_fila, kEsperaDoMicrofone + 20ms);
  EXPECT_EQ(g.intervalos.size(), 1u);

  g.detector_do_computador.esvaziar();
  g.detector_do_microfone.esvaziar();
  transcrever_trechos_prontos(c, g, true);
  EXPECT_TRUE(g.pendentes.empty());

  const auto eventos = eventos_.de("transcricao-trecho");
  ASSERT_EQ(eventos.size(), 3u);
  EXPECT_EQ(trechos_da_conversa(), eventos);
  EXPECT_EQ(chamadas_, std::vector<bool>(3, false));
  auto g_conversa = conversa_->travar();
  const auto& t = (*g_conversa)->trechos;
  const std::pair<double, std::uint32_t> esperados[] = {
      {1.0, 1}, {inicio_da_medica, 0}, {inicio_da_despedida, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(t[i].startMs / 1000.0, esperados[i].first, 0.4) << eventos[i];
    EXPECT_EQ(t[i].speaker, esperados[i].second) << eventos[i];
  }
}

// Without teleconsultation: the real detector on an espeak-ng clip with
// pauses; each sentence is found at its place, transcribed in the same drain
// that took it out, and given a microphone speaker.
TEST_F(Trechos, ClipeComPausas) {
  const std::vector<std::pair<std::string, std::string>> frases = {
      {"Bom dia, como vai a senhora?", "pt-br"},
      {"As pernas incham no fim da tarde.", "pt-br+f3"},
      {"Vamos pedir um ultrassom das pernas.", "pt-br"}};
  std::vector<float> audio = silencio(1.5);
  std::vector<double> inicios;
  for (const auto& [texto, voz] : frases) {
    inicios.push_back(segundos(audio.size()));
    acrescentar(audio, fala(texto, voz));
    acrescentar(audio, silencio(2.0));
  }

  ContextoDoTrecho c = contexto();
  TrechosDaGravacao g = gravacao(false);
  for (std::size_t i = 0; i < audio.size(); i += 1600) {
    g.detector_do_microfone.aceitar(
        std::span<const float>(audio).subspan(i, std::min<std::size_t>(1600, audio.size() - i)));
    agora_ += 100ms;
    transcrever_trechos_prontos(c, g, false);
    EXPECT_TRUE(g.pendentes.empty());  // nothing waits without the computer's audio
  }
  g.detector_do_computador.esvaziar();
  g.detector_do_microfone.esvaziar();
  transcrever_trechos_prontos(c, g, true);

  auto conversa = conversa_->travar();
  const auto& t = (*conversa)->trechos;
  ASSERT_EQ(t.size(), frases.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_NEAR(t[i].startMs / 1000.0, inicios[i], 0.4) << i;
    EXPECT_GT(t[i].endMs, t[i].startMs);
    EXPECT_LT(t[i].speaker, kMaximoDeFalantes);
    EXPECT_FALSE(t[i].text.empty());
  }
  EXPECT_EQ(t[0].speaker, 0u);
  EXPECT_FALSE((*conversa)->falantes_do_microfone.empty());
  EXPECT_TRUE((*conversa)->falantes_do_computador.empty());
  EXPECT_EQ(eventos_.de("transcricao-trecho").size(), frases.size());
}

// --- Opening the engines -------------------------------------------------------------------

// The voice-activity and speaker files are checked against their digests
// before the library reads them, as the recognition model is: an altered
// file never reaches the library (which would end the process) and is
// deleted, so that the next download fetches it again.
TEST_F(Trechos, ModelosConferidosAntesDeAbrir) {
  EXPECT_EQ(caminho_do_separador_de_vozes("/dados/modelos"), "/dados/modelos/campplus.onnx");
  using Abertura =
      std::function<std::optional<std::string>(const fs::path&, const ModeloDoCatalogo&)>;
  struct Caso {
    const char* arquivo;
    std::string erro;
    Abertura abrir;  // the error, or none
  };
  const Caso casos[] = {
      {"silero_vad.onnx", "não consegui abrir o detector de fala",
       [](const fs::path& p, const ModeloDoCatalogo& m) -> std::optional<std::string> {
         auto d = abrir_detector_conferido(p, m);
         if (!d) return d.error();
         return std::nullopt;
       }},
      {"campplus.onnx", "não consegui abrir o separador de vozes",
       [](const fs::path& p, const ModeloDoCatalogo& m) -> std::optional<std::string> {
         auto s = abrir_separador_conferido(p, m);
         if (!s) return s.error();
         EXPECT_EQ(s->dimensao(), 192);
         return std::nullopt;
       }},
  };
  for (const auto& c : casos) {
    teste::PastaTemporaria boa, alterada;
    fs::copy_file(pasta_dos_modelos() / c.arquivo, boa.caminho() / c.arquivo);
    const ModeloDoCatalogo m = teste::entrada_do_catalogo(boa.caminho() / c.arquivo);
    EXPECT_FALSE(c.abrir(boa.caminho(), m).has_value()) << c.arquivo;

    std::string bytes = teste::ler_arquivo(boa.caminho() / c.arquivo);
    bytes[bytes.size() / 2] ^= 0x5a;
    teste::escrever_arquivo(alterada.caminho() / c.arquivo, bytes);
    const std::string danificado = std::string(c.arquivo) +
                                   " (teste) estava danificado e foi apagado; ele será baixado de novo: volte à "
                                   "seção Transcrição e toque em Baixar";
    EXPECT_EQ(c.abrir(alterada.caminho(), m), danificado);
    EXPECT_FALSE(fs::exists(alterada.caminho() / c.arquivo)) << c.arquivo;
    EXPECT_EQ(c.abrir(alterada.caminho(), m), danificado) << "missing since: still why";
    teste::PastaTemporaria vazia;
    EXPECT_EQ(c.abrir(vazia.caminho(), m), c.erro) << "never there: the opening's own text";
  }
}

}  // namespace
}  // namespace quorlane
