/*
 * Decides whether a file the page asks for may be served, and with which content type. The
 * permitir methods store entries as given; resolver decodes the request, canonicalises it,
 * requires a regular file and looks for an entry that covers it. The entry list is the only shared
 * state and is guarded by the mutex.
 */
#include "platform/shell/file_scope.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace quorlane {

namespace {

// realpath allocates the result with malloc, hence the free deleter; it fails for a path that does
// not exist, which gives none.
std::optional<std::string> caminho_real(const std::string& caminho) {
  std::unique_ptr<char, decltype(&std::free)> r(::realpath(caminho.c_str(), nullptr), &std::free);
  if (!r) return std::nullopt;
  return std::string(r.get());
}

// Expects canonical paths, without a trailing slash. The character after the prefix must be '/',
// so "/a/fotos2/x" is not inside "/a/fotos". The root is handled apart because its own slash
// already ends the prefix.
bool dentro_de(const std::string& caminho, const std::string& pasta) {
  if (pasta == "/") return true;
  return caminho.size() > pasta.size() && caminho.compare(0, pasta.size(), pasta) == 0 &&
         caminho[pasta.size()] == '/';
}

int valor_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> decodificar_percentual(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    if (c == '%') {
      if (i + 2 >= texto.size()) return std::nullopt;
      const int alto = valor_hex(texto[i + 1]);
      const int baixo = valor_hex(texto[i + 2]);
      if (alto < 0 || baixo < 0) return std::nullopt;
      // "%2F" gives 2 * 16 + 15 = 47, a slash. Decoding happens once: "%252F" becomes the text
      // "%2F".
      c = static_cast<char>(alto * 16 + baixo);
      i += 2;
    }
    // Tested after decoding, so it catches "%00" as well as a raw NUL, at which realpath would cut
    // the path short.
    if (c == '\0') return std::nullopt;
    saida.push_back(c);
  }
  return saida;
}

bool EscopoDeArquivos::acrescentar(std::string_view caminho, bool pasta) {
  if (caminho.empty() || caminho.front() != '/' || caminho.find('\0') != std::string_view::npos)
    return false;
  std::lock_guard trava(mutex_);
  entradas_.push_back(Entrada{std::string(caminho), pasta});
  return true;
}

bool EscopoDeArquivos::permitir_pasta(std::string_view caminho) {
  return acrescentar(caminho, true);
}

bool EscopoDeArquivos::permitir_arquivo(std::string_view caminho) {
  return acrescentar(caminho, false);
}

std::optional<std::filesystem::path> EscopoDeArquivos::resolver(
    std::string_view caminho_codificado) const {
  const auto decodificado = decodificar_percentual(caminho_codificado);
  if (!decodificado || decodificado->empty() || decodificado->front() != '/') return std::nullopt;
  const auto real = caminho_real(*decodificado);
  if (!real) return std::nullopt;
  struct stat st {};
  if (::stat(real->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;

  // Works on a copy so that the lock is not held during the file system calls below, which may be
  // slow.
  std::vector<Entrada> entradas;
  {
    std::lock_guard trava(mutex_);
    entradas = entradas_;
  }
  // The entries are canonicalised at each request: a folder chosen before it
  // existed, or a logo replaced by a link, is judged by what it is now.
  const bool permitido = std::any_of(entradas.begin(), entradas.end(), [&](const Entrada& e) {
    const auto raiz = caminho_real(e.caminho);
    // An entry that does not resolve now simply fails to match; the others are still tried.
    if (!raiz) return false;
    return e.pasta ? (*real == *raiz || dentro_de(*real, *raiz)) : *real == *raiz;
  });
  if (!permitido) return std::nullopt;
  return std::filesystem::path(*real);
}

// Goes by the last extension alone, in any letter case, without opening the file: "FOTO.JPG" gives
// image/jpeg, and an unlisted or missing extension gives the generic binary type.
std::string_view tipo_pela_extensao(const std::filesystem::path& arquivo) {
  std::string ext = arquivo.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".png") return "image/png";
  if (ext == ".gif") return "image/gif";
  if (ext == ".webp") return "image/webp";
  if (ext == ".bmp") return "image/bmp";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".tif" || ext == ".tiff") return "image/tiff";
  return "application/octet-stream";
}

}  // namespace quorlane
