#pragma once
// Test helper: a file or folder this process cannot open while the object
// lives. Permission bits do not stop root, and the tests may run as root:
// there every opening is refused through fanotify (EPERM); as anyone else
// the permission bits are taken away (EACCES) and given back after.
// `disponivel()` is false where neither can be done.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "tests/support/held_open.hpp"

namespace quorlane::teste {

class Ilegivel {
 public:
  explicit Ilegivel(std::filesystem::path alvo) : alvo_(std::move(alvo)) {
    if (::geteuid() == 0) {
      negada_.emplace(alvo_, [](int) {}, AberturaRetida::Resposta::negar);
      if (negada_->disponivel()) erro_ = EPERM;
      else negada_.reset();
      return;
    }
    struct stat st {};
    if (::stat(alvo_.c_str(), &st) == 0 && ::chmod(alvo_.c_str(), 0) == 0) {
      modo_ = st.st_mode & 07777;
      erro_ = EACCES;
    }
  }
  ~Ilegivel() {
    if (modo_) (void)::chmod(alvo_.c_str(), *modo_);
  }
  Ilegivel(const Ilegivel&) = delete;
  Ilegivel& operator=(const Ilegivel&) = delete;

  bool disponivel() const { return erro_ != 0; }
  // The system's error the program meets opening it.
  int erro() const { return erro_; }

 private:
  std::filesystem::path alvo_;
  std::optional<AberturaRetida> negada_;
  std::optional<mode_t> modo_;
  int erro_ = 0;
};

}  // namespace quorlane::teste
