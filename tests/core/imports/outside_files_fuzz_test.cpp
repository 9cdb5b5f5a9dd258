// The readers of files that come from other programs (the body-contour
// measurements, the scale's memory card) fed with random mutations of real
// samples. Nothing may crash or hang, and the sanitizer build watches every
// byte they touch. The mutations come from a fixed seed, so a failure repeats;
// QUORLANE_RODADAS_DO_FUZZ sets the rounds of a longer run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/imports/body_contour.hpp"
#include "core/imports/scale_card.hpp"
#include "core/reports/evolution_series.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

std::size_t rodadas() {
  if (const char* n = std::getenv("QUORLANE_RODADAS_DO_FUZZ")) return std::strtoull(n, nullptr, 10);
  return 60000;
}

// Byte-level mutations, with pieces of the format's own text mixed in so that
// mutants often stay well-formed enough to reach the typed readers.
class Mutador {
 public:
  Mutador(std::vector<std::string> sementes, std::vector<std::string> pedacos)
      : sementes_(std::move(sementes)), pedacos_(std::move(pedacos)) {}

  std::string proximo() {
    std::string s = sementes_[sortear(sementes_.size())];
    const std::size_t passos = 1 + sortear(8);
    for (std::size_t k = 0; k < passos; ++k) mudar(s);
    if (s.size() > 8192) s.resize(8192);
    return s;
  }

 private:
  std::size_t sortear(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(gerador_) : 0; }

  void mudar(std::string& s) {
    const std::size_t em = sortear(s.size() + 1);
    switch (sortear(7)) {
      case 0:  // flip one bit
        if (!s.empty()) s[em % s.size()] ^= static_cast<char>(1u << sortear(8));
        break;
      case 1:  // any byte
        s.insert(em, 1, static_cast<char>(sortear(256)));
        break;
      case 2:  // a token of the format
        s.insert(em, pedacos_[sortear(pedacos_.size())]);
        break;
      case 3:  // drop a run
        s.erase(em, 1 + sortear(16));
        break;
      case 4: {  // repeat a run
        const std::string trecho = s.substr(em, 1 + sortear(32));
        s.insert(sortear(s.size() + 1), trecho);
        break;
      }
      case 5:  // cut the end
        s.resize(em);
        break;
      default: {  // splice another sample in
        const std::string& outra = sementes_[sortear(sementes_.size())];
        const std::size_t de = sortear(outra.size() + 1);
        s.insert(em, outra.substr(de, sortear(outra.size() - de + 1)));
        break;
      }
    }
  }

  std::vector<std::string> sementes_;
  std::vector<std::string> pedacos_;
  std::mt19937_64 gerador_{20240305};
};

std::vector<std::string> ler_amostras(const fs::path& pasta) {
  std::vector<std::string> amostras;
  for (const auto& e : fs::directory_iterator(pasta)) amostras.push_back(teste::ler_arquivo(e.path()));
  EXPECT_FALSE(amostras.empty()) << pasta;
  return amostras;
}

TEST(FuzzDosArquivosDeFora, ArquivoDoContorno) {
  Mutador m(ler_amostras(fs::path(QUORLANE_FIXTURES) / "contour"),
            {"{", "}", "[", "]", "\"", ":", ",", "null", "true", "-0", "1e308", "1e999", "-2.5e-3",
             "\"niveis\"", "\"nome\"", "\"circCm\"", "\"volumesMl\"", "\"volumesTroncoConeMl\"", "\"corpo\"",
             "\"quadril\"", "\"cintura\"", "\"altura\"", "\"cm\"", "\"membro_D\"", "\"D\"", "\"E\"",
             "\"\\u00e9\"", "\"\\ud800\"", "\xC3\xA9", "\xFF", "[[[[[[[[", "{\"a\":{\"a\":"});
  std::size_t lidos = 0;
  for (std::size_t k = rodadas(); k > 0; --k) {
    const std::string texto = m.proximo();
    const auto sessao = parse_contour_file(texto);
    if (!sessao) {
      // Every refusal says where the file went wrong.
      ASSERT_NE(sessao.error().find(" at line "), std::string::npos) << sessao.error();
      continue;
    }
    ++lidos;
    const auto r = montar_registro_de_contorno(*sessao, DataHora{Dia{2024, 3, 5}, 14, 32, 10, 0});
    if (r) {
      ASSERT_FALSE(r->metrics.empty());
    }
  }
  // The mutants must reach past the JSON syntax, or the run proves little.
  EXPECT_GT(lidos, rodadas() / 50);
}

TEST(FuzzDosArquivosDeFora, ArquivoDoCartao) {
  const fs::path cartao = fs::path(QUORLANE_FIXTURES) / "scale_card" / "TANITA" / "GRAPHV1" / "DATA";
  Mutador m(ler_amostras(cartao), {",", "\"", "\n", "\r\n", "{", "~0", "DT", "Ti", "GE", "AG", "Hm", "Wk",
                                   "MO", "\"03/15/2024\"", "\"14:05:09\"", "2", "1", "165,5", "\"165,5\"",
                                   "1e999", "-0", "nan", "inf", "\xEF\xBB\xBF", "\xFF", "\xC3"});
  std::size_t pesagens = 0;
  for (std::size_t k = rodadas(); k > 0; --k) {
    CardReading leitura;
    ler_arquivo_do_cartao(m.proximo(), static_cast<std::uint8_t>(1 + k % 4), leitura);
    pesagens += leitura.measurements.size();
    const auto suspeitas = conferir_identidades(leitura.measurements);
    for (const auto& s : suspeitas) ASSERT_FALSE(s.ids.empty());
    ASSERT_TRUE(para_json(leitura).has_value());
  }
  EXPECT_GT(pesagens, rodadas() / 50);
}

}  // namespace
}  // namespace quorlane
