#pragma once
// Which HEIC converter this computer has: each converter program is started
// once, in a private temporary folder, to see whether it can be.

#include <chrono>
#include <optional>
#include <string>

namespace quorlane {

// A converter that starts but does not end is stopped after this long (it
// still counts as present).
inline constexpr std::chrono::seconds kEsperaPeloConversor{10};

// The first converter program, in the order of comando_de_conversao_heic,
// that this computer can start; none when none can be. All are tried.
std::optional<std::string> conversor_de_foto_disponivel();

}  // namespace quorlane
