#include "platform/audio/capture.hpp"

namespace quorlane {

void FilaDeQuadros::por(Quadro q) {
  {
    std::lock_guard t(m_);
    if (fechada_) return;
    quadros_.push_back(std::move(q));
  }
  cv_.notify_all();
}

void FilaDeQuadros::avisar(Aviso a) {
  std::lock_guard t(m_);
  avisos_.push_back(std::move(a));
}

void FilaDeQuadros::fechar() {
  {
    std::lock_guard t(m_);
    fechada_ = true;
  }
  cv_.notify_all();
}

Leitura FilaDeQuadros::ler_ate(std::chrono::steady_clock::time_point ate) {
  std::unique_lock t(m_);
  cv_.wait_until(t, ate, [this] { return !quadros_.empty() || fechada_; });
  if (!quadros_.empty()) {
    Leitura l{Leitura::Tipo::quadro, std::move(quadros_.front())};
    quadros_.pop_front();
    return l;
  }
  return {fechada_ ? Leitura::Tipo::fechado : Leitura::Tipo::nada, {}};
}

std::vector<Aviso> FilaDeQuadros::avisos() {
  std::lock_guard t(m_);
  return std::exchange(avisos_, {});
}

void Misturador::do_microfone(Quadro q, std::vector<Quadro>& saida) {
  microfone_.push_back(std::move(q));
  juntar(saida);
}

void Misturador::do_computador(Quadro q, std::vector<Quadro>& saida) {
  computador_.push_back(std::move(q));
  juntar(saida);
}

void Misturador::esvaziar(std::vector<Quadro>& saida) {
  juntar(saida);
  for (auto* lado : {&microfone_, &computador_}) {
    for (auto& q : *lado) saida.push_back(std::move(q));
    lado->clear();
  }
}

void Misturador::juntar(std::vector<Quadro>& saida) {
  while (!microfone_.empty() && !computador_.empty()) {
    Quadro soma = std::move(microfone_.front());
    const Quadro& outro = computador_.front();
    for (std::size_t i = 0; i < soma.size() && i < outro.size(); ++i) soma[i] += outro[i];
    microfone_.pop_front();
    computador_.pop_front();
    saida.push_back(std::move(soma));
  }
  for (auto* lado : {&microfone_, &computador_}) {
    while (lado->size() > folga_) {
      saida.push_back(std::move(lado->front()));
      lado->pop_front();
    }
  }
}

}  // namespace quorlane
