#include "core/common/base64.hpp"

#include <cstdint>

namespace quorlane {

std::string codificar_base64(std::string_view bytes) {
  static constexpr char kAlfabeto[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string saida;
  saida.reserve((bytes.size() + 2) / 3 * 4);
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    saida += kAlfabeto[v >> 18 & 63];
    saida += kAlfabeto[v >> 12 & 63];
    saida += kAlfabeto[v >> 6 & 63];
    saida += kAlfabeto[v & 63];
  }
  const std::size_t resto = bytes.size() - i;
  if (resto > 0) {
    const std::uint32_t v = byte(i) << 16 | (resto == 2 ? byte(i + 1) << 8 : 0);
    saida += kAlfabeto[v >> 18 & 63];
    saida += kAlfabeto[v >> 12 & 63];
    saida += resto == 2 ? kAlfabeto[v >> 6 & 63] : '=';
    saida += '=';
  }
  return saida;
}

}  // namespace quorlane
