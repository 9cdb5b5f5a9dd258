#pragma once
// Collects the events an application emits, from any thread, as compact JSON.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/json.hpp"
#include "platform/shell/protocol.hpp"

namespace quorlane::teste {

struct Eventos {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<std::string, std::string>> lista;  // name, compact JSON

  EmissorDeEventos emissor() {
    return [this](std::string_view nome, const Json& dados) {
      {
        std::lock_guard t(m);
        lista.emplace_back(std::string(nome), escrever_compacto(dados));
      }
      cv.notify_all();
    };
  }
  // Waits until `n` events named `nome` came, for `limite` at most; whether they did.
  bool esperar(std::string_view nome, std::size_t n = 1, std::chrono::seconds limite = std::chrono::seconds(120)) {
    std::unique_lock t(m);
    return cv.wait_for(t, limite, [&] {
      return static_cast<std::size_t>(std::count_if(lista.begin(), lista.end(),
                                                    [&](const auto& e) { return e.first == nome; })) >= n;
    });
  }
  std::vector<std::string> de(std::string_view nome) {
    std::lock_guard t(m);
    std::vector<std::string> r;
    for (const auto& [n, d] : lista)
      if (n == nome) r.push_back(d);
    return r;
  }
};

}  // namespace quorlane::teste
