#pragma once
// Test helper: every opening of one file held until the test has done what
// it wants at that moment (fanotify's permission events: the process that
// opens the file waits for our answer). It makes a race deterministic: the
// folder swapped exactly while a command opens the file, never before nor
// after. Needs the system's permission (root); elsewhere `disponivel()` is
// false and nothing is held.

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>

namespace quorlane::teste {

class AberturaRetida {
 public:
  // What the opening gets once `acao` is done.
  enum class Resposta : std::uint8_t { seguir, negar };

  // `acao` runs on a thread of its own with the opening's number (from 1),
  // while the opening waits; then the opening goes on, or, with
  // Resposta::negar, fails with EPERM ("operação não permitida"), root's
  // included. A folder's openings (listing it, opening it to reach what is
  // inside) are held the same way.
  AberturaRetida(const std::filesystem::path& arquivo, std::function<void(int)> acao,
                 Resposta resposta = Resposta::seguir)
      : acao_(std::move(acao)), resposta_(resposta == Resposta::seguir ? FAN_ALLOW : FAN_DENY) {
    fd_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
    if (fd_ < 0) return;
    if (::fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD, arquivo.c_str()) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    parar_ = ::eventfd(0, EFD_CLOEXEC);
    fio_ = std::thread([this] { atender(); });
  }
  ~AberturaRetida() {
    if (fd_ < 0) return;
    const std::uint64_t um = 1;
    (void)!::write(parar_, &um, sizeof um);
    fio_.join();
    ::close(parar_);
    ::close(fd_);  // whatever still waits goes on
  }
  AberturaRetida(const AberturaRetida&) = delete;
  AberturaRetida& operator=(const AberturaRetida&) = delete;

  bool disponivel() const { return fd_ >= 0; }
  int aberturas() const { return aberturas_.load(); }

 private:
  void atender() {
    while (true) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {parar_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents & POLLIN) return;
      alignas(fanotify_event_metadata) char bloco[4096];
      const ssize_t n = ::read(fd_, bloco, sizeof bloco);
      if (n <= 0) continue;
      auto* e = reinterpret_cast<fanotify_event_metadata*>(bloco);
      for (ssize_t resto = n; FAN_EVENT_OK(e, resto); e = FAN_EVENT_NEXT(e, resto)) {
        if (e->mask & FAN_OPEN_PERM) {
          acao_(++aberturas_);
          fanotify_response r{e->fd, resposta_};
          (void)!::write(fd_, &r, sizeof r);
        }
        if (e->fd >= 0) ::close(e->fd);
      }
    }
  }

  std::function<void(int)> acao_;
  std::uint32_t resposta_;
  int fd_ = -1, parar_ = -1;
  std::atomic<int> aberturas_{0};
  std::thread fio_;
};

}  // namespace quorlane::teste
