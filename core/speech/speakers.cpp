#include "core/speech/speakers.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace quorlane {

namespace {

float somar_quadrados(std::span<const float> v) {
  float s = 0;
  for (const float x : v) s += x * x;
  return s;
}

// Cosine similarity in 32-bit arithmetic; -1 when the lengths differ or
// either vector is all zeros.
float semelhanca(std::span<const float> e, std::span<const float> soma) {
  if (e.size() != soma.size()) return -1.0f;
  const float qe = somar_quadrados(e);
  const float qs = somar_quadrados(soma);
  if (qe == 0.0f || qs == 0.0f) return -1.0f;
  float produto = 0;
  for (std::size_t k = 0; k < e.size(); ++k) produto += e[k] * soma[k];
  return produto / (std::sqrt(qs) * std::sqrt(qe));
}

// A key whose integer order is the total order of the floats (as IEEE 754
// totalOrder: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN).
std::int32_t ordem_total(float f) {
  const auto b = std::bit_cast<std::int32_t>(f);
  return b ^ ((b >> 31) & 0x7fffffff);
}

void refinar(Speaker& s, std::span<const float> e) {
  const std::size_t n = std::min(s.soma.size(), e.size());
  for (std::size_t k = 0; k < n; ++k) s.soma[k] += e[k];
  ++s.membros;
}

}  // namespace

std::uint32_t assign_speaker(SpeakerSet& falantes, std::span<const float> embedding,
                             float duracao) {
  std::vector<float> e(embedding.begin(), embedding.end());
  if (const float q = somar_quadrados(e); q != 0.0f) {
    const float norma = std::sqrt(q);
    for (float& x : e) x /= norma;
  }
  if (falantes.empty()) {
    falantes.push_back({std::move(e), 1});
    return 0;
  }

  std::size_t melhor = 0;
  float c_melhor = semelhanca(e, falantes[0].soma);
  for (std::size_t i = 1; i < falantes.size(); ++i) {
    const float c = semelhanca(e, falantes[i].soma);
    if (ordem_total(c) >= ordem_total(c_melhor)) {  // a tie goes to the later speaker
      melhor = i;
      c_melhor = c;
    }
  }

  const bool longo = duracao >= kDuracaoMinima;
  if (c_melhor >= kSemelhancaMinima || (longo && falantes.size() >= kMaximoDeFalantes)) {
    if (longo) refinar(falantes[melhor], e);
    return static_cast<std::uint32_t>(melhor);
  }
  if (!longo) return static_cast<std::uint32_t>(melhor);
  falantes.push_back({std::move(e), 1});
  return static_cast<std::uint32_t>(falantes.size() - 1);
}

bool embedding_utilizavel(std::span<const float> embedding, std::size_t dimensao) {
  if (dimensao == 0 || embedding.size() != dimensao) return false;
  if (!std::ranges::all_of(embedding, [](float x) { return std::isfinite(x); })) return false;
  return std::ranges::any_of(embedding, [](float x) { return x != 0.0f; });
}

}  // namespace quorlane
