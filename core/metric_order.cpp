#include "core/metric_order.hpp"

#include <array>

namespace quorlane {

namespace {

constexpr std::array<std::string_view, 20> kChavesFixas{
    "peso",          "imc",           "gordura",           "gordura_kg",
    "musculo",       "volume_pernas", "volume_perna_dir",  "volume_perna_esq",
    "volume_diferenca", "gordura_pernas", "razao_pernas_tronco", "cintura_quadril",
    "us_pretibial_media", "us_pretibial_dir", "us_pretibial_esq", "evorix_total",
    "sintoma_dor",   "sintoma_peso",  "sintoma_hematomas", "sintoma_inchaco"};

std::uint32_t posicao(std::string_view key) {
  for (std::size_t i = 0; i < kChavesFixas.size(); ++i)
    if (kChavesFixas[i] == key) return static_cast<std::uint32_t>(i);
  if (key.starts_with("sintoma_")) return 20;
  if (key.starts_with("sangue_")) return 22;
  return 21;
}

}  // namespace

std::pair<std::uint32_t, std::string> metric_order(std::string_view key) {
  return {posicao(key), std::string(key)};
}

bool vem_antes(std::string_view a, std::string_view b) {
  const auto pa = posicao(a), pb = posicao(b);
  if (pa != pb) return pa < pb;
  return a < b;  // string_view compares bytes as unsigned char
}

}  // namespace quorlane
