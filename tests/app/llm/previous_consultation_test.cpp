/*
 * Checks that a patient's last consultation is found through the patients folder and comes back as
 * dated text. The fixture starts the application on a temporary data folder and fixes the clock at
 * 20/03/2025. The test writes a chart to disk, points the preferences at its parent folder, then
 * reads it back by name.
 */
#include "app/llm/previous_consultation.hpp"

#include <gtest/gtest.h>

#include "app/records/preferences.hpp"
#include "core/records/chart.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

class ConsultaAnteriorDoPaciente : public ::testing::Test {
 protected:
  void SetUp() override {
    OpcoesDoAplicativo o;
    o.pasta_de_dados = pasta_.caminho() / "dados";
    o.trabalhadores = 1;
    app_ = std::make_unique<Aplicativo>(std::move(o));
    relogio::fixar(*ler_data_hora("2025-03-20T09:00:00"));
  }
  // The fixed clock outlives the fixture object, so it is released here for the tests that follow.
  void TearDown() override { relogio::fixar(std::nullopt); }

  void pasta_de_pacientes(std::optional<std::string> p) {
    Prefs prefs;
    prefs.patientsFolder = std::move(p);
    ASSERT_TRUE(gravar_preferencias(*app_, prefs));
  }

  // Declared before app_, so the application is destroyed while its data folder still exists.
  teste::PastaTemporaria pasta_;
  std::unique_ptr<Aplicativo> app_;
};

TEST_F(ConsultaAnteriorDoPaciente, PelaPastaDoPaciente) {
  const auto pacientes = pasta_.caminho() / "Pacientes";
  Chart c;
  NewEntry n;
  n.subjective = "dor 7/10";
  ASSERT_TRUE(add_chart_entry(c.entries, n, "Ana", "", *ler_data_hora("2025-03-10T09:00:00")));
  ASSERT_TRUE(gravar_prontuario(pacientes / "Maria Silva", c));

  pasta_de_pacientes(std::nullopt);
  EXPECT_EQ(ler_consulta_anterior(*app_, "Maria Silva"), std::nullopt);

  pasta_de_pacientes(pacientes.string());
  // Case and stray spaces in the typed name must not hide the folder "Maria Silva".
  EXPECT_EQ(ler_consulta_anterior(*app_, "  maria  SILVA "),
            "Consulta de 10/03/2025:\n10/03/2025 09:00 — Ana\nSubjetivo: dor 7/10");
  EXPECT_EQ(ler_consulta_anterior(*app_, "João"), std::nullopt);  // no folder: nothing created
  EXPECT_FALSE(std::filesystem::exists(pacientes / "Joao"));
  EXPECT_EQ(ler_consulta_anterior(*app_, "???"), std::nullopt);

  relogio::fixar(*ler_data_hora("2025-03-10T18:00:00"));  // that consultation is today's
  EXPECT_EQ(ler_consulta_anterior(*app_, "Maria Silva"), std::nullopt);
}

}  // namespace
}  // namespace quorlane
