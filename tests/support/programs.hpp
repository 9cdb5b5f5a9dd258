#pragma once
// External programs under test control: PATH narrowed to one folder while a
// value lives, small shell scripts standing in for real programs, and whether
// a process still runs.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/temp_folder.hpp"

namespace quorlane::teste {

// PATH holds only `pasta` while the value lives.
class CaminhoDeBusca {
 public:
  explicit CaminhoDeBusca(const std::filesystem::path& pasta) {
    if (const char* p = std::getenv("PATH")) antes_ = p;
    ::setenv("PATH", pasta.c_str(), 1);
  }
  ~CaminhoDeBusca() {
    if (antes_)
      ::setenv("PATH", antes_->c_str(), 1);
    else
      ::unsetenv("PATH");
  }
  CaminhoDeBusca(const CaminhoDeBusca&) = delete;
  CaminhoDeBusca& operator=(const CaminhoDeBusca&) = delete;

 private:
  std::optional<std::string> antes_;
};

// An executable /bin/sh script with this body (use absolute paths inside:
// PATH may be narrowed).
inline void escrever_programa(const std::filesystem::path& arquivo, const std::string& corpo) {
  escrever_arquivo(arquivo, "#!/bin/sh\n" + corpo + "\n");
  ::chmod(arquivo.c_str(), 0755);
}

// Whether a process still runs (a zombie waiting for its reaper does not).
inline bool processo_rodando(const std::string& pid) {
  std::ifstream estado("/proc/" + pid + "/stat");
  std::string linha;
  if (!std::getline(estado, linha)) return false;
  const auto fecha = linha.rfind(')');
  return fecha != std::string::npos && linha.size() > fecha + 2 && linha[fecha + 2] != 'Z';
}

}  // namespace quorlane::teste
