/*
 * Process-wide atomic switches decide whether three interposed move calls fail with a fixed errno
 * or go on to the kernel. The guard's constructor sets the switches and its destructor clears them
 * all, so guards must not overlap: the first to end would stop the other's refusals.
 */
#include "tests/support/refused_rename.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> g_flags{false}, g_link{false}, g_renomear{false};
std::atomic<int> g_recusadas{0};

}  // namespace

// The program's calls to these resolve to the test program's own
// definitions; each goes to the system unless the seam refuses it.
extern "C" int renameat2(int de_pasta, const char* de, int para_pasta, const char* para, unsigned int flags) {
  if (flags != 0 && g_flags.load()) {
    ++g_recusadas;
    errno = EINVAL;
    return -1;
  }
  // A raw syscall, because calling renameat2 by name here would re-enter this definition.
  return static_cast<int>(::syscall(SYS_renameat2, de_pasta, de, para_pasta, para, flags));
}

extern "C" int linkat(int de_pasta, const char* de, int para_pasta, const char* para, int flags) {
  if (g_link.load()) {
    errno = EPERM;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_linkat, de_pasta, de, para_pasta, para, flags));
}

extern "C" int renameat(int de_pasta, const char* de, int para_pasta, const char* para) {
  if (g_renomear.load()) {
    errno = EIO;
    return -1;
  }
  // Flags 0 makes renameat2 act as plain renameat, replacing an existing target.
  return static_cast<int>(::syscall(SYS_renameat2, de_pasta, de, para_pasta, para, 0));
}

namespace quorlane::teste {

RenomeacaoRecusada::RenomeacaoRecusada(Recusas recusas) {
  // Zeroed before g_flags is raised, so the count starts with this guard.
  g_recusadas = 0;
  g_link = recusas.link;
  g_renomear = recusas.renomear;
  g_flags = true;
}

RenomeacaoRecusada::~RenomeacaoRecusada() {
  g_flags = false;
  g_link = false;
  g_renomear = false;
}

int RenomeacaoRecusada::recusadas() const { return g_recusadas.load(); }

}  // namespace quorlane::teste
