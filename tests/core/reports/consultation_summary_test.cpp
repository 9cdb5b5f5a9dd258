/*
 * Checks the clinical text the reports produce, comparing it with literal Portuguese sentences.
 * Small builders make metric lines and records; most tests then pass a Consultation, with or
 * without a blood Record, to consultation_summary and compare the complete string, so line order,
 * punctuation, plurals and decimal places all count. Blood records are built by hand, merged from
 * one day's collections by juntar_coletas_do_dia, or made by blood_metrics from results that carry
 * their laboratory reference. Other tests take the pieces one at a time: number and label writing,
 * symptom lines, exam labels, the comparison of two dates and the history search. The tests share
 * no state.
 */
#include "core/reports/consultation_summary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/common/numbers.hpp"
#include "core/imports/blood_records.hpp"
#include "core/imports/results_by_sex.hpp"
#include "core/records/history_search.hpp"

namespace quorlane {
namespace {

// The struct is filled by position, with the unit before the value although the parameters come
// the other way round. A change in the order of its fields breaks this helper. The empty braces
// leave the rest at their defaults, so the line has no earlier value until a test or com_anterior
// gives it one.
ConsultationMetric linha(std::string key, std::string label, double value, std::string unit = "") {
  return {std::move(key), std::move(label), std::move(unit), value, {}, {}, {}, {}};
}

// Works on its own copy and returns it. The earlier date is fixed and dias is stored as given,
// without being worked out from that date, so a test can choose the age of the earlier value
// freely. The change is new minus old: 4 after 7 gives -3.
ConsultationMetric com_anterior(ConsultationMetric l, double anterior, std::int64_t dias) {
  l.previous = anterior;
  l.previousAt = *ler_data_hora("2024-01-01T08:00:00");
  l.previousDays = dias;
  l.change = l.value - anterior;
  return l;
}

// The text in quando must be a valid date and time, because the parsed result is dereferenced
// unchecked. Source is not set here; a test that needs one assigns it afterwards.
Record registro(RecordKind kind, const char* quando, std::vector<Metric> metricas = {},
                std::vector<Detail> detalhes = {}) {
  Record r;
  r.kind = kind;
  r.measuredAt = *ler_data_hora(quando);
  r.metrics = std::move(metricas);
  r.details = std::move(detalhes);
  return r;
}

// The short form uses a decimal point, never an exponent, and as many digits as the double needs:
// 0.1 + 0.2 is not exactly 0.3, so it shows its 17 digits. Negative zero loses its sign.
TEST(NumeroDecimalCurto, SemExpoenteNemZerosAoFim) {
  const struct {
    double valor;
    const char* texto;
  } casos[] = {{80, "80"},       {72.5, "72.5"},  {1e-7, "0.0000001"}, {-0.0, "0"},
               {-12.25, "-12.25"}, {1e20, "100000000000000000000"}, {0.1 + 0.2, "0.30000000000000004"}};
  for (const auto& c : casos) EXPECT_EQ(numero_decimal_curto(c.valor), c.texto) << c.valor;
}

// The first letter may take two bytes in UTF-8, as "É" does, so lowering a single byte would not
// do. "Vitamina D" keeps its capital although its second letter is small, so a look at the second
// letter alone would not tell which labels to leave. An empty label stays empty.
TEST(ResumoDaConsulta, RotuloEmMinusculaSalvoSigla) {
  const struct {
    const char* rotulo;
    const char* texto;
  } casos[] = {{"Peso", "peso"}, {"IMC", "IMC"}, {"Ângulo de fase", "ângulo de fase"},
               {"Vitamina D", "Vitamina D"}, {"", ""}, {"Éé", "éé"}};
  for (const auto& c : casos) EXPECT_EQ(lowercase_first_unless_acronym(c.rotulo), c.texto) << c.rotulo;
}

// A lower score is an improvement and a higher one a worsening. The change is told from 2 points
// up (4 to 6) and left out at 1 point (7 to 6). An earlier score 365 days old still counts, while
// one of 366 days does not, even with a change of 5 points.
TEST(ResumoDaConsulta, LinhaDeSintomas) {
  const struct {
    double antes, agora;
    std::int64_t dias;
    const char* item;
  } casos[] = {{7, 4, 30, "dor 4 (melhora de 3 pontos)"},
               {7, 6, 30, "dor 6"},
               {7.5, 5, 30, "dor 5 (melhora de 2,5 pontos)"},
               {4, 6, 365, "dor 6 (piora de 2 pontos)"},
               {4, 9, 366, "dor 9"}};  // an old score gives no change
  for (const auto& c : casos) {
    // The weight line goes in beside the pain score to show that metrics that are not symptoms
    // yield no item, hence the size of one below.
    const auto itens = symptom_summary_lines({com_anterior(linha("sintoma_dor", "Dor", c.agora), c.antes, c.dias),
                                              linha("peso", "Peso", 80, "kg")});
    // A fatal check, because the next line indexes the first item.
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0], c.item);
  }
}

TEST(ResumoDaConsulta, SemNomeSemUnidadeCriteriosESangue) {
  Consultation c;
  c.date = *ler_dia("2025-03-20");
  // The count of criteria comes from this record's metric and not from the consultation's own
  // metrics. Zero is a finding and is still written; the same record also yields the "Exames:
  // ficha clínica." line.
  c.records.push_back(registro(RecordKind::clinical, "2025-03-20T09:00:00",
                               {new_metric("criterios_clinicos", "Critérios", 0, "")}));
  // None of these has a unit, so the number must be followed directly by the punctuation. The
  // ratio gets two decimals, 2.5 becoming "2,50", and the score is rounded to a whole number, 41.6
  // becoming 42.
  c.metrics = {linha("evorix_total", "Evorix", 41.6), linha("musculo", "Músculo", 3),
               linha("razao_pernas_tronco", "Razão pernas/tronco", 2.5)};
  // Just the earlier value is set, with no date or age. The score line needs no more than that to
  // write "(antes 50)" from 50.2.
  c.metrics[0].previous = 50.2;
  // Stored as PCR, TSH, ferritin but expected as ferritin, TSH, PCR: the summary puts these
  // analytes in an order of its own.
  std::vector<Metric> analitos{new_metric("sangue_pcr", "PCR", 0.5, "mg/L"),
                               new_metric("sangue_tsh", "TSH", 2.26, "mUI/L"),
                               new_metric("sangue_ferritina", "Ferritina", 30, "ng/mL")};
  // Seven results with keys the summary does not name. Of the ten in all, three are named and
  // seven are counted in "e mais 7 resultados".
  for (int i = 0; i < 7; ++i) analitos.push_back(new_metric("sangue_x" + std::to_string(i), "X", 1, ""));
  const Record sangue = registro(RecordKind::blood, "2025-02-01T08:00:00", analitos);
  // A name made of blanks counts as no name, so the text opens with a capital "Consulta" and no
  // dash.
  EXPECT_EQ(consultation_summary(" \t", c, &sangue),
            "Consulta de 20/03/2025.\n"
            "0 critérios clínicos presentes.\n"
            "Evorix: 42 de 150 (antes 50).\n"
            "Medidas: músculo 3; razão pernas/tronco 2,50.\n"
            "Exames: ficha clínica.\n"
            "Exames de sangue de 01/02/2025: ferritina 30 ng/mL; TSH 2,26 mUI/L; PCR 0,5 mg/L; e mais 7 resultados.");

  // One named result and one left over, to check the singular "e mais 1 resultado".
  const Record pouco = registro(RecordKind::blood, "2025-02-01T08:00:00",
                                {new_metric("sangue_pcr", "PCR", 0.5, "mg/L"), new_metric("sangue_y", "Y", 1, "")});
  // With records and metrics emptied, the criteria, score, measures and exams lines must vanish
  // altogether instead of standing empty. The date line and the blood line remain.
  c.records.clear();
  c.metrics.clear();
  EXPECT_EQ(consultation_summary("Ana", c, &pouco),
            "Ana — consulta de 20/03/2025.\nExames de sangue de 01/02/2025: PCR 0,5 mg/L; e mais 1 resultado.");
}

// The blood line gives each analyte's newest result of the day, the others
// counted among the results left out.
TEST(ResumoDaConsulta, SangueComOResultadoMaisNovoDoDia) {
  Consultation c;
  c.date = *ler_dia("2025-03-20");
  // The mark after the label tells which result was taken: the time when the analyte was measured
  // in two collections, the ordinal when one collection holds both. Ferritin, measured once, gets
  // no mark. In the first case three results give two named and one counted.
  const struct {
    const char* porque;
    std::vector<Record> coletas;
    const char* linha;
  } casos[] = {
      {"two collections of the day",
       {registro(RecordKind::blood, "2025-03-20T07:00:00",
                 {new_metric("sangue_hemoglobina", "Hemoglobina", 11, "g/dL")}),
        registro(RecordKind::blood, "2025-03-20T09:00:00",
                 {new_metric("sangue_hemoglobina", "Hemoglobina", 13.5, "g/dL"),
                  new_metric("sangue_ferritina", "Ferritina", 40, "ng/mL")})},
       "Exames de sangue de 20/03/2025: hemoglobina (09:00) 13,5 g/dL; ferritina 40 ng/mL; "
       "e mais 1 resultado."},
      {"two results in one collection",
       {registro(RecordKind::blood, "2025-03-20T07:00:00",
                 {new_metric("sangue_hemoglobina", "Hemoglobina", 11, "g/dL"),
                  new_metric("sangue_hemoglobina", "Hemoglobina", 13.5, "g/dL")})},
       "Exames de sangue de 20/03/2025: hemoglobina (2ª dosagem) 13,5 g/dL; e mais 1 resultado."},
  };
  for (const auto& caso : casos) {
    // The merge returns something that may be empty, so it is checked before being dereferenced
    // for the summary.
    const auto sangue = juntar_coletas_do_dia(caso.coletas, c.date);
    ASSERT_TRUE(sangue) << caso.porque;
    EXPECT_EQ(consultation_summary("Ana", c, &*sangue),
              std::string("Ana — consulta de 20/03/2025.\n") + caso.linha)
        << caso.porque;
  }
}

// Near the largest number a change is no number: the line gives both values
// and no "inf"; a stored -0 is written 0, never "-0,0".
TEST(ResumoDaEvolucao, SemInfNemMenosZero) {
  // Going from -maior to maior is a change of twice the largest double, which overflows to
  // infinity.
  const double maior = std::numeric_limits<double>::max();
  ConsultationComparison c;
  c.from = *ler_dia("2025-01-10");
  c.to = *ler_dia("2025-03-20");
  c.days = 69;
  // Each row holds key, label, unit, old value, new value, change and percentage. The first has
  // neither change nor percentage as a finite number, the second lacks just the percentage and
  // must still show its change, and the fourth has no percentage because it starts from zero.
  c.rows = {{"peso", "Peso", "kg", -maior, maior, HUGE_VAL, HUGE_VAL},
            {"imc", "IMC", "kg/m²", 1e-300, 1, 1, HUGE_VAL},
            {"musculo", "Músculo", "kg", 2, -0.0, -2, -100},
            {"volume_pernas", "Volume das pernas", "cm³", 0.0, -0.0, 0.0, std::nullopt},
            {"cintura_quadril", "Cintura/quadril", "", 0.9, 0.89, -0.01, -1.1}};
  const std::string texto = evolution_summary("Ana", c);
  for (const char* nunca : {"inf", "nan"}) EXPECT_EQ(texto.find(nunca), std::string::npos) << nunca;
  // Matches "-0" or "-0,0" as a whole number. The lookahead lets real small falls through: in
  // "-0,01" the match would be followed by a digit or a comma, so it is refused.
  EXPECT_FALSE(std::regex_search(texto, std::regex("-0(,0+)?(?![0-9,])"))) << texto;
  // Splits the text at its line breaks. The piece after the last break is added once the loop
  // ends, since no break follows it.
  const auto linhas = [&] {
    std::vector<std::string> r;
    std::size_t i = 0;
    for (std::size_t j; (j = texto.find('\n', i)) != std::string::npos; i = j + 1)
      r.push_back(texto.substr(i, j - i));
    r.push_back(texto.substr(i));
    return r;
  }();
  // One heading and five rows; the checks below index up to 5.
  ASSERT_EQ(linhas.size(), 6u);
  // The number has 309 digits, so its start and the end of the line are enough. Ending in ",0 kg."
  // also proves that no bracket with a change follows.
  EXPECT_TRUE(linhas[1].starts_with("Peso: -179769313486231570")) << linhas[1];
  EXPECT_TRUE(linhas[1].ends_with(",0 kg.")) << linhas[1];
  // The decimals depend on the measure: one for these, none for the volume in cm³, two for the
  // ratio without a unit.
  EXPECT_EQ(linhas[2], "IMC: 0,0 kg/m² para 1,0 kg/m² (+1,0 kg/m²).");
  EXPECT_EQ(linhas[3], "Músculo: 2,0 kg para 0,0 kg (-2,0 kg, -100,0 %).");
  EXPECT_EQ(linhas[4], "Volume das pernas: 0 cm³ para 0 cm³ (sem mudança).");
  EXPECT_EQ(linhas[5], "Cintura/quadril: 0,90 para 0,89 (-0,01, -1,1 %).");

  Consultation consulta;
  consulta.date = c.to;
  // The change is -0.04, which would round to "-0,0" at one decimal, and the value itself is a
  // negative zero. Both must be written "0,0". The date shown is the fixed one from com_anterior.
  consulta.metrics = {com_anterior(linha("peso", "Peso", -0.0, "kg"), 0.04, 30)};
  EXPECT_EQ(consultation_summary("", consulta, nullptr),
            "Consulta de 20/03/2025.\nMedidas: peso 0,0 kg (0,0 kg desde 01/01/2024).");
}

TEST(ResumoDaConsulta, OrigemDoExameSemNomeRepetidoNemPontoAntesDoParentese) {
  // A source that begins with the exam's own name replaces the label, as bracketing it would say
  // the name twice. Any other goes in brackets after the label, keeping brackets of its own. One
  // closing full stop is dropped, and a blank source counts as none.
  const struct {
    RecordKind tipo;
    std::optional<std::string> origem;
    const char* item;
  } casos[] = {
      {RecordKind::evorix,
       "Evorix — questionário de sintomas de quorlane (2020); adaptado de questionário de sintomas de 2011.",
       "Evorix — questionário de sintomas de quorlane (2020); adaptado de questionário de sintomas de 2011"},
      {RecordKind::bioimpedance, "Tanita MC-780, slot 2", "bioimpedância (Tanita MC-780, slot 2)"},
      {RecordKind::dexa, "GE Lunar (iDXA, Prodigy).", "DEXA (GE Lunar (iDXA, Prodigy))"},
      {RecordKind::evorix, "Evorixlike", "Evorix (Evorixlike)"},  // only the whole name counts
      {RecordKind::tape, "  ", "fita métrica"},
      {RecordKind::tape, std::nullopt, "fita métrica"},
  };
  for (const auto& c : casos) {
    Record r = registro(c.tipo, "2025-03-20T09:00:00");
    r.source = c.origem;
    EXPECT_EQ(record_kind_labels({r}), std::vector<std::string>{c.item}) << c.item;
  }
  Consultation consulta;
  consulta.date = *ler_dia("2025-03-20");
  consulta.records.push_back(registro(RecordKind::evorix, "2025-03-20T09:00:00"));
  consulta.records[0].source =
      "Evorix — questionário de sintomas de quorlane (2020); adaptado de questionário de sintomas de 2011.";
  // The source's own full stop was dropped and the sentence adds its own, so the line ends in one
  // and not two.
  EXPECT_EQ(consultation_summary("Ana", consulta, nullptr),
            "Ana — consulta de 20/03/2025.\n"
            "Exames: Evorix — questionário de sintomas de quorlane (2020); adaptado de questionário de sintomas "
            "de 2011.");
}

// The search ignores case and accents: "PÉSO" finds "Peso" and "peso em jejum". The metric and the
// detail of the same record are separate hits, metric first, and the metric's text is written with
// a decimal point. A query of one letter finds nothing, although "p" occurs in the record.
TEST(BuscaNoHistorico, DetalheComRotuloEValorDaUmAchado) {
  History h;
  h.records.push_back(registro(RecordKind::tape, "2025-03-20T09:00:00", {new_metric("peso", "Peso", 72.5, "kg")},
                               {{"Pesagem", "peso em jejum"}}));
  const auto achados = buscar_registros(h, "PÉSO");
  ASSERT_EQ(achados.size(), 2u);
  EXPECT_EQ(achados[0].field, HitField::metric);
  EXPECT_EQ(achados[0].text, "72.5 kg");
  EXPECT_EQ(achados[1].field, HitField::detail);
  EXPECT_EQ(achados[1].text, "peso em jejum");
  EXPECT_TRUE(buscar_registros(h, "p").empty());
  EXPECT_EQ(buscar_registros(h, "fita").size(), 1u);  // the kind's label
}

}  // namespace
}  // namespace quorlane

namespace quorlane {
namespace {

// Every result outside its own reference is named before "e mais N
// resultados", with the values as the laboratory wrote them.
TEST(ResumoDaConsulta, NomeiaCadaResultadoForaDaReferencia) {
  Consultation c;
  c.date = *ler_dia("2025-03-20");
  // References are read in Brazilian notation: "150.000 a 450.000" is in thousands, so 460000 is
  // above it, while "1,005 a 1,030" has decimals, so 1.015 is inside. "até 1,3" has an upper limit
  // alone. The FAN value is the titre's denominator, and 1/160 is above 1/80. Results with an
  // empty key are rated too.
  const std::vector<BloodResult> resultados = {
      {"hemoglobina", "Hemoglobina", 13.5, "g/dL", "12,0 a 16,0"},
      {"ferritina", "Ferritina", 8, "ng/mL", "15 a 150"},
      {"tsh", "TSH", 2.35, "µUI/mL", "0,465 a 4,680"},
      {"creatinina", "Creatinina", 5.0, "mg/dL", "até 1,3 mg/dL"},
      {"glicose", "Glicose", 90, "mg/dL", "70 a 99"},
      {"", "Plaquetas", 460000, "/mm³", "150.000 a 450.000"},
      {"", "Leucócitos", 6500, "/mm³", "4.000 a 11.000"},
      {"", "Densidade urinária", 1.015, "", "1,005 a 1,030"},
      {"", "FAN", 160, "título", "Não reagente (< 1/80)"},
      {"sodio", "Sódio", 140, "mEq/L", std::nullopt},
  };
  const Record sangue = blood_metrics(resultados, *ler_data_hora("2025-03-20T08:00:00"));
  // Six of ten are named. Hemoglobin and TSH are inside their range and appear without a remark;
  // the other four are there because they fall outside. Glucose, leukocytes, density and sodium
  // make up the 4 counted.
  EXPECT_EQ(consultation_summary("Ana", c, &sangue),
            "Ana — consulta de 20/03/2025.\nExames de sangue de 20/03/2025: hemoglobina 13,5 g/dL; "
            "ferritina 8 ng/mL (abaixo da referência); TSH 2,35 µUI/mL; creatinina 5 mg/dL (acima da "
            "referência); plaquetas 460000 /mm³ (acima da referência); FAN 1/160 (acima da referência); "
            "e mais 4 resultados.");
}

// A result in text that a negative reference it is not stands beside is
// named as outside it; one that is the same however written, one beside a
// reference that is no negative text, and one without a reference are not.
TEST(ResumoDaConsulta, NomeiaResultadoEmTextoForaDaReferenciaNegativa) {
  Consultation c;
  c.date = *ler_dia("2025-03-20");
  // The number stays 0 and the text carries the result. The key is empty, so these results are
  // known by their label.
  const auto texto = [](const char* label, const char* t, std::optional<std::string> referencia) {
    BloodResult r{"", label, 0, "", std::move(referencia)};
    r.text = t;
    return r;
  };
  // Gender, number and synonyms must not count as a difference: "Negativa" agrees with "Negativo",
  // "Ausente" with "Ausentes", and "Não reativo" with "Não reagente".
  const std::vector<BloodResult> resultados = {
      {"hemoglobina", "Hemoglobina", 13.5, "g/dL", "12,0 a 16,0"},
      texto("Hemoglobina (urina)", "++", "Negativo"),
      texto("Nitrito", "Negativa", "Negativo"),
      texto("Anti-HCV", "Reagente", "Não reagente"),
      texto("HBsAg", "Não reativo", "Não reagente"),
      texto("Cilindros", "Presentes", "Ausentes"),
      texto("Cristais", "Ausente", "Ausentes"),
      texto("Leucócitos (urina)", "5 a 10 por campo", "Até 5 por campo"),
      texto("HCG", "positivo", std::nullopt),
      texto("Aspecto", "Turvo", "Límpido"),
      // An immunity antibody is healthy when reactive.
      texto("Rubéola IgG", "Reagente", "Não reagente"),
  };
  const Record sangue = blood_metrics(resultados, *ler_data_hora("2025-03-20T08:00:00"));
  // Hemoglobin and three results outside their reference are named, leaving 7 of 11. The label is
  // lowered where it is no acronym, but the result's text keeps its capital, as in "cilindros
  // Presentes".
  EXPECT_EQ(consultation_summary("Ana", c, &sangue),
            "Ana — consulta de 20/03/2025.\nExames de sangue de 20/03/2025: hemoglobina 13,5 g/dL; "
            "hemoglobina (urina) ++ (fora da referência); Anti-HCV Reagente (fora da referência); "
            "cilindros Presentes (fora da referência); e mais 7 resultados.");
}

// With the sex not known, results whose reference is per sex are said to
// be unrated, even when they are all the collection holds; known, not.
TEST(ResumoDaConsulta, SemOSexoDizQueFicouSemComparar) {
  Consultation c;
  c.date = *ler_dia("2025-03-20");
  // Both values depend on the sex: 12.4 is under the men's 13.5 but inside the women's range, and
  // 0.68 is under the men's 0.70 but inside the women's. Glucose has one range for both.
  const std::vector<BloodResult> resultados = {
      {"hemoglobina", "Hemoglobina", 12.4, "g/dL", "Homens: 13,5 a 17,5 g/dL; Mulheres: 12,0 a 15,5 g/dL"},
      {"creatinina", "Creatinina", 0.68, "mg/dL", "Homens: 0,70 a 1,20; Mulheres: 0,50 a 0,90"},
      {"glicose", "Glicose", 90, "mg/dL", "70 a 99"},
  };
  const Record sangue = blood_metrics(resultados, *ler_data_hora("2025-03-20T08:00:00"));
  EXPECT_EQ(resultados_sem_o_sexo(sangue, std::nullopt), 2u);
  EXPECT_EQ(resultados_sem_o_sexo(sangue, Sex::female), 0u);
  // The two counts overlap. "Mais 2" is creatinine and glucose, the results not named; the 2 not
  // compared are hemoglobin and creatinine.
  EXPECT_EQ(consultation_summary("Ana", c, &sangue),
            "Ana — consulta de 20/03/2025.\nExames de sangue de 20/03/2025: hemoglobina 12,4 g/dL; e mais 2 "
            "resultados. Sexo do paciente não informado: 2 resultados com referência por sexo não foram "
            "comparados à faixa.");
  EXPECT_EQ(consultation_summary("Ana", c, &sangue, Sex::male),
            "Ana — consulta de 20/03/2025.\nExames de sangue de 20/03/2025: hemoglobina 12,4 g/dL (abaixo da "
            "referência); creatinina 0,68 mg/dL (abaixo da referência); e mais 1 resultado.");
  // Only a creatinine: nothing else of the collection would be named.
  const Record so_creatinina = blood_metrics({resultados[1]}, *ler_data_hora("2025-03-20T08:00:00"));
  // With no result named before it, the count stands alone, without "e mais", and the notice turns
  // to the singular.
  EXPECT_EQ(consultation_summary("Ana", c, &so_creatinina),
            "Ana — consulta de 20/03/2025.\nExames de sangue de 20/03/2025: 1 resultado. Sexo do paciente não "
            "informado: 1 resultado com referência por sexo não foi comparado à faixa.");
  // For a woman 0.68 is in range, so there is nothing to name or warn about and the blood line is
  // left out whole.
  EXPECT_EQ(consultation_summary("Ana", c, &so_creatinina, Sex::female), "Ana — consulta de 20/03/2025.");
}

// Records of one kind and without a source share one label, even hours apart. Symptom records add
// no label to this list.
TEST(ResumoDaConsulta, DuasFitasDaMesmaConsultaSaoUmExame) {
  const std::vector<Record> registros = {registro(RecordKind::tape, "2025-03-20T14:00:00"),
                                         registro(RecordKind::tape, "2025-03-20T16:30:00"),
                                         registro(RecordKind::symptoms, "2025-03-20T15:00:00"),
                                         registro(RecordKind::symptoms, "2025-03-20T15:00:02")};
  EXPECT_EQ(record_kind_labels(registros), std::vector<std::string>{"fita métrica"});
}

}  // namespace
}  // namespace quorlane
