// The terms gate: aviso_de_uso and aceitar_termo through the real dispatcher.
#include <gtest/gtest.h>

#include "app/records/preferences.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// Reads the terms gate with aviso_de_uso, opens it with aceitar_termo and checks what the
// preferences hold after each step. The gate depends on the stored acceptance having the current
// version, so the tests change the preferences directly or pin the clock before calling a command.
// The pinned clock outlives a test, which is why TearDown releases it.
class Termo : public teste::ComPacientes {
 protected:
  void TearDown() override { relogio::fixar(std::nullopt); }

  // Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
  Json resposta(const char* comando) {
    auto r = chamar(comando, "{}");
    EXPECT_TRUE(r.sucesso) << comando << ": " << r.json;
    return *ler_json(r.json);
  }
  // Strings come back without quotes and other values as compact JSON, so false, null and 1 can be
  // compared as plain text.
  static std::string texto(const Json& v, const char* chave) {
    const Json* m = v.membro(chave);
    return m && m->e_texto() ? m->texto() : escrever_compacto(m ? *m : Json());
  }
};

TEST_F(Termo, AceitarEDepoisConsultar) {
  Json aviso = resposta("aviso_de_uso");
  EXPECT_EQ(texto(aviso, "accepted"), "false");
  EXPECT_EQ(texto(aviso, "acceptedAt"), "null");
  EXPECT_EQ(texto(aviso, "version"), "1");

  // An acceptance of an older version does not open the gate, but shows.
  ASSERT_TRUE(alterar_preferencias(*app_, [](Prefs& p) {
    // Version 0 is behind the current 1, so accepted stays false while the old date is still
    // reported.
    p.acceptedTerms = TermsAcceptance{0, *ler_data_hora("2024-01-02T03:04:05")};
    p.reportHeader.clinician = "Dra. Ana";
  }));
  aviso = resposta("aviso_de_uso");
  EXPECT_EQ(texto(aviso, "accepted"), "false");
  EXPECT_EQ(texto(aviso, "acceptedAt"), "2024-01-02T03:04:05");

  relogio::fixar(*ler_data_hora("2025-03-20T10:11:12.345"));
  const Json aceito = resposta("aceitar_termo");
  EXPECT_EQ(escrever_compacto(*aceito.membro("acceptedTerms")), R"({"version":1,"at":"2025-03-20T10:11:12.345"})");
  EXPECT_EQ(aceito.membro("reportHeader")->membro("clinician")->texto(), "Dra. Ana");  // the rest kept
  EXPECT_EQ(*aceito.membro("patientsFolder"), Json(pacientes_.string()));
  aviso = resposta("aviso_de_uso");
  EXPECT_EQ(texto(aviso, "accepted"), "true");
  EXPECT_EQ(texto(aviso, "acceptedAt"), "2025-03-20T10:11:12.345");

  // Accepting again keeps only the later time.
  relogio::fixar(*ler_data_hora("2025-03-21T08:00:00"));
  ASSERT_TRUE(chamar("aceitar_termo", "{}").sucesso);
  EXPECT_EQ(texto(resposta("aviso_de_uso"), "acceptedAt"), "2025-03-21T08:00:00");
  // Loads the preferences again, so the time is checked in what was stored and not only in a
  // reply.
  EXPECT_EQ(carregar_preferencias(*app_).acceptedTerms->at, *ler_data_hora("2025-03-21T08:00:00"));
}

// A save that fails stores nothing: the gate stays closed.
TEST_F(Termo, GravacaoQueFalhaNaoAceita) {
  const fs::path documento = raiz_ / "dados" / "preferencias.json";
  const std::string antes = teste::ler_arquivo(documento);
  // The save writes to the ".novo" name first. A folder there makes that write fail, and its inner
  // folder keeps it from being removed as an empty one.
  fs::create_directories(raiz_ / "dados" / "preferencias.json.novo" / "dentro");
  auto r = chamar("aceitar_termo", "{}");
  ASSERT_FALSE(r.sucesso);
  EXPECT_EQ(r.json, texto_json("não consegui gravar " + documento.string() + ".novo: é uma pasta"));
  // The document must be unchanged byte for byte, not merely still readable.
  EXPECT_EQ(teste::ler_arquivo(documento), antes);
  EXPECT_EQ(texto(resposta("aviso_de_uso"), "accepted"), "false");
}

}  // namespace
}  // namespace quorlane
