// make a tiny synthetic whisper model: make-tiny-whisper-model ARQUIVO
#include <iostream>

#include "tools/test_models/test_models.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "uso: make-tiny-whisper-model ARQUIVO\n";
    return 2;
  }
  auto r = quorlane::gravar_modelo_whisper_minusculo(argv[1]);
  if (!r) std::cerr << r.error() << "\n";
  return r ? 0 : 1;
}
