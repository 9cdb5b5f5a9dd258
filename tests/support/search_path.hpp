#pragma once
// External programs under test control: PATH narrowed to one folder while a
// value lives, and small shell scripts standing in for real programs.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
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

}  // namespace quorlane::teste
