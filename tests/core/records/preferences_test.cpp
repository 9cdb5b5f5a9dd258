/*
 * Checks the clinic's preferences from stored text to cleaned values.
 * ler_documento_de_preferencias gives a whole Prefs or nothing, and keeps the values as written;
 * trimming, dropping repeated templates and checking the logo on disk belong to
 * limpar_preferencias, a separate step. Two forms are written out: escrever_preferencias_json
 * makes the document, without the API key, and para_json makes the reply that carries it. Fixture
 * files fix the document's exact bytes.
 */
#include "core/records/preferences.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

std::string ler_fixture(const std::string& nome) {
  return teste::ler_arquivo(std::string(QUORLANE_FIXTURES) + "/preferences/" + nome);
}

// Goes through para_json, so comparing two of these strings compares the API key as well, which
// the document form would leave out.
std::string compacto(const Prefs& p) {
  return escrever_compacto(para_json(p));
}

// Each of these breaks one reading rule, so the whole document counts as
// missing and the defaults are used.
TEST(DocumentoDePreferencias, DocumentosQueValemOPadrao) {
  // 4294967296 is one more than 32 bits can hold; 4294967295 is still read in the complete
  // fixture. The byte E9 opens a longer UTF-8 sequence, but a quote follows it, so the text is not
  // valid UTF-8. One bad template among good ones refuses the whole document instead of being
  // skipped.
  const struct {
    const char* porque;
    std::string texto;
  } casos[] = {
      {"zero bytes", ""},
      {"only white space", " \n\t\r "},
      {"byte-order mark", "\xEF\xBB\xBF{\"photoInReport\":true}"},
      {"not UTF-8", "{\"patientsFolder\":\"/p\xE9\"}"},
      {"followUpMonths 6.0", R"({"followUpMonths":6.0})"},
      {"followUpMonths -1", R"({"followUpMonths":-1})"},
      {"followUpMonths beyond 32 bits", R"({"followUpMonths":4294967296})"},
      {"speech model with capital L", R"({"transcricao":{"model":"Light"}})"},
      {"provider with capital O", R"({"ia":{"provider":"OpenRouter"}})"},
      {"provider as an object", R"({"ia":{"provider":{"local":null}}})"},
      {"trailing comma", R"({"photoInReport":true,})"},
      {"second clinic key", R"({"reportHeader":{"clinic":"A","clinic":"B"}})"},
      {"ia together with openrouter", R"({"ia":{},"openrouter":{"provider":"local"}})"},
      {"template without text, among good ones",
       R"({"patientsFolder":"/p","planTemplates":[{"name":"a","text":"b"},{"name":"c"}]})"},
      {"terms without at", R"({"acceptedTerms":{"version":1}})"},
      {"terms with a zone", R"({"acceptedTerms":{"version":1,"at":"2025-03-20T10:00:00Z"}})"},
      {"null clinician", R"({"reportHeader":{"clinician":null}})"},
      {"null block", R"({"transcricao":null})"},
      {"null templates", R"({"planTemplates":null})"},
      {"null switch", R"({"photoInReport":null})"},
      {"top level array", R"([null])"},
      {"block as array", R"({"ia":["local","","",""]})"},
      {"text after the document", R"({} x)"},
      {"comment", "{} // nada"},
  };
  // The reason is printed rather than the text, which may be empty or not valid UTF-8.
  for (const auto& c : casos) EXPECT_FALSE(ler_documento_de_preferencias(c.texto)) << c.porque;
}

TEST(DocumentoDePreferencias, DocumentosQueSeLeem) {
  // A block named openrouter fills the same ia field, as long as the document has no ia block of
  // its own.
  auto so_openrouter =
      ler_documento_de_preferencias(R"({"openrouter":{"provider":"local","model":"m"}})");
  ASSERT_TRUE(so_openrouter);
  EXPECT_EQ(so_openrouter->ia.provider, Provider::local);
  EXPECT_EQ(so_openrouter->ia.model, "m");

  // These two keys accept null and treat it as absent, unlike the switch, the blocks and the
  // clinician in the table above.
  auto nulo = ler_documento_de_preferencias(R"({"followUpMonths":null,"acceptedTerms":null})");
  auto ausente = ler_documento_de_preferencias("{}");
  ASSERT_TRUE(nulo && ausente);
  EXPECT_EQ(compacto(*nulo), compacto(*ausente));
  EXPECT_EQ(compacto(*ausente), compacto(Prefs{}));

  auto zero = ler_documento_de_preferencias(R"({"followUpMonths":0})");
  ASSERT_TRUE(zero);
  // 0 is a value of its own and must not fall back to the empty state that null gives.
  EXPECT_EQ(zero->followUpMonths, 0u);

  // Unknown keys are skipped with any well-formed value; nothing is cleaned.
  auto desconhecidas = ler_documento_de_preferencias(
      R"({"x":[1,{"y":null}],"reportHeader":{"clinic":"  C  ","logoPath":"/nao/existe.png","z":1},)"
      R"("transcricao":{"liveProvider":null,"q":true}})");
  ASSERT_TRUE(desconhecidas);
  EXPECT_EQ(desconhecidas->reportHeader.clinic, "  C  ");
  // The reader does not look at the disk, so the path stays; limpar_preferencias is what drops a
  // logo that is missing.
  EXPECT_EQ(desconhecidas->reportHeader.logoPath, "/nao/existe.png");
  EXPECT_FALSE(desconhecidas->transcricao.liveProvider);
}

TEST(DocumentoDePreferencias, TextoDoPadraoByteAByte) {
  EXPECT_EQ(escrever_preferencias_json(Prefs{}), ler_fixture("defaults.json"));
}

// A document holding every key reads and writes back to the same bytes.
TEST(DocumentoDePreferencias, DocumentoCompletoIdaEVolta) {
  const std::string texto = ler_fixture("complete.json");
  auto p = ler_documento_de_preferencias(texto);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->transcricao.maxMinutes, 4294967295u);
  // 250,000,000 nanoseconds are a quarter of a second, written as .250.
  EXPECT_EQ(p->acceptedTerms->at.nanos, 250'000'000u);
  EXPECT_EQ(escrever_preferencias_json(*p), texto);
}

TEST(DocumentoDePreferencias, ChaveNuncaVaiParaODocumento) {
  Prefs p;
  p.ia.apiKey = "sk-segredo";
  // Searches for the key's value, not its name, so a copy under another name would be caught too.
  EXPECT_EQ(escrever_preferencias_json(p).find("sk-segredo"), std::string::npos);
  // The reply carries it, for the settings form.
  EXPECT_NE(compacto(p).find(R"("apiKey":"sk-segredo")"), std::string::npos);
}

TEST(DocumentoDePreferencias, FracaoDoAceite) {
  // The fraction takes 0, 3, 6 or 9 digits, the fewest that lose nothing: 123,456,700 needs seven,
  // so it is written with nine.
  const struct {
    std::uint32_t nanos;
    const char* texto;
  } casos[] = {
      {0, "2025-03-20T10:15:30"},
      {250'000'000, "2025-03-20T10:15:30.250"},
      {123'456'000, "2025-03-20T10:15:30.123456"},
      {123'456'700, "2025-03-20T10:15:30.123456700"},
  };
  for (const auto& c : casos) {
    Prefs p;
    p.acceptedTerms = TermsAcceptance{1, DataHora{{2025, 3, 20}, 10, 15, 30, c.nanos}};
    // The closing quote and brace pin the end of the time; without them the row with no fraction
    // would also match a time that has one.
    EXPECT_NE(compacto(p).find(std::string(R"("at":")") + c.texto + "\"}"), std::string::npos)
        << c.texto;
  }
}

TEST(LimpezaDasPreferencias, Tabela) {
  const teste::PastaTemporaria temporaria;
  const std::filesystem::path& pasta = temporaria.caminho();
  const auto logo = pasta / "logo.png";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // cleaning looks for it.
  std::ofstream(logo) << "png";

  Prefs p;
  // The first value starts with a space and a no-break space, so trimming has to know more than
  // ASCII blanks.
  p.reportHeader = {" \u00a0Dra. Ana ", "\tCRM ",       " Clínica ",
                    " Rua 1 ",          "\n(11) 5555 ", std::nullopt};
  // Names are compared after trimming and the first of a repeated name stays, so "dieta" and "
  // DIETA " give way to "Dieta". A blank name or an empty text drops the template. "ÁGUA" and
  // "água" both stay because Á and á are not folded together. Of nine templates, four remain.
  p.planTemplates = {{"Dieta", "text a"},     {"dieta", "text b"},
                     {"   ", "text c"},       {"Exercício", ""},
                     {" DIETA ", "text d"},   {"ÁGUA", "1"},
                     {"água", "2"},           {"Água", "3"} /* repeats ÁGUA: only A to Z fold */,
                     {"  Meia  ", "  usar  "}};
  p.ia = {Provider::local, "  sk-1 ", " m ", " http://x "};
  p.transcricao.chartModel = "  cm  ";
  p.transcricao.liveModel = "  lm  ";
  p.transcricao.chartPrompt = "\n\nprompt  ";
  p.transcricao.terms = " t ";
  p.patientsFolder = " /p ";

  struct {
    std::optional<std::string> logo;
    std::optional<std::string> fica;
  } logos[] = {
      {logo.string(), logo.string()},
      {pasta.string(), std::nullopt},                    // a folder is no file
      {(pasta / "apagado.png").string(), std::nullopt},  // missing
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& l : logos) {
    p.reportHeader.logoPath = l.logo;
    EXPECT_EQ(limpar_preferencias(p).reportHeader.logoPath, l.fica) << l.logo.value_or("(none)");
  }

  const Prefs limpa = limpar_preferencias(p);
  EXPECT_EQ(limpa.reportHeader.clinician, "Dra. Ana");
  EXPECT_EQ(limpa.reportHeader.credential, "CRM");
  EXPECT_EQ(limpa.reportHeader.clinic, "Clínica");
  EXPECT_EQ(limpa.reportHeader.address, "Rua 1");
  EXPECT_EQ(limpa.reportHeader.contact, "(11) 5555");
  // Stops the test on a wrong count, since the loop below indexes four entries.
  ASSERT_EQ(limpa.planTemplates.size(), 4u);
  const std::pair<const char*, const char*> modelos[] = {
      {"Dieta", "text a"}, {"ÁGUA", "1"}, {"água", "2"}, {"Meia", "usar"}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(limpa.planTemplates[k].name, modelos[k].first);
    EXPECT_EQ(limpa.planTemplates[k].text, modelos[k].second);
  }
  EXPECT_EQ(limpa.ia.apiKey, "sk-1");
  EXPECT_EQ(limpa.ia.model, "m");
  EXPECT_EQ(limpa.ia.baseUrl, "http://x");
  EXPECT_EQ(limpa.ia.provider, Provider::local);
  EXPECT_EQ(limpa.transcricao.chartModel, "cm");
  // Of the transcription fields checked here only chartModel is trimmed; liveModel, the prompt and
  // the terms keep their spaces, as does patientsFolder.
  EXPECT_EQ(limpa.transcricao.liveModel, "  lm  ");
  EXPECT_EQ(limpa.transcricao.chartPrompt, "\n\nprompt  ");
  EXPECT_EQ(limpa.transcricao.terms, " t ");
  EXPECT_EQ(limpa.patientsFolder, " /p ");
}

TEST(DocumentoDePreferencias, EscritorDoProvedor) {
  // Starting from "x" shows that the writer appends to the string and does not replace what it
  // holds.
  std::string s = "x";
  escrever_provedor(Provider::openRouter, s);
  escrever_provedor(Provider::local, s);
  EXPECT_EQ(s, R"(x"openRouter""local")");
}

}  // namespace
}  // namespace quorlane
