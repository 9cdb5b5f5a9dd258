/*
 * Keeps the recorded folders and the failure switch under one mutex, which each method takes for
 * its own access.
 */
#include "platform/opener/opener_recording.hpp"

namespace quorlane {

AbridorQueRegistra::AbridorQueRegistra(std::function<void(const std::filesystem::path&)> ao_abrir)
    : ao_abrir_(std::move(ao_abrir)) {}

Resultado<void> AbridorQueRegistra::abrir_pasta(const std::filesystem::path& pasta) {
  {
    std::lock_guard t(m_);
    if (falha_) return falha("falha simulada do abridor");
    abertas_.push_back(pasta);
  }
  // Runs after the lock is released, so the callback may itself call abertas() or definir_falha()
  // without deadlocking.
  if (ao_abrir_) ao_abrir_(pasta);
  return {};
}

std::vector<std::filesystem::path> AbridorQueRegistra::abertas() const {
  std::lock_guard t(m_);
  return abertas_;
}

void AbridorQueRegistra::definir_falha(bool sim) {
  std::lock_guard t(m_);
  falha_ = sim;
}

}  // namespace quorlane
