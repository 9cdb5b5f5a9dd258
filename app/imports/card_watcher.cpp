#include "app/imports/card_watcher.hpp"

#include <thread>

namespace quorlane {

std::vector<std::filesystem::path> raizes_das_midias(Volumes& volumes) {
  std::vector<std::filesystem::path> raizes;
  for (auto& v : volumes.listar()) raizes.push_back(std::move(v.raiz));
  return raizes;
}

std::vector<CardLocation> listar_cartoes_inseridos(Volumes& volumes) {
  return listar_cartoes(raizes_das_midias(volumes));
}

std::set<std::filesystem::path> vigiar_uma_vez(const Aplicativo& app, Volumes& volumes,
                                               const std::set<std::filesystem::path>& anteriores) {
  const std::vector<CardLocation> cartoes = listar_cartoes_inseridos(volumes);
  std::set<std::filesystem::path> pastas;
  for (const auto& c : cartoes) pastas.insert(c.dataDir);
  if (pastas == anteriores) return pastas;
  if (auto lista = serializar_cartoes(cartoes)) {
    try {
      app.emitir(kEventoDeCartoes, *lista);
    } catch (...) {
      // A page that missed this change hears of the next one.
    }
  }
  return pastas;
}

void vigiar_cartoes(const Aplicativo& app, Volumes& volumes, std::chrono::milliseconds intervalo) {
  std::set<std::filesystem::path> anteriores;
  for (;;) {
    try {
      anteriores = vigiar_uma_vez(app, volumes, anteriores);
    } catch (...) {
      // A failed look (the media list, memory) is retried at the next turn.
    }
    std::this_thread::sleep_for(intervalo);
  }
}

}  // namespace quorlane
