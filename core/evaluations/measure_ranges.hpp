#pragma once
// Plausibility ranges of the measurement fields: the page checks typed values
// against them, and the report reader drops values outside them.

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

namespace quorlane {

struct FaixaDeMedida {
  std::string_view key;
  std::string_view unit;
  double min;
  double max;
};

inline constexpr std::array<FaixaDeMedida, 12> kFaixasDasMedidas{{
    {"weightKg", "kg", 2, 400},
    {"heightCm", "cm", 40, 230},
    {"ageYears", "anos", 1, 120},
    {"bmi", "kg/m²", 8, 90},
    {"circumferenceCm", "cm", 10, 250},
    {"limbLengthCm", "cm", 20, 150},
    {"hemoglobinGdl", "g/dL", 3, 25},
    {"ironStoresMg", "mg", 0, 2000},
    {"thicknessMm", "mm", 0.5, 80},
    {"tissueMassG", "g", 100, 150000},
    {"skinfoldMm", "mm", 1, 100},
    {"percent", "%", 0, 100},
}};

inline constexpr const std::array<FaixaDeMedida, 12>& measure_ranges() { return kFaixasDasMedidas; }

// The row with exactly this key; none for any other key (the caller then
// accepts the value).
inline constexpr std::optional<FaixaDeMedida> measure_range(std::string_view key) {
  for (const auto& f : kFaixasDasMedidas)
    if (f.key == key) return f;
  return std::nullopt;
}

// Whether a value is plausible for the row `key`: finite and within its
// bounds, both inclusive (any finite value when there is no such row).
inline bool dentro_da_faixa_de_medida(std::string_view key, double valor) {
  const auto faixa = measure_range(key);
  return std::isfinite(valor) && (!faixa || (valor >= faixa->min && valor <= faixa->max));
}

}  // namespace quorlane
