#pragma once
// Test helpers for laboratory reports read over the fake model server: the
// patients folder with the local model pointed at it and the clock fixed,
// and what the page sends to rate one result of a reading.

#include <string>

#include "app/records/preferences.hpp"
#include "core/common/json.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/fake_llm_server.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane::teste {

// A reading's day: the model is the fake server, now is 06/03/2025 09:00.
class ComLaboratorio : public ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(*ler_data_hora("2025-03-06T09:00:00"));
    Prefs p = carregar_preferencias_sem_chave(*app_);
    p.ia = ia::Settings{Provider::local, "", "llama3", servidor_.base()};
    ASSERT_TRUE(gravar_preferencias(*app_, p));
  }
  void TearDown() override { relogio::fixar(std::nullopt); }

  ServidorDeModeloFalso servidor_;
};

// [value, reference, unit, qualifier, metric key] of one result as the
// reading answers it, as the page sends it to `conferir_referencias` (a
// result in words sends its text for its value); outside the catalogue the
// page names the analyte by its label.
inline Json item_para_conferir(const Json& resultado) {
  const Json* referencia = resultado.membro("reference");
  const Json* texto = resultado.membro("text");
  const std::string chave = resultado.membro("key")->texto();
  return Json::lista()
      .acrescentar(texto && texto->e_texto() ? *texto : *resultado.membro("value"))
      .acrescentar(referencia && referencia->e_texto() ? referencia->texto() : "")
      .acrescentar(*resultado.membro("unit"))
      .acrescentar(*resultado.membro("qualifier"))
      .acrescentar(Json("sangue_" + (chave.empty() ? resultado.membro("label")->texto() : chave)));
}

}  // namespace quorlane::teste
