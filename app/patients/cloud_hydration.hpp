#pragma once
// The hydration worker of a patient folder: hidratar_arquivos_da_pasta on a
// short-lived thread of its own, never joined, touching nothing of the
// application. At most one runs per folder at a time: the page asks again
// every few seconds while a patient is open, and files that download slowly
// must not pile threads up.

#include <filesystem>
#include <functional>

#include "core/patients/cloud_files.hpp"

namespace quorlane {

using CorpoDaHidratacao = std::function<void(const std::filesystem::path&)>;

// Starts the worker for the folder unless one is already running for it (the
// same folder by any path); false when none was started, also when the
// folder is gone or the system gives no thread. Tests give a body of their own.
bool iniciar_hidratacao(const std::filesystem::path& pasta,
                        CorpoDaHidratacao corpo = hidratar_arquivos_da_pasta);

// Whether a worker for the folder is still running.
bool hidratacao_em_andamento(const std::filesystem::path& pasta);

}  // namespace quorlane
