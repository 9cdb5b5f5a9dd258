#pragma once
// The operating system's credential store, as the program uses it: one entry
// holding the hosted language-model service's API key. Implementations:
// libsecret (the desktop's Secret Service) and an in-memory one for tests.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorlane {

// Why the store failed. `inalcancavel` says the store itself could not be
// reached (no session bus, no Secret Service): nothing was read or changed.
struct FalhaDoCofre {
  bool inalcancavel = false;
  std::string texto;  // the system's text; never holds the key
};

template <class T>
using ResultadoDoCofre = std::expected<T, FalhaDoCofre>;

class CofreDeCredenciais {
 public:
  virtual ~CofreDeCredenciais() = default;

  // The stored key, or none when the store holds no entry.
  virtual ResultadoDoCofre<std::optional<std::string>> ler() = 0;
  // Stores the key, replacing any stored one.
  virtual ResultadoDoCofre<void> gravar(std::string_view chave) = 0;
  // Removes the entry; removing an entry that is not there is success.
  virtual ResultadoDoCofre<void> remover() = 0;
};

// The desktop's Secret Service through libsecret. Every call reaches for the
// service anew, so a store that comes up later is used from then on.
std::shared_ptr<CofreDeCredenciais> criar_cofre_do_sistema();

}  // namespace quorlane
