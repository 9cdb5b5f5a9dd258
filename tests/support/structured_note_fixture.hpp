#pragma once
// An application for the structured-note tests: a temporary patients folder,
// the language model at a fake local server, the events collected, a fake
// monotonic clock, and live requests run at once on the calling thread (or
// parked, to be run when the test says).

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.hpp"
#include "app/llm/structured_note.hpp"
#include "app/records/preferences.hpp"
#include "platform/credentials/credentials_memory.hpp"
#include "tests/support/events.hpp"
#include "tests/support/fake_llm_server.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane::teste {

class ComNotaEstruturada : public ::testing::Test {
 protected:
  void SetUp() override {
    pacientes_ = pasta_.caminho() / "Pacientes";
    OpcoesDoAplicativo o{pasta_.caminho() / "dados", eventos_.emissor(), 2};
    o.credenciais = std::make_shared<CofreEmMemoria>();  // a test may give the settings a key
    criar_aplicativo(std::move(o));
  }

  // The application of these options, with its live requests run as the
  // test says and the preferences of the local server.
  void criar_aplicativo(OpcoesDoAplicativo o) {
    app_ = std::make_unique<Aplicativo>(std::move(o));
    auto& ambiente = app_->estruturado().ambiente;
    ambiente.agora = [this] { return std::chrono::steady_clock::time_point{} + agora_; };
    ambiente.lancar = [this](std::move_only_function<void()> tarefa) {
      if (estacionar_)
        estacionadas_.push_back(std::move(tarefa));
      else
        tarefa();
    };
    preferencias([](Prefs&) {});
  }

  // The preferences: patients folder and the local server, then `mudar`.
  void preferencias(const std::function<void(Prefs&)>& mudar) {
    Prefs p;
    p.patientsFolder = pacientes_.string();
    p.ia = ia::Settings{Provider::local, "", "modelo-local", servidor_.base()};
    mudar(p);
    ASSERT_TRUE(gravar_preferencias(*app_, p));
  }

  void falar(std::uint32_t pessoa, std::string texto) {
    auto conversa = app_->transcricao().conversa->travar();
    ASSERT_TRUE(conversa);
    (*conversa)->trechos.push_back(Segment{0, 0, pessoa, std::move(texto)});
  }

  void rodar_estacionada() {
    ASSERT_FALSE(estacionadas_.empty());
    auto tarefa = std::move(estacionadas_.front());
    estacionadas_.pop_front();
    tarefa();
  }

  // The user message of request i.
  std::string mensagem_do_pedido(std::size_t i) {
    const auto pedidos = servidor_.pedidos();
    if (i >= pedidos.size()) return "(sem pedido " + std::to_string(i) + ")";
    auto corpo = ler_json(pedidos[i].corpo);
    const Json* m = corpo ? valor_no_ponteiro(*corpo, "/messages/1/content") : nullptr;
    return m && m->e_texto() ? m->texto() : "(sem mensagem)";
  }

  std::string vista() {
    auto v = montar_vista_do_estruturado(*app_);
    return v ? escrever_compacto(serializar_vista_do_estruturado(*v)) : "null";
  }

  Resposta chamar(std::string nome, std::string_view argumentos) {
    return teste::chamar(*app_, std::move(nome), argumentos);
  }

  ServidorDeModeloFalso servidor_;
  PastaTemporaria pasta_;
  std::filesystem::path pacientes_;
  Eventos eventos_;
  std::chrono::milliseconds agora_{1000000};  // the fake clock, moved by the tests
  bool estacionar_ = false;
  std::deque<std::move_only_function<void()>> estacionadas_;
  std::unique_ptr<Aplicativo> app_;
};

// A live answer with these updates (JSON objects, already written).
inline RespostaRoteirizada alteracoes(const std::vector<std::string>& lista) {
  std::string s = R"({"updates":[)";
  for (std::size_t i = 0; i < lista.size(); ++i) s += (i ? "," : "") + lista[i];
  return resposta_do_chat(s + "]}");
}

}  // namespace quorlane::teste
