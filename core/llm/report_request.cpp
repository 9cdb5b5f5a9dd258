/*
 * Builds the JSON body that sends an exam report to a chat model, from small message parts up to
 * the whole request. The caller makes a part for each photo, PDF or extracted text, then hands the
 * list to the body builder with the prompt and model name. The functions share no state, and
 * reading files is left to the caller.
 */
#include "core/llm/report_request.hpp"

#include "core/common/base64.hpp"
#include "core/common/text.hpp"

namespace quorlane {

std::string nome_do_arquivo(const std::filesystem::path& caminho) {
  const std::filesystem::path nome = caminho.filename();
  // filename() returns "." and ".." as if they were names, so they are turned into the empty
  // result by hand.
  if (nome == "." || nome == "..") return {};
  return substituir_utf8_invalido(nome.native());
}

std::vector<std::string> nomes_dos_arquivos(const std::vector<std::filesystem::path>& caminhos) {
  std::vector<std::string> nomes;
  nomes.reserve(caminhos.size());
  for (const auto& c : caminhos) nomes.push_back(nome_do_arquivo(c));
  return nomes;
}

bool tem_camada_de_texto(std::string_view texto) {
  // Trimming comes first so that padding does not count as text; 200 characters are still too few,
  // 201 are enough.
  return contar_caracteres(aparar(texto)) > kMinimoDeTextoDoPdf;
}

Json parte_de_texto(std::string texto) {
  return Json::objeto().com("text", std::move(texto)).com("type", "text");
}

Json parte_de_imagem(std::string_view jpeg) {
  return Json::objeto()
      .com("image_url",
           Json::objeto().com("url", "data:image/jpeg;base64," + codificar_base64(jpeg)))
      .com("type", "image_url");
}

Json parte_de_pdf(std::string nome, std::string_view pdf) {
  return Json::objeto()
      .com("file", Json::objeto()
                       .com("file_data", "data:application/pdf;base64," + codificar_base64(pdf))
                       .com("filename", std::move(nome)))
      .com("type", "file");
}

Json parte_do_texto_do_pdf(std::string_view nome, std::string_view texto) {
  return parte_de_texto("Report text (" + std::string(nome) + "):\n" + std::string(texto));
}

// com_pdf is not worked out from partes: the caller must set it when one of them came from
// parte_de_pdf.
Json corpo_do_pedido_de_laudo(std::string modelo, std::string prompt, Json::Lista partes,
                              bool com_pdf) {
  Json mensagens = Json::lista();
  mensagens.acrescentar(Json::objeto().com("content", std::move(prompt)).com("role", "system"));
  mensagens.acrescentar(Json::objeto().com("content", Json(std::move(partes))).com("role", "user"));
  Json corpo = Json::objeto();
  corpo.com("messages", std::move(mensagens)).com("model", std::move(modelo));
  // Added between "model" and "response_format" because members are written in the order of the
  // calls.
  if (com_pdf)
    corpo.com("plugins",
              Json::lista().acrescentar(Json::objeto()
                                            .com("id", "file-parser")
                                            .com("pdf", Json::objeto().com("engine", "native"))));
  corpo.com("response_format", Json::objeto().com("type", "json_object")).com("temperature", 0);
  return corpo;
}

std::string mensagem_de_pdf_digitalizado(std::string_view nome) {
  return std::string(nome) +
         " é PDF digitalizado, e servidor local não lê PDF. Mande uma foto ou um JPEG do laudo, "
         "ou use o OpenRouter.";
}

}  // namespace quorlane
