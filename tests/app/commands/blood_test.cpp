// The blood commands through the real dispatcher on a temporary patients
// folder: storing reports, the latest exam, the spreadsheet file, the due
// notice and the iron stores, with their refusal texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/records/preferences.hpp"
#include "core/common/json.hpp"
#include "core/records/history.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

using teste::escrever_arquivo;
using teste::ler_arquivo;

class Sangue : public teste::ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(*ler_data_hora("2025-09-11T10:00:00"));
  }
  void TearDown() override { relogio::fixar(std::nullopt); }

  void guardar(std::string_view argumentos) {
    const auto r = chamar("guardar_sangue", argumentos);
    ASSERT_TRUE(r.sucesso) << r.json;
  }
  void intervalo_das_preferencias(std::optional<std::uint32_t> meses) {
    Prefs p;
    p.patientsFolder = pacientes_.string();
    p.followUpMonths = meses;
    ASSERT_TRUE(gravar_preferencias(*app_, p));
  }
};

TEST_F(Sangue, GuardarRespondeOHistorico) {
  const auto r = chamar("guardar_sangue",
                        R"({"nome":"Ana","data":"2025-03-14T08:00:00","resultados":[)"
                        R"({"key":"ferritina","label":"Ferritina","value":30,"unit":"ng/mL","reference":"15 a 150"},)"
                        R"(["","Zinco sérico",90.5,"µg/dL",null]]})");
  ASSERT_TRUE(r.sucesso) << r.json;
  const std::string registro =
      R"({"id":"sangue-20250314T080000","kind":"blood","measuredAt":"2025-03-14T08:00:00","note":null,"source":null,)"
      R"("metrics":[{"key":"sangue_ferritina","label":"Ferritina","value":30.0,"unit":"ng/mL"},)"
      R"({"key":"sangue_zinco_serico","label":"Zinco sérico","value":90.5,"unit":"µg/dL"}],)"
      R"J("details":[{"label":"Ferritina (referência)","value":"15 a 150"}]})J";
  EXPECT_EQ(r.json, R"({"version":1,"reference":null,"followUpMonths":null,"plans":{},"contact":null,"records":[)" +
                        registro + "]}");
  EXPECT_EQ(r.json, serializar_historico(*ler_historico(ler_arquivo(historico("Ana")))));

  const auto ultimo = chamar("ultimo_exame_de_sangue", R"({"nome":"ana"})");
  ASSERT_TRUE(ultimo.sucesso);
  EXPECT_EQ(ultimo.json, registro);
}

// Asked only to look, the store writes nothing (no folder made either) and
// answers which stored values of the collection the report would replace.
TEST_F(Sangue, ConferirOQueOLaudoSubstitui) {
  const auto conferir = [&](const char* resultados) {
    const auto r = chamar("guardar_sangue", std::string(R"({"nome":"Ana","data":"2025-03-14T08:00:00","conferir":true,)") +
                                                R"("resultados":)" + resultados + "}");
    EXPECT_TRUE(r.sucesso) << r.json;
    return r.json;
  };
  const char* retificado = R"([["hemoglobina","Hemoglobina",12.1,"g/dL","12 a 16"]])";
  EXPECT_EQ(conferir(retificado), R"({"replaces":[]})");
  EXPECT_FALSE(fs::exists(pacientes_ / "Ana"));
  guardar(R"({"nome":"Ana","data":"2025-03-14T08:00:00","resultados":[)"
          R"(["hemoglobina","Hemoglobina",11.8,"g/dL","12 a 16"],["ferritina","Ferritina",40,"ng/mL",null]]})");
  const std::string antes = ler_arquivo(historico("Ana"));
  EXPECT_EQ(conferir(retificado), R"({"replaces":["Hemoglobina: 11,8 g/dL → 12,1 g/dL"]})");
  EXPECT_EQ(conferir(R"([["tsh","TSH",2.1,"µUI/mL",null]])"), R"({"replaces":[]})");
  EXPECT_EQ(ler_arquivo(historico("Ana")), antes);
  // Stored, the rectified value takes the stored one's place.
  guardar(R"({"nome":"Ana","data":"2025-03-14T08:00:00","resultados":[["hemoglobina","Hemoglobina",12.1,"g/dL","12 a 16"]]})");
  EXPECT_EQ(conferir(retificado), R"({"replaces":[]})");
}

TEST_F(Sangue, DoisLaudosNoMesmoDiaEAlinhamento) {
  guardar(R"({"nome":"Ana","data":"2025-03-14T08:00:00","resultados":[)"
          R"(["hemoglobina","Hemoglobina",12.1,"g/dL","12 a 16"],["","Zinco sérico",90,"µg/dL","70 a 120"]]})");
  guardar(R"({"nome":"Ana","data":"2025-03-14T08:00:00","resultados":[["ferritina","Ferritina",40,"ng/mL",null]]})");
  // May: the zinc typed another way joins the March series.
  guardar(R"J({"nome":"Ana","data":"2025-05-02T08:00:00","resultados":[["","Zinco (soro)",95,"µg/dL","70-120"]]})J");

  const History h = *ler_historico(ler_arquivo(historico("Ana")));
  ASSERT_EQ(h.records.size(), 2u);
  EXPECT_EQ(serializar_registro(h.records[0]),
            R"({"id":"sangue-20250502T080000","kind":"blood","measuredAt":"2025-05-02T08:00:00","note":null,"source":null,)"
            R"("metrics":[{"key":"sangue_zinco_serico","label":"Zinco sérico","value":95.0,"unit":"µg/dL"}],)"
            R"J("details":[{"label":"Zinco sérico (referência)","value":"70-120"}]})J");
  EXPECT_EQ(serializar_registro(h.records[1]),
            R"({"id":"sangue-20250314T080000","kind":"blood","measuredAt":"2025-03-14T08:00:00","note":null,"source":null,)"
            R"("metrics":[{"key":"sangue_hemoglobina","label":"Hemoglobina","value":12.1,"unit":"g/dL"},)"
            R"({"key":"sangue_zinco_serico","label":"Zinco sérico","value":90.0,"unit":"µg/dL"},)"
            R"({"key":"sangue_ferritina","label":"Ferritina","value":40.0,"unit":"ng/mL"}],)"
            R"J("details":[{"label":"Hemoglobina (referência)","value":"12 a 16"},)J"
            R"J({"label":"Zinco sérico (referência)","value":"70 a 120"}]})J");
}

TEST_F(Sangue, Recusas) {
  const struct {
    const char* argumentos;
    const char* texto;
  } casos[] = {
      {R"({"nome":"Ana","data":"2025-03-14T08:00:00","resultados":[["tsh","TSH",2,"µUI/mL"]]})",
       "invalid args `resultados` for command `guardar_sangue`: invalid length 4, expected struct BloodResult with 5 elements"},
      {R"({"nome":"Ana","data":"2025-03-14T08:00:00","resultados":[{"key":"tsh","label":"TSH","value":"2","unit":""}]})",
       "invalid args `resultados` for command `guardar_sangue`: invalid type: string \"2\", expected f64"},
      {R"({"nome":"Ana","resultados":[]})",
       "invalid args `data` for command `guardar_sangue`: command guardar_sangue missing required key data"},
      {R"({"nome":"..","data":"2025-03-14T08:00:00","resultados":[]})",
       "informe a pasta de pacientes em Configurações e o nome do paciente"},
  };
  for (const auto& c : casos) {
    const auto r = chamar("guardar_sangue", c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.argumentos;
    EXPECT_EQ(r.json, texto_json(c.texto)) << c.argumentos;
  }
  EXPECT_FALSE(fs::exists(pacientes_ / "Ana"));

  // An unreadable history is neither overwritten nor read past.
  escrever_arquivo(historico("Bia"), "[");
  for (const char* comando : {"guardar_sangue", "ultimo_exame_de_sangue", "sangue_vencido", "salvar_planilha_de_sangue"}) {
    const auto r = chamar(comando, R"({"nome":"Bia","data":"2025-03-14T08:00:00","resultados":[]})");
    EXPECT_FALSE(r.sucesso) << comando;
    EXPECT_NE(r.json.find("está ilegível"), std::string::npos) << comando << ": " << r.json;
  }
  EXPECT_EQ(ler_arquivo(historico("Bia")), "[");
}

TEST_F(Sangue, UltimoExame) {
  EXPECT_EQ(chamar("ultimo_exame_de_sangue", R"({"nome":"Ninguém"})").json, "null");
  guardar(R"({"nome":"Ana","data":"2025-03-14T08:00:00","resultados":[]})");
  guardar(R"({"nome":"Ana","data":"2026-01-02T07:30:00","resultados":[]})");  // after today counts too
  guardar(R"({"nome":"Ana","data":"2025-03-14T09:00:00","resultados":[]})");
  const auto r = chamar("ultimo_exame_de_sangue", R"({"nome":"Ana"})");
  EXPECT_EQ(r.json.substr(0, 31), R"({"id":"sangue-20260102T073000",)");
}

TEST_F(Sangue, PlanilhaNoDisco) {
  guardar(R"({"nome":"Ana","data":"2024-03-02T08:00:00","resultados":[)"
          R"(["hemoglobina","Hemoglobina",12.25,"g/dL","12,0 a 16,0"],)"
          R"J(["","=HYPERLINK(\"http://x\";\"ver\")",3,"",null],)J"
          R"(["","Vitamina B6",784.5,"cm³",null]]})");
  guardar(R"({"nome":"Ana","data":"2024-01-10T08:00:00","resultados":[["hemoglobina","Hemoglobina",11.95,"g/dL","12 a 15"]]})");
  escrever_arquivo(pacientes_ / "Ana" / "Exames de sangue.csv", "antiga");

  const auto r = chamar("salvar_planilha_de_sangue", R"({"nome":"ana"})");
  ASSERT_TRUE(r.sucesso) << r.json;
  const fs::path arquivo = pacientes_ / "Ana" / "Exames de sangue.csv";
  EXPECT_EQ(r.json, texto_json(arquivo.string()));
  EXPECT_EQ(ler_arquivo(arquivo),
            "\xEF\xBB\xBF"
            "Exame;Unidade;10/01/2024;02/03/2024;Referência do laboratório\n"
            "Hemoglobina;g/dL;11,95;12,25;12,0 a 16,0\n"
            "\"'=HYPERLINK(\"\"http://x\"\";\"\"ver\"\")\";;;3;\n"
            "Vitamina B6;cm³;;784,5;\n");
  EXPECT_FALSE(fs::exists(pacientes_ / "Ana" / "Exames de sangue.csv.novo"));
}

TEST_F(Sangue, PlanilhaSemExameOuSemGravar) {
  const auto sem = chamar("salvar_planilha_de_sangue", R"({"nome":"Carla"})");
  EXPECT_FALSE(sem.sucesso);
  EXPECT_EQ(sem.json, texto_json("não há exame de sangue guardado para este paciente"));
  EXPECT_FALSE(fs::exists(pacientes_ / "Carla"));

  guardar(R"({"nome":"Ana","data":"2024-03-02T08:00:00","resultados":[]})");
  const fs::path arquivo = pacientes_ / "Ana" / "Exames de sangue.csv";
  fs::create_directories(arquivo / "dentro");  // nothing can be renamed over a folder
  const auto r = chamar("salvar_planilha_de_sangue", R"({"nome":"Ana"})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(r.json, texto_json("não consegui gravar " + arquivo.string() + ": é uma pasta"));
  EXPECT_FALSE(fs::exists(pacientes_ / "Ana" / "Exames de sangue.csv.novo"));
}

TEST_F(Sangue, Vencido) {
  // Today is 2025-09-11.
  EXPECT_EQ(chamar("sangue_vencido", R"({"nome":"Ana"})").json, "null");
  guardar(R"({"nome":"Ana","data":"2025-03-10T08:00:00","resultados":[]})");
  EXPECT_EQ(chamar("sangue_vencido", R"({"nome":"Ana"})").json,
            R"({"collectedOn":"2025-03-10","dueOn":"2025-09-10","monthsSince":6,"intervalMonths":6,)"
            R"("note":"Exame de sangue vencido: última coleta em 10/03/2025, há 6 meses; o combinado é reavaliar a cada 6 meses."})");

  // The preferences' interval, then the history's own; 0 there means none.
  intervalo_das_preferencias(7);
  EXPECT_EQ(chamar("sangue_vencido", R"({"nome":"Ana"})").json, "null");
  intervalo_das_preferencias(1);
  EXPECT_NE(chamar("sangue_vencido", R"({"nome":"Ana"})").json.find("a cada 1 mês.\"}"), std::string::npos);
  ASSERT_TRUE(chamar("definir_retorno", R"({"nome":"Ana","meses":0})").sucesso);
  EXPECT_EQ(chamar("sangue_vencido", R"({"nome":"Ana"})").json, "null");
  ASSERT_TRUE(chamar("definir_retorno", R"({"nome":"Ana","meses":3})").sucesso);
  EXPECT_NE(chamar("sangue_vencido", R"({"nome":"Ana"})").json.find("\"intervalMonths\":3,"), std::string::npos);

  // A collection dated after today is no last collection.
  guardar(R"({"nome":"Bia","data":"2025-09-12T08:00:00","resultados":[]})");
  EXPECT_EQ(chamar("sangue_vencido", R"({"nome":"Bia"})").json, "null");
}

TEST_F(Sangue, ReservaDeFerro) {
  const struct {
    const char* argumentos;
    bool sucesso;
    const char* resposta;
  } casos[] = {
      {R"({"ferritina":14.9,"hemoglobina":11.9,"sexo":"female"})", true,
       R"({"ferritinNgMl":14.9,"stores":"deficiency","hemoglobinGdl":11.9,"anemia":true})"},
      {R"({"ferritina":50,"sexo":"male"})", true,
       R"({"ferritinNgMl":50.0,"stores":"adequate","hemoglobinGdl":null,"anemia":false})"},
      {R"({"ferritina":null,"hemoglobina":10,"sexo":"male"})", true, "null"},
      {R"({"ferritina":"20","sexo":"male"})", false,
       R"("invalid args `ferritina` for command `ler_reserva_de_ferro`: invalid type: string \"20\", expected f64")"},
      {R"({"ferritina":20})", false,
       R"("invalid args `sexo` for command `ler_reserva_de_ferro`: command ler_reserva_de_ferro missing required key sexo")"},
  };
  for (const auto& c : casos) {
    const auto r = chamar("ler_reserva_de_ferro", c.argumentos);
    EXPECT_EQ(r.sucesso, c.sucesso) << c.argumentos;
    EXPECT_EQ(r.json, c.resposta) << c.argumentos;
  }
}

}  // namespace
}  // namespace quorlane
