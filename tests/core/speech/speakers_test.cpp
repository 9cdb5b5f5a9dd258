/*
 * Tests the online grouping of voice embeddings into at most four speakers, and the check that
 * tells whether an embedding can be used at all. A speaker is a running sum of unit vectors with a
 * member count, and assign_speaker changes the set in place and returns the chosen position.
 * Similarity is the cosine, and the duration decides whether a segment may alter the set or only
 * be given a label.
 */
#include "core/speech/speakers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quorlane {
namespace {

// A cosine of 0.5 or more means the same speaker. A duration of 1.0 counts as long and may refine
// a speaker or create one; 0.99 is short and only picks the nearest. The first speaker is the
// exception and is created even from a short segment. Once there are four, a long segment without
// a match is added to the nearest: 0.28 against the third speaker is below 0.5, yet its sum grows
// to 1.28.
TEST(AssignSpeaker, Regras) {
  // The new vector {1, 1, 0, 0} has length √2, so each component is r after normalising. Added to
  // {0, 1, 0, 0}, it gives {r, 1 + r, 0, 0} in the tie case.
  const float r = 1.0f / std::sqrt(2.0f);
  struct Caso {
    const char* porque;
    // The sums are written out by hand: {3, 0, 4} has length 5 and is stored as {0.6, 0, 0.8}.
    SpeakerSet antes;
    std::vector<float> embedding;
    float duracao;
    std::uint32_t posicao;
    SpeakerSet depois;
  };
  const Caso casos[] = {
      {"o primeiro cria o falante 0 mesmo curto", {}, {3, 0, 4}, 0.3f, 0, {{{0.6f, 0, 0.8f}, 1}}},
      {"um embedding todo zero é guardado como veio", {}, {0, 0, 0}, 2.0f, 0, {{{0, 0, 0}, 1}}},
      {"quem fala parecido e longo refina",
       {{{1, 0, 0, 0}, 1}},
       {2, 0, 0, 0},
       1.0f,
       0,
       {{{2, 0, 0, 0}, 2}}},
      {"parecido mas curto não muda nada",
       {{{1, 0, 0, 0}, 1}},
       {2, 0, 0, 0},
       0.99f,
       0,
       {{{1, 0, 0, 0}, 1}}},
      {"cosseno de exatamente 0,5 é o mesmo falante",
       {{{1, 0, 0, 0}, 1}},
       {1, 1, 1, 1},
       1.0f,
       0,
       {{{1.5f, 0.5f, 0.5f, 0.5f}, 2}}},
      {"diferente e longo cria outro",
       {{{1, 0, 0, 0}, 1}},
       {0, 1, 0, 0},
       1.0f,
       1,
       {{{1, 0, 0, 0}, 1}, {{0, 1, 0, 0}, 1}}},
      {"diferente e curto fica com o mais próximo",
       {{{1, 0, 0, 0}, 1}, {{0, 1, 0, 0}, 1}},
       {-1, 0.1f, 0, 0},
       0.5f,
       1,
       {{{1, 0, 0, 0}, 1}, {{0, 1, 0, 0}, 1}}},
      {"empate vai para o falante mais recente",
       {{{1, 0, 0, 0}, 1}, {{0, 1, 0, 0}, 1}},
       {1, 1, 0, 0},
       1.0f,
       1,
       {{{1, 0, 0, 0}, 1}, {{r, 1 + r, 0, 0}, 2}}},
      {"com quatro, o longo sem par refina o mais próximo",
       {{{1, 0, 0, 0, 0}, 3}, {{0, 1, 0, 0, 0}, 1}, {{0, 0, 1, 0, 0}, 1}, {{0, 0, 0, 1, 0}, 1}},
       {0, 0, 0.28f, 0, 0.96f},
       1.5f,
       2,
       {{{1, 0, 0, 0, 0}, 3},
        {{0, 1, 0, 0, 0}, 1},
        {{0, 0, 1.28f, 0, 0.96f}, 2},
        {{0, 0, 0, 1, 0}, 1}}},
      {"com quatro, o curto sem par não muda nada",
       {{{1, 0, 0, 0, 0}, 1}, {{0, 1, 0, 0, 0}, 1}, {{0, 0, 1, 0, 0}, 1}, {{0, 0, 0, 1, 0}, 1}},
       {0, 0, 0.28f, 0, 0.96f},
       0.5f,
       2,
       {{{1, 0, 0, 0, 0}, 1}, {{0, 1, 0, 0, 0}, 1}, {{0, 0, 1, 0, 0}, 1}, {{0, 0, 0, 1, 0}, 1}}},
      {"tamanho diferente não se parece com ninguém",
       {{{1, 0, 0}, 1}},
       {1, 0, 0, 0},
       1.0f,
       1,
       {{{1, 0, 0}, 1}, {{1, 0, 0, 0}, 1}}},
      {"falante todo zero nunca se parece",
       {{{0, 0, 0}, 1}},
       {0, 0, 1},
       1.0f,
       1,
       {{{0, 0, 0}, 1}, {{0, 0, 1}, 1}}},
      // Every similarity is -1: the last one wins and is refined over the
      // common length only.
      {"com quatro de outro tamanho, refina o último no comprimento comum",
       {{{1, 0}, 1}, {{0, 1}, 1}, {{1, 1}, 1}, {{2, 0}, 1}},
       {0, 0.6f, 0.8f},
       1.0f,
       3,
       {{{1, 0}, 1}, {{0, 1}, 1}, {{1, 1}, 1}, {{2, 0.6f}, 2}}},
  };
  for (const auto& c : casos) {
    // Works on a copy, since the call modifies the set and the table is constant.
    SpeakerSet falantes = c.antes;
    EXPECT_EQ(assign_speaker(falantes, c.embedding, c.duracao), c.posicao) << c.porque;
    // Stops the test before the loop would index past the shorter set.
    ASSERT_EQ(falantes.size(), c.depois.size()) << c.porque;
    for (std::size_t i = 0; i < falantes.size(); ++i) {
      EXPECT_EQ(falantes[i].membros, c.depois[i].membros) << c.porque << " falante " << i;
      // The length must stay that of the existing speaker: adding {0, 0.6, 0.8} to {2, 0} gives
      // {2, 0.6}, and the third component is lost.
      ASSERT_EQ(falantes[i].soma.size(), c.depois[i].soma.size()) << c.porque << " falante " << i;
      for (std::size_t k = 0; k < falantes[i].soma.size(); ++k)
        EXPECT_FLOAT_EQ(falantes[i].soma[k], c.depois[i].soma[k])
            << c.porque << " falante " << i << "[" << k << "]";
    }
  }
}

// An embedding needs the expected, nonzero dimension, only finite numbers and at least one
// component other than zero. assign_speaker stores an all-zero vector as it comes, so this
// separate check is what refuses it. A NaN added to a running sum would stay there for good.
TEST(AssignSpeaker, EmbeddingUtilizavel) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Caso {
    const char* porque;
    std::vector<float> embedding;
    std::size_t dimensao;
    bool utilizavel;
  };
  const Caso casos[] = {
      {"bom", {0.1f, -0.2f, 0}, 3, true}, {"tamanho errado", {0.1f, 0.2f}, 3, false},
      {"dimensão zero", {}, 0, false},    {"todo zero", {0, 0, 0}, 3, false},
      {"NaN", {0.1f, nan, 0}, 3, false},  {"infinito", {inf, 0, 0}, 3, false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(embedding_utilizavel(c.embedding, c.dimensao), c.utilizavel) << c.porque;
}

}  // namespace
}  // namespace quorlane
