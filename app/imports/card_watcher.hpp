#pragma once
// The memory-card watcher: one thread for the whole run, looking at the
// mounted removable media every 3 s.

#include "app/application.hpp"
#include "platform/volumes/volumes.hpp"

namespace quorlane {

// Never returns.
[[noreturn]] void vigiar_cartoes(Aplicativo& app, Volumes& volumes);

}  // namespace quorlane
