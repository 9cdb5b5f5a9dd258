// The vocabulary commands through the real dispatcher: the factory texts, the
// prompt counts, and teaching a correction (preferences written through the
// one writer, the conversation's segments and the page's texts corrected).

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "app/records/preferences.hpp"
#include "core/common/text.hpp"
#include "core/speech/corrections.hpp"
#include "core/speech/vocabulary.hpp"
#include "platform/credentials/credentials_memory.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// Each test gets its own application, data folder and in-memory key store. The members are
// destroyed in reverse order, so app_ goes before the temporary folder that holds its data.
class Vocabulario : public ::testing::Test {
 protected:
  void SetUp() override {
    cofre_->definir_conteudo("sk-guardada");
    OpcoesDoAplicativo o;
    o.pasta_de_dados = pasta_.caminho() / "dados";
    o.trabalhadores = 1;
    o.credenciais = cofre_;
    app_ = std::make_unique<Aplicativo>(std::move(o));
  }

  Resposta chamar(std::string nome, std::string_view argumentos) {
    return teste::chamar(*app_, std::move(nome), argumentos);
  }
  fs::path documento() const { return app_->pasta_de_dados() / "preferencias.json"; }

  // Puts segments straight into the conversation, as if a recording had produced them. A failed
  // ASSERT_TRUE leaves only this helper: the test itself goes on, already marked as failed.
  void definir_trechos(std::vector<std::string> textos) {
    auto conversa = app_->transcricao().conversa->travar();
    ASSERT_TRUE(conversa);
    for (auto& t : textos) (*conversa)->trechos.push_back(Segment{0, 1000, 0, std::move(t)});
  }
  std::vector<std::string> trechos() {
    // Reads through a poisoned lock as well, so ConversaTravadaFicaComoEstava can still check the
    // segments after the lock was broken.
    auto conversa = app_->transcricao().conversa->travar_mesmo_envenenado();
    std::vector<std::string> r;
    for (const auto& s : conversa->trechos) r.push_back(s.text);
    return r;
  }

  teste::PastaTemporaria pasta_;
  std::shared_ptr<CofreEmMemoria> cofre_ = std::make_shared<CofreEmMemoria>();
  std::unique_ptr<Aplicativo> app_;
};

TEST_F(Vocabulario, TextosDeFabrica) {
  const auto r = chamar("vocabulario_de_fabrica", "{}");
  ASSERT_TRUE(r.sucesso);
  // The reply is a plain two-item list, with the terms first and the corrections second. The page
  // has only the position to tell them apart.
  Json esperado = Json::lista();
  esperado.acrescentar(DEFAULT_TERMS).acrescentar(DEFAULT_CORRECTIONS);
  EXPECT_EQ(r.json, escrever_compacto(esperado));
  EXPECT_TRUE(r.json.starts_with(R"(["Dravell\nquorlane\n)"));
  EXPECT_TRUE(
      r.json.ends_with(R"(levo tiroxina = levotiroxina\ndoença seríaca = doença celíaca"])"));
}

TEST_F(Vocabulario, ContextoDaTranscricao) {
  auto r = chamar("contexto_da_transcricao", R"({"termos":""})");
  ASSERT_TRUE(r.sucesso) << r.json;
  const Json v = *ler_json(r.json);
  ASSERT_EQ(v.membros().size(), 3u);
  EXPECT_EQ(v.membros()[0].chave, "text");
  // Characters are counted, not bytes: an accented letter takes two bytes in UTF-8, so size()
  // would give a larger number.
  EXPECT_EQ(contar_caracteres(v.membros()[0].valor.texto()), 594u);
  EXPECT_TRUE(r.json.ends_with(R"(diosmina.","used":46,"total":46})"));

  // The four lines give two terms: "dexa" repeats "DEXA" when case is ignored, the blank line is
  // dropped, and the first spelling is the one kept. The total counts what is left after this, not
  // the lines typed.
  r = chamar("contexto_da_transcricao", R"({"termos":"DEXA\ndexa\n\nTanita"})");
  EXPECT_EQ(r.json,
            R"({"text":"Consulta médica de quorlane. Termos: DEXA, Tanita.","used":2,"total":2})");

  r = chamar("contexto_da_transcricao", R"({"termos":7})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(
      r.json,
      R"("invalid args `termos` for command `contexto_da_transcricao`: invalid type: integer `7`, expected a string")");
}

TEST_F(Vocabulario, EnsinarNaPastaNovaReescreveAListaDeFabrica) {
  // The three segments cover the matching rule: "dexa" inside a sentence is replaced, "DEXA" is
  // replaced despite its case, and "Dexametasona" stays because only whole words match.
  definir_trechos({"fiz a dexa ontem", "Dexametasona", "DEXA"});
  const auto r =
      chamar("ensinar_correcao",
             R"j({"de":"  Dexa ","para":"DEXA (exame)","textos":["a dexa.","dexametasona",""]})j");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json, R"(["a DEXA (exame).","dexametasona",""])");
  EXPECT_EQ(trechos(),
            (std::vector<std::string>{"fiz a DEXA (exame) ontem", "Dexametasona", "DEXA (exame)"}));

  // With no preferences saved yet, the rule is added after the factory corrections, so the saved
  // text holds the complete list and not just the new line. The blanks around "  Dexa " are
  // trimmed, but its capital letter is kept.
  const Prefs p = carregar_preferencias(*app_);
  EXPECT_EQ(p.transcricao.corrections, ensinar_no_texto_de_correcoes("", {"Dexa", "DEXA (exame)"}));
  EXPECT_TRUE(p.transcricao.corrections.ends_with(
      "\nevorix = Evorix\ndrenagem ilinfática = drenagem linfática\n"
      "eco doppler = ecodoppler\neco-doppler = ecodoppler\n"
      "venvance = Venvanse\nassimoto = Hashimoto\n"
      "ashimoto = Hashimoto\nhashimotto = Hashimoto\n"
      "levou tiroxina = levotiroxina\nlevo tiroxina = levotiroxina\n"
      "doença seríaca = doença celíaca\nDexa = DEXA (exame)"));
  // The key stays in the store and out of the document.
  EXPECT_EQ(cofre_->conteudo(), "sk-guardada");
  EXPECT_EQ(teste::ler_arquivo(documento()).find("sk-guardada"), std::string::npos);
}

TEST_F(Vocabulario, EnsinarGuardaLinhasEmBrancoENotas) {
  Prefs p;
  // Two lines here already correct the same word, one with "=" and one with "->" in capitals.
  // Teaching "monjaro" again removes both and adds the new rule at the end, while the heading, the
  // blank line and the loose note keep their text and order.
  p.transcricao.corrections = "# da clínica\n\nmonjaro = Mounjaro\nnota solta\nMONJARO -> M";
  p.transcricao.terms = "Mounjaro";
  ASSERT_TRUE(gravar_preferencias(*app_, p));
  const auto r =
      chamar("ensinar_correcao", R"({"de":"monjaro","para":"Mounjaro®","textos":["monjaro"]})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json, R"(["Mounjaro®"])");
  const Prefs depois = carregar_preferencias(*app_);
  EXPECT_EQ(depois.transcricao.corrections, "# da clínica\n\nnota solta\nmonjaro = Mounjaro®");
  EXPECT_EQ(depois.transcricao.terms, "Mounjaro");  // nothing else changes
}

TEST_F(Vocabulario, RecusasNaoMudamNada) {
  definir_trechos({"dexa"});
  // The refused inputs are a blank wrong word, "=" in the wrong word, a line break in the right
  // one, and a missing text list. A rule is saved as one "wrong = right" line, which the second
  // and third would break.
  const struct {
    const char* argumentos;
    const char* erro;
  } casos[] = {
      {R"({"de":" ","para":"x","textos":[]})", R"("escreva a palavra errada e a certa")"},
      {R"({"de":"a=b","para":"x","textos":[]})",
       R"("a correção não pode ter “=” nem quebra de linha")"},
      {R"({"de":"a","para":"x\ny","textos":[]})",
       R"("a correção não pode ter “=” nem quebra de linha")"},
      {R"({"de":"a","para":"x"})",
       R"("invalid args `textos` for command `ensinar_correcao`: command ensinar_correcao missing required key textos")"},
  };
  for (const auto& c : casos) {
    const auto r = chamar("ensinar_correcao", c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.argumentos;
    EXPECT_EQ(r.json, c.erro) << c.argumentos;
  }
  // No document exists at all: neither building the application nor a refused call writes one.
  // This check has to come before the last call below, which succeeds and saves.
  EXPECT_FALSE(fs::exists(documento()));
  EXPECT_EQ(trechos(), std::vector<std::string>{"dexa"});

  // The "=" is refused in the wrong word only; the right one may contain it.
  const auto r = chamar("ensinar_correcao", R"({"de":"dexa","para":"a=b","textos":["dexa"]})");
  EXPECT_EQ(r.json, R"(["a=b"])");
}

TEST_F(Vocabulario, FalhaAoGravarNaoMudaNada) {
  definir_trechos({"dexa"});
  // A directory at the document's path makes the write fail whatever the user's permissions are.
  fs::create_directories(documento());  // a folder in the document's place
  const auto r = chamar("ensinar_correcao", R"({"de":"dexa","para":"X","textos":["dexa"]})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(r.json, texto_json("não consegui gravar " + documento().string() + ": é uma pasta"));
  // The segments still say "dexa", so a correction that could not be saved is not applied to the
  // conversation either.
  EXPECT_EQ(trechos(), std::vector<std::string>{"dexa"});
  EXPECT_TRUE(fs::is_empty(documento()));
}

TEST_F(Vocabulario, ConversaTravadaFicaComoEstava) {
  definir_trechos({"dexa"});
  // The exception destroys the guard while the lock is held, and that is what poisons it. The
  // guard must therefore be a local of this try block.
  try {
    auto conversa = app_->transcricao().conversa->travar();
    throw std::runtime_error("um trabalhador caiu");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(app_->transcricao().conversa->envenenado());
  const auto r = chamar("ensinar_correcao", R"({"de":"dexa","para":"X","textos":["dexa"]})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json, R"(["X"])");
  // A poisoned conversation does not stop the command: the page's texts are corrected and the rule
  // is saved, and only the segments are left alone.
  EXPECT_EQ(trechos(), std::vector<std::string>{"dexa"});
  EXPECT_TRUE(carregar_preferencias(*app_).transcricao.corrections.ends_with("\ndexa = X"));
}

}  // namespace
}  // namespace quorlane
