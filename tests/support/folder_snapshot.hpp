#pragma once
// Test helper: every entry under a folder with its bytes (links as links,
// never entered, folders as "/"), leaving out the top-level names in
// `fora`; two pictures are equal when nothing under the folder changed.

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>

#include "tests/support/temp_folder.hpp"

namespace quorlane::teste {

inline std::map<std::string, std::string> retratar_arvore(const std::filesystem::path& raiz,
                                                          std::initializer_list<const char*> fora = {}) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> r;
  if (!fs::exists(raiz)) return r;
  for (auto it = fs::recursive_directory_iterator(raiz); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relativo = fs::relative(it->path(), raiz);
    if (it.depth() == 0 && std::find(fora.begin(), fora.end(), relativo.string()) != fora.end()) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink())
      r[relativo.string()] = "-> " + fs::read_symlink(it->path()).string();
    else
      r[relativo.string()] = it->is_regular_file() ? ler_arquivo(it->path()) : "/";
  }
  return r;
}

}  // namespace quorlane::teste
