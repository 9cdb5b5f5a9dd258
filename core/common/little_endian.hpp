/*
 * Converts 16- and 32-bit unsigned integers by shifts, independent of host byte order and pointer
 * alignment; nothing checks bounds, so p must have 2 or 4 accessible bytes.
 */
#pragma once
// Little-endian integers in byte buffers (RIFF/WAVE headers).

#include <cstddef>
#include <cstdint>

namespace quorlane {

inline std::uint16_t ler_u16_le(const std::byte* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8);
}

inline std::uint32_t ler_u32_le(const std::byte* p) {
  // Widening to unsigned first keeps a top byte of 0x80 or more from shifting into a sign bit.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void escrever_u16_le(std::byte* p, std::uint16_t v) {
  p[0] = static_cast<std::byte>(v & 0xFF);
  p[1] = static_cast<std::byte>(v >> 8);
}

inline void escrever_u32_le(std::byte* p, std::uint32_t v) {
  // 0x12345678 is stored as 78 56 34 12.
  for (int k = 0; k < 4; ++k) p[k] = static_cast<std::byte>((v >> (8 * k)) & 0xFF);
}

}  // namespace quorlane
