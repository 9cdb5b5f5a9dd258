// The blood, ultrasound and DEXA report readings through the real dispatcher,
// against the fake language-model server as the local server: the request
// that goes out, the reply in its key order, and the rejections.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "app/records/preferences.hpp"
#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/llm/blood_reading.hpp"
#include "core/llm/tissue_report_reading.hpp"
#include "platform/process/process.hpp"
#include "tests/support/fake_llm_server.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/test_images.hpp"
#include "tests/support/tiny_pdf.hpp"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using teste::escrever_arquivo;
using teste::ServidorDeModeloFalso;
using Linhas = std::vector<std::string>;

// Two pages of a laboratory report: headers, notes and results.
const Linhas kPagina1 = {
    "LABORATÓRIO SÃO LUCAS - Análises Clínicas",
    "Paciente: Conceição Araújo   Data da coleta: 05/03/2025",
    "HEMOGRAMA",
    "Hemoglobina 13,5 g/dL 12,0 a 16,0",
    "Hematócrito 40,1 % 36,0 a 46,0",
    "Leucócitos 6.500 /mm3 4.000 a 11.000",
    "Observação: amostra sem hemólise",
    "Página 1 de 2",
};
// Three of these six lines are results; the heading, the signature and the page number must be
// left out. The first three entries of kLinhasDoLaudo come from page one and the last three from
// this page, an order the budget test relies on when it takes the first three.
const Linhas kPagina2 = {
    "BIOQUÍMICA",
    "Glicose em jejum 90 mg/dL 70 a 99",
    "Ferritina 45 ng/mL 15 a 150",
    "TSH 2,10 µUI/mL 0,40 a 4,00",
    "Responsável técnico: Dr. João Pereira CRM 12345",
    "Página 2 de 2",
};
// What the selection keeps of them.
const Linhas kLinhasDoLaudo = {
    "Hemoglobina 13,5 g/dL 12,0 a 16,0", "Hematócrito 40,1 % 36,0 a 46,0",
    "Leucócitos 6.500 /mm3 4.000 a 11.000", "Glicose em jejum 90 mg/dL 70 a 99",
    "Ferritina 45 ng/mL 15 a 150", "TSH 2,10 µUI/mL 0,40 a 4,00",
};

// Every line gets a line feed, the last one included. The request text and the sentCharacters
// count both include that final one.
std::string em_linhas(const Linhas& linhas) {
  std::string texto;
  for (const auto& l : linhas) texto += l + "\n";
  return texto;
}

// The base class supplies the application and the patients folder. This layer points the
// application's language model at the fake server, so a reading runs its whole course without
// leaving the machine and the test can inspect what was sent.
class LeiturasDeLaudo : public teste::ComPacientes {
 protected:
  void SetUp() override {
    // Must come first: the lines below use app_ and raiz_, which belong to the base.
    ComPacientes::SetUp();
    // The saved preferences are loaded and just the model settings replaced, so whatever else the
    // base set up stays in force.
    Prefs p = carregar_preferencias_sem_chave(*app_);
    p.ia = ia::Settings{Provider::local, "", "llama3", servidor_.base()};
    ASSERT_TRUE(gravar_preferencias(*app_, p));
    laudos_ = raiz_ / "laudos";
    std::filesystem::create_directories(laudos_);
  }

  std::filesystem::path arquivo(const std::string& nome, std::string_view bytes) {
    escrever_arquivo(laudos_ / nome, bytes);
    return laudos_ / nome;
  }

  // A PDF of several pages, put together by qpdf from one-page PDFs.
  std::filesystem::path pdf_de_paginas(const std::string& nome, const std::vector<Linhas>& paginas) {
    // The pages are written as pagina0.pdf, pagina1.pdf and so on, then merged. A second call
    // reuses those names, which does no harm because the merged file no longer needs them.
    std::vector<std::string> args = {"qpdf", "--empty", "--pages"};
    for (std::size_t i = 0; i < paginas.size(); ++i)
      args.push_back(arquivo("pagina" + std::to_string(i) + ".pdf", teste::pdf_com_texto(paginas[i])).string());
    args.push_back("--");
    args.push_back((laudos_ / nome).string());
    const auto fim = executar_programa(args, 60s);
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns a path.
    EXPECT_TRUE(fim && fim->status == 0) << "qpdf could not write " << nome;
    return laudos_ / nome;
  }

  std::filesystem::path foto(const std::string& nome) {
    return arquivo(nome, teste::bytes_da_imagem(teste::imagem_de_cor(40, 30, {200, 200, 190}), ".jpg"));
  }

  // Goes through the command dispatcher with JSON arguments, as the interface would, so argument
  // parsing is tested along with the reading. On failure the reply's json holds the error as a
  // JSON string, which is why the tests compare it with texto_json.
  Resposta ler(const std::string& comando, const std::vector<std::filesystem::path>& caminhos) {
    Json lista = Json::lista();
    for (const auto& c : caminhos) lista.acrescentar(c.string());
    return chamar(comando, escrever_compacto(Json::objeto().com("caminhos", std::move(lista))));
  }

  // The body of request k, counted from 0 since the fixture began. at() throws if fewer were sent,
  // so a missing request fails the test instead of reading out of range.
  Json pedido(std::size_t k) { return *ler_json(servidor_.pedidos().at(k).corpo); }

  // Built with the fixture object, before SetUp runs, so its address is ready when the preferences
  // are written.
  ServidorDeModeloFalso servidor_;
  std::filesystem::path laudos_;
};

// A PDF with result lines switches the reading to text mode. Then just the selected lines go out,
// the photo is left behind with a warning, and the patient's name, the laboratory's heading and
// the signature stay on the machine.
TEST_F(LeiturasDeLaudo, SangueEmModoTextoLevaSoAsLinhasDeResultado) {
  const auto laudo = pdf_de_paginas("laudo.pdf", {kPagina1, kPagina2});
  const auto junto = foto("foto do laudo.jpg");
  // The reply mixes text and number values, Brazilian notation and a foreign unit, and names its
  // model "llama3:8b". The reading must report that name and not the "llama3" of the settings.
  servidor_.roteiro({teste::resposta_do_chat(
      R"({"results":[{"name":"Hemoglobina","value":"13,5","unit":"g/dL","reference":"12,0 a 16,0"},)"
      R"({"name":"Leucócitos","value":"6.500","unit":"/mm3","reference":"4.000 a 11.000"},)"
      R"({"name":"Glicose em jejum","value":5,"unit":"mmol/L","reference":"3,9 a 5,5"}],)"
      R"("collected_at":"2025-03-05","laboratory":"Laboratório São Lucas"})",
      "llama3:8b")});

  const Resposta r = ler("ler_exame_de_sangue", {laudo, junto});
  ASSERT_TRUE(r.sucesso) << r.json;
  const std::string linhas = em_linhas(kLinhasDoLaudo);
  // Glucose arrives in mmol/L and is converted: 5 × 18.016 = 90.08 mg/dL, and the range 3,9 a 5,5
  // becomes 70,3 a 99,1 with the original kept in brackets. "6.500" is six thousand five hundred,
  // and a test without a known key keeps an empty one. The photo still appears in "files" although
  // it was not read.
  EXPECT_EQ(r.json,
            R"({"results":[{"key":"hemoglobina","label":"Hemoglobina","value":13.5,"unit":"g/dL","reference":"12,0 a 16,0","text":null,"qualifier":null},)"
            R"({"key":"","label":"Leucócitos","value":6500.0,"unit":"/mm³","reference":"4.000 a 11.000","text":null,"qualifier":null},)"
            R"({"key":"glicose","label":"Glicose jejum","value":)" + numero_json(5 * 18.016) + R"x(,"unit":"mg/dL","reference":"70,3 a 99,1 (o laudo trazia 3,9 a 5,5)","text":null,"qualifier":null}],)x"
            R"("collectedAt":"2025-03-05","laboratory":"Laboratório São Lucas",)"
            R"("warnings":["foto do laudo.jpg não foi lido: só foram enviadas ao modelo as linhas de resultado dos PDFs com texto",)"
            R"("Glicose jejum: convertido de mmol/L para mg/dL."],)"
            R"("model":"llama3:8b","files":["laudo.pdf","foto do laudo.jpg"],"fromText":true,)"
            R"("sentCharacters":)" + std::to_string(contar_caracteres(linhas)) + "}");

  // One request, with the selected lines as one plain text and nothing else.
  ASSERT_EQ(servidor_.pedidos().size(), 1u);
  // The whole body is compared, so an extra field, a file name or a line that should have been
  // dropped would show up here.
  EXPECT_EQ(servidor_.pedidos()[0].corpo,
            R"({"messages":[{"content":)" + texto_json(BLOOD_REPORT_PROMPT) +
                R"(,"role":"system"},{"content":)" + texto_json("Laboratory report lines:\n" + linhas) +
                R"(,"role":"user"}],"model":"llama3","temperature":0})");
}

// Values and references as a Brazilian laboratory prints them: a comma is
// the decimal mark even before three digits, a point groups thousands.
// Read for a patient, a report whose text names someone else says so,
// naming both; her own name in another spelling says nothing.
TEST_F(LeiturasDeLaudo, SangueDeOutraPessoa) {
  const auto laudo = pdf_de_paginas("laudo.pdf", {kPagina1, kPagina2});
  // The scripted reply says nothing about whose report it is, so the names found below must come
  // from the PDF's own text.
  servidor_.roteiro({teste::resposta_do_chat(
      R"({"results":[{"name":"Hemoglobina","value":"13,5","unit":"g/dL","reference":"12,0 a 16,0"}]})")});
  // Returns the otherPatient member as text and tells two cases apart: "null" when a comparison
  // was made and the names agree, "(ausente)" when the key is missing because there was no name to
  // compare.
  const auto ler_para = [&](const char* nome) {
    Json lista = Json::lista();
    lista.acrescentar(laudo.string());
    Json args = Json::objeto().com("caminhos", std::move(lista));
    if (nome) args.com("nome", Json(nome));
    const Resposta r = chamar("ler_exame_de_sangue", escrever_compacto(args));
    EXPECT_TRUE(r.sucesso) << r.json;
    const auto v = ler_json(r.json);
    const Json* outra = v->membro("otherPatient");
    return outra ? escrever_compacto(*outra) : std::string("(ausente)");
  };
  EXPECT_EQ(ler_para("Helena Duarte"),
            R"({"names":["Conceição Araújo"],"note":"O laudo traz o nome Conceição Araújo, e o paciente no topo é )"
            R"(Helena Duarte. Confira de quem é o laudo antes de guardar."})");
  // Lower case and missing accents must not turn the same person into someone else.
  EXPECT_EQ(ler_para("conceicao araujo"), "null");
  EXPECT_EQ(ler_para(nullptr), "(ausente)");
  EXPECT_EQ(ler_para("  "), "(ausente)");  // no patient to compare with
}

TEST_F(LeiturasDeLaudo, SangueComVirgulaDecimalEPontoDeMilhar) {
  // The PDF just has to contain result lines so that the reading goes ahead. The values under test
  // come from the scripted reply.
  const auto laudo = pdf_de_paginas("laudo.pdf", {kPagina1, kPagina2});
  servidor_.roteiro({teste::resposta_do_chat(
      R"({"results":[{"name":"TSH","value":"2,350","unit":"µUI/mL","reference":"0,465 a 4,680"},)"
      R"({"name":"T4 livre","value":"1,250","unit":"ng/dL","reference":"0,70 a 1,48"},)"
      R"({"name":"Creatinina","value":"5,0","unit":"mg/dL","reference":"até 1,300 mg/dL"},)"
      R"({"name":"Hemoglobina glicada","value":"8,5","unit":"%","reference":"Inferior a 5,700"},)"
      R"({"name":"Densidade urinária","value":"1,020","reference":"1,005 a 1,030"},)"
      R"({"name":"Plaquetas","value":"250.000","unit":"/mm3","reference":"150.000 a 450.000"},)"
      R"({"name":"Vitamina B12","value":"1.234,5","unit":"pg/mL","reference":"197 a 771"}]})")});
  const Resposta r = ler("ler_exame_de_sangue", {laudo});
  ASSERT_TRUE(r.sucesso) << r.json;
  const Json lido = *ler_json(r.json);
  const auto& resultados = lido.membro("results")->elementos();
  // The value each result must have and where it falls against its reference. "2,350" is 2.35 and
  // not 2350, "250.000" is 250000, and "1.234,5" uses both marks. 5.0 is above "até 1,300", 8.5
  // above "Inferior a 5,700" and 1234.5 above 771.
  const std::pair<double, const char*> esperados[] = {
      {2.35, "within"}, {1.25, "within"}, {5.0, "above"},  {8.5, "above"},
      {1.02, "within"}, {250000, "within"}, {1234.5, "above"},
  };
  // Checked before the loop, which indexes both lists with the same i.
  ASSERT_EQ(resultados.size(), std::size(esperados));
  Json itens = Json::lista();
  for (std::size_t i = 0; i < resultados.size(); ++i) {
    EXPECT_EQ(resultados[i].membro("value")->numero().valor, esperados[i].first)
        << resultados[i].membro("label")->texto();
    // Each item is a list in the order value, reference, unit, taken from what the reading
    // returned. The second command therefore judges the references as the reading wrote them, and
    // the two have to agree on the notation.
    Json item = Json::lista();
    item.acrescentar(*resultados[i].membro("value"));
    item.acrescentar(*resultados[i].membro("reference"));
    item.acrescentar(*resultados[i].membro("unit"));
    itens.acrescentar(std::move(item));
  }
  const Resposta avaliacao =
      chamar("conferir_referencias", escrever_compacto(Json::objeto().com("itens", std::move(itens))));
  ASSERT_TRUE(avaliacao.sucesso) << avaliacao.json;
  const Json posicoes = *ler_json(avaliacao.json);
  // The positions come back in the order of the items sent, so the index alone pairs them.
  for (std::size_t i = 0; i < std::size(esperados); ++i)
    EXPECT_EQ(posicoes.elementos().at(i).texto(), esperados[i].second) << i;
}

TEST_F(LeiturasDeLaudo, SangueOrcamentoPorArquivo) {
  // 125 result lines of 100 bytes with their line feeds: the first 120 fill
  // the first PDF's budget; the second PDF starts afresh.
  Linhas muitas;
  // Counting from 100 to 224 keeps three digits in each number, so the lines differ and still have
  // the same length. Padded to 99 bytes plus the line feed, 120 of them make exactly 12000 bytes;
  // the last five must be dropped.
  for (int i = 100; i < 225; ++i) {
    std::string l = "Glicose " + std::to_string(i) + " mg/dL ";
    l.resize(99, 'x');
    muitas.push_back(l);
  }
  const auto primeiro = pdf_de_paginas("primeiro.pdf", {muitas});
  const auto segundo = pdf_de_paginas("segundo.pdf", {kPagina1});
  // The reply matters little here. It needs one valid result so that the reading succeeds and the
  // request can be looked at.
  servidor_.roteiro({teste::resposta_do_chat(R"({"results":[{"name":"TSH","value":2.1,"unit":"µUI/mL"}]})")});
  const Resposta r = ler("ler_exame_de_sangue", {primeiro, segundo});
  ASSERT_TRUE(r.sucesso) << r.json;
  // 120 lines of the first PDF and then the three results of page one. Were the budget shared, the
  // second PDF would have nothing left and its lines would be missing.
  const Linhas enviadas = [&] {
    Linhas l(muitas.begin(), muitas.begin() + 120);
    l.insert(l.end(), kLinhasDoLaudo.begin(), kLinhasDoLaudo.begin() + 3);
    return l;
  }();
  EXPECT_EQ(pedido(0).membro("messages")->elementos()[1].membro("content")->texto(),
            "Laboratory report lines:\n" + em_linhas(enviadas));
  // The count covers the selected lines of both files but not the heading put in front of them.
  EXPECT_TRUE(r.json.ends_with(R"("fromText":true,"sentCharacters":)" +
                               std::to_string(contar_caracteres(em_linhas(enviadas))) + "}"))
      << r.json;
}

TEST_F(LeiturasDeLaudo, SangueEmModoArquivoComCercaEExames) {
  // A text layer without a single result line: the files go as in any report.
  const auto laudo = pdf_de_paginas("orientacoes.pdf", {{
      "Orientações para a coleta de sangue: jejum de oito horas, água liberada.",
      "Traga o pedido médico e um documento com foto no dia marcado.",
      "Os resultados ficam prontos em alguns dias úteis e podem ser vistos no site.",
      "Em caso de dúvida, fale com a recepção do laboratório pelo telefone.",
  }});
  // The reply wraps its JSON in a code fence between friendly sentences and uses the keys
  // "exames", "nome", "valor" and "date". The reading has to accept these in place of "results",
  // "name", "value" and "collected_at".
  servidor_.roteiro({teste::resposta_do_chat(
      "Claro! Aqui está:\n```json\n{\"exames\": [{\"nome\": \"Ferritina\", \"valor\": \"45\"}], "
      "\"date\": \"2025-03-05\"}\n```\nQualquer dúvida, estou aqui.")});
  const Resposta r = ler("ler_exame_de_sangue", {laudo});
  ASSERT_TRUE(r.sucesso) << r.json;
  // The reply gave no unit, so ng/mL was filled in for ferritin. fromText is false and
  // sentCharacters is 0 although the PDF's text was sent, because both describe the mode that
  // selects result lines.
  EXPECT_EQ(r.json,
            R"({"results":[{"key":"ferritina","label":"Ferritina","value":45.0,"unit":"ng/mL","reference":null,"text":null,"qualifier":null}],)"
            R"("collectedAt":"2025-03-05","laboratory":null,"warnings":[],"model":"modelo-teste",)"
            R"("files":["orientacoes.pdf"],"fromText":false,"sentCharacters":0})");
  const Json corpo = pedido(0);
  const auto& mensagens = corpo.membro("messages")->elementos();
  EXPECT_EQ(mensagens[0].membro("content")->texto(), BLOOD_REPORT_PROMPT);
  // In this mode the user message is a list of parts, the instruction first and the report's text
  // after it under its file name, where text mode sends one plain string.
  const auto& partes = mensagens[1].membro("content")->elementos();
  ASSERT_EQ(partes.size(), 2u);
  EXPECT_EQ(partes[0].membro("text")->texto(), kInstrucaoDoExameDeSangue);
  EXPECT_TRUE(partes[1].membro("text")->texto().starts_with("Report text (orientacoes.pdf):\n"));
}

TEST_F(LeiturasDeLaudo, SangueRecusas) {
  const auto laudo = pdf_de_paginas("laudo.pdf", {kPagina1});
  // "results" is present but is an object. The reading must refuse it and not fall back on the
  // well-formed "exames" next to it.
  servidor_.roteiro({teste::resposta_do_chat(
      R"({"results":{"name":"Hemoglobina","value":13.5},"exames":[{"name":"Hemoglobina","value":13.5}]})")});
  EXPECT_EQ(ler("ler_exame_de_sangue", {laudo}).json, texto_json("o modelo não devolveu a lista de resultados"));
  // A null value and a missing one are both dropped, which leaves an empty list. That is a
  // different message from having no list.
  servidor_.roteiro({teste::resposta_do_chat(R"({"results":[{"name":"HCG","value":null},{"name":"Ferro"}]})")});
  EXPECT_EQ(ler("ler_exame_de_sangue", {laudo}).json, texto_json("o modelo não encontrou resultado nenhum no laudo"));
  // Taken after the two readings that did reach the server. The comparison at the end shows that
  // none of the refusals below sent a request.
  const std::size_t enviados = servidor_.pedidos().size();

  EXPECT_EQ(ler("ler_exame_de_sangue", {}).json, texto_json("escolha o PDF ou as fotos do laudo"));
  // An empty list gets a message for the user, while a missing key is a mistake in the call and
  // gets the dispatcher's own error.
  const Resposta sem_argumento = chamar("ler_exame_de_sangue", "{}");
  EXPECT_FALSE(sem_argumento.sucesso);
  EXPECT_EQ(sem_argumento.json,
            texto_json("invalid args `caminhos` for command `ler_exame_de_sangue`: command ler_exame_de_sangue "
                       "missing required key caminhos"));
  // Text mode checks the settings before it sends.
  Prefs p = carregar_preferencias_sem_chave(*app_);
  // A model name made of a space counts as no name.
  p.ia.model = " ";
  ASSERT_TRUE(gravar_preferencias(*app_, p));
  EXPECT_EQ(ler("ler_exame_de_sangue", {laudo}).json,
            texto_json("escolha o modelo do servidor local em Configurações: o nome precisa ser o mesmo que o "
                       "Ollama ou o LM Studio mostra"));
  EXPECT_EQ(servidor_.pedidos().size(), enviados);
}

// Should a reading wait on a pipe's other end, the watchdog plays that end:
// it opens and closes it for writing, so the reading sees an empty file and
// the test ends instead of hanging.
void abrir_a_outra_ponta(const std::filesystem::path& pipe) {
  // About one second of attempts, 10 ms apart. Opening a pipe for writing with O_NONBLOCK fails
  // while nobody has it open for reading, so a descriptor means a reader was there, and closing it
  // gives that reader its end of file.
  for (int i = 0; i < 100; ++i) {
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return;
    }
    std::this_thread::sleep_for(10ms);
  }
}

// A named pipe chosen as a report, with a PDF's name or none, is answered at
// once by every reading, before anything is sent.
TEST_F(LeiturasDeLaudo, PipeERecusadoNaHora) {
  // One name has a PDF's extension and the other has none, so a refusal that depended on the
  // extension would be caught.
  for (const char* nome : {"laudo.pdf", "fila"}) {
    const std::filesystem::path pipe = laudos_ / nome;
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const char* comando : {"ler_exame_de_sangue", "ler_laudo_de_ultrassom", "ler_laudo_de_dexa"}) {
      // Runs on its own thread so that this one can notice a hang. The lambda borrows comando and
      // pipe, which stay alive because get() is called within the same turn of the loop.
      auto resposta = std::async(std::launch::async, [&] { return ler(comando, {pipe}); });
      bool preso = false;
      // Twenty seconds without an answer count as a hang. The pipe is then released and the wait
      // repeated, so the test records the failure and moves on even if the reading opens the pipe
      // more than once.
      while (resposta.wait_for(20s) == std::future_status::timeout) {
        preso = true;
        abrir_a_outra_ponta(pipe);
      }
      EXPECT_FALSE(preso) << comando << " esperou pelo pipe " << nome;
      const Resposta r = resposta.get();
      EXPECT_FALSE(r.sucesso) << comando << " " << nome;
      EXPECT_EQ(r.json, texto_json("não consegui ler " + pipe.string() + ": não é um arquivo comum"))
          << comando << " " << nome;
    }
  }
  EXPECT_TRUE(servidor_.pedidos().empty());
}

TEST_F(LeiturasDeLaudo, Ultrassom) {
  const auto laudo = pdf_de_paginas("us.pdf", {{
      "Ultrassonografia de partes moles dos membros inferiores - Clínica Imagem",
      "Espessura do tecido subcutâneo (derme à fáscia), em centímetros:",
      "Pré-tibial: direita 1,2 cm; esquerda 1,1 cm",
      "Coxa anterior: direita 2,5 cm; esquerda 2,4 cm",
      "Impressão: achados compatíveis com grau 2 da classificação NKVT.",
  }});
  // The keys ask for millimetres but the values are the report's centimetres, some as text with a
  // comma and some as numbers. The left lateral leg is not mentioned, and the JSON sits in a fence
  // after a word of prose.
  servidor_.roteiro({teste::resposta_do_chat(
      "Segue: ```json\n{\"pretibial_right_mm\": \"1,2\", \"pretibial_left_mm\": 1.1, "
      "\"anterior_thigh_right_mm\": 2.5, \"anterior_thigh_left_mm\": 2.4, \"lateral_leg_right_mm\": null, "
      "\"nkvt\": \"grau 2\"}\n```",
      "gemma3")});
  const Resposta r = ler("ler_laudo_de_ultrassom", {laudo});
  ASSERT_TRUE(r.sucesso) << r.json;
  // 1,2 becomes 12.0 mm and convertedFromCm says so. "grau 2" becomes "grade2". The null
  // measurement and the one left out both come back as null and are absent from "filled".
  EXPECT_EQ(r.json,
            R"({"measurements":{"pretibialRightMm":12.0,"pretibialLeftMm":11.0,"anteriorThighRightMm":25.0,)"
            R"("anteriorThighLeftMm":24.0,"lateralLegRightMm":null,"lateralLegLeftMm":null,"nkvt":"grade2"},)"
            R"("filled":["Pré-tibial direita","Pré-tibial esquerda","Coxa anterior direita","Coxa anterior esquerda",)"
            R"("Classificação NKVT"],"warnings":[],"convertedFromCm":true,"model":"gemma3","files":["us.pdf"]})");
  const Json corpo = pedido(0);
  const auto& mensagens = corpo.membro("messages")->elementos();
  EXPECT_EQ(mensagens[0].membro("content")->texto(), kPromptDoUltrassom);
  EXPECT_EQ(mensagens[1].membro("content")->elementos()[0].membro("text")->texto(), kInstrucaoDoUltrassom);

  // A reply whose one value is 95 must end in the error that no thickness was found, not in a
  // reading with that number in it.
  servidor_.roteiro({teste::resposta_do_chat(R"({"pretibial_right_mm": 95})")});
  EXPECT_EQ(ler("ler_laudo_de_ultrassom", {laudo}).json,
            texto_json("o modelo não encontrou espessura nenhuma no laudo"));
}

TEST_F(LeiturasDeLaudo, Dexa) {
  const auto laudo = pdf_de_paginas("dexa.pdf", {{
      "Densitometria de corpo inteiro - composição corporal (GE Lunar iDXA)",
      "Data do exame: 05/03/2025",
      "Gordura (kg): braços 6,1; pernas 18,3; tronco 20,4; androide 3,2; ginoide 7,9; total 45,6",
      "IMC 31,2 kg/m2",
      "Comparação com a população de referência e tendência em relação ao exame anterior no verso.",
  }});
  // Here the object stands between two sentences with no fence around it. The keys say grams while
  // the report, and so the reply, is in kilograms.
  servidor_.roteiro({teste::resposta_do_chat(
      "Aqui está o resultado: {\"total_g\": \"45,6\", \"legs_g\": 18.3, \"arms_g\": 6.1, \"trunk_g\": 20.4, "
      "\"android_g\": 3.2, \"gynoid_g\": 7.9, \"bmi\": \"31,2\", \"device\": \"GE Lunar iDXA\", "
      "\"exam_date\": \"2025-03-05\"} Espero ter ajudado.",
      "gemma3")});
  const Resposta r = ler("ler_laudo_de_dexa", {laudo});
  ASSERT_TRUE(r.sucesso) << r.json;
  // The fat masses are multiplied by 1000, so "45,6" becomes 45600.0, and convertedFromKg tells
  // the user. The BMI of 31,2 is not a mass and must not be scaled with them.
  EXPECT_EQ(r.json,
            R"({"fat":{"totalG":45600.0,"legsG":18300.0,"armsG":6100.0,"trunkG":20400.0,"androidG":3200.0,)"
            R"("gynoidG":7900.0},"bmi":31.2,"device":"GE Lunar iDXA","examDate":"2025-03-05",)"
            R"("filled":["Gordura total","Gordura das pernas","Gordura dos braços","Gordura do tronco",)"
            R"("Gordura androide","Gordura ginoide","IMC"],"warnings":[],"convertedFromKg":true,)"
            R"("model":"gemma3","files":["dexa.pdf"]})");
  const Json corpo = pedido(0);
  const auto& mensagens = corpo.membro("messages")->elementos();
  EXPECT_EQ(mensagens[0].membro("content")->texto(), kPromptDaDexa);
  EXPECT_EQ(mensagens[1].membro("content")->elementos()[0].membro("text")->texto(), kInstrucaoDaDexa);

  EXPECT_EQ(ler("ler_laudo_de_dexa", {}).json, texto_json("escolha o PDF ou as fotos do laudo"));
  // A bare list is valid JSON without any named value, so the error says that nothing was found.
  // The reply after it holds no JSON and gets another message, checked by its beginning because
  // the rest is not fixed here.
  servidor_.roteiro({teste::resposta_do_chat("[45600, 18300]")});
  EXPECT_EQ(ler("ler_laudo_de_dexa", {laudo}).json, texto_json("o modelo não encontrou nenhum valor no laudo"));
  servidor_.roteiro({teste::resposta_do_chat("não consegui ler o laudo")});
  EXPECT_TRUE(ler("ler_laudo_de_dexa", {laudo}).json.starts_with("\"a resposta não veio em JSON: "));
}

}  // namespace
}  // namespace quorlane
