#include "platform/credentials/credentials_memory.hpp"

namespace quorlane {

ResultadoDoCofre<void> CofreEmMemoria::conferir() const {
  if (inalcancavel_) return std::unexpected(FalhaDoCofre{true, "cofre de teste inalcançável"});
  if (falha_) return std::unexpected(FalhaDoCofre{false, "cofre de teste em falha"});
  return {};
}

ResultadoDoCofre<std::optional<std::string>> CofreEmMemoria::ler() {
  std::lock_guard t(m_);
  if (auto r = conferir(); !r) return std::unexpected(r.error());
  return chave_;
}

ResultadoDoCofre<void> CofreEmMemoria::gravar(std::string_view chave) {
  std::lock_guard t(m_);
  if (auto r = conferir(); !r) return r;
  chave_ = std::string(chave);
  return {};
}

ResultadoDoCofre<void> CofreEmMemoria::remover() {
  std::lock_guard t(m_);
  if (auto r = conferir(); !r) return r;
  chave_.reset();
  return {};
}

std::optional<std::string> CofreEmMemoria::conteudo() const {
  std::lock_guard t(m_);
  return chave_;
}

void CofreEmMemoria::definir_conteudo(std::optional<std::string> chave) {
  std::lock_guard t(m_);
  chave_ = std::move(chave);
}

void CofreEmMemoria::definir_inalcancavel(bool sim) {
  std::lock_guard t(m_);
  inalcancavel_ = sim;
}

void CofreEmMemoria::definir_falha(bool sim) {
  std::lock_guard t(m_);
  falha_ = sim;
}

}  // namespace quorlane
