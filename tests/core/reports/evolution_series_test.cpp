/*
 * Checks how contour measurement folders become records and then series in a patient's evolution.
 * A folder name gives the date and time, its medidas.json is parsed into a Session, and
 * montar_registro_de_contorno turns that into a Record, or into nothing when no value was
 * measured. A fixture builds real folders on disk and reads them through the locked patient
 * folder, to cover damaged files and links to another patient. The last tests join the records to
 * the stored history and check the JSON reply.
 */
#include "core/reports/evolution_series.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/common/json.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;

DataHora as(int ano, unsigned mes, unsigned dia, unsigned h, unsigned m, unsigned s) {
  return DataHora{Dia{ano, mes, dia}, h, m, s, 0};
}

// Keeps the record's order, so comparing the result checks the order of the metrics as well as
// their presence.
std::vector<std::string> chaves(const Record& r) {
  std::vector<std::string> k;
  for (const auto& m : r.metrics) k.push_back(m.key);
  return k;
}

TEST(SeriesDeContorno, NomeDaPastaDaMedicao) {
  // The name must match date, underscore and six digits of time from its first character to its
  // last. The date and time must also exist: 29 February passes in 2024 and fails in 2023, and
  // hour 24, minute 60 and second 60 are refused. The "+024" case has the right length but a sign
  // in place of a digit.
  const struct {
    const char* nome;
    const char* quando;  // "" when the name is skipped
  } casos[] = {
      {"2024-03-05_143210", "2024-03-05T14:32:10"},
      {"2024-02-29_000000", "2024-02-29T00:00:00"},
      {"2024-03-05_143210 (1)", ""},  // a copy made by the file manager
      {" 2024-03-05_143210", ""},
      {"2024-03-05 143210", ""},
      {"2024-3-05_143210", ""},
      {"2024-03-05_14321", ""},
      {"2024-03-05_1432100", ""},
      {"+024-03-05_143210", ""},
      {"2023-02-29_120000", ""},
      {"2024-03-05_240000", ""},
      {"2024-03-05_126000", ""},
      {"2024-03-05_120060", ""},
      {"contorno", ""},
  };
  for (const auto& c : casos) {
    const auto t = ler_nome_da_pasta_de_contorno(c.nome);
    // A refused name becomes an empty string here, so one comparison serves both outcomes.
    EXPECT_EQ(t ? texto_da_data_hora(*t) : std::string(), c.quando) << c.nome;
  }
}

TEST(SeriesDeContorno, MetricasNaOrdemDosLadosENiveis) {
  // The gaps are deliberate: the cone volume exists just for the left leg, the ankle just for the
  // right, the waist is 0, and "tronco" is no leg. Each of these must leave its metric out of the
  // record and not put a zero there.
  const auto sessao = parse_contour_file(R"({
    "niveis": [{"nome": "coxa média", "circCm": {"D": 60.5, "E": 61}},
               {"nome": "tornozelo", "circCm": {"D": 22.5}}],
    "volumesMl": {"membro_D": 7000, "membro_E": 7100, "tronco": 1},
    "volumesTroncoConeMl": {"membro_E": 6900},
    "corpo": {"quadril": {"circCm": 104}, "cintura": {"circCm": 0}, "altura": {"cm": 165.2}}})");
  ASSERT_TRUE(sessao) << sessao.error();
  const auto r = montar_registro_de_contorno(*sessao, as(2024, 3, 5, 14, 32, 10));
  ASSERT_TRUE(r);
  Json registro = para_json(*r);
  // The right side comes first, then the left, then the body. Within a side the volumes precede
  // the levels, which keep the file's order. The raw strings with the delimiter j are needed
  // because labels such as "(Contorno, fatias)" hold a bracket followed by a quote, which would
  // end a plain raw string.
  EXPECT_EQ(escrever_compacto(registro),
            R"({"id":"contorno-20240305T143210","kind":"contorno","measuredAt":"2024-03-05T14:32:10",)"
            R"("note":null,"source":"Contorno","metrics":[)"
            R"j({"key":"contorno_volume_perna_dir","label":"Volume da perna direita (Contorno, fatias)","value":7000.0,"unit":"cm³"},)j"
            R"j({"key":"contorno_coxa_media_dir","label":"Coxa média direita (Contorno)","value":60.5,"unit":"cm"},)j"
            R"j({"key":"contorno_tornozelo_dir","label":"Tornozelo direita (Contorno)","value":22.5,"unit":"cm"},)j"
            R"j({"key":"contorno_volume_perna_esq","label":"Volume da perna esquerda (Contorno, fatias)","value":7100.0,"unit":"cm³"},)j"
            R"j({"key":"contorno_volume_cone_esq","label":"Volume da perna esquerda (Contorno, troncos de cone)","value":6900.0,"unit":"cm³"},)j"
            R"j({"key":"contorno_coxa_media_esq","label":"Coxa média esquerda (Contorno)","value":61.0,"unit":"cm"},)j"
            R"j({"key":"contorno_quadril","label":"Quadril (Contorno)","value":104.0,"unit":"cm"},)j"
            R"j({"key":"contorno_altura","label":"Altura estimada (Contorno)","value":165.2,"unit":"cm"}],)j"
            R"("details":[]})");
}

TEST(SeriesDeContorno, SoValoresMedidosContam) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The sessions are filled by position: levels, slice volumes, cone volumes, body. The volume
  // maps may be absent or empty and the body absent or without parts, with the same effect. A
  // level marked "e" is ignored while "E" counts, so 31 is the value kept.
  const struct {
    Session sessao;
    std::vector<std::string> chaves;  // empty: no record at all
    const char* por_que;
  } casos[] = {
      {Session{{}, {{"membro_D", 3000}}, {}, {}}, {"contorno_volume_perna_dir"}, "one volume, no body"},
      {Session{{}, {{"membro_D", 3000}, {"membro_E", 3100}}, std::nullopt, {}},
       {"contorno_volume_perna_dir", "contorno_volume_perna_esq"},
       "no cone metric without the cone volumes"},
      {Session{{Level{"Coxa", {{"D", 0}, {"E", -2}}}}, {{"membro_D", inf}, {"membro_E", nan}},
               VolumeMap{{"membro_D", -1}}, Body{BodyPoint{0}, BodyPoint{-3}, Height{0}}},
       {},
       "zero, negative, infinite and NaN values give nothing"},
      {Session{{}, {}, {}, Body{}}, {}, "a body without parts"},
      {Session{{Level{"panturrilha alta", {{"e", 30}, {"E", 31}}}}, {}, {}, {}},
       {"contorno_panturrilha_alta_esq"},
       "side letters are case-sensitive"},
  };
  for (const auto& c : casos) {
    const auto r = montar_registro_de_contorno(c.sessao, as(2024, 1, 2, 3, 4, 5));
    // A session with nothing measured must give no record at all, not an empty one. The loop moves
    // on here because there is nothing to dereference.
    if (c.chaves.empty()) {
      EXPECT_FALSE(r) << c.por_que;
      continue;
    }
    ASSERT_TRUE(r) << c.por_que;
    EXPECT_EQ(chaves(*r), c.chaves) << c.por_que;
  }
}

class PastaDeContorno : public ::testing::Test {
 protected:
  // Writes one measurement where the reader looks for it, under "contorno" and the session's
  // folder. The name and the text go in unchecked, so a test can make either of them wrong.
  void medicao(const std::string& pasta, std::string_view texto) {
    escrever_arquivo(paciente_ / "contorno" / pasta / "medidas.json", texto);
  }
  // The sessions as the evolution reads them: through the locked folder.
  std::vector<Record> ler() {
    // Some tests write nothing beforehand, and the patient's folder has to exist to be locked.
    fs::create_directories(paciente_);
    auto trava = travar_pasta(paciente_);
    // Not an ASSERT, which returns without a value and so does not compile in a function that
    // returns a vector. The line below covers the failure with an empty list.
    EXPECT_TRUE(trava) << trava.error();
    return trava ? ler_sessoes_de_contorno(*trava) : std::vector<Record>{};
  }
  // Sorted first, newest at the front, so that the tests do not depend on the order in which the
  // file system lists the folders. The list is taken by value and the caller's stays as it was.
  static std::vector<std::string> ids(std::vector<Record> registros) {
    sort_records_by_date(registros);
    std::vector<std::string> r;
    for (const auto& x : registros) r.push_back(x.id);
    return r;
  }
  teste::PastaTemporaria tmp_;
  // Must stay below tmp_: members are initialised in the order they are declared, and this path is
  // built from the temporary folder.
  fs::path paciente_ = tmp_.caminho() / "Pacientes" / "Ana";
};

// Nine entries, two records. Each of the others has one thing wrong: the folder's name, a number
// given as text, characters after the JSON, a zero volume, a missing file, or a file where a
// folder belongs. A bad entry is skipped and does not stop the reading of the good ones.
TEST_F(PastaDeContorno, SoAsMedicoesUsaveisViramRegistros) {
  const char* boa = R"({"volumesMl":{"membro_D":3000}})";
  medicao("2024-03-05_143210", boa);
  medicao("2024-03-05_143210 (1)", boa);
  medicao("2024-04-01_090000", R"({"volumesMl":{"membro_D":"3000"}})");
  medicao("2024-04-02_090000", R"({"volumesMl":{"membro_D":3000}} x)");
  medicao("2024-04-03_090000", R"({"volumesMl":{"membro_D":0}})");
  medicao("fotos", boa);
  medicao("2024-06-01_101500", R"({"niveis":[{"nome":"joelho","circCm":{"E":40}}]})");
  fs::create_directories(paciente_ / "contorno" / "2024-04-04_090000");  // no file inside
  escrever_arquivo(paciente_ / "contorno" / "2024-04-05_090000", boa);   // a file, not a folder

  EXPECT_EQ(ids(ler()), (std::vector<std::string>{"contorno-20240601T101500", "contorno-20240305T143210"}));
}

// A patient without contour measurements is an ordinary case: a missing folder gives an empty
// list, and so does a plain file with that name.
TEST_F(PastaDeContorno, SemPastaNenhumRegistro) {
  EXPECT_TRUE(ler().empty());
  escrever_arquivo(paciente_ / "contorno", "");  // "contorno" as a file
  EXPECT_TRUE(ler().empty());
}

// Bia's sessions reached from Ana's folder (a session folder, its file or
// "contorno" itself a link, or her file a second name of Bia's) are none of
// Ana's; Ana's own session beside them reads, and so does one whose second
// name lies outside the patients folder (a snapshot made with hard links).
TEST_F(PastaDeContorno, LigacoesParaOutraPacienteNaoContam) {
  const fs::path bia = tmp_.caminho() / "Pacientes" / "Bia" / "contorno", fora = tmp_.caminho() / "copia";
  escrever_arquivo(bia / "2024-05-01_100000" / "medidas.json", R"({"volumesMl":{"membro_D":5100}})");
  escrever_arquivo(bia / "2024-05-02_100000" / "medidas.json", R"({"volumesMl":{"membro_D":5200}})");
  escrever_arquivo(bia / "2024-05-03_100000" / "medidas.json", R"({"volumesMl":{"membro_D":5300}})");
  medicao("2024-03-05_143210", R"({"volumesMl":{"membro_D":3000}})");
  medicao("2024-03-06_143210", R"({"volumesMl":{"membro_D":3100}})");
  fs::create_directories(fora);
  // This file now has two names, but the second lies outside the patients folder. Refusing files
  // merely for having more than one name would lose this session.
  fs::create_hard_link(paciente_ / "contorno" / "2024-03-06_143210" / "medidas.json", fora / "medidas.json");
  fs::create_directory_symlink(bia / "2024-05-01_100000", paciente_ / "contorno" / "2024-05-01_100000");
  fs::create_directories(paciente_ / "contorno" / "2024-05-02_100000");
  fs::create_symlink(bia / "2024-05-02_100000" / "medidas.json",
                     paciente_ / "contorno" / "2024-05-02_100000" / "medidas.json");
  fs::create_directories(paciente_ / "contorno" / "2024-05-03_100000");
  // A hard link does not show as a link: it is an ordinary file entry that shares its data with
  // the other patient's. It needs a check apart from the one for symbolic links.
  fs::create_hard_link(bia / "2024-05-03_100000" / "medidas.json",
                       paciente_ / "contorno" / "2024-05-03_100000" / "medidas.json");
  // Just the patient's own two sessions remain. The linked ones have valid names and volumes, so
  // the links are the sole reason for their absence.
  EXPECT_EQ(ids(ler()), (std::vector<std::string>{"contorno-20240306T143210", "contorno-20240305T143210"}));

  // Moved away so that its name is free for the link. Everything read now would be the other
  // patient's, and the result must be empty.
  fs::rename(paciente_ / "contorno", tmp_.caminho() / "contorno-da-ana");
  fs::create_directory_symlink(bia, paciente_ / "contorno");
  EXPECT_TRUE(ler().empty());
}

TEST(SeriesDeContorno, JuntaAoHistoricoSemRepetir) {
  History h;
  Record peso = novo_registro("bioimpedancia", RecordKind::bioimpedance, as(2024, 2, 1, 9, 0, 0));
  acrescentar_metrica(peso, "peso", "Peso", 80.0, "kg");
  h.records.push_back(peso);

  // The result is dereferenced unchecked, which holds because the hip of 100 is a measured value
  // whatever the volume. The hip is also equal in all the records, to give a series without
  // change.
  auto contorno = [](DataHora t, double valor) {
    Session s;
    s.volumesMl["membro_D"] = valor;
    s.corpo = Body{BodyPoint{100}, std::nullopt, std::nullopt};
    return *montar_registro_de_contorno(s, t);
  };
  // Given oldest first, and the newer one twice: the second copy is left out.
  const auto series = series_com_contorno(
      h, {contorno(as(2024, 1, 10, 8, 0, 0), 3000), contorno(as(2024, 3, 5, 14, 32, 10), 2400),
          contorno(as(2024, 3, 5, 14, 32, 10), 9999)});
  // The copy with 9999 has the same time as the one before it, and the first given is kept, so the
  // volume goes from 3000 to 2400: a change of -600, or -20 %. The weight has a single point,
  // which gives a change of 0 and not a missing one. Points run from oldest to newest.
  EXPECT_EQ(escrever_compacto(para_json(series)),
            R"([{"key":"peso","label":"Peso","unit":"kg","points":[{"at":"2024-02-01T09:00:00","value":80.0}],)"
            R"("first":80.0,"last":80.0,"change":0.0,"changePercent":0.0},)"
            R"j({"key":"contorno_quadril","label":"Quadril (Contorno)","unit":"cm","points":[)j"
            R"({"at":"2024-01-10T08:00:00","value":100.0},{"at":"2024-03-05T14:32:10","value":100.0}],)"
            R"("first":100.0,"last":100.0,"change":0.0,"changePercent":0.0},)"
            R"j({"key":"contorno_volume_perna_dir","label":"Volume da perna direita (Contorno, fatias)","unit":"cm³",)j"
            R"("points":[{"at":"2024-01-10T08:00:00","value":3000.0},{"at":"2024-03-05T14:32:10","value":2400.0}],)"
            R"("first":3000.0,"last":2400.0,"change":-600.0,"changePercent":-20.0}])");
}

// A failure keeps its message unchanged. Having no series is not a failure: the reply is an empty
// JSON array.
TEST(SeriesDeContorno, RespostaDeErroPassaOTexto) {
  const auto r = responder_evolucao(falha("arquivo malformado"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "arquivo malformado");
  EXPECT_EQ(escrever_compacto(*responder_evolucao(std::vector<MetricSeries>{})), "[]");
}

}  // namespace
}  // namespace quorlane
