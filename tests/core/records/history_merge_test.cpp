/*
 * Checks how one patient history is merged into another and how search hits are built.
 * merge_histories changes its first argument and consumes the second: records match by id, plans
 * by day, and single values are filled in only where the target has none. The target wins on
 * conflict, except that differing notes and plans are joined so no text is lost. The last test
 * covers push_search_hit, which copies a record's identity into each hit.
 */
#include "core/records/history_merge.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

// Both helpers dereference unchecked and need valid literals.
DataHora em(const char* texto) { return *ler_data_hora(texto); }
Dia dia(const char* texto) { return *ler_dia(texto); }

// Leaves kind at its default, bioimpedance, which the first test relies on when it checks that the
// source's kind did not pass.
Record reg(const char* id, const char* quando, std::optional<std::string> nota = {},
           std::vector<Metric> metricas = {}) {
  Record r;
  r.id = id;
  r.measuredAt = em(quando);
  r.note = std::move(nota);
  r.metrics = std::move(metricas);
  return r;
}

TEST(JuntarHistoricos, RegistrosPorIdentificador) {
  struct Caso {
    const char* nome;
    std::optional<std::string> alvo;
    std::optional<std::string> fonte;
    std::optional<std::string> esperado;
  };
  // Notes are compared without their outer spaces but stored as they are: equal ones keep the
  // target's text, differing ones are joined by a line break with their spaces intact.
  const Caso casos[] = {
      {"iguais a menos de espaços", "Jejum ok", "  Jejum ok \n", "Jejum ok"},
      {"diferentes", " refazer ", "conferir", " refazer \nconferir"},
      {"só a fonte tem", std::nullopt, "da fonte", "da fonte"},
      {"só o alvo tem", "do alvo", std::nullopt, "do alvo"},
      {"nenhuma", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : casos) {
    History alvo, fonte;
    alvo.records = {reg("x", "2025-03-01T10:00:00", c.alvo, {Metric{"peso", "Peso", 70, "kg"}})};
    fonte.records = {reg("x", "2025-04-01T10:00:00", c.fonte, {Metric{"imc", "IMC", 25, ""}})};
    // The source record differs in kind, time and metrics as well, so anything copied besides the
    // note would show below.
    fonte.records[0].kind = RecordKind::blood;
    merge_histories(alvo, std::move(fonte));
    ASSERT_EQ(alvo.records.size(), 1u) << c.nome;
    EXPECT_EQ(alvo.records[0].note, c.esperado) << c.nome;
    // Nothing but the note passes.
    EXPECT_EQ(alvo.records[0].kind, RecordKind::bioimpedance) << c.nome;
    EXPECT_EQ(alvo.records[0].measuredAt, em("2025-03-01T10:00:00")) << c.nome;
    ASSERT_EQ(alvo.records[0].metrics.size(), 1u) << c.nome;
    EXPECT_EQ(alvo.records[0].metrics[0].key, "peso") << c.nome;
  }
}

TEST(JuntarHistoricos, RegistrosNovosEOrdem) {
  History alvo, fonte;
  alvo.records = {reg("b", "2025-02-01T10:00:00")};
  // The id "n" occurs twice within the source itself. The first is added as new; the second then
  // finds it in the target and is merged like any other match.
  fonte.records = {reg("a", "2025-01-01T10:00:00"), reg("n", "2025-03-01T10:00:00", "primeira"),
                   reg("n", "2025-05-01T10:00:00", "segunda")};
  merge_histories(alvo, std::move(fonte));
  ASSERT_EQ(alvo.records.size(), 3u);
  // Records end up newest first by measuredAt: March, February, January.
  EXPECT_EQ(alvo.records[0].id, "n");
  EXPECT_EQ(alvo.records[0].measuredAt, em("2025-03-01T10:00:00"));  // the first one came in
  EXPECT_EQ(alvo.records[0].note, "primeira\nsegunda");             // the second only passed its note
  EXPECT_EQ(alvo.records[1].id, "b");
  EXPECT_EQ(alvo.records[2].id, "a");
}

// The higher version of the target stays, and its missing reference and interval are taken from
// the source.
TEST(JuntarHistoricos, CondutasReferenciaRetorno) {
  History alvo, fonte;
  alvo.version = 3;
  alvo.plans[dia("2025-03-01")] = "meia 20 mmHg";
  alvo.plans[dia("2025-03-02")] = "caminhar";
  fonte.version = 1;
  fonte.plans[dia("2025-03-01")] = "drenagem ";
  fonte.plans[dia("2025-03-02")] = " caminhar ";
  fonte.plans[dia("2025-03-05")] = " nova ";
  fonte.reference = dia("2024-01-01");
  fonte.followUpMonths = 6;
  merge_histories(alvo, std::move(fonte));
  EXPECT_EQ(alvo.version, 3u);
  // Plans of the same day are joined by a space, not by the line break used for notes, and neither
  // text is trimmed.
  EXPECT_EQ(alvo.plans.at(dia("2025-03-01")), "meia 20 mmHg drenagem ");
  // Equal apart from outer spaces, so the target's plan stays as it was.
  EXPECT_EQ(alvo.plans.at(dia("2025-03-02")), "caminhar");
  EXPECT_EQ(alvo.plans.at(dia("2025-03-05")), " nova ");
  EXPECT_EQ(alvo.reference, dia("2024-01-01"));
  EXPECT_EQ(alvo.followUpMonths, 6u);

  History com_tudo, outra;
  com_tudo.reference = dia("2023-05-05");
  com_tudo.followUpMonths = 3;
  outra.reference = dia("2024-01-01");
  outra.followUpMonths = 6;
  // When both sides have a value, the target's stays even if the source's is more recent.
  merge_histories(com_tudo, std::move(outra));
  EXPECT_EQ(com_tudo.reference, dia("2023-05-05"));
  EXPECT_EQ(com_tudo.followUpMonths, 3u);
}

TEST(JuntarHistoricos, Contato) {
  const auto c = [](std::optional<std::string> phone, std::optional<std::string> note) {
    return std::optional<Contact>(Contact{std::move(phone), std::move(note)});
  };
  struct Caso {
    const char* nome;
    std::optional<Contact> alvo;
    std::optional<Contact> fonte;
    const char* esperado;
  };
  // A contact is taken whole, never field by field: the target's "1111" keeps the source's note
  // "manhã" out. One field with content is enough to keep the target's contact, blank phone
  // included. If both are blank, the result is no contact at all.
  const Caso casos[] = {
      {"alvo preenchido fica", c("1111", std::nullopt), c("2222", "manhã"),
       R"({"phone":"1111","note":null})"},
      {"só a observação do alvo", c("  ", " tarde "), c("2222", {}), R"({"phone":"  ","note":" tarde "})"},
      {"alvo em branco dá lugar à fonte", c("   ", std::nullopt), c("2222", std::nullopt),
       R"({"phone":"2222","note":null})"},
      {"alvo ausente", std::nullopt, c(std::nullopt, "noite"), R"({"phone":null,"note":"noite"})"},
      {"os dois em branco", c(" ", ""), c("\xC2\xA0", std::nullopt), "null"},
      {"nenhum", std::nullopt, std::nullopt, "null"},
  };
  for (const auto& k : casos) {
    History alvo, fonte;
    alvo.contact = k.alvo;
    fonte.contact = k.fonte;
    merge_histories(alvo, std::move(fonte));
    EXPECT_EQ(escrever_compacto(para_json(alvo.contact)), k.esperado) << k.nome;
  }
}

TEST(JuntarHistoricos, FonteVaziaSoReordenaEApagaContatoEmBranco) {
  History alvo;
  // Given oldest first, so the merge has to sort even when nothing comes in.
  alvo.records = {reg("a", "2025-01-01T10:00:00"), reg("b", "2025-02-01T10:00:00")};
  alvo.contact = Contact{" ", std::nullopt};
  merge_histories(alvo, History{});
  EXPECT_EQ(alvo.records[0].id, "b");
  EXPECT_FALSE(alvo.contact);
}

TEST(ResultadosDaBusca, CadaAcertoLevaORegistro) {
  // The hit's date is the day part of measuredAt, while the full time keeps its fraction.
  Record r = reg("sangue-20250301T080000", "2025-03-01T08:00:00.250");
  r.kind = RecordKind::blood;
  std::vector<SearchHit> hits;
  push_search_hit(hits, r, HitField::metric, "Ferritina", "80 ng/mL");
  // Here field says where the text was found, the record's kind, and is separate from the kind
  // member, which stays "blood" in both hits.
  push_search_hit(hits, r, HitField::kind, "Exame", "Exame de sangue");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(escrever_compacto(para_json(hits)),
            R"([{"recordId":"sangue-20250301T080000","date":"2025-03-01",)"
            R"("measuredAt":"2025-03-01T08:00:00.250","kind":"blood","field":"metric",)"
            R"("label":"Ferritina","text":"80 ng/mL"},)"
            R"({"recordId":"sangue-20250301T080000","date":"2025-03-01",)"
            R"("measuredAt":"2025-03-01T08:00:00.250","kind":"blood","field":"kind",)"
            R"("label":"Exame","text":"Exame de sangue"}])");
  // Pins the enumerator's number, so inserting or reordering values before it breaks this check;
  // the JSON uses the names instead.
  EXPECT_EQ(static_cast<int>(HitField::kind), 4);
  EXPECT_EQ(nome_do_campo(HitField::note), "note");
  EXPECT_EQ(nome_do_campo(HitField::detail), "detail");
  EXPECT_EQ(nome_do_campo(HitField::source), "source");
}

}  // namespace
}  // namespace quorlane
