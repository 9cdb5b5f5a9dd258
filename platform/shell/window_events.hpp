#pragma once
// What the window tells its listener. Only the close request matters to the
// program; every other event (resize, move, focus, destruction, dropped
// files, theme or scale change) arrives as `outro`.

#include <cstdint>

namespace quorlane {

enum class EventoDaJanela : std::uint8_t {
  pedido_de_fechar,
  outro,
};

}  // namespace quorlane
