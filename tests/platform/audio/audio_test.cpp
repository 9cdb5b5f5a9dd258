/*
 * Tests the audio path from raw device deliveries to 20 ms mono frames at 16 kHz, without needing
 * a microphone or a sound server. Samples are averaged to mono, resampled and cut into frames; a
 * source then hands them out through non-blocking or timed reads, and a mixer can add the
 * computer's sound to the microphone's. File-fed sources stand in for devices, and the PulseAudio
 * tests cover only error texts and a refused connection. Readers take frames until a reading of
 * another kind arrives.
 */
#include "platform/audio/samples.hpp"

#include <gtest/gtest.h>
#include <pulse/def.h>
#include <pulse/error.h>

#include <cstdlib>
#include <cmath>
#include <fstream>
#include <numeric>

#include "platform/audio/capture_file.hpp"
#include "platform/audio/capture_pulse.hpp"
#include "platform/audio/wav_file.hpp"
#include "tests/support/audio_support.hpp"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// --- Conversion of a delivery -------------------------------------------------------

TEST(AudioParaMono, EstereoDe960AmostrasDa480Medias) {
  std::vector<float> x(960);
  // Even positions are one channel and odd ones the other, whose values rise with the index, so
  // averaging the wrong pair gives a different number. The first pair is (0.5 - 0.2499) / 2 =
  // 0.12505.
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = (i % 2 == 0) ? 0.5f : -0.25f + static_cast<float>(i) * 1e-4f;
  const auto mono = para_mono(std::span<const float>(x), 2);
  ASSERT_EQ(mono.size(), 480u);
  for (std::size_t k = 0; k < mono.size(); ++k) EXPECT_FLOAT_EQ(mono[k], (x[2 * k] + x[2 * k + 1]) / 2) << k;
}

// The number of frames is rounded up, so five samples in two channels give three. The last sum is
// still divided by the channel count and not by the samples present.
TEST(AudioParaMono, QuadroFinalIncompletoDivideTambemPelosCanais) {
  const std::vector<float> x = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
  const auto mono = para_mono(std::span<const float>(x), 2);
  ASSERT_EQ(mono.size(), 3u);
  EXPECT_FLOAT_EQ(mono[0], 0.2f);
  EXPECT_FLOAT_EQ(mono[1], 0.6f);
  EXPECT_FLOAT_EQ(mono[2], 0.45f);  // the fifth sample divided by 2
}

// Integers are divided by the size of their negative extreme, 32768 or 2^31, so the lowest value
// is exactly -1 and the highest stays just below 1. Dividing by a power of two is exact for these
// values, which allows comparing without a tolerance.
TEST(AudioParaMono, ExtremosDe16E32Bits) {
  const std::vector<std::int16_t> i16 = {-32768, 32767, 0, 16384};
  const auto a = para_mono(std::span<const std::int16_t>(i16), 1);
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0], -1.0f);
  EXPECT_EQ(a[1], 32767.0f / 32768.0f);
  EXPECT_EQ(a[2], 0.0f);
  EXPECT_EQ(a[3], 0.5f);
  const std::vector<std::int32_t> i32 = {INT32_MIN, 1 << 30};
  const auto b = para_mono(std::span<const std::int32_t>(i32), 1);
  EXPECT_EQ(b[0], -1.0f);
  EXPECT_EQ(b[1], 0.5f);
  // Nothing is clamped: floats pass as they are.
  const std::vector<float> f = {1.5f, -2.0f};
  EXPECT_EQ(para_mono(std::span<const float>(f), 1), f);
}

// Zero can be neither a divisor nor a frame size, so it is treated as one channel and the samples
// come back unchanged.
TEST(AudioParaMono, ZeroCanaisContaComoMono) {
  const std::vector<float> x = {0.1f, 0.2f, 0.3f};
  EXPECT_EQ(para_mono(std::span<const float>(x), 0), x);
  EXPECT_TRUE(para_mono(std::span<const float>(), 2).empty());  // an empty delivery, an empty block
}

TEST(AudioFormatos, SoI16I32EF32) {
  struct Caso {
    FormatoDeAmostra f;
    const char* texto;  // nullptr: accepted
  };
  const Caso casos[] = {
      {FormatoDeAmostra::i16, nullptr},
      {FormatoDeAmostra::i32, nullptr},
      {FormatoDeAmostra::f32, nullptr},
      {FormatoDeAmostra::i8, "formato de áudio do microfone não suportado: i8"},
      {FormatoDeAmostra::i24, "formato de áudio do microfone não suportado: i24"},
      {FormatoDeAmostra::i64, "formato de áudio do microfone não suportado: i64"},
      {FormatoDeAmostra::u8, "formato de áudio do microfone não suportado: u8"},
      {FormatoDeAmostra::u16, "formato de áudio do microfone não suportado: u16"},
      {FormatoDeAmostra::u32, "formato de áudio do microfone não suportado: u32"},
      {FormatoDeAmostra::u64, "formato de áudio do microfone não suportado: u64"},
      {FormatoDeAmostra::f64, "formato de áudio do microfone não suportado: f64"},
  };
  for (const auto& c : casos) {
    const auto r = aceitar_formato_do_microfone(c.f);
    // The error may be read only from a refused result, so accepted formats take a branch of their
    // own.
    if (!c.texto) {
      EXPECT_TRUE(r) << nome_curto(c.f);
    } else {
      ASSERT_FALSE(r) << nome_curto(c.f);
      EXPECT_EQ(r.error(), c.texto);
    }
  }
}

// --- To 16 kHz frames ---------------------------------------------------------------

TEST(AudioReamostrador, De48kPara16k) {
  auto r = criar_reamostrador(48000, 16000);
  ASSERT_TRUE(r) << r.error();
  // One second of a 440 Hz tone with amplitude 0.5, whose effective level is 0.5 / √2, about
  // 0.354.
  const std::vector<float> seno = [] {
    std::vector<float> s(48000);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(2 * 3.14159265f * 440.0f * i / 48000.0f);
    return s;
  }();
  auto a = r->converter(seno);
  // The empty final call draws out whatever the first one held back. Only the two together must
  // give 48000 / 3 = 16000 samples.
  auto b = r->converter({}, true);
  EXPECT_EQ(a.size() + b.size(), 16000u);
  a.insert(a.end(), b.begin(), b.end());
  // The first and last 100 samples are left out, as the filter has no full surroundings at the
  // edges.
  EXPECT_NEAR(teste::nivel(std::vector<float>(a.begin() + 100, a.end() - 100)), 0.5 / std::sqrt(2.0), 0.01);
}

// Deliveries of any size become whole 20 ms frames; a split sample waits.
TEST(AudioConversor, EntregasViramQuadrosDe20ms) {
  auto c = ConversorDeEntrada::criar(FormatoDeAmostra::i16, 48000, 2);
  ASSERT_TRUE(c) << c.error();
  // 8192 / 32768 = 0.25 in both channels, so the mono average is 0.25 too. The second takes 192000
  // bytes.
  std::vector<std::int16_t> um_segundo(48000 * 2, 8192);  // 0.25, stereo
  const auto* bytes = reinterpret_cast<const std::byte*>(um_segundo.data());
  std::vector<Quadro> quadros;
  std::size_t i = 0;
  // The cuts fall after bytes 1, 1002, 1039 and 51039. The odd ones split a 16-bit sample, and
  // 1002 falls between the two channels of one stereo frame; the converter has to carry the
  // remainder over to the next call.
  for (std::size_t n : {1u, 1001u, 37u, 50000u}) {  // odd sizes split samples
    c->converter({bytes + i, n}, quadros);
    i += n;
  }
  c->converter({bytes + i, um_segundo.size() * 2 - i}, quadros);
  // Releases what the resampler and the unfinished frame still hold; without it the end of the
  // sound would be missing.
  c->terminar(quadros);
  ASSERT_GE(quadros.size(), 50u);
  // One second is 50 frames; a short remainder may add one more, which must have full length as
  // well.
  ASSERT_LE(quadros.size(), 51u);
  for (const auto& q : quadros) ASSERT_EQ(q.size(), kAmostrasPorQuadro);
  // Looks at the middle of the stream, where the edges of the filter have no effect. The check for
  // at least 50 frames makes this index valid.
  EXPECT_NEAR(quadros[25][100], 0.25f, 0.01f);
}

// The format is refused on creation, so no converter ever exists for samples it cannot read.
TEST(AudioConversor, FormatoRecusado) {
  auto c = ConversorDeEntrada::criar(FormatoDeAmostra::u16, 44100, 2);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error(), "formato de áudio do microfone não suportado: u16");
}

// --- WAV files and the file-fed source --------------------------------------------------

TEST(AudioArquivo, WavDoEspeakEmQuadros) {
  teste::PastaTemporaria p;
  ASSERT_TRUE(teste::falar("Bom dia.", p.caminho() / "fala.wav"));
  auto wav = ler_wav(p.caminho() / "fala.wav");
  ASSERT_TRUE(wav) << wav.error();
  EXPECT_EQ(wav->formato, FormatoDeAmostra::i16);
  EXPECT_EQ(wav->canais, 1);
  EXPECT_EQ(wav->taxa, 22050u);
  auto quadros = quadros_do_arquivo(p.caminho() / "fala.wav");
  ASSERT_TRUE(quadros) << quadros.error();
  // Two bytes per sample in one channel at 22050 Hz. The tolerance of 0.03 s leaves room for one
  // 20 ms frame at the end.
  const double segundos = wav->dados.size() / 2.0 / 22050.0;
  EXPECT_NEAR(quadros->size() * 0.02, segundos, 0.03);

  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // read back.
  std::ofstream(p.caminho() / "texto.wav") << "não sou um wav";
  auto ruim = quadros_do_arquivo(p.caminho() / "texto.wav");
  ASSERT_FALSE(ruim);
  EXPECT_EQ(ruim.error(), "não consegui ler o microfone: " + (p.caminho() / "texto.wav").string() + ": não é um arquivo WAV");
}

TEST(AudioArquivo, FonteNoRitmoDoDispositivoOuOMaisRapido) {
  teste::PastaTemporaria p;
  // 16000 samples at 16 kHz are one second, that is 50 frames of 320.
  teste::gravar_wav_16k(p.caminho() / "um-segundo.wav", std::vector<float>(16000, 0.25f));

  auto rapida = plataforma_de_arquivos({p.caminho() / "um-segundo.wav", {}, ArquivosDeAudio::Ritmo::o_mais_rapido, true});
  auto fonte = rapida->abrir_microfone();
  ASSERT_TRUE(fonte) << fonte.error();
  int quadros = 0;
  for (Leitura l = (*fonte)->tentar_ler(); l.tipo == Leitura::Tipo::quadro; l = (*fonte)->tentar_ler()) {
    ASSERT_EQ(l.quadro.size(), kAmostrasPorQuadro);
    ++quadros;
  }
  EXPECT_EQ(quadros, 50);
  // The loop has already used up one reading that was not a frame; a closed source keeps answering
  // the same.
  EXPECT_EQ((*fonte)->tentar_ler().tipo, Leitura::Tipo::fechado);

  // Real time: ten frames take at least 200 ms; nothing is due before its time.
  auto real = plataforma_de_arquivos({p.caminho() / "um-segundo.wav", {}, ArquivosDeAudio::Ritmo::tempo_real, false});
  auto f2 = real->abrir_microfone();
  ASSERT_TRUE(f2);
  const auto inicio = std::chrono::steady_clock::now();
  // The first frame is not due right after opening, so a non-blocking read finds nothing, which
  // differs from a closed source.
  EXPECT_EQ((*f2)->tentar_ler().tipo, Leitura::Tipo::nada);
  for (int k = 0; k < 10; ++k)
    ASSERT_EQ((*f2)->ler_ate(std::chrono::steady_clock::now() + 1s).tipo, Leitura::Tipo::quadro);
  // Slightly under the 200 ms of ten frames, because the clock is read only after the source has
  // opened.
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 195ms);
}

TEST(AudioArquivo, MisturaEAusencias) {
  teste::PastaTemporaria p;
  // The microphone file lasts 10 frames and the computer's 20. The mix goes on to the end of the
  // longer one: 0.25 + 0.125 = 0.375 at first, then 0.125 alone.
  teste::gravar_wav_16k(p.caminho() / "mic.wav", std::vector<float>(3200, 0.25f));
  teste::gravar_wav_16k(p.caminho() / "pc.wav", std::vector<float>(6400, 0.125f));
  auto plataforma = plataforma_de_arquivos({p.caminho() / "mic.wav", p.caminho() / "pc.wav", ArquivosDeAudio::Ritmo::o_mais_rapido, true});
  auto misturado = plataforma->abrir_audio_do_computador(AudioDoComputador::misturado);
  ASSERT_TRUE(misturado) << misturado.error();
  std::vector<float> somas;
  for (Leitura l = (*misturado)->tentar_ler(); l.tipo == Leitura::Tipo::quadro; l = (*misturado)->tentar_ler())
    somas.push_back(l.quadro[0]);
  ASSERT_EQ(somas.size(), 20u);
  EXPECT_NEAR(somas[0], 0.375f, 0.001f);   // both
  EXPECT_NEAR(somas[15], 0.125f, 0.001f);  // the computer alone

  auto sem_nada = plataforma_de_arquivos({});
  auto m = sem_nada->abrir_microfone();
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error(), "nenhum microfone encontrado — confira se há um conectado e ligado");
  auto c = sem_nada->abrir_audio_do_computador(AudioDoComputador::tudo);
  // With no file named, both openings fail with a message instead of giving a silent source.
  ASSERT_FALSE(c);
  EXPECT_TRUE(c.error().starts_with("não consegui ouvir o áudio do computador: ")) << c.error();
}

// --- The queue ------------------------------------------------------------------------

// A reader busy decoding for seconds loses nothing: every frame waits, in order.
TEST(AudioFila, GuardaCadaQuadroAteSerLido) {
  // 600 frames are 12 seconds of sound. Each carries its own index as its value, so a lost,
  // repeated or swapped frame is noticed.
  FilaDeQuadros fila;
  for (int i = 0; i < 600; ++i) fila.por(Quadro(kAmostrasPorQuadro, static_cast<float>(i)));
  fila.avisar({Aviso::Tipo::bloqueado, "negado"});
  // Closing does not discard the waiting frames: they are read first, and only then does the queue
  // report that it is closed.
  fila.fechar();
  std::vector<float> primeiros;
  for (Leitura l = fila.tentar_ler(); l.tipo == Leitura::Tipo::quadro; l = fila.tentar_ler())
    primeiros.push_back(l.quadro[0]);
  ASSERT_EQ(primeiros.size(), 600u);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(primeiros[i], static_cast<float>(i));
  EXPECT_EQ(fila.tentar_ler().tipo, Leitura::Tipo::fechado);
  // Notices travel apart from the frames and do not interrupt reading. Taking them empties the
  // list, so each is delivered once.
  const auto avisos = fila.avisos();
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0].tipo, Aviso::Tipo::bloqueado);
  EXPECT_TRUE(fila.avisos().empty());
}

// At the stop the mix keeps what it was still holding: the frames of the
// side that ran ahead go out alone, in order (the other side's moment never
// came).
TEST(AudioMistura, NaParadaOLadoAdiantadoSaiSozinho) {
  Misturador m;
  std::vector<Quadro> saida;
  for (float v : {1.0f, 2.0f, 3.0f}) m.do_microfone(Quadro(kAmostrasPorQuadro, v), saida);
  // The only computer frame pairs with the oldest microphone frame, 1.0 + 0.5 = 1.5; the other two
  // wait for partners.
  m.do_computador(Quadro(kAmostrasPorQuadro, 0.5f), saida);
  ASSERT_EQ(saida.size(), 1u);
  EXPECT_EQ(saida[0][0], 1.5f);
  m.esvaziar(saida);
  ASSERT_EQ(saida.size(), 3u);
  EXPECT_EQ(saida[1][0], 2.0f);
  EXPECT_EQ(saida[2][0], 3.0f);
  // Emptying hands over the held frames and forgets them, so a second call adds nothing.
  m.esvaziar(saida);
  EXPECT_EQ(saida.size(), 3u);
}

// --- PulseAudio without a server ---------------------------------------------------------

// The sound server's reasons inside the microphone messages, in Portuguese:
// every code the library names, never its own (English) text.
TEST(AudioPulse, RazoesDoServidorDeSomEmPortugues) {
  const struct {
    int codigo;
    const char* texto;
  } casos[] = {
      {PA_ERR_CONNECTIONREFUSED, "conexão recusada"},
      {PA_ERR_ACCESS, "acesso negado"},
      {PA_ERR_NOENTITY, "não existe"},
      {PA_ERR_TIMEOUT, "o tempo se esgotou"},
      {PA_ERR_CONNECTIONTERMINATED, "a conexão foi encerrada"},
      {PA_ERR_BUSY, "dispositivo ou recurso ocupado"},
      {PA_ERR_NOTSUPPORTED, "não suportado"},
  };
  for (const auto& c : casos) EXPECT_EQ(texto_do_pulseaudio(c.codigo), c.texto) << pa_strerror(c.codigo);
  // The upper bound comes from the installed library's header. A code added there fails this loop
  // until it gets a text of its own, since it would fall back to the numbered message.
  for (int codigo = PA_ERR_ACCESS; codigo < PA_ERR_MAX; ++codigo) {
    const std::string texto = texto_do_pulseaudio(codigo);
    EXPECT_NE(texto, pa_strerror(codigo)) << codigo;
    EXPECT_FALSE(texto.starts_with("erro do servidor de som número")) << codigo << " " << pa_strerror(codigo);
  }
  // A code beyond the known range still gives a readable message with its number.
  EXPECT_EQ(texto_do_pulseaudio(PA_ERR_MAX + 5),
            "erro do servidor de som número " + std::to_string(PA_ERR_MAX + 5));
}

TEST(AudioPulse, SemServidorFalhaNaHora) {
  teste::PastaTemporaria p;
  ::setenv("PULSE_SERVER", ("unix:" + (p.caminho() / "nao-ha-servidor").string()).c_str(), 1);
  // The server variable is set before the platform is built and names a socket path in the
  // temporary folder where nothing listens. A sound server running on the machine is therefore not
  // used.
  auto plataforma = plataforma_pulse();
  const auto inicio = std::chrono::steady_clock::now();
  auto m = plataforma->abrir_microfone();
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error(), "não consegui ler o microfone: conexão recusada");
  auto c = plataforma->abrir_audio_do_computador(AudioDoComputador::tudo);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error(), "não consegui ouvir o áudio do computador: conexão recusada");
  // The limit covers both attempts together, so neither may sit waiting for a server.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s);
  ::unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace quorlane
