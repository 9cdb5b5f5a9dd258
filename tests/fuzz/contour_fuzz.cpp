// One "medidas.json" text through the reader, and the record built from it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/imports/body_contour.hpp"
#include "core/reports/evolution_series.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
  if (const auto sessao = quorlane::parse_contour_file(texto))
    (void)quorlane::montar_registro_de_contorno(*sessao, quorlane::DataHora{});
  return 0;
}
