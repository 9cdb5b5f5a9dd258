/*
 * Runs external programs without a shell and builds the speech and audio helpers on top of that.
 * Speech goes from text to a WAV file in a temporary folder, then back into memory as samples. The
 * remaining helpers measure a signal's level and write samples out as 16-bit WAV.
 */
#include "tests/support/audio_support.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
  // The pointers borrow from argumentos, which must hold at least the program name; the cast only
  // satisfies the spawn signature.
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal has no exit status, so it gives -1 too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> saida_de(const std::vector<std::string>& argumentos) {
  int canos[2];
  if (::pipe(canos) != 0) return std::nullopt;
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  // The child writes its standard output into the pipe.
  posix_spawn_file_actions_adddup2(&acoes, canos[1], 1);
  posix_spawn_file_actions_addclose(&acoes, canos[0]);
  std::vector<char*> argv;
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int criado = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  ::close(canos[1]);
  std::string saida;
  if (criado == 0) {
    char b[4096];
    // Reads until end of file, which comes only because the parent has closed its own write end.
    // Reading comes before waiting, since a child that fills the pipe would otherwise block
    // forever.
    for (ssize_t n; (n = ::read(canos[0], b, sizeof b)) != 0;) {
      if (n > 0) saida.append(b, static_cast<std::size_t>(n));
      else if (errno != EINTR) break;
    }
  }
  ::close(canos[0]);
  // Without a child, pid holds nothing to wait for.
  if (criado != 0) return std::nullopt;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return saida;
}

Resultado<void> falar(const std::string& texto, const std::filesystem::path& wav, const std::string& voz) {
  if (executar({"espeak-ng", "-v", voz, "-w", wav.string(), texto}) != 0)
    return falha("espeak-ng não conseguiu falar \"" + texto + "\"");
  return {};
}

Resultado<std::vector<float>> fala_16k(const std::string& texto, const std::string& voz) {
  // Stays in scope until the return expression has read the file.
  PastaTemporaria pasta;
  QL_VERIFICAR(falar(texto, pasta.caminho() / "fala.wav", voz));
  return ler_wav_16k_mono(pasta.caminho() / "fala.wav");
}

double nivel(const std::vector<float>& a) {
  if (a.empty()) return 0.0;
  double soma = 0.0;
  // For 0.5 and -0.5 the sum is 0.5, the mean 0.25 and the result 0.5.
  for (float v : a) soma += static_cast<double>(v) * v;
  return std::sqrt(soma / static_cast<double>(a.size()));
}

void gravar_wav_16k(const std::filesystem::path& wav, const std::vector<float>& amostras) {
  std::ofstream f(wav, std::ios::binary);
  // Two bytes per sample: 16000 samples announce 32000 data bytes.
  const auto cabecalho = montar_cabecalho_wav(static_cast<std::uint32_t>(amostras.size() * 2));
  f.write(reinterpret_cast<const char*>(cabecalho.data()), static_cast<std::streamsize>(cabecalho.size()));
  for (float v : amostras) {
    // WAV stores the low byte first: -2 becomes 0xFFFE and is written as FE FF.
    const auto a = static_cast<std::uint16_t>(amostra_para_pcm16(v));
    const char b[2] = {static_cast<char>(a & 0xFF), static_cast<char>(a >> 8)};
    f.write(b, 2);
  }
}

}  // namespace quorlane::teste
