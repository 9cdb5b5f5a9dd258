// The evolution series and the report checklist through the real dispatcher,
// on a temporary patients folder with stored records and contour folders.

#include <gtest/gtest.h>

#include <string>

#include "app/records/preferences.hpp"
#include "core/common/json.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

using teste::escrever_arquivo;

// Fixture for tests whose answers depend on the day: the clock stands at 20 March 2024, so that
// date is today for the checklist. Tapes are stored through the dispatcher with fita, while
// medicao puts contour files straight on disk, which lets a test plant text no command would
// write.
class Evolucao : public teste::ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(*ler_data_hora("2024-03-20T10:00:00"));
  }
  // Without this the fixed instant would carry over into later tests of the same process.
  void TearDown() override { relogio::fixar(std::nullopt); }

  // ASSERT_TRUE leaves only this helper, not the calling test, so after a failed save the test
  // body still runs on.
  void guardar(const std::string& comando, const std::string& argumentos) {
    const auto r = chamar(comando, argumentos);
    ASSERT_TRUE(r.sucesso) << comando << ": " << r.json;
  }
  void fita(const char* data, int cintura) {
    guardar("guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":)" + std::to_string(cintura) +
                                R"(},"sexo":"female","data":")" + data + R"("})");
  }
  void medicao(const std::string& pasta, std::string_view texto) {
    escrever_arquivo(pacientes_ / "Ana" / "contorno" / pasta / "medidas.json", texto);
  }
  // EXPECT_TRUE because gtest's ASSERT macros need a function returning void; on failure the error
  // text is returned and compared like an answer.
  std::string resposta(const std::string& comando, std::string_view argumentos) {
    const auto r = chamar(comando, argumentos);
    EXPECT_TRUE(r.sucesso) << comando << " " << argumentos << ": " << r.json;
    return r.json;
  }
};

TEST_F(Evolucao, HistoricoEContornoJuntos) {
  fita("2024-01-10T09:00:00", 80);
  // The second tape gives the series its figures: change is 78 - 80 = -2.0, and changePercent is
  // -2 / 80 = -2.5.
  fita("2024-03-05T09:00:00", 78);
  // The point's time comes from the folder name, 2024-02-01_101500 giving 2024-02-01T10:15:00.
  // With one point, first equals last and the change is 0.
  medicao("2024-02-01_101500", R"({"volumesMl":{"membro_D":7000},"corpo":{"quadril":{"circCm":101}}})");
  medicao("2024-03-05_143210", R"({"niveis":[],"niveis":[]})");  // malformed: skipped
  // Had this folder been read, the leg volume series would gain a second point of 6500; the
  // expected text holds 7000 alone.
  medicao("2024-03-05_143210 (1)", R"({"volumesMl":{"membro_D":6500}})");  // a copy: skipped

  // Keys outside the display order (the tape's and the contour's alike) come
  // by key text.
  EXPECT_EQ(
      resposta("evolucao", R"({"nome":"ana"})"),
      R"j([{"key":"contorno_quadril","label":"Quadril (Contorno)","unit":"cm","points":[{"at":"2024-02-01T10:15:00","value":101.0}],)j"
      R"("first":101.0,"last":101.0,"change":0.0,"changePercent":0.0},)"
      R"j({"key":"contorno_volume_perna_dir","label":"Volume da perna direita (Contorno, fatias)","unit":"cm³",)j"
      R"("points":[{"at":"2024-02-01T10:15:00","value":7000.0}],"first":7000.0,"last":7000.0,"change":0.0,"changePercent":0.0},)"
      R"({"key":"fita_cintura","label":"Cintura","unit":"cm","points":[{"at":"2024-01-10T09:00:00","value":80.0},)"
      R"({"at":"2024-03-05T09:00:00","value":78.0}],"first":80.0,"last":78.0,"change":-2.0,"changePercent":-2.5}])");
  // Nothing of the contour reaches the stored history.
  EXPECT_EQ(teste::ler_arquivo(historico("Ana")).find("contorno"), std::string::npos);

  // Up to a day: the stored records only.
  EXPECT_EQ(resposta("evolucao_ate", R"({"nome":"Ana","data":"2024-02-01"})"),
            R"([{"key":"fita_cintura","label":"Cintura","unit":"cm","points":[{"at":"2024-01-10T09:00:00","value":80.0}],)"
            R"("first":80.0,"last":80.0,"change":0.0,"changePercent":0.0}])");
  // A null or absent day gives an empty list, not the whole series.
  EXPECT_EQ(resposta("evolucao_ate", R"({"nome":"Ana","data":null})"), "[]");
  EXPECT_EQ(resposta("evolucao_ate", R"({"nome":"Ana"})"), "[]");
  // One day before the first tape, so no record falls within the limit.
  EXPECT_EQ(resposta("evolucao_ate", R"({"nome":"Ana","data":"2024-01-09"})"), "[]");
}

TEST_F(Evolucao, SemPacienteRespondeVazio) {
  EXPECT_EQ(resposta("evolucao", R"({"nome":"Ninguém"})"), "[]");
  EXPECT_EQ(resposta("evolucao", R"({"nome":""})"), "[]");
  EXPECT_EQ(resposta("evolucao_ate", R"({"nome":"Ninguém","data":"2024-01-01"})"), "[]");
}

TEST_F(Evolucao, HistoricoIlegivelFalhaMesmoComContorno) {
  medicao("2024-02-01_101500", R"({"volumesMl":{"membro_D":7000}})");
  escrever_arquivo(historico("Ana"), "{");
  // The lone "{" ends right after column 1, hence the position in the text. An error reaches the
  // caller as a JSON string, so the expected value is encoded too.
  const std::string erro = texto_json(historico("Ana").string() +
                                      " está ilegível: EOF while parsing an object at line 1 column 1");
  // The element type is deduced from the first entry, the only one that spells out std::pair. The
  // last entry has a null day and must still fail: the unreadable history is reported even then.
  for (const auto& [comando, argumentos] :
       {std::pair{"evolucao", R"({"nome":"Ana"})"}, {"evolucao_ate", R"({"nome":"Ana","data":"2024-03-01"})"},
        {"conferir_laudo", R"({"nome":"Ana","data":"2024-03-01"})"},
        {"nota_do_laudo", R"({"nome":"Ana","data":null})"}}) {
    const auto r = chamar(comando, argumentos);
    EXPECT_FALSE(r.sucesso) << comando;
    EXPECT_EQ(r.json, erro) << comando;
  }
}

TEST_F(Evolucao, ArgumentosRecusados) {
  for (const auto* comando : {"evolucao_ate", "conferir_laudo", "nota_do_laudo"}) {
    const auto r = chamar(comando, R"({"nome":"Ana","data":"05/03/2024"})");
    EXPECT_FALSE(r.sucesso) << comando;
    EXPECT_NE(r.json.find("data"), std::string::npos) << r.json;
  }
  const auto r = chamar("evolucao", R"({"nome":5})");
  EXPECT_FALSE(r.sucesso);
}

// Each condition of the checklist once, through the preferences, the clock
// and the stored history.
TEST_F(Evolucao, ChecklistENotaDoLaudo) {
  // Reduces the checklist to its keys, in answer order and separated by spaces, so one comparison
  // covers both which items appear and their order.
  const auto checar = [&](std::string_view argumentos) {
    const std::string lista = resposta("conferir_laudo", argumentos);
    std::string chaves;
    for (auto k = lista.find(R"("key":")"); k != std::string::npos; k = lista.find(R"("key":")", k + 1)) {
      // 7 is the length of "key":" with its quotes, so de points at the first letter of the value,
      // which runs to the next quote.
      const auto de = k + 7;
      chaves += (chaves.empty() ? "" : " ") + lista.substr(de, lista.find('"', de) - de);
    }
    return chaves;
  };

  EXPECT_EQ(checar(R"({"nome":" \t","data":null})"), "paciente sem-exame");
  EXPECT_EQ(resposta("nota_do_laudo", R"({"nome":" ","data":null})"), "null");
  EXPECT_EQ(checar(R"({"nome":"Ana","data":"2024-03-05"})"),
            "nada-hoje cabecalho ficha sem-medida conduta sem-sangue");

  Prefs p = carregar_preferencias(*app_);
  p.reportHeader.credential = "CRM 123";
  ASSERT_TRUE(gravar_preferencias(*app_, p));
  // An exam from another day: it brings in the referencia item but leaves sem-medida, which looks
  // at 5 March.
  fita("2024-01-10T09:00:00", 80);
  guardar("guardar_ficha", R"({"nome":"Ana","ficha":{},"data":"2024-03-05T09:20:00"})");
  EXPECT_EQ(checar(R"({"nome":"Ana","data":"2024-03-05"})"),
            "nada-hoje sem-medida conduta sem-sangue referencia");
  // Five items are open, yet the note names three: nada-hoje and referencia are left out of it.
  EXPECT_EQ(resposta("nota_do_laudo", R"({"nome":"Ana","data":"2024-03-05"})"),
            texto_json("Este laudo não traz medidas do corpo, a conduta e exame de sangue."));

  fita("2024-03-05T09:00:00", 78);
  fita("2024-03-20T08:00:00", 77);  // today
  guardar("definir_conduta", R"({"nome":"Ana","data":"2024-03-05","texto":"Drenagem"})");
  guardar("marcar_referencia", R"({"nome":"Ana","data":"2024-01-10"})");
  EXPECT_EQ(checar(R"({"nome":"Ana","data":"2024-03-05"})"), "sem-sangue");
  EXPECT_EQ(resposta("nota_do_laudo", R"({"nome":"Ana","data":"2024-03-05"})"),
            texto_json("Este laudo não traz exame de sangue."));
  // The form and the conduct were stored for 5 March, so both are open again for the 20th.
  EXPECT_EQ(checar(R"({"nome":"Ana","data":"2024-03-20"})"), "ficha conduta sem-sangue");
}

}  // namespace
}  // namespace quorlane
