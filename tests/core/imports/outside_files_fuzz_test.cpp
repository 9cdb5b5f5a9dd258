// The readers of files that come from other programs (the body-contour
// measurements, the scale's memory card, a laboratory's lines as the model
// answers them) fed with random mutations of real samples. Nothing may crash or hang, and the sanitizer build watches every
// byte they touch. The mutations come from a fixed seed, so a failure repeats;
// QUORLANE_RODADAS_DO_FUZZ sets the rounds of a longer run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fstream>
#include <sstream>

#include "core/imports/body_contour.hpp"
#include "core/imports/reference_ranges.hpp"
#include "core/llm/blood_reading.hpp"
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

// The laboratory sample's values and references, mutated: nothing crashes,
// a converted reference reads back, and a rating only comes from a text the
// reader understood.
TEST(FuzzDosArquivosDeFora, LinhasDoLaboratorio) {
  std::vector<std::string> referencias, valores;
  std::ifstream tabela(fs::path(QUORLANE_FIXTURES) / "lab_corpus" / "resultados.tsv");
  std::string linha;
  std::getline(tabela, linha);
  while (std::getline(tabela, linha)) {
    std::vector<std::string> c;
    std::istringstream in(linha);
    for (std::string campo; std::getline(in, campo, '\t');) c.push_back(campo);
    if (c.size() < 5) continue;
    valores.push_back(c[2]);
    if (!c[4].empty()) referencias.push_back(c[4]);
  }
  ASSERT_GT(referencias.size(), 200u);
  const std::vector<std::string> pedacos{
      " a ", " - ", "-", "+", "\u2212", "\u2013", "<", ">", "<=", "\u2265", "\u2264", "Homens:", "Mulheres:", "H:",
      "M:", "F:", "; ", " / ", "\n", "|", "(", ")", ":", "1/80", "1:160", "mg/dL", "mil/mm\u00B3", "x10\u00B3/\u00B5L",
      "10^9/L", "1.000", "0,5", "4 000", "(o laudo trazia ", "anos", "8h", "1\u00AA", "Normal:", "Alto:", "jejum",
      "Sem jejum:", "Fase l\u00fatea:", "Desej\u00e1vel:", "at\u00e9", "Inferior a", "ou mais", "1e999", "\xFF", "\xC3"};
  Mutador mr(referencias, pedacos);
  Mutador mv(valores, pedacos);
  const char* const unidades[] = {"", "mg/dL", "/mm\u00B3", "milh\u00f5es/mm\u00B3", "g/dL", "t\u00edtulo", "%"};
  const char* const chaves[] = {"", "sangue_hemoglobina", "sangue_creatinina", "sangue_glicose", "sangue_tfg"};
  const std::optional<Sex> sexos[] = {std::nullopt, Sex::female, Sex::male};
  const char* const marcas[] = {nullptr, "<", ">", "\u2264"};
  std::size_t avaliados = 0;
  const std::size_t n = rodadas() / 6;
  for (std::size_t k = 0; k < n; ++k) {
    const std::string r = mr.proximo();
    const std::string_view unidade = unidades[k % std::size(unidades)];
    const std::string_view chave = chaves[k % std::size(chaves)];
    const auto sexo = sexos[k % 3];
    const char* marca = marcas[k % std::size(marcas)];
    const double valor = static_cast<double>(k % 4000) / 7.0 - 3;
    const auto p = avaliar_resultado(
        {valor, unidade, marca ? std::optional<std::string_view>(marca) : std::nullopt, chave}, r, sexo);
    if (p) {
      ++avaliados;
      ASSERT_TRUE(*p == "below" || *p == "within" || *p == "above") << r;
    }
    (void)faixa_para_o_resultado(r, unidade, sexo, valor, chave);
    (void)ponto_da_referencia(r);
    (void)ler_titulo(r);
    if (const auto convertida = convert_reference_text(r, "mmol/L", 18.016, 0, "mg/dL")) {
      ASSERT_TRUE(referencia_entendida(*convertida) || !referencia_entendida(r)) << r << " → " << *convertida;
    }
    // The whole reading of one result, as the model could answer it.
    const std::string resposta = escrever_compacto(Json::objeto().com(
        "results", Json::lista().acrescentar(
                       Json::objeto().com("name", "Hemoglobina").com("value", mv.proximo()).com("unit", std::string(unidade)).com("reference", r))));
    const auto lida = ler_resposta_do_exame_de_sangue(resposta);
    if (!lida) continue;
    for (const auto& res : lida->results) ASSERT_TRUE(res.text || std::isfinite(res.value)) << resposta;
  }
  // Mutants must still reach a rating now and then, or the run proves little.
  EXPECT_GT(avaliados, n / 200);
}

}  // namespace
}  // namespace quorlane
