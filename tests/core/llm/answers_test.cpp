/*
 * Pins down the functions that turn a language model's loose answer into usable values: cutting
 * out the JSON object, reading numbers and texts, checking masses, matching words and items, and
 * telling a file's type. Several tests are tables of inputs and expected results walked by one
 * loop, which streams a label or the input itself so that a failing row can be found. The mass
 * test instead passes one context through a series of calls, so the order of those calls shows in
 * the lists it checks at the end.
 */
#include "core/llm/answers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorlane {
namespace {

// A failed parse is recorded with EXPECT_TRUE, because ASSERT_TRUE returns without a value and
// cannot be used in a function that returns one. The empty Json returned then lets the test go on
// without dereferencing a failed result.
Json ler(std::string_view texto) {
  auto v = ler_json(texto);
  EXPECT_TRUE(v) << texto;
  return v ? *v : Json();
}

// The brace rule runs from the first { to the last }, so the nested object in the prose row keeps
// both its closing braces. When the braces come in the wrong order or are absent, the text is just
// trimmed.
TEST(Respostas, RecorteDoObjeto) {
  const struct {
    const char* porque;
    const char* resposta;
    const char* recorte;
  } casos[] = {
      {"json fence closed", "```json\n{\"a\": 1}\n```", "{\"a\": 1}"},
      {"plain fence closed", "  ```\n{\"a\": 1}\n```  ", "{\"a\": 1}"},
      {"prose before and after", "Claro! Segue: {\"a\": {\"b\": 2}} Espero ter ajudado.",
       "{\"a\": {\"b\": 2}}"},
      {"fence never closed: the brace rule", "```json\n{\"a\": 1}", "{\"a\": 1}"},
      {"a fence of another language keeps its word to the brace rule", "```JSON {\"a\": 1} ```",
       "{\"a\": 1}"},
      {"no brace: trimmed, otherwise unchanged", "\n  sem objeto aqui \t", "sem objeto aqui"},
      {"the only } before the first {", " } antes { ", "} antes {"},
      {"an empty fenced answer", "```json```", ""},
      {"a lone fence is no closed fence", "```json ``", "```json ``"},
      {"Unicode white space around", "\xC2\xA0{\"a\":1}\xE3\x80\x80", "{\"a\":1}"},
  };
  for (const auto& c : casos) EXPECT_EQ(strip_code_fence(c.resposta), c.recorte) << c.porque;
}

// A dot followed by exactly three digits groups thousands, so "1.234" is 1234 while "12.5" stays
// 12.5. With both marks present the later one is the decimal mark: "1.234,5" and "1,234.5" both
// give 1234.5. A unit after the number is dropped, but a range such as "3-4" gives no number.
TEST(Respostas, NumerosEmTexto) {
  const struct {
    const char* valor;  // JSON
    std::optional<double> numero;
  } casos[] = {
      {R"("1.234")", 1234},
      {R"("1,234")", 1.234},  // a comma is always the decimal mark
      {R"("2,350 µUI/mL")", 2.35},
      {R"("12,5")", 12.5},
      {R"("1.234,5")", 1234.5},
      {R"("1,234.5")", 1234.5},
      {R"("12.5")", 12.5},
      {R"("0.125")", 0.125},  // no one groups thousands after a lone 0
      {R"("-0,465")", -0.465},
      {R"(".125")", 0.125},
      {R"("6.500 /mm³")", 6500},
      {R"("-3,2")", -3.2},
      {R"("45 mm")", 45},
      {R"("  7 kg ")", 7},
      {R"("1.234.567")", 1234567},
      {R"("12 300 g")", 12300},  // a blank as the thousands mark, as PDF text gives it
      {R"("- 3,5")", -3.5},
      {R"("1e999")", std::nullopt},  // no double: no number, never 1
      {R"("cerca de")", std::nullopt},
      {R"("  ")", std::nullopt},
      {R"("3-4")", std::nullopt},
      {R"("-")", std::nullopt},
      {"7", 7},
      {"-2.5", -2.5},
      {"null", std::nullopt},
      {"true", std::nullopt},
      {"[1]", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(answer_number(ler(c.valor)), c.numero) << c.valor;
}

TEST(Respostas, Textos) {
  const Json r =
      ler(R"({"s": null, "plano": ["um", "  dois  ", 3], "nada": [1, 2], "n": 7.5, "b": true,
                        "o": {"x": [1]}, "texto": "  oi  ", "vazio": "  ", "nulo": "NULL", "num": 5})");
  // An absent key is passed over. In the list, strings are trimmed and put on lines of their own,
  // and the number 3 is dropped; a list with no strings at all, as below, gives an empty text.
  EXPECT_EQ(answer_text(r, {"ausente", "plano"}), "- um\n- dois");
  EXPECT_EQ(answer_text(r, {"s", "texto"}), "");  // the first present decides, null included
  EXPECT_EQ(answer_text(r, {"nada"}), "");
  EXPECT_EQ(answer_text(r, {"n"}), "7.5");
  EXPECT_EQ(answer_text(r, {"b"}), "true");
  EXPECT_EQ(answer_text(r, {"o"}), R"({"x":[1]})");
  EXPECT_EQ(answer_text(r, {"texto"}), "oi");
  EXPECT_EQ(answer_text(r, {"ausente"}), "");
  EXPECT_EQ(answer_text(ler("[1]"), {"texto"}), "");

  // Unlike answer_text, this goes on past a present but useless value: "NULL" in capitals, a blank
  // string and the number 5 are all skipped. Finding nothing gives nullopt, not an empty string.
  EXPECT_EQ(answer_first_text(r, {"nulo", "vazio", "num", "texto"}), "oi");
  EXPECT_EQ(answer_first_text(r, {"nulo", "vazio", "num"}), std::nullopt);
  EXPECT_EQ(answer_first_text(ler("\"oi\""), {"texto"}), std::nullopt);
}

// The context carries the unit and collects the outcome: an accepted mass adds its label to
// `preenchidos`, a refused one adds a sentence to `avisos`. An absent mass touches neither list,
// which is why "Braços" is missing from both for `kg`.
TEST(Respostas, MassasDoLaudo) {
  ContextoDasMassas kg;
  kg.quilogramas = true;
  EXPECT_EQ(report_mass_g(kg, "Pernas", 12.3), 12300);
  EXPECT_EQ(report_mass_g(kg, "Braços", std::nullopt), std::nullopt);

  ContextoDasMassas g;
  EXPECT_EQ(report_mass_g(g, "Total", 200000), std::nullopt);
  EXPECT_EQ(report_mass_g(g, "Tronco", 150000), 150000);
  EXPECT_EQ(report_mass_g(g, "Androide", 100), 100);
  EXPECT_EQ(report_mass_g(g, "Pernas", 12.3), std::nullopt);  // kilograms taken for grams
  EXPECT_EQ(report_mass_g(g, "Ginoide", -0.6), std::nullopt);
  // The limit is tested before rounding: 150000.4 is refused although 150000 passed above, and its
  // warning then shows the rounded 150000.
  EXPECT_EQ(report_mass_g(g, "Braços", 150000.4), std::nullopt);

  EXPECT_EQ(kg.preenchidos, std::vector<std::string>{"Pernas"});
  EXPECT_TRUE(kg.avisos.empty());
  EXPECT_EQ(g.preenchidos, (std::vector<std::string>{"Tronco", "Androide"}));
  EXPECT_EQ(g.avisos, (std::vector<std::string>{
                          "Total: 200000 g está fora do esperado e não foi preenchido",
                          "Pernas: 12 g está fora do esperado e não foi preenchido",
                          "Ginoide: -1 g está fora do esperado e não foi preenchido",
                          "Braços: 150000 g está fora do esperado e não foi preenchido"}));
}

TEST(Respostas, GrauDoUltrassom) {
  const struct {
    const char* texto;
    std::optional<UltrasoundGrade> grau;
  } casos[] = {
      {"NORMAL", UltrasoundGrade::normal},
      {"Grau 2", UltrasoundGrade::grade2},
      {"anormal, grau 3", UltrasoundGrade::normal},  // contains "normal"
      {"grau 5, antes 2", std::nullopt},
      {"grau II", std::nullopt},
      {"1", UltrasoundGrade::grade1},
      {"g4", UltrasoundGrade::grade4},
      {"0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(ultrasound_grade_from_text(c.texto), c.grau) << c.texto;
}

// Words are lower-cased, stripped of accents and split at anything that is not a letter or digit.
// Those under three characters are dropped, so "12" and "kg" go but "120" stays; "só" goes too,
// although it takes three bytes. Repeats are kept.
TEST(Respostas, PalavrasSignificativas) {
  using V = std::vector<std::string>;
  EXPECT_EQ(significant_words("Não sei, 12 kg!"), (V{"nao", "sei"}));
  EXPECT_EQ(significant_words("eco-doppler"), (V{"eco", "doppler"}));
  EXPECT_EQ(significant_words("Dor dor DOR na perna, 120 mg"),
            (V{"dor", "dor", "dor", "perna", "120"}));
  EXPECT_EQ(significant_words("ÇÃO é só"), (V{"cao"}));
  EXPECT_EQ(significant_words(""), V{});
}

TEST(Respostas, ValoresDoProntuarioEstruturado) {
  const struct {
    const char* chave;
    std::optional<std::size_t> posicao;
  } indices[] = {
      {"F1", 0},
      {"f3", 2},
      {" FF2 ", 1},
      {"+3", 2},
      {"F+1", 0},
      {"F4", std::nullopt},
      {"F0", std::nullopt},
      {"F", std::nullopt},
      {"F+", std::nullopt},
      {"F-1", std::nullopt},
      {"F1a", std::nullopt},
      {"F 1", std::nullopt},
      {"F99999999999999999999999", std::nullopt},
  };
  // Keys count from 1 and positions from 0, so with three fields "F3" gives 2 and "F4" gives
  // nothing. A number too large to hold gives nothing as well.
  for (const auto& c : indices) EXPECT_EQ(field_index(c.chave, 3), c.posicao) << c.chave;

  EXPECT_EQ(value_text(ler("null")), "");
  // Booleans become Portuguese words here, whereas answer_text writes "true".
  EXPECT_EQ(value_text(ler("true")), "sim");
  EXPECT_EQ(value_text(ler("false")), "não");
  EXPECT_EQ(value_text(ler(R"("  x ")")), "x");
  EXPECT_EQ(value_text(ler("[1, \"a\"]")), R"([1,"a"])");
  EXPECT_EQ(value_text(ler("2.50")), "2.5");

  EXPECT_TRUE(same_item("Meia de  Compressão", "meia de compressao"));
  EXPECT_FALSE(same_item("meia", "meias"));
  std::vector<std::string> lista{"Dipirona", "Ômega 3", "dipirona ", "Ferro"};
  // Every match goes, whatever its case or outer blanks, and the remaining items keep their order.
  remove_item(lista, "DIPIRONA");
  EXPECT_EQ(lista, (std::vector<std::string>{"Ômega 3", "Ferro"}));

  std::vector<std::string> citacoes;
  // Quotes are trimmed before the comparison, so the second "dói" is a repeat. Blanks are skipped,
  // and "quarta" is refused because three are already held.
  for (const char* c : {" dói ", "", "dói", "  ", "pesa", "incha", "quarta"})
    add_evidence(citacoes, c);
  EXPECT_EQ(citacoes, (std::vector<std::string>{"dói", "pesa", "incha"}));
}

TEST(Respostas, TipoDoArquivo) {
  using T = ReportFileType;
  using namespace std::string_view_literals;
  // The length is given because the zero bytes would otherwise end the string early. The literal
  // is split after \x18 because a hex escape takes in every hex digit that follows, and the "f" of
  // "ftyp" is one.
  const std::string heic_ftyp = std::string(
      "\0\0\0\x18"
      "ftypheic\0\0\0\0mif1heic",
      24);
  // The main brand here is the generic mif1; "avif" appears only in the list of compatible brands
  // after it.
  const std::string avif_ftyp = std::string(
      "\0\0\0\x1C"
      "ftypmif1\0\0\0\0mif1avifmiaf",
      28);
  const std::string outra_ftyp = std::string(
      "\0\0\0\x14"
      "ftypisom\0\0\0\0isom",
      20);
  const struct {
    const char* porque;
    std::string bytes;
    const char* nome;
    T tipo;
  } casos[] = {
      {"HEIC named .jpg: the bytes decide", heic_ftyp, "foto.jpg", T::Heic},
      {"AVIF before HEIC", avif_ftyp, "x", T::Avif},
      {"another ftyp brand falls to the name", outra_ftyp, "video.MP4", T::Unknown},
      {"another ftyp brand, named .heic", outra_ftyp, "x.heic", T::Heic},
      {"just BM", "BM", "x.pdf", T::Bmp},
      {"ten bytes named .HEIC: by the name", std::string(10, '\0'), "IMG_0001.HEIC", T::Heic},
      {"a word-processor file", std::string("PK\x03\x04", 4) + std::string(40, 'x'), "laudo.docx",
       T::Unknown},
      {"PDF", "%PDF-1.7", "x", T::Pdf},
      {"JPEG", "\xFF\xD8\xFF\xE0", "x.png", T::Jpeg},
      {"PNG", std::string("\x89PNG\r\n\x1A\n", 8), "x", T::Png},
      {"PNG cut short", "\x89PNG", "x", T::Unknown},
      {"GIF", "GIF89a...", "x", T::Gif},
      {"TIFF little-endian", std::string("II*\0", 4), "x", T::Tiff},
      {"TIFF big-endian", std::string("MM\0*", 4), "x", T::Tiff},
      {"WebP", std::string("RIFF\x10\0\0\0WEBPVP8 "sv), "x", T::Webp},
      {"RIFF of another kind, by name", std::string("RIFF\x10\0\0\0WAVEfmt "sv), "x.tif", T::Tiff},
      {"no extension", "", "laudo", T::Unknown},
      {"extension in any case", "", "x.JPeG", T::Jpeg},
      {"heif", "", "x.heif", T::Heic},
      {"avif", "", "x.avif", T::Avif},
  };
  for (const auto& c : casos) EXPECT_EQ(detect_file_type(c.bytes, c.nome), c.tipo) << c.porque;
}

}  // namespace
}  // namespace quorlane
