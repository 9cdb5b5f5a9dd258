#pragma once
// Collects the events an application emits, from any thread, as compact JSON.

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
  std::vector<std::pair<std::string, std::string>> lista;  // name, compact JSON

  EmissorDeEventos emissor() {
    return [this](std::string_view nome, const Json& dados) {
      std::lock_guard t(m);
      lista.emplace_back(std::string(nome), escrever_compacto(dados));
    };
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
