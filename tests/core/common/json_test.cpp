/*
 * Checks the JSON layer from text to value and back. Text goes through ler_json, which gives
 * either a Json value or an English error string ending in a line and column. That string can then
 * be turned into Portuguese, and the value can be written out compact or indented or handed to the
 * typed readers such as ler_u8. Most expectations compare whole strings, so a change of wording,
 * spacing or position in the reader or writer shows up here. The tests share no state and can run
 * in any order.
 */
#include "core/common/json.hpp"

#include <gtest/gtest.h>

#include "core/common/json_readers.hpp"

namespace quorlane {
namespace {

TEST(Json, FaltasDeSintaxeComPosicao) {
  struct Caso {
    const char* texto;
    const char* erro;
  };
  const Caso casos[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},  // byte-order mark
      {"{} x", "trailing characters at line 1 column 4"},
      {"{}{}", "trailing characters at line 1 column 3"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{a:1}", "key must be a string at line 1 column 2"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"// c\n{}", "expected value at line 1 column 1"},
      {"{\n  \"a\": tru\n}", "expected ident at line 3 column 0"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"1e999", "number out of range at line 1 column 5"},
      {"[-1e400]", "number out of range at line 1 column 7"},
      {"'a'", "expected value at line 1 column 1"},
      {"\"\xFF\"", "invalid unicode code point at line 1 column 2"},
  };
  for (const auto& c : casos) {
    auto r = ler_json(c.texto);
    // ASSERT ends the test here, so error() is not read from a result that holds a value.
    ASSERT_FALSE(r) << c.texto;
    EXPECT_EQ(r.error(), c.erro) << c.texto;
  }
}

TEST(Json, FaltaDitaEmPortugues) {
  // Has to outlive the table below, which keeps its c_str() pointer. Of the 200 brackets the 129th
  // is the one refused, hence column 129.
  const std::string fundo(200, '[');
  struct Caso {
    const char* texto;
    const char* erro;
  };
  const Caso casos[] = {
      {"", "o texto acabou antes de um valor na linha 1, coluna 0"},
      {"Não encontrei resultados.", "esperava um valor JSON na linha 1, coluna 1"},
      {"{} x", "texto sobrando depois do JSON na linha 1, coluna 4"},
      {"{\"a\":1,}", "vírgula sobrando antes do fim na linha 1, coluna 8"},
      {"{\"a\" 1}", "esperava dois-pontos depois do nome do campo na linha 1, coluna 6"},
      {"{\"a\":1 \"b\":2}", "esperava uma vírgula ou o fim do objeto na linha 1, coluna 8"},
      {"[1 2]", "esperava uma vírgula ou o fim da lista na linha 1, coluna 4"},
      {"{a:1}", "o nome do campo precisa vir entre aspas na linha 1, coluna 2"},
      {"{\"a\": [", "o texto acabou no meio de uma lista na linha 1, coluna 7"},
      {"{\"a\": 1", "o texto acabou no meio de um objeto na linha 1, coluna 7"},
      {"\"abc", "o texto acabou no meio de um texto entre aspas na linha 1, coluna 4"},
      {"\"a\tb\"", "caractere de controle dentro de um texto na linha 1, coluna 3"},
      {"\"\\x\"", "sequência de escape inválida num texto na linha 1, coluna 3"},
      {"\"\\uDC00\"", "caractere \\u inválido num texto na linha 1, coluna 7"},
      {"{\n  \"a\": tru\n}", "esperava null, true ou false na linha 3, coluna 0"},
      {"01", "número mal escrito na linha 1, coluna 2"},
      {"1e999", "número grande demais na linha 1, coluna 5"},
      {"\"\xFF\"", "caractere \\u inválido num texto na linha 1, coluna 2"},
      {fundo.c_str(), "listas e objetos aninhados demais na linha 1, coluna 129"},
  };
  for (const auto& c : casos) {
    auto r = ler_json(c.texto);
    ASSERT_FALSE(r) << c.texto;
    EXPECT_EQ(erro_de_json_em_portugues(r.error()), c.erro) << c.texto;
  }
  // Without a position, and a text the reader never writes, as they are.
  EXPECT_EQ(erro_de_json_em_portugues("expected value"), "esperava um valor JSON");
  // An unknown message keeps its position in English too, rather than coming out half translated.
  EXPECT_EQ(erro_de_json_em_portugues("missing field `records` at line 1 column 13"),
            "missing field `records` at line 1 column 13");
}

TEST(Json, NumerosForaDoAlcance) {
  // A 1 and 333 zeros make 334 digits, past the largest double of about 1.8e308 with no exponent
  // written. The error points at the last digit.
  const std::string grande = "1" + std::string(333, '0');
  EXPECT_EQ(ler_json(grande).error(), "number out of range at line 1 column 334");
  // Too small is not an error, unlike too large: the value falls to zero and keeps its sign, so
  // -1e-999 is written as -0.0.
  auto pequeno = ler_json("[1e-999, -1e-999, 0.0000e-5000]");
  ASSERT_TRUE(pequeno) << pequeno.error();
  EXPECT_EQ(escrever_compacto(*pequeno), "[0.0,-0.0,0.0]");
}

TEST(Json, ProfundidadeExcessivaERecusadaSemEstourarAPilha) {
  std::string fundo(100000, '[');
  auto r = ler_json(fundo);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("recursion limit exceeded"), std::string::npos);
  // The limit must still let ordinary nesting through; 100 closed levels parse.
  std::string raso = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(ler_json(raso));
}

TEST(Json, InteirosSeDistinguemDeReais) {
  // The spelling picks the form: a fraction or exponent makes a real even when the value is whole,
  // as in 72.0 and 7e1. 18446744073709551615 is 2^64 - 1, the last value that fits sem_sinal; one
  // more becomes a real and loses digits.
  auto v = ler_json("[72, 72.0, -1, 7e1, 18446744073709551615, 18446744073709551616, -0]");
  ASSERT_TRUE(v) << v.error();
  const auto& e = v->elementos();
  EXPECT_EQ(e[0].numero().forma, Json::Numero::Forma::sem_sinal);
  EXPECT_EQ(e[1].numero().forma, Json::Numero::Forma::real);
  EXPECT_EQ(e[2].numero().forma, Json::Numero::Forma::negativo);
  EXPECT_EQ(e[3].numero().forma, Json::Numero::Forma::real);
  EXPECT_EQ(e[4].numero().sem_sinal, 18446744073709551615ull);
  EXPECT_EQ(e[5].numero().forma, Json::Numero::Forma::real);  // beyond 64 bits
  // The writer follows the form, so 72 and 72.0 stay distinct, while the integer -0 loses its
  // sign.
  EXPECT_EQ(escrever_compacto(*v), "[72,72.0,-1,70.0,18446744073709551615,1.8446744073709552e+19,0]");
}

TEST(Json, MembrosRepetidosFicamNaOrdemDoTexto) {
  auto v = ler_json(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(v);
  ASSERT_EQ(v->membros().size(), 3u);
  EXPECT_EQ(v->membros()[2].chave, "a");
  EXPECT_EQ(v->membro("a")->numero().sem_sinal, 3u);  // the later one, as for arguments
  // An absent name gives a null pointer, so callers must test it before dereferencing.
  EXPECT_EQ(v->membro("c"), nullptr);
}

TEST(Json, EscapesDosTextos) {
  struct Caso {
    // A std::string because one case holds a NUL byte, where a plain C string would end.
    std::string texto;
    const char* json;
  };
  const Caso casos[] = {
      {"linha\nnova", R"("linha\nnova")"},
      {"aspas \" e \\", R"("aspas \" e \\")"},
      {"a/b", R"("a/b")"},
      {"\b\f\r\t", R"("\b\f\r\t")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {std::string(1, '\0'), R"("\u0000")"},
      {"\x7f", "\"\x7f\""},
      {"Conceição — “ok”", "\"Conceição — “ok”\""},
  };
  for (const auto& c : casos) {
    // Each case runs both ways: the text must be written exactly as shown, and reading that must
    // restore it.
    EXPECT_EQ(texto_json(c.texto), c.json);
    auto lido = ler_json(c.json);
    ASSERT_TRUE(lido) << c.json;
    EXPECT_EQ(lido->texto(), c.texto);
  }
  // The reader accepts escapes the writer does not produce. The pair D83D DE00 joins into one
  // character: 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600.
  auto u = ler_json(R"("\u00e7\uD83D\uDE00\/")");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->texto(), "ç😀/");
}

TEST(Json, FormasCompactaEIndentada) {
  auto v = ler_json(R"( {"a": [1, 2.5, {"b": null}], "c": {}, "d": [], "e": "x"} )");
  ASSERT_TRUE(v);
  EXPECT_EQ(escrever_compacto(*v), R"({"a":[1,2.5,{"b":null}],"c":{},"d":[],"e":"x"})");
  // Each level indents by two spaces, empty lists and objects stay on one line, and no newline
  // follows the last brace.
  EXPECT_EQ(escrever_indentado(*v),
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    2.5,\n"
            "    {\n"
            "      \"b\": null\n"
            "    }\n"
            "  ],\n"
            "  \"c\": {},\n"
            "  \"d\": [],\n"
            "  \"e\": \"x\"\n"
            "}");
}

TEST(Leitura, MensagensDoLeitorDeValores) {
  // Dereferences without checking, so it must be given valid JSON. It returns the Json by value,
  // which outlives the temporary result.
  auto sem_posicao = [](const char* t) { return *ler_json(t, {.posicoes = false}); };
  EXPECT_EQ(ler_texto(sem_posicao("null")).error(), "invalid type: null, expected a string");
  EXPECT_EQ(ler_f64(sem_posicao("\"7\"")).error(), "invalid type: string \"7\", expected f64");
  // An integer outside the range is an invalid value, while another kind of value is an invalid
  // type; 1.0 counts as floating point although it is whole.
  EXPECT_EQ(ler_u8(sem_posicao("256")).error(), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(ler_u8(sem_posicao("-1")).error(), "invalid value: integer `-1`, expected u8");
  EXPECT_EQ(ler_u8(sem_posicao("1.0")).error(), "invalid type: floating point `1.0`, expected u8");
  EXPECT_EQ(ler_u32(sem_posicao("4294967296")).error(),
            "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(*ler_u32(sem_posicao("4294967295")), 4294967295u);
  EXPECT_EQ(ler_booleano(sem_posicao("[]")).error(), "invalid type: sequence, expected a boolean");
  EXPECT_EQ(*ler_f64(sem_posicao("45")), 45.0);

  // Read from a document, the same messages end with the position.
  auto doc = ler_json("{\"a\": null}");
  // Column 10 is the last letter of null, which fills columns 7 to 10.
  EXPECT_EQ(ler_texto(*doc->membro("a")).error(),
            "invalid type: null, expected a string at line 1 column 10");
}

}  // namespace
}  // namespace quorlane

namespace quorlane {
namespace {

// Bytes that are not UTF-8 (a folder name from a foreign disk) never reach a
// reply or a document as they are: each becomes U+FFFD, so the text parses.
TEST(EscritaJson, BytesForaDeUtf8ViramCaractereDeSubstituicao) {
  // Literals are split before "b" because b is a hex digit and would otherwise be taken into the
  // \x escape. EF BF BD is U+FFFD in UTF-8.
  const struct {
    std::string entrada, saida;
  } casos[] = {
      {"Jos\xe9", "\"Jos\xEF\xBF\xBD\""},                    // Latin-1 é
      {"a\xff\xfe" "b", "\"a\xEF\xBF\xBD\xEF\xBF\xBD" "b\""},  // one per byte
      {"\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
      {"Conceição \xf0\x9f\x98\x80", "\"Conceição \xf0\x9f\x98\x80\""},  // well-formed stays
      {"tab\tfim\"", "\"tab\\tfim\\\"\""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(escrever_compacto(Json(c.entrada)), c.saida) << c.entrada;
    EXPECT_TRUE(ler_json(escrever_compacto(Json(c.entrada))));
  }
}

}  // namespace
}  // namespace quorlane
