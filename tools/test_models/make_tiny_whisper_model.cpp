// make a synthetic whisper model:
//   make-tiny-whisper-model ARQUIVO           tiny (2.5 MB, 16-bit weights)
//   make-tiny-whisper-model --leve ARQUIVO    the light model's shape, q5_1 (190 MB)
#include <iostream>
#include <string>

#include "tools/test_models/test_models.hpp"

int main(int argc, char** argv) {
  const bool leve = argc == 3 && std::string(argv[1]) == "--leve";
  if (argc != 2 && !leve) {
    std::cerr << "uso: make-tiny-whisper-model [--leve] ARQUIVO\n";
    return 2;
  }
  auto r = quorlane::gravar_modelo_whisper_minusculo(
      argv[argc - 1],
      leve ? quorlane::opcoes_do_modelo_leve() : quorlane::OpcoesDoWhisperMinusculo{});
  if (!r) std::cerr << r.error() << "\n";
  return r ? 0 : 1;
}
