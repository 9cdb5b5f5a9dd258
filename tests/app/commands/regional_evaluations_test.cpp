// The regional evaluation commands through the real dispatcher: argument
// reading and rejection texts, and the replies.

#include "app/commands/handlers.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/dispatch/dispatcher.hpp"
#include "core/records/history.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

// Runs the leg volume, DEXA and ultrasound commands with JSON arguments and compares the replies
// as text, so key order, explicit nulls and number formatting count. The calculation tests share
// this one application, built on the first call and kept until the process ends, so they must not
// depend on state left by one another. The saving tests run on the patients fixture instead and
// read the history file back from disk. A refusal is an unsuccessful reply whose JSON is a single
// string.
Aplicativo& app_de_teste() {
  static Aplicativo app(OpcoesDoAplicativo{
      std::filesystem::temp_directory_path() / "quorlane-avaliacoes-regionais", {}, 1});
  return app;
}

// Reaches the shared application. Inside the TEST_F bodies the same two-argument call resolves to
// the fixture's own member, which hides this function.
Resposta chamar(std::string nome, std::string_view argumentos) {
  return teste::chamar(app_de_teste(), std::move(nome), argumentos);
}

// Encodes the expected text as a JSON string, so quotes inside a message, as in `string "2"`, are
// escaped just as in the reply.
std::string rejeicao(std::string_view texto) {
  return texto_json(texto);
}

// One circumference bounds no segment, so the left leg is null, and so is everything that needs
// both legs.
TEST(ComandosRegionais, VolumeSoDaPernaDireita) {
  const auto r = chamar("calcular_volume_pernas",
                        R"({"direita":{"circumferencesCm":[60,50,40,30],"lengthCm":30},)"
                        R"("esquerda":{"circumferencesCm":[58],"lengthCm":30}})");
  ASSERT_TRUE(r.sucesso) << r.json;
  // The first radius is 60 / 2π = 9.549.
  EXPECT_TRUE(r.json.starts_with(R"({"right":{"segments":[{"radiusTop":9.549296585513721,)"))
      << r.json;
  // Four circumferences split the 30 cm into three truncated cones of 10 cm. Each holds h(a² + ab
  // + b²) / 12π, so the volume is 10 × (9100 + 6100 + 3700) / 12π = 5013.38 cm³.
  EXPECT_TRUE(r.json.ends_with(
      R"("volumeCm3":5013.380707394704,"surfaceCm2":1366.9910256827002},)"
      R"("left":null,"totalCm3":null,"differenceCm3":null,"differencePercent":null,)"
      R"("asymmetry":null})"))
      << r.json;
}

// Measurements that are well typed but unusable are no refusal: the command succeeds with null
// legs. A single zero among the circumferences voids the whole leg, not just the segments beside
// it.
TEST(ComandosRegionais, VolumeDeNenhumaPerna) {
  // Array form of the leg, a length of zero and a zero circumference.
  const auto r =
      chamar("calcular_volume_pernas",
             R"({"direita":[[50,40],0],"esquerda":{"lengthCm":30,"circumferencesCm":[50,0,40]}})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(
      r.json,
      R"({"right":null,"left":null,"totalCm3":null,"differenceCm3":null,"differencePercent":null,"asymmetry":null})");
}

TEST(ComandosRegionais, RecusasDoVolume) {
  // Each row pairs arguments with the exact refusal. The expected type in the text tells the depth
  // of the fault: `f64` for a null inside the list, `a sequence` for a null list, `struct
  // LimbInput` for a null leg. A key left out altogether has its own wording.
  const struct {
    const char* argumentos;
    const char* erro;
  } casos[] = {
      {R"({"esquerda":{"circumferencesCm":[1],"lengthCm":1}})",
       "invalid args `direita` for command `calcular_volume_pernas`: command "
       "calcular_volume_pernas missing required key direita"},
      // The right leg is read first: its fault is the one reported.
      {R"({"direita":{"circumferencesCm":[1,null],"lengthCm":1},"esquerda":{"lengthCm":1}})",
       "invalid args `direita` for command `calcular_volume_pernas`: invalid type: null, expected "
       "f64"},
      {R"({"direita":{"circumferencesCm":[1],"lengthCm":1},"esquerda":{"circumferencesCm":[1,"2"],"lengthCm":1}})",
       R"(invalid args `esquerda` for command `calcular_volume_pernas`: invalid type: string "2", expected f64)"},
      {R"({"direita":{"circumferencesCm":[1],"lengthCm":1},"esquerda":{"circumferencesCm":[1]}})",
       "invalid args `esquerda` for command `calcular_volume_pernas`: missing field `lengthCm`"},
      {R"({"direita":{"circumferencesCm":[1],"lengthCm":1,"lengthCm":2},"esquerda":null})",
       "invalid args `direita` for command `calcular_volume_pernas`: duplicate field `lengthCm`"},
      {R"({"direita":{"circumferencesCm":null,"lengthCm":1},"esquerda":null})",
       "invalid args `direita` for command `calcular_volume_pernas`: invalid type: null, expected "
       "a sequence"},
      {R"({"direita":{"circumferencesCm":[1],"lengthCm":1},"esquerda":null})",
       "invalid args `esquerda` for command `calcular_volume_pernas`: invalid type: null, expected "
       "struct LimbInput"},
  };
  for (const auto& c : casos) {
    const auto r = chamar("calcular_volume_pernas", c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.argumentos;
    EXPECT_EQ(r.json, rejeicao(c.erro)) << c.argumentos;
  }
}

TEST(ComandosRegionais, Dexa) {
  auto r =
      chamar("avaliar_dexa", R"({"input":{"fat":{"legsG":10000,"armsG":3000,"totalG":25000}}})");
  ASSERT_TRUE(r.sucesso) << r.json;
  // Only the tail of the reply is pinned. Whole numbers come back as floats (10000 as 10000.0),
  // masses not given as null, and the absent device as a warning.
  EXPECT_NE(
      r.json.find(
          R"("warnings":["deviceUnknown"],"valuesUsed":{"totalG":25000.0,"legsG":10000.0,)"
          R"("armsG":3000.0,"trunkG":null,"androidG":null,"gynoidG":null},"calibrationApplied":false})"),
      std::string::npos)
      << r.json;
  // An empty input is accepted, since its fields are optional; the `input` key itself is not, as
  // the next call shows.
  r = chamar("avaliar_dexa", R"({"input":{}})");
  ASSERT_TRUE(r.sucesso);
  r = chamar("avaliar_dexa", "{}");
  EXPECT_EQ(r.json, rejeicao("invalid args `input` for command `avaliar_dexa`: command "
                             "avaliar_dexa missing required key input"));
  r = chamar("avaliar_dexa", R"({"input":{"device":"Lunar"}})");
  EXPECT_EQ(
      r.json,
      rejeicao(
          "invalid args `input` for command `avaliar_dexa`: unknown variant `Lunar`, expected one "
          "of `unknown`, `geLunar`, `hologicHorizonA`, `hologicOther`, `other`"));
  // An array is read by position: the 1 gets past the first place, and the fault reported is the
  // 2, where a FatMasses is wanted.
  r = chamar("avaliar_dexa", R"({"input":[1,2]})");
  EXPECT_EQ(r.json, rejeicao("invalid args `input` for command `avaliar_dexa`: invalid type: "
                             "integer `2`, expected struct FatMasses"));
}

TEST(ComandosRegionais, Ultrassom) {
  auto r = chamar("avaliar_ultrassom", R"({"medidas":{"nkvt":"normal"}})");
  ASSERT_TRUE(r.sucesso);
  EXPECT_EQ(
      r.json,
      R"({"measurements":[],"asymmetry":[],"pretibialMeanMm":null,"pretibialDifferenceMm":null,)"
      R"("pretibialAboveCutoff":false,"nkvt":"normal"})");
  // Grades are matched by their exact wire names, so the Portuguese spelling is refused.
  r = chamar("avaliar_ultrassom", R"({"medidas":{"nkvt":"grau1"}})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(
      r.json,
      rejeicao("invalid args `medidas` for command `avaliar_ultrassom`: unknown variant `grau1`, "
               "expected one of `normal`, `grade1`, `grade2`, `grade3`, `grade4`"));
  r = chamar("avaliar_ultrassom", R"({"medidas":"12"})");
  EXPECT_EQ(
      r.json,
      rejeicao(
          R"(invalid args `medidas` for command `avaliar_ultrassom`: invalid type: string "12", expected struct UltrasoundInput)"));
}

using GuardarVolume = teste::ComPacientes;

// Two members without braces or outer commas: each caller adds the name before them and closes the
// object after. Callers wrap their first literal in std::string because two character pointers
// cannot be joined with +.
const char* const kDuasPernas = R"("direita":{"circumferencesCm":[60,50,40,30],"lengthCm":30},)"
                                R"("esquerda":{"circumferencesCm":[58,49,40,30],"lengthCm":30})";

TEST_F(GuardarVolume, SoAPernaDireita) {
  const auto r =
      chamar("guardar_volume_de_pernas",
             R"({"nome":"Maria Souza","direita":{"circumferencesCm":[60,50,40,30],"lengthCm":30},)"
             R"("esquerda":{"circumferencesCm":[58],"lengthCm":30},"data":"2025-03-05T10:15:00"})");
  ASSERT_TRUE(r.sucesso) << r.json;
  // Checks what reached the disk, not only what the reply claims.
  const auto h = ler_historico(teste::ler_arquivo(historico("Maria Souza")));
  ASSERT_TRUE(h) << h.error();
  ASSERT_EQ(h->records.size(), 1u);
  const Record& reg = h->records[0];
  // The id is the prefix plus the given date and time without separators, so it depends on the
  // arguments and not on the clock.
  EXPECT_EQ(reg.id, "volume-20250305T101500");
  EXPECT_EQ(reg.kind, RecordKind::legVolume);
  ASSERT_EQ(reg.metrics.size(), 1u);
  EXPECT_EQ(reg.metrics[0].key, "volume_perna_dir");
  EXPECT_EQ(reg.metrics[0].unit, "cm³");
  ASSERT_TRUE(reg.legVolumeInput);
  EXPECT_TRUE(reg.legVolumeInput->right);
  // The unusable left leg is dropped from the stored input too, not kept as sent.
  EXPECT_FALSE(reg.legVolumeInput->left);
  // The reply is the whole history, as written.
  EXPECT_EQ(r.json, serializar_historico(*h));
}

// Saving twice for the same date and time replaces the record instead of adding one, even when it
// holds no metrics.
TEST_F(GuardarVolume, NenhumaPernaEDuasVezesNaMesmaHora) {
  const char* argumentos =
      R"({"nome":"Ana","direita":{"circumferencesCm":[50],"lengthCm":30},)"
      R"("esquerda":{"circumferencesCm":[50,40],"lengthCm":0},"data":"2025-03-05T10:15:00"})";
  ASSERT_TRUE(chamar("guardar_volume_de_pernas", argumentos).sucesso);
  const auto r = chamar("guardar_volume_de_pernas", argumentos);
  ASSERT_TRUE(r.sucesso) << r.json;
  // Neither leg kept: the record carries no input block at all.
  EXPECT_NE(r.json.find(R"("metrics":[],"details":[]})"), std::string::npos) << r.json;
  const auto h = ler_historico(teste::ler_arquivo(historico("Ana")));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->records.size(), 1u);

  // Usable legs at that same moment take the place of the empty record: still one record, now with
  // four metrics, where a single leg gives one.
  const auto com_volumes =
      chamar("guardar_volume_de_pernas",
             std::string(R"({"nome":"Ana",)") + kDuasPernas + R"(,"data":"2025-03-05T10:15:00"})");
  ASSERT_TRUE(com_volumes.sucesso);
  const auto depois = ler_historico(teste::ler_arquivo(historico("Ana")));
  ASSERT_EQ(depois->records.size(), 1u);
  EXPECT_EQ(depois->records[0].metrics.size(), 4u);
}

TEST_F(GuardarVolume, RecusasAntesDeCriarAPasta) {
  auto r = chamar("guardar_volume_de_pernas", std::string(R"({"nome":"Bia",)") + kDuasPernas + "}");
  EXPECT_EQ(r.json, texto_json("invalid args `data` for command `guardar_volume_de_pernas`: "
                               "command guardar_volume_de_pernas missing required key data"));
  // A date without a time is refused. The folder check below covers both refusals so far: neither
  // may leave a patient folder behind.
  r = chamar("guardar_volume_de_pernas",
             std::string(R"({"nome":"Bia",)") + kDuasPernas + R"(,"data":"2025-03-05"})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_FALSE(std::filesystem::exists(pacientes_ / "Bia"));

  // A name of blanks counts as no name.
  r = chamar("guardar_volume_de_pernas",
             std::string(R"({"nome":"  ",)") + kDuasPernas + R"(,"data":"2025-03-05T10:00:00"})");
  EXPECT_EQ(r.json,
            texto_json("informe a pasta de pacientes em Configurações e o nome do paciente"));
}

}  // namespace
}  // namespace quorlane
