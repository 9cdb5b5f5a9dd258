#include "app/imports/card_watcher.hpp"

#include <chrono>
#include <thread>

namespace quorlane {

// For now the watcher only lists the media: recognising a scale card on them
// and telling the page ("cartoes-alterados") comes with the card import.
void vigiar_cartoes(Aplicativo& app, Volumes& volumes) {
  (void)app;
  for (;;) {
    try {
      (void)volumes.listar();
    } catch (...) {
      // A failed look is retried at the next turn.
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
  }
}

}  // namespace quorlane
