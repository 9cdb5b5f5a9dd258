/*
 * Checks the voice embedding wrapper: a missing model and an unopened object fail cleanly, and a
 * generated model yields 192-value vectors. Vectors are compared by angle, so only the ordering of
 * similarities matters, not a threshold.
 */
#include "app/speech/engine/speaker_embedding.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/audio_support.hpp"
#include "tools/test_models/test_models.hpp"

namespace quorlane {
namespace {

// Cosine similarity: the dot product over the product of the lengths, 1 for the same direction.
// Expects b to be at least as long as a; an all-zero vector gives 0/0, which is NaN.
double cosseno(const std::vector<float>& a, const std::vector<float>& b) {
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += a[i] * b[i];
    aa += a[i] * a[i];
    bb += b[i] * b[i];
  }
  return ab / std::sqrt(aa * bb);
}

TEST(SeparadorDeVozes, ModeloAusente) {
  auto s = abrir_separador_de_vozes("/nao/existe/campplus.onnx");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error(), "não consegui abrir o separador de vozes");
}

TEST(SeparadorDeVozes, NaoAbertoNaoDaVetor) {
  SeparadorDeVozes s;
  EXPECT_EQ(s.dimensao(), 0);
  EXPECT_FALSE(s.vetor_da_voz(std::vector<float>(16000, 0.1f)));
}

// The synthetic model tells voices apart a little: the same voice saying two
// sentences is closer than two voices.
TEST(SeparadorDeVozes, ModeloSinteticoDistingueVozes) {
  teste::PastaTemporaria p;
  ASSERT_TRUE(gravar_modelo_de_falante_minusculo(p.caminho() / "campplus.onnx"));
  auto s = abrir_separador_de_vozes(p.caminho() / "campplus.onnx");
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->dimensao(), 192);

  auto vetor = [&](const std::string& texto, const std::string& voz) {
    auto fala = teste::fala_16k(texto, voz);
    EXPECT_TRUE(fala) << fala.error();
    auto v = s->vetor_da_voz(*fala);
    EXPECT_TRUE(v) << v.error();
    // After a failure the zeros keep the size check valid, and the NaN cosine they cause makes
    // EXPECT_GT fail too.
    return v ? *v : std::vector<float>(192, 0.0f);
  };
  const auto a1 = vetor("A dor nas pernas piora com o calor.", "pt-br");
  const auto a2 = vetor("Tenho hematomas que aparecem sozinhos.", "pt-br");
  const auto b1 = vetor("A dor nas pernas piora com o calor.", "pt-br+f3");
  ASSERT_EQ(a1.size(), 192u);
  EXPECT_GT(cosseno(a1, a2), cosseno(a1, b1));

  // Ten samples are under a millisecond of audio, which must give an error rather than a vector.
  auto curto = s->vetor_da_voz(std::vector<float>(10, 0.1f));
  EXPECT_FALSE(curto);
}

}  // namespace
}  // namespace quorlane
