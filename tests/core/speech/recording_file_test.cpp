/*
 * Pins the parts behind a recording saved as WAV and its level meter: turning float samples into
 * 16-bit PCM, building the header, deciding whether an existing file can be continued, and
 * measuring and writing the level. The test files are put together field by field in memory, so
 * the expected bytes do not come from the code being tested. The accepted format is mono, 16 bits,
 * 16 kHz, or 32000 bytes per second. The meter carries its state from call to call and receives
 * the time as an argument, so no test has to wait.
 */
#include "core/speech/recording_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::byte>;

Bytes bytes(std::string_view s) {
  Bytes b(s.size());
  // An empty vector may return a null data(), which memcpy must not receive even for zero bytes.
  if (!s.empty()) std::memcpy(b.data(), s.data(), s.size());
  return b;
}

// Writes the lowest byte first, as RIFF requires, whatever the byte order of the machine: 320000
// (0x0004E200) becomes 00 E2 04 00.
std::string le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int k = 0; k < 4; ++k) s[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  return s;
}
std::string le16(std::uint16_t v) {
  return le32(v).substr(0, 2);
}

// A RIFF file: "fmt " of the given format, optional chunks between, and the data.
std::string wav(std::uint16_t codigo, std::uint16_t canais, std::uint32_t taxa, std::uint16_t bits,
                std::string_view dados, std::string_view entre = "") {
  // The last fields are derived: 16000 Hz, mono, 16 bits gives 32000 bytes per second and 2 bytes
  // per sample frame.
  std::string fmt = "fmt " + le32(16) + le16(codigo) + le16(canais) + le32(taxa) +
                    le32(taxa * canais * bits / 8) +
                    le16(static_cast<std::uint16_t>(canais * bits / 8)) + le16(bits);
  // With nothing in between, "data" starts at byte 36, its size field at 40 and the samples at 44.
  // The tests below rely on these offsets.
  std::string corpo = "WAVE" + fmt + std::string(entre) + "data" +
                      le32(static_cast<std::uint32_t>(dados.size())) + std::string(dados);
  // The RIFF size leaves out its own 8-byte chunk header, so it is 36 plus the data length in a
  // file without extra chunks.
  return "RIFF" + le32(static_cast<std::uint32_t>(corpo.size())) + corpo;
}

TEST(ArquivoDaGravacao, SampleConversion) {
  // Samples are limited to -1..1 and scaled by 32767, so -1 gives -32767 and not -32768.
  // Truncation shows at 0.5, where 16383.5 becomes 16383, and at 2e-5, where about 0.66 becomes 0.
  // NaN turns into silence.
  const struct {
    float amostra;
    std::int16_t pcm;
  } casos[] = {
      {1.5f, 32767},
      {1.0f, 32767},
      {-1.0f, -32767},
      {-2.0f, -32767},
      {2e-5f, 0},
      {-2e-5f, 0},
      {0.5f, 16383},
      {-0.5f, -16383},  // truncated toward zero
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 32767},
      {-std::numeric_limits<float>::infinity(), -32767},
  };
  for (const auto& c : casos) EXPECT_EQ(amostra_para_pcm16(c.amostra), c.pcm) << c.amostra;
}

TEST(ArquivoDaGravacao, HeaderOfTenSeconds) {
  // Ten seconds: 10 × 16000 samples × 2 bytes = 320000 bytes of data.
  const auto h = montar_cabecalho_wav(320000);
  // The empty file supplies the first 40 bytes and the real data size is appended. Its RIFF size
  // is still that of an empty file, so bytes 4 to 7 are checked on their own and cut out of the
  // full comparison.
  const std::string esperado = wav(1, 1, 16000, 16, "").substr(0, 40) + le32(320000);
  std::string obtido(reinterpret_cast<const char*>(h.data()), h.size());
  EXPECT_EQ(obtido.substr(4, 4), le32(320036));
  EXPECT_EQ(obtido.substr(0, 4) + obtido.substr(8), esperado.substr(0, 4) + esperado.substr(8));
  // From the position of the data size field: 40 + 4 bytes of header, less the 8 that RIFF does
  // not count, plus 320000.
  EXPECT_EQ(tamanho_riff(40, 320000), 320036u);
}

TEST(ArquivoDaGravacao, OnlyOurOwnFilesAreContinued) {
  const std::string dois_segundos(64000, '\x01');
  const std::string nosso = wav(1, 1, 16000, 16, dois_segundos);
  // The extra chunk takes 8 bytes of header, 3 of content and 1 of padding. Those 12 bytes move
  // the data size field from 40 to 52; a reader that ignored the padding would look for the next
  // chunk one byte early.
  const std::string com_lista =
      wav(1, 1, 16000, 16, "ab", "LIST" + le32(3) + "xyz" + std::string(1, '\0'));
  const struct {
    std::string conteudo;
    std::uint64_t tamanho;  // of the file
    const char* erro;       // nullptr: continued
    std::uint64_t posicao = 40, dados = 0;
  } casos[] = {
      {nosso, nosso.size(), nullptr, 40, 64000},
      {wav(1, 1, 16000, 16, ""), 44, nullptr, 40, 0},
      {com_lista, com_lista.size(), nullptr, 52, 2},  // a chunk before the data, padded to even
      {"", 0, "o arquivo está vazio"},
      {"Pessoa 1: oi\n", 13, "não é um arquivo WAV"},
      {nosso.substr(0, 10), 10, "o cabeçalho está cortado"},
      {nosso.substr(0, 30), 30, "o bloco de formato está cortado"},
      {wav(1, 2, 16000, 16, "abcd"), 48, "o formato não é PCM de 16 bits, mono, 16 kHz"},
      {wav(1, 1, 44100, 16, "ab"), 46, "o formato não é PCM de 16 bits, mono, 16 kHz"},
      {wav(1, 1, 16000, 8, "ab"), 46, "o formato não é PCM de 16 bits, mono, 16 kHz"},
      {wav(3, 1, 16000, 32, "abcd"), 48, "o formato não é PCM de 16 bits, mono, 16 kHz"},
      {"RIFF" + le32(12) + "WAVEdata" + le32(0), 20, "os dados vêm antes do bloco de formato"},
      // A header never brought up to date, a file cut short, a stray byte after the data.
      {wav(1, 1, 16000, 16, "").substr(0, 44) + dois_segundos, 64044,
       "os tamanhos do cabeçalho não batem com o arquivo"},
      {nosso, nosso.size() - 2, "os tamanhos do cabeçalho não batem com o arquivo"},
      {nosso + "x", nosso.size() + 1, "os tamanhos do cabeçalho não batem com o arquivo"},
      {wav(1, 1, 16000, 16, "abc"), 47,
       "os tamanhos do cabeçalho não batem com o arquivo"},  // half a sample
  };
  for (const auto& c : casos) {
    // A size below the content's length cuts the bytes too, so the row with two bytes less is a
    // truncated file whose header still promises 64000.
    const Bytes b = bytes(c.conteudo.substr(0, c.tamanho));
    auto r = ler_cabecalho_da_gravacao(b, c.tamanho);
    if (c.erro) {
      ASSERT_FALSE(r) << c.erro;
      EXPECT_EQ(r.error(), c.erro);
    } else {
      ASSERT_TRUE(r) << r.error();
      // This is the offset of the size field, not of the first sample, which comes 4 bytes later.
      EXPECT_EQ(r->posicao_do_tamanho, c.posicao);
      EXPECT_EQ(r->bytes_de_dados, c.dados);
    }
  }
}

TEST(MedidorDeNivel, RootMeanSquareOfEachInterval) {
  const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
  MedidorDeNivel m{.ultimo_relato = t0};
  const std::vector<float> silencio(160, 0.0f);
  std::vector<float> quadrada(160);
  // Every sample is 1 or -1, so the root mean square is exactly 1.
  for (std::size_t k = 0; k < quadrada.size(); ++k) quadrada[k] = k % 2 ? 1.0f : -1.0f;

  EXPECT_EQ(medir_nivel(m, silencio, t0 + 150ms), std::nullopt);  // not more than 150 ms yet
  // The interval must be strictly longer than 150 ms.
  EXPECT_EQ(medir_nivel(m, silencio, t0 + 151ms), 0.0f);
  // Each report starts a new sum; if the earlier silence were still counted, the level would fall
  // below 1.
  EXPECT_EQ(medir_nivel(m, quadrada, t0 + 400ms), 1.0f);
  // Half the samples silent: sqrt(0.5).
  EXPECT_EQ(medir_nivel(m, quadrada, t0 + 500ms), std::nullopt);
  // The block at 500 ms gave no report but its samples were kept: 160 loud and 160 silent ones
  // average 0.5 before the root.
  EXPECT_EQ(medir_nivel(m, silencio, t0 + 600ms), std::sqrt(0.5f));
  // No sample since the last report: nothing to report.
  EXPECT_EQ(medir_nivel(m, {}, t0 + 900ms), std::nullopt);

  // Blocks every 10 ms: one report about every 160 ms.
  MedidorDeNivel n{.ultimo_relato = t0};
  std::vector<int> relatos;
  for (int ms = 10; ms <= 1000; ms += 10)
    if (medir_nivel(n, quadrada, t0 + std::chrono::milliseconds(ms))) relatos.push_back(ms);
  // At 150 ms the limit is reached but not passed, so the report comes with the block at 160. The
  // next interval counts from that report, not from a fixed grid, hence 320 and not 310.
  EXPECT_EQ(relatos, (std::vector<int>{160, 320, 480, 640, 800, 960}));
}

TEST(MedidorDeNivel, LevelAsShortestFloatText) {
  // The text is the shortest that reads back as the same float; widened to double first, 0.1f
  // would show as 0.10000000149011612.
  EXPECT_EQ(escrever_compacto(nivel_em_json(0.1f)), "0.1");
  EXPECT_EQ(escrever_compacto(nivel_em_json(std::sqrt(0.5f))), "0.70710677");
  EXPECT_EQ(escrever_compacto(nivel_em_json(1.0f)), "1.0");
  EXPECT_EQ(escrever_compacto(nivel_em_json(0.0f)), "0.0");
  EXPECT_EQ(escrever_compacto(nivel_em_json(1e-7f)), "1e-7");
  // JSON has no NaN or infinity, so both are written as null.
  EXPECT_EQ(escrever_compacto(nivel_em_json(std::numeric_limits<float>::quiet_NaN())), "null");
  EXPECT_EQ(escrever_compacto(nivel_em_json(std::numeric_limits<float>::infinity())), "null");
}

}  // namespace
}  // namespace quorlane
