#pragma once
// Whole-file reading and durable writing for the documents of the patient
// folder. The error is the system's code, so each caller words its own
// Portuguese message around it (code.message() gives the system's text).

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quorlane {

// The file's bytes; a missing file is std::errc::no_such_file_or_directory.
std::expected<std::string, std::error_code> ler_arquivo_inteiro(const std::filesystem::path& caminho);

// Creates or truncates the file, writes every byte and flushes it to the disk
// (fsync) before closing.
std::expected<void, std::error_code> gravar_e_sincronizar(const std::filesystem::path& caminho,
                                                          std::string_view bytes);

// Flushes a folder's entries (after a rename into it), so that the rename
// survives a power cut. Best effort.
void sincronizar_pasta(const std::filesystem::path& pasta);

}  // namespace quorlane
