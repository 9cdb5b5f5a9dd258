/*
 * Checks how a list of blood results becomes a record and what happens to that record afterwards.
 * Results built by hand are turned into a record, which is then stored in a history, where names
 * are aligned with earlier records and a second report of one collection is merged, or joined with
 * the other collections of its day. A result's key, label and reference must stay in step through
 * these changes, so small helpers flatten a record to lines of text that are compared whole.
 * Separate tables cover shared labels, results in text, the overdue notice and iron stores.
 */
#include "core/imports/blood_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/json.hpp"

namespace quorlane {
namespace {

// Eight o'clock is the default, so reports built for one day without an hour count as the same
// collection and their ids end in T080000. Tests that need two collections on a day must pass
// different hours or change the time afterwards.
DataHora coleta(int ano, unsigned mes, unsigned dia, unsigned hora = 8) {
  return {{ano, mes, dia}, hora, 0, 0, 0};
}

// Leaving out referencia gives no reference at all, while "" gives one that is present but empty.
// The tests rely on that difference.
BloodResult resultado(std::string key, std::string label, double value, std::string unit,
                      std::optional<std::string> referencia = std::nullopt) {
  return {std::move(key), std::move(label), value, std::move(unit), std::move(referencia)};
}

// One line per metric, in order, so a comparison also catches a changed order or a lost duplicate.
// std::to_string writes six decimals, hence 30 reads as 30.000000. The unit is not part of the
// line and has to be checked apart.
std::vector<std::string> chaves(const Record& r) {
  std::vector<std::string> v;
  for (const auto& m : r.metrics) v.push_back(m.key + "|" + m.label + "|" + std::to_string(m.value));
  return v;
}

// An empty reference shows as a line ending in "=", and a missing one as no line at all.
std::vector<std::string> detalhes(const Record& r) {
  std::vector<std::string> v;
  for (const auto& d : r.details) v.push_back(d.label + "=" + d.value);
  return v;
}

// A metric key is "sangue_" plus the given key or, when that is empty, a form of the label: lower
// case, accents dropped, outer blanks trimmed, runs of blanks and the slash turned into one
// underscore, parentheses kept. Thus "  Ácido  fólico/sérico " gives acido_folico_serico, while
// the label itself keeps its blanks.
TEST(RegistroDeSangue, MetricasEDetalhes) {
  const Record r = blood_metrics(
      {resultado("ferritina", "Ferritina", 30, "µg/L", "15 a 150"),
       resultado("", "Vitamina B6 (piridoxina)", 12, "µg/L"),
       resultado("", "  Ácido  fólico/sérico ", 7, "ng/mL", ""),
       resultado("ferritina", "Ferritina", 31, "ng/mL"),
       resultado("inventado", "Inventado", 1, "")},
      coleta(2025, 3, 14));
  // The id is made from the collection time alone, which is how a second report of the same
  // collection can find the first.
  EXPECT_EQ(r.id, "sangue-20250314T080000");
  EXPECT_EQ(r.kind, RecordKind::blood);
  EXPECT_EQ(r.measuredAt, coleta(2025, 3, 14));
  EXPECT_FALSE(r.note);
  EXPECT_FALSE(r.source);
  // A catalogue key keeps its key whatever the unit; a repeated key stays twice.
  EXPECT_EQ(chaves(r), (std::vector<std::string>{
                           "sangue_ferritina|Ferritina|30.000000",
                           "sangue_vitamina_b6_(piridoxina)|Vitamina B6 (piridoxina)|12.000000",
                           "sangue_acido_folico_serico|  Ácido  fólico/sérico |7.000000",
                           "sangue_ferritina|Ferritina|31.000000",
                           "sangue_inventado|Inventado|1.000000",
                       }));
  // The unit stays as written and the value is not converted to the unit of the other ferritin.
  EXPECT_EQ(r.metrics[0].unit, "µg/L");
  // An empty reference counts; an absent one does not, but for a result
  // whose label another result shares: each of them keeps a place, so the
  // second ferritin's (empty) reference is its own, not the first one's.
  EXPECT_EQ(detalhes(r), (std::vector<std::string>{"Ferritina (referência)=15 a 150",
                                                   "  Ácido  fólico/sérico  (referência)=",
                                                   "Ferritina (referência)="}));
  // One entry per metric, holding the index of its reference in r.details. Here the first ferritin
  // has detail 0, B6 has none, folic acid has 1, the second ferritin 2 and the last result none.
  // Matching by label alone would give both ferritins detail 0.
  const auto referencias = referencias_dos_resultados(r);
  EXPECT_EQ(referencias, (std::vector<std::optional<std::size_t>>{0, std::nullopt, 1, 2, std::nullopt}));
  // An empty list still gives a record, only without metrics.
  EXPECT_TRUE(blood_metrics({}, coleta(2025, 1, 2)).metrics.empty());
}

// A result can be read from an object or from an array. ler_json is dereferenced without a check,
// so each text in this test has to be valid JSON; only its shape may be wrong.
TEST(RegistroDeSangue, LeituraDoResultado) {
  // Three ways to say "no reference": the key left out, a null under the key, and a null in fifth
  // place of the array. An unknown key such as "extra" is skipped.
  for (const char* texto : {R"({"key":"tsh","label":"TSH","value":2,"unit":"µUI/mL","extra":1})",
                            R"({"key":"tsh","label":"TSH","value":2,"unit":"µUI/mL","reference":null})",
                            R"(["tsh","TSH",2,"µUI/mL",null])"}) {
    const auto r = ler_blood_result(*ler_json(texto));
    ASSERT_TRUE(r) << texto << ": " << r.error();
    EXPECT_EQ(r->key, "tsh");
    EXPECT_EQ(r->value, 2.0);
    EXPECT_FALSE(r->reference);
  }
  // The array order is key, label, value, unit, reference. An empty key is accepted, because
  // blood_metrics then derives one from the label.
  const auto com = ler_blood_result(*ler_json(R"(["","Zinco",80.5,"µg/dL","70 a 120"])"));
  ASSERT_TRUE(com);
  EXPECT_EQ(com->reference, "70 a 120");
  // The array needs exactly five elements: even an absent reference must be written as null,
  // although the object form may leave it out. A value given as text is refused and not converted,
  // and the unit is required in the object too.
  for (const char* texto : {R"(["tsh","TSH",2,"µUI/mL"])",            // four elements
                            R"(["tsh","TSH",2,"µUI/mL",null,1])",     // six
                            R"({"key":"tsh","label":"TSH","value":2})",  // no unit
                            R"({"key":"tsh","label":"TSH","value":"2","unit":""})",
                            R"("tsh")"})
    EXPECT_FALSE(ler_blood_result(*ler_json(texto))) << texto;
}

// Takes the date first, so that a list of collections reads like a timeline.
Record exame(DataHora quando, std::vector<BloodResult> rs) {
  return blood_metrics(rs, quando);
}

// Names are compared after cleaning, which drops case, accents and filler words such as "sérico"
// and "soro", so "Zinco (soro)" and "Zinco sérico" both become "zinco". A match takes over the
// earlier key and label but keeps its own value.
TEST(RegistroDeSangue, AlinhamentoDeAnalitosForaDoCatalogo) {
  // The order matters, since the first match wins. Both records hold a zinc, and the March one
  // comes first, so a new "Zinco (soro)" becomes "Zinco sérico" and not "Zinco".
  const std::vector<Record> anteriores = {
      exame(coleta(2025, 3, 10), {resultado("", "Zinco sérico", 90, "µg/dL", "70 a 120"),
                                  resultado("ferritina", "Ferritina", 40, "ng/mL"),
                                  resultado("glicose", "Glicose", 90, "mg/dL")}),
      exame(coleta(2025, 2, 10), {resultado("", "Zinco", 85, "µg/dL")}),  // later in the list
  };

  // novo is the single result of a new record, and esperado is its line from chaves after
  // alignment. If cleaning leaves nothing of a name, as with "Sérico (soro)", it must not match;
  // otherwise unrelated results made of filler words would fall into one series.
  struct Caso {
    const char* porque;
    BloodResult novo;
    const char* esperado;
  } casos[] = {
      {"o primeiro par de mesmo nome limpo dá chave e rótulo", resultado("", "Zinco (soro)", 95, "µg/dL", "70-120"),
       "sangue_zinco_serico|Zinco sérico|95.000000"},
      {"um item do catálogo fica como está", resultado("ferritina", "Ferritina sérica", 50, "ng/mL"),
       "sangue_ferritina|Ferritina sérica|50.000000"},
      {"nome só de palavras de enchimento nunca se alinha", resultado("", "Sérico (soro)", 1, ""),
       "sangue_serico_(soro)|Sérico (soro)|1.000000"},
      {"a mesma chave fica", resultado("", "Zinco sérico", 96, "µg/dL"),
       "sangue_zinco_serico|Zinco sérico|96.000000"},
      {"sem par igual fica", resultado("", "Cobre", 100, "µg/dL"), "sangue_cobre|Cobre|100.000000"},
      {"uma chave fora do catálogo também se alinha", resultado("zinco", "Zinco", 97, "µg/dL"),
       "sangue_zinco_serico|Zinco sérico|97.000000"},
      // Cleaned, "Glicose (urina)" is "glicose": still no blood glucose.
      {"um nome que o catálogo não conhece fica fora da série do catálogo",
       resultado("", "Glicose (urina)", 100, "mg/dL"),
       "sangue_glicose_(urina)|Glicose (urina)|100.000000"},
      {"um nome que o catálogo conhece entra na série do catálogo",
       resultado("", "Glicose sérica", 92, "mg/dL"), "sangue_glicose|Glicose|92.000000"},
  };
  for (const auto& c : casos) {
    // A new record for each case, because align_custom_analytes changes its second argument in
    // place.
    Record novo = exame(coleta(2025, 5, 2), {c.novo});
    align_custom_analytes(anteriores, novo);
    EXPECT_EQ(chaves(novo), std::vector<std::string>{c.esperado}) << c.porque;
  }

  // The reference follows the new label.
  Record novo = exame(coleta(2025, 5, 2), {resultado("", "Zinco (soro)", 95, "µg/dL", "70-120")});
  // A detail is tied to its metric by the text "<label> (referência)". Renaming the metric without
  // renaming the detail would leave the reference without an owner.
  align_custom_analytes(anteriores, novo);
  EXPECT_EQ(detalhes(novo), std::vector<std::string>{"Zinco sérico (referência)=70-120"});

  // A value in another unit is another line of values: it keeps its own
  // key, label and reference.
  Record outra_unidade =
      exame(coleta(2025, 5, 2), {resultado("", "Zinco (soro)", 12.8, "µmol/L", "10,7 a 18,4")});
  // Cleaned, the name is again "zinco", so only the unit prevents the match. In one series, 12.8
  // µmol/L after 90 µg/dL would look like a steep fall.
  align_custom_analytes(anteriores, outra_unidade);
  EXPECT_EQ(chaves(outra_unidade),
            std::vector<std::string>{"sangue_zinco_(soro)|Zinco (soro)|12.800000"});
  EXPECT_EQ(detalhes(outra_unidade),
            std::vector<std::string>{"Zinco (soro) (referência)=10,7 a 18,4"});

  // Records of other kinds are no source.
  std::vector<Record> outros = anteriores;
  // Only the kind changes. Names and units would still match, so the kind alone must be what keeps
  // the new result's own key.
  for (auto& r : outros) r.kind = RecordKind::symptoms;
  Record sozinho = exame(coleta(2025, 5, 2), {resultado("", "Zinco (soro)", 95, "µg/dL")});
  align_custom_analytes(outros, sozinho);
  EXPECT_EQ(sozinho.metrics[0].key, "sangue_zinco_(soro)");
}

// Two results of one new report aligned to one earlier name: each keeps its
// own reference, and a result in another unit stays apart, so nothing is
// compared across units.
TEST(RegistroDeSangue, DoisResultadosAlinhadosAoMesmoNomeGuardamSuasReferencias) {
  // Storing does the alignment itself, so this test makes no call to align_custom_analytes.
  History h;
  guardar_exame_de_sangue(
      h, exame(coleta(2025, 2, 10), {resultado("", "Zinco", 85, "µg/dL", "70 a 120")}));
  // The first two clean to "zinco" in µg/dL and take the name stored in February. The third is in
  // µmol/L and keeps its own.
  Record novo =
      exame(coleta(2025, 5, 2), {resultado("", "Zinco sérico", 95, "µg/dL", "70 a 120"),
                                 resultado("", "Zinco (soro)", 90, "µg/dL"),
                                 resultado("", "Zinco no soro", 14.5, "µmol/L", "10,7 a 18,4")});
  guardar_exame_de_sangue(h, novo);
  ASSERT_EQ(h.records.size(), 2u);
  // The history keeps the newest record first, so the May record is at index 0.
  const Record& guardado = h.records[0];
  EXPECT_EQ(chaves(guardado), (std::vector<std::string>{
                                  "sangue_zinco|Zinco|95.000000", "sangue_zinco|Zinco|90.000000",
                                  "sangue_zinco_no_soro|Zinco no soro|14.500000"}));
  // The 90 came without a reference. Once it shares the label "Zinco" with the 95, it gets an
  // empty detail to hold its place; without that, the "70 a 120" could be taken for either of
  // them.
  EXPECT_EQ(detalhes(guardado),
            (std::vector<std::string>{"Zinco (referência)=70 a 120", "Zinco (referência)=",
                                      "Zinco no soro (referência)=10,7 a 18,4"}));
  // Three metrics and three details in step: the second points at the empty detail and not at the
  // first one's range.
  const auto referencias = referencias_dos_resultados(guardado);
  EXPECT_EQ(referencias, (std::vector<std::optional<std::size_t>>{0, 1, 2}));
  // The day's report lists each with its own reference.
  const auto dia = juntar_coletas_do_dia(h.records, {2025, 5, 2});
  ASSERT_TRUE(dia);
  // Both zincs come from one collection, so the time cannot tell them apart and they are numbered
  // instead. The third label is unique and stays as it is.
  EXPECT_EQ(detalhes(*dia), (std::vector<std::string>{"Zinco (1ª dosagem) (referência)=70 a 120",
                                                      "Zinco (2ª dosagem) (referência)=",
                                                      "Zinco no soro (referência)=10,7 a 18,4"}));
}

// A record with the same collection time is merged into the stored one, while another time adds a
// record. Within a merge, a new result replaces the stored one with the same key, and the rest
// stays.
TEST(RegistroDeSangue, DoisLaudosDoMesmoDiaSeJuntam) {
  History h;
  guardar_exame_de_sangue(h, exame(coleta(2025, 1, 9), {resultado("tsh", "TSH", 2, "µUI/mL")}));
  guardar_exame_de_sangue(h, exame(coleta(2025, 3, 14), {resultado("hemoglobina", "Hemoglobina", 12, "g/dL", "12 a 16"),
                                                         resultado("ferritina", "Ferritina", 20, "ng/mL", "15 a 150")}));
  // Set on the stored record only; the reports that follow carry no note, so this shows whether a
  // merge keeps it.
  h.records[0].note = "jejum";

  // A second report of the same collection: the first one's other results stay.
  guardar_exame_de_sangue(h, exame(coleta(2025, 3, 14), {resultado("ferritina", "Ferritina", 22, "ng/mL"),
                                                         resultado("", "Zinco", 90, "µg/dL", "70 a 120")}));
  // Still two records: the second report of 14 March went into the first and was not added beside
  // it.
  ASSERT_EQ(h.records.size(), 2u);
  const Record& junto = h.records[0];
  // Ferritin is now 22 instead of 20, zinc is added, and hemoglobin, which the second report does
  // not mention, is kept.
  EXPECT_EQ(chaves(junto), (std::vector<std::string>{"sangue_hemoglobina|Hemoglobina|12.000000",
                                                     "sangue_ferritina|Ferritina|22.000000",
                                                     "sangue_zinco|Zinco|90.000000"}));
  // The replaced ferritin's old reference goes with it.
  EXPECT_EQ(detalhes(junto), (std::vector<std::string>{"Hemoglobina (referência)=12 a 16",
                                                       "Zinco (referência)=70 a 120"}));
  // The new report's missing note must not wipe out what was noted earlier.
  EXPECT_EQ(junto.note, "jejum");

  // The same report again replaces itself: nothing doubles.
  const Record antes = h.records[0];
  // antes has to be a copy, because this call rewrites the stored record it is compared with.
  guardar_exame_de_sangue(h, exame(coleta(2025, 3, 14), {resultado("hemoglobina", "Hemoglobina", 12, "g/dL", "12 a 16"),
                                                         resultado("ferritina", "Ferritina", 22, "ng/mL"),
                                                         resultado("", "Zinco", 90, "µg/dL", "70 a 120")}));
  EXPECT_EQ(chaves(h.records[0]), chaves(antes));
  EXPECT_EQ(detalhes(h.records[0]), detalhes(antes));
  // The January record is untouched and still second, so merging does not disturb the order.
  EXPECT_EQ(h.records[1].id, "sangue-20250109T080000");
}

TEST(RegistroDeSangue, ColetasDoMesmoDiaNoLaudo) {
  // This list runs oldest first, unlike the history in the tests above, which keeps the newest
  // first.
  std::vector<Record> h = {
      exame(coleta(2025, 1, 9), {resultado("tsh", "TSH", 2, "µUI/mL", "0,4 a 4,0")}),
      // Fasting, then after a load, and a second laboratory the same day.
      exame(coleta(2025, 3, 14, 7), {resultado("glicose", "Glicose", 90, "mg/dL", "70 a 99"),
                                     resultado("ferritina", "Ferritina", 20, "ng/mL", "15 a 150")}),
      exame(coleta(2025, 3, 14, 9), {resultado("glicose", "Glicose", 140, "mg/dL", "até 140"),
                                     resultado("", "Zinco", 90, "µg/dL")}),
      exame(coleta(2025, 3, 20), {resultado("tsh", "TSH", 3, "µUI/mL")}),
  };
  // The source and the extra detail are put on the later collection of the 14th, to see what the
  // joined record takes over from it.
  h[2].source = "Laboratório B";
  h[2].details.push_back({"Jejum", "não"});
  // The day of the 14th: both collections, in time order, as the later one.
  const auto dia14 = juntar_coletas_do_dia(h, {2025, 3, 18});
  // The date asked for is the 18th, which has no collection. The search goes back to the last day
  // that has one, the 14th, and ignores the 20th because it lies after the date.
  ASSERT_TRUE(dia14);
  EXPECT_EQ(dia14->id, "sangue-20250314T090000");
  EXPECT_EQ(dia14->measuredAt, coleta(2025, 3, 14, 9));
  EXPECT_EQ(dia14->source, "Laboratório B");
  // Only glucose occurs in both collections, so only its labels get the time. The keys do not
  // change, and both glucoses still belong to the series sangue_glicose.
  EXPECT_EQ(chaves(*dia14), (std::vector<std::string>{"sangue_glicose|Glicose (07:00)|90.000000",
                                                      "sangue_ferritina|Ferritina|20.000000",
                                                      "sangue_glicose|Glicose (09:00)|140.000000",
                                                      "sangue_zinco|Zinco|90.000000"}));
  // Each result keeps its own reference under its new label.
  EXPECT_EQ(detalhes(*dia14), (std::vector<std::string>{"Glicose (07:00) (referência)=70 a 99",
                                                        "Ferritina (referência)=15 a 150",
                                                        "Glicose (09:00) (referência)=até 140",
                                                        "Jejum=não"}));
  // One collection on its day: that record as it is.
  const auto dia20 = juntar_coletas_do_dia(h, {2025, 3, 20});
  ASSERT_TRUE(dia20);
  // With a single collection there is nothing to tell apart, so the label gets no time.
  EXPECT_EQ(chaves(*dia20), (std::vector<std::string>{"sangue_tsh|TSH|3.000000"}));
  // The first collection is on 9 January, so nothing lies on or before the 8th and no record comes
  // back.
  EXPECT_FALSE(juntar_coletas_do_dia(h, {2025, 1, 8}));
}

// Results that share a label on one day are told apart by what differs.
TEST(RegistroDeSangue, ResultadosDoDiaDistintos) {
  // The id was fixed when the record was built at 07:00:00, so changing the time afterwards would
  // leave two records with one id. A new id is made from minute and second: 0 and 59 give
  // "sangue-059".
  const auto com_hora = [](Record r, unsigned minuto, unsigned segundo) {
    r.measuredAt.minuto = minuto;
    r.measuredAt.segundo = segundo;
    r.id = "sangue-" + std::to_string(minuto) + std::to_string(segundo);
    return r;
  };
  const auto glicose = [](double v, const char* referencia) {
    return resultado("glicose", "Glicose", v, "mg/dL", referencia);
  };
  // rotulos holds "label=reference" for each result, so one list checks the label, the reference
  // and their order.
  struct Caso {
    const char* porque;
    std::vector<Record> coletas;
    std::vector<std::string> rotulos;
  };
  // A label gets the least that tells it apart: hour and minute first, seconds if those are equal,
  // and the order within the collection if the whole time is the same. Both can be needed: with
  // two results at 07:00 and one at 09:00, the first two get time and number, the third only its
  // time.
  const Caso casos[] = {
      {"two collections in one minute: the seconds",
       {com_hora(exame(coleta(2025, 3, 14, 7), {glicose(92, "70 a 99")}), 0, 0),
        com_hora(exame(coleta(2025, 3, 14, 7), {glicose(150, "até 140")}), 0, 59)},
       {"Glicose (07:00:00)=70 a 99", "Glicose (07:00:59)=até 140"}},
      {"two minutes apart: the minutes",
       {com_hora(exame(coleta(2025, 3, 14, 7), {glicose(92, "70 a 99")}), 0, 0),
        com_hora(exame(coleta(2025, 3, 14, 7), {glicose(150, "até 140")}), 2, 0)},
       {"Glicose (07:00)=70 a 99", "Glicose (07:02)=até 140"}},
      {"one collection with both: their order",
       {exame(coleta(2025, 3, 14, 7), {glicose(92, "70 a 99"), glicose(150, "até 140")})},
       {"Glicose (1ª dosagem)=70 a 99", "Glicose (2ª dosagem)=até 140"}},
      {"both at once, with a third later",
       {exame(coleta(2025, 3, 14, 7), {glicose(92, "70 a 99"), glicose(150, "até 140")}),
        exame(coleta(2025, 3, 14, 9), {glicose(110, "até 140 (2 h)")})},
       {"Glicose (07:00, 1ª dosagem)=70 a 99", "Glicose (07:00, 2ª dosagem)=até 140",
        "Glicose (09:00)=até 140 (2 h)"}},
      {"a result without a reference keeps its place",
       {exame(coleta(2025, 3, 14, 7),
              {resultado("glicose", "Glicose", 92, "mg/dL"), glicose(150, "até 140")})},
       {"Glicose (1ª dosagem)=", "Glicose (2ª dosagem)=até 140"}},
  };
  for (const auto& c : casos) {
    // The function takes pointers, which here point into c.coletas and so stay valid for the whole
    // pass.
    std::vector<const Record*> coletas;
    for (const auto& r : c.coletas) coletas.push_back(&r);
    std::vector<std::string> rotulos;
    // "(nenhuma)" stands for an absent reference, so it cannot be confused with an empty one,
    // which leaves nothing after the "=".
    for (const auto& d : resultados_das_coletas(coletas))
      rotulos.push_back(d.metrica.label + "=" + d.referencia.value_or("(nenhuma)"));
    EXPECT_EQ(rotulos, c.rotulos) << c.porque;
  }

  // Stored before each result kept a place: two results of a label and one
  // reference of it. Whose it is cannot be told: neither takes it, and it
  // stays among the record's other details.
  Record antigo = exame(coleta(2025, 3, 14, 7), {glicose(92, "70 a 99")});
  // Added straight to metrics, past blood_metrics, which would have given each of the two results
  // its own reference detail.
  antigo.metrics.push_back(new_metric("sangue_glicose", "Glicose", 150, "mg/dL"));
  const std::vector<const Record*> so_ele{&antigo};
  for (const auto& d : resultados_das_coletas(so_ele)) EXPECT_FALSE(d.referencia) << d.metrica.label;
  const auto junto = juntar_coletas_do_dia({antigo}, {2025, 3, 14});
  ASSERT_TRUE(junto);
  // The detail keeps its plain label and is neither dropped nor given to one of the two results.
  EXPECT_EQ(detalhes(*junto), std::vector<std::string>{"Glicose (referência)=70 a 99"});
}

// A row of several results says what every one of them is.
TEST(RegistroDeSangue, RotuloQueDizOQueTodosSao) {
  // The shared words form the label. Words count, not letters: "Hb" and "Hemoglobina" share an H
  // but no word, so the first label is used whole. A dash left at the end is cut, and an empty
  // list gives an empty text.
  const struct {
    std::vector<std::string> rotulos;
    const char* comum;
  } casos[] = {
      {{"Glicose jejum", "Glicose"}, "Glicose"},
      {{"Glicose", "Glicose jejum", "Glicose basal"}, "Glicose"},
      {{"Glicose jejum", "Glicose jejum"}, "Glicose jejum"},
      {{"Glicose jejum"}, "Glicose jejum"},
      {{"TGO (AST)", "TGO (AST)"}, "TGO (AST)"},
      {{"Glicose - jejum", "Glicose - pós"}, "Glicose"},  // the dash alone says nothing
      {{"Hb", "Hemoglobina"}, "Hb"},                      // no word shared: two names of one analyte
      {{}, ""},
  };
  for (const auto& c : casos) EXPECT_EQ(rotulo_comum(c.rotulos), c.comum) << ::testing::PrintToString(c.rotulos);
}

// A result in text is outside a negative reference only where the
// reference plainly is one and the result plainly is not.
TEST(RegistroDeSangue, TextoForaDaReferenciaNegativa) {
  // fora is true only if two things hold: the reference is one plain negative word or phrase, and
  // the text is neither negative nor normal. Case, gender, number and a final full stop make no
  // difference. "Negativo ou traços" is no plain negative, so "++" is not rated against it, while
  // "Não reagente (índice 0,12)" still counts as negative despite its number.
  const struct {
    const char* texto;
    const char* referencia;
    bool fora;
  } casos[] = {
      {"++", "Negativo", true},
      {"+/4+", "Negativo", true},
      {"Positivo", "Negativa", true},
      {"Reagente", "Não reagente", true},
      {"REAGENTE", "não reativo", true},
      {"Presentes", "Ausentes", true},
      {"Traços", "Negativo.", true},
      {"Detectado", "Não detectado", true},
      {"Indeterminado", "Não reagente", true},
      // The same, however written.
      {"Negativo", "Negativo", false},
      {"negativa", "Negativo", false},
      {"NEGATIVO", "Negativa", false},
      {"Não reativo", "Não reagente", false},
      {"Não reagente (índice 0,12)", "Não reagente", false},
      {"Ausente", "Ausentes", false},
      {"Ausência", "Ausente", false},
      {"Indetectável", "Não detectado", false},
      {"Normal", "Negativo", false},
      {"-", "Negativo", false},  // a dipstick's minus
      {"", "Negativo", false},
      // A reference that is no plain negative text rates nothing here.
      {"++", "Positivo", false},
      {"++", "Negativo ou traços", false},
      {"5 a 10 por campo", "Até 5 por campo", false},
      {"Reagente", "Não reagente: < 0,9; Reagente: > 1,1", false},
      {"Reagente 1/160", "Inferior a 1/80", false},
      {"++", "", false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(texto_fora_da_referencia_negativa(c.texto, c.referencia), c.fora) << c.texto << " / " << c.referencia;
}

// The due day is the collection day plus the months, cut to the end of a shorter month: 31/08/2025
// plus 6 gives 28/02/2026, and 31/08/2023 gives 29/02/2024. The notice starts the day after.
// Months since count only when complete: from 15 January, 14 March is 1 month and 15 March is 2.
TEST(VencimentoDoExame, Tabela) {
  struct Caso {
    // A row that expects a notice must have a date here, because the loop dereferences it.
    std::optional<Dia> coleta;
    std::uint32_t meses;
    Dia hoje;
    const char* aviso;  // empty: none
    // vence and desde are read only in rows that expect a notice, so the others leave them at
    // their defaults.
    Dia vence = {};
    std::uint32_t desde = 0;
  } casos[] = {
      {Dia{2025, 1, 5}, 6, {2025, 8, 20},
       "Exame de sangue vencido: última coleta em 05/01/2025, há 7 meses; o combinado é reavaliar a cada 6 meses.",
       {2025, 7, 5}, 7},
      {Dia{2025, 3, 10}, 6, {2025, 9, 10}, ""},  // the due day itself is not overdue
      {Dia{2025, 3, 10}, 6, {2025, 9, 11},
       "Exame de sangue vencido: última coleta em 10/03/2025, há 6 meses; o combinado é reavaliar a cada 6 meses.",
       {2025, 9, 10}, 6},
      {Dia{2025, 8, 31}, 6, {2026, 2, 28}, ""},  // due on 28 February
      {Dia{2025, 8, 31}, 6, {2026, 3, 1},
       "Exame de sangue vencido: última coleta em 31/08/2025, há 6 meses; o combinado é reavaliar a cada 6 meses.",
       {2026, 2, 28}, 6},
      {Dia{2023, 8, 31}, 6, {2024, 3, 1},
       "Exame de sangue vencido: última coleta em 31/08/2023, há 6 meses; o combinado é reavaliar a cada 6 meses.",
       {2024, 2, 29}, 6},
      {Dia{2025, 1, 15}, 1, {2025, 3, 14},
       "Exame de sangue vencido: última coleta em 15/01/2025, há 1 mês; o combinado é reavaliar a cada 1 mês.",
       {2025, 2, 15}, 1},
      {Dia{2025, 1, 15}, 1, {2025, 3, 15},
       "Exame de sangue vencido: última coleta em 15/01/2025, há 2 meses; o combinado é reavaliar a cada 1 mês.",
       {2025, 2, 15}, 2},
      {Dia{2025, 1, 31}, 1, {2025, 3, 1},
       "Exame de sangue vencido: última coleta em 31/01/2025, há 1 mês; o combinado é reavaliar a cada 1 mês.",
       {2025, 2, 28}, 1},
      {Dia{2025, 1, 5}, 0, {2030, 1, 1}, ""},        // no follow-up
      {std::nullopt, 6, {2030, 1, 1}, ""},           // no collection
      {Dia{9999, 10, 1}, 6, {9999, 12, 31}, ""},     // the due day has no text
  };
  for (const auto& c : casos) {
    const auto aviso = blood_test_overdue(c.coleta, c.meses, c.hoje);
    const std::string rotulo = texto_do_dia(c.hoje) + " / " + std::to_string(c.meses);
    if (std::string(c.aviso).empty()) {
      EXPECT_FALSE(aviso) << rotulo;
      // Without a notice there are no fields to compare, and reading them through the empty
      // optional would be undefined.
      continue;
    }
    ASSERT_TRUE(aviso) << rotulo;
    EXPECT_EQ(aviso->text, c.aviso);
    EXPECT_EQ(aviso->collectedOn, *c.coleta);
    // The due day itself and not the first overdue day, which is one later.
    EXPECT_EQ(aviso->dueOn, c.vence) << rotulo;
    EXPECT_EQ(aviso->monthsSince, c.desde) << rotulo;
    EXPECT_EQ(aviso->intervalMonths, c.meses);
  }
  // The sentence goes out under "note". The dates are written year first in the fields but day
  // first in the sentence.
  EXPECT_EQ(escrever_compacto(para_json(blood_test_overdue(Dia{2025, 1, 5}, 6, {2025, 8, 20}))),
            R"({"collectedOn":"2025-01-05","dueOn":"2025-07-05","monthsSince":7,"intervalMonths":6,)"
            R"("note":"Exame de sangue vencido: última coleta em 05/01/2025, há 7 meses; o combinado é reavaliar a cada 6 meses."})");
  // No notice is written as null and not as an object with empty fields.
  EXPECT_EQ(escrever_compacto(para_json(std::optional<BloodTestOverdue>())), "null");
}

// Ferritin decides whether there is an answer: missing, zero or negative gives null, whatever the
// hemoglobin. Below 15 is deficiency, from 15 to below 50 low, from 50 adequate. Anemia means
// hemoglobin below 12 for women and below 13 for men, so 12.5 counts for a man only.
TEST(ReservaDeFerro, Limiares) {
  struct Caso {
    std::optional<double> ferritina;
    // A missing hemoglobin is written as null and a zero as 0.0, but neither one counts as anemia.
    std::optional<double> hemoglobina;
    Sex sexo;
    const char* resposta;
  } casos[] = {
      {std::nullopt, 10, Sex::female, "null"},
      {0, 10, Sex::female, "null"},
      {-3, 10, Sex::female, "null"},
      {14.9, std::nullopt, Sex::female,
       R"({"ferritinNgMl":14.9,"stores":"deficiency","hemoglobinGdl":null,"anemia":false})"},
      {15, 11.9, Sex::female, R"({"ferritinNgMl":15.0,"stores":"low","hemoglobinGdl":11.9,"anemia":true})"},
      {49.9, 12, Sex::female, R"({"ferritinNgMl":49.9,"stores":"low","hemoglobinGdl":12.0,"anemia":false})"},
      {50, 12.9, Sex::male, R"({"ferritinNgMl":50.0,"stores":"adequate","hemoglobinGdl":12.9,"anemia":true})"},
      {50, 13, Sex::male, R"({"ferritinNgMl":50.0,"stores":"adequate","hemoglobinGdl":13.0,"anemia":false})"},
      {50, 12.5, Sex::male, R"({"ferritinNgMl":50.0,"stores":"adequate","hemoglobinGdl":12.5,"anemia":true})"},
      {80, 0, Sex::female, R"({"ferritinNgMl":80.0,"stores":"adequate","hemoglobinGdl":0.0,"anemia":false})"},
  };
  // The JSON text is compared, so the field order and the decimal in 15.0 are checked too. The -1
  // appears only in the failure message, for a missing value.
  for (const auto& c : casos)
    EXPECT_EQ(escrever_compacto(para_json(avaliar_reserva_de_ferro(c.ferritina, c.hemoglobina, c.sexo))), c.resposta)
        << c.ferritina.value_or(-1) << " " << c.hemoglobina.value_or(-1);
}

}  // namespace
}  // namespace quorlane
