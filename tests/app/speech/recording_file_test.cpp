/*
 * Follows a recording in progress on disk: its path is obtained from the application, the WAV is
 * opened or continued, samples are appended in blocks, and closing or destroying the writer
 * completes it. The tests read the raw bytes back and compare the header sizes at offsets 4 and 40
 * with the real file length. A file that cannot be continued is left byte for byte as it was, the
 * open returns nothing usable, and the reason arrives as an event, which the fixture collects.
 */
#include "app/speech/recording_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/wav_file.hpp"
#include "tests/support/events.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::ler_arquivo;

// Reads four little-endian bytes from the highest down. The bytes 00 E2 04 00 build 0x04, 0x04E2,
// then 0x04E200, which is 320000. The unsigned cast stops bytes above 0x7F from being
// sign-extended over the others; pos + 3 must lie inside the string.
std::uint32_t u32_em(const std::string& s, std::size_t pos) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(s[pos + k]);
  return v;
}

// Joins low and high byte as an int, then narrows to signed: FF FF is 65535, which becomes -1.
std::int16_t i16_em(const std::string& s, std::size_t pos) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(s[pos]) |
                                   static_cast<unsigned char>(s[pos + 1]) << 8);
}

// A ramp, so that a sample out of place shows.
std::vector<float> rampa(std::size_t n, float de) {
  // Values climb by 1/2000 and restart every 1000 samples, staying below de + 0.5. From -0.25,
  // sample 999 is 0.2495 and sample 1000 is -0.25 again.
  std::vector<float> a(n);
  for (std::size_t k = 0; k < n; ++k) a[k] = de + static_cast<float>(k % 1000) / 2000.0f;
  return a;
}

class GravacaoEmAndamento : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<Aplicativo>(
        OpcoesDoAplicativo{pasta_.caminho() / "dados", eventos_.emissor(), 1});
    auto a = arquivo_da_gravacao(*app_);
    ASSERT_TRUE(a) << a.error();
    arquivo_ = *a;
  }

  teste::PastaTemporaria pasta_;
  teste::Eventos eventos_;
  // Declared after the folder and the event list, so it is destroyed before them and never
  // outlives what it was given.
  std::unique_ptr<Aplicativo> app_;
  fs::path arquivo_;
};

TEST_F(GravacaoEmAndamento, PathInTheDataFolder) {
  EXPECT_EQ(arquivo_, pasta_.caminho() / "dados" / "gravacoes" / "em-andamento.wav");
  EXPECT_TRUE(fs::is_directory(arquivo_.parent_path()));
  EXPECT_FALSE(fs::exists(arquivo_));

  teste::PastaTemporaria outra;
  // A plain file occupies the name the folder needs, so creating the folder has to fail.
  escrever_arquivo(outra.caminho() / "dados" / "gravacoes", "não é pasta");
  Aplicativo app(OpcoesDoAplicativo{outra.caminho() / "dados", {}, 1});
  auto a = arquivo_da_gravacao(app);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error(), "não consegui criar a pasta de gravações: não é uma pasta");
}

TEST_F(GravacaoEmAndamento, TenSecondsAndTheHeaderKeptCurrent) {
  auto g = abrir_gravacao_wav(*app_, arquivo_);
  ASSERT_TRUE(g);
  EXPECT_EQ(ler_arquivo(arquivo_).size(), 44u);

  const auto amostras = rampa(160000, -0.25f);
  // Blocks of 320 samples are 20 ms each, so ten seconds take 500 writes.
  for (std::size_t k = 0; k < amostras.size(); k += 320)
    gravar_amostras_wav(g, std::span(amostras).subspan(k, 320));
  // 160000 samples of two bytes; the count includes bytes still waiting in the buffer, unlike the
  // file size read below.
  EXPECT_EQ(g->bytes_de_dados(), 320000u);

  // Before the end the file already plays everything that left the buffer.
  const std::string parcial = ler_arquivo(arquivo_);
  EXPECT_GT(parcial.size(), 44u + 320000u - kBufferDaGravacao);
  // The header must describe what is on disk now, not what was accepted: the data size leaves out
  // the 44 header bytes, the RIFF size only the first 8.
  EXPECT_EQ(u32_em(parcial, 40), parcial.size() - 44);
  EXPECT_EQ(u32_em(parcial, 4), parcial.size() - 8);

  ASSERT_TRUE(fechar_gravacao_wav(*g));
  const std::string inteiro = ler_arquivo(arquivo_);
  ASSERT_EQ(inteiro.size(), 320044u);
  EXPECT_EQ(u32_em(inteiro, 40), 320000u);
  EXPECT_EQ(u32_em(inteiro, 4), 320036u);
  for (std::size_t k : {std::size_t{0}, std::size_t{999}, std::size_t{159999}})
    EXPECT_EQ(i16_em(inteiro, 44 + 2 * k), amostra_para_pcm16(amostras[k])) << k;
  auto lido = ler_wav(arquivo_);
  ASSERT_TRUE(lido) << lido.error();
  EXPECT_EQ(lido->taxa, 16000u);
  EXPECT_EQ(lido->canais, 1u);
  EXPECT_TRUE(eventos_.lista.empty());
}

TEST_F(GravacaoEmAndamento, ContinuedOverTwoOpens) {
  const auto primeira = rampa(16000, 0.0f), segunda = rampa(8001, -0.5f);
  {
    auto g = abrir_gravacao_wav(*app_, arquivo_);
    gravar_amostras_wav(g, primeira);
    ASSERT_TRUE(fechar_gravacao_wav(*g));
  }
  {
    auto g = abrir_gravacao_wav(*app_, arquivo_);
    ASSERT_TRUE(g);
    // Reopening takes up the existing 16000 samples, so the next write lands after them instead of
    // replacing them.
    EXPECT_EQ(g->bytes_de_dados(), 32000u);
    gravar_amostras_wav(g, segunda);
    // Going out of scope without a close still finalizes the file.
  }
  const std::string s = ler_arquivo(arquivo_);
  ASSERT_EQ(s.size(), 44u + 2 * (16000 + 8001));
  EXPECT_EQ(u32_em(s, 40), 2u * (16000 + 8001));
  EXPECT_EQ(u32_em(s, 4), 36u + 2 * (16000 + 8001));
  // The two sides of the seam: the first ramp ends near 0.5 and the second starts at -0.5, so a
  // lost or repeated sample would show.
  EXPECT_EQ(i16_em(s, 44 + 2 * 15999), amostra_para_pcm16(primeira[15999]));
  EXPECT_EQ(i16_em(s, 44 + 2 * 16000), amostra_para_pcm16(segunda[0]));
  EXPECT_EQ(i16_em(s, s.size() - 2), amostra_para_pcm16(segunda[8000]));
  EXPECT_TRUE(eventos_.lista.empty());
}

TEST_F(GravacaoEmAndamento, AnythingElseIsLeftUntouched) {
  {
    auto g = abrir_gravacao_wav(*app_, arquivo_);
    gravar_amostras_wav(g, rampa(10, 0.0f));
  }
  // A valid file of 10 samples, 64 bytes long. The stereo and cut cases start from it, so each has
  // a single defect; the cut one keeps a header that declares 20 data bytes with 19 present.
  const std::string nosso = ler_arquivo(arquivo_);
  std::string estereo = nosso;
  estereo[22] = '\x02';  // two channels

  const struct {
    const char* caso;
    std::string conteudo;
    std::string motivo;
  } casos[] = {
      {"vazio", "", ": o arquivo está vazio"},
      {"texto", "Pessoa 1: oi\n", ": não é um arquivo WAV"},
      {"estéreo", estereo, ": o formato não é PCM de 16 bits, mono, 16 kHz"},
      {"cortado", nosso.substr(0, nosso.size() - 1),
       ": os tamanhos do cabeçalho não batem com o arquivo"},
  };
  for (const auto& c : casos) {
    // Cleared for each case, since the check below expects exactly one event: the failed open
    // reports once, and writing without a writer adds nothing.
    eventos_.lista.clear();
    escrever_arquivo(arquivo_, c.conteudo);
    auto g = abrir_gravacao_wav(*app_, arquivo_);
    EXPECT_FALSE(g) << c.caso;
    gravar_amostras_wav(g, rampa(100, 0.0f));  // without a writer: nothing happens
    EXPECT_EQ(ler_arquivo(arquivo_), c.conteudo) << c.caso;
    EXPECT_EQ(eventos_.de("transcricao-erro"),
              std::vector<std::string>{
                  texto_json("o áudio não vai ser guardado: " + arquivo_.string() + c.motivo)})
        << c.caso;
  }
}

TEST_F(GravacaoEmAndamento, FolderOrLinkInThePlace) {
  fs::create_directory(arquivo_);
  EXPECT_FALSE(abrir_gravacao_wav(*app_, arquivo_));
  EXPECT_EQ(
      eventos_.de("transcricao-erro"),
      std::vector<std::string>{texto_json("o áudio não vai ser guardado: não consegui criar " +
                                          arquivo_.string() + ": é uma pasta")});
  // The name must be free again, because create_symlink fails on an existing path.
  fs::remove(arquivo_);

  // A link is never followed: the file it points to stays as it was.
  const fs::path alvo = pasta_.caminho() / "outro.txt";
  escrever_arquivo(alvo, "importante");
  fs::create_symlink(alvo, arquivo_);
  eventos_.lista.clear();
  EXPECT_FALSE(abrir_gravacao_wav(*app_, arquivo_));
  EXPECT_EQ(ler_arquivo(alvo), "importante");
  EXPECT_EQ(eventos_.de("transcricao-erro"),
            std::vector<std::string>{
                texto_json("o áudio não vai ser guardado: não consegui criar " + arquivo_.string() +
                           ": links simbólicos demais no caminho")});
}

TEST_F(GravacaoEmAndamento, LevelEvent) {
  emitir_nivel(*app_, 0.25f);
  emitir_nivel(*app_, std::numeric_limits<float>::quiet_NaN());
  // JSON has no NaN, so that level goes out as null and the event is still sent.
  EXPECT_EQ(eventos_.de("transcricao-nivel"), (std::vector<std::string>{"0.25", "null"}));
}

}  // namespace
}  // namespace quorlane
