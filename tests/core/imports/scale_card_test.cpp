/*
 * Follows a body scale's memory card from a single row up to a whole card. ler_linha_do_cartao
 * turns a row into a Measurement or a reason for refusal; ler_arquivo_do_cartao applies it to a
 * file's text and adds results to a CardReading; conferir_identidades then compares weighings
 * within a slot. On disk, achar_cartao_no_disco finds the data folder and ler_cartao reads its
 * slot files, with ids running on from one file to the next. A bad row is recorded and reading
 * goes on, whereas an oversized file fails the whole card. The disk tests write into temporary
 * folders, apart from one that reads a sample card.
 */
#include "core/imports/scale_card.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;

// --- Rows ---------------------------------------------------------------------------

constexpr std::string_view kLinha =
    "{0,16,~0,1,MO,\"SC-330\",DT,\"03/15/2024\",Ti,\"14:05:09\",GE,2,AG,45,Hm,165,5,Wk,80,MI,29.2";

TEST(LinhaDoCartao, PesagemCompleta) {
  // "165,5" in quotes is one field, its comma a decimal comma.
  const auto m = ler_linha_do_cartao(
      "MO,\"SC-330\",DT,\"03/15/2024\",Ti,\"14:05:09\",GE,2,AG,45,Hm,\"165,5\",Wk,80,MI,29.2,"
      "FW,38.1,Fr,35.2,Fl,36,FR,41.3,FL,41,FT,36.5,mW,46.8,mr,2.4,ml,2.3,mR,7.6,mL,7.5,mT,27,"
      "bW,2.5,IF,8,rD,1650,rA,52,ww,45.1,AL,3.7,Bt,0,CS,7D");
  // ASSERT rather than EXPECT, because the lines below dereference m and must not run when the row
  // was refused.
  ASSERT_TRUE(m) << m.error();
  // The card writes the month first, so 03/15/2024 comes out as 2024-03-15 in ISO order.
  EXPECT_EQ(texto_da_data_hora(m->measuredAt), "2024-03-15T14:05:09");
  EXPECT_EQ(m->sex, Sex::female);
  EXPECT_EQ(m->ageYears, 45);
  EXPECT_EQ(m->heightCm, 165.5);
  EXPECT_EQ(m->weightKg, 80);
  EXPECT_EQ(m->bmi, 29.2);
  // AL is 3.7 in the row: the fraction is cut off, not rounded to 4.
  EXPECT_EQ(m->activityLevel, 3);
  // Codes that differ only in case name different limbs. Left and right, fat and muscle all carry
  // distinct numbers here, so a swapped pair of fields shows up.
  EXPECT_EQ(m->armRightFatPercent, 35.2);  // Fr: right arm
  EXPECT_EQ(m->legRightFatPercent, 41.3);  // FR: right leg
  EXPECT_EQ(m->armLeftFatPercent, 36);
  EXPECT_EQ(m->legLeftFatPercent, 41);
  EXPECT_EQ(m->armRightMuscleKg, 2.4);  // mr
  EXPECT_EQ(m->legRightMuscleKg, 7.6);  // mR
  EXPECT_EQ(m->armLeftMuscleKg, 2.3);
  EXPECT_EQ(m->legLeftMuscleKg, 7.5);
  EXPECT_EQ(m->trunkMuscleKg, 27);
  EXPECT_EQ(m->visceralFatRating, 8);
  EXPECT_EQ(m->dailyEnergyKcal, 1650);
  EXPECT_EQ(m->metabolicAgeYears, 52);
  EXPECT_EQ(m->bodyWaterPercent, 45.1);
  EXPECT_EQ(m->model, "SC-330");
}

// One row of text with the result it must give, kept as data so that a new rule needs only a new
// entry.
struct CasoDeLinha {
  std::string linha;
  std::string esperado;  // the reason, or "ok"
  // Printed when the case fails, to say which rule the row stands for.
  const char* por_que;
};

// A row gives one reason, the first that applies, in the order date, sex, age, height, weight.
// Many rows break off early for this: "DT,13/01/2024,GE,2" gets past the date and the sex and
// stops at the missing age, which proves that the date was accepted.
TEST(LinhaDoCartao, ErrosNaOrdemETextos) {
  const std::vector<CasoDeLinha> casos = {
      {",, , ,", "sem data (DT)", "only commas and blanks: no pair"},
      {"GE,2,AG,45,Hm,160,Wk,60", "sem data (DT)", "no DT"},
      {"DT,,GE,2", "sem data (DT)", "empty DT"},
      {"DT", "sem data (DT)", "DT as the last field has an empty value"},
      {"dt,03/15/2024,GE,2,AG,45,Hm,160,Wk,60", "sem data (DT)", "codes are case-sensitive"},
      {"DT,2024-03-15,GE,2", "data inválida: 2024-03-15 (esperado MM/DD/AAAA)", "year first"},
      {"DT,13/13/2024,GE,2", "data inválida: 13/13/2024 (esperado MM/DD/AAAA)",
       "no month 13 either way"},
      {"DT,13/01/2024,GE,2", "sem idade (AG)", "no month 13: the date reads day first"},
      {"DT,02/30/2024,GE,2", "data inválida: 02/30/2024 (esperado MM/DD/AAAA)", "no 30 February"},
      {"DT,\" 03/15/2024\",GE,2", "data inválida:  03/15/2024 (esperado MM/DD/AAAA)",
       "blanks inside the quotes stay"},
      {"DT,03/15/2024,AG,45", "sem sexo (GE)", "no GE"},
      {"DT,03/15/2024,GE,F", "sem sexo (GE)", "GE not a number"},
      {"DT,03/15/2024,GE,", "sem sexo (GE)", "a blank number is no number"},
      {"DT,03/15/2024,GE,3", "sexo desconhecido (GE): 3", "only 1 and 2"},
      {"DT,03/15/2024,GE,1.5", "sexo desconhecido (GE): 1.5", "shortest text"},
      {"DT,03/15/2024,GE,1e20", "sexo desconhecido (GE): 100000000000000000000",
       "never exponent form"},
      {"DT,03/15/2024,GE,2,Hm,160", "sem idade (AG)", "no AG"},
      {"DT,03/15/2024,GE,2,AG,45,Hm,0,Wk,60", "sem altura (Hm)", "Hm must be above 0"},
      {"DT,03/15/2024,GE,2,AG,45,Hm,\" 170\",Wk,60", "sem altura (Hm)", "blanks inside quotes"},
      {"DT,03/15/2024,GE,2,AG,45,Hm,170,Wk,-1", "sem peso (Wk)", "Wk must be above 0"},
      {"DT,03/15/2024,GE,2,AG,45,Hm,170,Wk,inf", "sem peso (Wk)", "not finite"},
      {"DT,03/15/2024,GE,2,AG,-3,Hm,170,Wk,60", "ok", "any finite age"},
      {"DT,03/15/2024,GE,+2,AG,45,Hm,1.7e2,Wk,60", "ok", "sign and exponent"},
  };
  for (const auto& c : casos) {
    const auto m = ler_linha_do_cartao(c.linha);
    // Success and failure are folded into one string, so both kinds of case share a table. "ok"
    // says only that the row was accepted, not what was read from it.
    EXPECT_EQ(m ? std::string("ok") : m.error(), c.esperado) << c.linha << " — " << c.por_que;
  }
}

TEST(LinhaDoCartao, ValoresOpcionaisEHora) {
  // The smallest row that is accepted: date, sex, age, height and weight. Each case appends to it,
  // so a difference in the result comes from the extra fields alone.
  const std::string base = "DT,03/15/2024,GE,1,AG,45,Hm,170,Wk,60";
  struct Caso {
    std::string extra;
    // A missing or impossible time does not refuse the row; it becomes midnight. An hour of one
    // digit is accepted, so 7:05:09 reads as 07:05:09.
    std::string hora;
    // The level is cut to a whole number and held within what eight bits can store: 3.7 gives 3,
    // -2 gives 0 and 400 gives 255. Without the limits the last two would not fit the type.
    std::optional<std::uint8_t> atividade;
    // Zero, a negative number or text leaves the fat percentage absent, so a reader can tell "not
    // measured" from a real value.
    std::optional<double> gordura;
  };
  const std::vector<Caso> casos = {
      {"", "00:00:00", std::nullopt, std::nullopt},
      {",Ti,25:00:00", "00:00:00", std::nullopt, std::nullopt},
      {",Ti,", "00:00:00", std::nullopt, std::nullopt},
      {",Ti,7:05:09", "07:05:09", std::nullopt, std::nullopt},
      {",AL,3.7,FW,0", "00:00:00", 3, std::nullopt},
      {",AL,-2,FW,-5", "00:00:00", 0, std::nullopt},
      {",AL,400,FW,x", "00:00:00", 255, std::nullopt},
      {",FW,22,FW,30", "00:00:00", std::nullopt, 22.0},  // the first occurrence counts
      {",FW,\"22,5\"", "00:00:00", std::nullopt, 22.5},
  };
  for (const auto& c : casos) {
    const auto m = ler_linha_do_cartao(base + c.extra);
    ASSERT_TRUE(m) << c.extra << ": " << m.error();
    // Formats the time alone, since the date is the same in all the cases.
    EXPECT_EQ(formatar_data_hora(m->measuredAt, "%H:%M:%S"), c.hora) << c.extra;
    EXPECT_EQ(m->activityLevel, c.atividade) << c.extra;
    EXPECT_EQ(m->bodyFatPercent, c.gordura) << c.extra;
    EXPECT_FALSE(m->model) << "an absent MO stays absent";
  }
}

TEST(LinhaDoCartao, CamposComAspas) {
  // Blanks around a field are dropped, but the quotes themselves stay in the result. Removing them
  // is a later step, which is why blanks inside quotes can still spoil a date or a number.
  EXPECT_EQ(campos_da_linha("a, \"b,c\" ,d"), (std::vector<std::string>{"a", "\"b,c\"", "d"}));
  // An empty line gives one empty field, not an empty list.
  EXPECT_EQ(campos_da_linha(""), (std::vector<std::string>{""}));
  // Comma and point both serve as the decimal mark, whatever the system's locale.
  EXPECT_EQ(card_field_number("165,5"), 165.5);
  EXPECT_EQ(card_field_number("165.5"), 165.5);
  // The whole text has to be one plain decimal number. Leftover characters, a doubled sign, an
  // exponent without digits or a second comma refuse it, so "1,5,0" is not read as 1.5.
  for (const char* ruim : {"", " 1", "1 ", "++1", "+-1", "1e", "nan", "0x10", "1,5,0"})
    EXPECT_FALSE(card_field_number(ruim)) << ruim;
}

// --- Files ----------------------------------------------------------------------------

TEST(ArquivoDoCartao, NumeracaoDeLinhasPorTipoDeFimDeLinha) {
  // Here 165,5 has no quotes and splits at its comma into two fields. The row must still be
  // accepted, so finding Wk cannot depend on strict code and value pairs counted from the start of
  // the row.
  const std::string boa = std::string(kLinha);
  // The same content is read with each kind of line end. "\r\n" has to count as one end and a lone
  // "\r" as an end too, or the line number checked below would shift.
  for (const std::string fim : {"\n", "\r\n", "\r"}) {
    CardReading leitura;
    ler_arquivo_do_cartao(boa + fim + fim + "DT,x" + fim + "  \t" + fim + boa, 2, leitura);
    ASSERT_EQ(leitura.errors.size(), 1u);
    EXPECT_EQ(leitura.errors[0].slot, 2);
    EXPECT_EQ(leitura.errors[0].line, 3u) << "blank lines keep their numbers";
    EXPECT_EQ(leitura.errors[0].reason, "data inválida: x (esperado MM/DD/AAAA)");
    ASSERT_EQ(leitura.measurements.size(), 2u);
    EXPECT_EQ(leitura.measurements[1].id, 1u);
    EXPECT_EQ(leitura.measurements[1].slot, 2);
  }
}

TEST(ArquivoDoCartao, BytesQueNaoSaoUtf8ViramSubstituto) {
  CardReading leitura;
  // E2 82 begins a three-byte character that the hyphen cuts short, and FF can never occur in
  // UTF-8.
  ler_arquivo_do_cartao("MO,SC\xE2\x82-1\xFF,DT,03/15/2024,GE,1,AG,45,Hm,170,Wk,60", 1, leitura);
  ASSERT_EQ(leitura.measurements.size(), 1u);
  // The cut sequence gives one replacement character for its two bytes, not two, and the text
  // around it survives. The weighing is kept in spite of the damaged model name.
  EXPECT_EQ(leitura.measurements[0].model, "SC\xEF\xBF\xBD-1\xEF\xBF\xBD");
}

// --- Identity checks ------------------------------------------------------------------

Measurement pesagem(std::uint64_t id, std::uint8_t slot, Sex sexo, double altura, double idade,
                    Dia dia) {
  // Fills in what the identity checks compare. Weight is the same for all, so it cannot be what
  // sets two weighings apart.
  Measurement m;
  m.id = id;
  m.slot = slot;
  m.sex = sexo;
  m.heightCm = altura;
  m.ageYears = idade;
  m.weightKg = 70;
  m.measuredAt.dia = dia;
  return m;
}

TEST(IdentidadeDoSlot, SexoAlturaEIdadeContraAPrimeira) {
  const Dia d{2024, 3, 15};
  // Weighing 0 is the reference for slot 2. Against its 164.5 cm, 168.5 is 4 cm off and reported,
  // while 167.5 is 3 cm off and passes. Weighing 5 follows several others but is still measured
  // against the first, not against its neighbour.
  const std::vector<Measurement> p = {
      pesagem(0, 2, Sex::female, 164.5, 40, d), pesagem(1, 2, Sex::male, 164.5, 40, d),
      pesagem(2, 2, Sex::female, 168.5, 40, d), pesagem(3, 2, Sex::female, 167.5, 40, d),
      pesagem(4, 1, Sex::male, 180, 50, d),  // another slot: never compared
      pesagem(5, 2, Sex::female, 158, 40, d)};
  const auto c = conferir_identidades(p);
  ASSERT_EQ(c.size(), 3u);
  // The whole JSON is compared once, which fixes key order and wording. The ids name the reference
  // first and the doubtful weighing second.
  EXPECT_EQ(
      escrever_compacto(escrever_suspeita_de_identidade(c[0])),
      R"({"slot":2,"suspicion":"sexDiffers","detail":"o cadastro do slot muda de sexo entre as pesagens","ids":[0,1]})");
  EXPECT_EQ(c[1].suspicion, "heightDiffers");
  EXPECT_EQ(c[1].ids, (std::vector<std::uint64_t>{0, 2}));
  // Heights are written with a decimal comma and one decimal place, so 158 appears as 158,0.
  EXPECT_EQ(c[1].detail, "altura de 168,5 cm contra 164,5 cm da primeira pesagem");
  EXPECT_EQ(c[2].detail, "altura de 158,0 cm contra 164,5 cm da primeira pesagem");
  EXPECT_EQ(c[2].ids, (std::vector<std::uint64_t>{0, 5}));
}

TEST(IdentidadeDoSlot, IdadePelosDiasCorridos) {
  const auto primeira = pesagem(0, 1, Sex::female, 160, 45, Dia{2022, 3, 15});
  // Two years on, two years older: fine.
  EXPECT_TRUE(conferir_identidades(
                  std::vector{primeira, pesagem(1, 1, Sex::female, 160, 47, Dia{2024, 3, 15})})
                  .empty());
  // Two years after being 45 the person should be about 47. An unchanged 45 is two years short and
  // is reported.
  const auto c = conferir_identidades(
      std::vector{primeira, pesagem(1, 1, Sex::female, 160, 45, Dia{2024, 3, 15})});
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].suspicion, "ageImpossible");
  EXPECT_EQ(c[0].detail, "idade de 45 anos onde a primeira pesagem indicaria cerca de 47");
  // An earlier weighing expects a younger age.
  const auto antes = conferir_identidades(
      std::vector{primeira, pesagem(1, 1, Sex::female, 160, 45, Dia{2020, 1, 1})});
  // The gap runs backwards here, about 2.2 years, so the expected age is 45 - 2.2 = 42.8, written
  // as 43. The first weighing in the list stays the reference even when its date is the later one.
  ASSERT_EQ(antes.size(), 1u);
  EXPECT_EQ(antes[0].detail, "idade de 45 anos onde a primeira pesagem indicaria cerca de 43");
}

// --- Finding the card on a disk -------------------------------------------------------

class CartaoNoDisco : public ::testing::Test {
 protected:
  fs::path raiz() const { return pasta_.caminho(); }
  // The row inside is no complete weighing. That is enough here, because the search goes by names
  // and file types and does not need readable rows.
  void dado(const fs::path& p) { escrever_arquivo(raiz() / p, "DT,01/01/2024\n"); }
  // p is taken relative to the temporary folder, while raizes holds full paths of mounted media.
  // With the default empty list no folder counts as a medium, which matters for the label.
  std::optional<CardLocation> achar(const fs::path& p, std::vector<fs::path> raizes = {}) {
    return achar_cartao_no_disco(raiz() / p, raizes);
  }
  // Googletest builds a new fixture object for each test, so files made in one test do not reach
  // another.
  teste::PastaTemporaria pasta_;
};

TEST_F(CartaoNoDisco, QuatroPastasCandidatasEmOrdem) {
  // Each letter is a separate small disk that tries one layout: the files directly in the folder,
  // under DATA, under GRAPHV1/DATA or under TANITA/GRAPHV1/DATA. Folder c holds two of them at
  // once to show which wins.
  dado("a/DATA3.CSV");
  fs::create_directories(raiz() / "b/DATA1.CSV");  // a folder is no data file
  dado("c/DATA1.CSV");
  dado("c/DATA/DATA2.CSV");
  dado("d/TANITA/GRAPHV1/DATA/DATA4.CSV");
  dado("e/GRAPHV1/DATA/DATA1.CSV");

  EXPECT_EQ(achar("a")->dataDir, raiz() / "a") << "slot 3 alone is enough";
  EXPECT_FALSE(achar("b"));
  EXPECT_EQ(achar("c")->dataDir, raiz() / "c") << "the earlier candidate wins";
  EXPECT_EQ(achar("d")->dataDir, raiz() / "d/TANITA/GRAPHV1/DATA");
  EXPECT_EQ(achar("e")->dataDir, raiz() / "e/GRAPHV1/DATA");
  EXPECT_FALSE(achar("")) << "no deeper search than the four candidates";
  EXPECT_EQ(achar("c/DATA/DATA2.CSV")->dataDir, raiz() / "c/DATA") << "a file finds its folder";
  EXPECT_FALSE(achar("nada"));
}

// A slot file counts only as a regular file of its own: a link is no data
// file, whether it points at a real slot file or nowhere.
TEST_F(CartaoNoDisco, LigacaoNaoEArquivoDeDados) {
  dado("real/DATA1.CSV");
  fs::create_directories(raiz() / "ligado");
  // The first link has a valid target and the second points at a path that is not created, so both
  // ways of following a link are covered.
  fs::create_symlink(raiz() / "real/DATA1.CSV", raiz() / "ligado/DATA2.CSV");
  fs::create_symlink(raiz() / "nenhum", raiz() / "ligado/DATA3.CSV");
  EXPECT_FALSE(achar("ligado")) << "a link to a real slot file";
  // Removing the link leaves its target alone, and only the broken link remains in the folder.
  fs::remove(raiz() / "ligado/DATA2.CSV");
  EXPECT_FALSE(achar("ligado")) << "a broken link";
  dado("ligado/DATA4.CSV");
  EXPECT_EQ(achar("ligado")->dataDir, raiz() / "ligado") << "a real file beside the links";
}

TEST_F(CartaoNoDisco, RotulosComAMidiaComoRaiz) {
  for (const char* p :
       {"m1/TANITA/GRAPHV1/DATA/DATA1.CSV", "m2/GRAPHV1/DATA/DATA1.CSV", "m3/DATA/DATA1.CSV",
        "Cartoes/Maria/TANITA/GRAPHV1/DATA/DATA1.CSV", "solta/DATA1.CSV"})
    dado(p);
  // "Cartoes/Maria" and "solta" are left out on purpose: the same layout gets another label when
  // its folder is not the root of a medium.
  const std::vector<fs::path> raizes{raiz() / "m1", raiz() / "m2", raiz() / "m3"};
  EXPECT_EQ(achar("m1", raizes)->label, "DATA") << "the maker's layout on a card";
  EXPECT_EQ(achar("m1/TANITA/GRAPHV1/DATA/DATA1.CSV", raizes)->label, "DATA");
  EXPECT_EQ(achar("m2", raizes)->label, "DATA");
  EXPECT_EQ(achar("m3", raizes)->label, "DATA");
  // Off a medium the label is the folder that holds the maker's layout, not the innermost one.
  // Otherwise several copies on a disk would all be called DATA.
  EXPECT_EQ(achar("Cartoes/Maria", raizes)->label, "Maria") << "a copy kept on the disk";
  // The root is given with a closing slash and the folder without. They must still be recognised
  // as the same place, and the label comes out without the slash.
  EXPECT_EQ(achar("solta", {raiz() / "solta/"})->label, (raiz() / "solta").string())
      << "data files right in a medium's root: the root itself";
  EXPECT_EQ(achar("m1")->label, "m1") << "not known as a medium: an ordinary folder";
}

TEST_F(CartaoNoDisco, ListaPorMidiaEmOrdem) {
  dado("B/TANITA/GRAPHV1/DATA/DATA1.CSV");
  dado("A/DATA/DATA2.CSV");
  fs::create_directories(raiz() / "vazia");
  // B stands before A to show that the result follows the order given, not the alphabet. An empty
  // medium and one that is no longer there are passed over without an error.
  const std::vector<fs::path> raizes{raiz() / "B", raiz() / "vazia", raiz() / "A",
                                     raiz() / "sumiu"};
  const auto cartoes = listar_cartoes(raizes);
  ASSERT_EQ(cartoes.size(), 2u);
  EXPECT_EQ(cartoes[0].dataDir, raiz() / "B/TANITA/GRAPHV1/DATA");
  EXPECT_EQ(cartoes[1].dataDir, raiz() / "A/DATA");
  EXPECT_EQ(cartoes[1].label, "DATA");
  EXPECT_EQ(escrever_compacto(*serializar_cartoes(cartoes)),
            "[{\"dataDir\":\"" + cartoes[0].dataDir.string() +
                "\",\"label\":\"DATA\"},{\"dataDir\":\"" + cartoes[1].dataDir.string() +
                "\",\"label\":\"DATA\"}]");
}

TEST(SerializarCartao, NomeQueNaoEUtf8NaoVaiAPagina) {
  // C3 announces a two-byte character but a plain O follows. The label is already repaired, so the
  // refusal comes from the path, which could not be changed without pointing somewhere else.
  const auto r = serializar_cartao(CardLocation{"/media/ana/CART\xC3O", "CART\xEF\xBF\xBDO"});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "path contains invalid UTF-8 characters");
  // One bad path fails the whole list; the good card before it is not returned on its own.
  EXPECT_EQ(serializar_cartoes(std::vector{CardLocation{"/ok", "ok"}, CardLocation{"/x\xFF", "x"}})
                .error(),
            "path contains invalid UTF-8 characters");
}

// --- Reading a card -------------------------------------------------------------------

const fs::path kCartaoDeExemplo = fs::path(QUORLANE_FIXTURES) / "scale_card/TANITA/GRAPHV1/DATA";

TEST(LerCartao, CartaoDeExemploComSlots1E3) {
  // Starts from the file of slot 3, yet the reading below also covers slot 1: a file serves only
  // to find its folder.
  const auto local = achar_cartao_no_disco(kCartaoDeExemplo / "DATA3.CSV");
  ASSERT_TRUE(local);
  const auto leitura = ler_cartao(*local);
  ASSERT_TRUE(leitura) << leitura.error();
  ASSERT_EQ(leitura->measurements.size(), 4u);
  // Ids run on across slot files in slot order, so slot 3 starts at 2 and an id is unique within
  // the card.
  const std::vector<std::pair<std::uint64_t, std::uint8_t>> ids_e_slots = {
      {0, 1}, {1, 1}, {2, 3}, {3, 3}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(leitura->measurements[i].id, ids_e_slots[i].first);
    EXPECT_EQ(leitura->measurements[i].slot, ids_e_slots[i].second);
  }
  EXPECT_EQ(leitura->measurements[1].visceralFatRating, std::nullopt) << "IF 0 is left out";
  EXPECT_EQ(leitura->measurements[3].heightCm, 172) << "\"172,0\" with the comma inside the quotes";
  EXPECT_EQ(texto_da_data_hora(leitura->measurements[3].measuredAt), "2025-01-10T00:00:00");
  EXPECT_EQ(leitura->measurements[3].model, std::nullopt) << "an empty MO";
  ASSERT_EQ(leitura->errors.size(), 1u);
  EXPECT_EQ(escrever_compacto(para_json(leitura->errors[0])),
            R"j({"slot":1,"line":4,"reason":"sem peso (Wk)"})j");
  // Only the kinds are collected, in the order reported. The checks come from ler_cartao itself,
  // without a separate call to conferir_identidades.
  std::vector<std::string> suspeitas;
  for (const auto& c : leitura->checks) suspeitas.push_back(c.suspicion);
  EXPECT_EQ(suspeitas, (std::vector<std::string>{"sexDiffers", "heightDiffers", "ageImpossible"}));
  EXPECT_EQ(leitura->checks[2].detail,
            "idade de 29 anos onde a primeira pesagem indicaria cerca de 31");
}

// A weighing as the scale writes it, with its date and time as given.
std::string pesagem_da_balanca(std::string_view data, std::string_view hora,
                               std::string_view peso) {
  // Sex, age and height are fixed, so weighings made here raise no identity doubt and what remains
  // in checks is about dates. The weight is written without quotes, so it has to use a decimal
  // point.
  return "{0,16,~0,1,~1,1,~2,1,MO,\"BC-601\",DT,\"" + std::string(data) + "\",Ti,\"" +
         std::string(hora) + "\",Bt,0,GE,2,AG,52,Hm,165.0,AL,2,Wk," + std::string(peso) +
         ",MI,35.3,FW,44.1,CS,7D\r\n";
}

// A real card read here holds rows written day first: one evening and the
// next morning, 96,1 → 95,6 → 95,0 kg. The row that can only be day first is
// read so; the one that reads both ways takes the reading beside its
// neighbours, and the slot's doubts say so.
TEST(LerCartao, DatasEscritasComODiaPrimeiro) {
  teste::PastaTemporaria pasta;
  // 13/01 can only be day first and 01/13 only month first, so both orders occur in one file.
  // 12/01 reads both ways: as 12 January it lies 37 minutes before the next row, as 1 December
  // almost eleven months away, so January is taken.
  escrever_arquivo(pasta.caminho() / "DATA1.CSV",
                   pesagem_da_balanca("12/01/2016", "23:48:00", "96.1") +
                       pesagem_da_balanca("13/01/2016", "00:25:00", "95.6") +
                       pesagem_da_balanca("01/13/2016", "07:20:00", "95.0"));
  // Another slot: a date that reads both ways with no neighbour to go by.
  escrever_arquivo(pasta.caminho() / "DATA2.CSV",
                   pesagem_da_balanca("03/04/2016", "08:00:00", "60.0"));
  const auto r = ler_cartao(CardLocation{pasta.caminho(), "x"});
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->errors.empty());
  std::vector<std::string> quando;
  for (const auto& m : r->measurements) quando.push_back(texto_da_data_hora(m.measuredAt));
  // The last entry comes from slot 2. With no neighbour to compare, 03/04 falls back to the
  // scale's month-first order and becomes 4 March.
  EXPECT_EQ(quando, (std::vector<std::string>{"2016-01-12T23:48:00", "2016-01-13T00:25:00",
                                              "2016-01-13T07:20:00", "2016-03-04T08:00:00"}));
  ASSERT_EQ(r->checks.size(), 2u);
  EXPECT_EQ(
      escrever_compacto(escrever_suspeita_de_identidade(r->checks[0])),
      R"j({"slot":1,"suspicion":"dateOrderUnclear","detail":"a data 12/01/2016 tanto pode )j"
      R"j(ser 12 de janeiro quanto 1º de dezembro de 2016, e este cartão tem datas com o dia )j"
      R"j(primeiro; a pesagem ficou em 12/01/2016, a leitura mais perto das pesagens ao lado",)j"
      R"j("ids":[0]})j");
  // Slot 2 has no day-first row of its own. The one in slot 1 is enough to cast doubt on it, since
  // the evidence counts for the whole card.
  EXPECT_EQ(r->checks[1].slot, 2);
  EXPECT_EQ(r->checks[1].ids, (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(
      r->checks[1].detail,
      "a data 03/04/2016 tanto pode ser 4 de março quanto 3 de abril de 2016, e este cartão tem "
      "datas com o dia primeiro; a pesagem ficou em 04/03/2016, com o mês primeiro, como a balança "
      "escreve");

  // A card whose rows all read month first: the scale's own order, no doubt.
  escrever_arquivo(pasta.caminho() / "DATA1.CSV",
                   pesagem_da_balanca("01/13/2016", "07:20:00", "95.0"));
  const auto so_mes = ler_cartao(CardLocation{pasta.caminho(), "x"});
  ASSERT_TRUE(so_mes);
  // Index 1 because slot 1 now holds a single weighing; this is the date from slot 2.
  EXPECT_EQ(texto_da_data_hora(so_mes->measurements[1].measuredAt), "2016-03-04T08:00:00");
  EXPECT_TRUE(so_mes->checks.empty());
}

TEST(LerCartao, ArquivoGrandeDemaisERecusado) {
  teste::PastaTemporaria pasta;
  escrever_arquivo(pasta.caminho() / "DATA1.CSV", "DT,01/01/2024\n");
  const fs::path grande = pasta.caminho() / "DATA2.CSV";
  { std::ofstream(grande) << "x"; }
  // One byte over the limit is the smallest size that must be refused.
  fs::resize_file(grande, kMaiorArquivoDoCartao + 1);  // sparse: costs no disk
  const auto r = ler_cartao(CardLocation{pasta.caminho(), "x"});
  // The small file in slot 1 does not save the reading: an oversized file gives an error for the
  // whole card instead of a partial result.
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "o arquivo " + grande.string() + " tem mais de 64 MiB e não parece ser da balança");
}

TEST(LerCartao, SemArquivosLegiveisListasVazias) {
  teste::PastaTemporaria pasta;
  // A folder with a slot file's name must be passed over, not reported as an unreadable file.
  fs::create_directories(pasta.caminho() / "DATA1.CSV");
  // A pipe would block the reading for good: only regular files are read.
  ASSERT_EQ(::mkfifo((pasta.caminho() / "DATA2.CSV").c_str(), 0600), 0);
  // An empty file is a regular one and is read, but yields neither weighings nor errors.
  escrever_arquivo(pasta.caminho() / "DATA3.CSV", "");
  const auto r = ler_cartao(CardLocation{pasta.caminho(), "x"});
  ASSERT_TRUE(r);
  // A card with nothing to read is a success, and its lists are written as empty arrays, not left
  // out.
  EXPECT_EQ(escrever_compacto(*para_json(*r)),
            "{\"location\":{\"dataDir\":\"" + pasta.caminho().string() +
                "\",\"label\":\"x\"},\"measurements\":[],\"errors\":[],\"checks\":[]}");
}

}  // namespace
}  // namespace quorlane
