// make a tiny synthetic whisper model: gerar-modelo-whisper-minusculo ARQUIVO
#include <iostream>

#include "tools/modelos_de_teste/modelos_de_teste.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "uso: gerar-modelo-whisper-minusculo ARQUIVO\n";
    return 2;
  }
  auto r = quorlane::gravar_modelo_whisper_minusculo(argv[1]);
  if (!r) std::cerr << r.error() << "\n";
  return r ? 0 : 1;
}
