#pragma once
// Test helpers: one command through the real dispatcher, and an application
// whose preferences point at a fresh temporary patients folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "app/application.hpp"
#include "app/dispatch/dispatcher.hpp"
#include "app/records/preferences.hpp"
#include "core/records/patients_folder.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane::teste {

// The command's one answer; an asynchronous command's is waited for. A name
// that is no command fails the test and answers nothing.
inline Resposta chamar(Aplicativo& app, std::string nome, std::string_view argumentos) {
  auto resposta = std::make_shared<std::promise<Resposta>>();
  auto futura = resposta->get_future();
  Chamada ch{std::move(nome), *ler_json(argumentos, {.posicoes = false}),
             CanalDeResposta([resposta](Resposta r) { resposta->set_value(std::move(r)); })};
  const bool existe = despachar_comando(app, std::move(ch));
  EXPECT_TRUE(existe);
  if (!existe) return {};
  return futura.get();
}

class ComPacientes : public ::testing::Test {
 protected:
  void SetUp() override {
    raiz_ = pasta_.caminho();
    pacientes_ = raiz_ / "Pacientes";
    app_ = std::make_unique<Aplicativo>(OpcoesDoAplicativo{raiz_ / "dados", {}, 1});
    Prefs p;
    p.patientsFolder = pacientes_.string();
    ASSERT_TRUE(gravar_preferencias(*app_, p));
  }

  Resposta chamar(std::string nome, std::string_view argumentos) {
    return teste::chamar(*app_, std::move(nome), argumentos);
  }
  std::filesystem::path historico(const std::string& pasta) const {
    return pacientes_ / pasta / "historico-quorlane.json";
  }
  // The patients folder gone, with what the program remembers of it: a
  // clinic that starts afresh at that path (another folder at a path it
  // remembers is one it doubts).
  void apagar_pasta_de_pacientes() {
    std::filesystem::remove_all(pacientes_);
    std::filesystem::remove(raiz_ / "dados" / std::string(kArquivoDaLembranca));
  }

  PastaTemporaria pasta_;
  std::filesystem::path raiz_, pacientes_;
  std::unique_ptr<Aplicativo> app_;
};

}  // namespace quorlane::teste
