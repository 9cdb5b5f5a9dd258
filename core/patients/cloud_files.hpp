#pragma once
// Cloud placeholder files of a patient folder. A sync client that keeps a
// file only in the cloud leaves a placeholder named "." + name + ".icloud"
// in its place; reading the real file makes the client bring it down.
//
// Only the folder's own entries count, links followed. A placeholder and a
// visible file (name not beginning with ".") must be regular files; folders,
// other hidden files, FIFOs, devices and entries whose type cannot be read
// are ignored.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"

namespace quorlane {

// --- Placeholder names ---------------------------------------------------------------

// The name of the file a placeholder stands for (".foto 1.jpg.icloud" gives
// "foto 1.jpg"); none for any other name, ".icloud" and "..icloud" included.
std::optional<std::string_view> alvo_do_marcador(std::string_view nome);

// --- The folder's state ----------------------------------------------------------------

struct EstadoDaNuvem {
  std::uint64_t total = 0;         // visible files plus placeholders
  std::uint64_t pending = 0;       // placeholders
  std::vector<std::string> names;  // their targets as text, in byte order
};

// The scan of a patient folder; a folder that is missing or cannot be listed
// gives the empty state. Never fails.
EstadoDaNuvem listar_arquivos_na_nuvem(const std::filesystem::path& pasta);

// {"total", "pending", "names"}.
Json responder_estado_da_nuvem(const EstadoDaNuvem& estado);

// --- Hydration -----------------------------------------------------------------------------

// Reads one byte of every visible file of the folder and of the target of
// every placeholder, in listing order, so that the sync client downloads
// them. Each is opened read-only and without blocking, and read only when it
// is a regular file, so that a FIFO or a device never holds the caller.
// Every failure is passed over; nothing is written.
void hidratar_arquivos_da_pasta(const std::filesystem::path& pasta);

}  // namespace quorlane
