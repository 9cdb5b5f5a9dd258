#pragma once
// The scale cards inserted now, and the watcher: one thread for the whole
// run that looks at the mounted removable media every 3 s and tells the page
// ("cartoes-alterados", the list of cards) when a card comes or goes.

#include <chrono>
#include <filesystem>
#include <set>
#include <vector>

#include "app/application.hpp"
#include "core/imports/scale_card.hpp"
#include "platform/volumes/volumes.hpp"

namespace quorlane {

inline constexpr std::string_view kEventoDeCartoes = "cartoes-alterados";
inline constexpr std::chrono::milliseconds kIntervaloDoVigia{3000};

// The mount points of the media, in their order.
std::vector<std::filesystem::path> raizes_das_midias(Volumes& volumes);

// The card on each medium, in the media's order.
std::vector<CardLocation> listar_cartoes_inseridos(Volumes& volumes);

// One look: lists the cards and, when their data folders differ from
// `anteriores`, emits the event (nothing when a folder's name cannot be
// sent). Returns the folders seen, which the next look compares with.
std::set<std::filesystem::path> vigiar_uma_vez(const Aplicativo& app, Volumes& volumes,
                                               const std::set<std::filesystem::path>& anteriores);

// Looks every `intervalo`, forever; the first look emits only when a card is
// already there.
[[noreturn]] void vigiar_cartoes(const Aplicativo& app, Volumes& volumes,
                                 std::chrono::milliseconds intervalo = kIntervaloDoVigia);

}  // namespace quorlane
