/*
 * Checks the parts a report-reading request is built from: the file names, the test for a usable
 * text layer in a PDF, the JSON body and the message for a scanned PDF. The parts made by the
 * parte_ functions go into corpo_do_pedido_de_laudo, whose output is compared as one compact
 * string, so member order counts too.
 */
#include "core/llm/report_request.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

TEST(PedidoDeLaudo, NomesDosArquivosNaOrdem) {
  // For "a/.." std::filesystem itself gives ".." as the file name; the expected "" means that case
  // is treated apart.
  const std::vector<std::filesystem::path> caminhos = {
      "/laudos/Hemograma março.pdf", "foto.HEIC", "/laudos/", "/", "", "a/..",
      std::string("x/n\xE3o.jpg"),
  };
  // Ill-formed UTF-8 becomes U+FFFD; a path without a file name gives "".
  EXPECT_EQ(nomes_dos_arquivos(caminhos),
            (std::vector<std::string>{"Hemograma março.pdf", "foto.HEIC", "", "", "", "",
                                      "n\xEF\xBF\xBDo.jpg"}));
}

TEST(PedidoDeLaudo, CamadaDeTextoPassaDeDuzentosCaracteres) {
  // Characters, not bytes: "ç" and "ã" count once; white space at the ends
  // does not count, inside it does.
  const std::string duzentos = "ação " + std::string(195, 'x');
  // "ação " has 5 characters, so the total is 200 (202 bytes), and exactly 200 is not enough.
  EXPECT_FALSE(tem_camada_de_texto(duzentos));
  EXPECT_FALSE(tem_camada_de_texto(" \n\f" + duzentos + "\n\f"));
  EXPECT_TRUE(tem_camada_de_texto(duzentos + "y"));
  // 5 + 196 + 1 = 202 characters, most of them inner spaces that count.
  EXPECT_TRUE(tem_camada_de_texto("ação\n" + std::string(196, ' ') + "x"));
  EXPECT_FALSE(tem_camada_de_texto(""));
}

TEST(PedidoDeLaudo, CorpoComMembrosEmOrdemAlfabetica) {
  Json::Lista partes{parte_de_texto("Leia o laudo."),
                     parte_de_imagem(std::string_view("\xFF\xD8\xFF", 3)),
                     parte_de_pdf("a.pdf", "%PDF"), parte_do_texto_do_pdf("b.pdf", "Glicose 90")};
  EXPECT_EQ(
      escrever_compacto(corpo_do_pedido_de_laudo("m", "Sistema", partes, true)),
      R"({"messages":[{"content":"Sistema","role":"system"},{"content":[)"
      R"({"text":"Leia o laudo.","type":"text"},)"
      R"({"image_url":{"url":"data:image/jpeg;base64,/9j/"},"type":"image_url"},)"
      R"({"file":{"file_data":"data:application/pdf;base64,JVBERg==","filename":"a.pdf"},"type":"file"},)"
      R"({"text":"Report text (b.pdf):\nGlicose 90","type":"text"}],"role":"user"}],"model":"m",)"
      R"("plugins":[{"id":"file-parser","pdf":{"engine":"native"}}],)"
      R"("response_format":{"type":"json_object"},"temperature":0})");
  // With the last argument false the "plugins" member is left out altogether, while an empty model
  // name and an empty list of parts are still written.
  EXPECT_EQ(
      escrever_compacto(corpo_do_pedido_de_laudo("", "S", {}, false)),
      R"({"messages":[{"content":"S","role":"system"},{"content":[],"role":"user"}],"model":"",)"
      R"("response_format":{"type":"json_object"},"temperature":0})");
}

TEST(PedidoDeLaudo, PdfDigitalizado) {
  EXPECT_EQ(mensagem_de_pdf_digitalizado("exame.pdf"),
            "exame.pdf é PDF digitalizado, e servidor local não lê PDF. Mande uma foto ou um JPEG "
            "do laudo, ou use o "
            "OpenRouter.");
}

}  // namespace
}  // namespace quorlane
