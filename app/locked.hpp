#pragma once
// A value behind an exclusive lock with a poison mark: when an exception
// leaves a holder's scope, the lock stays usable but is marked, and the users
// answer a marked lock with their fixed text ("conversa travada" and so on).

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace quorlane {

template <class T>
class Travado {
 public:
  class Guarda {
   public:
    T& operator*() const { return *valor_; }
    T* operator->() const { return valor_; }
    ~Guarda() {
      if (dono_ && std::uncaught_exceptions() > excecoes_na_entrada_)
        dono_->envenenado_.store(true);
    }
    Guarda(Guarda&& o) noexcept
        : dono_(std::exchange(o.dono_, nullptr)),
          valor_(o.valor_),
          trava_(std::move(o.trava_)),
          excecoes_na_entrada_(o.excecoes_na_entrada_) {}
    Guarda(const Guarda&) = delete;
    Guarda& operator=(const Guarda&) = delete;
    Guarda& operator=(Guarda&&) = delete;

   private:
    friend class Travado;
    explicit Guarda(Travado& t)
        : dono_(&t), valor_(&t.valor_), trava_(t.mutex_),
          excecoes_na_entrada_(std::uncaught_exceptions()) {}
    Travado* dono_;
    T* valor_;
    std::unique_lock<std::mutex> trava_;
    int excecoes_na_entrada_;
  };

  Travado() = default;
  explicit Travado(T valor) : valor_(std::move(valor)) {}
  Travado(const Travado&) = delete;
  Travado& operator=(const Travado&) = delete;

  // The lock when it is not marked; none (after waiting for it) when it is.
  std::optional<Guarda> travar() {
    Guarda g(*this);
    if (envenenado_.load()) return std::nullopt;
    return std::optional<Guarda>(std::move(g));
  }

  // The lock whether marked or not, for those who may go on regardless.
  Guarda travar_mesmo_envenenado() { return Guarda(*this); }

  bool envenenado() const { return envenenado_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<bool> envenenado_{false};
  T valor_{};
};

}  // namespace quorlane
