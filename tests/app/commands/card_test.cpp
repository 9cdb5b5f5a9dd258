// The scale-card commands through the real dispatcher, with folders standing
// in for the mounted media: detection, the card named at start-up, the
// import of the example card, and the weighing's checks before it is stored.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/records/record_store.hpp"
#include "platform/volumes/volumes_fixed.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;

const fs::path kCartaoDeExemplo = fs::path(QUORLANE_FIXTURES) / "scale_card";

std::string json_de(const fs::path& pasta, std::string_view rotulo) {
  return "{\"dataDir\":\"" + pasta.string() + "\",\"label\":\"" + std::string(rotulo) + "\"}";
}

class ComandosDoCartao : public ::testing::Test {
 protected:
  void SetUp() override { ::unsetenv("QUORLANE_TOOLS_CARTAO"); }
  void TearDown() override { ::unsetenv("QUORLANE_TOOLS_CARTAO"); }

  Aplicativo& app(std::vector<std::string> argumentos = {}) {
    OpcoesDoAplicativo o{pasta_.caminho() / "dados", {}, 1};
    o.volumes = midias_;
    o.argumentos = std::move(argumentos);
    app_ = std::make_unique<Aplicativo>(std::move(o));
    return *app_;
  }
  fs::path raiz() const { return pasta_.caminho(); }

  teste::PastaTemporaria pasta_;
  std::shared_ptr<VolumesFixos> midias_ = std::make_shared<VolumesFixos>();
  std::unique_ptr<Aplicativo> app_;
};

TEST_F(ComandosDoCartao, DetectarListaAsMidiasNaOrdemDelas) {
  auto& a = app();
  EXPECT_EQ(teste::chamar(a, "detectar_cartoes", "{}").json, "[]");
  escrever_arquivo(raiz() / "E/TANITA/GRAPHV1/DATA/DATA2.CSV", "");
  escrever_arquivo(raiz() / "D/DATA1.CSV", "");
  midias_->definir({raiz() / "E", raiz() / "vazia", raiz() / "D"});
  const auto r = teste::chamar(a, "detectar_cartoes", "{}");
  ASSERT_TRUE(r.sucesso);
  EXPECT_EQ(r.json, "[" + json_de(raiz() / "E/TANITA/GRAPHV1/DATA", "DATA") + "," +
                        json_de(raiz() / "D", (raiz() / "D").string()) + "]");

  fs::create_directories(raiz() / "F\xFF/DATA");
  escrever_arquivo(raiz() / "F\xFF/DATA/DATA1.CSV", "");
  midias_->definir({raiz() / "F\xFF"});
  const auto ruim = teste::chamar(a, "detectar_cartoes", "{}");
  EXPECT_FALSE(ruim.sucesso);
  EXPECT_EQ(ruim.json, "\"path contains invalid UTF-8 characters\"");
}

TEST_F(ComandosDoCartao, CartaoInicialPelaVariavelEDepoisPeloArgumento) {
  escrever_arquivo(raiz() / "arg/TANITA/GRAPHV1/DATA/DATA1.CSV", "");
  escrever_arquivo(raiz() / "copia/TANITA/GRAPHV1/DATA/DATA3.CSV", "");
  fs::create_directories(raiz() / "sem-dados");
  auto& a = app({(raiz() / "arg").string(), "--outro"});

  EXPECT_EQ(teste::chamar(a, "cartao_inicial", "{}").json,
            json_de(raiz() / "arg/TANITA/GRAPHV1/DATA", "arg"));
  ::setenv("QUORLANE_TOOLS_CARTAO", (raiz() / "sem-dados").c_str(), 1);
  EXPECT_EQ(teste::chamar(a, "cartao_inicial", "{}").json,
            json_de(raiz() / "arg/TANITA/GRAPHV1/DATA", "arg"))
      << "nothing where the variable points: the argument";
  ::setenv("QUORLANE_TOOLS_CARTAO", (raiz() / "copia/TANITA/GRAPHV1/DATA/DATA3.CSV").c_str(), 1);
  EXPECT_EQ(teste::chamar(a, "cartao_inicial", "{}").json,
            json_de(raiz() / "copia/TANITA/GRAPHV1/DATA", "copia"))
      << "read anew at every call";

  auto& sem = app();
  ::setenv("QUORLANE_TOOLS_CARTAO", "", 1);
  EXPECT_EQ(teste::chamar(sem, "cartao_inicial", "{}").json, "null");
  ::unsetenv("QUORLANE_TOOLS_CARTAO");
  EXPECT_EQ(teste::chamar(sem, "cartao_inicial", "{}").json, "null");
}

TEST_F(ComandosDoCartao, AbrirOCartaoDeExemplo) {
  auto& a = app();
  const auto r =
      teste::chamar(a, "abrir_cartao", R"({"caminho":")" + kCartaoDeExemplo.string() + "\"}");
  ASSERT_TRUE(r.sucesso) << r.json;
  const auto leitura = ler_json(r.json);
  ASSERT_TRUE(leitura);
  std::vector<std::string> chaves;
  for (const auto& m : leitura->membros()) chaves.push_back(m.chave);
  EXPECT_EQ(chaves, (std::vector<std::string>{"location", "measurements", "errors", "checks"}));
  EXPECT_EQ(escrever_compacto(*leitura->membro("location")),
            json_de(kCartaoDeExemplo / "TANITA/GRAPHV1/DATA", "scale_card"));
  const auto& pesagens = leitura->membro("measurements")->elementos();
  ASSERT_EQ(pesagens.size(), 4u);
  EXPECT_EQ(
      escrever_compacto(pesagens[0]),
      R"({"id":0,"slot":1,"measuredAt":"2024-03-15T14:05:09","sex":"female","ageYears":45.0,"heightCm":165.5,)"
      R"("weightKg":80.0,"bmi":29.2,"activityLevel":2,"bodyFatPercent":38.1,"armRightFatPercent":35.2,)"
      R"("armLeftFatPercent":36.0,"legRightFatPercent":41.3,"legLeftFatPercent":41.0,"trunkFatPercent":36.5,)"
      R"("muscleKg":46.8,"armRightMuscleKg":2.4,"armLeftMuscleKg":2.3,"legRightMuscleKg":7.6,)"
      R"("legLeftMuscleKg":7.5,"trunkMuscleKg":27.0,"boneKg":2.5,"visceralFatRating":8.0,)"
      R"("dailyEnergyKcal":1650.0,"metabolicAgeYears":52.0,"bodyWaterPercent":45.1,"model":"SC-330"})");
  EXPECT_EQ(
      escrever_compacto(pesagens[3]),
      R"({"id":3,"slot":3,"measuredAt":"2025-01-10T00:00:00","sex":"male","ageYears":29.0,"heightCm":172.0,)"
      R"("weightKg":84.6,"bmi":28.6,"activityLevel":3,"bodyFatPercent":22.4,"armRightFatPercent":null,)"
      R"("armLeftFatPercent":null,"legRightFatPercent":null,"legLeftFatPercent":null,"trunkFatPercent":null,)"
      R"("muscleKg":null,"armRightMuscleKg":null,"armLeftMuscleKg":null,"legRightMuscleKg":null,)"
      R"("legLeftMuscleKg":null,"trunkMuscleKg":null,"boneKg":null,"visceralFatRating":null,)"
      R"("dailyEnergyKcal":null,"metabolicAgeYears":null,"bodyWaterPercent":null,"model":null})");
  EXPECT_EQ(escrever_compacto(*leitura->membro("errors")),
            R"j([{"slot":1,"line":4,"reason":"sem peso (Wk)"}])j");
  EXPECT_EQ(
      escrever_compacto(*leitura->membro("checks")),
      R"([{"slot":3,"suspicion":"sexDiffers","detail":"o cadastro do slot muda de sexo entre as pesagens","ids":[2,3]},)"
      R"({"slot":3,"suspicion":"heightDiffers","detail":"altura de 172,0 cm contra 158,0 cm da primeira pesagem","ids":[2,3]},)"
      R"({"slot":3,"suspicion":"ageImpossible","detail":"idade de 29 anos onde a primeira pesagem indicaria cerca de 31","ids":[2,3]}])");
}

TEST_F(ComandosDoCartao, AbrirSemCartaoOuSemArgumento) {
  auto& a = app();
  const struct {
    const char* argumentos;
    std::string texto;
  } casos[] = {
      {"{}",
       "invalid args `caminho` for command `abrir_cartao`: command abrir_cartao missing required "
       "key caminho"},
      {R"({"caminho":3})",
       "invalid args `caminho` for command `abrir_cartao`: invalid type: integer `3`, expected a "
       "string"},
      {R"({"caminho":"/nao/existe "})", "não encontrei DATA1.CSV a partir de /nao/existe "},
  };
  for (const auto& c : casos) {
    const auto r = teste::chamar(a, "abrir_cartao", c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.argumentos;
    EXPECT_EQ(*ler_json(r.json), Json(c.texto)) << c.argumentos;
  }
}

// A slot file that is a symbolic link is no data file, wherever it points
// (here at a real slot file of the example card): it neither makes a folder a
// card nor is read when the folder is opened.
TEST_F(ComandosDoCartao, ArquivoDeDadosQueEUmLinkNaoELido) {
  const fs::path dados = kCartaoDeExemplo / "TANITA/GRAPHV1/DATA";
  const fs::path so_link = raiz() / "SoLink", misto = raiz() / "Misto", so_tres = raiz() / "SoTres";
  fs::create_directories(so_link);
  fs::create_symlink(dados / "DATA1.CSV", so_link / "DATA1.CSV");
  fs::create_directories(misto);
  fs::create_symlink(dados / "DATA1.CSV", misto / "DATA1.CSV");
  fs::copy_file(dados / "DATA3.CSV", misto / "DATA3.CSV");
  fs::create_directories(so_tres);
  fs::copy_file(dados / "DATA3.CSV", so_tres / "DATA3.CSV");
  midias_->definir({so_link, misto});
  auto& a = app();

  // A media root is a root: its label is its whole path.
  EXPECT_EQ(teste::chamar(a, "detectar_cartoes", "{}").json, "[" + json_de(misto, misto.string()) + "]");
  const auto abrir = [&](const fs::path& caminho) {
    return teste::chamar(a, "abrir_cartao", "{\"caminho\":" + texto_json(caminho.string()) + "}");
  };
  for (const fs::path& caminho : {so_link, so_link / "DATA1.CSV"}) {
    const auto r = abrir(caminho);
    EXPECT_FALSE(r.sucesso) << caminho;
    EXPECT_EQ(r.json, texto_json("não encontrei DATA1.CSV a partir de " + caminho.string())) << caminho;
  }
  // Beside a real slot file, the link is left out: the reading is that of
  // the real file alone.
  const auto lido = abrir(misto), so_o_tres = abrir(so_tres);
  ASSERT_TRUE(lido.sucesso) << lido.json;
  ASSERT_TRUE(so_o_tres.sucesso) << so_o_tres.json;
  const Json j = *ler_json(lido.json), esperado = *ler_json(so_o_tres.json);
  ASSERT_FALSE(j.membro("measurements")->elementos().empty());
  for (const Json& m : j.membro("measurements")->elementos()) EXPECT_EQ(escrever_compacto(*m.membro("slot")), "3");
  for (const char* chave : {"measurements", "errors", "checks"})
    EXPECT_EQ(escrever_compacto(*j.membro(chave)), escrever_compacto(*esperado.membro(chave))) << chave;
}

// --- The weighing picked from the card ---------------------------------------------

class PesagemEscolhida : public teste::ComPacientes {
 protected:
  void guardar_bioimpedancia(const std::string& nome, DataHora quando, double peso, double imc) {
    Record r;
    r.id = id_do_registro("bio", quando);
    r.kind = RecordKind::bioimpedance;
    r.measuredAt = quando;
    r.metrics = {{"peso", "Peso", peso, "kg"}, {"imc", "IMC", imc, "kg/m²"}};
    auto pasta = garantir_pasta_do_paciente(*app_, nome);
    ASSERT_TRUE(pasta);
    ASSERT_TRUE(gravar_registro(*app_, nome, *pasta, std::move(r)));
  }
  static std::string exame(double altura, std::string_view sexo = "female",
                           std::string_view quando = "2025-03-20T09:30:00") {
    return R"({"id":5,"slot":2,"measuredAt":")" + std::string(quando) + R"(","sex":")" + std::string(sexo) +
           R"(","ageYears":46,"heightCm":)" + std::to_string(altura) + R"(,"weightKg":78.4})";
  }
};

TEST_F(PesagemEscolhida, ConferirContraAUltimaPesagemGuardada) {
  guardar_bioimpedancia("Ana", DataHora{Dia{2023, 1, 10}, 9}, 50, 20);
  guardar_bioimpedancia("Ana", DataHora{Dia{2024, 3, 15}, 14, 5, 9}, 80, 29.4);
  auto r = chamar("conferir_pesagem", R"({"nome":"ana","exame":)" + exame(172) + "}");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(
      r.json,
      R"j({"slot":2,"suspicion":"heightDiffersFromHistory","detail":"a pesagem tem 172,0 cm e as consultas )j"
      R"j(guardadas indicam cerca de 165,0 cm (consulta de 15/03/2024)","ids":[5]})j");
  EXPECT_EQ(chamar("conferir_pesagem", R"({"nome":"Ana","exame":)" + exame(167) + "}").json,
            "null");
  EXPECT_EQ(chamar("conferir_pesagem", R"({"nome":" ","exame":)" + exame(172) + "}").json, "null");
  EXPECT_EQ(chamar("conferir_pesagem", R"({"nome":"Ana","exame":null})").json, "null");
  EXPECT_EQ(chamar("conferir_pesagem", R"({"nome":"Ana"})").json, "null");
  EXPECT_EQ(chamar("conferir_pesagem", R"({"nome":"Ninguém","exame":)" + exame(172) + "}").json,
            "null");
}

// A man's weighing at her height is doubted for a woman whose stored
// weighings are a woman's: the height alone would let it through.
TEST_F(PesagemEscolhida, OutroSexoQueOdasPesagensGuardadas) {
  const auto r = chamar("guardar_exame", R"({"nome":"Rosa Lima","exame":)" + exame(160, "female") + "}");
  ASSERT_TRUE(r.sucesso) << r.json;
  const auto conferir = [&](std::string_view sexo) {
    return chamar("conferir_pesagem",
                  R"({"nome":"rosa lima","exame":)" + exame(160.5, sexo, "2026-03-10T08:00:00") + "}")
        .json;
  };
  EXPECT_EQ(conferir("male"),
            R"j({"slot":2,"suspicion":"sexDiffersFromHistory","detail":"a pesagem é de sexo masculino e as )j"
            R"j(consultas guardadas são de sexo feminino (consulta de 20/03/2025)","ids":[5]})j");
  EXPECT_EQ(conferir("female"), "null");
}

// A weighing filed for one patient is named for anyone else, whatever their
// own history says; the patient who has it, in any spelling, is not asked.
TEST_F(PesagemEscolhida, PesagemJaGuardadaParaOutroPaciente) {
  const auto guardar = [&](const std::string& nome, double altura) {
    const auto r = chamar("guardar_exame", R"({"nome":")" + nome + R"(","exame":)" + exame(altura) + "}");
    ASSERT_TRUE(r.sucesso) << r.json;
  };
  guardar("Roberto Alves", 165);
  const std::string conferir_165 = R"(,"exame":)" + exame(165) + "}";
  const auto conferir = [&](const std::string& nome, const std::string& resto) {
    return chamar("conferir_pesagem", R"({"nome":")" + nome + R"(")" + resto).json;
  };
  const std::string de_roberto =
      R"({"slot":2,"suspicion":"storedForAnotherPatient","detail":"esta pesagem já está no histórico de Roberto Alves","ids":[5]})";
  EXPECT_EQ(conferir("Rosa Lima", conferir_165), de_roberto);  // no folder yet
  fs::create_directories(pacientes_ / "Rosa Lima");
  EXPECT_EQ(conferir("Rosa Lima", conferir_165), de_roberto);
  EXPECT_EQ(conferir("roberto  álves", conferir_165), "null");
  // Another weighing at the same time (another height) is not his.
  EXPECT_EQ(conferir("Rosa Lima", R"(,"exame":)" + exame(172) + "}"), "null");
  // Filed for two: both are named.
  guardar("Ana Souza", 165);
  EXPECT_EQ(*ler_json(conferir("Rosa Lima", conferir_165))->membro("detail"),
            Json("esta pesagem já está no histórico de Ana Souza e Roberto Alves"));
  // The history decides, not the index: taken out of Roberto's file by hand,
  // it is his no more.
  teste::escrever_arquivo(historico("Roberto Alves"), R"({"version":1,"records":[]})");
  EXPECT_EQ(*ler_json(conferir("Rosa Lima", conferir_165))->membro("detail"),
            Json("esta pesagem já está no histórico de Ana Souza"));
}

// The page says whether the clinician picked the weighing for her and the
// sex chosen at the top; a weighing stored over a doubt carries its mark in
// her file, and neither her sex nor the next check goes by it.
TEST_F(PesagemEscolhida, EscolhaDoClinicoESexoDoTopo) {
  const auto conferir = [&](const std::string& nome, const std::string& resto) {
    const auto r = chamar("conferir_pesagem", R"({"nome":")" + nome + R"(","exame":)" + exame(172, "male") + resto + "}");
    EXPECT_TRUE(r.sucesso) << r.json;
    return r.json == "null" ? std::string("null") : ler_json(r.json)->membro("suspicion")->texto();
  };
  EXPECT_EQ(conferir("Nina Prado", ""), "null");
  EXPECT_EQ(conferir("Nina Prado", R"(,"escolhida":true)"), "null");
  EXPECT_EQ(conferir("Nina Prado", R"(,"escolhida":false)"), "notConfirmed");
  EXPECT_EQ(conferir("Nina Prado", R"(,"escolhida":false,"sexo":null)"), "notConfirmed");
  // The sex chosen agrees with it, as with any man's: still nobody's pick.
  EXPECT_EQ(conferir("Nina Prado", R"(,"escolhida":false,"sexo":"male")"), "notConfirmed");
  EXPECT_EQ(conferir("Nina Prado", R"(,"escolhida":true,"sexo":"male")"), "null");
  EXPECT_EQ(conferir("Nina Prado", R"(,"escolhida":true,"sexo":"female")"), "sexDiffersFromChoice");
  const auto r = chamar("conferir_pesagem", R"({"nome":"Nina Prado","exame":)" + exame(172) + R"(,"sexo":"x"})");
  EXPECT_FALSE(r.sucesso);

  // Two of a man's stored for her over the question, then the sex her
  // history gives is none, and the next man's weighing is still unconfirmed.
  for (const char* quando : {"2025-03-20T09:30:00", "2025-03-21T09:30:00"}) {
    const auto g = chamar("guardar_exame",
                          R"({"nome":"Nina Prado","duvidosa":true,"exame":)" + exame(172, "male", quando) + "}");
    ASSERT_TRUE(g.sucesso) << g.json;
  }
  const Json h = *ler_json(teste::ler_arquivo(historico("Nina Prado")));
  ASSERT_EQ(h.membro("records")->elementos().size(), 2u);
  for (const Json& reg : h.membro("records")->elementos())
    EXPECT_EQ(escrever_compacto(*reg.membro("details")),
              R"([{"label":"Conferência do paciente","value":"guardada apesar da dúvida"}])");
  EXPECT_EQ(conferir("Nina Prado", R"(,"escolhida":false)"), "notConfirmed");
  // Stored again without a doubt, it is hers: no mark, and it confirms the next.
  ASSERT_TRUE(chamar("guardar_exame", R"({"nome":"Nina Prado","exame":)" + exame(172, "male") + "}").sucesso);
  EXPECT_EQ(conferir("Nina Prado", R"(,"escolhida":false)"), "null");
  EXPECT_EQ(chamar("guardar_exame", R"({"nome":"Nina Prado","duvidosa":1,"exame":)" + exame(172, "male") + "}").sucesso,
            false);
}

TEST_F(PesagemEscolhida, RecusasDoConferir) {
  teste::escrever_arquivo(historico("Bia"), "{");
  const struct {
    std::string argumentos;
    std::string texto;
  } casos[] = {
      {R"({"nome":" ","exame":{"id":1}})",
       "invalid args `exame` for command `conferir_pesagem`: missing field `slot`"},
      {R"({"exame":null})",
       "invalid args `nome` for command `conferir_pesagem`: command conferir_pesagem missing "
       "required key nome"},
      {R"({"nome":"Bia","exame":)" + exame(170) + "}",
       historico("Bia").string() +
           " está ilegível: EOF while parsing an object at line 1 column 1"},
  };
  for (const auto& c : casos) {
    const auto r = chamar("conferir_pesagem", c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.argumentos;
    EXPECT_EQ(*ler_json(r.json), Json(c.texto)) << c.argumentos;
  }
}

TEST_F(PesagemEscolhida, LinhaParaPlanilhaComESemCabecalho) {
  const std::string args = R"({"exame":)" + exame(165) + R"(,"nome":"Ana Souza","comCabecalho":)";
  const auto sem = chamar("linha_para_planilha", args + "false}");
  ASSERT_TRUE(sem.sucesso) << sem.json;
  const std::string linha = ler_json(sem.json)->texto();
  EXPECT_TRUE(linha.starts_with("Ana Souza\t2025-03-20\t09:30:00\t46\t165\t\t78.4\t")) << linha;
  EXPECT_EQ(std::count(linha.begin(), linha.end(), '\t'), 35);
  EXPECT_EQ(linha.find('\n'), std::string::npos);

  const auto com = chamar("linha_para_planilha", args + "true}");
  ASSERT_TRUE(com.sucesso) << com.json;
  const std::string texto = ler_json(com.json)->texto();
  EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 1);
  EXPECT_TRUE(texto.starts_with("Nome\tdata\thora\t"));
  EXPECT_TRUE(texto.ends_with("\n" + linha));

  const auto ruim = chamar("linha_para_planilha", args + "1}");
  EXPECT_EQ(*ler_json(ruim.json),
            Json("invalid args `comCabecalho` for command `linha_para_planilha`: invalid type: "
                 "integer `1`, expected a boolean"));
}

}  // namespace
}  // namespace quorlane
