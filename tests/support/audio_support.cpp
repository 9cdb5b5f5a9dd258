#include "tests/support/audio_support.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/speech/recording_file.hpp"
#include "platform/audio/wav_file.hpp"

extern char** environ;

namespace quorlane::teste {

int executar(const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Resultado<void> falar(const std::string& texto, const std::filesystem::path& wav, const std::string& voz) {
  if (executar({"espeak-ng", "-v", voz, "-w", wav.string(), texto}) != 0)
    return falha("espeak-ng não conseguiu falar \"" + texto + "\"");
  return {};
}

Resultado<std::vector<float>> fala_16k(const std::string& texto, const std::string& voz) {
  PastaTemporaria pasta;
  QL_VERIFICAR(falar(texto, pasta.caminho() / "fala.wav", voz));
  return ler_wav_16k_mono(pasta.caminho() / "fala.wav");
}

double nivel(const std::vector<float>& a) {
  if (a.empty()) return 0.0;
  double soma = 0.0;
  for (float v : a) soma += static_cast<double>(v) * v;
  return std::sqrt(soma / static_cast<double>(a.size()));
}

void gravar_wav_16k(const std::filesystem::path& wav, const std::vector<float>& amostras) {
  std::ofstream f(wav, std::ios::binary);
  const auto cabecalho = montar_cabecalho_wav(static_cast<std::uint32_t>(amostras.size() * 2));
  f.write(reinterpret_cast<const char*>(cabecalho.data()), static_cast<std::streamsize>(cabecalho.size()));
  for (float v : amostras) {
    const auto a = static_cast<std::uint16_t>(amostra_para_pcm16(v));
    const char b[2] = {static_cast<char>(a & 0xFF), static_cast<char>(a >> 8)};
    f.write(b, 2);
  }
}

}  // namespace quorlane::teste
