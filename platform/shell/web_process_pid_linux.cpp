// WebKit learns the process id of each helper process it starts (the page's,
// the network's) from the first message the helper sends on a socket of its
// own, and ends this whole program when the helper dies before sending it
// ("readPIDFromPeer: Unexpected short read from PID socket"): a page process
// killed or crashing within its first milliseconds took the window and the
// program with it. It must cost the page, not the program.
//
// This recvmsg stands in for the C library's. It forwards every call, and
// changes one outcome only: WebKit's read of that first message (one byte,
// room for exactly one set of credentials, on a socket that asked for
// credentials) that ends with the helper gone and nothing said. It then
// answers as a helper whose process id can never exist (above the kernel's
// largest): WebKit goes on, finds the helper's channel closed and reports
// the page's process ended, as for any crash, and the window loads the page
// again. Signals or kill() aimed at that id reach nobody.
#include "platform/shell/web_process_pid.hpp"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

using RecvmsgDaLibc = ssize_t (*)(int, msghdr*, int);

ssize_t recvmsg_da_libc(int fd, msghdr* mensagem, int opcoes) {
  static const auto real = reinterpret_cast<RecvmsgDaLibc>(dlsym(RTLD_NEXT, "recvmsg"));
  if (real) return real(fd, mensagem, opcoes);
  return syscall(SYS_recvmsg, fd, mensagem, opcoes);
}

// Larger than any process id Linux hands out (at most 2^22).
constexpr pid_t kProcessoQueNaoExiste = INT_MAX;

bool pede_credenciais(int fd) {
  int ligado = 0;
  socklen_t tamanho = sizeof ligado;
  return getsockopt(fd, SOL_SOCKET, SO_PASSCRED, &ligado, &tamanho) == 0 && ligado != 0;
}

// The read of a helper's first message: one byte, room for one set of
// credentials and nothing more.
bool leitura_do_primeiro_recado(const msghdr& m, size_t espaco) {
  return m.msg_iovlen == 1 && m.msg_iov != nullptr && m.msg_iov[0].iov_len == 1 &&
         m.msg_control != nullptr && espaco == CMSG_SPACE(sizeof(ucred));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t recvmsg(int fd, msghdr* mensagem,
                                                                   int opcoes) {
  const size_t espaco = mensagem ? mensagem->msg_controllen : 0;
  const ssize_t lidos = recvmsg_da_libc(fd, mensagem, opcoes);
  const bool sem_nada = lidos == 0 || (lidos < 0 && errno == ECONNRESET);
  if (!sem_nada || mensagem == nullptr || !leitura_do_primeiro_recado(*mensagem, espaco)) return lidos;
  if (lidos == 0 && mensagem->msg_controllen != 0) return lidos;
  const int erro = errno;
  if (!quorlane::chamada_do_webkit(__builtin_return_address(0)) || !pede_credenciais(fd)) {
    errno = erro;
    return lidos;
  }
  const ucred credenciais{kProcessoQueNaoExiste, getuid(), getgid()};
  mensagem->msg_controllen = CMSG_SPACE(sizeof credenciais);
  cmsghdr* cabecalho = CMSG_FIRSTHDR(mensagem);
  cabecalho->cmsg_level = SOL_SOCKET;
  cabecalho->cmsg_type = SCM_CREDENTIALS;
  cabecalho->cmsg_len = CMSG_LEN(sizeof credenciais);
  std::memcpy(CMSG_DATA(cabecalho), &credenciais, sizeof credenciais);
  mensagem->msg_flags = 0;
  return 0;
}

namespace quorlane {

bool chamada_do_webkit(const void* retorno) {
  Dl_info info{};
  return dladdr(retorno, &info) != 0 && info.dli_fname != nullptr &&
         std::strstr(info.dli_fname, "libwebkit2gtk-") != nullptr;
}

// Called by the shell when it builds the window, so that the linker keeps
// the stand-in above in every program that opens one.
void guardar_a_partida_das_paginas() {}

}  // namespace quorlane
