// Program entry of the desktop application.
#include <cstdio>

#include "app/versao.hpp"

int main() {
  std::printf("%s %s\n", quorlane::kNomeDoProduto, quorlane::kVersao);
  return 0;
}
