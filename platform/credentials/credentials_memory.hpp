#pragma once
// A credential store held in memory, for tests: it can be made unreachable or
// made to fail, and its content can be looked at.

#include <mutex>

#include "platform/credentials/credentials.hpp"

namespace quorlane {

class CofreEmMemoria : public CofreDeCredenciais {
 public:
  ResultadoDoCofre<std::optional<std::string>> ler() override;
  ResultadoDoCofre<void> gravar(std::string_view chave) override;
  ResultadoDoCofre<void> remover() override;

  // The content, without going through the failure switches.
  std::optional<std::string> conteudo() const;
  void definir_conteudo(std::optional<std::string> chave);

  // Every call fails as if the store could not be reached.
  void definir_inalcancavel(bool sim);
  // Every call reaches the store and fails there.
  void definir_falha(bool sim);

 private:
  ResultadoDoCofre<void> conferir() const;

  mutable std::mutex m_;
  std::optional<std::string> chave_;
  bool inalcancavel_ = false;
  bool falha_ = false;
};

}  // namespace quorlane
