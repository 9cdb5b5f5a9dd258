// salvar_ficha_pdf through the real dispatcher: the file in the patient
// folder, read back with poppler and checked with qpdf.
#include <gtest/gtest.h>

#include "core/common/json.hpp"
#include "core/patients/terms_of_use.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/pdf_reading.hpp"

namespace quorlane {
namespace {

using Linhas = std::vector<std::string>;

// The last three lines of a sheet as poppler reads them: the closing note broken where the page
// breaks it, then RODAPE. A change to the note's wording, font size or width moves the break and
// this list with it.
const Linhas kFimDaFicha = {
    "Ficha de avaliação clínica. Os critérios apoiam, mas não substituem, o julgamento clínico; o "
    "diagnóstico de",
    "quorlane é clínico.",
    std::string(RODAPE),  // exactly the widest line at 8 pt
};

// Drops page and position and keeps the reading order, so a whole document can be compared with
// one list.
Linhas textos(const teste::PdfLido& pdf) {
  Linhas r;
  for (const auto& l : pdf.linhas) r.push_back(l.texto);
  return r;
}

// The first list is taken by value, so the caller's copy stays as it was and a braced list can be
// passed directly.
Linhas juntar(Linhas a, const Linhas& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Runs the command on the patients fixture with the clock held at 5 March 2025, 10:30, the day a
// sheet sent without a date takes in its name and heading. The clock outlives the test object, so
// TearDown must release it or the fixed time would leak into later tests.
class FichaPdf : public teste::ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(*ler_data_hora("2025-03-05T10:30:00"));
  }
  void TearDown() override { relogio::fixar(std::nullopt); }

  void definir_cabecalho(ReportHeader cabecalho) {
    Prefs p;
    // The preferences start from a default Prefs, so the patients folder has to be set again here.
    // Without it the command refuses to save, as Recusas shows.
    p.patientsFolder = pacientes_.string();
    p.reportHeader = std::move(cabecalho);
    ASSERT_TRUE(gravar_preferencias(*app_, p));
  }
  // The command's answer, which must be the path of a sound PDF with every
  // page in its layer.
  std::filesystem::path salvar(std::string_view argumentos) {
    const auto r = chamar("salvar_ficha_pdf", argumentos);
    EXPECT_TRUE(r.sucesso) << r.json;
    const auto caminho = ler_json(r.json);
    // An error answer is a JSON string too, so it passes this test; the success check above is
    // what reports it. An answer that is not a string gives an empty path, which the caller's own
    // checks then reject.
    if (!caminho || !caminho->e_texto()) return {};
    const std::filesystem::path arquivo = caminho->texto();
    // qpdf exits with 0 only when it finds neither errors nor warnings, so a file that merely
    // opens with warnings fails as well.
    EXPECT_EQ(teste::executar_ferramenta({"qpdf", "--check", arquivo.string()}), 0);
    const auto camadas = teste::paginas_na_camada_laudo(arquivo);
    // Without this check an empty list would pass the next one, since it holds no false entry to
    // count.
    EXPECT_FALSE(camadas.empty());
    EXPECT_EQ(std::count(camadas.begin(), camadas.end(), false), 0);
    return arquivo;
  }
};

TEST_F(FichaPdf, FichaCompletaComCabecalho) {
  definir_cabecalho({"Dra. Ana Lima", "CRM-SP 123456", "Clínica Vida Leve", "Rua das Acácias, 45",
                     "(11) 5555-0101", std::nullopt});
  const auto arquivo = salvar(
      R"({"nome":"Conceição Araújo","data":"2025-02-28","ficha":{"quorlaneType":"two","stage":"three",)"
      R"("findings":{"symmetricDisproportion":true,"pain":true,"easyBruising":false,"familyHistory":true,)"
      R"("feetSpared":true,"stemmerNegative":false,"persistentPitting":false},)"
      R"("comorbidities":["hipotireoidismo","enxaqueca"]}})");
  // The folder is the name key: no accents.
  EXPECT_EQ(arquivo, pacientes_ / "Conceicao Araujo" / "Ficha clinica 2025-02-28.pdf");
  const auto lido = teste::ler_pdf(arquivo);
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->titulo, "Ficha clínica — Conceição Araújo");
  EXPECT_EQ(lido->paginas, 1);
  // Seven findings are sent but the count reads 4 of 5: four are true, and two of the three false
  // ones stay out of the total. stemmerNegative is worded the other way round, so false prints as
  // "positivo" and raises the first alert; stage three raises the second.
  EXPECT_EQ(textos(*lido), juntar({"Clínica Vida Leve",
                                   "Dra. Ana Lima · CRM-SP 123456",
                                   "Rua das Acácias, 45",
                                   "(11) 5555-0101",
                                   "Ficha clínica",
                                   "Conceição Araújo · 28/02/2025",
                                   "Critérios clínicos",
                                   "4 de 5 critérios avaliados estão presentes.",
                                   "Achados",
                                   "Tipo II, do quadril aos joelhos",
                                   "Estágio 3, lobos de gordura pendulares",
                                   "Desproporção simétrica sim",
                                   "Dor sim",
                                   "Equimoses fáceis não",
                                   "História familiar sim",
                                   "Pés poupados sim",
                                   "Sinal de Stemmer positivo",
                                   "Cacifo persistente não",
                                   "Comorbidades hipotireoidismo, enxaqueca",
                                   "Atenção",
                                   "Stemmer positivo: pesquisar linfedema",
                                   "estágio 3: maior risco de lipolinfedema"},
                                  kFimDaFicha));
  // The title under the four heading lines and the gap; finding values in
  // their column; the footer 4 mm below the alerts, then one 8 pt line each.
  const auto& l = lido->linhas;
  // Heights are measured upwards from the foot of the page, so each line above is subtracted: 279
  // less 22.99 mm of heading lines less the 4 mm gap puts the title at 252.01. A heading line
  // added or left out shifts both this sum and the indexes below.
  EXPECT_NEAR(l[4].y_mm, 279 - 7.06 - 5.59 - 5.17 - 5.17 - 4, 0.1);
  EXPECT_NEAR(l[21].y_mm - l[22].y_mm, 5.59 + 4, 0.1);
  EXPECT_NEAR(l[23].y_mm - l[24].y_mm, 4.96, 0.1);

  // A person looks at this one.
  const std::filesystem::path artefatos = QUORLANE_ARTEFATOS;
  std::filesystem::create_directories(artefatos);
  // With -singlefile pdftoppm adds no page number to the name, so the image is ficha_clinica.png,
  // the name the size check looks for.
  EXPECT_EQ(teste::executar_ferramenta({"pdftoppm", "-png", "-r", "80", "-f", "1", "-l", "1",
                                        "-singlefile", arquivo.string(),
                                        (artefatos / "ficha_clinica").string()}),
            0);
  // file_size throws when the image is missing, which also fails the test; the floor catches a
  // page that came out nearly empty.
  EXPECT_GT(std::filesystem::file_size(artefatos / "ficha_clinica.png"), 10000u);
}

TEST_F(FichaPdf, SeisComorbidadesLongasCabemNoPapel) {
  definir_cabecalho({"Dra. Ana Lima", "CRM-SP 123456", "Clínica Vida Leve", "Rua das Acácias, 45",
                     "(11) 5555-0101", std::nullopt});
  const Linhas comorbidades = {"Hipotireoidismo de Hashimoto",      "Enxaqueca crônica",
                               "Hipertensão arterial sistêmica",    "Diabetes mellitus tipo 2",
                               "Síndrome dos ovários policísticos", "Fibromialgia"};
  // The same names in two forms: lista as quoted JSON strings, juntas as the sheet should print
  // them. They go into the JSON unescaped, so a name here must hold no quote or backslash.
  std::string lista, juntas;
  for (const auto& c : comorbidades) {
    lista += (lista.empty() ? "\"" : ",\"") + c + "\"";
    juntas += (juntas.empty() ? "" : ", ") + c;
  }
  const auto arquivo = salvar(
      R"({"nome":"Conceição Araújo","data":"2025-02-28","ficha":{"quorlaneType":"two","stage":"three",)"
      R"("findings":{"symmetricDisproportion":true,"pain":true,"easyBruising":true,"familyHistory":true,)"
      R"("feetSpared":true,"stemmerNegative":false,"persistentPitting":false},"comorbidities":[)" +
      lista + "]}}");
  const auto palavras = teste::palavras_do_pdf(arquivo);
  ASSERT_TRUE(palavras);
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
  // offending words.
  EXPECT_EQ(teste::palavras_fora_ou_sobrepostas(*palavras), std::vector<std::string>{});
  // Every comorbidity in the value column, in order, from under its label.
  const auto& v = palavras->palavras;
  const auto rotulo =
      std::find_if(v.begin(), v.end(), [](const auto& p) { return p.texto == "Comorbidades"; });
  ASSERT_NE(rotulo, v.end());
  std::string valor;
  // Walks the words from the label to the alerts' title. Commas stay attached to their word, so
  // joining with single spaces rebuilds the text whatever the line breaks, and a lost or reordered
  // word shows.
  for (auto p = rotulo + 1; p != v.end() && p->texto != "Atenção"; ++p) {
    EXPECT_GE(p->x0, 105 - 0.1) << p->texto;
    valor += (valor.empty() ? "" : " ") + p->texto;
  }
  EXPECT_EQ(valor, juntas);
  // The row grew: the alerts' title comes after the comorbidities' last line.
  const auto lido = teste::ler_pdf(arquivo);
  ASSERT_TRUE(lido);
  const auto atencao = std::find_if(lido->linhas.begin(), lido->linhas.end(),
                                    [](const auto& l) { return l.texto == "Atenção"; });
  ASSERT_NE(atencao, lido->linhas.end());
  EXPECT_EQ((atencao - 1)->texto.find("Fibromialgia") != std::string::npos, true)
      << (atencao - 1)->texto;
  // The title sits 8.2 mm under the last wrapped line. Measured from that line, the check holds
  // however many lines the value takes.
  EXPECT_NEAR((atencao - 1)->y_mm - atencao->y_mm, 5.2 + 3, 0.1);

  const std::filesystem::path artefatos = QUORLANE_ARTEFATOS;
  std::filesystem::create_directories(artefatos);
  EXPECT_EQ(teste::executar_ferramenta({"pdftoppm", "-png", "-r", "80", "-f", "1", "-l", "1",
                                        "-singlefile", arquivo.string(),
                                        (artefatos / "ficha_clinica_comorbidades").string()}),
            0);
}

// The form's arguments with these comorbidities (stage 3 and a positive
// Stemmer sign: two alerts under "Atenção").
std::string ficha_com(const Linhas& comorbidades) {
  std::string lista;
  // Two names give "a","b" with the comma between them, and an empty list gives an empty array.
  // Names are not escaped here either.
  for (const auto& c : comorbidades) lista += (lista.empty() ? "\"" : ",\"") + c + "\"";
  return R"({"nome":"Conceição Araújo","data":"2025-02-28","ficha":{"quorlaneType":"two","stage":"three",)"
         R"("findings":{"pain":true,"stemmerNegative":false},"comorbidities":[)" +
         lista + "]}}";
}

void guardar_paginas(const std::filesystem::path& arquivo, const std::string& nome) {
  // A failure to make the images marks the test as failed but lets it go on to the checks of the
  // text.
  EXPECT_EQ(teste::guardar_paginas_como_imagens(arquivo, QUORLANE_ARTEFATOS, nome), 0);
}

// A hundred and fifty long comorbidities need more than a page: the row goes
// on over the pages, "Achados (continuação)" on each, every word inside the
// margins.
TEST_F(FichaPdf, ComorbidadesMaioresQueUmaPaginaContinuam) {
  Linhas comorbidades;
  std::string juntas;
  for (int k = 1; k <= 150; ++k) {
    // The running number makes each entry different, so one dropped, repeated or swapped at a page
    // break changes the joined text.
    comorbidades.push_back("Doença crônica número " + std::to_string(k) +
                           " acompanhada por outro especialista");
    juntas += (k > 1 ? ", " : "") + comorbidades.back();
  }
  const auto arquivo = salvar(ficha_com(comorbidades));
  guardar_paginas(arquivo, "ficha_150_comorbidades");
  const auto palavras = teste::palavras_do_pdf(arquivo);
  ASSERT_TRUE(palavras);
  EXPECT_EQ(teste::palavras_fora_das_margens(*palavras), Linhas{});
  EXPECT_EQ(teste::palavras_fora_ou_sobrepostas(*palavras), Linhas{});
  // Every comorbidity in the value column, in order, up to the alerts.
  const auto& v = palavras->palavras;
  const auto rotulo =
      std::find_if(v.begin(), v.end(), [](const auto& p) { return p.texto == "Comorbidades"; });
  ASSERT_NE(rotulo, v.end());
  std::string valor;
  // The repeated table title falls among these words at each page break. It starts left of the
  // value column, so it is filtered out by position here, where the one-page test can demand that
  // every word be in the column.
  for (auto p = rotulo + 1; p != v.end() && p->texto != "Atenção"; ++p)
    if (p->x0 >= 105 - 0.1) valor += (valor.empty() ? "" : " ") + p->texto;
  EXPECT_EQ(valor, juntas);
  const auto lido = teste::ler_pdf(arquivo);
  ASSERT_TRUE(lido);
  // At least three pages are needed for the loop below to check anything: it skips the last page,
  // so with two it would compare no title.
  EXPECT_GE(lido->paginas, 3);
  // Each page after the first opens with the table's title.
  for (int p = 1; p < lido->paginas; ++p) {
    // Pages are numbered from 0 in the lines read back, so p = 1 is the second page.
    const auto primeira = std::find_if(lido->linhas.begin(), lido->linhas.end(),
                                       [&](const auto& l) { return l.pagina == p; });
    ASSERT_NE(primeira, lido->linhas.end());
    // The last page is left out because the row may have ended before it, and it can then open
    // with the alerts or the closing note.
    if (p + 1 < lido->paginas) {
      EXPECT_EQ(primeira->texto, "Achados (continuação)") << p;
    }
  }
  EXPECT_EQ(textos(*lido).back(), std::string(RODAPE));
}

// "Atenção" never stays alone at the foot of a page: over growing lists of
// comorbidities it comes to open a page, its first alert under it.
TEST_F(FichaPdf, AtencaoVaiComSeuPrimeiroAlerta) {
  bool no_alto = false;
  // Each added entry pushes the alerts a little further down, so somewhere in these 31 lists the
  // title crosses a page break. If line heights or margins change, the crossing may leave this
  // range; no_alto then stays false and the last check fails, a sign to move the range.
  for (int n = 220; n <= 250; ++n) {
    Linhas comorbidades;
    for (int k = 1; k <= n; ++k) comorbidades.push_back("doença " + std::to_string(k));
    const auto arquivo = salvar(ficha_com(comorbidades));
    const auto lido = teste::ler_pdf(arquivo);
    ASSERT_TRUE(lido);
    EXPECT_EQ(teste::paginas_com_titulo_no_pe(*lido, {"Achados", "Atenção"}), std::vector<int>{})
        << n;
    for (std::size_t k = 1; k < lido->linhas.size(); ++k) {
      // A title whose previous line is on another page opens its page. The loop starts at 1 so
      // that there is a previous line to look at.
      if (lido->linhas[k].texto == "Atenção" && lido->linhas[k - 1].pagina != lido->linhas[k].pagina) {
        // Images are kept for the first such document only, not for every length that follows.
        if (!no_alto) guardar_paginas(arquivo, "ficha_atencao_no_alto");
        no_alto = true;
        EXPECT_EQ(lido->linhas.at(k + 1).texto, "Stemmer positivo: pesquisar linfedema") << n;
      }
    }
  }
  EXPECT_TRUE(no_alto);
}

// A failed save with a long patients folder: the message keeps the patient's
// folder and the file's name, within 200 characters of the path.
TEST_F(FichaPdf, FalhaComPastaLongaCitaPacienteEArquivo) {
  // Each long name fits the usual 255-byte limit for one folder, while together they take the path
  // well past 200 characters.
  const auto longa = pacientes_ / std::string(120, 'a') / std::string(120, 'b') / "Pacientes";
  Prefs p;
  p.patientsFolder = longa.string();
  ASSERT_TRUE(gravar_preferencias(*app_, p));
  const auto arquivo = longa / "Bia" / "Ficha clinica 2025-03-05.pdf";
  // A folder with something in it stands where the PDF should go, so the save fails at a known
  // path.
  std::filesystem::create_directories(arquivo / "x");
  const auto r = chamar("salvar_ficha_pdf", R"({"nome":"Bia","ficha":{}})");
  const std::string fim = "…/Bia/Ficha clinica 2025-03-05.pdf: é uma pasta";
  const std::string caminho = arquivo.string();
  // The 33 characters are "/Bia/" (5) and the file name (28). The first 167 of the path plus those
  // 33 make 200, and the ellipsis comes on top. substr counts bytes, so this matches characters
  // only while that first part is plain ASCII.
  EXPECT_EQ(r.json, texto_json("não consegui gravar o PDF " + caminho.substr(0, 200 - 33) + fim));
}

TEST_F(FichaPdf, SecoesPelaFicha) {
  // ficha is raw JSON placed in the arguments as it stands, corpo the lines expected between the
  // heading and the closing note, and porque the text shown on failure.
  struct Caso {
    const char* porque;
    const char* ficha;
    Linhas corpo;
  };
  // No report header is set here, so the sheet opens with its own title. In the second case
  // cuffSign is printed among the findings but left out of the count, which stays 1 of 1.
  const Caso casos[] = {
      {"nothing assessed still prints its count",
       "{}",
       {"Critérios clínicos", "0 de 0 critérios avaliados estão presentes."}},
      {"findings without alerts have no alert section",
       R"({"findings":{"pain":true,"cuffSign":false}})",
       {"Critérios clínicos", "1 de 1 critérios avaliados estão presentes.", "Achados", "Dor sim",
        "Sinal do manguito não"}},
  };
  for (const auto& c : casos) {
    // Both cases save to the same name, so the second also replaces the first one's file.
    const auto arquivo =
        salvar(std::string(R"({"nome":"Bia","data":"2025-03-01","ficha":)") + c.ficha + "}");
    const auto lido = teste::ler_pdf(arquivo);
    ASSERT_TRUE(lido);
    EXPECT_EQ(textos(*lido),
              juntar(juntar({"Ficha clínica", "Bia · 01/03/2025"}, c.corpo), kFimDaFicha))
        << c.porque;
  }
}

TEST_F(FichaPdf, SemDataEHojeEOMesmoDiaSubstitui) {
  const auto primeiro = salvar(R"({"nome":"  Bia  ","ficha":{"findings":{"pain":true}}})");
  EXPECT_EQ(primeiro, pacientes_ / "Bia" / "Ficha clinica 2025-03-05.pdf");
  // A null date counts the same as a missing one. The empty form differs from the first on
  // purpose, to tell which of the two the file holds.
  const auto segundo = salvar(R"({"nome":"  Bia  ","data":null,"ficha":{}})");
  EXPECT_EQ(segundo, primeiro);
  const auto lido = teste::ler_pdf(segundo);
  ASSERT_TRUE(lido);
  // The name is trimmed in the heading, kept as sent in the document title.
  EXPECT_EQ(lido->titulo, "Ficha clínica —   Bia  ");
  EXPECT_EQ(lido->linhas.at(1).texto, "Bia · 05/03/2025");
  // The first save had pain marked, which would read 1 of 1; 0 of 0 proves the second content took
  // its place.
  EXPECT_EQ(lido->linhas.at(3).texto, "0 de 0 critérios avaliados estão presentes.");
  // Counting every entry in the folder also catches a temporary file left behind by either save.
  std::size_t arquivos = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(pacientes_ / "Bia"))
    ++arquivos;
  EXPECT_EQ(arquivos, 1u);
}

TEST_F(FichaPdf, LetrasForaDoCodigoViramALetraBase) {
  // The j delimiter is needed because the name ends in a bracket followed by a quote, which would
  // close a plain raw string early.
  const auto arquivo =
      salvar(R"j({"nome":"Ștefan Łukasz (teste)","data":"2025-03-05","ficha":{}})j");
  const auto lido = teste::ler_pdf(arquivo);
  ASSERT_TRUE(lido);
  // The text drawn on the page falls back to base letters, while the document title below keeps
  // the name as sent.
  EXPECT_EQ(lido->linhas.at(1).texto, "Stefan Lukasz (teste) · 05/03/2025");
  EXPECT_EQ(lido->titulo, "Ficha clínica — Ștefan Łukasz (teste)");
}

TEST_F(FichaPdf, FalhaAoGravarNomeiaOArquivo) {
  // A folder holds the document's name: the rename over it fails.
  const auto arquivo = pacientes_ / "Bia" / "Ficha clinica 2025-03-05.pdf";
  std::filesystem::create_directories(arquivo / "x");
  // This path is expected whole, in contrast to the long-folder test, where its middle is cut.
  EXPECT_EQ(chamar("salvar_ficha_pdf", R"({"nome":"Bia","ficha":{}})").json,
            texto_json("não consegui gravar o PDF " + arquivo.string() + ": é uma pasta"));
  // The failed save must leave what stood at that name untouched, contents included.
  EXPECT_TRUE(std::filesystem::is_directory(arquivo / "x"));
}

TEST_F(FichaPdf, Recusas) {
  // The date is in the form the sheet prints, not the year-first form the command takes, so the
  // call is refused while its arguments are read. Only the start of the message is compared,
  // leaving the parser's detail free to change.
  const auto r = chamar("salvar_ficha_pdf", R"({"nome":"Bia","ficha":{},"data":"05/03/2025"})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_TRUE(r.json.starts_with(R"("invalid args `data` for command `salvar_ficha_pdf`: )"))
      << r.json;
  // Default preferences name no patients folder. The patient's name is valid, so the missing
  // folder alone brings the refusal, though the message mentions both.
  Prefs sem_pasta;
  ASSERT_TRUE(gravar_preferencias(*app_, sem_pasta));
  EXPECT_EQ(chamar("salvar_ficha_pdf", R"({"nome":"Bia","ficha":{}})").json,
            texto_json("informe a pasta de pacientes em Configurações e o nome do paciente"));
  // Checked after both refusals: neither may create the patient's folder.
  EXPECT_FALSE(std::filesystem::exists(pacientes_ / "Bia"));
}

}  // namespace
}  // namespace quorlane
