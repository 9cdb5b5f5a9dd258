/*
 * Table-driven tests for the rules that decide whether a decoded speech segment is kept and with
 * what text, whether it is only an echo of the computer's own sound, and which times it gets.
 * Decoded text is cleaned first, then dropped if nothing meaningful or a known invented phrase is
 * left, and only then corrected. The echo rules work separately, one on time overlap and one on
 * shared words. The cases are independent of each other, and a failure prints the input or the
 * reason of its row.
 */
#include "core/speech/segment_rules.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorlane {
namespace {

// The cleaner walks the text with a bracket counter and a separate star switch. In "x (a *b) c* d"
// the star turns the switch on inside the bracket; the closing bracket ends the bracket but not
// the switch, so " c" is dropped as well and only "x d" comes out. White space is then reduced to
// single blanks and trimmed, which is why the gap left by a removed part never shows.
TEST(TextoDecodificado, Limpeza) {
  struct Caso {
    const char* decodificado;
    const char* limpo;
  };
  const Caso casos[] = {
      {"[Música]", ""},
      {"(risos)", ""},
      {"(risos) Bom dia", "Bom dia"},
      {"*tosse* Olá", "Olá"},
      {"a [b (c) d] e", "a e"},
      {"a ) b", "a b"},  // an unmatched closing bracket changes nothing else
      {"a ] b ) c", "a b c"},
      {"Bom * dia", "Bom"},  // an unpaired star drops the rest
      {"a ( b", "a"},        // so does an unclosed bracket
      {"a (b] c", "a c"},    // one counter for both kinds
      {"a [(b)] c", "a c"},
      {"x (a *b) c* d", "x d"},  // the star inside a bracket still switches
      {"  Bom \n\t dia  ", "Bom dia"},
      {"Bom\xC2\xA0"
       "dia",
       "Bom dia"},  // NBSP is white space
      {"coração (suspiro) ótimo", "coração ótimo"},
      {"", ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(limpar_texto_decodificado(c.decodificado), c.limpo) << c.decodificado;
}

// The order of the steps matters: "[Música] Obrigado por assistir" matches a listed phrase only
// once the bracket is gone, and "monjaro" is corrected only in a text that survived. A phrase must
// make up the whole text, apart from extra letters s at its end, so that real speech containing it
// is kept.
TEST(TextoDecodificado, AlucinacoesLetrasEDigitosECorrecoes) {
  const std::vector<Correction> correcoes = parse_corrections("");  // the factory list
  struct Caso {
    const char* decodificado;
    std::optional<std::string> texto;  // none: dropped
  };
  const Caso casos[] = {
      {"[Música]", std::nullopt},
      {"(risos)", std::nullopt},
      {"...", std::nullopt},  // no letter or digit
      {" - ! ", std::nullopt},
      {"42", "42"},
      {"Obrigado por assistir!", std::nullopt},
      {"Obrigada por assistir.", std::nullopt},
      {"Inscreva-se no canal", std::nullopt},
      {"Não se esqueça de se inscrever.", std::nullopt},
      {"ATÉ A PRÓXIMA!", std::nullopt},
      {"Legendas pela comunidade Amara.org", std::nullopt},
      {"Legenda Adriana Zanotto", std::nullopt},
      {"Subtitles by the Amara.org community", std::nullopt},
      {"Thanks for watching!", std::nullopt},
      {"[Música] Obrigado por assistir", std::nullopt},  // cleaned first
      {"thanks for watchingss", std::nullopt},           // letters s after the phrase
      {"Obrigado por assistirs", std::nullopt},
      {"Obrigado por assistir ao vídeo", "Obrigado por assistir ao vídeo"},  // only the whole text
      {"Eu disse obrigado por assistir", "Eu disse obrigado por assistir"},
      {"Obrigado", "Obrigado"},
      {"(risos) o monjaro acabou", "o Mounjaro acabou"},  // corrected after the clean-up
  };
  // An optional is compared with an optional, so a dropped text and an empty but kept one would
  // not be equal.
  for (const auto& c : casos)
    EXPECT_EQ(preparar_texto_do_trecho(c.decodificado, correcoes), c.texto) << c.decodificado;
}

// The key lower-cases, strips accents and joins runs of blanks. Punctuation is deleted, not turned
// into a blank, so "Inscreva-se" gives "inscrevase" as one word and "Amara.org" gives "amaraorg".
TEST(TextoDecodificado, ChaveDeComparacao) {
  EXPECT_EQ(chave_de_alucinacao("  Não se   esqueça, de se INSCREVER! "),
            "nao se esqueca de se inscrever");
  EXPECT_EQ(chave_de_alucinacao("Inscreva-se no canal"), "inscrevase no canal");
  EXPECT_EQ(chave_de_alucinacao("Amara.org"), "amaraorg");
  // Each listed phrase must already be its own key. One written with a capital, an accent or a
  // hyphen could not equal the key of any text and would silently stop matching.
  for (const auto frase : FRASES_DE_ALUCINACAO) EXPECT_EQ(chave_de_alucinacao(frase), frase);
}

// The share is the summed overlap divided by the segment's duration, capped at 1. For 10 to 12 the
// intervals give 0.5 + 0.9 + 0 = 1.4, and 1.4 / 2 = 0.7, which is dropped. Overlapping intervals
// are counted twice before the cap: 0.9 + 0.8 = 1.7 becomes 1.0.
TEST(EcoDoComputador, Sobreposicao) {
  struct Caso {
    const char* porque;
    double inicio, fim;
    std::vector<IntervaloDeFala> intervalos;
    std::optional<double> parcela;
    bool descartado;
  };
  const Caso casos[] = {
      {"65 % coberto", 10.0, 11.0, {{10.0, 10.65}}, 0.65, true},
      {"64 % coberto", 10.0, 11.0, {{10.0, 10.64}}, 0.64, false},
      {"sobreposições não passam de 1", 10.0, 11.0, {{9.0, 10.9}, {10.2, 12.0}}, 1.0, true},
      {"somadas de intervalos separados",
       10.0,
       12.0,
       {{9.0, 10.5}, {11.0, 11.9}, {12.5, 13.0}},
       0.7,
       true},
      {"antes e depois", 10.0, 11.0, {{8.0, 9.9}, {11.1, 12.0}}, 0.0, false},
      {"sem intervalos", 10.0, 11.0, {}, 0.0, false},
      {"duração zero pula o teste", 10.0, 10.0, {{9.0, 11.0}}, std::nullopt, false},
      {"duração negativa pula o teste", 11.0, 10.0, {{9.0, 12.0}}, std::nullopt, false},
  };
  for (const auto& c : casos) {
    const auto parcela = medir_cobertura(c.inicio, c.fim, c.intervalos);
    // Both sides must agree on having a value before either is dereferenced; after this, checking
    // one of them is enough.
    ASSERT_EQ(parcela.has_value(), c.parcela.has_value()) << c.porque;
    if (parcela) {
      EXPECT_NEAR(*parcela, *c.parcela, 1e-9) << c.porque;
    }
    // Without a measurable duration there is no share, and the segment is kept.
    EXPECT_EQ(descartar_por_sobreposicao(c.inicio, c.fim, c.intervalos), c.descartado) << c.porque;
  }
}

// The score is the part of the shorter word list that is found in the longer one: 3 of 5 words
// drop the segment, 2 of 5 do not. Lists of fewer than three significant words are left out on
// either side, since two common words would match too easily. One matching recent text is enough.
TEST(EcoDoComputador, Palavras) {
  struct Caso {
    const char* porque;
    const char* texto;
    // The views point at string literals, which outlive the table; a temporary string here would
    // leave them dangling.
    std::vector<std::string_view> recentes;
    bool descartado;
  };
  const Caso casos[] = {
      {"todas achadas", "A dor nas pernas piora", {"a dor nas pernas piora no calor"}, true},
      {"acentos não contam", "coração acelerado demais", {"Coracao acelerado demais hoje"}, true},
      {"60 % da lista mais curta",
       "alfa beta gama delta épsilon",
       {"alfa beta gama zeta ômega"},
       true},
      {"40 % não basta", "alfa beta gama delta épsilon", {"alfa beta zeta ômega teta"}, false},
      {"só duas palavras significativas", "dor forte", {"dor forte"}, false},
      {"texto recente curto é pulado",
       "dor nas pernas",
       {"dor nas", "sem relação alguma aqui"},
       false},
      {"o seguinte ainda vale", "dor nas pernas", {"dor nas", "dor nas pernas"}, true},
      // The segment's list is the shorter one: each of its repeats counts.
      {"repetições da mais curta contam",
       "sim sim sim sim não",
       {"sim alfa beta gama delta zeta"},
       true},
      // The computer's list is the shorter one: one hit out of four.
      {"mais curta do computador", "sim sim sim sim não", {"sim talvez depois agora"}, false},
      {"sem textos recentes", "dor nas pernas", {}, false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(descartar_por_palavras(c.texto, c.recentes), c.descartado) << c.porque;
}

// Each end is computed from its own sample position at 16 samples per millisecond, cut to whole
// milliseconds, and then shifted by the offset. With offset 123, start 16015 and one sample,
// 1000.9375 gives 1123 and 16016 / 16 = 1001 gives 1124. Adding a separately cut duration to the
// start would give 1123 for both.
TEST(TemposDoTrecho, MilissegundosInteirosComDeslocamento) {
  struct Caso {
    std::uint64_t deslocamento, inicio, amostras, startMs, endMs;
  };
  const Caso casos[] = {
      {0, 0, 16000, 0, 1000},
      {0, 15, 16, 0, 1},  // 0.9375 ms and 1.9375 ms, remainders dropped
      {60000, 32008, 24000, 62000, 63500},
      {0, 0, 0, 0, 0},
      {123, 16015, 1, 1123, 1124},
  };
  for (const auto& c : casos) {
    const auto t = calcular_tempos_do_trecho(c.deslocamento, c.inicio, c.amostras);
    EXPECT_EQ(t.startMs, c.startMs) << c.inicio;
    EXPECT_EQ(t.endMs, c.endMs) << c.inicio;
  }
}

}  // namespace
}  // namespace quorlane
