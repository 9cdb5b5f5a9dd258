// One slot file of the scale's card through the reader, the identity checks
// and the reply.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/imports/scale_card.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string_view bytes(reinterpret_cast<const char*>(dados), tamanho);
  quorlane::CardReading leitura;
  quorlane::ler_arquivo_do_cartao(bytes, 1, leitura);
  leitura.checks = quorlane::conferir_identidades(leitura.measurements);
  (void)quorlane::para_json(leitura);
  return 0;
}
