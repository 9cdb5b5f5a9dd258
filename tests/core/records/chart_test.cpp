/*
 * Exercises the chart from a single entry to the file on disk. Entries go in through
 * add_chart_entry, which trims, stamps, orders or refuses them; the resulting list then feeds
 * addenda_of, entry_heading and entry_text_with_addenda. The second suite takes whole charts
 * through gravar_prontuario and carregar_prontuario in a temporary folder and compares exact bytes
 * and error prefixes. Every moment is a literal passed in, so ids, headings and JSON can be
 * compared as fixed text. Within a test the steps build on each other: later checks rely on the
 * entries or files left by earlier ones.
 */
#include "core/records/chart.hpp"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

using teste::escrever_arquivo;
using teste::ler_arquivo;
using teste::PastaTemporaria;

// Dereferences the parse result unchecked, so pass only literals that ler_data_hora accepts; dia
// below has the same precondition.
DataHora em(const char* texto) { return *ler_data_hora(texto); }
Dia dia(const char* texto) { return *ler_dia(texto); }

// Fills only the subjective text and leaves the other three at their defaults. Passing amends is
// what turns the entry into an addendum; leaving out visita lets add_chart_entry pick the day.
NewEntry nota(const char* s, std::optional<std::string> amends = {}, std::optional<Dia> visita = {}) {
  NewEntry n;
  n.subjective = s;
  n.amends = std::move(amends);
  n.visitDate = visita;
  return n;
}

// Ids are built from the writing time to the second, so notes added within one second would
// collide. The later ones are moved forward: 10:22:31.5 stays, the next becomes 10:22:32.5 and the
// third 10:22:33.5.
TEST(Prontuario, TresNotasNoMesmoSegundo) {
  std::vector<Entry> entradas;
  const DataHora agora = em("2025-03-14T10:22:31.5");
  for (const char* s : {"primeira", "segunda", "terceira"}) {
    // The same moment is passed each time, so any difference between the stored times comes from
    // add_chart_entry. The spaces around the name are there to be trimmed.
    auto e = add_chart_entry(entradas, nota(s), " Dra. Ana Lima ", "CRM-SP 123456", agora);
    ASSERT_TRUE(e) << e.error();
  }
  ASSERT_EQ(entradas.size(), 3u);
  // Latest written first; each one second after the previous, fraction kept.
  EXPECT_EQ(entradas[0].id, "evolucao-20250314T102233");
  EXPECT_EQ(entradas[0].subjective, "terceira");
  EXPECT_EQ(texto_da_data_hora(entradas[0].writtenAt), "2025-03-14T10:22:33.500");
  EXPECT_EQ(entradas[1].id, "evolucao-20250314T102232");
  EXPECT_EQ(texto_da_data_hora(entradas[1].writtenAt), "2025-03-14T10:22:32.500");
  EXPECT_EQ(entradas[2].id, "evolucao-20250314T102231");
  EXPECT_EQ(entradas[2].author, "Dra. Ana Lima");
  // No visit day was given, so the day of writing is used.
  EXPECT_EQ(entradas[2].visitDate, dia("2025-03-14"));
  // The heading cuts the time to the minute, and shows it directly because the visit day and the
  // writing day are the same.
  EXPECT_EQ(entry_heading(entradas[2]), "14/03/2025 10:22 — Dra. Ana Lima · CRM-SP 123456");
}

// The list is ordered by visit day before writing time: the entry written at 18:05 for 12/03 goes
// below the one written at 09:00 for 14/03.
TEST(Prontuario, OrdemDoDocumentoEEscritaPosterior) {
  std::vector<Entry> entradas;
  ASSERT_TRUE(add_chart_entry(entradas, nota("hoje"), "Ana", "", em("2025-03-14T09:00:00")));
  // Written later, for a consultation two days back: below today's note.
  auto e = add_chart_entry(entradas, nota("atrasada", {}, dia("2025-03-12")), "Ana", "",
                           em("2025-03-14T18:05:00"));
  ASSERT_TRUE(e);
  // The id follows the writing time, not the visit day of 12/03.
  EXPECT_EQ(e->id, "evolucao-20250314T180500");
  EXPECT_EQ(entradas[0].subjective, "hoje");
  EXPECT_EQ(entradas[1].subjective, "atrasada");
  // When the two days differ, the heading leads with the visit day and adds the writing time in
  // brackets. An empty registry drops the " · " separator as well.
  EXPECT_EQ(entry_heading(*e), "12/03/2025 (escrita em 14/03/2025 18:05) — Ana");
  EXPECT_EQ(e->authorRegistry, "");
}

// Each refusal must return its exact message and leave the list untouched, so one entry is put in
// first and counted again after every case.
TEST(Prontuario, RecusasDeixamAListaComoEstava) {
  std::vector<Entry> entradas;
  ASSERT_TRUE(add_chart_entry(entradas, nota("x"), "Ana", "", em("2025-03-14T09:00:00")));
  NewEntry branca;
  // Spaces, tabs and line breaks alone count as blank; a single text with content would be enough
  // for the entry to be accepted.
  branca.subjective = " \n ";
  branca.plan = "\t";
  struct Caso {
    NewEntry nova;
    const char* medico;
    const char* registro;
    const char* erro;
  };
  // The third case amends an id one second away from the stored evolucao-20250314T090000, so it
  // shows that the reference has to match an existing entry exactly. Its empty registry is not
  // what gets it refused, since the entry added above had none either.
  const Caso casos[] = {
      {branca, "Ana", "CRM 1", "escreva alguma coisa antes de guardar"},
      {nota("texto"), "  ", "CRM 1",
       "preencha o médico e o registro em Configurações: prontuário sem quem assina não vale "
       "como prontuário"},
      {nota("correção", "evolucao-20250314T090001"), "Ana", "",
       "a evolução que este adendo corrige não está no prontuário"},
      // Checked in this order: blank texts before the signer.
      {branca, "", "", "escreva alguma coisa antes de guardar"},
  };
  for (const auto& c : casos) {
    auto r = add_chart_entry(entradas, c.nova, c.medico, c.registro, em("2025-03-14T10:00:00"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.erro);
    EXPECT_EQ(entradas.size(), 1u);
  }
}

// Follows one evolution, its addendum and an addendum to that addendum, first as stored entries
// and then as the text shown to the reader.
TEST(Prontuario, AdendosETexto) {
  std::vector<Entry> entradas;
  NewEntry n;
  // Trimming touches only the ends: the line break inside the text must survive, while the outer
  // spaces go.
  n.subjective = "  dor nas pernas\nà tarde  ";
  n.objective = " ";
  n.assessment = "lipedema estágio 2";
  n.plan = "meia 20-30 mmHg\n";
  auto ev = add_chart_entry(entradas, n, "Ana", "CRM 1", em("2025-03-10T09:15:00"));
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->subjective, "dor nas pernas\nà tarde");
  EXPECT_EQ(ev->objective, "");
  auto a1 = add_chart_entry(entradas, nota("onde se lê 2, leia-se 1", ev->id), "Ana", "CRM 1",
                            em("2025-03-14T11:00:00"));
  ASSERT_TRUE(a1);
  // The caller never states the kind; it follows from amends being set.
  EXPECT_EQ(a1->kind, EntryKind::addendum);
  EXPECT_EQ(a1->visitDate, dia("2025-03-14"));
  // An addendum of an addendum is accepted.
  auto a2 = add_chart_entry(entradas, nota("adendo do adendo", a1->id, dia("2025-03-10")), "Bruno",
                            "", em("2025-03-14T12:00:00"));
  ASSERT_TRUE(a2);
  // addenda_of returns direct addenda only: a2 amends a1, so it is found under a1 and does not
  // appear under the evolution further down.
  ASSERT_EQ(addenda_of(entradas, a1->id).size(), 1u);
  EXPECT_EQ(addenda_of(entradas, a1->id)[0]->id, a2->id);
  EXPECT_TRUE(addenda_of(entradas, "nenhum").empty());

  // Looked up by id because add_chart_entry orders the list, so the evolution has no fixed index.
  // The result is a reference into the vector: adding another entry after this point could leave
  // it dangling.
  const auto& evolucao = *std::find_if(entradas.begin(), entradas.end(),
                                       [&](const Entry& e) { return e.id == ev->id; });
  // The blank objective gets no line at all, not an empty label. An empty line separates the
  // addendum from the evolution.
  EXPECT_EQ(entry_text_with_addenda(evolucao, addenda_of(entradas, ev->id)),
            "10/03/2025 09:15 — Ana · CRM 1\n"
            "Subjetivo: dor nas pernas\nà tarde\n"
            "Avaliação: lipedema estágio 2\n"
            "Conduta: meia 20-30 mmHg\n"
            "\n"
            "Adendo · 14/03/2025 11:00 — Ana · CRM 1\n"
            "onde se lê 2, leia-se 1");
  // An addendum written in one box reads as written; one with more parts
  // keeps their labels.
  Entry em_partes = *a1;
  // Changes a copy, so the stored a1 keeps its single text. The addenda are passed as pointers,
  // which lets this local entry stand in for one from the list.
  em_partes.plan = "meia 15-20 mmHg";
  // Rendering the evolution without addenda gives the length of the common beginning; cutting it
  // off leaves only the addendum's part to compare.
  EXPECT_EQ(entry_text_with_addenda(evolucao, {&em_partes}).substr(entry_text_with_addenda(evolucao, {}).size()),
            "\n\nAdendo · 14/03/2025 11:00 — Ana · CRM 1\n"
            "Subjetivo: onde se lê 2, leia-se 1\n"
            "Conduta: meia 15-20 mmHg");
  EXPECT_EQ(entry_heading(*a2), "Adendo · 10/03/2025 (escrita em 14/03/2025 12:00) — Bruno");

  Entry vazia = evolucao;
  // The objective is already empty, so all four texts are now blank. Blanks are skipped when
  // rendering too, not just trimmed when adding, and the heading ends without a line break.
  vazia.subjective = vazia.assessment = vazia.plan = " ";
  EXPECT_EQ(entry_text_with_addenda(vazia, {}), "10/03/2025 09:15 — Ana · CRM 1");
}

TEST(Prontuario, AdendosEmOrdemDeEscrita) {
  std::vector<Entry> entradas;
  auto ev = add_chart_entry(entradas, nota("x"), "Ana", "", em("2025-03-10T09:00:00"));
  ASSERT_TRUE(ev);
  // Written out of order for different visit days; addenda_of goes by writing time.
  ASSERT_TRUE(add_chart_entry(entradas, nota("b", ev->id, dia("2025-03-20")), "Ana", "",
                              em("2025-03-12T09:00:00")));
  // Added second but written a day earlier than "b". In the list its visit day, 11/03, puts it
  // below "b" at 20/03; addenda_of must turn that round.
  ASSERT_TRUE(add_chart_entry(entradas, nota("a", ev->id, dia("2025-03-11")), "Ana", "",
                              em("2025-03-11T09:00:00")));
  const auto adendos = addenda_of(entradas, ev->id);
  ASSERT_EQ(adendos.size(), 2u);
  EXPECT_EQ(adendos[0]->subjective, "a");
  EXPECT_EQ(adendos[1]->subjective, "b");
  EXPECT_EQ(entradas[0].subjective, "b");  // the latest visit day leads the document
}

// The optional time decides both done and detail: without it the item is open and detail is null.
TEST(Prontuario, ItemDaListaDoDia) {
  EXPECT_EQ(escrever_compacto(para_json(checklist_item("peso", "Pesagem", std::nullopt))),
            R"({"key":"peso","label":"Pesagem","done":false,"detail":null,"routine":true})");
  // Seconds are dropped, not rounded, so 09:05:59 reads 09:05. The text says "hoje" for this fixed
  // date, so it is up to the caller to pass only a time from the current day.
  EXPECT_EQ(escrever_compacto(para_json(checklist_item("peso", "Pesagem", em("2025-03-14T09:05:59")))),
            R"({"key":"peso","label":"Pesagem","done":true,"detail":"hoje às 09:05","routine":true})");
}

// A new entry is read leniently: absent members take defaults, unknown ones are ignored and the
// last of a repeated key wins. Null is accepted for visitDate and amends but refused for the
// texts.
TEST(Prontuario, LeituraDaNovaEntrada) {
  struct Caso {
    const char* json;
    const char* esperado;  // error text, or the fields read
  };
  const Caso casos[] = {
      {R"({})", "|||||"},
      {R"({"visitDate":null,"amends":null,"subjective":"a","outro":1})", "|a||||"},
      {R"({"visitDate":"2025-03-12","plan":"p","amends":"evolucao-1"})", "2025-03-12||||p|evolucao-1"},
      {R"({"subjective":"primeiro","subjective":"último"})", "|último||||"},
      {R"({"subjective":null})", "invalid type: null, expected a string"},
      {R"({"visitDate":"12/03/2025"})",
       "invalid value: string \"12/03/2025\", expected a day in the form YYYY-MM-DD"},
  };
  for (const auto& c : casos) {
    auto v = ler_json(c.json, {.posicoes = false});
    ASSERT_TRUE(v);
    auto n = ler_new_entry(*v);
    // Holds either the error or the six fields joined by five bars, so the position shows which
    // field was filled: "|a||||" has only the subjective text.
    std::string obtido;
    if (!n) obtido = n.error();
    else
      obtido = (n->visitDate ? texto_do_dia(*n->visitDate) : "") + "|" + n->subjective + "|" +
               n->objective + "|" + n->assessment + "|" + n->plan + "|" + n->amends.value_or("");
    EXPECT_EQ(obtido, c.esperado) << c.json;
  }
}

// --- The file ------------------------------------------------------------------

TEST(ArquivoDoProntuario, Leituras) {
  PastaTemporaria t;
  const auto pasta = t.caminho();
  const auto arquivo = (pasta / "prontuario.json").string();

  // A missing folder is a patient without a chart yet: the result is an empty chart at version 1,
  // not an error.
  auto vazio = carregar_prontuario(pasta / "sem-pasta");
  ASSERT_TRUE(vazio);
  EXPECT_EQ(vazio->version, 1u);
  EXPECT_TRUE(vazio->entries.empty());

  struct Caso {
    std::string bytes;
    std::string erro;
  };
  // An existing but empty file is an error, unlike a missing one. Bytes that are not valid UTF-8
  // count as a failed read ("não consegui ler"), while bad JSON or bad members make the file
  // "ilegível". Unlike the reader of new entries, this one refuses a repeated version, and a time
  // with an offset is refused too.
  const Caso casos[] = {
      {"", arquivo + " está ilegível: "},
      {"{\"version\":1,\"entries\":[]}\xFF", "não consegui ler " + arquivo + ": "},
      {R"({"version":1,"version":1,"entries":[]})", arquivo + " está ilegível: duplicate field `version`"},
      {R"({"entries":[]})", arquivo + " está ilegível: missing field `version`"},
      {R"({"version":1,"entries":[{"id":"x","kind":"nota","visitDate":"2025-03-01","writtenAt":"2025-03-01T10:00:00","author":"A"}]})",
       arquivo + " está ilegível: unknown variant `nota`"},
      {R"({"version":1,"entries":[{"id":"x","kind":"evolution","visitDate":"2025-03-01","writtenAt":"2025-03-01T10:00:00+03:00","author":"A"}]})",
       arquivo + " está ilegível: invalid value"},
      {R"({"version":1,"entries":[{"id":"x","kind":"evolution","visitDate":"2025-03-01","writtenAt":"2025-03-01T10:00:00","author":"A","plan":null}]})",
       arquivo + " está ilegível: invalid type: null"},
  };
  for (const auto& c : casos) {
    escrever_arquivo(pasta / "prontuario.json", c.bytes);
    auto r = carregar_prontuario(pasta);
    ASSERT_FALSE(r) << c.bytes;
    // Only the beginning is compared, so the detail after the prefix may change without breaking
    // the test.
    EXPECT_TRUE(r.error().starts_with(c.erro)) << r.error();
  }

  // File order is kept on reading; absent optional members take their defaults.
  escrever_arquivo(pasta / "prontuario.json", R"({"version":7,"entries":[
    {"id":"evolucao-20250301T100000","kind":"evolution","visitDate":"2025-03-01","writtenAt":"2025-03-01T10:00:00.123456789","author":"A","extra":true},
    {"id":"evolucao-20250305T100000","kind":"addendum","visitDate":"2025-03-05","writtenAt":"2025-03-05T10:00:00.1","author":"A","amends":"evolucao-20250301T100000","subjective":"s"}]})");
  auto lido = carregar_prontuario(pasta);
  ASSERT_TRUE(lido) << lido.error();
  // The version found in the file is kept and not reset to 1.
  EXPECT_EQ(lido->version, 7u);
  ASSERT_EQ(lido->entries.size(), 2u);
  EXPECT_EQ(lido->entries[0].id, "evolucao-20250301T100000");
  // A fraction of one digit is written back with three, .1 as .100, while the nine digits of the
  // first entry stay nine.
  EXPECT_EQ(texto_da_data_hora(lido->entries[1].writtenAt), "2025-03-05T10:00:00.100");
  EXPECT_EQ(escrever_compacto(para_json(lido->entries[0])),
            R"({"id":"evolucao-20250301T100000","kind":"evolution","visitDate":"2025-03-01",)"
            R"("writtenAt":"2025-03-01T10:00:00.123456789","author":"A","authorRegistry":"",)"
            R"("amends":null,"subjective":"","objective":"","assessment":"","plan":""})");
}

// A save writes prontuario.json.novo, keeps the current file as prontuario-anterior.json and moves
// the new one into place. The steps below check what each file holds after a first save, a second,
// a failed one and a recovery.
TEST(ArquivoDoProntuario, GravaComGeracaoAnterior) {
  PastaTemporaria t;
  const auto pasta = t.caminho() / "Pacientes" / "Ana";
  Chart c;
  ASSERT_TRUE(add_chart_entry(c.entries, nota("Ação"), "Ana", "CRM 1", em("2025-03-14T10:22:31.25")));
  ASSERT_TRUE(gravar_prontuario(pasta, c));  // creates the folders
  // The first save has nothing to keep, so no earlier generation appears, and the temporary file
  // must be gone after the move.
  EXPECT_FALSE(std::filesystem::exists(pasta / "prontuario-anterior.json"));
  EXPECT_FALSE(std::filesystem::exists(pasta / "prontuario.json.novo"));
  const std::string primeira = ler_arquivo(pasta / "prontuario.json");
  // Pins the exact layout: two-space indent, accents unescaped, empty texts and null amends
  // written out, and no line break at the end.
  EXPECT_EQ(primeira,
            "{\n"
            "  \"version\": 1,\n"
            "  \"entries\": [\n"
            "    {\n"
            "      \"id\": \"evolucao-20250314T102231\",\n"
            "      \"kind\": \"evolution\",\n"
            "      \"visitDate\": \"2025-03-14\",\n"
            "      \"writtenAt\": \"2025-03-14T10:22:31.250\",\n"
            "      \"author\": \"Ana\",\n"
            "      \"authorRegistry\": \"CRM 1\",\n"
            "      \"amends\": null,\n"
            "      \"subjective\": \"Ação\",\n"
            "      \"objective\": \"\",\n"
            "      \"assessment\": \"\",\n"
            "      \"plan\": \"\"\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_EQ(escrever_prontuario_json(Chart{}), "{\n  \"version\": 1,\n  \"entries\": []\n}");

  auto lido = carregar_prontuario(pasta);
  ASSERT_TRUE(lido);
  ASSERT_TRUE(add_chart_entry(lido->entries, nota("segunda"), "Ana", "", em("2025-03-14T11:00:00")));
  ASSERT_TRUE(gravar_prontuario(pasta, *lido));
  // The earlier generation is byte for byte the file that was replaced.
  EXPECT_EQ(ler_arquivo(pasta / "prontuario-anterior.json"), primeira);
  const std::string segunda = ler_arquivo(pasta / "prontuario.json");
  EXPECT_EQ(carregar_prontuario(pasta)->entries.size(), 2u);

  // The new text cannot be written: both generations stay as they were.
  std::filesystem::create_directory(pasta / "prontuario.json.novo");
  // The entry joins the chart in memory before the save fails, so lido already holds three entries
  // for the retry below.
  ASSERT_TRUE(add_chart_entry(lido->entries, nota("terceira"), "Ana", "", em("2025-03-14T12:00:00")));
  auto r = gravar_prontuario(pasta, *lido);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("não consegui gravar " + (pasta / "prontuario.json.novo").string() + ": "))
      << r.error();
  EXPECT_EQ(ler_arquivo(pasta / "prontuario.json"), segunda);
  EXPECT_EQ(ler_arquivo(pasta / "prontuario-anterior.json"), primeira);
  std::filesystem::remove(pasta / "prontuario.json.novo");

  // A leftover new file is simply overwritten by the next save.
  escrever_arquivo(pasta / "prontuario.json.novo", "resto de uma gravação interrompida");
  ASSERT_TRUE(gravar_prontuario(pasta, *lido));
  EXPECT_EQ(carregar_prontuario(pasta)->entries.size(), 3u);
  // The failed save did not use up a generation: the one kept is the second text, the last that
  // was really in place.
  EXPECT_EQ(ler_arquivo(pasta / "prontuario-anterior.json"), segunda);
}

TEST(ArquivoDoProntuario, FalhasDePasta) {
  PastaTemporaria t;
  // A regular file stands where a parent folder is needed, so the folders cannot be created.
  escrever_arquivo(t.caminho() / "arquivo", "x");
  auto r = gravar_prontuario(t.caminho() / "arquivo" / "Ana", Chart{});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("não consegui criar " + (t.caminho() / "arquivo" / "Ana").string() + ": "))
      << r.error();

  // "prontuario.json" is a folder: the move into place fails with its path.
  std::filesystem::create_directories(t.caminho() / "Bia" / "prontuario.json" / "dentro");
  // An empty chart is enough here, since the failure depends on the path and not on the content.
  r = gravar_prontuario(t.caminho() / "Bia", Chart{});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("não consegui gravar " + (t.caminho() / "Bia" / "prontuario.json").string() + ": "))
      << r.error();
  // A path that exists but cannot be read as a file is an error; it must not pass for a patient
  // without a chart.
  auto lido = carregar_prontuario(t.caminho() / "Bia");
  ASSERT_FALSE(lido);
  EXPECT_TRUE(lido.error().starts_with("não consegui ler ")) << lido.error();
}

}  // namespace
}  // namespace quorlane
