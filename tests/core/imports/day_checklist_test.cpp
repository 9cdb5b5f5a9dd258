/*
 * Builds the checklist of one visit day from a History, a photo count and a number of months, and
 * compares its items, their details, the missing list and the started flag with fixed
 * expectations. Small helpers make dated records, the cases pass the same fixed day, and items are
 * then read by key, by position or as compact JSON. The plan shortener and the photo counter,
 * whose results the checklist shows or takes in, are also tested on their own.
 */
#include "core/imports/day_checklist.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quorlane {
namespace {

// The dates and texts expected below are worked out from this day. Moving it means recomputing
// them, above all the two blood draws that sit on either side of the six-month limit.
const Dia kHoje{2025, 3, 14};

DataHora em(Dia d, unsigned hora, unsigned minuto = 0) { return {d, hora, minuto, 0, 0}; }

Record registro(RecordKind tipo, DataHora quando) { return novo_registro("r", tipo, quando); }

// The clinical input is left empty on purpose: its presence is what makes the item done. A
// clinical record made by registro alone has none and counts as not filled in.
Record ficha(DataHora quando) {
  Record r = registro(RecordKind::clinical, quando);
  r.clinicalInput = ClinicalInput{};
  return r;
}

// Returns a reference into the checklist passed in, so that checklist must outlive its use.
// Callers that pass a temporary copy the item within the same expression. An absent key throws,
// which fails the test at once.
const ChecklistItem& item(const DayChecklist& c, std::string_view key) {
  for (const ChecklistItem& i : c.items)
    if (i.key == key) return i;
  throw std::runtime_error("item ausente");
}

TEST(ChecklistDoDia, EncurtaAConduta) {
  const struct {
    const char* plano;
    const char* detalhe;
  } casos[] = {
      // 41 characters (43 bytes), the last blank among the first 40 is the 36th.
      {"Drenagem linfática e meia elástica, todos", "Drenagem linfática e meia elástica,…"},
      // One word of 50 letters: cut at 40 characters, no blank to go back to.
      {"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghij", "abcdefghijabcdefghijabcdefghijabcdefghij…"},
      // Exactly 40 characters stays whole.
      {"ção ção ção ção ção ção ção ção ção ção", "ção ção ção ção ção ção ção ção ção ção"},
      // Whitespace runs (line breaks, NBSP) become one blank before counting.
      {"  Meia\n\nelástica\u00a0 diária  ", "Meia elástica diária"},
  };
  // The limit counts characters, not bytes, and the ellipsis comes on top of it. In the first row
  // the cut goes back to the blank at 36, leaving 35 characters and the ellipsis; the unbroken
  // word keeps all 40 and ends up with 41.
  for (const auto& c : casos) EXPECT_EQ(encurtar_conduta(c.plano), c.detalhe) << c.plano;
}

TEST(ChecklistDoDia, DiaDaFoto) {
  const struct {
    const char* nome;
    std::optional<Dia> modificada;
    bool de_hoje;
  } casos[] = {
      {"2025-03-14 frente.jpg", Dia{2020, 1, 1}, true},    // the name's date wins over an old write
      {"13.03.2025 costas.jpg", kHoje, false},             // another date in the name, written today
      {"IMG_0001.jpg", kHoje, true},                       // no date in the name: the write day
      {"IMG_20250314.jpg", Dia{2025, 3, 13}, false},       // eight digits are no date
      {"sem data.png", std::nullopt, false},               // neither
  };
  // Each row is a list of one photo, so the count can only be 1 or 0.
  for (const auto& c : casos)
    EXPECT_EQ(contar_fotos_do_dia({{c.nome, c.modificada}}, kHoje), c.de_hoje ? 1u : 0u) << c.nome;
  EXPECT_EQ(contar_fotos_do_dia({{"a.jpg", kHoje}, {"b.jpg", kHoje}, {"c.jpg", Dia{2025, 3, 13}}}, kHoje), 2u);
}

TEST(ChecklistDoDia, PacienteNovo) {
  const DayChecklist c = montar_checklist_do_dia(History{}, 0, 6, kHoje);
  // The whole text is pinned, so the order of items and fields matters too. The missing list takes
  // only undone routine items: the clinical form and the blood test are undone here as well, yet
  // stay out of it.
  EXPECT_EQ(escrever_compacto(para_json(c)),
            R"({"items":[)"
            R"({"key":"pesagem","label":"Pesagem na balança","done":false,"detail":null,"routine":true},)"
            R"({"key":"fita","label":"Fita métrica","done":false,"detail":null,"routine":true},)"
            R"({"key":"sintomas","label":"Sintomas de 0 a 10","done":false,"detail":null,"routine":true},)"
            R"({"key":"fotos","label":"Fotos","done":false,"detail":null,"routine":true},)"
            R"({"key":"conduta","label":"Conduta escrita","done":false,"detail":null,"routine":true},)"
            R"({"key":"ficha","label":"Ficha clínica","done":false,"detail":"nunca preenchida","routine":false},)"
            R"({"key":"sangue","label":"Exame de sangue","done":false,"detail":"nenhum guardado no app","routine":false}],)"
            R"("missing":["Pesagem na balança","Fita métrica","Sintomas de 0 a 10","Fotos","Conduta escrita"],)"
            R"("started":false})");
}

TEST(ChecklistDoDia, RotinaDeHoje) {
  History h;
  // Stored newest first; the later weighing of today gives the time.
  h.records = {registro(RecordKind::bioimpedance, em(kHoje, 10, 40)),
               registro(RecordKind::bioimpedance, em(kHoje, 9, 5)),
               registro(RecordKind::tape, em({2025, 3, 13}, 16)),
               registro(RecordKind::symptoms, em(kHoje, 8, 30))};
  // The 1 is the number of photos of today. It is passed in because the History holds none, and it
  // alone decides the photo item.
  const DayChecklist c = montar_checklist_do_dia(h, 1, 6, kHoje);
  EXPECT_EQ(item(c, "pesagem").detail, "hoje às 10:40");
  EXPECT_FALSE(item(c, "fita").done);  // yesterday's tape is no tape of today
  EXPECT_EQ(item(c, "sintomas").detail, "hoje às 08:30");
  EXPECT_EQ(item(c, "fotos").detail, "1 foto hoje");
  // Position 3 is the photo item, the fourth in the order pinned by PacienteNovo. Inserting an
  // item before it would break this line.
  EXPECT_EQ(montar_checklist_do_dia(h, 3, 6, kHoje).items[3].detail, "3 fotos hoje");
  EXPECT_EQ(c.missing, (std::vector<std::string>{"Fita métrica", "Conduta escrita"}));
}

TEST(ChecklistDoDia, ComecoDaConsulta) {
  History so_ontem;
  so_ontem.records = {registro(RecordKind::bioimpedance, em({2025, 3, 13}, 9))};
  // A weighing from yesterday does not start today's visit.
  EXPECT_FALSE(montar_checklist_do_dia(so_ontem, 0, 6, kHoje).started);
  EXPECT_TRUE(montar_checklist_do_dia(so_ontem, 1, 6, kHoje).started);  // a photo of today

  History outro_tipo = so_ontem;  // any kind of record counts, not only the routine ones
  outro_tipo.records.push_back(registro(RecordKind::dexa, em(kHoje, 7)));
  EXPECT_TRUE(montar_checklist_do_dia(outro_tipo, 0, 6, kHoje).started);

  History so_conduta;
  so_conduta.plans[kHoje] = "Retorno em 3 meses";
  // Plans are kept by day, so yesterday's text must not show up as today's detail.
  so_conduta.plans[{2025, 3, 13}] = "de ontem";
  const DayChecklist c = montar_checklist_do_dia(so_conduta, 0, 6, kHoje);
  EXPECT_TRUE(c.started);
  EXPECT_EQ(item(c, "conduta").detail, "Retorno em 3 meses");
  EXPECT_EQ(c.missing, (std::vector<std::string>{"Pesagem na balança", "Fita métrica", "Sintomas de 0 a 10", "Fotos"}));

  History em_branco;
  // A plan of blanks only, here with a line break and an ideographic space, counts as no plan: it
  // neither starts the visit nor gives a detail.
  em_branco.plans[kHoje] = " \n\u3000";
  const DayChecklist b = montar_checklist_do_dia(em_branco, 0, 6, kHoje);
  EXPECT_FALSE(b.started);
  EXPECT_FALSE(item(b, "conduta").done);
  EXPECT_EQ(item(b, "conduta").detail, std::nullopt);
}

TEST(ChecklistDoDia, FichaClinica) {
  // The latest clinical record decides alone, with no fallback to an older one that has the form.
  // A form from February still counts as done, since this item has no expiry.
  const struct {
    const char* caso;
    std::vector<Record> registros;
    bool feita;
    const char* detalhe;
  } casos[] = {
      {"de hoje", {ficha(em(kHoje, 9))}, true, "preenchida hoje"},
      {"antiga", {ficha(em({2025, 2, 3}, 9))}, true, "última em 03/02/2025"},
      {"a mais recente não traz a ficha",
       {registro(RecordKind::clinical, em(kHoje, 9)), ficha(em({2025, 2, 3}, 9))}, false, "nunca preenchida"},
      // Equal times: the later one in stored order decides.
      {"empate, a guardada depois traz a ficha",
       {registro(RecordKind::clinical, em({2025, 2, 3}, 9)), ficha(em({2025, 2, 3}, 9))}, true,
       "última em 03/02/2025"},
      {"empate, a guardada depois não traz",
       {ficha(em({2025, 2, 3}, 9)), registro(RecordKind::clinical, em({2025, 2, 3}, 9))}, false,
       "nunca preenchida"},
  };
  for (const auto& c : casos) {
    History h;
    for (const Record& r : c.registros) h.records.push_back(r);
    // Copied rather than bound by reference, because the checklist is a temporary that is gone
    // after this statement.
    const ChecklistItem i = item(montar_checklist_do_dia(h, 0, 6, kHoje), "ficha");
    EXPECT_EQ(i.done, c.feita) << c.caso;
    EXPECT_EQ(i.detail, c.detalhe) << c.caso;
    EXPECT_FALSE(i.routine);
  }
}

TEST(ChecklistDoDia, ExameDeSangue) {
  const struct {
    const char* caso;
    std::vector<Dia> coletas;
    // Six months back from 14/03/2025 is 14/09/2024: a draw on that very day still holds, one from
    // the day before has expired. Zero switches the expiry off.
    std::uint32_t meses;
    bool feito;
    const char* detalhe;
  } casos[] = {
      // The one dated tomorrow is ignored: the one before decides.
      {"amanhã ignorado", {{2025, 3, 15}, {2025, 1, 10}}, 6, true, "última coleta em 10/01/2025"},
      {"só amanhã", {{2025, 3, 15}}, 6, false, "nenhum guardado no app"},
      {"vencido", {{2024, 9, 13}}, 6, false, "vencido: última coleta em 13/09/2024"},
      {"vence hoje", {{2024, 9, 14}}, 6, true, "última coleta em 14/09/2024"},
      {"intervalo 0 nunca vence", {{2010, 1, 1}}, 0, true, "última coleta em 01/01/2010"},
      {"coleta de hoje", {kHoje}, 6, true, "última coleta em 14/03/2025"},
  };
  for (const auto& c : casos) {
    History h;
    for (Dia d : c.coletas) h.records.push_back(registro(RecordKind::blood, em(d, 8)));
    const ChecklistItem i = item(montar_checklist_do_dia(h, 0, c.meses, kHoje), "sangue");
    EXPECT_EQ(i.done, c.feito) << c.caso;
    EXPECT_EQ(i.detail, c.detalhe) << c.caso;
  }
}

}  // namespace
}  // namespace quorlane
