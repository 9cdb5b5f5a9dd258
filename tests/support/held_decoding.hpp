#pragma once
// A decoder far behind the consultation, for the recording's tests: every
// decoding waits until the test lets them all go, so the worker sits in its
// first one while the captures go on. Handed to the worker through
// `AmbienteDaGravacao::antes_de_decodificar` as a shared object (the worker
// may decode after the test's own scope ended).

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quorlane::teste {

class DecodificacaoPresa {
 public:
  // The hook: counts the decoding and waits (two minutes at most, so that a
  // failed test never hangs).
  void entrar() {
    std::unique_lock t(m_);
    ++entradas_;
    cv_.notify_all();
    cv_.wait_for(t, std::chrono::minutes(2), [this] { return solta_; });
  }
  // Whether a decoding began within `limite`.
  bool esperar_entrada(std::chrono::seconds limite) {
    std::unique_lock t(m_);
    return cv_.wait_for(t, limite, [this] { return entradas_ > 0; });
  }
  void soltar() {
    {
      std::lock_guard t(m_);
      solta_ = true;
    }
    cv_.notify_all();
  }
  int entradas() {
    std::lock_guard t(m_);
    return entradas_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int entradas_ = 0;
  bool solta_ = false;
};

// Lets the decodings go when the test's scope ends, however it ends.
struct SoltarAoSair {
  std::shared_ptr<DecodificacaoPresa> presa;
  ~SoltarAoSair() { presa->soltar(); }
};

}  // namespace quorlane::teste
