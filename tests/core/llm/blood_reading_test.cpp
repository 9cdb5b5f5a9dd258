/*
 * Follows a laboratory report through its reading: picking the lines of text that look like
 * results, building the request for the model, parsing the answer, mapping each result onto the
 * catalogue with its unit converted, and writing the reading as JSON. The answers are fixed
 * strings given straight to the parser, so no model is called. Small helpers pad lines to an exact
 * length or render a result list as one string, which lets a test compare everything at once,
 * including order and absent fields.
 */
#include "core/llm/blood_reading.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"

namespace quorlane {
namespace {

using Linhas = std::vector<std::string>;

// `prefixo` padded with "é" (two bytes, one character) to `caracteres` characters.
std::string linha_de(std::string prefixo, std::size_t caracteres) {
  while (contar_caracteres(prefixo) < caracteres) prefixo += "é";
  // A prefix already at or past `caracteres` comes back unchanged, since the loop only adds.
  return prefixo;
}

// `prefixo` padded with "x" to `bytes` bytes.
std::string linha_de_bytes(std::string prefixo, std::size_t bytes) {
  // Unlike the padding above, resize also cuts, and could split an accented letter; every prefix
  // passed in this file is shorter than its target.
  prefixo.resize(bytes, 'x');
  return prefixo;
}

// The last line gets its line feed too, so each line costs its own bytes plus one, which the
// budget test counts on.
std::string juntar(const Linhas& linhas) {
  std::string texto;
  for (const auto& l : linhas) texto += l + "\n";
  return texto;
}

// The prompt is pinned by its length, line count and both ends, so any edit to its wording is
// likely to need new figures here. Nine line feeds mean ten lines, with none after the last.
TEST(LeituraDeSangue, OPromptDoSistema) {
  EXPECT_EQ(contar_caracteres(BLOOD_REPORT_PROMPT), 524u);
  EXPECT_EQ(std::count(BLOOD_REPORT_PROMPT.begin(), BLOOD_REPORT_PROMPT.end(), '\n'), 9);
  EXPECT_TRUE(BLOOD_REPORT_PROMPT.starts_with("You read clinical laboratory reports and return data as JSON.\n"));
  EXPECT_TRUE(BLOOD_REPORT_PROMPT.ends_with("\n- Never guess or estimate a value that is not printed."));
}

// A line qualifies when it has a digit and also a catalogue name or a known unit; either half
// alone is not enough, as the rows without a digit and the page number show. Selected lines keep
// their order and spelling, apart from the trimming.
TEST(LeituraDeSangue, LinhasQueParecemResultado) {
  // The prefix has 22 characters, so 278 two-byte letters follow and the line takes 578 bytes. A
  // limit counted in bytes would drop it.
  const std::string trezentos = linha_de("Hemoglobina 13,5 g/dL ", 300);
  const std::string trezentos_e_um = linha_de("Hemoglobina 13,5 g/dL ", 301);
  const struct {
    const char* porque;
    std::string texto;
    Linhas linhas;
  } casos[] = {
      {"a catalogue name and a digit", "Hemoglobina 13,5 g/dL 12,0 a 16,0",
       {"Hemoglobina 13,5 g/dL 12,0 a 16,0"}},
      {"trimmed, and CR LF is one break", "  Glicose 90 mg/dL  \r\nFerritina 45\r\n",
       {"Glicose 90 mg/dL", "Ferritina 45"}},
      {"\"/mm3\" without a catalogue name", "Leucócitos 6.500 /mm3", {"Leucócitos 6.500 /mm3"}},
      {"units with blanks inside, any letter case", "Resultado 12 mg / dL\nPLAQUETAS 250 MIL/MM3",
       {"Resultado 12 mg / dL", "PLAQUETAS 250 MIL/MM3"}},
      {"the micro sign and \"%\"", "Folha 2: 8 µUI/mL\nSaturação 30 %", {"Folha 2: 8 µUI/mL", "Saturação 30 %"}},
      {"no digit: the analyte alone is no result", "Hemoglobina\nFerritina sérica: ver abaixo", {}},
      {"a digit but neither a name nor a unit", "Página 1 de 2\nCRM 12345\nColetado em 05/03/2025", {}},
      {"a short name only as a whole word", "hba1c 5,4\nHb 13", {"hba1c 5,4", "Hb 13"}},
      {"300 characters (more bytes) stay", trezentos, {trezentos}},
      {"301 characters are left out", trezentos_e_um + "\nTSH 2,1", {"TSH 2,1"}},
  };
  for (const auto& c : casos) EXPECT_EQ(selecionar_linhas_de_resultado(c.texto), c.linhas) << c.porque;
}

TEST(LeituraDeSangue, OrcamentoDeBytesPorArquivo) {
  // 120 lines of 99 bytes and their line feeds fill the 12000 bytes exactly.
  Linhas cheias;
  // The number makes each line different, so a failed comparison shows which lines were lost.
  for (int i = 0; i < 120; ++i) cheias.push_back(linha_de_bytes("Glicose " + std::to_string(i) + " mg/dL ", 99));
  EXPECT_EQ(selecionar_linhas_de_resultado(juntar(cheias)), cheias);

  // After 119 of them, a line of 150 bytes would pass the budget: it ends the
  // selection, and a later line that would still fit is left out too.
  Linhas texto(cheias.begin(), cheias.begin() + 119);
  // The 119 lines use 119 * 100 = 11900 bytes, leaving 100. This line needs 151 with its line
  // feed, while "TSH 2,1" needs only 8 and would fit.
  texto.push_back(linha_de_bytes("Ferritina 45 ng/mL ", 150));
  texto.push_back("TSH 2,1");
  EXPECT_EQ(selecionar_linhas_de_resultado(juntar(texto)), Linhas(cheias.begin(), cheias.begin() + 119));

  // Lines that do not qualify cost nothing.
  Linhas com_ruido;
  for (const auto& l : cheias) {
    // These have no digit and so never qualify. Together they come to more than 24000 bytes, so
    // counting them would end the selection well before the last good line.
    com_ruido.push_back(linha_de_bytes("Observação sem números ", 200));
    com_ruido.push_back(l);
  }
  EXPECT_EQ(selecionar_linhas_de_resultado(juntar(com_ruido)), cheias);
}

TEST(LeituraDeSangue, CorpoDoModoTexto) {
  // The whole body is compared as text, which fixes the order of its members too. The expected
  // prompt goes through the same writer, so its line feeds and quotes are escaped alike on both
  // sides.
  EXPECT_EQ(escrever_compacto(corpo_do_pedido_de_linhas("m1", "Hb 13\n")),
            R"({"messages":[{"content":)" + escrever_compacto(Json(BLOOD_REPORT_PROMPT)) +
                R"(,"role":"system"},{"content":"Laboratory report lines:\nHb 13\n","role":"user"}],)"
                R"("model":"m1","response_format":{"type":"json_object"},"temperature":0})");
}

// A result as compact JSON, for comparing a whole list at once.
std::string resultados_em_texto(const RespostaDoExameDeSangue& r) {
  // Only the results are looked at, so the model, files and counts are placeholders. They are
  // given by position and must follow the member order of BloodReportReading.
  BloodReportReading l{r, "", {}, false, 0};
  return escrever_compacto(*escrever_leitura_de_sangue(l).membro("results"));
}

// Thirteen entries go in and nine results come out. Ferro is dropped with a warning; the blank
// name, the numeric name and the bare string vanish without one. The second Ferritina stays as a
// result of its own, and names outside the catalogue stay with an empty key.
TEST(LeituraDeSangue, ResultadosMapeadosNoCatalogo) {
  // Keys are accepted in English or Portuguese, but a present "value" decides even when null:
  // Ferro is lost although "valor" holds 80. For the date, the text "null", a blank and a number
  // are all passed over until "date" gives a usable string.
  const auto r = ler_resposta_do_exame_de_sangue(R"({
    "results": [
      {"nome": "Glicemia", "valor": "5,5", "unidade": "mmol/L", "referencia": "3,9 a 5,5"},
      {"name": "TSH", "value": 2.1, "unit": "mUI/L", "reference": "0,4 a 4,0"},
      {"name": "Leucócitos", "value": "6.500", "unit": "/mm3"},
      {"name": " Cálcio iônico ", "value": 1.2, "unit": "mmol/L", "reference": "  "},
      {"name": "TGO e TGP", "value": 30},
      {"name": "Hemoglobina", "value": 135, "unit": "g/L", "reference": "ver observação"},
      {"name": "Ferritina", "value": 45, "unit": "ng/mL", "reference": "15 a 150"},
      {"name": "HCG", "value": "positivo"},
      {"name": "Ferro", "value": null, "valor": 80},
      {"name": "  ", "value": 1},
      {"nome": 7, "value": 1},
      "Hemoglobina 13",
      {"name": "Ferritina", "value": 50, "unit": "ug/L"}
    ],
    "collected_at": " null ", "collectedAt": "  ", "data": 20250305, "date": " 2025-03-05 ",
    "laboratory": " Lab Central "
  })");
  ASSERT_TRUE(r) << r.error();
  // Converted values are computed here instead of typed, so the digits match the double exactly.
  // The reference is rounded: 3.9 * 18.016 = 70.26 becomes "70,3". The x delimiters are needed
  // where the text has a parenthesis followed by a quote, which would end a plain raw string.
  EXPECT_EQ(resultados_em_texto(*r),
            R"([{"key":"glicose","label":"Glicose","value":)" + numero_json(5.5 * 18.016) +
                R"x(,"unit":"mg/dL","reference":"70,3 a 99,1 (o laudo trazia 3,9 a 5,5)","text":null,"qualifier":null},)x"
                R"({"key":"tsh","label":"TSH","value":2.1,"unit":"µUI/mL","reference":"0,4 a 4,0","text":null,"qualifier":null},)"
                R"({"key":"","label":"Leucócitos","value":6500.0,"unit":"/mm³","reference":null,"text":null,"qualifier":null},)"
                R"({"key":"calcio_ionico","label":"Cálcio iônico","value":)" + numero_json(1.2 * 4.008) +
                R"(,"unit":"mg/dL","reference":null,"text":null,"qualifier":null},)"
                R"x({"key":"","label":"TGO e TGP","value":30.0,"unit":"","reference":null,"text":null,"qualifier":null},)x"
                R"x({"key":"hemoglobina","label":"Hemoglobina","value":13.5,"unit":"g/dL","reference":"ver observação","text":null,"qualifier":null},)x"
                R"({"key":"ferritina","label":"Ferritina","value":45.0,"unit":"ng/mL","reference":"15 a 150","text":null,"qualifier":null},)"
                R"({"key":"","label":"HCG","value":null,"unit":"","reference":null,"text":"positivo","qualifier":null},)"
                R"({"key":"ferritina","label":"Ferritina","value":50.0,"unit":"ng/mL","reference":null,"text":null,"qualifier":null}])");
  // Only conversions that change the number are reported. TSH goes from mUI/L to µUI/mL, and
  // Ferritina from ug/L to ng/mL, with the same value and no warning.
  EXPECT_EQ(r->warnings,
            (std::vector<std::string>{
                "Glicose: convertido de mmol/L para mg/dL.",
                "Cálcio iônico: convertido de mmol/L para mg/dL.",
                "Hemoglobina: convertido de g/L para g/dL.",
                "Ferro: sem valor numérico, não foi aproveitado",
            }));
  EXPECT_EQ(r->collectedAt, "2025-03-05");
  EXPECT_EQ(r->laboratory, "Lab Central");
}

// An answer is refused as a whole when it is not JSON, has no result list, or has no result left
// after the unusable ones are dropped. One usable result is enough to avoid the last case.
TEST(LeituraDeSangue, RespostasRecusadas) {
  const struct {
    const char* porque;
    const char* resposta;
    std::string erro;
  } casos[] = {
      {"prose only", "Não encontrei resultados.", "a resposta não veio em JSON: "},
      {"an array", R"([{"name":"Hb","value":13}])", "o modelo não devolveu a lista de resultados"},
      {"no list", R"({"collected_at":"2025-03-05"})", "o modelo não devolveu a lista de resultados"},
      {"\"results\" decides, even when it is no list",
       R"({"results":{"name":"Hb"},"exames":[{"name":"Hb","value":13}]})",
       "o modelo não devolveu a lista de resultados"},
      {"every result dropped", R"({"results":[{"name":"HCG","value":null},{"value":3}]})",
       "o modelo não encontrou resultado nenhum no laudo"},
      {"an empty list", R"({"exames":[]})", "o modelo não encontrou resultado nenhum no laudo"},
  };
  for (const auto& c : casos) {
    const auto r = ler_resposta_do_exame_de_sangue(c.resposta);
    ASSERT_FALSE(r) << c.porque;
    // Only the start is compared, because the first row's message goes on with the position where
    // parsing broke.
    EXPECT_TRUE(r.error().starts_with(c.erro)) << c.porque << ": " << r.error();
  }
  // The JSON reader says where the answer broke.
  EXPECT_EQ(ler_resposta_do_exame_de_sangue(R"({"results": [})").error(),
            "a resposta não veio em JSON: esperava um valor JSON na linha 1, coluna 14");
  // The prose fails on its first character, hence column 1. The truncated object above has 13
  // characters and fails at column 14, where a value was due.
  EXPECT_EQ(ler_resposta_do_exame_de_sangue("Não encontrei resultados.").error(),
            "a resposta não veio em JSON: esperava um valor JSON na linha 1, coluna 1");
}

// The fence holds prose around the object, so both have to be removed before parsing. The result
// prints no unit and gets the catalogue's ng/mL, its value unchanged.
TEST(LeituraDeSangue, CercaProsaEExames) {
  const auto r = ler_resposta_do_exame_de_sangue(
      "```json\nSegue o resultado: {\"exames\": [{\"nome\": \"Ferritina\", \"valor\": 45}], "
      "\"laboratorio\": \"Lab\"} Espero ter ajudado.\n```");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(resultados_em_texto(*r),
            R"([{"key":"ferritina","label":"Ferritina","value":45.0,"unit":"ng/mL","reference":null,"text":null,"qualifier":null}])");
  EXPECT_EQ(r->collectedAt, std::nullopt);
  EXPECT_EQ(r->laboratory, "Lab");
}

TEST(LeituraDeSangue, RespostaEmOrdem) {
  BloodReportReading l;
  // The unit is still "/mm3" in the expected text: the writer copies what it is given, and the
  // change to "/mm³" seen in the parsing tests happens earlier. The empty reference, like the
  // unset date, is written as null and not left out.
  l.leitura.results.push_back({"", "Leucócitos", 6500, "/mm3", std::nullopt});
  l.leitura.warnings = {"foto.jpg não foi lido"};
  l.leitura.laboratory = "Lab";
  l.model = "m";
  l.files = {"laudo.pdf", "foto.jpg"};
  l.fromText = true;
  l.sentCharacters = 22;
  EXPECT_EQ(escrever_compacto(escrever_leitura_de_sangue(l)),
            R"({"results":[{"key":"","label":"Leucócitos","value":6500.0,"unit":"/mm3","reference":null,"text":null,"qualifier":null}],)"
            R"("collectedAt":null,"laboratory":"Lab","warnings":["foto.jpg não foi lido"],"model":"m",)"
            R"("files":["laudo.pdf","foto.jpg"],"fromText":true,"sentCharacters":22})");
  EXPECT_EQ(aviso_de_arquivo_nao_lido("foto.jpg"),
            "foto.jpg não foi lido: só foram enviadas ao modelo as linhas de resultado dos PDFs com texto");
}


// A value and its reference in different units, one of them unprinted: each
// in the unit the laboratory units say, the value kept in the catalogue's,
// the reference rewritten only where a conversion takes place, with no unit
// the laboratory did not print, and a note where it may be in either.
TEST(LeituraDeSangue, ValorEReferenciaEmUnidadesDiferentes) {
  const struct {
    const char* resultado;
    // Written as a product where a factor applies, which keeps the conversion visible: 60 nmol/L
    // of vitamin D times 0.4006 is 24.036 ng/mL.
    double valor;
    const char* unidade;
    // Vitamin D shows the three outcomes. "75 a 250" fits nmol/L and is converted, 75 * 0.4006 =
    // 30.045 giving "30,0"; "30 a 100" could be in either unit and is kept with a note; a printed
    // unit settles the matter and is converted along with the numbers.
    const char* referencia;
  } casos[] = {
      {R"({"name":"Glicose","value":"5,8","unit":"mmol/L","reference":"70 a 99"})", 5.8 * 18.016, "mg/dL", "70 a 99"},
      {R"({"name":"Creatinina","value":"88","unit":"µmol/L","reference":"0,6 a 1,2"})", 88 * 0.0113, "mg/dL", "0,6 a 1,2"},
      {R"({"name":"Hemoglobina","value":"118","unit":"g/L","reference":"12,0 a 16,0"})", 11.8, "g/dL", "12,0 a 16,0"},
      {R"({"name":"Vitamina D","value":"60","unit":"nmol/L","reference":"75 a 250"})", 60 * 0.4006, "ng/mL",
       "30,0 a 100 (o laudo trazia 75 a 250)"},
      {R"({"name":"Vitamina D","value":"60","unit":"nmol/L","reference":"30 a 100"})", 60 * 0.4006, "ng/mL",
       "30 a 100 (sem unidade no laudo; o resultado veio em nmol/L)"},
      {R"({"name":"Vitamina D","value":"60","reference":"75 a 250 nmol/L"})", 60 * 0.4006, "ng/mL",
       "30,0 a 100 ng/mL (o laudo trazia 75 a 250 nmol/L)"},
      {R"({"name":"Glicose","value":"5,4","reference":"3,9 a 5,5"})", 5.4 * 18.016, "mg/dL",
       "70,3 a 99,1 (o laudo trazia 3,9 a 5,5)"},
      {R"({"name":"T4 livre","value":"14,1","unit":"pmol/L","reference":"12 a 22"})", 14.1 * 0.0777, "ng/dL",
       "0,93 a 1,71 (o laudo trazia 12 a 22)"},
      {R"({"name":"Plaquetas","value":"2,6","unit":"x10^5/µL","reference":"1,5 a 4,5"})", 260000, "/mm³",
       "150000 a 450000 (o laudo trazia 1,5 a 4,5)"},
      {R"({"name":"Leucócitos","value":"8,2","unit":"x1000/mm³","reference":"4,0 a 11,0"})", 8200, "/mm³",
       "4000 a 11000 (o laudo trazia 4,0 a 11,0)"},
  };
  for (const auto& c : casos) {
    const auto r = ler_resposta_do_exame_de_sangue(std::string(R"({"results":[)") + c.resultado + "]}");
    ASSERT_TRUE(r) << c.resultado << ": " << r.error();
    // A dropped result leaves its reason in the warnings, so they are printed when the count is
    // wrong. Stopping here also protects the reads of results[0] below.
    ASSERT_EQ(r->results.size(), 1u) << c.resultado << " " << ::testing::PrintToString(r->warnings);
    // The tolerance is relative, so it suits both 1.1 and 260000: the factors may be applied in
    // another order than in the table, which can change the last bits.
    EXPECT_NEAR(r->results[0].value, c.valor, 1e-9 * c.valor) << c.resultado;
    EXPECT_EQ(r->results[0].unit, c.unidade) << c.resultado;
    EXPECT_EQ(r->results[0].reference.value_or("(nenhuma)"), c.referencia) << c.resultado;
  }
}

// A value no unit makes possible beside its reference is left out, the line quoted.
TEST(LeituraDeSangue, ValorQueNenhumaUnidadeTornaPossivel) {
  // A value is refused, not corrected, when it clashes with its reference. In the cholesterol row
  // the result has no unit, so it borrows mmol/L from the reference, and the warning quotes "190
  // mmol/L". "3.770" is refused because the dot could mark thousands or decimals.
  const std::pair<const char*, const char*> casos[] = {
      {R"({"name":"LDL","value":"3,4","unit":"mg/dL","reference":"< 130"})",
       "LDL: \"3,4 mg/dL\" não é um valor possível deste exame"},
      {R"({"name":"Hemoglobina glicada","value":"5,4","unit":"mmol/mol","reference":"4,0 a 5,6 %"})",
       "Hemoglobina glicada: \"5,4 mmol/mol\" não é um valor possível deste exame"},
      {R"({"name":"Neutrófilos","value":"3.770","unit":"%","reference":"40 a 70"})",
       "Neutrófilos: o laudo traz \"3.770\", que tanto pode ser 3770 quanto 3,77"},
      {R"({"name":"Colesterol total","value":"190","reference":"< 5,2 mmol/L"})",
       "Colesterol total: \"190 mmol/L\" não é um valor possível deste exame"},
      {R"({"name":"Ferro sérico","value":"15","unit":"µg/dL","reference":"9 a 30"})",
       "Ferro sérico: o laudo traz \"15 µg/dL\" ao lado da referência \"9 a 30\", que não é de µg/dL"},
  };
  for (const auto& [resultado, aviso] : casos) {
    // The sodium result is there to survive: with the doubtful one alone, nothing would be left
    // and the whole answer would be refused, with no warnings to inspect.
    const auto r = ler_resposta_do_exame_de_sangue(std::string(R"({"results":[)") + resultado +
                                                   R"(,{"name":"Sódio","value":140,"unit":"mEq/L"}]})");
    ASSERT_TRUE(r) << resultado;
    EXPECT_EQ(r->results.size(), 1u) << resultado;
    // Matching by prefix in any position leaves room for more text after the quoted part and for
    // other warnings beside it.
    EXPECT_TRUE(std::ranges::any_of(r->warnings, [&](const std::string& w) { return w.starts_with(aviso); }))
        << resultado << " " << ::testing::PrintToString(r->warnings);
  }
}

}  // namespace
}  // namespace quorlane
