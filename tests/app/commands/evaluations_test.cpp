/*
 * Exercises the evaluation command handlers and the readers that turn their JSON arguments into
 * typed values, comparing exact reply text and exact rejection text. Most tests go through one
 * helper that parses a JSON literal, hands it to a handler with a shared app, and flattens the
 * result to a single string, so success and failure can be compared alike. The patient screen
 * instead gets a fresh app per test, because its reply depends on a preferences file and a
 * patient's history on disk. There, the files must be written before the handler runs.
 */
#include "app/commands/handlers.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/commands/argument_readers.hpp"
#include "core/common/numbers.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

// Built on the first call and then shared by the tests that go through `chamar`, so anything a
// handler changed in it would be visible to later tests. The fixture below builds its own app for
// that reason: it needs a particular data folder.
Aplicativo& app_de_teste() {
  static Aplicativo app(
      OpcoesDoAplicativo{std::filesystem::temp_directory_path() / "quorlane-avaliacoes", {}, 1});
  return app;
}

using Manipulador = Resultado<Json> (*)(Aplicativo&, const Argumentos&);

// The reply as compact text, or the rejection text.
std::string chamar(Manipulador m, std::string_view comando, std::string_view argumentos) {
  // The parse result is dereferenced without a check, so the argument text must be well-formed
  // JSON; bad values belong inside valid JSON. The parsed value is a named local so that it lives
  // until the handler has returned.
  const Json valores = *ler_json(argumentos, {.posicoes = false});
  auto r = m(app_de_teste(), Argumentos(comando, valores));
  // Compact JSON can't begin with `E`, so the prefix separates a rejection from any reply,
  // including a bare `null`.
  return r ? escrever_compacto(*r) : "ERRO " + r.error();
}

// Just the members, without braces, so that a case can append `,"key":value` before `exame` closes
// the object. Adding a key that is already here produces a duplicate, which one case below relies
// on.
constexpr std::string_view kObrigatorios =
    R"("id":1,"slot":1,"measuredAt":"2024-03-05T08:00:00","sex":"female","ageYears":40,"heightCm":165,"weightKg":70)";

std::string exame(std::string_view membros) {
  return std::string(R"({"exame":{)") + std::string(membros) + "}}";
}

// Runs the measurement reader through the whole command, so each expected text also covers the
// prefix naming the argument and the command. A missing `exame` gets the same prefix as a bad
// member inside it.
TEST(LeitorDaPesagem, TabelaDeErros) {
  const std::string prefixo = "ERRO invalid args `exame` for command `avaliar_exame`: ";
  const std::string base(kObrigatorios);
  const std::string sem_data =
      R"("id":1,"slot":1,"sex":"female","ageYears":40,"heightCm":165,"weightKg":70)";
  struct Caso {
    std::string argumentos;
    std::string erro;  // empty: accepted
    const char* porque;
  };
  // The array form is positional: the seven required values followed by nulls. One element short
  // and one too many (26 and 28 against 27) are rejected with differently worded messages, hence
  // two literals.
  const std::string vinte_e_seis =
      R"({"exame":[1,1,"2024-03-05T08:00:00","female",40,165,70,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]})";
  const std::string vinte_e_oito =
      R"({"exame":[1,1,"2024-03-05T08:00:00","female",40,165,70,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]})";
  // Some rows hold two faults to pin which one wins. With both `id` and `weightKg` absent, `id` is
  // named, and a second `slot` of 256 is reported as a duplicate, not as out of range. For
  // numbers, a whole value outside the type is an "invalid value" (256, -1), while a fraction is
  // an "invalid type" (1.5).
  const Caso casos[] = {
      {exame(base), "", "os sete obrigatórios"},
      {exame(base + R"(,"daPagina":true)"), "", "chave desconhecida é ignorada"},
      {exame(sem_data), "missing field `measuredAt`", "sem a data"},
      {exame(
           R"("slot":1,"measuredAt":"2024-03-05T08:00:00","sex":"female","ageYears":40,"heightCm":165)"),
       "missing field `id`", "o primeiro ausente na ordem da tabela"},
      {exame(base + R"(,"slot":256)"), "duplicate field `slot`", "chave repetida"},
      {exame(
           R"("id":1,"slot":256,"measuredAt":"2024-03-05T08:00:00","sex":"female","ageYears":40,"heightCm":165,"weightKg":70)"),
       "invalid value: integer `256`, expected u8", "slot acima de 255"},
      {exame(
           R"("id":1,"slot":-1,"measuredAt":"2024-03-05T08:00:00","sex":"female","ageYears":40,"heightCm":165,"weightKg":70)"),
       "invalid value: integer `-1`, expected u8", "slot negativo"},
      {exame(
           R"("id":1,"slot":1.5,"measuredAt":"2024-03-05T08:00:00","sex":"female","ageYears":40,"heightCm":165,"weightKg":70)"),
       "invalid type: floating point `1.5`, expected u8", "slot fracionário"},
      {exame(base + R"(,"activityLevel":300)"), "invalid value: integer `300`, expected u8",
       "atividade acima de 255"},
      {exame(base + R"(,"activityLevel":2.5)"), "invalid type: floating point `2.5`, expected u8",
       "atividade fracionária"},
      {exame(
           R"("id":3.5,"slot":1,"measuredAt":"2024-03-05T08:00:00","sex":"female","ageYears":40,"heightCm":165,"weightKg":70)"),
       "invalid type: floating point `3.5`, expected u64", "id fracionário"},
      {exame(
           R"("id":-2,"slot":1,"measuredAt":"2024-03-05T08:00:00","sex":"female","ageYears":40,"heightCm":165,"weightKg":70)"),
       "invalid value: integer `-2`, expected u64", "id negativo"},
      {exame(
           R"("id":1,"slot":1,"measuredAt":"2024-03-05T08:00:00","sex":"Female","ageYears":40,"heightCm":165,"weightKg":70)"),
       "unknown variant `Female`, expected `female` or `male`", "sexo com maiúscula"},
      {exame(
           R"("id":1,"slot":1,"measuredAt":"2024-03-05T08:00:00","sex":"female","ageYears":40,"heightCm":165,"weightKg":"70")"),
       "invalid type: string \"70\", expected f64", "peso como texto"},
      {exame(base + R"(,"bmi":true)"), "invalid type: boolean `true`, expected f64",
       "imc booleano"},
      {exame(base + R"(,"model":5)"), "invalid type: integer `5`, expected a string",
       "modelo numérico"},
      {vinte_e_seis, "invalid length 26, expected struct Measurement with 27 elements",
       "26 elementos"},
      {vinte_e_oito, "invalid length 28, expected fewer elements in array", "28 elementos"},
      {R"({"exame":5})", "invalid type: integer `5`, expected struct Measurement",
       "nem objeto nem lista"},
      {R"({"exame":null})", "invalid type: null, expected struct Measurement", "nulo"},
      {"{}", "command avaliar_exame missing required key exame", "sem o argumento"},
  };
  for (const auto& c : casos) {
    const std::string r = chamar(&avaliar_exame, "avaliar_exame", c.argumentos);
    // Accepted rows check only that no rejection came back; the contents of a good reply are
    // compared in the tests further down.
    if (c.erro.empty()) {
      EXPECT_FALSE(r.starts_with("ERRO")) << c.porque << ": " << r;
    } else {
      EXPECT_EQ(r, prefixo + c.erro) << c.porque;
    }
  }
}

// Covers the input shapes that must be accepted and what they turn into: explicit nulls, unknown
// keys, zeros, the object form of an enum and the positional array.
TEST(LeitorDaPesagem, FormasAceitas) {
  // An explicit null for an optional key must read the same as leaving it out, and `slot2` must be
  // ignored instead of being taken for `slot`.
  const Json valores =
      *ler_json(exame(std::string(kObrigatorios) + R"(,"activityLevel":null,"slot2":1)"),
                {.posicoes = false});
  auto m = ler_medicao(Argumentos("avaliar_exame", valores));
  ASSERT_TRUE(m) << m.error();
  EXPECT_FALSE(m->activityLevel);
  EXPECT_EQ(m->weightKg, 70.0);
  // Written back: all 27 keys, the 20 optional ones null.
  const Json escrito = para_json(*m);
  // Absent optionals are still written, as null, so the count stays at 7 required plus 20 optional
  // keys whatever the input left out.
  ASSERT_EQ(escrito.membros().size(), 27u);
  int nulos = 0;
  for (const auto& mb : escrito.membros()) nulos += mb.valor.nulo();
  EXPECT_EQ(nulos, 20);
  // The input was the integer `70`; the field is a floating-point number, so it is written back
  // with a decimal part.
  EXPECT_EQ(escrever_compacto(*escrito.membro("weightKg")), "70.0");

  const auto ler = [](std::string_view texto) {
    const Json v = *ler_json(texto, {.posicoes = false});
    return ler_medicao(Argumentos("avaliar_exame", v));
  };
  // Slot 4, activity 0, id 0 and the one-member form of the sex.
  auto r =
      ler(R"({"exame":{"id":0,"slot":4,"measuredAt":"2024-03-05T08:00:00","sex":{"male":null},)"
          R"("ageYears":40,"heightCm":165,"weightKg":70,"activityLevel":0}})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->slot, 4);
  // Zero must stay a real value: an empty optional compares unequal to 0, so this fails if 0 were
  // treated as absent.
  EXPECT_EQ(r->activityLevel, 0);
  EXPECT_EQ(r->sex, Sex::male);
  // The array form with its eighth element null: no BMI.
  r = ler(R"({"exame":[1,1,"2024-03-05T08:00:00","female",40,165,70,null,2,30,null,null,null,null,)"
          R"(null,null,null,null,null,null,null,null,null,null,null,null,"BC-601"]})");
  ASSERT_TRUE(r) << r.error();
  // A null keeps its place in the array: position 8 is the empty BMI, so 2 lands in
  // `activityLevel`, 30 in `bodyFatPercent`, and the 27th element in `model`. Reordering the
  // fields would shift these values.
  EXPECT_FALSE(r->bmi);
  EXPECT_EQ(r->activityLevel, 2);
  EXPECT_EQ(r->bodyFatPercent, 30);
  EXPECT_EQ(r->model, "BC-601");
}

TEST(LeitoresDeArgumentos, SexoETexto) {
  const Json v =
      *ler_json(R"({"sexo":"Male","vazio":"","numero":5,"ok":"male"})", {.posicoes = false});
  const Argumentos a("avaliar_imc", v);
  // Variant names are matched with case, so `Male` is refused where `male` passes below.
  EXPECT_EQ(ler_sexo(a).error(),
            "invalid args `sexo` for command `avaliar_imc`: unknown variant `Male`, expected "
            "`female` or `male`");
  // An empty string counts as present and valid text; only a missing key or another JSON type is
  // rejected.
  EXPECT_EQ(ler_texto_do_argumento(a, "vazio").value(), "");
  EXPECT_EQ(ler_texto_do_argumento(a, "numero").error(),
            "invalid args `numero` for command `avaliar_imc`: invalid type: integer `5`, expected "
            "a string");
  const Json ok = *ler_json(R"({"sexo":"male"})", {.posicoes = false});
  EXPECT_EQ(ler_sexo(Argumentos("avaliar_imc", ok)).value(), Sex::male);
  const Json sem = Json::objeto();
  // The command name appears twice in the text and comes from the `Argumentos` given to the
  // reader, which is why the same reader now reports `avaliar_fita`.
  EXPECT_EQ(ler_sexo(Argumentos("avaliar_fita", sem)).error(),
            "invalid args `sexo` for command `avaliar_fita`: command avaliar_fita missing required "
            "key sexo");
}

TEST(ComandosDeAvaliacao, AvaliarImc) {
  // At 1.65 m the squared height is 2.7225, so the BMI is 70 / 2.7225 = 25.71 and the reference
  // weight is 22 × 2.7225 = 59.895, leaving 10.105 kg to lose. The digits are compared as text, so
  // merely reordering the floating-point operations can change the last ones and break this.
  EXPECT_EQ(
      chamar(&avaliar_imc, "avaliar_imc", R"({"pesoKg":70,"alturaCm":165,"sexo":"female"})"),
      R"({"bmi":25.71166207529844,"category":"overweight","target":{"referenceKg":59.894999999999996,)"
      R"("differenceKg":10.105000000000004,"advice":"lose"},"lemmensKg":59.894999999999996,)"
      R"("devineKg":56.90944881889763,"robinsonKg":57.433070866141726})");
  // Arguments are read in order: the first failure is the one reported.
  EXPECT_EQ(chamar(&avaliar_imc, "avaliar_imc", R"({"alturaCm":"x","sexo":"x"})"),
            "ERRO invalid args `pesoKg` for command `avaliar_imc`: command avaliar_imc missing "
            "required key pesoKg");
  EXPECT_EQ(chamar(&avaliar_imc, "avaliar_imc", R"({"pesoKg":70,"alturaCm":"165","sexo":"x"})"),
            "ERRO invalid args `alturaCm` for command `avaliar_imc`: invalid type: string \"165\", "
            "expected f64");
  EXPECT_EQ(chamar(&avaliar_imc, "avaliar_imc", R"({"pesoKg":70,"alturaCm":165,"sexo":"outro"})"),
            "ERRO invalid args `sexo` for command `avaliar_imc`: unknown variant `outro`, expected "
            "`female` or `male`");
}

TEST(ComandosDeAvaliacao, AvaliarExame) {
  const std::string r = chamar(&avaliar_exame, "avaliar_exame", exame(std::string(kObrigatorios)));
  EXPECT_TRUE(
      r.starts_with(R"({"measurement":{"id":1,"slot":1,"measuredAt":"2024-03-05T08:00:00")"))
      << r;
  // No `bmi` was sent, so the value is worked out from height and weight and flagged as
  // `computed`.
  EXPECT_NE(
      r.find(
          R"("minor":false,"bmi":{"value":25.71166207529844,"category":"overweight","computed":true})"),
      std::string::npos);
  // With only the required members given, sections lacking input are written as null instead of
  // being dropped.
  EXPECT_TRUE(r.ends_with(R"("ratios":null,"volumes":null})"));
}

TEST(ComandosDeAvaliacao, AvaliarFita) {
  // 80 / 100 = 0.8 lies under the 0.85 cutoff. 80 / 160 = 0.5 equals its cutoff exactly and still
  // gives `aboveCutoff` false, so the comparison is strict.
  EXPECT_EQ(chamar(&avaliar_fita, "avaliar_fita",
                   R"({"medidas":{"waistCm":80,"hipsCm":100,"heightCm":160},"sexo":"female"})"),
            R"({"waistToHip":{"value":0.8,"cutoff":0.85,"aboveCutoff":false},)"
            R"("waistToHeight":{"value":0.5,"cutoff":0.5,"aboveCutoff":false}})");
  // A zero waist with no other measure yields null ratios, not a rejection.
  EXPECT_EQ(chamar(&avaliar_fita, "avaliar_fita", R"({"medidas":{"waistCm":0},"sexo":"male"})"),
            R"({"waistToHip":null,"waistToHeight":null})");
  // A valid measurement does not save a bad or missing sex.
  EXPECT_EQ(chamar(&avaliar_fita, "avaliar_fita", R"({"medidas":{"waistCm":80,"hipsCm":100}})"),
            "ERRO invalid args `sexo` for command `avaliar_fita`: command avaliar_fita missing "
            "required key sexo");
  EXPECT_EQ(
      chamar(&avaliar_fita, "avaliar_fita", R"({"medidas":{"waistCm":80},"sexo":"feminino"})"),
      "ERRO invalid args `sexo` for command `avaliar_fita`: unknown variant `feminino`, expected "
      "`female` or `male`");
  // Both arguments are bad here; `medidas` is the one reported because it is read before `sexo`.
  EXPECT_EQ(chamar(&avaliar_fita, "avaliar_fita", R"({"medidas":{"waistCm":[80]},"sexo":"x"})"),
            "ERRO invalid args `medidas` for command `avaliar_fita`: invalid type: sequence, "
            "expected f64");
  EXPECT_EQ(chamar(&avaliar_fita, "avaliar_fita", R"({"medidas":"80","sexo":"female"})"),
            "ERRO invalid args `medidas` for command `avaliar_fita`: invalid type: string \"80\", "
            "expected struct TapeMeasurements");
}

TEST(ComandosDeAvaliacao, CalcularFerro) {
  const std::string r =
      chamar(&calcular_ferro, "calcular_ferro", R"({"entrada":{"weightKg":70,"hemoglobinGdl":9}})");
  // The deficit is 70 kg × (15 − 9) × 2.4 + 500 mg of stores = 1508 mg, and the ampoule total is
  // that figure divided by 100.
  EXPECT_TRUE(r.starts_with(
      R"({"targetHemoglobinGdl":15.0,"ironStoresMg":500.0,"deficitMg":1508.0,"totalAmpoules":15.08,)"));
  // A zero weight is well-formed input with no meaningful answer, so the command succeeds with
  // `null` instead of an error.
  EXPECT_EQ(
      chamar(&calcular_ferro, "calcular_ferro", R"({"entrada":{"weightKg":0,"hemoglobinGdl":9}})"),
      "null");
  // The array form with trailing nulls must give exactly the reply of the object that omits those
  // members.
  EXPECT_EQ(chamar(&calcular_ferro, "calcular_ferro", R"({"entrada":[70,9,null,null]})"), r);
  EXPECT_EQ(chamar(&calcular_ferro, "calcular_ferro", "{}"),
            "ERRO invalid args `entrada` for command `calcular_ferro`: command calcular_ferro "
            "missing required key entrada");
  EXPECT_EQ(
      chamar(&calcular_ferro, "calcular_ferro", R"({"entrada":{"weightKg":70}})"),
      "ERRO invalid args `entrada` for command `calcular_ferro`: missing field `hemoglobinGdl`");
}

TEST(ComandosDeAvaliacao, Glossario) {
  // The glossary needs no arguments, so an empty object is enough. Only the first entry's opening
  // and the last entry's end are pinned, leaving the entries between free to change.
  const std::string r = chamar(&glossario, "glossario", "{}");
  EXPECT_TRUE(r.starts_with(R"([{"key":"peso","title":"Peso",)"));
  EXPECT_TRUE(r.ends_with(R"("source":null}])"));
}

// The screen against a real patients folder named by the preferences.
class TelaDoPacienteComPasta : public ::testing::Test {
 protected:
  // The folders and the preferences file are written before the app is constructed, so the
  // patients folder is already configured whenever the app reads it. The patient's folder starts
  // without a history; tests add one with `historico`.
  void SetUp() override {
    raiz_ = pasta_.caminho();
    const auto dados = raiz_ / "dados";
    std::filesystem::create_directories(dados);
    std::filesystem::create_directories(raiz_ / "Pacientes" / "Maria Silva");
    // The path is written as a JSON string literal so that separators such as backslashes are
    // escaped.
    teste::escrever_arquivo(dados / "preferencias.json",
             R"({"patientsFolder":)" + texto_json((raiz_ / "Pacientes").string()) + "}");
    app_ = std::make_unique<Aplicativo>(OpcoesDoAplicativo{dados, {}, 1});
  }
  // Can be called again within a test to replace the history, as the unreadable-file check does.
  void historico(const std::string& texto) {
    teste::escrever_arquivo(raiz_ / "Pacientes" / "Maria Silva" / "historico-quorlane.json", texto);
  }
  // Sends a weighing dated 10 May 2024 at 09:00; the history's dates are chosen relative to it.
  // Only the name and the weight vary between calls.
  std::string tela(std::string_view nome, double peso = 68.74) {
    const std::string args =
        R"({"nome":)" + texto_json(nome) +
        R"(,"exame":{"id":9,"slot":1,"measuredAt":"2024-05-10T09:00:00","sex":"female",)"
        R"("ageYears":40,"heightCm":160,"weightKg":)" +
        numero_json(peso) + "}}";
    const Json valores = *ler_json(args, {.posicoes = false});
    auto r = tela_do_paciente(*app_, Argumentos("tela_do_paciente", valores));
    return r ? escrever_compacto(*r) : "ERRO " + r.error();
  }

  // Members are destroyed in reverse order, so the app goes away before the temporary folder
  // object it works in. Keep this one declared first.
  teste::PastaTemporaria pasta_;
  std::filesystem::path raiz_;
  std::unique_ptr<Aplicativo> app_;
};

// The first record is from the same day as the weighing sent by `tela`, two hours earlier and
// without metrics; the second, from 5 March, is the one expected as the comparison.
constexpr const char* kHistorico = R"({"version":1,"records":[
  {"id":"exame-20240510T070000","kind":"bioimpedance","measuredAt":"2024-05-10T07:00:00","metrics":[]},
  {"id":"exame-20240305T080000","kind":"bioimpedance","measuredAt":"2024-03-05T08:00:00",
   "metrics":[{"key":"peso","label":"Peso","value":70,"unit":"kg"}],
   "measurement":{"id":3,"slot":1,"measuredAt":"2024-03-05T08:00:00","sex":"female","ageYears":40,
                  "heightCm":160,"weightKg":70}}]})";

TEST_F(TelaDoPacienteComPasta, ComparaComAPesagemDeOutroDia) {
  historico(kHistorico);
  // The folder is called `Maria Silva`, so the lookup has to ignore surrounding spaces and letter
  // case.
  const std::string r = tela("  maria SILVA ");
  EXPECT_NE(r.find(R"("previous":70.0,)"), std::string::npos) << r;
  // 68.74 − 70 = −1.26, shown to one decimal with a comma as 1,3 kg less.
  EXPECT_NE(r.find(R"("changeNote":"1,3 kg a menos que em 05/03/2024"})"), std::string::npos) << r;
  // From 5 March to 10 May is 26 + 30 + 10 = 66 days.
  EXPECT_TRUE(r.ends_with(
      R"("earlier":{"measuredAt":"2024-03-05T08:00:00","days":66,"when":"há 2 meses","hasSegments":true}})"))
      << r;
  // A 0.04 kg difference rounds to 0,0 at one decimal, so the note says the weight is the same
  // instead of showing a zero change.
  EXPECT_NE(tela("Maria Silva", 70.04).find(R"("changeNote":"igual a 05/03/2024")"),
            std::string::npos);
}

TEST_F(TelaDoPacienteComPasta, SemComparacaoQuandoNaoHaHistoricoLegivel) {
  historico(kHistorico);
  // A readable history is in place, so a null `earlier` here comes from the name alone: empty,
  // only blanks including a no-break space, no such folder, or `..`, which as a path would mean
  // the parent of the patients folder.
  for (const char* nome : {"", " \u00a0 ", "Outra Pessoa", ".."}) {
    const std::string r = tela(nome);
    EXPECT_TRUE(r.ends_with(R"("earlier":null})")) << nome << ": " << r;
  }
  // A history that doesn't parse costs only the comparison; the dials for the current weighing
  // must still be returned.
  historico("{isto não é json");
  const std::string r = tela("Maria Silva");
  EXPECT_TRUE(r.starts_with(R"({"dials":[{"key":"peso")")) << r;
  EXPECT_TRUE(r.ends_with(R"("earlier":null})")) << r;
}

TEST_F(TelaDoPacienteComPasta, ArgumentosNaOrdem) {
  const Json sem_nada = Json::objeto();
  EXPECT_EQ(tela_do_paciente(*app_, Argumentos("tela_do_paciente", sem_nada)).error(),
            "invalid args `nome` for command `tela_do_paciente`: command tela_do_paciente missing "
            "required key nome");
  // With a valid name the reader moves on to `exame`, which shows that `nome` is checked first and
  // that a missing weighing is an error, unlike a missing history.
  const Json sem_exame = *ler_json(R"({"nome":"Maria Silva"})", {.posicoes = false});
  EXPECT_EQ(tela_do_paciente(*app_, Argumentos("tela_do_paciente", sem_exame)).error(),
            "invalid args `exame` for command `tela_do_paciente`: command tela_do_paciente missing "
            "required key exame");
}

}  // namespace
}  // namespace quorlane
