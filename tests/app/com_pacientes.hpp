#pragma once
// Test helpers: one synchronous command through the real dispatcher, and an
// application whose preferences point at a fresh temporary patients folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/aplicativo.hpp"
#include "app/dispatch/despacho.hpp"
#include "app/preferencias.hpp"

namespace quorlane::teste {

// Synchronous and inline commands answer before despachar_comando returns.
inline Resposta chamar(Aplicativo& app, std::string nome, std::string_view argumentos) {
  Resposta resposta;
  Chamada ch{std::move(nome), *ler_json(argumentos, {.posicoes = false}),
             CanalDeResposta([&](Resposta r) { resposta = std::move(r); })};
  EXPECT_TRUE(despachar_comando(app, std::move(ch)));
  return resposta;
}

inline std::string ler_arquivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class ComPacientes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modelo =
        (std::filesystem::temp_directory_path() / "quorlane-pacientes-XXXXXX").string();
    raiz_ = ::mkdtemp(modelo.data());
    pacientes_ = raiz_ / "Pacientes";
    app_ = std::make_unique<Aplicativo>(OpcoesDoAplicativo{raiz_ / "dados", {}, 1});
    Prefs p;
    p.patientsFolder = pacientes_.string();
    ASSERT_TRUE(gravar_preferencias(*app_, p));
  }
  void TearDown() override { std::filesystem::remove_all(raiz_); }

  Resposta chamar(std::string nome, std::string_view argumentos) {
    return teste::chamar(*app_, std::move(nome), argumentos);
  }
  std::filesystem::path historico(const std::string& pasta) const {
    return pacientes_ / pasta / "historico-quorlane.json";
  }

  std::filesystem::path raiz_, pacientes_;
  std::unique_ptr<Aplicativo> app_;
};

}  // namespace quorlane::teste
