#pragma once
// Running an external program (the HEIC converters): always an argument
// vector, never a shell string, found on PATH, with its standard streams on
// /dev/null, in a folder of the caller's choosing and with a time-out after
// which it is killed with everything it started.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/common/result.hpp"

namespace quorlane {

struct FimDoPrograma {
  std::optional<int> status;    // the exit status; none when a signal ended it
  bool tempo_esgotado = false;  // killed at the time-out
};

// Starts argumentos[0] with the rest as its arguments, in `pasta` (empty: the
// current folder), and waits up to `limite`. The error, when it cannot be
// started: "não consegui iniciar {program}: {system text}".
[[nodiscard]] Resultado<FimDoPrograma> executar_programa(const std::vector<std::string>& argumentos,
                                                         std::chrono::milliseconds limite,
                                                         const std::filesystem::path& pasta = {});

// A new private folder (mode 0700) in the system's temporary folder, removed
// with what it holds when the value goes away.
class PastaPrivada {
 public:
  [[nodiscard]] static Resultado<PastaPrivada> criar();
  PastaPrivada(PastaPrivada&& o) noexcept;
  PastaPrivada& operator=(PastaPrivada&&) = delete;
  PastaPrivada(const PastaPrivada&) = delete;
  PastaPrivada& operator=(const PastaPrivada&) = delete;
  ~PastaPrivada();

  const std::filesystem::path& caminho() const { return caminho_; }

 private:
  explicit PastaPrivada(std::filesystem::path p) : caminho_(std::move(p)) {}
  std::filesystem::path caminho_;
};

}  // namespace quorlane
