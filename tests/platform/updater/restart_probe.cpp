// Stands in for the installed program in the restart test: it installs the
// package named by its first argument over the tree it runs from, as the page
// asks after an update, then starts the program again as the window does,
// passing on its second argument.
#include <cstdio>
#include <string>

#include "core/common/files.hpp"
#include "platform/updater/updater.hpp"

int main(int argc, char** argv) {
  using namespace quorlane;
  if (argc != 3) return 2;
  auto pacote = ler_arquivo_inteiro(argv[1]);
  if (!pacote || !pacote->conteudo) {
    std::fprintf(stderr, "sem pacote: %s\n", argv[1]);
    return 1;
  }
  OpcoesDoAtualizador opcoes;
  opcoes.versao_atual = "2.1.3";
  if (auto r = instalar_atualizacao(opcoes, PacoteVerificado{"2.2.0", std::move(*pacote->conteudo)}); !r) {
    std::fprintf(stderr, "%s\n", r.error().c_str());
    return 1;
  }
  if (auto r = iniciar_o_programa_de_novo({"quorlane-tools", argv[2]}); !r) {
    std::fprintf(stderr, "%s\n", r.error().c_str());
    return 1;
  }
  return 0;
}
