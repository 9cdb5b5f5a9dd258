#include "app/records/preferences.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <thread>

#include "app/commands/handlers.hpp"
#include "core/llm/ai_settings.hpp"
#include "platform/credentials/credentials_memory.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

using teste::escrever_arquivo;

class Preferencias : public ::testing::Test {
 protected:
  void SetUp() override {
    cofre_ = std::make_shared<CofreEmMemoria>();
    app_ = criar(pasta_ / "dados");
  }

  std::unique_ptr<Aplicativo> criar(fs::path dados) {
    OpcoesDoAplicativo o;
    o.pasta_de_dados = std::move(dados);
    o.trabalhadores = 1;
    o.credenciais = cofre_;
    o.permitir_pasta_e_logo = [this](const Prefs& p) {
      permitidos_.push_back(p.patientsFolder.value_or(""));
    };
    return std::make_unique<Aplicativo>(std::move(o));
  }

  fs::path documento() const { return pasta_ / "dados" / "preferencias.json"; }

  // The commands' reply for `p`, whose key (none, or one that passes) leaves
  // nothing to say of it.
  static std::string resposta(const Prefs& p) {
    Json o = para_json(p);
    for (Membro& m : o.membros())
      if (m.chave == "ia") m.valor.com("apiKeyProblem", Json());
    return escrever_compacto(o);
  }

  Resultado<Json> salvar(const std::string& argumentos) {
    auto json = ler_json(argumentos, {.posicoes = false});
    EXPECT_TRUE(json) << argumentos;
    return salvar_preferencias(*app_, Argumentos("salvar_preferencias", *json));
  }

  teste::PastaTemporaria temporaria_;
  fs::path pasta_ = temporaria_.caminho();
  std::shared_ptr<CofreEmMemoria> cofre_;
  std::unique_ptr<Aplicativo> app_;
  std::vector<std::string> permitidos_;
};

TEST_F(Preferencias, PrimeiraExecucaoDaOPadrao) {
  EXPECT_EQ(escrever_compacto(para_json(carregar_preferencias(*app_))),
            escrever_compacto(para_json(Prefs{})));
  EXPECT_FALSE(fs::exists(documento()));  // loading writes nothing
}

// A document that breaks a rule loads as the defaults, silently, and is left
// as it is until the next save.
TEST_F(Preferencias, DocumentoInvalidoDaOPadraoSemMexerNoArquivo) {
  fs::create_directories(documento().parent_path());
  const std::string invalido = R"({"patientsFolder":"/p","followUpMonths":6.0})";
  escrever_arquivo(documento(), invalido);
  cofre_->definir_conteudo("sk-guardada");
  Prefs esperado;
  esperado.ia.apiKey = "sk-guardada";  // the key still comes from the store
  EXPECT_EQ(escrever_compacto(para_json(carregar_preferencias(*app_))), escrever_compacto(para_json(esperado)));
  EXPECT_EQ(teste::ler_arquivo(documento()), invalido);
}

TEST_F(Preferencias, SalvarVazioGuardaERespondeOPadrao) {
  auto r = salvar(R"({"preferencias":{}})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(escrever_compacto(*r), resposta(Prefs{}));
  EXPECT_EQ(teste::ler_arquivo(documento()), escrever_preferencias_json(Prefs{}));
  EXPECT_EQ(permitidos_.size(), 1u);
}

TEST_F(Preferencias, BlocoOpenrouterGuardadoComoIa) {
  auto r = salvar(R"({"preferencias":{"openrouter":{"provider":"local","model":" m "}}})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(escrever_compacto(*r->membro("ia")),
            R"({"provider":"local","apiKey":"","model":"m","baseUrl":"","apiKeyProblem":null})");
  const std::string texto = teste::ler_arquivo(documento());
  EXPECT_NE(texto.find("\"ia\": {\n    \"provider\": \"local\""), std::string::npos);
  EXPECT_EQ(texto.find("openrouter"), std::string::npos);
}

// Rejected arguments leave the document and the page scope untouched.
TEST_F(Preferencias, ArgumentosRecusados) {
  ASSERT_TRUE(salvar(R"({"preferencias":{"photoInReport":true}})"));
  const std::string antes = teste::ler_arquivo(documento());
  const struct {
    const char* argumentos;
    const char* texto;
  } casos[] = {
      {R"({"preferencias":{"ia":{},"openrouter":{}}})",
       "invalid args `preferencias` for command `salvar_preferencias`: duplicate field "
       "`openrouter`"},
      {R"({})",
       "invalid args `preferencias` for command `salvar_preferencias`: command salvar_preferencias "
       "missing "
       "required key preferencias"},
      {R"({"preferencias":{"followUpMonths":6.5}})",
       "invalid args `preferencias` for command `salvar_preferencias`: invalid type: floating "
       "point `6.5`, "
       "expected u32"},
      {R"({"preferencias":{"followUpMonths":-1}})",
       "invalid args `preferencias` for command `salvar_preferencias`: invalid value: integer "
       "`-1`, expected u32"},
      {R"({"preferencias":{"transcricao":{"model":"Precise"}}})",
       "invalid args `preferencias` for command `salvar_preferencias`: unknown variant `Precise`, "
       "expected one "
       "of `auto`, `light`, `precise`"},
      {R"({"preferencias":{"acceptedTerms":{"version":1}}})",
       "invalid args `preferencias` for command `salvar_preferencias`: missing field `at`"},
      {R"({"preferencias":{"reportHeader":{"clinic":null}}})",
       "invalid args `preferencias` for command `salvar_preferencias`: invalid type: null, "
       "expected a string"},
      {R"({"preferencias":{"planTemplates":[{"name":"x"}]}})",
       "invalid args `preferencias` for command `salvar_preferencias`: missing field `text`"},
  };
  for (const auto& c : casos) {
    auto r = salvar(c.argumentos);
    ASSERT_FALSE(r) << c.argumentos;
    EXPECT_EQ(r.error(), c.texto);
  }
  EXPECT_EQ(teste::ler_arquivo(documento()), antes);
  EXPECT_EQ(permitidos_.size(), 1u);
}

TEST_F(Preferencias, RespostaLimpaEAceitaNulos) {
  auto r = salvar(
      R"({"preferencias":{"patientsFolder":"/p","followUpMonths":0,"reportHeader":{"clinic":"  C  ",)"
      R"("logoPath":"/nao/existe.png"},"planTemplates":[{"name":"Dieta","text":"a"},{"name":"DIETA","text":"b"},)"
      R"({"name":" ","text":"c"}],"transcricao":{"liveProvider":null},"acceptedTerms":null}})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->membro("patientsFolder")->texto(), "/p");
  EXPECT_EQ(escrever_compacto(*r->membro("followUpMonths")), "0");
  EXPECT_EQ(
      escrever_compacto(*r->membro("reportHeader")),
      R"({"clinician":"","credential":"","clinic":"C","address":"","contact":"","logoPath":null})");
  EXPECT_EQ(escrever_compacto(*r->membro("planTemplates")), R"([{"name":"Dieta","text":"a"}])");
  EXPECT_EQ(escrever_compacto(*r->membro("transcricao")),
            escrever_compacto(*para_json(Prefs{}).membro("transcricao")));
  EXPECT_EQ(permitidos_, std::vector<std::string>{"/p"});
  // What was answered is what the next load reads.
  EXPECT_EQ(resposta(carregar_preferencias(*app_)), escrever_compacto(*r));
}

TEST_F(Preferencias, ChaveAparadaVaiSoParaOCofre) {
  const std::string chave = "sk-or-v1-abc0123456789def";
  auto r = salvar(R"({"preferencias":{"ia":{"apiKey":"  )" + chave + R"(  "}}})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->membro("ia")->membro("apiKey")->texto(), chave);
  EXPECT_EQ(cofre_->conteudo(), chave);
  EXPECT_EQ(teste::ler_arquivo(documento()).find(chave), std::string::npos);
  EXPECT_EQ(carregar_preferencias(*app_).ia.apiKey, chave);
  // An empty key removes it.
  ASSERT_TRUE(salvar(R"({"preferencias":{"ia":{"apiKey":""}}})"));
  EXPECT_FALSE(cofre_->conteudo());
  EXPECT_EQ(carregar_preferencias(*app_).ia.apiKey, "");
}

TEST_F(Preferencias, ChaveDeDocumentoAntigoVaiParaOCofre) {
  fs::create_directories(documento().parent_path());
  escrever_arquivo(
      documento(),
      R"({"ia":{"provider":"openRouter","apiKey":" sk-antiga ","model":"m"},"reportHeader":{"clinic":" C "}})");
  const Prefs p = carregar_preferencias(*app_);
  EXPECT_EQ(p.ia.apiKey, "sk-antiga");
  EXPECT_EQ(cofre_->conteudo(), "sk-antiga");
  const std::string texto = teste::ler_arquivo(documento());
  EXPECT_EQ(texto.find("sk-antiga"), std::string::npos);
  EXPECT_NE(texto.find("\"apiKey\": \"\""), std::string::npos);
  EXPECT_NE(texto.find("\"clinic\": \"C\""), std::string::npos);  // cleaned by the save
  EXPECT_NE(texto.find("\"model\": \"m\""), std::string::npos);
  EXPECT_EQ(carregar_preferencias(*app_).ia.apiKey, "sk-antiga");
}

TEST_F(Preferencias, ChaveAntigaFicaQuandoOCofreNaoGrava) {
  fs::create_directories(documento().parent_path());
  const std::string antigo = R"({"ia":{"apiKey":"sk-antiga"}})";
  escrever_arquivo(documento(), antigo);
  cofre_->definir_inalcancavel(true);
  EXPECT_EQ(carregar_preferencias(*app_).ia.apiKey, "sk-antiga");
  EXPECT_EQ(teste::ler_arquivo(documento()), antigo);
}

// A key that could not be read is not deleted by the next save of a form
// that showed it empty.
TEST_F(Preferencias, LeituraFalhaNaoViraRemocao) {
  cofre_->definir_conteudo("sk-guardada");
  cofre_->definir_falha(true);
  EXPECT_EQ(carregar_preferencias(*app_).ia.apiKey, "");
  cofre_->definir_falha(false);
  ASSERT_TRUE(salvar(R"({"preferencias":{"photoInReport":true}})"));
  EXPECT_EQ(cofre_->conteudo(), "sk-guardada");
  // Once the key was read, clearing the field does remove it.
  EXPECT_EQ(carregar_preferencias(*app_).ia.apiKey, "sk-guardada");
  ASSERT_TRUE(salvar(R"({"preferencias":{}})"));
  EXPECT_FALSE(cofre_->conteudo());
}

// A key that cannot be told from the text of the answers is refused with
// the reason and what to do; nothing is saved, the stored key stays.
TEST_F(Preferencias, ChaveQueSeConfundeComOTextoERecusada) {
  cofre_->definir_conteudo("sk-or-v1-guardada-0123456789");
  for (const char* chave : {"1234", "sk-1", "dor nas pernas", "hipercolesterolemiafamiliar",
                            "consulta2025paciente"}) {
    auto r = salvar(R"({"preferencias":{"followUpMonths":2,"ia":{"apiKey":)" + texto_json(chave) + "}}}");
    ASSERT_FALSE(r) << chave;
    EXPECT_EQ(r.error(), conferir_chave_da_ia(chave).error()) << chave;
    EXPECT_EQ(cofre_->conteudo(), "sk-or-v1-guardada-0123456789");
    EXPECT_FALSE(fs::exists(documento()));
  }
}

// A key stored before the settings refused such keys (by an earlier
// version, or by hand in the document) blocks no save: sent back unchanged
// with the other settings, as the page sends the whole object, it stays,
// and the others are saved. Every reply says it is not used, where the page
// shows the key; the document never holds that. A new key is checked.
TEST_F(Preferencias, ChaveFracaGuardadaAntesNaoImpedeAsOutras) {
  fs::create_directories(documento().parent_path());
  escrever_arquivo(documento(), R"({"ia":{"apiKey":" 2x500mg1x1000mg3x250mg "},"followUpMonths":3})");
  const std::string aviso = "a chave do OpenRouter guardada não é usada, porque o app não conseguiria escondê-la do "
                            "texto das respostas: a chave da IA parece feita só de números, datas, horas e "
                            "abreviações comuns, como as de uma dose ou de um exame, que as respostas também trazem "
                            "(a do OpenRouter começa com “sk-or-”); copie de novo a chave inteira, como o site do "
                            "OpenRouter a mostra";
  auto lidas = ler_preferencias(*app_, Argumentos("ler_preferencias", Json::objeto()));
  ASSERT_TRUE(lidas) << lidas.error();
  EXPECT_EQ(escrever_compacto(*lidas->membro("ia")),
            R"({"provider":"openRouter","apiKey":"2x500mg1x1000mg3x250mg","model":"","baseUrl":"",)"
            R"("apiKeyProblem":)" + texto_json(aviso) + "}");
  EXPECT_EQ(cofre_->conteudo(), "2x500mg1x1000mg3x250mg");

  // The page's save of another panel: what it read, one setting changed.
  Json pedido = *lidas;
  for (Membro& m : pedido.membros())
    if (m.chave == "followUpMonths") m.valor = Json(6);
  Json argumentos = Json::objeto();
  argumentos.com("preferencias", std::move(pedido));
  auto salvas = salvar_preferencias(*app_, Argumentos("salvar_preferencias", argumentos));
  ASSERT_TRUE(salvas) << salvas.error();
  EXPECT_EQ(escrever_compacto(*salvas->membro("followUpMonths")), "6");
  EXPECT_EQ(salvas->membro("ia")->membro("apiKeyProblem")->texto(), aviso);
  EXPECT_EQ(carregar_preferencias(*app_).followUpMonths, 6u);
  EXPECT_EQ(cofre_->conteudo(), "2x500mg1x1000mg3x250mg");
  const std::string texto = teste::ler_arquivo(documento());
  EXPECT_EQ(texto.find("2x500mg"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("apiKeyProblem"), std::string::npos) << texto;

  // Another weak key typed in its place is refused, and the stored one stays.
  auto outra = salvar(R"({"preferencias":{"followUpMonths":9,"ia":{"apiKey":"2025-03-0510:3012mg3x"}}})");
  ASSERT_FALSE(outra);
  EXPECT_EQ(outra.error(), conferir_chave_da_ia("2025-03-0510:3012mg3x").error());
  EXPECT_EQ(cofre_->conteudo(), "2x500mg1x1000mg3x250mg");
  EXPECT_EQ(carregar_preferencias(*app_).followUpMonths, 6u);

  // Replaced by a key the settings accept: nothing more to say.
  auto trocada = salvar(R"({"preferencias":{"ia":{"apiKey":"sk-or-v1-0123456789abcdef0123"}}})");
  ASSERT_TRUE(trocada) << trocada.error();
  EXPECT_TRUE(trocada->membro("ia")->membro("apiKeyProblem")->nulo());
  EXPECT_EQ(cofre_->conteudo(), "sk-or-v1-0123456789abcdef0123");
}

TEST_F(Preferencias, CofreInalcancavel) {
  cofre_->definir_inalcancavel(true);
  // No key known: removing it counts as done.
  ASSERT_TRUE(salvar(R"({"preferencias":{"followUpMonths":3}})"));
  EXPECT_TRUE(fs::exists(documento()));
  const std::string antes = teste::ler_arquivo(documento());
  // A key cannot be stored: the save fails and the document stays.
  auto r = salvar(R"({"preferencias":{"ia":{"apiKey":"sk-or-v1-1111222233334444"},"followUpMonths":6}})");
  ASSERT_FALSE(r);
  EXPECT_EQ(
      r.error(),
      "não consegui guardar a chave da IA no chaveiro do sistema: cofre de teste inalcançável");
  EXPECT_EQ(r.error().find("sk-or"), std::string::npos);
  EXPECT_EQ(teste::ler_arquivo(documento()), antes);

  // With a key known from this run, a removal that cannot reach the store fails.
  cofre_->definir_inalcancavel(false);
  ASSERT_TRUE(salvar(R"({"preferencias":{"ia":{"apiKey":"sk-or-v1-1111222233334444"}}})"));
  cofre_->definir_inalcancavel(true);
  auto remocao = salvar(R"({"preferencias":{}})");
  ASSERT_FALSE(remocao);
  EXPECT_EQ(
      remocao.error(),
      "não consegui apagar a chave da IA do chaveiro do sistema: cofre de teste inalcançável");
}

TEST_F(Preferencias, SobraDeNovoNaoPerdeAsPreferencias) {
  ASSERT_TRUE(salvar(R"({"preferencias":{"patientsFolder":"/pacientes"}})"));
  // A crash after writing the temporary file and before the rename.
  escrever_arquivo(fs::path(documento()) += ".novo", "{\"patientsFolder\": \"/meio");
  EXPECT_EQ(carregar_preferencias(*app_).patientsFolder, "/pacientes");
  ASSERT_TRUE(salvar(R"({"preferencias":{"patientsFolder":"/outra"}})"));
  EXPECT_FALSE(fs::exists(fs::path(documento()) += ".novo"));
  EXPECT_EQ(carregar_preferencias(*app_).patientsFolder, "/outra");
}

TEST_F(Preferencias, PastaQueNaoDaParaCriar) {
  fs::create_directories(pasta_);
  escrever_arquivo(pasta_ / "arquivo", "x");
  auto app = criar(pasta_ / "arquivo" / "dados");
  auto r = gravar_preferencias(*app, Prefs{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "não consegui criar " + (pasta_ / "arquivo" / "dados").string() + ": não é uma pasta");
}

TEST_F(Preferencias, ArquivoQueNaoDaParaGravar) {
  fs::create_directories(documento());  // a folder in the document's place
  auto r = gravar_preferencias(*app_, Prefs{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "não consegui gravar " + documento().string() + ": é uma pasta");
}

// Changes made at the same time through alterar_preferencias all survive.
TEST_F(Preferencias, AlteracoesSimultaneasNaoSePerdem) {
  std::vector<std::thread> linhas;
  for (int t = 0; t < 6; ++t)
    linhas.emplace_back([this, t] {
      for (int k = 0; k < 5; ++k) {
        auto r = alterar_preferencias(*app_, [&](Prefs& p) {
          p.planTemplates.push_back({"m" + std::to_string(t) + "-" + std::to_string(k), "texto"});
        });
        EXPECT_TRUE(r);
      }
    });
  for (auto& l : linhas) l.join();
  EXPECT_EQ(carregar_preferencias(*app_).planTemplates.size(), 30u);
}

TEST_F(Preferencias, LeituraSemChaveNaoPerguntaAoCofre) {
  cofre_->definir_conteudo("sk-or-v1-guardada-0123456789");
  ASSERT_TRUE(salvar(R"({"preferencias":{"patientsFolder":"/p","ia":{"apiKey":"sk-or-v1-guardada-0123456789"}}})"));
  cofre_->definir_inalcancavel(true);
  const Prefs p = carregar_preferencias_sem_chave(*app_);
  EXPECT_EQ(p.patientsFolder, "/p");
  EXPECT_EQ(p.ia.apiKey, "");
}

TEST(PastaDeDados, PeloAmbiente) {
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> home_antes =
      home ? std::optional<std::string>(home) : std::nullopt;
  const std::optional<std::string> xdg_antes = xdg ? std::optional<std::string>(xdg) : std::nullopt;
  ::setenv("HOME", "/home/medica", 1);
  ::setenv("XDG_DATA_HOME", "/dados/xdg", 1);
  EXPECT_EQ(pasta_de_dados_padrao(), fs::path("/dados/xdg/br.quorlane.tools"));
  ::setenv("XDG_DATA_HOME", "relativo", 1);  // not absolute: ignored
  EXPECT_EQ(pasta_de_dados_padrao(), fs::path("/home/medica/.local/share/br.quorlane.tools"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(pasta_de_dados_padrao(), fs::path("/home/medica/.local/share/br.quorlane.tools"));
  if (home_antes) ::setenv("HOME", home_antes->c_str(), 1);
  if (xdg_antes) ::setenv("XDG_DATA_HOME", xdg_antes->c_str(), 1);
}

}  // namespace
}  // namespace quorlane
