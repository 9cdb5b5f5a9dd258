#include "core/reports/csv.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorlane {
namespace {

TEST(TextoCsv, Celula) {
  const struct {
    const char* texto;
    const char* celula;
  } casos[] = {
      {"Ferritina", "Ferritina"},
      {"", ""},
      {"Ferro; sérico", "\"Ferro; sérico\""},
      {"µg/\"dL", "\"µg/\"\"dL\""},
      {"linha\noutra", "\"linha\noutra\""},
      {"só\rretorno", "só\rretorno"},  // a carriage return alone needs no quotes
      {"70 - 120", "70 - 120"},
      // Text that a spreadsheet would run as a formula is made inert.
      {"=1+1", "'=1+1"},
      {"+55 11", "'+55 11"},
      {"-", "'-"},
      {"@SOMA(A1)", "'@SOMA(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "'\rx"},
      {"=HYPERLINK(\"http://x\";\"clique\")", "\"'=HYPERLINK(\"\"http://x\"\";\"\"clique\"\")\""},
  };
  for (const auto& c : casos) EXPECT_EQ(csv_field(c.texto), c.celula) << c.texto;
  EXPECT_EQ(arquivo_de_planilha("a;b"), "\xEF\xBB\xBF" "a;b\n");
}

Record exame(Dia dia, unsigned hora, std::vector<Metric> metricas, std::vector<Detail> detalhes = {}) {
  Record r = novo_registro("sangue", RecordKind::blood, {dia, hora, 0, 0, 0});
  r.metrics = std::move(metricas);
  r.details = std::move(detalhes);
  return r;
}

TEST(TextoCsv, PlanilhaDeSangue) {
  // Stored newest first, as histories are; a weighing is no blood test.
  std::vector<Record> registros = {
      exame({2024, 3, 2}, 8,
            {{"sangue_hemoglobina", "Hemoglobina", 12.25, "g/dL"},
             {"sangue_tsh", "TSH", 2.5, "µUI/mL"},
             {"sangue_tsh", "TSH", 9, "µUI/mL"},
             {"sangue_zinco", "Zinco; sérico", 0.75, ""}},
            {{"Hemoglobina (referência)", "12,0 a 16,0"}, {"TSH (referência)", "0,4 a 4,0"}}),
      novo_registro("bioimpedancia", RecordKind::bioimpedance, {{2024, 2, 1}, 9, 0, 0, 0}),
      exame({2024, 1, 10}, 8,
            {{"sangue_hemoglobina", "Hb", 11.95, "g/dL"}, {"sangue_ferritina", "Ferritina", 784.5, "cm³"}},
            {{"Hemoglobina (referência)", "antiga"}, {"Hb (referência)", "12 a 15"}}),
  };
  registros[1].metrics = {{"peso", "Peso", 80, "kg"}};
  // The label of its first appearance where the labels share no word; the
  // values with the decimals they were written with; the reference of the
  // newest exam's own result, whatever its label. Two TSH results of one
  // exam are two rows; the exam holds one TSH reference for the two, so
  // whose it is cannot be told and neither row takes it.
  EXPECT_EQ(blood_results_csv(registros),
            "Exame;Unidade;10/01/2024;02/03/2024;Referência do laboratório\n"
            "Hb;g/dL;11,95;12,25;12,0 a 16,0\n"
            "Ferritina;cm³;784,5;;\n"
            "TSH (1ª dosagem);µUI/mL;;2,5;\n"
            "TSH (2ª dosagem);µUI/mL;;9;\n"
            "\"Zinco; sérico\";;;0,75;");

  // Two exams of one day are two columns headed with their times; the
  // analyte both hold is on one row, a cell in each.
  const std::vector<Record> mesmo_dia = {
      exame({2024, 5, 6}, 8, {{"sangue_ferritina", "Ferritina", 40, "ng/mL"}},
            {{"Ferritina (referência)", "nova"}, {"Ferritina (referência)", "segunda"}}),
      exame({2024, 5, 6}, 7, {{"sangue_ferritina", "Ferritina", 30, "ng/mL"}},
            {{"Ferritina (referência)", "velha"}}),
  };
  EXPECT_EQ(blood_results_csv(mesmo_dia),
            "Exame;Unidade;06/05/2024 07:00;06/05/2024 08:00;Referência do laboratório\n"
            "Ferritina;ng/mL;30;40;nova");
  // The newest exam's reference wins; a day of one exam is headed by its day alone.
  std::vector<Record> outro_dia = mesmo_dia;
  outro_dia.push_back(exame({2024, 6, 1}, 8, {{"sangue_ferritina", "Ferritina", 50, "ng/mL"}},
                            {{"Ferritina (referência)", "mais nova"}}));
  EXPECT_EQ(blood_results_csv(outro_dia),
            "Exame;Unidade;06/05/2024 07:00;06/05/2024 08:00;01/06/2024;Referência do laboratório\n"
            "Ferritina;ng/mL;30;40;50;mais nova");

  EXPECT_EQ(blood_results_csv({}), "");
  EXPECT_EQ(blood_results_csv({registros[1]}), "");
  EXPECT_EQ(blood_results_csv({exame({2024, 5, 6}, 8, {})}), "Exame;Unidade;06/05/2024;Referência do laboratório");
}

// A day of three collections, each a column headed with its time (to the
// second where two share the minute); the 10:00 glucose beside the fasting
// one of 07:00, on the row that says what both are; the fasting one's
// untimed repeat on a row of its own, with its own reference.
TEST(TextoCsv, ColetasDoDiaPelaHora) {
  const auto em = [](unsigned hora, unsigned minuto, unsigned segundo, std::vector<Metric> metricas,
                     std::vector<Detail> detalhes) {
    Record r = exame({2025, 2, 20}, hora, std::move(metricas), std::move(detalhes));
    r.measuredAt.minuto = minuto;
    r.measuredAt.segundo = segundo;
    return r;
  };
  const std::vector<Record> registros = {
      em(10, 0, 30, {{"sangue_hemoglobina", "Hemoglobina", 13, "g/dL"}}, {}),
      em(10, 0, 0, {{"sangue_glicose", "Glicose", 260, "mg/dL"}}, {{"Glicose (referência)", "Inferior a 140"}}),
      em(7, 0, 0, {{"sangue_glicose", "Glicose jejum", 92, "mg/dL"}, {"sangue_glicose", "Glicose jejum", 95, "mg/dL"}},
         {{"Glicose jejum (referência)", "70 a 99"}, {"Glicose jejum (referência)", "70 a 100"}}),
      exame({2025, 1, 10}, 8, {{"sangue_glicose", "Glicose", 90, "mg/dL"}}, {{"Glicose (referência)", "70 a 99"}}),
  };
  EXPECT_EQ(blood_results_csv(registros),
            "Exame;Unidade;10/01/2025;20/02/2025 07:00;20/02/2025 10:00:00;20/02/2025 10:00:30;"
            "Referência do laboratório\n"
            "Glicose (1ª dosagem);mg/dL;90;92;260;;Inferior a 140\n"
            "Glicose jejum (2ª dosagem);mg/dL;;95;;;70 a 100\n"
            "Hemoglobina;g/dL;;;;13;");
}

TEST(TextoCsv, TabelaDoHistorico) {
  EXPECT_EQ(build_export_table(History{}), "Data");

  History h;
  Record fita = novo_registro("fita", RecordKind::tape, {{2024, 3, 2}, 10, 0, 0, 0});
  fita.metrics = {{"peso", "Peso", 80, "kg"}, {"cintura_quadril", "Cintura / quadril", 0.8, ""}};
  Record volume = novo_registro("volume", RecordKind::legVolume, {{2024, 1, 10}, 10, 0, 0, 0});
  volume.metrics = {{"volume_total", "Volume; total", 784.6, "cm³"}, {"cintura_quadril", "Cintura / quadril", 1, ""}};
  h.records = {fita, volume};
  const std::string tabela = build_export_table(h);
  const auto quebra = tabela.find('\n');
  ASSERT_NE(quebra, std::string::npos);
  const std::string cabecalho = tabela.substr(0, quebra);
  // The column order is the catalogue's; only the cells are checked here.
  EXPECT_NE(cabecalho.find(";Peso (kg)"), std::string::npos) << cabecalho;
  EXPECT_NE(cabecalho.find(";\"Volume; total (cm³)\""), std::string::npos) << cabecalho;
  EXPECT_NE(cabecalho.find(";Cintura / quadril"), std::string::npos) << cabecalho;
  EXPECT_EQ(cabecalho.find("quadril ("), std::string::npos) << cabecalho;

  // Each line: the day, oldest first, then the values in header order.
  std::vector<std::string> colunas;
  {
    std::string c;
    bool citado = false;
    for (char ch : cabecalho) {
      if (ch == '"') citado = !citado;
      if (ch == ';' && !citado) {
        colunas.push_back(c);
        c.clear();
      } else {
        c += ch;
      }
    }
    colunas.push_back(c);
  }
  auto linha = [&](const std::map<std::string, std::string>& valores, const std::string& dia) {
    std::string l = dia;
    for (std::size_t i = 1; i < colunas.size(); ++i) {
      l += ';';
      auto v = valores.find(colunas[i]);
      if (v != valores.end()) l += v->second;
    }
    return l;
  };
  EXPECT_EQ(tabela.substr(quebra + 1),
            linha({{"\"Volume; total (cm³)\"", "785"}, {"Cintura / quadril", "1"}}, "10/01/2024") + "\n" +
                linha({{"Peso (kg)", "80,0"}, {"Cintura / quadril", "0,80"}}, "02/03/2024"));
}

TEST(TextoCsv, PlanilhaDeMedidas) {
  const std::vector<IndexMeasureRow> linhas = {
      {"Ana Souza", {{2025, 3, 5}, 8, 15, 42, 0}, "Bioimpedância", "Peso", 72.46, "kg", "Tanita BC-601, slot 2"},
      {"=cmd", {{2025, 3, 6}, 14, 0, 0, 0}, "Exame de sangue", "Zinco", 3, "", std::nullopt},
      {"Ana Souza", {{2025, 3, 6}, 8, 0, 0, 0}, "Exame de sangue", "TSH", 2.35, "µUI/mL", std::nullopt},
      {"Ana Souza", {{2025, 3, 6}, 8, 0, 0, 0}, "Exame de sangue", "FAN", 160, "título", std::nullopt},
  };
  // A laboratory's result with its own decimals, a titre as one.
  EXPECT_EQ(measures_csv(linhas),
            "Paciente;Data;Hora;Exame;Medida;Valor;Unidade;Origem\n"
            "Ana Souza;05/03/2025;08:15;Bioimpedância;Peso;72,5;kg;Tanita BC-601, slot 2\n"
            "'=cmd;06/03/2025;14:00;Exame de sangue;Zinco;3;;\n"
            "Ana Souza;06/03/2025;08:00;Exame de sangue;TSH;2,35;µUI/mL;\n"
            "Ana Souza;06/03/2025;08:00;Exame de sangue;FAN;1/160;título;");
  EXPECT_EQ(measures_csv({}), "Paciente;Data;Hora;Exame;Medida;Valor;Unidade;Origem");
  // A stored -0, or a fall too small to show, is written 0: never "-0,0".
  const std::vector<IndexMeasureRow> zeros = {
      {"Ana", {{2025, 3, 5}, 8, 0, 0, 0}, "Fita métrica", "Diferença", -0.0, "cm", std::nullopt},
      {"Ana", {{2025, 3, 5}, 8, 0, 0, 0}, "Fita métrica", "Razão", -0.001, "", std::nullopt},
  };
  EXPECT_EQ(measures_csv(zeros),
            "Paciente;Data;Hora;Exame;Medida;Valor;Unidade;Origem\n"
            "Ana;05/03/2025;08:00;Fita métrica;Diferença;0,0;cm;\n"
            "Ana;05/03/2025;08:00;Fita métrica;Razão;0,00;;");
}

}  // namespace
}  // namespace quorlane

namespace quorlane {
namespace {

// Values of different units never share a row or a column: converted where
// the catalogue knows how, apart where it does not.
TEST(TextoCsv, SangueEmUnidadesDiferentes) {
  const std::vector<Record> registros = {
      exame({2025, 4, 10}, 8,
            {{"sangue_ferritina", "Ferritina", 80, "ng/mL"}, {"sangue_glicose", "Glicose", 99, "mg/dL"},
             {"sangue_plaquetas", "Plaquetas", 250000, "/mm³"}},
            {{"Ferritina (referência)", "15 a 150 ng/mL"}, {"Glicose (referência)", "70 a 99"}}),
      exame({2025, 3, 10}, 8,
            {{"sangue_ferritina", "Ferritina", 180, "pmol/L"}, {"sangue_glicose", "Glicose", 5.5, "mmol/L"},
             {"sangue_plaquetas", "Plaquetas", 280, "mil/mm³"}},
            {{"Glicose (referência)", "3,9 a 5,5"}}),
  };
  EXPECT_EQ(blood_results_csv(registros),
            "Exame;Unidade;10/03/2025;10/04/2025;Referência do laboratório\n"
            "Ferritina;pmol/L;180;;\n"
            "Glicose;mg/dL;99,1;99;70 a 99\n"
            "Plaquetas;/mm³;280000;250000;\n"
            "Ferritina;ng/mL;;80;15 a 150 ng/mL");

  History h;
  h.records = registros;
  const std::string tabela = build_export_table(h);
  EXPECT_EQ(tabela.substr(0, tabela.find('\n')),
            "Data;Ferritina (ng/mL);Ferritina (pmol/L);Glicose (mg/dL);Plaquetas (/mm³)");
  EXPECT_EQ(tabela.substr(tabela.find('\n') + 1), "10/03/2025;;180;99,1;280000\n10/04/2025;80;;99;250000");
}


// A count an older version stored a thousand times off sits on no row with
// the counts that compare, as it has a series of its own; counts printed in
// any scale share the row per mm³.
TEST(TextoCsv, ContagemQueNaoSeComparaFicaEmLinhaPropria) {
  const std::vector<Record> registros = {
      exame({2025, 5, 10}, 8, {{"sangue_leucocitos", "Leucócitos", 6400, "/mm³"}, {"sangue_plaquetas", "Plaquetas", 2.6, "x10^5/µL"}},
            {}),
      exame({2025, 4, 10}, 8, {{"sangue_leucocitos", "Leucócitos", 6.5, "/mm³"}, {"sangue_plaquetas", "Plaquetas", 85, "x 1000/mm³"}},
            {}),
      exame({2025, 3, 10}, 8, {{"sangue_plaquetas", "Plaquetas", 260000, "/mm³"}}, {}),
  };
  EXPECT_EQ(blood_results_csv(registros),
            "Exame;Unidade;10/03/2025;10/04/2025;10/05/2025;Referência do laboratório\n"
            "Plaquetas;/mm³;260000;85000;260000;\n"
            "Leucócitos (não comparável);/mm³;;6,5;;\n"
            "Leucócitos;/mm³;;;6400;");
}

}  // namespace
}  // namespace quorlane
