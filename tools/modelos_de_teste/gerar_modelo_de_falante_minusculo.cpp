// make a tiny synthetic speaker-embedding model: gerar-modelo-de-falante-minusculo ARQUIVO
#include <iostream>

#include "tools/modelos_de_teste/modelos_de_teste.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "uso: gerar-modelo-de-falante-minusculo ARQUIVO\n";
    return 2;
  }
  auto r = quorlane::gravar_modelo_de_falante_minusculo(argv[1]);
  if (!r) std::cerr << r.error() << "\n";
  return r ? 0 : 1;
}
