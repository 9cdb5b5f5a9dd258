#pragma once
// An opener that opens nothing: it records each folder it is given and can be
// made to fail. Tests look at what it recorded; the window's automation mode
// passes each folder on to its log.

#include <functional>
#include <mutex>
#include <vector>

#include "platform/opener/opener.hpp"

namespace quorlane {

class AbridorQueRegistra : public Abridor {
 public:
  // `ao_abrir`, when given, hears of every folder that is opened.
  explicit AbridorQueRegistra(std::function<void(const std::filesystem::path&)> ao_abrir = nullptr);

  Resultado<void> abrir_pasta(const std::filesystem::path& pasta) override;

  std::vector<std::filesystem::path> abertas() const;
  // Every later call fails (and records nothing) while set.
  void definir_falha(bool sim);

 private:
  mutable std::mutex m_;
  std::function<void(const std::filesystem::path&)> ao_abrir_;
  std::vector<std::filesystem::path> abertas_;
  bool falha_ = false;
};

}  // namespace quorlane
