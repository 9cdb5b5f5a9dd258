/*
 * Checks how the text of the previous visit is chosen from a patient's folder, by writing real
 * files to a temporary folder and reading them back through consulta_anterior_da_pasta. Two
 * sources compete: structured notes, dated by their file name, and the chart, dated by the visit
 * day of its entries. The helpers estruturada and prontuario write one source each, and kHoje
 * stands for today, so the results do not depend on the clock.
 */
#include "core/llm/previous_context.hpp"

#include <gtest/gtest.h>

#include "core/records/chart.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

using teste::escrever_arquivo;
using teste::PastaTemporaria;

// Dereferences the parsed value unchecked, so the text must be a valid date; the same goes for dia
// below.
DataHora em(const char* texto) { return *ler_data_hora(texto); }
Dia dia(const char* texto) { return *ler_dia(texto); }

const Dia kHoje = dia("2025-03-20");

void estruturada(const std::filesystem::path& pasta, const std::string& nome, std::string_view texto) {
  escrever_arquivo(pasta / "transcricoes" / nome, texto);
}

// A chart with one evolution per (visit day, writing time, text).
void prontuario(const std::filesystem::path& pasta,
                std::vector<std::tuple<const char*, const char*, const char*>> notas) {
  Chart c;
  for (auto [visita, escrita, texto] : notas) {
    NewEntry n;
    n.visitDate = dia(visita);
    n.subjective = texto;
    // A failed assertion leaves this helper alone, which must return void for that; the calling
    // test goes on, with the chart not written.
    ASSERT_TRUE(add_chart_entry(c.entries, n, "Ana", "CRM 1", em(escrita)));
  }
  ASSERT_TRUE(gravar_prontuario(pasta, c));
}

TEST(ConsultaAnterior, NomeDaNotaEstruturada) {
  // The seconds are dropped, not rounded: 09:05:59 still gives 09h05.
  EXPECT_EQ(structured_note_file_name(em("2025-03-14T09:05:59")),
            "prontuario estruturado 2025-03-14 09h05.txt");
}

TEST(ConsultaAnterior, HojeNaoConta) {
  PastaTemporaria t;
  estruturada(t.caminho(), structured_note_file_name(em("2025-03-20T08:00:00")), "de hoje");
  prontuario(t.caminho(), {{"2025-03-20", "2025-03-20T09:00:00", "de hoje"}});
  EXPECT_EQ(consulta_anterior_da_pasta(t.caminho(), kHoje), std::nullopt);
  EXPECT_EQ(consulta_anterior_da_pasta(t.caminho() / "nao-existe", kHoje), std::nullopt);
  PastaTemporaria vazia;
  EXPECT_EQ(consulta_anterior_da_pasta(vazia.caminho(), kHoje), std::nullopt);
}

TEST(ConsultaAnterior, EscolhaEntreAsFontes) {
  struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> estruturadas;  // file name, text
    const char* visita;  // nullptr: no chart
    const char* esperado;
  };
  // The later day wins, whichever the source; on the same day the structured note beats the chart,
  // and between two notes the later time wins. A name that misses the exact pattern is skipped
  // even when its date is newer, which is why the note of 01/03 wins over those of 15/03 and
  // 16/03.
  const Caso casos[] = {
      {"mesmo dia: a nota estruturada",
       {{"prontuario estruturado 2025-03-10 09h15.txt", "estruturada"}}, "2025-03-10",
       "Consulta de 10/03/2025:\nestruturada"},
      {"evolução de dia posterior",
       {{"prontuario estruturado 2025-03-10 09h15.txt", "estruturada"}}, "2025-03-11",
       "Consulta de 11/03/2025:\n11/03/2025 (escrita em 20/03/2025 07:00) — Ana · CRM 1\n"
       "Subjetivo: evolução"},
      {"a das 14h40 do mesmo dia",
       {{"prontuario estruturado 2025-03-10 14h40.txt", "tarde"},
        {"prontuario estruturado 2025-03-10 09h15.txt", "manhã"}},
       nullptr, "Consulta de 10/03/2025:\ntarde"},
      {"mês 13, .TXT e nomes curtos não contam",
       {{"prontuario estruturado 2025-13-01 10h00.txt", "mês 13"},
        {"prontuario estruturado 2025-03-15 10h00.TXT", "maiúsculas"},
        {"prontuario estruturado 2025-03-1.txt", "curto"},
        {"Prontuario estruturado 2025-03-16 10h00.txt", "outro prefixo"},
        {"prontuario estruturado 2025-03-01 10h00.txt", "válida"}},
       nullptr, "Consulta de 01/03/2025:\nválida"},
      {"só a evolução", {}, "2025-02-01",
       "Consulta de 01/02/2025:\n01/02/2025 (escrita em 20/03/2025 07:00) — Ana · CRM 1\n"
       "Subjetivo: evolução"},
  };
  for (const auto& c : casos) {
    PastaTemporaria t;
    for (const auto& [nome, texto] : c.estruturadas) estruturada(t.caminho(), nome, texto);
    // The writing time is fixed at today's date while the visit day varies, so these cases also
    // show that the visit day decides and that a differing writing time is printed beside it.
    if (c.visita) prontuario(t.caminho(), {{c.visita, "2025-03-20T07:00:00", "evolução"}});
    EXPECT_EQ(consulta_anterior_da_pasta(t.caminho(), kHoje).value_or("(nada)"), c.esperado) << c.nome;
  }
}

TEST(ConsultaAnterior, EvolucaoComAdendoDeHoje) {
  PastaTemporaria t;
  Chart c;
  NewEntry n;
  n.subjective = "dor 7/10";
  auto ev = add_chart_entry(c.entries, n, "Ana", "", em("2025-03-10T09:00:00"));
  ASSERT_TRUE(ev);
  n.subjective = "leia-se 6/10";
  // Ties the next entry to the first. Although written today, the addendum is returned with the
  // visit of 10/03 that it amends.
  n.amends = ev->id;
  ASSERT_TRUE(add_chart_entry(c.entries, n, "Ana", "", em("2025-03-20T08:30:00")));
  // n is reused, so without this reset today's own entry would become a second addendum and appear
  // in the result.
  n.amends.reset();
  n.subjective = "consulta de hoje";
  ASSERT_TRUE(add_chart_entry(c.entries, n, "Ana", "", em("2025-03-20T09:00:00")));
  ASSERT_TRUE(gravar_prontuario(t.caminho(), c));
  EXPECT_EQ(consulta_anterior_da_pasta(t.caminho(), kHoje),
            "Consulta de 10/03/2025:\n10/03/2025 09:00 — Ana\nSubjetivo: dor 7/10\n\n"
            "Adendo · 20/03/2025 08:30 — Ana\nleia-se 6/10");
}

TEST(ConsultaAnterior, CorteEmSeisMilCaracteres) {
  PastaTemporaria t;
  std::string texto = "  \n";
  // The cut counts characters, not bytes, and comes before the trimming: 3 leading blanks + 5990 +
  // 7 = 6000, so the run of "b" is lost whole and 5997 characters remain. The heading line is not
  // counted.
  for (int i = 0; i < 5990; ++i) texto += "á";
  texto += "xxxxxxx";
  texto += std::string(1000, 'b');
  estruturada(t.caminho(), "prontuario estruturado 2025-03-01 10h00.txt", texto);
  const auto r = consulta_anterior_da_pasta(t.caminho(), kHoje);
  ASSERT_TRUE(r);
  std::string esperado = "Consulta de 01/03/2025:\n";
  for (int i = 0; i < 5990; ++i) esperado += "á";
  esperado += "xxxxxxx";
  EXPECT_EQ(*r, esperado);
}

TEST(ConsultaAnterior, ProntuarioInvalidoAoLadoDeNotaValida) {
  PastaTemporaria t;
  estruturada(t.caminho(), "prontuario estruturado 2025-01-05 10h00.txt", "nota antiga\n");
  // JSON cut short: the chart offers no candidate, and the January note is still found.
  escrever_arquivo(t.caminho() / "prontuario.json", "{\"version\":1,");
  EXPECT_EQ(consulta_anterior_da_pasta(t.caminho(), kHoje), "Consulta de 05/01/2025:\nnota antiga");

  // The winner cannot be read (not UTF-8): no structured note, no other candidate.
  estruturada(t.caminho(), "prontuario estruturado 2025-02-05 10h00.txt", "Latin-1 \xE7\xE3o");
  EXPECT_EQ(consulta_anterior_da_pasta(t.caminho(), kHoje), std::nullopt);
}

}  // namespace
}  // namespace quorlane
