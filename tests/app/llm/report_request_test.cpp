// Exam reports to the language model: the whole request body against a fake
// server (TLS for the hosted service, plain HTTP for a local one), the text
// layer of PDFs made here, and every failure that stops the request before
// anything is sent.
#include "app/llm/report_request.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "app/llm/report_photos.hpp"
#include "core/common/base64.hpp"
#include "platform/process/process.hpp"
#include "tests/support/fake_llm_server.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_images.hpp"
#include "tests/support/tiny_pdf.hpp"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using teste::escrever_arquivo;
using teste::ServidorDeModeloFalso;

// corpo_ate_as_fotos repeats this text and kInstrucao letter by letter inside the expected body,
// so a change to either constant has to be made there too.
constexpr const char* kPrompt = "Return JSON with the keys of the report.";
constexpr const char* kInstrucao = "Leia o laudo abaixo.";

// Lines of a laboratory report: well over 200 characters of text.
const std::vector<std::string> kLinhasDoLaudo = {
    "Laboratório Análises Clínicas - Paciente: Conceição Araújo",
    "Hemoglobina 13,5 g/dL (12,0 a 15,5)",
    "Ferritina 45 ng/mL (15 a 150)",
    "Glicose em jejum 90 mg/dL (70 a 99)",
    "Vitamina D 25-OH 32 ng/mL (acima de 30)",
    "Data da coleta: 05/03/2025",
};

// Writes one PNG, one JPEG and one PDF with a text layer into a temporary folder owned by the
// struct. The paths are good only while the object lives, so each test keeps it as a local until
// its last read of the files.
struct Arquivos {
  teste::PastaTemporaria pasta;
  std::filesystem::path png, jpeg, pdf;
  Arquivos() {
    png = pasta.caminho() / "foto 1.png";
    jpeg = pasta.caminho() / "foto2.jpg";
    pdf = pasta.caminho() / "laudo.pdf";
    escrever_arquivo(
        png, teste::bytes_da_imagem(teste::imagem_de_cor(30, 20, {200, 30, 40, 0}), ".png"));
    // Larger than the photo preparation lets through: 2400 pixels wide here, 2000 once prepared,
    // which the hosted test checks at its end.
    escrever_arquivo(
        jpeg, teste::bytes_da_imagem(teste::imagem_de_cor(2400, 1200, {20, 40, 220}), ".jpg"));
    escrever_arquivo(pdf, teste::pdf_com_texto(kLinhasDoLaudo));
  }
  // The expected bytes come from preparar_foto itself, so the body comparisons prove that the
  // request carries the prepared photo and not the file as it is on disk; they don't judge the
  // preparation. A photo that fails to prepare gives an empty string here.
  std::string preparada(const std::filesystem::path& foto) const {
    auto r = preparar_foto(teste::ler_arquivo(foto));
    return r ? *r : "";
  }
};

// The model is left empty on purpose: the hosted test then expects "google/gemini-2.5-flash" in
// the body, the model used when none is chosen.
ia::Settings hospedado() {
  return ia::Settings{Provider::openRouter, "sk-or-v1-teste-0123456789", "", ""};
}

// The spaces around the model name are part of the test, since the body must carry "llama3"
// without them. The address is the bare base of the fake server, and the request is expected at
// /v1/chat/completions under it.
ia::Settings local_em(const ServidorDeModeloFalso& s) {
  return ia::Settings{Provider::local, "", " llama3 ", s.base()};
}

// Points the hosted client at the fake server and makes it accept the test certificate; without
// the latter the TLS connection would be refused. The client adds "/chat/completions" to this
// address, which gives the path /api/v1/chat/completions.
OpcoesDoCliente opcoes_hospedadas(const ServidorDeModeloFalso& s) {
  OpcoesDoCliente o;
  o.endereco_hospedado = s.base() + "/api/v1";
  o.autoridades = teste::certificado_de_teste().certificado;
  return o;
}

// Bodies are compared as whole strings, so the order of the keys counts: "image_url" comes before
// "type". The type is image/jpeg for the PNG as well, because a prepared photo is a JPEG whatever
// it was before.
std::string parte_de_imagem_esperada(const std::string& jpeg) {
  return R"({"image_url":{"url":"data:image/jpeg;base64,)" + codificar_base64(jpeg) +
         R"("},"type":"image_url"})";
}

// The body up to the two photos' parts, which both servers get alike.
std::string corpo_ate_as_fotos(const Arquivos& a) {
  // Stops inside the user message's content array, right after the second photo. The caller has to
  // add the part for the PDF and close the array, the message and the body.
  return R"({"messages":[{"content":"Return JSON with the keys of the report.","role":"system"},)"
         R"({"content":[{"text":"Leia o laudo abaixo.","type":"text"},)" +
         parte_de_imagem_esperada(a.preparada(a.png)) + "," +
         parte_de_imagem_esperada(a.preparada(a.jpeg));
}

TEST(LerLaudoComIa, CorpoNoServicoHospedadoComDuasFotosEUmPdf) {
  Arquivos a;
  ServidorDeModeloFalso servidor(true);
  // The reply names a more specific model than the one requested, so the check on r->model shows
  // that the result reports what the server answered with, not what was asked for.
  servidor.roteiro({teste::resposta_do_chat("{\"ferritina\": 45}", "google/gemini-2.5-flash-001")});
  auto r = ler_laudo_com_ia(hospedado(), {a.png, a.jpeg, a.pdf}, kPrompt, kInstrucao,
                            opcoes_hospedadas(servidor));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->content, "{\"ferritina\": 45}");
  EXPECT_EQ(r->model, "google/gemini-2.5-flash-001");
  // Names without their folder, in the order in which the paths were given.
  EXPECT_EQ(r->files, (std::vector<std::string>{"foto 1.png", "foto2.jpg", "laudo.pdf"}));

  const auto pedidos = servidor.pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].caminho, "/api/v1/chat/completions");
  // The PDF goes whole, though it has a text layer, and brings the plugin.
  EXPECT_EQ(
      pedidos[0].corpo,
      corpo_ate_as_fotos(a) + R"(,{"file":{"file_data":"data:application/pdf;base64,)" +
          codificar_base64(teste::ler_arquivo(a.pdf)) +
          R"(","filename":"laudo.pdf"},"type":"file"}],"role":"user"}],"model":"google/gemini-2.5-flash",)"
          R"("plugins":[{"id":"file-parser","pdf":{"engine":"native"}}],)"
          R"("response_format":{"type":"json_object"},"temperature":0})");
  EXPECT_EQ(teste::abrir_jpeg(a.preparada(a.jpeg)).width(), 2000);
}

TEST(LerLaudoComIa, CorpoNoServidorLocalComOTextoDoPdf) {
  Arquivos a;
  ServidorDeModeloFalso servidor;
  servidor.roteiro({teste::resposta_do_chat("{}", "llama3:8b")});
  // No client options are passed: a local server is reached through the address in the settings
  // alone, over plain HTTP.
  auto r = ler_laudo_com_ia(local_em(servidor), {a.png, a.jpeg, a.pdf}, kPrompt, kInstrucao);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->model, "llama3:8b");
  // The text layer untrimmed, as the extractor lays it out: a line per line
  // and a form feed after the page.
  std::string texto;
  for (const auto& linha : kLinhasDoLaudo) texto += linha + "\n";
  texto += "\f";
  EXPECT_EQ(texto_do_pdf(a.pdf), texto);
  const auto pedidos = servidor.pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].caminho, "/v1/chat/completions");
  // No file part, no plugin, and the transport drops the answer format.
  EXPECT_EQ(pedidos[0].corpo,
            corpo_ate_as_fotos(a) + R"(,{"text":)" +
                escrever_compacto(Json("Report text (laudo.pdf):\n" + texto)) +
                R"(,"type":"text"}],"role":"user"}],"model":"llama3","temperature":0})");
}

TEST(LerLaudoComIa, PdfDigitalizadoSoNoServidorLocal) {
  teste::PastaTemporaria pasta;
  const auto pdf = pasta.caminho() / "exame escaneado.pdf";
  // "ação " is 5 characters but 7 bytes in UTF-8, so with 195 more the line has 200 characters and
  // 202 bytes. It still counts as scanned, which shows that the limit is in characters and that
  // exactly 200 is not enough.
  escrever_arquivo(pdf, teste::pdf_com_texto({"ação " + std::string(195, 'x')}));  // 200 characters
  ServidorDeModeloFalso local;
  auto r = ler_laudo_com_ia(local_em(local), {pdf}, kPrompt, kInstrucao);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "exame escaneado.pdf é PDF digitalizado, e servidor local não lê PDF. Mande uma foto "
            "ou um JPEG do laudo, "
            "ou use o OpenRouter.");
  EXPECT_TRUE(local.pedidos().empty());

  // The hosted service takes the very same file: it receives the PDF itself, so a short text layer
  // is no reason to refuse.
  ServidorDeModeloFalso remoto(true);
  remoto.roteiro({teste::resposta_do_chat("{}")});
  ASSERT_TRUE(ler_laudo_com_ia(hospedado(), {pdf}, kPrompt, kInstrucao, opcoes_hospedadas(remoto)));
  EXPECT_NE(remoto.pedidos().at(0).corpo.find(R"("filename":"exame escaneado.pdf")"),
            std::string::npos);
}

// JPEG bytes under a .pdf name travel as a photo. The result still lists the name the user chose,
// while the body has neither a file part nor the PDF plugin.
TEST(LerLaudoComIa, AssinaturaVenceAExtensao) {
  teste::PastaTemporaria pasta;
  const auto falso_pdf = pasta.caminho() / "laudo.pdf";
  escrever_arquivo(falso_pdf,
                   teste::bytes_da_imagem(teste::imagem_de_cor(16, 16, {9, 9, 9}), ".jpg"));
  ServidorDeModeloFalso servidor(true);
  servidor.roteiro({teste::resposta_do_chat("{}")});
  auto r =
      ler_laudo_com_ia(hospedado(), {falso_pdf}, kPrompt, kInstrucao, opcoes_hospedadas(servidor));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->files, std::vector<std::string>{"laudo.pdf"});
  const std::string corpo = servidor.pedidos().at(0).corpo;
  EXPECT_NE(corpo.find(R"("type":"image_url")"), std::string::npos);
  EXPECT_EQ(corpo.find(R"("type":"file")"), std::string::npos);
  EXPECT_EQ(corpo.find(R"("plugins")"), std::string::npos);
}

TEST(LerLaudoComIa, PrimeiraFalhaVenceENadaEEnviado) {
  Arquivos a;
  const auto pasta = a.pasta.caminho();
  escrever_arquivo(pasta / "texto.jpg", "isto não é uma foto");
  escrever_arquivo(pasta / "IMG_9.HEIC", "heic");
  std::filesystem::create_directories(pasta / "vazia");
  // No converter can be found: the HEIC photo fails with the full advice.
  const teste::CaminhoDeBusca caminho(pasta / "vazia");

  ServidorDeModeloFalso servidor;
  const ia::Settings bom = local_em(servidor);
  // A key made of blanks counts as no key, and in the next line a model name made of blanks counts
  // as no model.
  const ia::Settings sem_chave{Provider::openRouter, "  ", "", ""};
  const ia::Settings sem_modelo{Provider::local, "", " ", servidor.base()};
  // Pins the order of the checks as well as the messages. With both the key and the files missing,
  // the key is reported, so settings are checked before files. In the cases about a bad file, a
  // good one comes before it: the failure arrives after work has begun on the list, and still
  // nothing may be sent.
  const struct {
    std::string caso;
    ia::Settings ajustes;
    std::vector<std::filesystem::path> caminhos;
    std::string erro;
  } casos[] = {
      {"sem chave e sem arquivos", sem_chave, {}, "informe a chave do OpenRouter em Configurações"},
      {"sem modelo local",
       sem_modelo,
       {a.png},
       "escolha o modelo do servidor local em Configurações: o nome precisa ser o mesmo que o "
       "Ollama ou o LM Studio "
       "mostra"},
      {"sem arquivos", bom, {}, "escolha o PDF ou as fotos do laudo"},
      {"segundo arquivo não existe",
       bom,
       {a.png, pasta / "sumiu.jpg", a.pdf},
       "não consegui ler " + (pasta / "sumiu.jpg").string() + ": arquivo ou pasta inexistente"},
      {"pasta no lugar do arquivo",
       bom,
       {a.pdf, pasta / "vazia"},
       "não consegui ler " + (pasta / "vazia").string() + ": é uma pasta"},
      {"heic sem conversor",
       bom,
       {a.png, pasta / "IMG_9.HEIC"},
       "IMG_9.HEIC está em HEIC, o formato de foto do iPhone, e este computador não tem com que "
       "abrir. No iPhone, "
       "Ajustes → Câmera → Formatos → \"Mais compatível\" faz as próximas fotos saírem em JPEG; "
       "para as que já "
       "existem, o gerenciador de pacotes tem o \"libheif-examples\" (heif-convert), o ImageMagick "
       "e o ffmpeg, que "
       "ensinam este computador a abrir o formato. Enviar a foto como JPEG também resolve."},
      {"texto com nome de foto",
       bom,
       {a.png, pasta / "texto.jpg"},
       "não consegui abrir a imagem: o arquivo não está em nenhum formato de imagem conhecido "
       "(JPEG, PNG, GIF, BMP, "
       "TIFF ou WebP)"},
  };
  for (const auto& c : casos) {
    auto r = ler_laudo_com_ia(c.ajustes, c.caminhos, kPrompt, kInstrucao);
    ASSERT_FALSE(r) << c.caso;
    EXPECT_EQ(r.error(), c.erro) << c.caso;
  }
  // Looked at once after the loop, since all the local cases share this server: a single request
  // from any of them would show here.
  EXPECT_TRUE(servidor.pedidos().empty());
}

TEST(TextoDoPdf, DuzentosCaracteresEDigitalizado) {
  teste::PastaTemporaria pasta;
  const auto p = pasta.caminho();
  // 200 characters, the longest text still taken for a scan; the "y" added below makes 201, the
  // shortest that passes.
  const std::string duzentos = "ação " + std::string(195, 'x');
  const std::string pdf_200 = teste::pdf_com_texto({duzentos});
  const std::string pdf_201 = teste::pdf_com_texto({duzentos + "y"});
  escrever_arquivo(p / "200.pdf", pdf_200);
  escrever_arquivo(p / "201.pdf", pdf_201);
  escrever_arquivo(p / "foto.pdf",
                   teste::bytes_da_imagem(teste::imagem_de_cor(8, 8, {1, 2, 3}), ".jpg"));
  escrever_arquivo(p / "laudo.jpg", pdf_201);
  // Long enough to pass the limit but without a PDF signature, so it is refused for what it is and
  // not for its length.
  escrever_arquivo(p / "texto.pdf", std::string(300, 'a'));
  // The first 60 bytes keep the beginning of a real PDF but lose the rest, so this one gets past
  // the signature and fails on extraction.
  escrever_arquivo(p / "quebrado.pdf", pdf_201.substr(0, 60));
  // Encrypted by qpdf: with an empty user password poppler opens it; with
  // another one it cannot.
  for (const auto& [nome, senha] :
       {std::pair{"cifrado.pdf", ""}, std::pair{"com senha.pdf", "segredo"}}) {
    // qpdf takes the user password first and the owner password ("dono") second. It has to be
    // installed on the machine that runs the tests.
    auto fim = executar_programa({"qpdf", "--encrypt", senha, "dono", "256", "--",
                                  (p / "201.pdf").string(), (p / nome).string()},
                                 60s);
    // Must stop the test: if qpdf failed and left no file, the check on "com senha.pdf" below
    // would pass merely because the file is missing.
    ASSERT_TRUE(fim && fim->status == 0) << "qpdf could not encrypt " << nome;
  }

  const auto texto = texto_do_pdf(p / "201.pdf");
  // The limit only decides whether there is a text layer; the text itself comes back untrimmed,
  // with its newline and form feed.
  EXPECT_EQ(texto, duzentos + "y\n\f");
  EXPECT_FALSE(texto_do_pdf(p / "200.pdf"));
  EXPECT_FALSE(texto_do_pdf(p / "foto.pdf"));  // JPEG bytes: the signature wins
  EXPECT_EQ(texto_do_pdf(p / "laudo.jpg"), texto);
  EXPECT_FALSE(texto_do_pdf(p / "texto.pdf"));
  EXPECT_FALSE(texto_do_pdf(p / "quebrado.pdf"));
  // A missing file gives the same empty result as a scan, with no exception and no message of its
  // own.
  EXPECT_FALSE(texto_do_pdf(p / "não existe.pdf"));
  EXPECT_EQ(texto_do_pdf(p / "cifrado.pdf"), texto);
  EXPECT_FALSE(texto_do_pdf(p / "com senha.pdf"));
}

}  // namespace
}  // namespace quorlane
