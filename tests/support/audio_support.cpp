#include "tests/support/audio_support.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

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
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<std::uint32_t>(amostras.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(16000);
  u32(32000);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (float v : amostras) {
    const float c = std::fmax(-1.0f, std::fmin(1.0f, v));
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(c * 32767.0f)));
  }
}

}  // namespace quorlane::teste
