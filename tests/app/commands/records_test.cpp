// The record commands through the real dispatcher on a temporary patients
// folder: the stored records, the history edits, the plan templates and the
// clinical form, with their argument and refusal texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/records/preferences.hpp"
#include "core/common/files.hpp"
#include "core/common/json.hpp"
#include "core/records/history.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

using teste::escrever_arquivo;
using teste::ler_arquivo;

// A refusal's reply is its message as one JSON string, so the expected text takes the same quoting
// and escaping before it is compared. This matters most where the message holds quotes or a file
// path.
std::string rejeicao(std::string_view texto) {
  return texto_json(texto);
}

// Chosen so the derived values are easy to check: waist 80 over hips 100 gives the ratio 0.8, and
// the time 14:30:00 gives the id fita-20250510T143000, which MesmoSegundoGuardaANota names
// literally. Change the date here and that id must change too.
const char* const kFita =
    R"({"nome":"Maria","medidas":{"waistCm":80,"hipsCm":100},"sexo":"female","data":"2025-05-10T14:30:00"})";

// The tests compare two views of one history: the reply of a command and the file it left on disk,
// read back through ler.
class Registros : public teste::ComPacientes {
 protected:
  // EXPECT is used because ASSERT returns without a value and so needs a void function. A failed
  // read is therefore reported and the test goes on with an empty History, which is why callers
  // check the number of records before indexing them. The error is evaluated only when the check
  // fails.
  History ler(const std::string& pasta) {
    auto h = ler_historico(ler_arquivo(historico(pasta)));
    EXPECT_TRUE(h) << h.error();
    return h ? *h : History{};
  }
};

TEST_F(Registros, GuardarFitaRespondeOHistorico) {
  const auto r = chamar("guardar_fita", kFita);
  ASSERT_TRUE(r.sucesso) << r.json;
  // The whole reply is pinned, so the order of the keys counts, as do null for unset fields and 80
  // written as 80.0. The ratio row is derived, 80 / 100 = 0.8, and comes after the two measures
  // with an empty unit.
  EXPECT_EQ(
      r.json,
      R"({"version":1,"reference":null,"followUpMonths":null,"plans":{},"contact":null,"records":[)"
      R"({"id":"fita-20250510T143000","kind":"tape","measuredAt":"2025-05-10T14:30:00","note":null,)"
      R"("source":null,"metrics":[{"key":"fita_cintura","label":"Cintura","value":80.0,"unit":"cm"},)"
      R"({"key":"fita_quadril","label":"Quadril","value":100.0,"unit":"cm"},)"
      R"({"key":"cintura_quadril","label":"Cintura / quadril","value":0.8,"unit":""}],"details":[]}]})");
  // Reading the file back and serializing it must give the same text, which shows that the reply
  // holds nothing the file lacks.
  EXPECT_EQ(r.json, serializar_historico(ler("Maria")));
}

// Each storing command: its arguments reach the record with the kind's id,
// source, rows and kept input.
TEST_F(Registros, UmaLinhaPorComando) {
  // The height and the fat percentage are present so that the weighing yields the imc and
  // gordura_kg rows beside the two it states itself.
  const std::string pesagem =
      R"({"id":3,"slot":2,"measuredAt":"2025-03-05T08:15:42","sex":"female","ageYears":40,"heightCm":165,)"
      R"("weightKg":70,"bodyFatPercent":32,"model":"BC-601"})";
  // The cases run in order on one patient and each adds to the same history, so no two may share
  // an id, or the later would replace the earlier and the final count of seven would fail. Some
  // inputs are edge cases: a waist of 0 still gives a row, the half second of 09:00:00.5 shows in
  // measuredAt but not in the id, and a limb may be written as a pair or as an object. The left
  // leg, with a single circumference, gives neither a row nor kept input.
  const struct {
    const char* comando;
    // A std::string, unlike its neighbours, because the first case is joined together at run time
    // from pesagem.
    std::string argumentos;
    const char* id;
    const char* inicio;  // the record's reply up to its metrics
    // The metric keys in the order stored; the values themselves are not compared in this test.
    std::vector<std::string> chaves;
    const char* fim;  // what follows the metrics
  } casos[] = {
      {"guardar_exame",
       R"({"nome":"Ana","exame":)" + pesagem + "}",
       "bioimpedancia-20250305T081542",
       R"({"id":"bioimpedancia-20250305T081542","kind":"bioimpedance","measuredAt":"2025-03-05T08:15:42","note":null,"source":"Tanita BC-601, slot 2",)",
       {"peso", "imc", "gordura", "gordura_kg"},
       R"(,"details":[],"measurement":{"id":3,"slot":2,)"},
      {"guardar_dexa",
       R"({"nome":"Ana","input":{"bmi":30,"fat":{"totalG":30000,"legsG":12000}},"data":"2025-03-05T12:00:00","origem":null})",
       "dexa-20250305T120000",
       R"({"id":"dexa-20250305T120000","kind":"dexa","measuredAt":"2025-03-05T12:00:00","note":null,"source":null,)",
       {"dexa_b2", "dexa_d1", "dexa_gordura_total", "dexa_gordura_pernas"},
       R"(,"details":[]})"},
      {"guardar_dexa",
       R"({"nome":"Ana","input":{"fat":{"totalG":30000}},"data":"2025-03-06T12:00:00","origem":"Laudo de 06/03"})",
       "dexa-20250306T120000",
       R"({"id":"dexa-20250306T120000","kind":"dexa","measuredAt":"2025-03-06T12:00:00","note":null,"source":"Laudo de 06/03",)",
       {"dexa_gordura_total"},
       R"(,"details":[]})"},
      {"guardar_fita",
       R"({"nome":"Ana","medidas":{"waistCm":0},"sexo":"male","data":"2025-03-05T09:00:00.5"})",
       "fita-20250305T090000",
       R"({"id":"fita-20250305T090000","kind":"tape","measuredAt":"2025-03-05T09:00:00.500","note":null,"source":null,)",
       {"fita_cintura"},
       R"(,"details":[]})"},
      {"guardar_ultrassom",
       R"({"nome":"Ana","medidas":{"pretibialRightMm":11,"pretibialLeftMm":13},"data":"2025-03-05T09:10:00"})",
       "ultrassom-20250305T091000",
       R"({"id":"ultrassom-20250305T091000","kind":"ultrasound","measuredAt":"2025-03-05T09:10:00","note":null,"source":null,)",
       {"us_pretibial_dir", "us_pretibial_esq", "us_pretibial_media"},
       R"(,"details":[]})"},
      {"guardar_ficha",
       R"({"nome":"Ana","ficha":{},"data":"2025-03-05T09:20:00"})",
       "ficha-20250305T092000",
       R"({"id":"ficha-20250305T092000","kind":"clinical","measuredAt":"2025-03-05T09:20:00","note":null,"source":null,)",
       {"criterios_clinicos"},
       R"(,"details":[)"},
      {"guardar_volume_de_pernas",
       R"({"nome":"Ana","direita":[[60,50,40,30],30],"esquerda":{"lengthCm":30,"circumferencesCm":[58]},"data":"2025-03-05T09:30:00"})",
       "volume-20250305T093000",
       R"({"id":"volume-20250305T093000","kind":"legVolume","measuredAt":"2025-03-05T09:30:00","note":null,"source":null,)",
       {"volume_perna_dir"},
       R"(,"details":[],"legVolumeInput":{"right":{"circumferencesCm":[60.0,50.0,40.0,30.0],"lengthCm":30.0}}})"},
  };
  for (const auto& c : casos) {
    const auto r = chamar(c.comando, c.argumentos);
    ASSERT_TRUE(r.sucesso) << c.comando << ": " << r.json;
    const History h = ler("Ana");
    const Record* achado = nullptr;
    // achado points into h, so it may be used only within this pass of the loop, while h is alive.
    for (const auto& reg : h.records)
      if (reg.id == c.id) achado = &reg;
    // This has to stop the test, since the pointer is dereferenced just below.
    ASSERT_TRUE(achado) << c.id;
    std::vector<std::string> chaves;
    for (const auto& m : achado->metrics) chaves.push_back(m.key);
    EXPECT_EQ(chaves, c.chaves) << c.id;
    const std::string texto = serializar_registro(*achado);
    // inicio ends with a comma and the metrics must follow at once, so a new or moved field before
    // them fails here.
    EXPECT_TRUE(texto.starts_with(std::string(c.inicio) + R"("metrics":[)")) << texto;
    // The bracket closes the metrics list. Where fim ends in a brace after the empty details, it
    // also proves that no kept input follows; the weighing must go on with its measurement and the
    // leg volume with legVolumeInput. For the clinical form only the opening of the details is
    // checked.
    EXPECT_NE(texto.find(std::string("]") + c.fim), std::string::npos) << texto;
    // A storing command answers with the whole history, not with the new record alone.
    EXPECT_EQ(r.json, serializar_historico(h)) << c.comando;
  }
  // Stored newest first.
  const History h = ler("Ana");
  ASSERT_EQ(h.records.size(), 7u);
  // The third case stored has the latest date and must come first, while the first one stored, at
  // 08:15:42, is the earliest and goes last, so the order is by time of measurement and not by
  // time of storing.
  EXPECT_EQ(h.records.front().id, "dexa-20250306T120000");
  EXPECT_EQ(h.records.back().id, "bioimpedancia-20250305T081542");
}

// The id is made to the second, so 14:30:00 and 14:30:00.900 both give fita-20250510T143000. The
// second store must replace the first record, taking the new time and rows but carrying over the
// note, which the storing command does not send.
TEST_F(Registros, MesmoSegundoGuardaANota) {
  ASSERT_TRUE(chamar("guardar_fita", kFita).sucesso);
  // The name is in lower case here and must still reach the folder made for Maria.
  auto r =
      chamar("anotar_registro",
             R"({"nome":"maria","id":"fita-20250510T143000","nota":" medida após o almoço "})");
  ASSERT_TRUE(r.sucesso) << r.json;
  r = chamar(
      "guardar_fita",
      R"({"nome":"Maria","medidas":{"waistCm":81},"sexo":"female","data":"2025-05-10T14:30:00.900"})");
  ASSERT_TRUE(r.sucesso) << r.json;
  const History h = ler("Maria");
  ASSERT_EQ(h.records.size(), 1u);
  // A note keeps its outer spaces as typed, unlike a plan's text, which EdicoesNaoReordenam
  // expects trimmed.
  EXPECT_EQ(h.records[0].note, " medida após o almoço ");
  EXPECT_EQ(texto_da_data_hora(h.records[0].measuredAt), "2025-05-10T14:30:00.900");
  // The new measures replace the old ones and are not merged: the first store had hips and ratio
  // rows, and only the waist row is left.
  ASSERT_EQ(h.records[0].metrics.size(), 1u);
  EXPECT_EQ(h.records[0].metrics[0].value, 81);
}

// A history that cannot be read is refused by every command that reads it,
// and stays as it was, byte for byte.
TEST_F(Registros, HistoricoIlegivelFicaIntacto) {
  // Cut off right after the list opens. The text is 24 characters long, which is the column the
  // expected error names.
  const std::string estragado = R"({"version":1,"records":[)";
  escrever_arquivo(historico("Bia"), estragado);
  const std::string erro =
      historico("Bia").string() + " está ilegível: EOF while parsing a list at line 1 column 24";
  // The arguments are valid for each command, down to empty measures and a null date, so that the
  // refusal can come only from the unreadable file and not from the argument checks.
  const struct {
    const char* comando;
    const char* argumentos;
  } casos[] = {
      {"guardar_exame",
       R"({"nome":"Bia","exame":{"id":1,"slot":1,"measuredAt":"2025-03-05T08:00:00","sex":"female","ageYears":40,"heightCm":165,"weightKg":70}})"},
      {"guardar_dexa", R"({"nome":"Bia","input":{},"data":"2025-03-05T12:00:00"})"},
      {"guardar_fita",
       R"({"nome":"Bia","medidas":{},"sexo":"female","data":"2025-03-05T12:00:00"})"},
      {"guardar_ultrassom", R"({"nome":"Bia","medidas":{},"data":"2025-03-05T12:00:00"})"},
      {"guardar_ficha", R"({"nome":"Bia","ficha":{},"data":"2025-03-05T12:00:00"})"},
      {"guardar_volume_de_pernas",
       R"({"nome":"Bia","direita":[[],0],"esquerda":[[],0],"data":"2025-03-05T12:00:00"})"},
      {"anotar_registro", R"({"nome":"Bia","id":"x","nota":"y"})"},
      {"remover_registro", R"({"nome":"Bia","id":"x"})"},
      {"definir_conduta", R"({"nome":"Bia","data":"2025-03-05","texto":"meia"})"},
      {"definir_retorno", R"({"nome":"Bia","meses":3})"},
      {"marcar_referencia", R"({"nome":"Bia","data":null})"},
      {"ultima_ficha", R"({"nome":"Bia"})"},
  };
  for (const auto& c : casos) {
    const auto r = chamar(c.comando, c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.comando;
    EXPECT_EQ(r.json, rejeicao(erro)) << c.comando;
    // Checked after each command, because one that rewrote the file would give the following cases
    // a readable history and hide the culprit.
    EXPECT_EQ(ler_arquivo(historico("Bia")), estragado) << c.comando;
    // Counts the entries of the patient's folder: the history must be the only one, with no
    // temporary file or copy left by the refused command.
    EXPECT_EQ(std::distance(fs::directory_iterator(pacientes_ / "Bia"), fs::directory_iterator()),
              1)
        << c.comando;
  }
}

// The name and the arguments are checked before any folder is made, and a
// refused edit of a new patient leaves no folder behind.
TEST_F(Registros, RecusaNaoDeixaPastaNova) {
  // Each case has one thing wrong, so that its message is certain. 30 February has a valid form
  // but is out of range, while a date without its time ends too early. 4294967296 is one more than
  // the largest u32. A note may be left out: the case without nota gets as far as looking for the
  // record.
  const struct {
    const char* comando;
    const char* argumentos;
    const char* erro;
  } casos[] = {
      {"guardar_fita", R"({"nome":"Nova","medidas":{},"sexo":"female"})",
       "invalid args `data` for command `guardar_fita`: command guardar_fita missing required key "
       "data"},
      {"guardar_fita", R"({"nome":"Nova","medidas":{},"sexo":"female","data":5})",
       "invalid args `data` for command `guardar_fita`: invalid type: integer `5`, expected a "
       "formatted date and time string"},
      {"guardar_fita", R"({"nome":"Nova","medidas":{},"sexo":"female","data":"2025-05-10"})",
       "invalid args `data` for command `guardar_fita`: premature end of input"},
      {"guardar_fita",
       R"({"nome":"Nova","medidas":{},"sexo":"outro","data":"2025-05-10T10:00:00"})",
       "invalid args `sexo` for command `guardar_fita`: unknown variant `outro`, expected `female` "
       "or `male`"},
      {"guardar_dexa", R"({"nome":"Nova","input":{},"data":"2025-02-30T12:00:00"})",
       "invalid args `data` for command `guardar_dexa`: input is out of range"},
      {"guardar_dexa", R"({"nome":"Nova","input":{},"data":"2025-02-10T12:00:00","origem":3})",
       "invalid args `origem` for command `guardar_dexa`: invalid type: integer `3`, expected a "
       "string"},
      {"guardar_volume_de_pernas",
       R"({"nome":"Nova","direita":[[22,30,38]],"esquerda":[[],0],"data":"2025-02-10T12:00:00"})",
       "invalid args `direita` for command `guardar_volume_de_pernas`: invalid length 1, expected "
       "struct LimbInput with 2 elements"},
      {"guardar_ultrassom", R"({"nome":"   ","medidas":{},"data":"2025-05-10T10:00:00"})",
       "informe a pasta de pacientes em Configurações e o nome do paciente"},
      {"anotar_registro", R"({"nome":"Nova","id":"fita-1"})", "registro não encontrado"},
      {"marcar_referencia", R"({"nome":"Nova","data":"2025-03-05"})",
       "não há consulta guardada nesse dia"},
      {"marcar_referencia", R"({"nome":"Nova","data":"2025-03-05T10:00:00"})",
       "invalid args `data` for command `marcar_referencia`: trailing input"},
      {"marcar_referencia", R"({"nome":"Nova","data":20250305})",
       "invalid args `data` for command `marcar_referencia`: invalid type: integer `20250305`, "
       "expected a formatted date string"},
      {"definir_conduta", R"({"nome":"Nova","data":"2025-02-30","texto":"x"})",
       "invalid args `data` for command `definir_conduta`: input is out of range"},
      {"definir_conduta", R"({"nome":"Nova","data":null,"texto":"x"})",
       "invalid args `data` for command `definir_conduta`: invalid type: null, expected a "
       "formatted date string"},
      {"definir_retorno", R"({"nome":"Nova","meses":-1})",
       "invalid args `meses` for command `definir_retorno`: invalid value: integer `-1`, expected "
       "u32"},
      {"definir_retorno", R"({"nome":"Nova","meses":2.5})",
       "invalid args `meses` for command `definir_retorno`: invalid type: floating point `2.5`, "
       "expected u32"},
      {"definir_retorno", R"({"nome":"Nova","meses":4294967296})",
       "invalid args `meses` for command `definir_retorno`: invalid value: integer `4294967296`, "
       "expected u32"},
      {"remover_registro", R"({"nome":"Nova"})",
       "invalid args `id` for command `remover_registro`: command remover_registro missing "
       "required key id"},
  };
  for (const auto& c : casos) {
    const auto r = chamar(c.comando, c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.comando << " " << c.argumentos;
    EXPECT_EQ(r.json, rejeicao(c.erro)) << c.comando << " " << c.argumentos;
    // Looked at inside the loop, so that a folder left behind is blamed on the first command that
    // made it.
    EXPECT_FALSE(fs::exists(pacientes_ / "Nova")) << c.comando << " " << c.argumentos;
  }
  // Nothing to write is no refusal, but leaves no folder either.
  const auto r = chamar("remover_registro", R"({"nome":"Nova","id":"fita-1"})");
  // Removing an id that is not there succeeds with the unchanged, empty history, whereas
  // annotating such an id is refused in the table above.
  ASSERT_TRUE(r.sucesso);
  EXPECT_EQ(
      r.json,
      R"({"version":1,"reference":null,"followUpMonths":null,"plans":{},"contact":null,"records":[]})");
  EXPECT_FALSE(fs::exists(pacientes_ / "Nova"));
  EXPECT_TRUE(chamar("definir_retorno", R"({"nome":"Nova","meses":0})").sucesso);
  // Zero months is a stored value, distinct from no follow-up, which the replies write as null. It
  // is also the first edit in this test that has something to write.
  EXPECT_EQ(ler("Nova").followUpMonths, 0u);
}

// Storing sorts the records, but edits must leave them in the order of the file. The two records
// with the same id also show that removal takes out each match and not just the first.
TEST_F(Registros, EdicoesNaoReordenam) {
  // Written by hand, compact and out of time order: only a rewrite would
  // change these bytes.
  const std::string arquivo =
      R"({"version":1,"records":[)"
      R"({"id":"fita-20250301T090000","kind":"tape","measuredAt":"2025-03-01T09:00:00","metrics":[]},)"
      R"({"id":"fita-20250310T235900","kind":"tape","measuredAt":"2025-03-10T23:59:00","note":"n","metrics":[]},)"
      R"({"id":"fita-20250301T090000","kind":"tape","measuredAt":"2025-03-01T09:00:00","metrics":[]}]})";
  escrever_arquivo(historico("Carla"), arquivo);

  // An id is matched by exact case, unlike a patient's name, so this removes nothing and the file
  // must not be rewritten, while the reply still gives the history in its full form.
  auto r = chamar("remover_registro", R"({"nome":"Carla","id":"FITA-20250301T090000"})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(ler_arquivo(historico("Carla")), arquivo);
  EXPECT_EQ(r.json, serializar_historico(ler("Carla")));

  // A reference needs a record on that day; the one at 23:59 still counts for 10 March.
  r = chamar("marcar_referencia", R"({"nome":"Carla","data":"2025-03-10"})");
  ASSERT_TRUE(r.sucesso) << r.json;
  r = chamar("definir_conduta",
             R"({"nome":"Carla","data":"2025-03-10","texto":"  meia 20-30 mmHg  "})");
  ASSERT_TRUE(r.sucesso) << r.json;
  // Month and day may come without leading zeros and are written back with them. This plan is set
  // after that of 10 March yet comes before it in the reply, because plans are ordered by date.
  r = chamar("definir_conduta", R"({"nome":"Carla","data":"2025-3-1","texto":"drenagem"})");
  ASSERT_TRUE(r.sucesso) << r.json;
  // The largest u32, one less than the value that RecusaNaoDeixaPastaNova expects refused.
  r = chamar("definir_retorno", R"({"nome":"Carla","meses":4294967295})");
  ASSERT_TRUE(r.sucesso) << r.json;
  // A note of white space alone clears the stored one, so "n" becomes null.
  r = chamar("anotar_registro", R"({"nome":"Carla","id":"fita-20250310T235900","nota":" \n "})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(
      r.json,
      R"({"version":1,"reference":"2025-03-10","followUpMonths":4294967295,)"
      R"("plans":{"2025-03-01":"drenagem","2025-03-10":"meia 20-30 mmHg"},"contact":null,"records":[)"
      R"({"id":"fita-20250301T090000","kind":"tape","measuredAt":"2025-03-01T09:00:00","note":null,"source":null,"metrics":[],"details":[]},)"
      R"({"id":"fita-20250310T235900","kind":"tape","measuredAt":"2025-03-10T23:59:00","note":null,"source":null,"metrics":[],"details":[]},)"
      R"({"id":"fita-20250301T090000","kind":"tape","measuredAt":"2025-03-01T09:00:00","note":null,"source":null,"metrics":[],"details":[]}]})");
  EXPECT_EQ(r.json, serializar_historico(ler("Carla")));

  // Both records with the id go; the reference stays; absent and null clear.
  r = chamar("remover_registro", R"({"nome":"Carla","id":"fita-20250301T090000"})");
  ASSERT_TRUE(r.sucesso) << r.json;
  // What remains is the record of 10 March.
  EXPECT_EQ(ler("Carla").records.size(), 1u);
  // A blank text removes that day's plan; the count of plans at the end of the test shows it.
  r = chamar("definir_conduta", R"({"nome":"Carla","data":"2025-03-10","texto":"\t"})");
  r = chamar("definir_retorno", R"({"nome":"Carla","meses":null})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(ler("Carla").reference, (Dia{2025, 3, 10}));
  // Leaving the date out clears the reference just as a null would.
  r = chamar("marcar_referencia", R"({"nome":"Carla"})");
  ASSERT_TRUE(r.sucesso) << r.json;
  const History h = ler("Carla");
  EXPECT_FALSE(h.reference);
  EXPECT_FALSE(h.followUpMonths);
  // The plan of 1 March outlives the records of that day, since removing a record does not touch
  // the plans.
  EXPECT_EQ(h.plans.size(), 1u);
  // The temporary file beside the history must be gone once the edits are written.
  EXPECT_FALSE(fs::exists(caminho_temporario(historico("Carla"))));
}

// The built-in templates have to be read first, while no own ones are saved: a saved list replaces
// all six and is not added to them.
TEST_F(Registros, ModelosDeConduta) {
  auto r = chamar("modelos_de_conduta", "{}");
  ASSERT_TRUE(r.sucesso);
  auto lista = ler_json(r.json);
  ASSERT_TRUE(lista && lista->e_lista());
  ASSERT_EQ(lista->elementos().size(), 6u);
  EXPECT_TRUE(r.json.starts_with(R"([{"name":"Compressão","text":"Meia de compressão médica)"))
      << r.json;

  // The preferences are loaded, changed in one field and saved whole, so the other settings keep
  // their values.
  Prefs p = carregar_preferencias_sem_chave(*app_);
  p.planTemplates = {{"Meia", "Meia 20-30 mmHg"}};
  ASSERT_TRUE(gravar_preferencias(*app_, p));
  r = chamar("modelos_de_conduta", "{}");
  EXPECT_EQ(r.json, R"([{"name":"Meia","text":"Meia 20-30 mmHg"}])");
}

TEST_F(Registros, UltimaFichaEAchados) {
  // Asking for the last form of an unknown patient answers null and, being only a read, makes no
  // folder.
  auto r = chamar("ultima_ficha", R"({"nome":"Duda"})");
  EXPECT_EQ(r.json, "null");
  EXPECT_FALSE(fs::exists(pacientes_ / "Duda"));

  // The same form is stored for the patient and later sent alone to achados_da_ficha, so that the
  // two results can be compared.
  const char* ficha = R"({"quorlaneType":"two","stage":"one","findings":{"pain":true}})";
  ASSERT_TRUE(
      chamar("guardar_ficha",
             std::string(R"({"nome":"Duda","data":"2025-03-05T10:00:00","ficha":)") + ficha + "}")
          .sucesso);
  // A later record of another kind, which ultima_ficha must pass over. Being newer it takes index
  // 0, which puts the form at index 1 below.
  ASSERT_TRUE(chamar("guardar_fita",
                     R"({"nome":"Duda","medidas":{},"sexo":"female","data":"2025-03-06T10:00:00"})")
                  .sucesso);
  r = chamar("ultima_ficha", R"({"nome":"duda"})");
  ASSERT_TRUE(r.sucesso);
  const History h = ler("Duda");
  // The reply is a pair: the day without its time, and the form as the stored record kept it.
  EXPECT_EQ(r.json,
            R"(["2025-03-05",)" + escrever_compacto(para_json(*h.records[1].clinicalInput)) + "]");

  // This command takes the form alone, with no patient, and must give the same findings as the
  // details saved with the record.
  const auto achados = chamar("achados_da_ficha", std::string(R"({"ficha":)") + ficha + "}");
  ASSERT_TRUE(achados.sucesso);
  Json esperado = Json::lista();
  for (const auto& d : h.records[1].details) esperado.acrescentar(para_json(d));
  EXPECT_EQ(achados.json, escrever_compacto(esperado));
  // Two empty lists would also be equal above, so this makes sure there is at least one finding.
  EXPECT_TRUE(achados.json.starts_with(R"([{"label":)")) << achados.json;
  EXPECT_EQ(
      chamar("achados_da_ficha", R"({"ficha":"x"})").json,
      rejeicao(
          R"(invalid args `ficha` for command `achados_da_ficha`: invalid type: string "x", expected struct ClinicalInput)"));
}

}  // namespace
}  // namespace quorlane
