// zero-plugin-page FILE nota|relocacoes|simbolos
// Zeroes, in place, the page of a speech plug-in that holds its score
// function, its relocations or its dynamic symbols (tests/support/elf_pages.hpp),
// for the scripts that damage an installed copy.
#include <cstdio>
#include <string_view>

#include "tests/support/elf_pages.hpp"

int main(int argc, char** argv) {
  using quorlane::teste::PaginaDoPlugin;
  if (argc != 3) {
    std::fprintf(stderr, "uso: zero-plugin-page ARQUIVO nota|relocacoes|simbolos\n");
    return 2;
  }
  const std::string_view parte = argv[2];
  PaginaDoPlugin qual;
  if (parte == "nota")
    qual = PaginaDoPlugin::funcao_de_nota;
  else if (parte == "relocacoes")
    qual = PaginaDoPlugin::relocacoes;
  else if (parte == "simbolos")
    qual = PaginaDoPlugin::simbolos;
  else
    return 2;
  if (!quorlane::teste::zerar_pagina(argv[1], qual)) {
    std::fprintf(stderr, "não consegui zerar a página de %s em %s\n", argv[2], argv[1]);
    return 1;
  }
  return 0;
}
