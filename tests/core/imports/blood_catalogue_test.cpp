/*
 * Checks how a laboratory's name for a blood test is matched to a catalogue item or a blood count,
 * and how stored metric keys lead back to them. Names are folded to lower case without accents,
 * compared with each row's synonyms and accepted when the remaining words merely qualify the
 * analyte. Separate tests cover the time of a dose curve found in a name, the key suffix it gives,
 * and the cleaned name of an analyte. In most tables a null key means that the name must not be
 * recognised, which matters as much as a hit: a wrong match would file a value under another
 * analyte.
 */
#include "core/imports/blood_catalogue.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quorlane {
namespace {

TEST(CatalogoDeSangue, TabelasCompletasEConsistentes) {
  // Fixed positions are pinned along with the first and last rows, so inserting, removing or
  // moving a row ahead of them fails here.
  EXPECT_EQ(BLOOD_ITEMS.front().key, "hemoglobina");
  EXPECT_EQ(BLOOD_ITEMS[11].key, "hba1c");
  EXPECT_EQ(BLOOD_ITEMS[35].key, "homocisteina");
  EXPECT_EQ(BLOOD_ITEMS.back().key, "densidade_urinaria");
  std::set<std::string_view> chaves;
  for (const auto& item : BLOOD_ITEMS) {
    // insert reports false for a key already in the set, which exposes a duplicate row.
    EXPECT_TRUE(chaves.insert(item.key).second) << item.key;
    EXPECT_GE(item.synonyms.size(), 1u) << item.key;
    // Synonyms are stored folded, so matching never folds them again.
    for (std::string_view s : item.synonyms) EXPECT_EQ(fold_text(s), s) << item.key;
  }
  std::set<std::string_view> contagens;
  for (const auto& c : BLOOD_COUNTS) {
    EXPECT_TRUE(contagens.insert(c.key).second) << c.key;
    // No count may share a key with a catalogue item, otherwise one key would name two different
    // quantities.
    EXPECT_EQ(procurar_item_de_sangue(c.key), nullptr) << c.key;
    for (std::string_view s : c.synonyms) EXPECT_EQ(fold_text(s), s) << c.key;
  }
  // The micro sign, not the Greek mu.
  EXPECT_EQ(procurar_item_de_sangue("tsh")->unit, "\xC2\xB5UI/mL");
  EXPECT_EQ(procurar_item_de_sangue("ferro")->label, "Ferro sérico");
  // This lookup takes the bare key; the "sangue_" prefix is not stripped here, as it is by
  // item_da_metrica.
  EXPECT_EQ(procurar_item_de_sangue("sangue_ferro"), nullptr);
}

TEST(CatalogoDeSangue, DobraOTexto) {
  // Folding lowers the case and drops accents, and the mixed row shows that it does so for Greek
  // letters too. The superscript two and the micro sign must survive: a compatibility
  // decomposition would turn them into a plain 2 and a Greek mu.
  EXPECT_EQ(fold_text("Ácido Úrico"), "acido urico");
  EXPECT_EQ(fold_text("Cálcio iônico"), "calcio ionico");
  EXPECT_EQ(fold_text("ÇÃO m² µg ΔΆ"), "cao m² µg δα");  // no compatibility forms
  EXPECT_EQ(fold_text(""), "");

}

TEST(CatalogoDeSangue, ContemTermo) {
  struct Caso {
    const char* texto;
    const char* termo;
    bool contem;
  };
  // Terms of up to five characters must stand as whole words, bounded by something other than a
  // letter or number; from six on they may match inside a word, as "fosforo" does in "fosforoso".
  // A term that is empty or blank matches nothing. The row with ç splits its literal because a hex
  // escape swallows the hex digits after it, so "cd" directly behind \xA7 would become part of the
  // escape.
  const Caso casos[] = {
      {"hb 13,2", "hb", true},
      {"dosagem de hb", "hb", true},
      {"hba1c", "hb", false},  // short terms are whole words
      {"tsh ultrassensivel", "tsh", true},
      {"ferro 80", "ferro ", true},  // the stored trailing blank is trimmed
      {"ferro serico", "ferro", true},
      {"ferritina", "ferro ", false},
      {"hemoglobina glicada (hba1c)", "hba1c", true},
      {"hba1cx", "hba1c", false},  // five characters: still a word
      {"sodio", "sodio", true},
      {"calcio ionico", "calcio", true},  // six: a substring
      {"fosforoso", "fosforo", true},
      {"t4-livre", "t4", true},
      {"ab\xC3\xA7"
       "cd",
       "ab", false},             // ç is a letter, not a separator
      {"nível ²x", "x", false},  // ² is a number, so "²x" is one word
      {"hb", "", false},
      {"hb", "   ", false},
      {"", "hb", false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(contains_term(c.texto, c.termo), c.contem) << c.texto << " / " << c.termo;
}

TEST(CatalogoDeSangue, ProcuraPeloNomeComPontosEEmpate) {
  struct Caso {
    const char* nome;
    const char* chave;  // null: outside the catalogue
  };
  // These are raw names, so folding happens inside reconhecer_analito. Some names hold the synonym
  // of more than one row: "Cálcio iônico" also contains "calcio" and must still go to the more
  // specific item.
  const Caso casos[] = {
      {"Hemoglobina glicada (HbA1c)", "hba1c"},
      {"Saturação da transferrina", "saturacao_transferrina"},
      {"Cálcio iônico", "calcio_ionico"},
      {"Cálcio total", "calcio"},
      {"Ferritina", "ferritina"},
      {"Ferro sérico", "ferro"},
      {"Hemoglobina", "hemoglobina"},
      {"Hb", "hemoglobina"},
      {"TSH ultrassensível", "tsh"},
      {"Paratormônio intacto", "pth"},
      {"HDL colesterol", "hdl"},
      {"Zinco", nullptr},
      {"", nullptr},
      // Two analytes in one name are neither.
      {"TGO e TGP", nullptr},
      {"LDL e não-HDL", nullptr},
      // A name that denies the term is not the analyte.
      {"Colesterol não-HDL", nullptr},
      {"Colesterol não HDL", nullptr},
  };
  for (const auto& c : casos) {
    const BloodItem* item = reconhecer_analito(c.nome);
    if (!c.chave) {
      EXPECT_EQ(item, nullptr) << c.nome;
      // Without this continue, a row that expects no match would go on to the ASSERT_NE below and
      // fail.
      continue;
    }
    ASSERT_NE(item, nullptr) << c.nome;
    EXPECT_EQ(item->key, std::string_view(c.chave)) << c.nome;
  }

  // The score is the longest synonym held, where the name is the item at all.
  const std::string glicada = fold_text("Hemoglobina glicada (HbA1c)");
  // The text does contain "hemoglobina", but "glicada" makes it another analyte, so there is no
  // score at all rather than a low one.
  EXPECT_EQ(match_blood_synonym(glicada, *procurar_item_de_sangue("hemoglobina")), std::nullopt);
  // The 19 is the length of "hemoglobina glicada": 11 letters, a blank and 7 letters. The shorter
  // "hba1c" in the same name adds nothing.
  EXPECT_EQ(match_blood_synonym(glicada, *procurar_item_de_sangue("hba1c")), 19u);
  const std::string ionico = fold_text("Cálcio iônico");
  EXPECT_EQ(match_blood_synonym(ionico, *procurar_item_de_sangue("calcio")), std::nullopt);
  EXPECT_EQ(match_blood_synonym(ionico, *procurar_item_de_sangue("calcio_ionico")), 13u);
  // The 12 is the length of the whole of "calcio total", so that phrase is itself a synonym and
  // beats the 6 of "calcio".
  EXPECT_EQ(match_blood_synonym("calcio total", *procurar_item_de_sangue("calcio")), 12u);
  EXPECT_EQ(match_blood_synonym("ferritina", *procurar_item_de_sangue("ferro")), std::nullopt);
  // The "tgp" beside it is another analyte and not a qualifier, so even the row for tgo refuses
  // the name.
  EXPECT_EQ(match_blood_synonym("tgo e tgp", *procurar_item_de_sangue("tgo")), std::nullopt);
  // Here "ast" is another name for the same item, so the match stands. The score remains 3, the
  // longest single synonym, and the two lengths are not added up.
  EXPECT_EQ(match_blood_synonym("tgo (ast)", *procurar_item_de_sangue("tgo")), 3u);
}

// Every row's label and each of its synonyms alone name the row.
TEST(CatalogoDeSangue, RotuloESinonimosNomeiamOProprioItem) {
  // Guards additions to the catalogue: a new synonym that collides with another row, or a label
  // with a word that the matcher does not take as a qualifier, fails here. Labels go in with their
  // accents and synonyms already folded, and both must work.
  for (const BloodItem& item : BLOOD_ITEMS) {
    const BloodItem* pelo_rotulo = reconhecer_analito(item.label);
    ASSERT_NE(pelo_rotulo, nullptr) << item.label;
    EXPECT_EQ(pelo_rotulo->key, item.key) << item.label;
    for (std::string_view s : item.synonyms) {
      const BloodItem* pelo_sinonimo = reconhecer_analito(s);
      ASSERT_NE(pelo_sinonimo, nullptr) << s;
      EXPECT_EQ(pelo_sinonimo->key, item.key) << s;
    }
  }
}

// A name is the analyte only when every word beside its synonym just
// qualifies it: a longer name that holds an analyte's name is another
// analyte, and keeps its own name.
TEST(CatalogoDeSangue, NomeQueContemOutroNaoEOOutro) {
  // Ratios, other specimens and derived indices come first and must give null, even though a known
  // synonym stands in them. Whether a word is harmless depends on the analyte: "total" may stand
  // beside hemoglobina but not beside T4, and "livre" belongs to tiroxina but rules out cálcio.
  // When adding a qualifier, check it against the null rows as well as the names it is meant to
  // admit.
  const struct {
    const char* nome;
    const char* chave;  // null: outside the catalogue
  } casos[] = {
      // Names that hold a catalogue analyte's, and are another.
      {"Índice de Castelli I (CT/HDL)", nullptr},
      {"Relação Colesterol Total/HDL", nullptr},
      {"Colesterol total / HDL", nullptr},
      {"VLDL colesterol", nullptr},
      {"Capacidade total de ligação do ferro", nullptr},
      {"Hemoglobina Corpuscular Média", nullptr},
      {"Concentração de Hemoglobina Corpuscular Média", nullptr},
      {"Clearance de creatinina", nullptr},
      {"Creatinina urinária", nullptr},
      {"Relação albumina/creatinina", nullptr},
      {"Relação proteína/creatinina urinária", nullptr},
      {"Relação TGO/TGP", nullptr},
      {"Hemoglobina (urina)", nullptr},
      {"Glicose (urina)", nullptr},
      {"Glicose urinária", nullptr},
      {"Sódio urinário", nullptr},
      {"Cálcio livre", nullptr},
      {"Microalbuminúria", nullptr},
      {"Pré-albumina", nullptr},
      {"Pró-insulina", nullptr},
      {"Fenilalanina", nullptr},
      {"T4 total", nullptr},
      {"Vitamina D3", nullptr},
      {"Densidade óssea", nullptr},
      {"Glicose 60 min 120 min", nullptr},  // two times: which?
      {"Glicose 8 a 12 horas", nullptr},    // a span is no point of a curve
      {"Glicose 1,5 h", nullptr},
      // The names laboratories give the analyte itself.
      {"HEMOGLOBINA", "hemoglobina"},
      {"Hemoglobina (Hb)", "hemoglobina"},
      {"Hemoglobina total", "hemoglobina"},
      {"Hematócrito (Ht)", "hematocrito"},
      {"Ferritina (soro)", "ferritina"},
      {"Ferro sérico (Fe)", "ferro"},
      {"Nível sérico de ferro", "ferro"},
      {"Índice de saturação da transferrina", "saturacao_transferrina"},
      {"Saturação de transferrina (IST)", "saturacao_transferrina"},
      {"Vitamina B12 (cobalamina)", "vitamina_b12"},
      {"25-OH Vitamina D", "vitamina_d"},
      {"25(OH) Vitamina D", "vitamina_d"},
      {"Vitamina D - 25 OH", "vitamina_d"},
      {"Vitamina D (25-hidroxi)", "vitamina_d"},
      {"25-Hidroxivitamina D", "vitamina_d"},
      {"Vitamina D total", "vitamina_d"},
      {"TSH - Hormônio tireoestimulante", "tsh"},
      {"TSH 3ª geração", "tsh"},
      {"Tiroxina livre (T4L)", "t4_livre"},
      {"Glicose plasmática", "glicose"},
      {"Glicemia de jejum", "glicose"},
      {"Glicose em jejum", "glicose"},
      {"Glicose (jejum de 8 horas)", "glicose"},
      {"Glicemia (8 horas de jejum)", "glicose"},
      {"Glicose (jejum de 8 a 12 horas)", "glicose"},
      {"Glicose 60 min", "glicose"},
      {"Glicose 2h", "glicose"},
      {"Glicose 30'", "glicose"},
      {"Glicemia 2 h pós-prandial", "glicose"},
      {"Hemoglobina glicada A1c", "hba1c"},
      {"Hemoglobina A1c", "hba1c"},
      {"HbA1c", "hba1c"},
      {"Insulina basal", "insulina"},
      {"Insulina 2 horas", "insulina"},
      {"Colesterol HDL", "hdl"},
      {"HDL-C", "hdl"},
      {"Colesterol - fração HDL", "hdl"},
      {"LDL colesterol (calculado)", "ldl"},
      {"Triglicerídeos", "triglicerides"},
      {"Triglicérides sem jejum", "triglicerides"},
      {"Proteína C reativa (PCR) quantitativa", "pcr"},
      {"PCR", "pcr"},
      // The ultrasensitive CRP, a cardiovascular-risk assay, is no plain CRP.
      {"PCR ultrassensível", "pcr_ultrassensivel"},
      {"Proteína C reativa ultrassensível", "pcr_ultrassensivel"},
      {"Proteína C Reativa Ultra-sensível", "pcr_ultrassensivel"},
      {"PCR-US", "pcr_ultrassensivel"},
      {"PCR (alta sensibilidade)", "pcr_ultrassensivel"},
      {"hs-PCR", "pcr_ultrassensivel"},
      {"Proteína C reativa ultrassensível (soro)", "pcr_ultrassensivel"},
      {"Ultrassensível", nullptr},
      {"Troponina ultrassensível", nullptr},
      {"PCR ultrassensível cardíaca", nullptr},
      // A fast's length said in other words is still the fasting glucose.
      {"Glicose - jejum mínimo de 8 horas", "glicose"},
      {"Glicemia de jejum (mínimo de 8 h)", "glicose"},
      {"Glicose (no mínimo 8 horas de jejum)", "glicose"},
      {"Glicose - jejum mínimo", nullptr},  // "mínimo" of what?
      {"Creatinina sérica", "creatinina"},
      {"Creatinina (soro)", "creatinina"},
      {"TFG estimada (CKD-EPI)", "tfg"},
      {"Taxa de filtração glomerular estimada", "tfg"},
      {"eGFR (CKD-EPI 2021)", "tfg"},
      {"AST (TGO)", "tgo"},
      {"Aspartato aminotransferase", "tgo"},
      {"Alanina aminotransferase", "tgp"},
      {"Ácido úrico sérico", "acido_urico"},
      {"Albumina sérica", "albumina"},
      {"Cálcio sérico", "calcio"},
      {"Cálcio ionizado", "calcio_ionico"},
      {"Fósforo inorgânico", "fosforo"},
      {"Magnésio (Mg)", "magnesio"},
      {"PTH intacto", "pth"},
      {"PTH molécula intacta", "pth"},
      {"Gama-GT", "ggt"},
      {"Gamaglutamiltransferase", "ggt"},
      {"Sódio (Na)", "sodio"},
      {"Potássio (K)", "potassio"},
      {"Folato sérico", "folato"},
      {"Homocisteína total", "homocisteina"},
      {"Densidade (urina)", "densidade_urinaria"},
  };
  for (const auto& c : casos) {
    const BloodItem* item = reconhecer_analito(c.nome);
    if (!c.chave) {
      // Reading item->key in the message is sound because the message is built when the
      // expectation fails, and then item is not null.
      EXPECT_EQ(item, nullptr) << c.nome << " → " << item->key;
      continue;
    }
    // The assertion ends the whole test at the first unrecognised name, which keeps the next line
    // from dereferencing null; later rows are then not tried.
    ASSERT_NE(item, nullptr) << c.nome;
    EXPECT_EQ(item->key, std::string_view(c.chave)) << c.nome;
  }
}

TEST(CatalogoDeSangue, NomeLimpoDoAnalito) {
  // The cleaned name is folded, loses bracketed text, specimen words such as "soro" and "plasma"
  // and the lead-in "dosagem de", and has its blanks collapsed. In "Cobre ([a] b) c" the inner
  // bracket closes first, yet "b" still goes because the outer one is open, leaving "cobre c".
  // Stray closing brackets vanish without disturbing the "(x)" that follows them. A name made of
  // nothing but such parts becomes empty, so callers must expect an empty result.
  const std::pair<const char*, const char*> casos[] = {
      {"Ferritina sérica", "ferritina"},
      {"Vitamina B6 (piridoxina) - soro", "vitamina b6"},
      {"Dosagem de Zinco no plasma", "zinco"},
      {"Sódio [soro]", "sodio"},
      {"Sódio sérico", "sodio"},
      {"Zinco (soro", "zinco"},
      {"Zinco) soro", "zinco"},
      {"Cobre ([a] b) c", "cobre c"},  // one depth for both kinds
      {"Cobre ]] (x) sangue total", "cobre total"},
      {"Dosagem (de soro) de [x]", ""},
      {"  Selênio,   plasmático  ", "selenio"},
  };
  for (const auto& [nome, chave] : casos) EXPECT_EQ(clean_analyte_name(nome), chave) << nome;
}

}  // namespace
}  // namespace quorlane

namespace quorlane {
namespace {

TEST(CatalogoDeSangue, TempoDaDosagemPeloNome) {
  // The label keeps the unit of the name while the suffix is in minutes, so "2h" and "120 minutos"
  // have different labels but share "_120_min" and land on one key. Fasting, basal and 0 min have
  // an empty suffix and so share the plain key. A duration tied to "jejum" is the length of the
  // fast, whereas in "2 horas após jejum" it is a point of the curve. Two times, or a span without
  // a fast, give no time at all.
  const struct {
    const char* nome;
    const char* rotulo;  // nullptr: no time
    const char* sufixo;
  } casos[] = {
      {"Glicose jejum", "jejum", ""},
      {"Glicemia de jejum", "jejum", ""},
      {"Glicose basal", "basal", ""},
      {"Glicose 0 min", "jejum", ""},
      {"Glicose 60 min", "60 min", "_60_min"},
      {"Glicose - 120 minutos", "120 min", "_120_min"},
      {"Glicose 2h", "2 h", "_120_min"},
      {"Insulina 2 horas", "2 h", "_120_min"},
      {"Glicose 30'", "30 min", "_30_min"},
      {"Glicose pós-prandial", "pós-prandial", "_pos_prandial"},
      {"Glicemia 2 h pós-prandial", "2 h pós-prandial", "_pos_prandial_120_min"},
      {"Triglicérides sem jejum", "sem jejum", "_sem_jejum"},
      // How long the fast was is no time of a curve.
      {"Glicose (jejum de 8 horas)", "jejum", ""},
      {"Glicose - jejum: 12 h", "jejum", ""},
      {"Glicemia (8 horas de jejum)", "jejum", ""},
      {"Glicose (jejum de 8 a 12 horas)", "jejum", ""},
      {"Glicose - jejum mínimo de 8 horas", "jejum", ""},
      {"Glicemia de jejum (mínimo de 8 h)", "jejum", ""},
      {"Glicose jejum de no mínimo 12 horas", "jejum", ""},
      {"Glicose (jejum de pelo menos 8h)", "jejum", ""},
      {"Glicose (no mínimo 8 horas de jejum)", "jejum", ""},
      {"Glicose após 12 horas de jejum", "jejum", ""},
      {"Glicose após jejum de 8 horas", "jejum", ""},
      {"Glicose 2 horas após jejum", "2 h", "_120_min"},
      {"Glicose 8 horas", "8 h", "_480_min"},
      {"Glicose 60 min 120 min", nullptr, nullptr},
      {"Glicose 8 a 12 horas", nullptr, nullptr},
      {"Glicose", nullptr, nullptr},
      {"TSH 3ª geração", nullptr, nullptr},
      {"Vitamina D 25-hidroxi", nullptr, nullptr},
      {"Vitamina B12", nullptr, nullptr},
  };
  for (const auto& c : casos) {
    const auto t = tempo_da_dosagem(c.nome);
    // Presence is asserted first: a row with a null label expects no time, and the dereferences
    // below need one.
    ASSERT_EQ(t.has_value(), c.rotulo != nullptr) << c.nome;
    if (!t) continue;
    EXPECT_EQ(t->rotulo, c.rotulo) << c.nome;
    EXPECT_EQ(t->sufixo_da_chave, c.sufixo) << c.nome;
  }
}

TEST(CatalogoDeSangue, ItemDaMetricaComOuSemTempo) {
  // The reverse way: the "sangue_" prefix and a known time suffix are taken off to find the item.
  // A number without its unit, as in "sangue_glicose_60", or a unit without a number is no time
  // suffix, so the key is unknown. Underscores inside an item's own key must survive:
  // "calcio_ionico" may not be cut down to "calcio".
  const std::pair<const char*, const char*> casos[] = {
      {"sangue_glicose", "glicose"},
      {"sangue_glicose_60_min", "glicose"},
      {"sangue_glicose_pos_prandial_120_min", "glicose"},
      {"sangue_triglicerides_sem_jejum", "triglicerides"},
      {"sangue_calcio_ionico", "calcio_ionico"},
      {"sangue_vitamina_d", "vitamina_d"},
      {"sangue_glicose_60", nullptr},
      {"sangue_glicose_x_min", nullptr},
      {"sangue_zinco", nullptr},
      {"glicose", nullptr},
  };
  for (const auto& [chave, item] : casos) {
    const BloodItem* achado = item_da_metrica(chave);
    // Compares whether each side is null, so an unexpected hit and a miss both stop the test
    // before the key is read.
    ASSERT_EQ(achado != nullptr, item != nullptr) << chave;
    if (achado) {
      EXPECT_EQ(achado->key, item) << chave;
    }
  }
}

// The counts of a blood count by their laboratories' names; another
// specimen's, two cells' or another measure's name is none.
TEST(CatalogoDeSangue, ReconheceAsContagens) {
  // Band forms have a count of their own, even in "Neutrófilos bastonetes", while "Segmentados"
  // belongs to the neutrophils. "Linfócitos típicos" is accepted and "atípicos" is not, so a match
  // on part of a word would be wrong here. Urine, sediment, a ratio of two cells, a volume or an
  // index gives null.
  const std::pair<const char*, const char*> casos[] = {
      {"Leucócitos", "leucocitos"},         {"Leucócitos totais", "leucocitos"},
      {"Contagem de leucócitos", "leucocitos"}, {"Glóbulos brancos", "leucocitos"},
      {"WBC", "leucocitos"},                {"Plaquetas", "plaquetas"},
      {"Contagem de plaquetas", "plaquetas"}, {"Plaquetas (contagem)", "plaquetas"},
      {"Hemácias", "hemacias"},             {"Eritrócitos", "hemacias"},
      {"Hemácias (milhões)", "hemacias"},   {"Neutrófilos", "neutrofilos"},
      {"Segmentados", "neutrofilos"},       {"Neutrófilos segmentados", "neutrofilos"},
      {"Neutrófilos (absoluto)", "neutrofilos"}, {"Bastonetes", "bastonetes"},
      {"Neutrófilos bastonetes", "bastonetes"}, {"Linfócitos", "linfocitos"},
      {"Linfócitos típicos", "linfocitos"}, {"Monócitos", "monocitos"},
      {"Eosinófilos", "eosinofilos"},       {"Basófilos", "basofilos"},
      {"Reticulócitos", "reticulocitos"},   {"Leucócitos (urina)", nullptr},
      {"Leucócitos (sedimento urinário)", nullptr}, {"Hemácias no sedimento", nullptr},
      {"Relação neutrófilos/linfócitos", nullptr}, {"Linfócitos atípicos", nullptr},
      {"Volume plaquetário médio", nullptr}, {"Índice de reticulócitos", nullptr},
      {"Hemoglobina", nullptr},             {"Leucócitos no líquor", nullptr},
  };
  for (const auto& [nome, chave] : casos) {
    const ContagemDeSangue* c = reconhecer_contagem(nome);
    // Null on either side becomes an empty text, so one comparison covers both the names that
    // match and those that must not.
    EXPECT_EQ(c ? c->key : "", chave ? chave : "") << nome;
  }
  // The catalogue's analytes first: "Hemoglobina" is no count; a count's
  // stored key gives its count back.
  EXPECT_EQ(reconhecer_grandeza("Hemoglobina").item, procurar_item_de_sangue("hemoglobina"));
  // An analyte found in the catalogue leaves the count null, so a caller can tell which of the two
  // kinds it got.
  EXPECT_EQ(reconhecer_grandeza("Hemoglobina").contagem, nullptr);
  // Pointers are compared, not keys: the stored key and the laboratory's name must lead to the
  // very same table row.
  EXPECT_EQ(grandeza_da_metrica("sangue_leucocitos_totais").contagem, reconhecer_contagem("Leucócitos"));
  // A time suffix does not get in the way here either.
  EXPECT_EQ(grandeza_da_metrica("sangue_glicose_60_min").item, procurar_item_de_sangue("glicose"));
  EXPECT_EQ(grandeza_da_metrica("sangue_zinco").contagem, nullptr);
  // A key with another prefix is no blood metric, so it yields no item.
  EXPECT_EQ(grandeza_da_metrica("bia_peso").item, nullptr);
}

}  // namespace
}  // namespace quorlane
