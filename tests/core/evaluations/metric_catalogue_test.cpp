/*
 * Checks the fixed metric catalogue, its JSON form and the sort order of metric keys. The order of
 * the catalogue and the rank a key sorts by are separate: the first tests pin the entries, their
 * uniqueness and their texts, the later ones pin the rank that metric_order gives. The sorting
 * functions are then checked against that rank, with the text of the key breaking ties. The tests
 * share no state, but the counts 35, 18 and 15 depend on each other, so a new catalogue entry
 * means changing several of them.
 */
#include "core/evaluations/metric_catalogue.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quorlane {
namespace {

TEST(CatalogoDeMetricas, TrintaECincoEntradasNaOrdem) {
  // ASSERT ends the test on a mismatch, where EXPECT would go on. The last loop indexes the
  // catalogue with the positions of a 35-item list, so a shorter table would be read past its end.
  ASSERT_EQ(METRIC_CATALOGUE.size(), 35u);
  EXPECT_EQ(METRIC_CATALOGUE.front().key, "peso");
  EXPECT_EQ(METRIC_CATALOGUE.back().key, "sintoma_inchaco");
  std::set<std::string_view> chaves;
  int sem_fonte = 0;
  for (const auto& e : METRIC_CATALOGUE) {
    // insert returns false in second when the key is already in the set, so a duplicate is
    // reported by its key.
    EXPECT_TRUE(chaves.insert(e.key).second) << e.key;
    EXPECT_FALSE(e.title.empty() || e.what.empty() || e.reading.empty()) << e.key;
    // A source is the one text an entry may lack. With 18 entries lacking it, 17 have one, and the
    // glossary test below expects the same 18 as nulls.
    if (!e.source) ++sem_fonte;
  }
  EXPECT_EQ(sem_fonte, 18);
  const std::vector<std::string_view> esperadas{"peso",
                                                "imc",
                                                "gordura",
                                                "gordura_kg",
                                                "musculo",
                                                "osso",
                                                "agua",
                                                "visceral",
                                                "gordura_pernas",
                                                "gordura_tronco",
                                                "razao_pernas_tronco",
                                                "volume_perna_dir",
                                                "volume_perna_esq",
                                                "volume_pernas",
                                                "volume_diferenca",
                                                "cintura_quadril",
                                                "cintura_altura",
                                                "us_pretibial_media",
                                                "us_pretibial_dir",
                                                "us_pretibial_esq",
                                                "dexa_b1",
                                                "dexa_b2",
                                                "dexa_b3",
                                                "peso_ideal",
                                                "ferro_deficit",
                                                "fita_cintura",
                                                "fita_quadril",
                                                "fita_coxa",
                                                "fita_panturrilha",
                                                "estagio",
                                                "evorix_total",
                                                "sintoma_dor",
                                                "sintoma_peso",
                                                "sintoma_hematomas",
                                                "sintoma_inchaco"};
  // Comparing position by position makes the order itself a rule: swapping two entries fails here
  // although the size and uniqueness checks still pass.
  for (std::size_t k = 0; k < esperadas.size(); ++k)
    EXPECT_EQ(METRIC_CATALOGUE[k].key, esperadas[k]);
}

TEST(CatalogoDeMetricas, TextosFixosEPedacosEmVoltaDasCitacoes) {
  // Both the looked-up entry and its source are dereferenced unchecked, so this works only for
  // keys that are in the catalogue and have a source. "peso", whose source is null in the
  // glossary, cannot go through it.
  const auto fonte = [](std::string_view k) {
    return std::string(*procurar_no_catalogo(k)->source);
  };
  EXPECT_EQ(procurar_no_catalogo("visceral")->what,
            "Nível de gordura visceral da balança, de 1 a 59.");
  EXPECT_EQ(procurar_no_catalogo("dexa_b1")->title, "DEXA: pernas+braços / total");
  EXPECT_EQ(fonte("estagio"), "Classificação em estágios da diretriz alemã S2K 2024.");
  EXPECT_EQ(fonte("sintoma_peso"), "Mesma escala numérica da dor.");
  // From here on, several checks compare just the text before or after a citation, so the citation
  // itself can be reworded without breaking them.
  EXPECT_TRUE(fonte("imc").ends_with(
      " mostra que os índices de distribuição separam quorlane de controles em faixas de IMC "
      "parecidas."));
  EXPECT_TRUE(fonte("razao_pernas_tronco").starts_with("Mesma leitura dos índices de DEXA de "));
  EXPECT_TRUE(fonte("razao_pernas_tronco").ends_with(", com aparelho diferente."));
  EXPECT_TRUE(fonte("volume_perna_dir").starts_with("Erro padrão da medida de 1,3 % a 2,7 % ("));
  EXPECT_TRUE(fonte("volume_perna_dir").ends_with(")."));
  // Both legs share one source text, and so do the three us_pretibial entries below. An edit to
  // one of them has to be repeated in the others.
  EXPECT_EQ(fonte("volume_perna_dir"), fonte("volume_perna_esq"));
  EXPECT_EQ(fonte("us_pretibial_media"), fonte("us_pretibial_dir"));
  EXPECT_EQ(fonte("us_pretibial_media"), fonte("us_pretibial_esq"));
  EXPECT_TRUE(fonte("dexa_b2").ends_with(
      ", único índice que separou os grupos em todas as faixas de IMC."));
  EXPECT_TRUE(fonte("dexa_b3").ends_with(", Tab. 2: 0,96 no quorlane contra 1,50 nos controles."));
  EXPECT_NE(fonte("evorix_total").find("; adaptado de "), std::string::npos);
  EXPECT_TRUE(fonte("sintoma_dor").starts_with("Escala numérica usada em quorlane ("));
  EXPECT_NE(fonte("sintoma_dor").find("); corte de 2 pontos do TORVAN ("), std::string::npos);
  // The lookup is exact and case-sensitive. An unknown or empty key gives nullptr, so a caller has
  // to test the result before using it.
  EXPECT_EQ(procurar_no_catalogo("Peso"), nullptr);
  EXPECT_EQ(procurar_no_catalogo(""), nullptr);
}

TEST(CatalogoDeMetricas, GlossarioEmJson) {
  const Json g = glossario_json();
  ASSERT_EQ(g.elementos().size(), 35u);
  // Comparing the whole text also fixes the member order key, title, what, reading, source, the
  // absence of spaces between members, and accented letters written as they are instead of as
  // escapes.
  EXPECT_EQ(
      escrever_compacto(g.elementos()[0]),
      R"({"key":"peso","title":"Peso","what":"Peso da balança, sem roupa pesada e sem calçado.",)"
      R"("reading":"Vale mais a variação entre consultas feitas na mesma condição do que o número isolado.",)"
      R"("source":null})");
  int nulos = 0;
  for (const Json& e : g.elementos()) {
    // A missing source is written as null and not dropped, so each element keeps five members and
    // the source can be read at index 4.
    ASSERT_EQ(e.membros().size(), 5u);
    EXPECT_EQ(e.membros()[4].chave, "source");
    if (e.membros()[4].valor.nulo()) ++nulos;
  }
  EXPECT_EQ(nulos, 18);
  EXPECT_EQ(g.elementos()[34].membros()[0].valor.texto(), "sintoma_inchaco");
}

TEST(OrdemDasMetricas, Posicoes) {
  const std::vector<std::string_view> fixas{"peso",
                                            "imc",
                                            "gordura",
                                            "gordura_kg",
                                            "musculo",
                                            "volume_pernas",
                                            "volume_perna_dir",
                                            "volume_perna_esq",
                                            "volume_diferenca",
                                            "gordura_pernas",
                                            "razao_pernas_tronco",
                                            "cintura_quadril",
                                            "us_pretibial_media",
                                            "us_pretibial_dir",
                                            "us_pretibial_esq",
                                            "evorix_total",
                                            "sintoma_dor",
                                            "sintoma_peso",
                                            "sintoma_hematomas",
                                            "sintoma_inchaco"};
  // The rank is the index in this list, 0 to 19, and differs from the catalogue position:
  // volume_pernas has rank 5 here but index 13 there. The second half of the pair carries the key
  // for breaking ties.
  for (std::size_t k = 0; k < fixas.size(); ++k) {
    EXPECT_EQ(metric_order(fixas[k]).first, k) << fixas[k];
    EXPECT_EQ(metric_order(fixas[k]).second, fixas[k]);
  }
  struct Caso {
    const char* chave;
    std::uint32_t posicao;
    const char* porque;
  };
  // After the fixed list, 20 goes to other keys starting with "sintoma_", 22 to those starting
  // with "sangue_", and 21 to the rest. An exact match in the list wins over the prefix:
  // sintoma_dor has 16, sintoma_cansaco 20. "sintomas" is as long as the prefix, so a length check
  // alone would not tell them apart.
  const Caso casos[] = {
      {"sintoma_", 20, "exatamente o prefixo"},
      {"sintoma_cansaco", 20, "outro sintoma"},
      {"sintomas", 21, "oito letras sem o sublinhado"},
      {"sintoma", 21, "curta demais"},
      {"sangue_", 22, "exatamente o prefixo"},
      {"sangue_ferritina", 22, "exame de sangue"},
      {"sangue", 21, "sem o sublinhado"},
      {"Peso", 21, "maiúscula conta"},
      {"", 21, "chave vazia"},
      {"osso", 21, "do catálogo, fora da ordem"},
      {"agua", 21, "do catálogo, fora da ordem"},
      {"fita_cintura", 21, "do catálogo, fora da ordem"},
      {"estagio", 21, "do catálogo, fora da ordem"},
      {"contorno_coxa", 21, "chave de fora"},
  };
  for (const auto& c : casos) EXPECT_EQ(metric_order(c.chave).first, c.posicao) << c.porque;
  // Every catalogue key outside the table takes 21.
  int fora = 0;
  for (const auto& e : METRIC_CATALOGUE)
    if (metric_order(e.key).first == 21) ++fora;
  // 35 entries less the 20 of the fixed list leaves 15. This holds because the whole list is in
  // the catalogue and none of the remaining keys starts with either prefix.
  EXPECT_EQ(fora, 15);
}

TEST(OrdemDasMetricas, OrdenaPorPosicaoDepoisPorTexto) {
  std::vector<std::string> chaves{"sangue_hemoglobina",
                                  "visceral",
                                  "sintoma_outro",
                                  "imc",
                                  "volume_perna_dir",
                                  "sangue_ferritina",
                                  "agua",
                                  "peso",
                                  "volume_pernas",
                                  "osso",
                                  "",
                                  "sintoma_inchaco",
                                  "sangue_",
                                  "gordura_pernas"};
  ordenar_chaves(chaves);
  // The ranks run 0, 1, 5, 6, 9, 19, then 20 for sintoma_outro, 21 for the next four and 22 for
  // the blood keys. Within rank 21 the text decides, which puts the empty key first.
  const std::vector<std::string> esperado{"peso",
                                          "imc",
                                          "volume_pernas",
                                          "volume_perna_dir",
                                          "gordura_pernas",
                                          "sintoma_inchaco",
                                          "sintoma_outro",
                                          "",
                                          "agua",
                                          "osso",
                                          "visceral",
                                          "sangue_",
                                          "sangue_ferritina",
                                          "sangue_hemoglobina"};
  EXPECT_EQ(chaves, esperado);
  // Both keys have rank 21, so the comparison falls through to the text.
  EXPECT_TRUE(metric_order("osso") < metric_order("visceral"));
  EXPECT_TRUE(metric_order("sangue_") < metric_order("sangue_a"));  // a prefix first
  // Rank 20 beats rank 21 although "agua" comes first alphabetically.
  EXPECT_TRUE(vem_antes("sintoma_zzz", "agua"));
  // A comparison used for sorting must be false for equal keys; std::sort has undefined behaviour
  // otherwise.
  EXPECT_FALSE(vem_antes("imc", "imc"));
}

TEST(OrdemDasMetricas, LinhasDaMesmaChaveMantemAOrdem) {
  // The three imc rows tie on rank and key, so their labels reveal whether the sort is stable.
  // std::sort makes no such promise, so replacing a stable sort with it could shuffle them.
  std::vector<Metric> linhas{{"sangue_ferro", "a", 1, ""},
                             {"imc", "primeiro", 1, ""},
                             {"peso", "p", 1, ""},
                             {"imc", "segundo", 2, ""},
                             {"imc", "terceiro", 3, ""}};
  ordenar_metricas(linhas);
  ASSERT_EQ(linhas.size(), 5u);
  EXPECT_EQ(linhas[0].key, "peso");
  EXPECT_EQ(linhas[1].label, "primeiro");
  EXPECT_EQ(linhas[2].label, "segundo");
  EXPECT_EQ(linhas[3].label, "terceiro");
  EXPECT_EQ(linhas[4].key, "sangue_ferro");
}

}  // namespace
}  // namespace quorlane
