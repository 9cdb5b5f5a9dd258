#pragma once
// The page's file scope: the folders (with everything below them) and single
// files whose contents the page may show through the image scheme, photos and
// the report logo. Entries are only ever added during a run.
//
// A request is percent-decoded, then canonicalised with realpath, then
// compared with the canonical entries by whole path components, so that
// neither "..", an encoded "..%2F" nor a symbolic link reaches outside.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

class EscopoDeArquivos {
 public:
  // False when the text cannot become an entry (empty, relative, or holding a
  // NUL). A path that does not exist yet is kept: it counts once it exists.
  bool permitir_pasta(std::string_view caminho);
  bool permitir_arquivo(std::string_view caminho);

  // The canonical path of the regular file that the percent-encoded absolute
  // path names, when the scope allows it; none otherwise.
  std::optional<std::filesystem::path> resolver(std::string_view caminho_codificado) const;

 private:
  struct Entrada {
    std::string caminho;
    bool pasta = false;
  };
  bool acrescentar(std::string_view caminho, bool pasta);

  mutable std::mutex mutex_;
  std::vector<Entrada> entradas_;
};

// Percent-decoding of a URL path; none for a malformed escape or a NUL byte.
std::optional<std::string> decodificar_percentual(std::string_view texto);

// The content type that a file is served with, by its extension.
std::string_view tipo_pela_extensao(const std::filesystem::path& arquivo);

}  // namespace quorlane
