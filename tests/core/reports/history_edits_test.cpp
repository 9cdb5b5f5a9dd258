/*
 * Exercises the edits made to a History held in memory, together with two read-only helpers: the
 * lookup of the latest clinical form and the built-in plan templates. Each test fills a History by
 * hand through registro and em, applies an edit and reads the fields back. A refused edit must
 * report its reason and leave the history as it was.
 */
#include "core/reports/history_edits.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

Record registro(std::string id, DataHora quando, RecordKind kind = RecordKind::tape) {
  Record r;
  r.id = std::move(id);
  r.kind = kind;
  r.measuredAt = quando;
  return r;
}

// The month is fixed at March 2025, so em(10, 9) is 09:00 on the 10th and tests differ only in day
// and time.
DataHora em(unsigned dia, unsigned hora, unsigned minuto = 0) {
  return {{2025, 3, dia}, hora, minuto, 0, 0};
}

std::vector<std::string> ids(const History& h) {
  std::vector<std::string> v;
  for (const auto& r : h.records) v.push_back(r.id);
  return v;
}

TEST(EdicoesDoHistorico, Nota) {
  History h;
  h.records = {registro("fita-1", em(10, 9)), registro("fita-2", em(9, 9))};
  h.records[1].note = "antiga";
  ASSERT_TRUE(anotar_no_registro(h, "fita-1", std::string("  com espaços  ")));
  EXPECT_EQ(h.records[0].note, "  com espaços  ");  // kept as sent
  // Both an absent note and one made only of white space, no-break space included, clear the
  // field. The old note is put back on each pass, so the second form has to clear it by itself.
  for (const std::optional<std::string>& vazia :
       {std::optional<std::string>(), std::optional<std::string>(" \n\u00a0")}) {
    h.records[1].note = "antiga";
    ASSERT_TRUE(anotar_no_registro(h, "fita-2", vazia));
    EXPECT_FALSE(h.records[1].note);
  }
  // Ids match by exact case, so this finds no record and the note of "fita-1" must survive.
  const auto r = anotar_no_registro(h, "FITA-1", std::string("x"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "registro não encontrado");
  EXPECT_EQ(h.records[0].note, "  com espaços  ");
}

TEST(EdicoesDoHistorico, Referencia) {
  History h;
  // One minute before midnight still counts for the 10th and not for the 11th: a day can be the
  // reference only if a record was measured on it.
  h.records = {registro("fita-1", em(10, 23, 59))};
  ASSERT_TRUE(marcar_dia_de_referencia(h, Dia{2025, 3, 10}));
  EXPECT_EQ(h.reference, (Dia{2025, 3, 10}));
  const auto r = marcar_dia_de_referencia(h, Dia{2025, 3, 11});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "não há consulta guardada nesse dia");
  EXPECT_EQ(h.reference, (Dia{2025, 3, 10}));
  ASSERT_TRUE(marcar_dia_de_referencia(h, std::nullopt));
  EXPECT_FALSE(h.reference);
  // Clearing a reference that is already clear succeeds too.
  ASSERT_TRUE(marcar_dia_de_referencia(h, std::nullopt));
}

TEST(EdicoesDoHistorico, RemocaoSemReordenar) {
  History h;
  // Deliberately out of time order: an edit never sorts.
  h.records = {registro("a", em(1, 9)), registro("b", em(5, 9)), registro("a", em(3, 9)),
               registro("c", em(2, 9))};
  EXPECT_FALSE(remover_registros(h, "A"));
  EXPECT_EQ(ids(h), (std::vector<std::string>{"a", "b", "a", "c"}));
  // Both records with the repeated id go in one call, and the others keep their order.
  EXPECT_TRUE(remover_registros(h, "a"));
  EXPECT_EQ(ids(h), (std::vector<std::string>{"b", "c"}));
}

TEST(EdicoesDoHistorico, Conduta) {
  History h;
  const Dia dia{2025, 3, 10};
  // The ends are trimmed, no-break space included, while inner spaces stay. A second text for the
  // same day replaces the first, and a blank one erases that day's entry only.
  set_plan(h, dia, "\u00a0 meia 20-30 mmHg \n");
  EXPECT_EQ(h.plans.at(dia), "meia 20-30 mmHg");
  set_plan(h, dia, "drenagem");
  EXPECT_EQ(h.plans.at(dia), "drenagem");
  set_plan(h, Dia{2025, 3, 1}, "outra");
  set_plan(h, dia, "  \t");
  EXPECT_EQ(h.plans.size(), 1u);
  EXPECT_FALSE(h.plans.contains(dia));
  set_plan(h, dia, "");  // nothing to remove
  EXPECT_EQ(h.plans.size(), 1u);
}

TEST(EdicoesDoHistorico, UltimaFicha) {
  History h;
  EXPECT_FALSE(ultima_ficha_clinica(h));
  ClinicalInput a, b;
  a.stage = Stage::one;
  b.stage = Stage::three;
  // The tape of the 12th is the newest record but is passed over for its kind.
  h.records = {registro("ficha-1", em(10, 9), RecordKind::clinical), registro("fita", em(12, 9)),
               registro("ficha-2", em(10, 9), RecordKind::clinical),
               registro("ficha-0", em(1, 9), RecordKind::clinical)};
  h.records[0].clinicalInput = a;
  h.records[2].clinicalInput = b;
  h.records[3].clinicalInput = a;
  // Same time: the later in stored order.
  auto f = ultima_ficha_clinica(h);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->first, (Dia{2025, 3, 10}));
  EXPECT_EQ(f->second.stage, Stage::three);
  // The latest without its form: none, though older ones have one.
  h.records[2].clinicalInput.reset();
  EXPECT_FALSE(ultima_ficha_clinica(h));
}

TEST(EdicoesDoHistorico, ModelosDeFabrica) {
  const auto m = modelos_de_conduta_de_fabrica();
  // Must stop the test on a wrong size, since the loop below indexes six entries.
  ASSERT_EQ(m.size(), 6u);
  const char* nomes[] = {"Compressão",         "Compressão + drenagem", "Atividade física",
                         "Peso e alimentação", "Apoio e autocuidado",   "Avaliação cirúrgica"};
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(m[k].name, nomes[k]);
    EXPECT_FALSE(m[k].text.empty());
  }
  EXPECT_EQ(
      m[0].text,
      "Meia de compressão médica de uso diário, 20-30 mmHg, retirada para dormir. Revisar ajuste e "
      "tolerância na próxima consulta (diretriz S2K 2024: compressão para alívio da dor, "
      "recomendação "
      "forte).");
}

}  // namespace
}  // namespace quorlane
