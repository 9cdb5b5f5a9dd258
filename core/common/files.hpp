#pragma once
// Whole-file reading and the one safe way to write a document: the new text
// goes to "<file>.novo", is flushed to the disk and then renamed over the old
// file, so a reader (or a crash) meets either the old document or the new
// one, never half of one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.hpp"

namespace quorlane {

// The system's text for an errno value ("No such file or directory").
std::string texto_do_sistema(int erro);

struct LeituraDeArquivo {
  std::optional<std::string> conteudo;  // none when the file (or a folder above it) does not exist
};

// The whole file; a missing file is no error. The error is
// "não consegui ler {path}: {system text}".
[[nodiscard]] Resultado<LeituraDeArquivo> ler_arquivo_inteiro(const std::filesystem::path& caminho);

// "<file>.novo", beside the file.
std::filesystem::path caminho_temporario(const std::filesystem::path& arquivo);

// Writes `conteudo` to the temporary file, flushes it, renames it over
// `arquivo` and flushes the folder. Errors: "não consegui gravar {path}: {system
// text}", naming the temporary file when writing it failed and the document
// when the rename failed; the old document is untouched either way.
[[nodiscard]] Resultado<void> gravar_arquivo_atomico(const std::filesystem::path& arquivo,
                                       std::string_view conteudo);

// Creates the folder with every missing parent; an existing folder is fine.
// Error: "não consegui criar {path}: {system text}".
[[nodiscard]] Resultado<void> criar_pasta(const std::filesystem::path& pasta);

}  // namespace quorlane
