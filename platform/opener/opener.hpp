#pragma once
// The opener: shows a folder in the system's file manager, naming no
// program. Implementations: the desktop's (opener_linux.cpp) and one that
// only records what it was asked to open (opener_recording.hpp), for tests
// and for the window's automation mode.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"

namespace quorlane {

class Abridor {
 public:
  virtual ~Abridor() = default;

  // Hands the folder (an absolute path) to the file manager. The error is the
  // system's text, for the log; the commands show texts of their own.
  [[nodiscard]] virtual Resultado<void> abrir_pasta(const std::filesystem::path& pasta) = 0;
};

struct OpcoesDoAbridor {
  // Asks the file manager over the session bus (org.freedesktop.FileManager1)
  // first; without it, or when it refuses, runs the program below.
  bool usar_barramento = true;
  // Run with an argument vector (itself, then the folder), never through a
  // shell, in a private temporary folder, with nothing on its standard streams.
  std::string programa = "xdg-open";
  // A program still running after this long is taken to be showing the folder
  // (some file managers stay in the foreground); it is left to run. The
  // command waits on the window's thread, so this stays short.
  std::chrono::milliseconds espera{3000};
};

// The desktop's file manager.
std::shared_ptr<Abridor> criar_abridor_do_sistema(OpcoesDoAbridor opcoes = {});

// Asks the file manager over the session bus to show folders ("ShowFolders")
// or files selected in their folders ("ShowItems"), waiting at most 5 s. The
// error is the bus's text.
[[nodiscard]] Resultado<void> pedir_ao_gerenciador_de_arquivos(
    std::string_view metodo, const std::vector<std::filesystem::path>& caminhos);

}  // namespace quorlane
